// The readers of the sample disc's HUD sources: hud_tables.txt (houses, reputation titles, pictures) and the
// fixed ids sounds.txt gives the sounds the game plays by id. What they read reaches the disc, and the disc
// reads back through the game's readers, in sample_disc_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "resource/e_resource.h"
#include "sample_hud.h"
#include "sample_sounds.h"

namespace sample_hud_test {

// Checks two text readers by writing small source files into a scratch directory, pointing
// ReadHudTables or ReadSoundSources at that directory, and comparing the parsed records or the
// problem text. SetUp makes a new directory for each test, Write fills it, and TearDown empties
// and removes it. Columns are parted by tabs, so the space in "house 01" belongs to the value. The
// refusal tests walk tables of bad inputs and look for the line number inside the problem, not for
// the full wording.
class SampleHudSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/sample-hud-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir takes an empty directory alone, so the files go first. A test may have written
        // just one of the two; the failed removal of the other is ignored. A test that writes a
        // further file name has to add it here.
        for (const char* file : {"/hud_tables.txt", "/sounds.txt"})
            std::remove((dir + file).c_str());
        rmdir(dir.c_str());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // reader opens it. Opening truncates, so each case replaces the text of the one before.
    void Write(const char* file, const std::string& text) { std::ofstream(dir + "/" + file) << text; }
    std::string dir;
};

TEST_F(SampleHudSource, HousesTitlesAndPicturesAreReadInOrder)
{
    Write("hud_tables.txt", "# a comment\n"
                            "house\thouse 01\tHome\tIts second text\n"
                            "reptitle\t0\tL1\tT1\t10\tA1\t20\tC1\n"
                            "reptitle\t50\tL2\tT2\t60\tA2\t70\tC2\n"
                            "picture\t0x1B9D263C\t1\t2\t255\n");
    sampledisc::HudTablesSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(dir, &source, &problem)) << problem;
    ASSERT_EQ(source.houses.size(), 1u);
    EXPECT_EQ(source.houses[0].key, "house 01");
    EXPECT_EQ(source.houses[0].name, "Home");
    EXPECT_EQ(source.houses[0].second, "Its second text");
    ASSERT_EQ(source.titles.size(), 2u);
    // The second row is the one checked, which shows that rows keep their file order and that no
    // value leaks in from the first.
    EXPECT_EQ(source.titles[1].threshold, 50u);
    EXPECT_EQ(source.titles[1].level, "L2");
    EXPECT_EQ(source.titles[1].title, "T2");
    EXPECT_EQ(source.titles[1].thresholdA, 60u);
    EXPECT_EQ(source.titles[1].titleA, "A2");
    EXPECT_EQ(source.titles[1].thresholdC, 70u);
    EXPECT_EQ(source.titles[1].titleC, "C2");
    ASSERT_EQ(source.pictures.size(), 1u);
    EXPECT_EQ(source.pictures[0].id, 0x1B9D263Cu);
    EXPECT_EQ(source.pictures[0].colour[0], 1);
    EXPECT_EQ(source.pictures[0].colour[2], 255);
}

TEST_F(SampleHudSource, TablesTheReaderCannotTakeAreRefusedWithTheLine)
{
    const std::string house = "house\thouse 01\tHome\tSecond\n";
    const std::string title = "reptitle\t100\tL\tT\t1\tA\t2\tC\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
        {"an unknown kind", "shelf\t1\n", ":1: "},
        {"a house without its second text", "house\thouse 01\tHome\n", ":1: "},
        {"a house given twice", house + house, ":2: "},
        {"a title with six fields", "reptitle\t0\tL\tT\t1\tA\t2\n", ":1: "},
        {"a threshold above 999", "reptitle\t1000\tL\tT\t1\tA\t2\tC\n", ":1: "},
        {"thresholds that do not ascend", title + title, ":2: "},
        {"a picture's colour above 255", "picture\t0x10\t1\t2\t256\n", ":1: "},
        {"a picture of id 0", "picture\t0x0\t1\t2\t3\n", ":1: "},
        {"a picture given twice", "picture\t0x10\t1\t2\t3\npicture\t0x10\t1\t2\t3\n", ":2: "},
        {"a want name without its sub-id", "wantname\t3\tCooking\n", ":1: "},
        {"a want name given twice", "wantname\t3\t10\tA\nwantname\t3\t10\tB\n", ":2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("hud_tables.txt", c.text);
        sampledisc::HudTablesSource source;
        std::string problem;
        EXPECT_FALSE(sampledisc::ReadHudTables(dir, &source, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    sampledisc::HudTablesSource source;
    std::string problem;
    EXPECT_FALSE(sampledisc::ReadHudTables(dir + "/none", &source, &problem));
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
}

TEST_F(SampleHudSource, WantNamesAreReadInOrder)
{
    Write("hud_tables.txt", "wantname\t3\t10\tCooking\n"
                            "wantname\t3\t12\tMechanical\n");
    sampledisc::HudTablesSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(dir, &source, &problem)) << problem;
    ASSERT_EQ(source.wantNames.size(), 2u);
    EXPECT_EQ(source.wantNames[1].category, 3u);
    EXPECT_EQ(source.wantNames[1].subId, 12u);
    EXPECT_EQ(source.wantNames[1].text, "Mechanical");
}

TEST_F(SampleHudSource, ASoundsIdIsItsNamesUnlessTheNameCarriesOne)
{
    // The second name carries its id after "=": the reader cuts that part off the name and SoundId
    // returns the number, where "beep" gets its id from EResourceNameToId.
    Write("sounds.txt", "beep\t16000\t0\ttone\t440\t50\t0.5\n"
                        "HUD_UI_BACK_SAMPLE=0x048AE94F\t16000\t0\ttone\t440\t60\t0.3\n");
    std::vector<sampledisc::SoundSource> sounds;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadSoundSources(dir, &sounds, &problem)) << problem;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sampledisc::SoundId(sounds[0]), EResourceNameToId("beep"));
    EXPECT_EQ(sounds[1].name, "HUD_UI_BACK_SAMPLE");
    EXPECT_EQ(sampledisc::SoundId(sounds[1]), 0x048AE94Fu);

    // The rest of a valid row, so that the name column is the one thing wrong in each case.
    const std::string tone = "\t16000\t0\ttone\t440\t50\t0.5\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
        {"an id without 0x", "a=048AE94F" + tone, ":1: "},
        {"an id of 0", "a=0x0" + tone, ":1: "},
        {"an id that is not a number", "a=0xZZ" + tone, ":1: "},
        {"an id without a name", "=0x10" + tone, ":1: "},
        {"an id given twice", "a=0x10" + tone + "b=0x10" + tone, ":2: "},
        {"a name's own id given as another's", "beep" + tone + "b=0x" + [] {
             // The clash is built at run time from the id "beep" gets by its name, so it holds
             // whatever that value is. Eight hex digits and the terminator fit the buffer.
             char hex[16];
             std::snprintf(hex, sizeof hex, "%08X", EResourceNameToId("beep"));
             return std::string(hex);
         }() + tone, ":2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("sounds.txt", c.text);
        std::vector<sampledisc::SoundSource> refused;
        EXPECT_FALSE(sampledisc::ReadSoundSources(dir, &refused, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
}

} // namespace sample_hud_test
