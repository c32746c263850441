// Host options a program adds to the substitute's own: each value goes to the program's check as the command
// line gives it, a refused value ends the parse with status 2 and one line, and a program cannot take the
// name of one of the substitute's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sub_drawskip.h"
#include "sub_host.h"

namespace hostoption_test {

std::vector<std::string> gTaken;

// Takes any value but "bad".
bool CheckProbe(const char* value, std::string* wrong, std::string* accepted)
{
    if (std::string(value) == "bad") {
        *wrong = "a bad probe";
        *accepted = "anything else";
        return false;
    }
    gTaken.push_back(value);
    return true;
}

bool ArenaFits(u32) { return true; }

const char* const kNoFiles[] = {nullptr};
const SubConsoleNeeds kNeeds = {kNoFiles, ArenaFits};

// Parses `options` (after the program name and the disc and cards folders); the status and the console
// argument count.
int Parse(std::vector<std::string> options, int* consoleArgc)
{
    static const std::string disc = MakeScratchDir("hostoption-disc"), cards = MakeScratchDir("hostoption-cards");
    std::vector<std::string> words = {"prog", "--disc", disc, "--cards", cards};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    char** consoleArgv = nullptr;
    return SubParseHostArguments(int(words.size()), argv.data(), kNeeds, consoleArgc, &consoleArgv);
}

TEST(HostOptions, AProgramsOptionGetsEachValueAndARefusedValueEndsTheParse)
{
    static const bool added = SubAddHostOption("--probe", "VALUE", "a probe", &CheckProbe);
    ASSERT_TRUE(added);
    gTaken.clear();
    int consoleArgc = 0;
    EXPECT_EQ(Parse({"--probe", "one", "--frames", "3", "--probe", "two", "--", "-lot", "1"}, &consoleArgc),
              SUB_START_CONSOLE);
    EXPECT_EQ(gTaken, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(consoleArgc, 3);
    EXPECT_EQ(SubFrameLimit(), 3);

    gTaken.clear();
    testing::internal::CaptureStderr();
    const int refused = Parse({"--probe", "bad", "--probe", "late"}, &consoleArgc);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(said, "prog: --probe bad: a bad probe; accepted: anything else\n");
    EXPECT_TRUE(gTaken.empty()) << "the parse ends at the refused value";

    testing::internal::CaptureStderr();
    EXPECT_EQ(Parse({"--probe"}, &consoleArgc), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--probe needs a value"), std::string::npos);
}

TEST(HostOptions, AProgramCannotTakeTheSubstitutesNamesOrOneTwice)
{
    static const bool first = SubAddHostOption("--probe-twice", "VALUE", "a probe", &CheckProbe);
    EXPECT_TRUE(first);
    for (const char* name : {"--probe-twice", "--frames", "--disc", "--cards", "--virtual-clock", "--raster",
                             "--raster-threads", "--help", "--arena-mib", "--dump-frames", "--dump-format",
                             "--dump-only", "--",
                             "probe", "-p"})
        EXPECT_FALSE(SubAddHostOption(name, "VALUE", "a probe", &CheckProbe)) << name;
    EXPECT_FALSE(SubAddHostOption("--no-check", "VALUE", "a probe", nullptr));
    EXPECT_FALSE(SubAddHostOption("--no-form", nullptr, "a probe", &CheckProbe));
}

// --raster-threads takes 1 to kSubRasterMaxThreads host threads; anything else ends the parse.
TEST(HostOptions, RasterThreadsTakeOneToTheMostThePipelineUses)
{
    struct ThreadsBack {
        ~ThreadsBack() { SubRasterSetThreads(0); }
    } back;
    struct Case {
        const char* value;
        int         status;
        u32         threads;   // in force after a parse that starts the console
        const char* said;      // part of the line on stderr
    };
    const Case cases[] = {
        {"1", SUB_START_CONSOLE, 1, ""},
        {"8", SUB_START_CONSOLE, 8, ""},
        {"3", SUB_START_CONSOLE, 3, ""},
        {"0", 2, 0, "--raster-threads 0: at least the drawing thread draws; accepted: a whole number from 1 to 8"},
        {"9", 2, 0, "--raster-threads 9: more threads than the pixel pipeline uses"},
        {"two", 2, 0, "--raster-threads two: not a whole number"},
    };
    for (const Case& c : cases) {
        int consoleArgc = 0;
        testing::internal::CaptureStderr();
        const int status = Parse({"--raster-threads", c.value}, &consoleArgc);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.value;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.status == SUB_START_CONSOLE) {
            EXPECT_EQ(SubRasterThreads(), c.threads) << c.value;
        }
    }
}

// --dump-only takes a list of frames, and only with --dump-frames: a list that is wrong, or one without a dump,
// ends the parse with status 2 and one line; a good one starts the dump writing only the frames listed.
TEST(HostOptions, DumpOnlyTakesAListOfFramesAndOnlyWithADump)
{
    struct Back {
        ~Back()
        {
            SubSetFrameDump("", SubPictureFormat::Ppm);
            SubDrawSkipStart({});
        }
    } back;
    const std::string dump = MakeScratchDir("hostoption-dump");
    struct Case {
        std::vector<std::string> options;
        int                      status;
        const char*              said;   // part of the line on stderr
    };
    const Case cases[] = {
        {{"--dump-frames", dump, "--dump-only", "1230"}, SUB_START_CONSOLE, ""},
        {{"--dump-only", "560-563,622,636", "--dump-frames", dump}, SUB_START_CONSOLE, ""},
        {{"--dump-only", "7"}, 2, "prog: --dump-only 7: given without --dump-frames; accepted: numbers of frames "
                                  "and ranges of them between commas, counted from 0 (such as 1230 or "
                                  "560-563,622,636), with --dump-frames DIR\n"},
        {{"--dump-frames", dump, "--dump-only", "5-3"}, 2, "prog: --dump-only 5-3: the range 5-3 runs backwards; "},
        {{"--dump-frames", dump, "--dump-only", ""}, 2, "prog: --dump-only \"\": an empty list names no frame; "},
        {{"--dump-frames", dump, "--dump-only", "1,,2"}, 2, "prog: --dump-only 1,,2: not a number at \",2\"; "},
        {{"--dump-frames", dump, "--dump-only"}, 2, "prog: --dump-only needs a value; usage: prog "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        SubDrawSkipStart({});
        int consoleArgc = 0;
        testing::internal::CaptureStderr();
        const int status = Parse(c.options, &consoleArgc);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(SubDrawSkipOn(), status == SUB_START_CONSOLE);
        if (*c.said) {
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

} // namespace hostoption_test
