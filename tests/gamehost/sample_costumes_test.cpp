// The sample disc's costume source (costumes.txt): the tables it dresses, and the lines it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "heap_test_support.h"
#include "sample_costumes.h"
#include "tree_paths.h"

namespace sample_costumes_test {

// Writes small costumes.txt files into a scratch folder and runs the reader on each, first on a
// good text and then on that text with one bad line added. The good text must fill both tables
// with the values it gives. Each bad text must make the reader return false and leave a message
// that holds the case's fragment. The same tables and message string serve every read.
TEST(SampleCostumesSource, LinesTheReaderCannotTakeAreRefused)
{
    heaptest::GiveMainHeap();
    // Two lines, so a line that a case appends is the file's third; the first case's ":3:" relies
    // on this.
    const std::string good = "costume\tPJ\tgender=male\tlower=0\ngrandparent\t2\tAl Fir\tgender=male\tskin=3\n";
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"an unknown line", good + "hat\tPJ\n", ":3: expected \"costume"},
        {"a costume the table lacks", good + "costume\ttuxedo\tgender=male\n", "\"tuxedo\" is not a costume"},
        {"a costume dressed twice", good + "costume\tPJ\tgender=male\tlower=0\n", "dressed twice"},
        {"a grandparent past 25", good + "grandparent\t26\tA B\tgender=female\n", "\"26\" is not a grandparent"},
        {"a grandparent without fields", good + "grandparent\t3\tA B\n", "\"grandparent<tab>N<tab>FIRST LAST\""},
        {"an unknown field", good + "costume\tyeti\tgender=male\twings=2\n", "\"wings=2\""},
        {"a part the catalogue lacks", good + "costume\trobot\tgender=male\that=9\n", "which bodyparts.txt lacks"},
    };
    // A folder of this process alone, with the sample's catalogue beside the source.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("costumes-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Overwriting lets the copy succeed when a folder of the same name is left from a run that
    // stopped early.
    std::filesystem::copy_file(treepaths::SampleDiscSources() + "/bodyparts.txt", dir / "bodyparts.txt",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens it.
    std::ofstream(dir / "costumes.txt") << good;
    CostumeTable costumes;
    GrandparentTable grandparents;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCostumesSource(dir.string(), &costumes, &grandparents, &problem)) << problem;
    // The source dresses PJ alone, yet the male count is the full one: costumes without a line
    // count too.
    EXPECT_EQ(costumes.Count(true), CostumeTable::kCostumeCount);
    EXPECT_EQ(costumes.Find(true, "PJ")->lowerBody, 0);
    EXPECT_EQ(std::u16string(costumes.Find(true, "PJ")->firstName), u"PJ") << "the costume keeps its name";
    EXPECT_EQ(std::u16string(grandparents.Get(true, 2)->description->firstName), u"Al");
    EXPECT_EQ(grandparents.Get(true, 2)->description->skinColor, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "costumes.txt", std::ios::trunc) << c.text;
        // Cleared so that a message from the case before cannot satisfy the search below.
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadCostumesSource(dir.string(), &costumes, &grandparents, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

} // namespace sample_costumes_test
