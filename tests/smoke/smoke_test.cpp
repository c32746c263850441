// The start-up program end to end, run as a user runs it: the start-up log and the closing summary on the
// virtual clock, every wrong use of the host options refused at once, disc files it cannot use named with
// what is wrong, the usage, output that cannot be written, and SIGINT from the first instant or mid-run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "sdk_picture.h"
#include "tree_paths.h"


namespace smoke_test {

namespace fs = std::filesystem;

using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Launch;
using programtest::Outcome;

// Each test passes its whole command line through here; nothing is added to it, so
// --virtual-clock, --disc and --cards have to be spelled out by the caller. The default Launch is
// for tests that need no signal, environment or other user.
Outcome RunSmoke(const std::vector<std::string>& args, const Launch& launch = {})
{
    return programtest::RunProgram(treepaths::SmokeProgram(), args, launch);
}

// googletest builds a new fixture object for each test, so each one works in its own folder and
// finds neither cards nor pictures left by another. The program runs as a separate process, and
// what a test learns of it is the Outcome and the files it leaves behind.
class Smoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/smoke-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // mkdtemp makes the folder for its owner alone (mode 0700). The runs launched as an
        // unprivileged user must be able to enter it and read the discs inside, so it is opened to
        // 0755: others may read and enter, but still not write.
        fs::permissions(scratch, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                     | fs::perms::others_read | fs::perms::others_exec);
        disc = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
        // The folder is named here but not made. ExpectNothingStarted takes its absence as proof
        // that a refused run left nothing behind, so creating it in SetUp would break that check.
        cards = scratch + "/cards";
    }
    void TearDown() override
    {
        // The overload taking an error code does not throw for a file it cannot remove, so a
        // failed clean-up does not turn into a failure of the test.
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // A folder holding copies of some of the test disc's files, under the names given.
    std::string MakeDisc(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        // Each pair is a path on the test disc and the path it gets below the new root; the two
        // differ when a test wants other letter case. Files left out of the list are simply
        // missing from the new disc. The name must be unused or its folder removed first, because
        // copy_file throws when the target already exists.
        std::string root = scratch + "/" + name;
        fs::create_directories(root);
        for (const auto& [from, to] : files) {
            // The target may lie in a subfolder, as data/index.ind does, and copy_file does not
            // make folders.
            fs::create_directories(fs::path(root + "/" + to).parent_path());
            fs::copy_file(disc + "/" + from, root + "/" + to);
        }
        return root;
    }

    std::string scratch, disc, cards;
};

// The smallest arenas accepted start the console: MainHeap holds what start-up takes (the graphics device's
// buffers above all). Below them (12, and 36 of a development console's arena) the option is refused.
TEST_F(Smoke, TheSmallestArenasAcceptedStartTheConsole)
{
    // These are the lower ends of the two accepted ranges, 13 to 24 and 37 to 207, which the
    // refusal text in EveryWrongUseEndsAtOnceWithOneLineAndStatusTwo spells out. A change of
    // either limit has to be made in both tests.
    for (const char* mib : {"13", "37"}) {
        SCOPED_TRACE(mib);
        Outcome run = RunSmoke({"--frames", "3", "--virtual-clock", "--arena-mib", mib, "--disc", disc, "--cards",
                                cards});
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 0) << run.out;
        // rfind with position 0 tries only the start of the string, so a result of 0 means "begins
        // with". The tests below use the same form.
        EXPECT_EQ(LastLine(run.out).rfind("engine_smoke: 3 frames, ", 0), 0u) << run.out;
    }
}

// The figures all follow from the 24 MiB arena asked for: 0x81900000 - 0x80100000 is 0x1800000
// bytes, which is 24576 KB. Another --arena-mib value would need other addresses and sizes here.
TEST_F(Smoke, StartUpLogAndSummaryOnTheVirtualClock)
{
    Outcome run = RunSmoke({"--frames", "3", "--virtual-clock", "--arena-mib", "24", "--disc", disc, "--cards", cards});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    const std::string& log = run.out;
    std::vector<std::string> lines = {
        "   OSGetArenaLo   = 0x80100000\n",
        "   OSGetArenaHi   = 0x81900000\n",
        "Memory available from OS is 24576 KB\n",
    };
    // The heaps lie end to end from the arena's low address: ResourceHeap's 1064960 bytes are
    // 0x104000, so ModelHeap starts at 0x80204000. A heap of size 0 shares its start with the next
    // one. MainHeap takes the rest: 0x807F8000 plus 17858560 (0x1108000) is 0x81900000, the
    // arena's high address. VMHeap has an address range outside the arena. Changing one size
    // therefore moves each start after it, and MainHeap's size too.
    struct Heap { const char* name; const char* start; const char* size; } heaps[] = {
        {"ResourceHeap", "80100000", "001064960"}, {"ModelHeap", "80204000", "002191360"},
        {"TextureHeap", "8041B000", "003153920"},  {"ShaderHeap", "8071D000", "000000000"},
        {"AnimationHeap", "8071D000", "000000000"}, {"FlashesHeap", "8071D000", "000000000"},
        {"JotHeap", "8071D000", "000471040"},      {"AudioHeap", "80790000", "000016384"},
        {"RootHeap", "80794000", "000409600"},     {"MainHeap", "807F8000", "017858560"},
        {"VMHeap", "7E000000", "012845056"},
    };
    // The list is built in the order the log is expected to have: memory lines, then three lines
    // for each heap, then the type sizes and the frames.
    for (const Heap& h : heaps) {
        lines.push_back(std::string("Initializing ") + h.name + ":\n");
        lines.push_back(std::string("   start       = 0x") + h.start + "\n");
        lines.push_back(std::string("   size        = ") + h.size + "\n");
    }
    // A long of 8 bytes holds for a 64-bit Unix host. In the frame lines dt is the number of steps
    // times 0.02 s, so the two steps of frame 3 give 0.040000. The dt values can be exact because
    // the run is on the virtual clock.
    for (const char* l : {"Datatype sizes:\n", "  sizeof(char)      = 1\n", "  sizeof(short)     = 2\n",
                          "  sizeof(long)      = 8\n", "  sizeof(long long) = 8\n", "  sizeof(int)       = 4\n",
                          "  sizeof(float)     = 4\n", "  sizeof(double)    = 8\n", "sizeof(_STLP_UINT32_T)=4\n",
                          "frame 1 steps 1 dt 0.020000\n", "frame 2 steps 1 dt 0.020000\n",
                          "frame 3 steps 2 dt 0.040000\n"})
        lines.push_back(l);
    ExpectInOrder(log, lines);
    EXPECT_EQ(log.find("frame 4 "), std::string::npos) << "the run ends after the frame limit";

    // The last line says what ran: frames, console and host time, and each heap's peak against its size.
    std::string summary = LastLine(log);
    // regex_match must cover the whole line, so an added or reordered heap fails it. The totals
    // are the sizes above divided by 1024, for example 17858560 / 1024 = 17440 for MainHeap; the
    // three heaps of size 0 are not listed. MainHeap's peak must start with a digit from 1 to 9,
    // so it cannot be 0, while the other peaks may be. Host time differs from run to run and is
    // matched by form alone.
    EXPECT_TRUE(std::regex_match(summary, std::regex(
        "engine_smoke: 3 frames, 0\\.[01][0-9] s console time, [0-9]+\\.[0-9][0-9] s host time; "
        "heap peaks \\(KB used of KB\\): RootHeap [0-9]+/400, MainHeap [1-9][0-9]*/17440, ResourceHeap [0-9]+/1040, "
        "AudioHeap [0-9]+/16, VMHeap [0-9]+/12544, TextureHeap [0-9]+/3080, ModelHeap [0-9]+/2140, "
        "JotHeap [0-9]+/460")))
        << summary;
}

TEST_F(Smoke, TheConsoleArgumentsGiveTheGamesStartUpSettings)
{
    // The first case passes one argument with blanks in it, which the program has to split itself;
    // the second passes separate words. The second also shows what stays when a setting is not
    // taken: no lot is given, so lot 9 is reported, and a neighbourhood name with a path in front
    // leaves DEFAULT.NGH in place.
    struct Case {
        std::vector<std::string> console;
        const char*              line;
    } cases[] = {
        {{"-lot 12 -ngh MY.NGH"}, "engine_smoke: lot 12, neighbourhood \"MY.NGH\", test 0, language 1\n"},
        {{"-Test_NGC", "-ngh", "../SAVES.NGH"}, "engine_smoke: lot 9, neighbourhood \"DEFAULT.NGH\", test 1, language 1\n"},
    };
    for (const Case& c : cases) {
        // The host options end at "--"; the words appended after it are meant for the console's
        // own command line.
        std::vector<std::string> args = {"--frames", "1", "--virtual-clock", "--disc", disc, "--cards", cards, "--"};
        args.insert(args.end(), c.console.begin(), c.console.end());
        Outcome run = RunSmoke(args);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 0) << run.out;
        ExpectInOrder(run.out, {"------ Entering parseCommandLine()\n", c.line, "frame 1 "});
    }
}

// Nothing of the console started: no start-up log line, no frame, no memory-card folder made.
void ExpectNothingStarted(const Outcome& run, const std::string& cards)
{
    // A started run prints such lines early on, so finding one means that the refusal came too
    // late.
    for (const char* line : {"OSGetArenaLo", "Initializing ", "game init", "frame "})
        EXPECT_EQ(run.out.find(line), std::string::npos) << "the console started:\n" << run.out;
    // The folder is looked for on disk because making it need not leave a line in the log.
    EXPECT_FALSE(fs::exists(cards)) << "the memory-card folder was made";
}

// Each entry of the table is one run with one mistake. The set-up makes the files, folders and
// links that the mistakes point at, and the loop then holds each run to the same demands: status
// 2, a single line with the program's name in front, the expected words in it, and nothing made on
// disk.
TEST_F(Smoke, EveryWrongUseEndsAtOnceWithOneLineAndStatusTwo)
{
    std::string plain = scratch + "/plain";
    std::ofstream(plain) << "not a folder";
    std::string empty = scratch + "/empty";
    fs::create_directories(empty);
    std::string indexOnly = MakeDisc("index-only", {{"data/index.ind", "data/index.ind"}});
    std::string noBanner = MakeDisc("no-banner", {{"data/index.ind", "data/index.ind"}, {"ngcicon.tpl", "ngcicon.tpl"}});
    // The two links point at each other, so following either one never reaches a file or folder.
    std::string loop = scratch + "/loop";
    fs::create_symlink(scratch + "/loop-back", loop);
    fs::create_symlink(loop, scratch + "/loop-back");
    // The link itself exists while its target does not, which the program has to tell apart from a
    // path that is simply free to be made.
    std::string dangling = scratch + "/dangling";
    fs::create_symlink(scratch + "/nowhere", dangling);
    // Mode 0555: the folder can be listed and entered, but nothing can be made in it. Root is not
    // bound by these bits, so the uses that rely on this folder set unprivileged.
    std::string locked = scratch + "/locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The usual cards folder would have to be made in scratch, where another user may not write.
    // The unprivileged uses about --dump-frames name this folder for --cards, so that the dump
    // folder is the only thing left to refuse.
    std::string writable = scratch + "/writable";   // a cards folder anyone may write in
    fs::create_directories(writable);
    fs::permissions(writable, fs::perms::all);
    // The path grows by short components until it is longer than PATH_MAX, so only its total
    // length is at fault.
    std::string tooLong = scratch;
    while (tooLong.size() <= PATH_MAX)
        tooLong += "/abcdefghijklmnopqrstuvwxyz";
    // Here the total length is small and a single component is one character over NAME_MAX. The
    // system has both limits, and the program gives the same message for either.
    std::string longName = scratch + "/" + std::string(NAME_MAX + 1, 'n');

    // Only args and says need a value; the members after them have defaults, so an entry that
    // needs a later one has to fill in those before it, as the {} for environment does.
    struct Use {
        std::vector<std::string> args;
        // Any part of the output line may be given, which lets an entry with a very long path
        // quote just the reason.
        std::string says;
        std::vector<std::string> environment = {};
        bool unprivileged = false;      // as a user, for whom permission bits hold
        bool bare = false;              // without the usual --disc and --cards
    } uses[] = {
        {{"--disc", scratch + "/missing"}, "--disc " + scratch + "/missing: no such folder; accepted: a folder holding "
                                           "data/index.ind, ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", plain}, "--disc " + plain + ": not a folder"},
        {{"--disc", empty}, "--disc " + empty + ": lacks data/index.ind, ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", indexOnly}, ": lacks ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", noBanner}, ": lacks ngcbanner.tpl;"},
        {{"--disc", loop}, "--disc " + loop + ": a loop of symbolic links; accepted: a folder holding"},
        {{"--disc", ""}, "--disc \"\": an empty path names no folder"},
        {{"--frames", "abc"}, "--frames abc: not a whole number; accepted: a whole number from 1 to 2147483647, or "
                              "unlimited"},
        {{"--frames", "-1"}, "--frames -1: not a whole number"},
        {{"--frames", "99999999999"}, "--frames 99999999999: too large"},
        {{"--frames", "0"}, "--frames 0: a run has at least one frame"},
        {{"--frames", "12x"}, "--frames 12x: not a whole number"},
        {{"--arena-mib", "1"}, "--arena-mib 1: the console's memory layout does not fit an arena of that size; "
                               "accepted: 13 to 24, or 37 to 207 (MiB)"},
        {{"--arena-mib", "6"}, "--arena-mib 6: the console's memory layout does not fit"},
        {{"--arena-mib", "12"}, "--arena-mib 12: the console's memory layout does not fit"},
        {{"--arena-mib", "36"}, "--arena-mib 36: the console's memory layout does not fit"},
        {{"--arena-mib", "27"}, "--arena-mib 27: the console's memory layout does not fit"},
        {{"--arena-mib", "208"}, "--arena-mib 208: more than the console's address range holds"},
        {{"--arena-mib", "224"}, "--arena-mib 224: more than the console's address range holds"},
        {{"--arena-mib", "4095"}, "--arena-mib 4095: more than"},
        {{"--arena-mib", "4096"}, "--arena-mib 4096: more than"},
        {{"--arena-mib", ""}, "--arena-mib \"\": not a whole number"},
        {{}, "ENGINE_ARENA_MIB abc: not a whole number; accepted: 13 to 24", {"ENGINE_ARENA_MIB=abc"}},
        {{"--cards", plain}, "--cards " + plain + ": not a folder; accepted: a writable folder, or a path where one "
                             "can be made"},
        {{"--cards", plain + "/below"}, ": " + plain + " is not a folder"},
        {{"--cards", ""}, "--cards \"\": an empty path names no folder; accepted: a writable folder"},
        {{"--cards", scratch + "/first", "--cards", ""}, "--cards \"\": an empty path names no folder"},
        {{"--cards", loop}, "--cards " + loop + ": a loop of symbolic links"},
        {{"--cards", loop + "/below"}, "--cards " + loop + "/below: a loop of symbolic links"},
        {{"--cards", dangling}, "--cards " + dangling + ": a symbolic link to nothing"},
        {{"--cards", tooLong}, ": longer than the system allows for a path"},
        {{"--cards", longName}, ": longer than the system allows for a path"},
        {{"--cards", locked}, "--cards " + locked + ": a folder that is not writable", {}, true},
        {{"--cards", locked + "/below"}, ": " + locked + " is not writable", {}, true},
        {{}, "--disc disc (the default: no --disc given): no such folder", {}, false, true},
        {{"--disc", disc}, "--cards cards (the default: no --cards given): " + locked + " is not writable", {}, true,
         true},
        {{}, "ENGINE_DISC_ROOT " + scratch + "/missing: no such folder", {"ENGINE_DISC_ROOT=" + scratch + "/missing"},
         false, true},
        {{"--dump-frames", plain}, "--dump-frames " + plain + ": not a folder; accepted: a writable folder, or a path "
                                   "where one can be made"},
        {{"--dump-frames", plain + "/below"}, "--dump-frames " + plain + "/below: " + plain + " is not a folder"},
        {{"--dump-frames", ""}, "--dump-frames \"\": an empty path names no folder"},
        {{"--dump-frames", loop}, "--dump-frames " + loop + ": a loop of symbolic links"},
        {{"--dump-frames", dangling}, "--dump-frames " + dangling + ": a symbolic link to nothing"},
        {{"--dump-frames", tooLong}, ": longer than the system allows for a path"},
        {{"--cards", writable, "--dump-frames", locked}, "--dump-frames " + locked + ": a folder that is not writable",
         {}, true},
        {{"--cards", writable, "--dump-frames", locked + "/below"}, ": " + locked + " is not writable", {}, true},
        {{"--dump-frames", scratch + "/frames", "--dump-format", "gif"}, "--dump-format gif: not a picture format; "
                                                                          "accepted: "},
        {{"--dump-format", ""}, "--dump-format \"\": not a picture format"},
        {{"--dump-only", "12"}, "--dump-only 12: given without --dump-frames; accepted: numbers of frames"},
        {{"--dump-frames", scratch + "/frames", "--dump-only", "12-x"}, "--dump-only 12-x: not a number at \"x\""},
        {{"--dump-frames"}, "--dump-frames needs a value; usage: engine_smoke "},
        {{"--frame-costs", ""}, "--frame-costs \"\": an empty path names no file; accepted: a file we may write, or "
                                "one in a writable folder"},
        {{"--frame-costs", empty}, "--frame-costs " + empty + ": a folder; accepted: a file we may write, or one in a "
                                   "writable folder"},
        {{"--frame-costs", plain + "/costs"}, "--frame-costs " + plain + "/costs: not in a writable folder"},
        {{"--frame-costs", locked + "/costs"}, "--frame-costs " + locked + "/costs: not in a writable folder", {}, true},
        {{"--frame-costs", scratch + "/costs", "--frames", "0"}, "--frames 0: a run has at least one frame"},
        {{"--frames"}, "--frames needs a value; usage: engine_smoke [--frames N|unlimited]"},
        {{"--no-such-option"}, "unknown option --no-such-option; usage: engine_smoke"},
    };
    for (const Use& use : uses) {
        std::vector<std::string> args;
        // The usual options come first. A use that gives --disc or --cards again puts its wrong
        // value after the good one, and the refusal has to name that later value.
        if (!use.bare)
            args = {"--virtual-clock", "--disc", disc, "--cards", cards};
        args.insert(args.end(), use.args.begin(), use.args.end());
        SCOPED_TRACE(use.says);
        Launch launch;
        launch.limitSeconds = 30;
        launch.unprivileged = use.unprivileged;
        launch.environment = use.environment;
        // A bare run falls back on the relative paths "disc" and "cards", so its working directory
        // decides the outcome. In scratch there is no folder named disc, which gives the refusal
        // for the default disc. The bare run that does name a disc starts in the locked folder,
        // where the default cards folder cannot be made.
        launch.directory = use.bare && use.unprivileged ? locked : scratch;
        Outcome run = RunSmoke(args, launch);
        EXPECT_TRUE(run.exited) << "it hung or was killed:\n" << run.out;
        EXPECT_EQ(run.code, 2) << run.out;
        // The first line break must also be the last character. With empty output both sides come
        // to npos, so it is the next check, on the program's name, that catches a run which
        // printed nothing.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "exactly one line:\n" << run.out;
        EXPECT_EQ(run.out.rfind("engine_smoke: ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(use.says), std::string::npos) << run.out;
        ExpectNothingStarted(run, cards);
        // Some uses pair a good --dump-frames or --frame-costs path with a mistake in another
        // option; the good path must not have been made either.
        EXPECT_FALSE(fs::exists(scratch + "/frames")) << "the dump folder was made";
        EXPECT_FALSE(fs::exists(scratch + "/costs")) << "the frame-cost record was made";
    }
}

// Each frame shown goes to the dump folder (made when missing) as a picture named by the counter alone.
TEST_F(Smoke, DumpedFramesAreNumberedPicturesOfTheFramesShown)
{
    // Without --dump-format the format depends on whether PNG support is available, so the test
    // asks SubPngAvailable and expects png or ppm accordingly.
    struct Case { std::vector<std::string> format; const char* ext; } cases[] = {
        {{"--dump-format", "ppm"}, "ppm"},
        {{}, SubPngAvailable() ? "png" : "ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // The number of format arguments is part of the name to keep the two cases apart when both
        // write ppm: frames-ppm2 for the first, frames-ppm0 for the second. The added /run means
        // that two missing levels have to be made.
        const std::string dir = scratch + "/frames-" + c.ext + std::to_string(c.format.size()) + "/run";
        std::vector<std::string> args = {"--frames", "6", "--virtual-clock", "--disc", disc, "--cards", cards,
                                         "--dump-frames", dir};
        args.insert(args.end(), c.format.begin(), c.format.end());
        Outcome run = RunSmoke(args);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 0) << run.out;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no particular order. The numbers are padded to six
        // digits, so sorting the names as text also sorts them by number.
        std::sort(names.begin(), names.end());
        ASSERT_FALSE(names.empty()) << "no frame was dumped";
        // Comparing the n-th name with number n demands a count from 0 without gaps: frame-000000,
        // frame-000001 and so on. A missing number or any other file in the folder shifts the rest
        // and fails. How many pictures six frames give is left open, as long as there is at least
        // one.
        for (size_t n = 0; n < names.size(); ++n) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "frame-%06zu.%s", n, c.ext);
            EXPECT_EQ(names[n], expected);
            SubPicture picture;
            EXPECT_EQ(SubReadPicture(dir + "/" + names[n], &picture), SubPictureError::None) << names[n];
            EXPECT_EQ(picture.width, 640u) << names[n];
            EXPECT_GE(picture.height, 448u) << names[n];
        }
    }
}

TEST_F(Smoke, DiscNamesAreCheckedInAnyCaseAndACardsFolderThatCanBeMadeIsAccepted)
{
    // The copies have names in other letter case than the program's own messages use, so on a file
    // system that tells case apart they are found only if the lookup ignores it.
    std::string upper = MakeDisc("upper", {{"data/index.ind", "DATA/INDEX.IND"}, {"ngcicon.tpl", "NgcIcon.TPL"},
                                           {"ngcbanner.tpl", "NGCBANNER.TPL"}});
    // The cards folder does not exist yet, so three levels have to be made for this path.
    Outcome run = RunSmoke({"--frames", "1", "--virtual-clock", "--disc", upper, "--cards", cards + "/a/b"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("engine_smoke: 1 frames, "), std::string::npos) << run.out;
}

TEST_F(Smoke, AnInterruptFromTheFirstInstantEndsTheRunCleanly)
{
    Launch launch;
    launch.interruptAtStart = true;
    Outcome run = RunSmoke({"--frames", "unlimited", "--virtual-clock", "--disc", disc, "--cards", cards}, launch);
    EXPECT_TRUE(run.exited) << "killed or hung instead of ending cleanly:\n" << run.out;
    // 130 is 128 plus 2, the number of SIGINT: the usual shell status for an interrupted program.
    // Here the program must return it itself, since a run killed by the signal would not count as
    // exited.
    EXPECT_EQ(run.code, 130) << run.out;
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to check the
// size, as the index test does.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<char>& bytes)
{
    // The stream is a temporary that is closed at the end of the statement, so the bytes are in
    // the file before the program is launched. An empty vector leaves an empty file, which some of
    // the cases need.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the highest byte first, whatever the host's own order: 63 becomes 00 00 00 3F. It
// overwrites four bytes in place and does not grow the vector, so at + 4 must not be beyond its
// end.
void PutBE32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

uint32_t GetBE32(const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;
    // The cast to uint8_t matters where char is signed: a byte of 0xFF would otherwise widen to
    // 0xFFFFFFFF and set all the higher bits of the value.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// Bytes that are no file of any kind: a fixed sequence, so that every run sees the same ones.
std::vector<char> Noise(size_t count)
{
    std::vector<char> bytes(count);
    // The three shifts below are a xorshift generator. Its state must not start at 0, because it
    // would then stay 0 and each byte with it.
    uint32_t x = 0x9E3779B9u;
    for (char& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x >> 24);
    }
    return bytes;
}

// A disc file the console cannot use ends the run before its first frame, with one line naming the file and
// what is wrong with it, and status 1.
TEST_F(Smoke, ADiscFileThatCannotBeUsedEndsTheRunNamingItAndWhy)
{
    const std::vector<char> index = ReadAll(disc + "/data/index.ind");
    ASSERT_GE(index.size(), 16u);
    // Word 0 is a count, and the size word comes right after that many further words: with a count
    // of 2 it is at byte 4 * 3 = 12. The word at byte 8 is where directory entry 0's table begins.
    // The cases below patch exactly these places.
    const uint32_t sizeWord = GetBE32(index, 4 * (GetBE32(index, 0) + 1));
    const uint32_t firstTable = GetBE32(index, 8);
    // The cases rely on a sound starting point: if the index were already inconsistent, a run
    // could fail for a reason other than the one patched in.
    ASSERT_EQ(sizeWord, index.size()) << "the test disc's index is whole";
    // Each call changes one word in a fresh copy, so the cases do not add up and index itself
    // stays whole.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<char> b = index;
        PutBE32(b, at, value);
        return b;
    };
    // The cut leaves the start of the file as it was, so the size word still states the full
    // length, now beyond the end.
    std::vector<char> truncated(index.begin(), index.begin() + std::ptrdiff_t(index.size() / 2));
    const std::string n = std::to_string(index.size());

    // The file is replaced by bytes, and says is how the last line must begin after the program's
    // name. It stops short where the rest is of no interest, as with the count word read from
    // noise. The offset 0xFFFFFF00 appears in decimal as 4294967040; so large a value also tests
    // that adding a length to it does not wrap round and pass for a place inside the file.
    struct Bad { const char* file; std::vector<char> bytes; std::string says; } bads[] = {
        {"ngcicon.tpl", Noise(2144), "ngcicon.tpl: invalid version number for texture palette: "},
        {"ngcicon.tpl", {}, "ngcicon.tpl: the file is empty; a texture palette file is needed"},
        {"ngcbanner.tpl", {}, "ngcbanner.tpl: the file is empty; a texture palette file is needed"},
        {"ngcbanner.tpl", Noise(6240), "ngcbanner.tpl: invalid version number for texture palette: "},
        {"ngcbanner.tpl", {'\0', '\x20'}, "ngcbanner.tpl: 2 bytes, too short for a texture palette file"},
        {"data/index.ind", truncated, "DATA/INDEX.IND: the size word " + std::to_string(sizeWord)
                                      + " is beyond the end of the file (" + std::to_string(truncated.size())
                                      + " bytes)"},
        {"data/index.ind", {}, "DATA/INDEX.IND: the file is empty"},
        {"data/index.ind", Noise(600), "DATA/INDEX.IND: the count word "},
        {"data/index.ind", patched(0, 63), "DATA/INDEX.IND: the count word 63 is above 62"},
        {"data/index.ind", patched(4, 0xFFFFFF00u), "DATA/INDEX.IND: directory entry 0: the name at byte "
                                                    "4294967040 does not end inside the file (" + n + " bytes)"},
        {"data/index.ind", patched(8, 0xFFFFFF00u), "DATA/INDEX.IND: directory entry 0: the table at byte "
                                                    "4294967040 does not fit in the file (" + n + " bytes)"},
        {"data/index.ind", patched(firstTable, 0x10000000u), "DATA/INDEX.IND: directory entry 0: the table at byte "
                                                             + std::to_string(firstTable) + " does not fit"},
        {"data/index.ind", patched(4 * (GetBE32(index, 0) + 1), 4), "DATA/INDEX.IND: the size word 4 is smaller "
                                                                     "than the header"},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.says);
        // A complete, good disc is made for each case and one file in it is then replaced, so only
        // that file can be the reason for the end.
        std::string root = MakeDisc("bad", {{"data/index.ind", "data/index.ind"}, {"ngcicon.tpl", "ngcicon.tpl"},
                                            {"ngcbanner.tpl", "ngcbanner.tpl"}});
        WriteAll(root + "/" + bad.file, bad.bytes);
        Outcome run = RunSmoke({"--frames", "3", "--virtual-clock", "--disc", root, "--cards", cards});
        EXPECT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 1) << run.out;
        EXPECT_EQ(run.out.find("frame 1 "), std::string::npos) << "no frame ran:\n" << run.out;
        EXPECT_EQ(run.out.find("OSPanic"), std::string::npos) << run.out;
        std::string last = LastLine(run.out);
        EXPECT_EQ(last.rfind("engine_smoke: " + bad.says, 0), 0u) << run.out;
        // The last line starts at the total size less its own length and its line break: with 100
        // characters and a last line of 40, at 59. If the first "engine_smoke: " is found there,
        // no earlier line carries the name.
        EXPECT_EQ(run.out.find("engine_smoke: "), run.out.size() - last.size() - 1) << "one line says it:\n"
                                                                                    << run.out;
        // The next case uses the same folder name, and MakeDisc cannot copy over files that are
        // still there.
        fs::remove_all(root);
    }
}

// A disc file the host cannot read is waited for as the console waits for its disc; one line says once what
// for and the host's reason. The file is unreadable by its permission bits, which bind the program only when
// it does not run as root: the test runs it as user "nobody" when it runs as root itself.
TEST_F(Smoke, AnUnreadableIndexIsWaitedForAfterOneLineSayingWhy)
{
    std::string root = MakeDisc("unreadable", {{"data/index.ind", "data/index.ind"}, {"ngcicon.tpl", "ngcicon.tpl"},
                                               {"ngcbanner.tpl", "ngcbanner.tpl"}});
    fs::permissions(root + "/data/index.ind", fs::perms::none);
    // The run is made as a user who may not write in scratch, so the cards folder needs a parent
    // open to that user; otherwise --cards would be refused before the disc is read.
    std::string open = scratch + "/open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    Launch launch;
    launch.unprivileged = true;
    // No frame limit is given and the index stays unreadable, so the interrupt is what ends this
    // run. It is tied to the waiting message to make sure that the wait has begun.
    launch.interruptAfter = "the console waits for data/index.ind";
    Outcome run = RunSmoke({"--virtual-clock", "--disc", root, "--cards", open + "/cards"}, launch);
    EXPECT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 130) << "it waited until interrupted:\n" << run.out;
    const std::string says = "engine_smoke: the console waits for data/index.ind (the host: " + root
                           + "/data/index.ind: Permission denied); it tries again until the disc gives it\n";
    size_t at = run.out.find(says);
    ASSERT_NE(at, std::string::npos) << run.out;
    // Searching again from one character further on finds a second copy if there is one: the
    // repeated tries must not repeat the line.
    EXPECT_EQ(run.out.find(says, at + 1), std::string::npos) << "said once:\n" << run.out;
    EXPECT_EQ(run.out.find("frame 1 "), std::string::npos) << run.out;
}

TEST_F(Smoke, AnInterruptedRunStillEndsWithItsSummary)
{
    Launch launch;
    // The signal comes while frames are running, and more of them may pass before it takes effect.
    // The summary is therefore matched with any number of frames and any console time.
    launch.interruptAfter = "frame 3 ";
    Outcome run = RunSmoke({"--frames", "unlimited", "--virtual-clock", "--disc", disc, "--cards", cards}, launch);
    EXPECT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 130) << run.out;
    EXPECT_TRUE(std::regex_match(LastLine(run.out), std::regex(
        "engine_smoke: [0-9]+ frames, [0-9]+\\.[0-9][0-9] s console time, [0-9]+\\.[0-9][0-9] s host time; "
        "heap peaks \\(KB used of KB\\): RootHeap [0-9]+/400, .*")))
        << LastLine(run.out);
}

// A cards folder that can be made is made as the option is read (as --dump-frames makes its own), even by a
// run that writes no card; a run refused for another option makes nothing.
TEST_F(Smoke, ACardsFolderIsMadeAsTheOptionIsRead)
{
    const std::string deep = scratch + "/new/a/b";
    Outcome refused = RunSmoke({"--frames", "0", "--virtual-clock", "--disc", disc, "--cards", deep});
    EXPECT_EQ(refused.code, 2) << refused.out;
    // The topmost of the three missing levels is checked, so a folder made only part of the way
    // down would be noticed too.
    EXPECT_FALSE(fs::exists(scratch + "/new")) << refused.out;
    Outcome run = RunSmoke({"--frames", "1", "--virtual-clock", "--disc", disc, "--cards", deep});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(fs::is_directory(deep)) << run.out;
}

// A frame-cost record that cannot be written (a full device) ends the run with status 1 and one line, as
// a log that cannot be written does.
TEST_F(Smoke, AFrameCostRecordThatCannotBeWrittenEndsTheRunWithOneLine)
{
    // On Linux /dev/full can be opened for writing, but each write to it fails with "No space left
    // on device". The option is thus accepted, and the failure comes only when the record is
    // written, which is why the status is 1 and not the 2 of a refused option.
    Outcome run = RunSmoke({"--frames", "5", "--virtual-clock", "--disc", disc, "--cards", cards, "--frame-costs",
                            "/dev/full"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 1) << run.out;
    const std::string says = "engine_smoke: --frame-costs /dev/full cannot be written (No space left on device); "
                             "the run ends\n";
    const size_t at = run.out.find(says);
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("--frame-costs", at + says.size()), std::string::npos) << "said once:\n" << run.out;
    EXPECT_EQ(run.out.find("frame 2 "), std::string::npos) << "it ends before its first frame:\n" << run.out;
}

TEST_F(Smoke, HelpPrintsTheUsageOfEveryOptionAndStartsNothing)
{
    Outcome run = RunSmoke({"--help"});
    EXPECT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.rfind("usage: engine_smoke [--frames N|unlimited]", 0), 0u) << run.out;
    // The usage line names every option, the program's own (--frame-costs) among them.
    const std::string usage = run.out.substr(0, run.out.find('\n'));
    // These forms, with their brackets, are looked for in the first line alone, so an option that
    // is only described further down does not count.
    for (const char* option : {"[--frames N|unlimited]", "[--disc DIR]", "[--cards DIR]", "[--virtual-clock]",
                               "[--arena-mib N]", "[--raster]", "[--dump-frames DIR]", "[--dump-format png|ppm]",
                               "[--dump-only LIST]", "[--record-input FILE]", "[--replay-input FILE]", "[--window]",
                               "[--frame-costs FILE]",
                               "[--help]", "-- [console arguments]"})
        EXPECT_NE(usage.find(option), std::string::npos) << option << "\n" << usage;
    // The leading line break and two blanks match an entry in the list below the usage line, not
    // the usage line itself. A renamed option has to be changed in both lists.
    for (const char* option : {"\n  --frames N|unlimited ", "\n  --disc DIR ", "\n  --cards DIR ",
                               "\n  --virtual-clock ", "\n  --arena-mib N ", "\n  --raster ", "\n  --dump-frames DIR ",
                               "\n  --dump-format png|ppm ", "\n  --dump-only LIST ", "\n  --help ", "\n  --frame-costs FILE\n", "\n  -- ARGS "})
        EXPECT_NE(run.out.find(option), std::string::npos) << option << "\n" << run.out;
    ExpectNothingStarted(run, cards);
}

// With --raster the same frames run through the pixel pipeline and end as without it.
TEST_F(Smoke, RasterRunsTheFramesThroughThePixelPipeline)
{
    // Only the status and the frame count are checked; no pixel is compared here.
    Outcome run = RunSmoke({"--frames", "3", "--virtual-clock", "--raster", "--disc", disc, "--cards", cards});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(LastLine(run.out).rfind("engine_smoke: 3 frames, ", 0), 0u) << run.out;
}

// --frame-costs: a line a frame after the header, frames in order; the display copy of every frame is the
// pixel pipeline's work inside the frame's drawing, and the UI host's update and drawing a part of the frame.
TEST_F(Smoke, TheFrameCostRecordHasALineForEveryFrameShown)
{
    const std::string costs = scratch + "/costs.txt";
    // --raster is needed for this test: the pixel pipeline's time is expected to be above zero in
    // each line.
    Outcome run = RunSmoke({"--frames", "5", "--virtual-clock", "--raster", "--disc", disc, "--cards", cards,
                            "--frame-costs", costs});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    std::ifstream in(costs);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "no record";
    EXPECT_EQ(line.rfind("# frame, main machine state, ", 0), 0u) << line;
    unsigned expected = 1;
    while (std::getline(in, line)) {
        unsigned frame = 0;
        int state = 0;
        // The times start at -1, a value the checks below would not accept as a measured time.
        double drawing = -1, raster = -1, whole = -1, uiHost = -1;
        // sscanf returns how many values it converted, so a line with fewer than six columns, or
        // with text in one of them, stops the test before the values are compared.
        ASSERT_EQ(std::sscanf(line.c_str(), "%u %d %lf %lf %lf %lf", &frame, &state, &drawing, &raster, &whole, &uiHost), 6)
            << line;
        EXPECT_EQ(frame, expected++) << line;
        EXPECT_GT(raster, 0.0) << line;
        // These comparisons hold because one time is measured inside the other: the pixel
        // pipeline's within the drawing, and the UI host's within the whole frame.
        EXPECT_GE(drawing, raster) << line;
        EXPECT_GE(uiHost, 0.0) << line;
        EXPECT_LE(uiHost, whole) << "the UI host's part of the frame\n" << line;
    }
    // The counter is raised after each line and so ends one past the last frame: 6 after five
    // lines. This catches a record that stops early or runs on, which the check inside the loop
    // cannot see.
    EXPECT_EQ(expected, 6u) << "one line for each of the 5 frames";
}

// An option overrides its variable: a wrong variable that is not used stops nothing.
TEST_F(Smoke, AnOptionOverridesItsVariable)
{
    Launch launch;
    // Either value would end a run with status 2 if it were used, as the table of wrong uses
    // shows.
    launch.environment = {"ENGINE_ARENA_MIB=abc", "ENGINE_DISC_ROOT=" + scratch + "/missing"};
    Outcome run = RunSmoke({"--frames", "1", "--virtual-clock", "--arena-mib", "24", "--disc", disc, "--cards", cards},
                           launch);
    EXPECT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    // 24 MiB is 24576 KB, so this line shows that the option's value reached the console.
    EXPECT_NE(run.out.find("Memory available from OS is 24576 KB\n"), std::string::npos) << run.out;
    EXPECT_EQ(LastLine(run.out).rfind("engine_smoke: 1 frames, ", 0), 0u) << run.out;
}

// Output that cannot be written ends the run with status 1 and a line on stderr, --help as well as a run.
TEST_F(Smoke, OutputThatCannotBeWrittenEndsWithStatusOne)
{
    struct Case { std::vector<std::string> args; const char* says; } cases[] = {
        {{"--help"}, "engine_smoke: the usage could not be written to standard output (No space left on device)\n"},
        {{"--frames", "unlimited", "--virtual-clock", "--disc", disc, "--cards", cards},
         "engine_smoke: the log cannot be written to standard output (No space left on device); the run ends\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Launch launch;
        // The message has to take another way out than standard output, which accepts nothing in
        // these runs. The second case sets no frame limit, so it ends only if the program notices
        // the failed write.
        launch.stdoutToFull = true;
        Outcome run = RunSmoke(c.args, launch);
        EXPECT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 1) << run.out;
        // The whole output is compared, so a second message or a stray log line fails the test.
        EXPECT_EQ(run.out, c.says);
    }
}

} // namespace smoke_test
