// The start-up program end to end, run as a user runs it: the start-up log and the closing summary on the
// virtual clock, every wrong use of the host options refused at once, and SIGINT from the first instant.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// child runs with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The defaults describe a run that never started: not exited, code -1. RunSmoke returns them as
// they are when the pipe or the spawn fails, so a test checking `exited` fails in that case too.
struct Outcome {
    bool        exited = false;     // ended by itself, not by a signal or the time limit
    int         code = -1;          // its exit status when it did
    bool        timedOut = false;
    // Wall time from just before the spawn until the child has been reaped.
    double      seconds = 0;
    std::string out;                // stdout and stderr together
};

// Runs engine_smoke with `args`. With `interruptAtStart` the program starts with SIGINT blocked and already
// sent: the signal is held until the program lets it in, which is the earliest moment it could arrive.
Outcome RunSmoke(const std::vector<std::string>& args, bool interruptAtStart = false, double limitSeconds = 30)
{
    Outcome run;
    int fds[2];
    // Close-on-exec keeps the two pipe descriptors themselves out of the child. The copies made on
    // 1 and 2 below do not carry the flag, so they survive the exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (interruptAtStart) {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &interrupt);
        // Without this flag the spawn ignores the mask set above. A blocked signal stays blocked
        // across exec, and one already pending stays pending.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    // These strings own the text that argv points into, so the list must be complete before the
    // pointers are taken and must live until the spawn.
    std::vector<std::string> words = {ENGINE_SMOKE_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, ENGINE_SMOKE_PATH, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent has to drop its write end: while it is open, read never reports the end of the
    // output and each run would last until the time limit.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    if (interruptAtStart)
        kill(pid, SIGINT);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    char buf[4096];
    for (;;) {
        double left = limitSeconds - elapsed();
        pollfd p = {fds[0], POLLIN, 0};
        // The added millisecond rounds up: with 0.0004 s left the wait would otherwise be 0 and
        // the poll would return at once. A poll result of 0 means that time ran out with no
        // output.
        if (left <= 0 || poll(&p, 1, int(left * 1000) + 1) == 0) {
            run.timedOut = true;
            // Killing the child here makes sure that the waitpid below returns.
            kill(pid, SIGKILL);
            break;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        // End of file arrives when the last write end is closed, normally when the child ends.
        // Reading up to that point before waiting also keeps a child with much output from
        // blocking on a full pipe.
        if (n <= 0)
            break;
        run.out.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = elapsed();
    // Both a time-out and a death by signal count as not exited. In either case a killed child's
    // code stays -1, which no real exit status can equal.
    run.exited = !run.timedOut && WIFEXITED(status);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines appear in this order (other lines may come in between).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
        // The search goes on after the match, so equal lines each need their own occurrence. Four
        // heaps start at 0x8071D000, for example, and one such line in the log cannot serve for
        // all of them.
        at = found + line.size();
    }
}

std::string LastLine(const std::string& log)
{
    // One trailing newline is not counted as a line of its own: "a\nb\n" gives "b". An empty log
    // gives an empty string.
    size_t end = log.size() && log.back() == '\n' ? log.size() - 1 : log.size();
    size_t begin = log.rfind('\n', end ? end - 1 : 0);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// Each test works in its own new temporary folder. The cards path inside it is only a name at
// first; no folder is made there in advance.
class Smoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/smoke-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // ENGINE_TEST_DATA must be set in the environment, because a string cannot be built from
        // the null pointer getenv returns otherwise.
        disc = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
        cards = scratch + "/cards";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a clean-up that fails does not fail
        // the test.
        fs::remove_all(scratch, ignored);
    }

    // A folder holding copies of some of the test disc's files, under the names given.
    std::string MakeDisc(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string root = scratch + "/" + name;
        fs::create_directories(root);
        for (const auto& [from, to] : files) {
            // copy_file does not create folders, so the parent of each target is made first. It
            // also refuses to overwrite, so the target names in one list must differ.
            fs::create_directories(fs::path(root + "/" + to).parent_path());
            fs::copy_file(disc + "/" + from, root + "/" + to);
        }
        return root;
    }

    std::string scratch, disc, cards;
};

// The expected numbers follow from the 24 MiB arena: 0x80100000 plus 24 MiB is 0x81900000, and 24
// * 1024 is 24576 KB.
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
    // Except for VMHeap, each heap starts where the one before it ends: 0x80100000 + 1064960 =
    // 0x80204000. Heaps of size zero take no room, so they share their start with JotHeap, and
    // MainHeap ends exactly at the arena's top. Changing one size moves every start after it.
    struct Heap { const char* name; const char* start; const char* size; } heaps[] = {
        {"ResourceHeap", "80100000", "001064960"}, {"ModelHeap", "80204000", "002191360"},
        {"TextureHeap", "8041B000", "003153920"},  {"ShaderHeap", "8071D000", "000000000"},
        {"AnimationHeap", "8071D000", "000000000"}, {"FlashesHeap", "8071D000", "000000000"},
        {"JotHeap", "8071D000", "000471040"},      {"AudioHeap", "80790000", "000016384"},
        {"RootHeap", "80794000", "000409600"},     {"MainHeap", "807F8000", "017858560"},
        {"VMHeap", "7E000000", "012845056"},
    };
    for (const Heap& h : heaps) {
        lines.push_back(std::string("Initializing ") + h.name + ":\n");
        lines.push_back(std::string("   start       = 0x") + h.start + "\n");
        lines.push_back(std::string("   size        = ") + h.size + "\n");
    }
    for (const char* l : {"Datatype sizes:\n", "  sizeof(char)      = 1\n", "  sizeof(short)     = 2\n",
                          "  sizeof(long)      = 8\n", "  sizeof(long long) = 8\n", "  sizeof(int)       = 4\n",
                          "  sizeof(float)     = 4\n", "  sizeof(double)    = 8\n", "sizeof(_STLP_UINT32_T)=4\n",
                          "frame 1 steps 1 dt 0.020000\n", "frame 2 steps 1 dt 0.020000\n",
                          "frame 3 steps 1 dt 0.020000\n"})
        lines.push_back(l);
    ExpectInOrder(log, lines);
    EXPECT_EQ(log.find("frame 4 "), std::string::npos) << "the run ends after the frame limit";

    // The last line says what ran: frames, console and host time, and each heap's peak against its size.
    std::string summary = LastLine(log);
    // The whole line must match. Three frames of 0.02 s make about 0.06 s of console time, the
    // sizes are the bytes above divided by 1024 (17858560 gives 17440), and MainHeap's peak must
    // not be zero. The heaps of size zero do not appear.
    EXPECT_TRUE(std::regex_match(summary, std::regex(
        "engine_smoke: 3 frames, 0\\.0[0-9] s console time, [0-9]+\\.[0-9][0-9] s host time; "
        "heap peaks \\(KB used of KB\\): RootHeap [0-9]+/400, MainHeap [1-9][0-9]*/17440, ResourceHeap [0-9]+/1040, "
        "AudioHeap [0-9]+/16, VMHeap [0-9]+/12544, TextureHeap [0-9]+/3080, ModelHeap [0-9]+/2140, "
        "JotHeap [0-9]+/460")))
        << summary;
}

TEST_F(Smoke, EveryWrongUseEndsAtOnceWithOneLineAndStatusTwo)
{
    std::string plain = scratch + "/plain";
    std::ofstream(plain) << "not a folder";
    std::string empty = scratch + "/empty";
    fs::create_directories(empty);
    // Together with the empty folder, this disc and the next supply none, one and two of the three
    // required files, so the message has to name just the ones that are absent.
    std::string indexOnly = MakeDisc("index-only", {{"data/index.ind", "data/index.ind"}});
    std::string noBanner = MakeDisc("no-banner", {{"data/index.ind", "data/index.ind"}, {"ngcicon.tpl", "ngcicon.tpl"}});

    // `says` is only a part of the expected line, which is why some entries begin in the middle,
    // after a path. The arena sizes try both sides of the accepted ranges: 6 is just below 7, 27
    // lies in the gap between 24 and 31, and 208 is just above 207.
    struct Use { std::vector<std::string> args; std::string says; } uses[] = {
        {{"--disc", scratch + "/missing"}, "--disc " + scratch + "/missing: no such folder; accepted: a folder holding "
                                           "data/index.ind, ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", plain}, "--disc " + plain + ": not a folder"},
        {{"--disc", empty}, "--disc " + empty + ": lacks data/index.ind, ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", indexOnly}, ": lacks ngcicon.tpl, ngcbanner.tpl"},
        {{"--disc", noBanner}, ": lacks ngcbanner.tpl;"},
        {{"--frames", "abc"}, "--frames abc: not a whole number; accepted: a whole number from 1 to 2147483647, or "
                              "unlimited"},
        {{"--frames", "-1"}, "--frames -1: not a whole number"},
        {{"--frames", "99999999999"}, "--frames 99999999999: too large"},
        {{"--frames", "0"}, "--frames 0: a run has at least one frame"},
        {{"--frames", "12x"}, "--frames 12x: not a whole number"},
        {{"--arena-mib", "1"}, "--arena-mib 1: the console's memory layout does not fit an arena of that size; "
                               "accepted: 7 to 24, or 31 to 207 (MiB)"},
        {{"--arena-mib", "6"}, "--arena-mib 6: the console's memory layout does not fit"},
        {{"--arena-mib", "27"}, "--arena-mib 27: the console's memory layout does not fit"},
        {{"--arena-mib", "208"}, "--arena-mib 208: more than the console's address range holds"},
        {{"--arena-mib", "224"}, "--arena-mib 224: more than the console's address range holds"},
        {{"--arena-mib", "4095"}, "--arena-mib 4095: more than"},
        {{"--arena-mib", "4096"}, "--arena-mib 4096: more than"},
        {{"--arena-mib", ""}, "--arena-mib \"\": not a whole number"},
        {{"--cards", plain}, "--cards " + plain + ": not a folder; accepted: a folder, or a path where one can be made"},
        {{"--cards", plain + "/below"}, ": " + plain + " is not a folder"},
        {{"--frames"}, "--frames needs a value; usage: engine_smoke [--frames N|unlimited]"},
        {{"--no-such-option"}, "unknown option --no-such-option; usage: engine_smoke"},
    };
    for (const Use& use : uses) {
        std::vector<std::string> args = {"--virtual-clock", "--disc", disc, "--cards", cards};
        // The wrong option comes after a valid set, so a repeated --disc or --cards must take its
        // last value for the expected message to appear.
        args.insert(args.end(), use.args.begin(), use.args.end());
        SCOPED_TRACE(use.says);
        Outcome run = RunSmoke(args, false, 5);
        EXPECT_TRUE(run.exited) << "it hung or was killed:\n" << run.out;
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_LT(run.seconds, 1.0);
        // The first newline must be the last character. With empty output both sides wrap to the
        // same value and this check passes, so the prefix check that follows is needed to catch a
        // silent run.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "exactly one line:\n" << run.out;
        EXPECT_EQ(run.out.rfind("engine_smoke: ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(use.says), std::string::npos) << run.out;
    }
}

TEST_F(Smoke, DiscNamesAreCheckedInAnyCaseAndACardsFolderThatCanBeMadeIsAccepted)
{
    // The copies differ from the expected names only in letter case, which matters on a host whose
    // file system tells upper from lower case.
    std::string upper = MakeDisc("upper", {{"data/index.ind", "DATA/INDEX.IND"}, {"ngcicon.tpl", "NgcIcon.TPL"},
                                           {"ngcbanner.tpl", "NGCBANNER.TPL"}});
    // Neither `cards` nor the two levels below it exist yet, so the program has to accept a path
    // with several missing folders.
    Outcome run = RunSmoke({"--frames", "1", "--virtual-clock", "--disc", upper, "--cards", cards + "/a/b"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("engine_smoke: 1 frames, "), std::string::npos) << run.out;
}

TEST_F(Smoke, AnInterruptFromTheFirstInstantEndsTheRunCleanly)
{
    // With unlimited frames the run has no end of its own, so only the pending interrupt can
    // finish it before the 10 second limit.
    Outcome run = RunSmoke({"--frames", "unlimited", "--virtual-clock", "--disc", disc, "--cards", cards}, true, 10);
    EXPECT_TRUE(run.exited) << "killed or hung instead of ending cleanly:\n" << run.out;
    // 130 is 128 plus SIGINT's number 2, the shell's convention for an interrupted program. Here
    // it must be an ordinary exit status: a child killed by the signal would give -1.
    EXPECT_EQ(run.code, 130) << run.out;
}

} // namespace
