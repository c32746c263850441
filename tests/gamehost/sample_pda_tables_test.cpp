// The reader of the sample disc's handheld tables (pda_tables.txt): messages, legends, relationship records and
// pictures in order, and the lines it refuses. What it reads reaches the disc, and the disc reads back through
// the game's readers, in sample_disc_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sample_pda_tables.h"

namespace sample_pda_tables_test {

// Feeds short tables to the reader through a real file and checks what comes back. The fixture
// gives each case a fresh temporary directory, `Read` writes the case's text there and runs the
// reader on the directory, and the teardown removes both. One case checks the fields read from an
// accepted text; the other runs a list of bad texts, each of which must fail with a problem that
// names the file.
class SamplePdaTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
        // array, not a pointer to a literal.
        char pattern[] = "/tmp/sample-pda-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The file goes first because rmdir removes only an empty directory.
        std::remove((dir + "/pda_tables.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, sampledisc::PdaTablesSource* out, std::string* problem)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream(dir + "/pda_tables.txt") << text;
        return sampledisc::ReadPdaTables(dir, out, problem);
    }
    std::string dir;
};

std::string Legend(const std::string& key)
{
    std::string line = "legend\t" + key;
    // Fourteen texts, T0 to T13, one for each place in a legend.
    for (int i = 0; i < 14; ++i)
        line += "\tT" + std::to_string(i);
    return line + "\n";
}

TEST_F(SamplePdaTables, EveryKindOfLineIsReadAndTheLegendsAreSortedByKey)
{
    sampledisc::PdaTablesSource source;
    std::string problem;
    ASSERT_TRUE(Read("# a comment\n"
                     "message\t7\tRow\tBody text\t0x0\t0xA1\t0xB2\t0xC3\n"
                     "message\t8\tAlone\tNo sender\t0x55\t0x0\t0x0\t0x0\n" +
                         Legend("dist3") + Legend("dist0") +
                         "relationship\t0x99\t0x1\t0x2\tAbout\tPat\tPostal\n"
                         "picture\t0x13E8E443\t1\t2\t3\n",
                     &source, &problem))
        << problem;
    ASSERT_EQ(source.messages.size(), 2u);
    EXPECT_EQ(source.messages[0].id, 7);
    EXPECT_EQ(source.messages[0].messageText, "Body text");
    // The last three columns are type, second and first, in that order; three different values
    // make a swap show.
    EXPECT_EQ(source.messages[0].senderType, 0xA1u);
    EXPECT_EQ(source.messages[0].senderSecond, 0xB2u);
    EXPECT_EQ(source.messages[0].senderFirst, 0xC3u);
    EXPECT_EQ(source.messages[1].portrait, 0x55u);
    ASSERT_EQ(source.legends.size(), 2u);
    // dist3 was written first, so finding dist0 here shows the sort, and index 1 below is dist3.
    EXPECT_EQ(source.legends[0].key, "dist0");
    EXPECT_EQ(source.legends[1].texts[13], "T13");
    ASSERT_EQ(source.relationships.size(), 1u);
    EXPECT_EQ(source.relationships[0].secondName, "Postal");
    ASSERT_EQ(source.pictures.size(), 1u);
    EXPECT_EQ(source.pictures[0].colour[2], 3);
}

TEST_F(SamplePdaTables, MalformedAndRepeatedLinesAreRefusedWithTheirLine)
{
    const std::string message = "message\t1\tRow\tBody\t0x0\t0x0\t0x0\t0x0\n";
    const std::string bad[] = {
        "message\t0\tRow\tBody\t0x0\t0x0\t0x0\t0x0\n",     // id 0 is no message
        "message\t256\tRow\tBody\t0x0\t0x0\t0x0\t0x0\n",   // nor is an id above 255
        "message\t1\tRow\tBody\t0x0\n",                    // fields missing
        message + message,                                // the same id twice
        "legend\tdist12\tA\n",                            // no such district, too few texts
        Legend("dist1") + Legend("dist1"),
        "relationship\t0x0\t0x1\t0x2\tAbout\tPat\tPostal\n",
        "picture\t0x10\t1\t2\t300\n",
        "ringtone\t1\n",
    };
    for (const std::string& text : bad) {
        sampledisc::PdaTablesSource source;
        std::string problem;
        EXPECT_FALSE(Read(text, &source, &problem)) << text;
        EXPECT_NE(problem.find("pda_tables.txt:"), std::string::npos) << problem;
    }
}

} // namespace sample_pda_tables_test
