// How the sample family's members live (see sample_people.h).
#include "sample_people.h"

#include <cstdio>
#include <iterator>
#include <sstream>

#include "simulator/people/motives.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/worldglobals.h"

namespace sampledisc {

namespace {

constexpr u32 kLifeFirstTraitField = 2;
constexpr long long kLifeHighestTrait = 1000;
constexpr long long kLifeMotiveLimit = 100;
constexpr u32 kLifeCareerField = 56;
constexpr u32 kLifeCareerLevelField = 57;
// Career and level are stored as s16, so a higher limit here would let the casts change the value.
constexpr long long kLifeHighestCareer = 0x7FFF;
constexpr long long kLifeHighestCareerLevel = 0x7FFF;
constexpr long long kLifeHighestSkill = 1000;
// The position in the line picks the field: the first word goes to person data 10, the last to 9.
// The length of this array is also the number of words a "skills" line must have.
constexpr u32 kLifeSkillFields[] = {10, 12, 11, 17, 18, 15, 9};
constexpr u16 kLifeExpression = 2;
constexpr s16 kLifeAssign = 5;
constexpr s16 kLifeAdd = 3;
constexpr s16 kMyMotiveFromLiteral = 0x0E07;   // left: a motive of the person running the tree; right: a literal
constexpr s16 kLifeGlobalFromLiteral = 0x0607;  // left: a simulator global; right: a literal
// Stands in a node's target where other nodes hold the index of the next node, and ends the tree
// with true.
constexpr u8  kLifeTreeReturnsTrue = 254;

constexpr struct {
    const char* name;
    u32         motive;
} kStartingMotives[] = {
    {"energy", Motives::kEnergy},   {"comfort", Motives::kComfort}, {"hunger", Motives::kHunger},
    {"hygiene", Motives::kHygiene}, {"bladder", Motives::kBladder}, {"social", Motives::kSocial},
    {"fun", Motives::kFun},
};

// Splits at runs of spaces or tabs, so the values after the person may be separated by either.
std::vector<std::string> LifeWords(const std::string& text)
{
    std::vector<std::string> words;
    std::stringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Finds the person's entry or appends a new one, so that separate lines about one member gather in
// one place. The pointer goes into the vector `lives` and is valid only until another entry is
// appended.
NeighborhoodSource::MemberLife* MemberLifeOf(NeighborhoodSource* source, u32 personId)
{
    for (NeighborhoodSource::MemberLife& life : source->lives)
        if (life.personId == personId)
            return &life;
    source->lives.push_back({});
    source->lives.back().personId = personId;
    return &source->lives.back();
}

} // namespace

// Keep this list in step with ReadMemberLifeLine, which treats a key it does not test for as
// "motives".
bool IsMemberLifeKey(const std::string& key)
{
    return key == "traits" || key == "motives" || key == "morning" || key == "career" || key == "skills";
}

// A false return can leave part of the line in `out`, such as a new entry or the skills before a
// bad word, so the caller has to give up the whole source then.
bool ReadMemberLifeLine(const std::string& key, const std::string& value, NeighborhoodSource* out)
{
    if (key == "morning") {
        long long hour = 0, minute = 0;
        // A minute of 0 or more means that a "morning" line was already read. The length test
        // comes before value[2] is looked at, and base 10 keeps "08" and "09" from being taken as
        // octal. "07:30" becomes 7 * 60 + 30 = 450.
        if (out->morningMinute >= 0 || value.size() != 5 || value[2] != ':' ||
            !ParseWhole(value.substr(0, 2), 10, kEarliestMorningHour, kLatestMorningHour, &hour) ||
            !ParseWhole(value.substr(3, 2), 10, 0, 59, &minute))
            return false;
        out->morningMinute = s32(hour * 60 + minute);
        return true;
    }
    const size_t gap = value.find('\t');
    long long person = 0;
    if (gap == std::string::npos || !ParseWhole(value.substr(0, gap), 16, 1, 0xFFFFFFFFll, &person))
        return false;
    const std::vector<std::string> words = LifeWords(value.substr(gap + 1));
    NeighborhoodSource::MemberLife* life = MemberLifeOf(out, u32(person));
    if (key == "career") {
        long long career = 0, level = 0;
        if (life->hasCareer || words.size() != 2 || !ParseWhole(words[0], 10, 0, kLifeHighestCareer, &career) ||
            !ParseWhole(words[1], 10, 0, kLifeHighestCareerLevel, &level))
            return false;
        life->fields.push_back({kLifeCareerField, s16(career)});
        life->fields.push_back({kLifeCareerLevelField, s16(level)});
        life->hasCareer = true;
        return true;
    }
    if (key == "skills") {
        if (life->hasSkills || words.size() != std::size(kLifeSkillFields))
            return false;
        for (size_t i = 0; i < words.size(); ++i) {
            long long skill = 0;
            if (!ParseWhole(words[i], 10, 0, kLifeHighestSkill, &skill))
                return false;
            life->fields.push_back({kLifeSkillFields[i], s16(skill)});
        }
        life->hasSkills = true;
        return true;
    }
    if (key == "traits") {
        if (life->hasTraits || words.size() != 6)
            return false;
        for (size_t i = 0; i < 6; ++i) {
            long long trait = 0;
            if (!ParseWhole(words[i], 10, 0, kLifeHighestTrait, &trait))
                return false;
            life->traits[i] = s16(trait);
        }
        life->hasTraits = true;
        return true;
    }
    // Motives have no flag of their own: a filled list shows that the line was already given. The
    // even word count guarantees a value after each name, so "hunger -40 fun 60" gives two pairs.
    if (!life->motives.empty() || words.empty() || words.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < words.size(); i += 2) {
        long long level = 0;
        if (!ParseWhole(words[i + 1], 10, -kLifeMotiveLimit, kLifeMotiveLimit, &level))
            return false;
        bool named = false;
        for (const auto& known : kStartingMotives)
            if (words[i] == known.name) {
                // The same motive twice in one line is refused, since the tree would set it twice
                // and the later value would win.
                for (const auto& given : life->motives)
                    if (given.first == known.motive)
                        return false;
                life->motives.push_back({known.motive, s16(level)});
                named = true;
            }
        if (!named)
            return false;
    }
    return true;
}

// Reading a life line does not check its person, so this has to run after the whole file is read,
// when all "person" lines are known.
bool CheckMemberLives(const NeighborhoodSource& source, std::string* problem)
{
    for (const NeighborhoodSource::MemberLife& life : source.lives) {
        bool member = false;
        for (const NeighborhoodSource::Person& person : source.people)
            member = member || person.personId == life.personId;
        if (!member) {
            char id[16];
            std::snprintf(id, sizeof id, "%08X", life.personId);
            *problem = "neighborhood.txt: \"traits\" or \"motives\" of " + std::string(id) +
                       ", which no \"person\" line names";
            return false;
        }
    }
    return true;
}

void ApplyMemberTraits(const NeighborhoodSource& source, u32 personId, Neighbor* neighbor)
{
    for (const NeighborhoodSource::MemberLife& life : source.lives)
        if (life.personId == personId) {
            // An entry may exist only because of a motives or career line. Without this test its
            // unset traits would overwrite the record's. The list of fields needs no such test, as
            // it is empty when nothing was given.
            if (life.hasTraits)
                for (u32 i = 0; i < 6; ++i)
                    neighbor->SetPersonData(s32(kLifeFirstTraitField + i), life.traits[i]);
            for (const auto& [field, value] : life.fields)
                neighbor->SetPersonData(s32(field), value);
        }
}

// Builds one straight chain of expression nodes a person: clock, then motives. Both targets of a
// node name the next index, so the chain goes on whatever the expression returns. A first member
// with a morning and two motives gets nodes 0 to 5, where node 0 leads to 1 and node 5 ends the
// tree.
std::vector<TreeSetSource> MemberTreeSets(const NeighborhoodSource& source)
{
    std::vector<TreeSetSource> sets;
    bool started[2] = {false, false};   // the sample family's day, free play's household's
    for (const NeighborhoodSource::Person& person : source.people) {
        std::vector<treetest::Node> nodes;
        // Each household's first member starts its day: the clock, then the period it is in.
        bool& dayStarted = started[person.copyOf != 0 ? 1 : 0];
        const bool first = !dayStarted;
        dayStarted = true;
        if (first && source.morningMinute >= 0) {
            // The minute of the day is split again for the two globals: 450 gives hour 7 and
            // minute 30.
            const s16 clock[][2] = {{kGlobalHour, s16(source.morningMinute / 60)},
                                    {kGlobalMinute, s16(source.morningMinute % 60)},
                                    {kGlobalSecond, 0},
                                    {kGlobalPeriod, kPeriodDay}};
            for (const auto& [global, value] : clock)
                nodes.push_back(treetest::Node(kLifeExpression, u8(nodes.size() + 1), u8(nodes.size() + 1), global,
                                               value, kLifeAssign, kLifeGlobalFromLiteral));
        }
        for (const NeighborhoodSource::MemberLife& life : source.lives)
            if (life.personId == person.personId)
                for (const auto& [motive, level] : life.motives)
                    nodes.push_back(treetest::Node(kLifeExpression, u8(nodes.size() + 1), u8(nodes.size() + 1),
                                                   s16(motive), level, kLifeAssign, kMyMotiveFromLiteral));
        if (nodes.empty())   // nothing to set: add 0 to the energy, which leaves it as it is
            nodes.push_back(treetest::Node(kLifeExpression, kLifeTreeReturnsTrue, kLifeTreeReturnsTrue, s16(Motives::kEnergy), 0, kLifeAdd,
                                           kMyMotiveFromLiteral));
        // The last node was given the index of a node that does not exist, so both its targets are
        // replaced by the end of the tree. The filler node above ensures that there is a last
        // node.
        nodes.back().trueTarget = nodes.back().falseTarget = kLifeTreeReturnsTrue;
        sets.push_back({PersonSourceName(person.personId),
                        {treetest::Tree(kStartingMotivesTree, nodes, "starting motives")}});
    }
    return sets;
}

} // namespace sampledisc
