// The sample disc's body-parts source: a catalogue the generator cannot honour is refused naming the line,
// and a description that wears a part the catalogue lacks is found out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_bodyparts.h"
#include "sample_disc_support.h"
#include "sample_neighborhood.h"
#include "tree_paths.h"

namespace sample_bodyparts_test {

// Checks the body-parts reader from two sides. The first test writes small catalogues into a
// scratch folder and expects ReadBodyPartsSource either to fill its result or to return false with
// a message that places the fault. The second reads the real sample sources, the catalogue and the
// neighborhood's people, and runs each person's description through MissingParts. There an empty
// list means everything worn exists, and a hat index pushed just past the end must come back as
// the single missing part.
TEST(SampleBodyPartsSource, ACatalogueTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "gender\tfemale\nhead\tmodel=af_head\nhair\ttop=af_hair\ttex=a,b\tunlock=3\n"
                             "tattoo\tregion=2\ttex=af_rose\ngender\tmale\ninner\tbare=1,0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"a part before any gender", "head\tmodel=af_head\n", ":1: a part before"},
        {"an unknown gender", "gender\tother\n", ":1: not \"gender"},
        {"a gender twice", good + "gender\tfemale\n", ":7: not \"gender"},
        {"an unknown array", good + "wings\tmodel=x\n", "unknown array \"wings\""},
        {"a field of another array", good + "head\ttop=af_hair\n", ":7: \"top=af_hair\""},
        {"a field twice", good + "head\tmodel=a\tmodel=b\n", "\"model=b\""},
        {"a name that is no identifier", good + "head\tmodel=af head\n", "\"model=af head\""},
        {"an empty list", good + "hair\ttex=\n", "\"tex=\""},
        {"a byte beyond 255", good + "inner\tbare=1,256\n", "\"bare=1,256\""},
        {"a region beyond 2", good + "tattoo\tregion=3\n", "\"region=3\""},
        {"a flag beyond 1", good + "outer\tuncovered=2\n", "\"uncovered=2\""},
        {"no value", good + "head\tmodel\n", "\"model\""},
    };
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("bodyparts-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    sampledisc::BodyPartsSource read;
    std::string problem;
    // The temporary stream is flushed and closed at the end of this statement, so the reader below
    // sees the whole text.
    std::ofstream(dir / "bodyparts.txt") << good;
    ASSERT_TRUE(sampledisc::ReadBodyPartsSource(dir.string(), &read, &problem)) << problem;
    EXPECT_EQ(read.genders[0].arrays[kinpartstest::kHead].size(), 1u);
    EXPECT_EQ(read.genders[0].arrays[kinpartstest::kHair].size(), 1u);
    EXPECT_EQ(read.genders[1].arrays[kinpartstest::kInner].size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "bodyparts.txt", std::ios::trunc) << c.text;
        // Cleared so that a message left by the previous case cannot satisfy the search below.
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadBodyPartsSource(dir.string(), &read, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleBodyPartsSource, EveryPartTheSampleDescriptionsWearIsInTheCatalogue)
{
    heaptest::GiveMainHeap();
    sampledisc::BodyPartsSource catalogue;
    sampledisc::NeighborhoodSource people;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &catalogue, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &people, &problem)) << problem;
    for (const auto& person : people.people) {
        SCOPED_TRACE(person.name);
        KinDescription description;
        ASSERT_TRUE(sampledisc::ReadDescriptionFields(person.description, person.name, &description, &problem));
        EXPECT_EQ(sampledisc::MissingParts(catalogue, description), std::vector<std::string>{});
        // One part beyond the catalogue is named.
        description.hat = s8(catalogue.genders[description.isMale].arrays[kinpartstest::kHat].size());
        EXPECT_EQ(sampledisc::MissingParts(catalogue, description),
                  std::vector<std::string>{"Hat " + std::to_string(description.hat)});
    }
}

} // namespace sample_bodyparts_test
