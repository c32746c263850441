// The sample disc's careers (see sample_careers.h).
#include "sample_careers.h"

#include <sstream>

#include "sample_resources.h"
#include "simulator/world/careermanager.h"

namespace sampledisc {

namespace {

// Reads careers.txt into a list of careers, each with its levels. A "career" line opens an entry
// and the "level" lines after it are added to that entry, so the order of lines matters. ReadNeeds
// turns a level's requirement list into words; the points are written 1 to 10 in the source and
// stored multiplied by this constant.
constexpr long long kPointsPerSkill = 100;

// "ID:POINTS,..." or "-" into the level's requirement words.
bool ReadNeeds(const std::string& text, careertest::Level* level)
{
    if (text == "-")
        return true;
    std::istringstream list(text);
    for (std::string need; std::getline(list, need, ',');) {
        const size_t colon = need.find(':');
        long long id = 0, points = 0;
        // The colon test must come first, as the substr calls rely on it. A stored value is at
        // least 100, so a nonzero word means the id was already given: "3:2,3:4" is refused once
        // words[3] holds 200.
        if (colon == std::string::npos ||
            !ParseWhole(need.substr(0, colon), 10, 1, CareerManager::kLevelRequirements, &id) ||
            !ParseWhole(need.substr(colon + 1), 10, 1, 10, &points) || level->words[size_t(id)] != 0)
            return false;
        level->words[size_t(id)] = u32(points * kPointsPerSkill);
    }
    return true;
}

} // namespace

// Adds to `out` without clearing it.
bool ReadCareers(const std::string& sources, std::vector<careertest::Career>* out, std::string* problem)
{
    return ReadSourceFields(sources + "/careers.txt", problem, [&](const auto& fields, const std::string& where) {
        if (fields[0] == "career") {
            long long id = 0;
            if (fields.size() != 3 || !ParseWhole(fields[1], 10, 1, 0x7FFF, &id)) {
                *problem = where + "not \"career\", an id and a name";
                return false;
            }
            careertest::Career career{u32(id), {}};
            career.name = careertest::Units(Wide(fields[2]));
            out->push_back(career);
            return true;
        }
        careertest::Level level;
        long long values[4] = {};
        const long long highs[4] = {100, 99999, 23, 23};
        // The test for a career guards the back() call below. Start and end hours are checked
        // separately, so a shift past midnight such as 22 to 6 is accepted.
        bool good = fields[0] == "level" && fields.size() == 9 && !out->empty();
        for (size_t i = 0; good && i < 4; ++i)
            good = ParseWhole(fields[i + 1], 10, 0, highs[i], &values[i]);
        if (!good || !ReadNeeds(fields[5], &level)) {
            *problem = where + "not a \"level\" of a career: friends, salary, hours, needs, two titles and a "
                               "description";
            return false;
        }
        level.words[CareerManager::kLevelFriendsWord] = u32(values[0]);
        level.words[CareerManager::kLevelSalaryWord] = u32(values[1]);
        level.words[CareerManager::kLevelStartHourWord] = u32(values[2]);
        level.words[CareerManager::kLevelEndHourWord] = u32(values[3]);
        level.texts[CareerManager::kLevelMaleTitleWord] = careertest::Units(Wide(fields[6]));
        level.texts[CareerManager::kLevelFemaleTitleWord] = careertest::Units(Wide(fields[7]));
        level.texts[CareerManager::kLevelDescriptionWord] = careertest::Units(Wide(fields[8]));
        out->back().levels.push_back(level);
        return true;
    });
}

} // namespace sampledisc
