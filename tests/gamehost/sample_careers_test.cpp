// The reader of the sample disc's careers (tools/sample_disc/careers.txt): each career with its levels in
// order, their pay, hours, titles and the requirements written in hundreds of points, and the lines it
// refuses with the line named. What it reads reaches the disc and reads back through the career manager in
// sample_disc_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sample_careers.h"

namespace sample_careers_test {

// Gives each careers test a private folder under /tmp holding one careers.txt, which Write fills
// and sampledisc::ReadCareers then reads by folder name. One test follows a good file into its
// careers, levels and numbered words and texts. The other feeds single faulty lines and checks
// that the message carries the right line number. The folder and its file are removed after each
// test.
class SampleCareersSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array rather than a pointer to a literal, because mkdtemp replaces the X's in
        // place with the name it created.
        char pattern[] = "/tmp/sample-careers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The file goes first, since rmdir removes only an empty folder.
        std::remove((dir + "/careers.txt").c_str());
        rmdir(dir.c_str());
    }
    // Opening the stream truncates the file, so each call replaces the earlier text, and the
    // stream closes before Write returns.
    void Write(const std::string& text) { std::ofstream(dir + "/careers.txt") << text; }
    std::string dir;
};

TEST_F(SampleCareersSource, CareersAndTheirLevelsAreReadInOrder)
{
    Write("# a comment\n"
          "career\t22\tTown Hall\n"
          "level\t0\t120\t9\t17\t-\tClerk\tClerk\tForms\n"
          "level\t3\t340\t10\t18\t2:4,9:1\tMayor\tMayoress\tRibbons\n"
          "career\t23\tHarbour\n"
          "level\t0\t90\t6\t14\t1:1\tDocker\tDocker\tRopes\n");
    std::vector<careertest::Career> careers;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCareers(dir, &careers, &problem)) << problem;
    ASSERT_EQ(careers.size(), 2u);
    EXPECT_EQ(careers[0].id, 22u);
    EXPECT_EQ(careers[0].name.units, u"Town Hall");
    ASSERT_EQ(careers[0].levels.size(), 2u);
    const careertest::Level& top = careers[0].levels[1];
    EXPECT_EQ(top.words[0], 3u) << "friends";
    // A requirement is written as id:points and lands in the word numbered by its id, times 100:
    // "2:4,9:1" gives word 2 = 400 and word 9 = 100, while word 1, not mentioned, stays 0.
    EXPECT_EQ(top.words[2], 400u) << "requirement 2 in hundreds";
    EXPECT_EQ(top.words[9], 100u);
    EXPECT_EQ(top.words[1], 0u);
    // The line's third, fourth and fifth columns, 340, 10 and 18, go to words 17 to 19 unscaled.
    EXPECT_EQ(top.words[17], 340u);
    EXPECT_EQ(top.words[18], 10u);
    EXPECT_EQ(top.words[19], 18u);
    EXPECT_EQ(top.texts.at(22).units, u"Mayor");
    EXPECT_EQ(top.texts.at(23).units, u"Mayoress");
    EXPECT_EQ(top.texts.at(27).units, u"Ribbons");
    ASSERT_EQ(careers[1].levels.size(), 1u);
    // The second career's levels start a list of their own, and its "1:1" fills the word that
    // stayed 0 above.
    EXPECT_EQ(careers[1].levels[0].words[1], 100u);
}

TEST_F(SampleCareersSource, LinesTheReaderCannotTakeAreRefusedWithTheLine)
{
    const std::string career = "career\t22\tTown Hall\n";
    const std::string level = "level\t0\t120\t9\t17\t-\tClerk\tClerk\tForms\n";
    const struct {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
        {"a level before any career", level, ":1: "},
        {"a career without its name", "career\t22\n", ":1: "},
        {"a level without its description", career + "level\t0\t120\t9\t17\t-\tClerk\tClerk\n", ":2: "},
        {"an hour past 23", career + "level\t0\t120\t9\t24\t-\tClerk\tClerk\tForms\n", ":2: "},
        {"a requirement id of 10", career + "level\t0\t120\t9\t17\t10:1\tClerk\tClerk\tForms\n", ":2: "},
        {"a requirement given twice", career + "level\t0\t120\t9\t17\t2:1,2:3\tClerk\tClerk\tForms\n", ":2: "},
        {"a requirement without its points", career + "level\t0\t120\t9\t17\t2\tClerk\tClerk\tForms\n", ":2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        // Fresh for each case, so neither careers nor a message carry over from the one before.
        std::vector<careertest::Career> careers;
        std::string problem;
        EXPECT_FALSE(sampledisc::ReadCareers(dir, &careers, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
}

} // namespace sample_careers_test
