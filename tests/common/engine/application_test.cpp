// The Application: the command line, argument lookup, the per-frame tick and the movie state machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "disc_index_test_support.h"
#include "e_application.h"
#include "e_system.h"
#include "heap_test_support.h"
#include "resource/e_resourcekinds.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "stream_test_support.h"
#include "stubs/e_stubtrace.h"

namespace {

// Both trace classes write to the one list, so its order shows how system and application calls
// interleave. A test clears it just before the tick it checks.
std::vector<std::string> gTrace;

// A disc whose index lists the movies 5 and 42, the loader running and the movie set registered; the
// stand-in movie plays for the given number of frames.
void PrepareMovies(std::initializer_list<std::pair<u32, s32>> movies)
{
    // Static, so the disc outlives this helper and is still there while the calling test ticks.
    static streamtest::ScratchDisc disc;
    heaptest::GiveMainHeap();
    // The two 16-byte entries, at 0 and at 16, together cover the 32 bytes of MOVIES.ARC.
    disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"movies", disctest::Table({{5, 0, 16}, {42, 16, 16}})}}));
    disc.Put("DATA/MOVIES.ARC", streamtest::Bytes(32, 0));
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(gResourceLoader->Start());
    gMovieSet.Init("movies");
    for (const auto& movie : movies)
        EStubAddMovie(movie.first, movie.second);
}

// Records the frame steps instead of timing frames.
class TraceSystem : public ESystem {
public:
    void FrameBegin() override { gTrace.push_back("frame begin"); }
    void FrameEnd() override { gTrace.push_back("frame end"); }
    void BeginMovie() override { gTrace.push_back("begin movie"); }
    void EndMovie() override { gTrace.push_back("end movie"); }
};

// Overrides only the callbacks. Tick and the movie states stay those of EApplication, so the trace
// shows when the real code calls out.
class TraceApplication : public EApplication {
public:
    void GameUpdate() override { gTrace.push_back("update"); }
    void OnMovieStart() override { gTrace.push_back("on movie start"); }
    void OnMovieEnd() override { gTrace.push_back("on movie end"); }
};

// Arguments live in writable storage, as the console's argument vector does.
struct Args {
    // argv points into these buffers, so storage must not change once the constructor is done, and
    // a copied Args would still point at the source's strings.
    std::vector<std::vector<char>> storage;
    std::vector<char*>             argv;
    explicit Args(std::initializer_list<const char*> list)
    {
        // The + 1 copies the terminating zero along with the characters.
        for (const char* a : list)
            storage.emplace_back(a, a + std::strlen(a) + 1);
        for (auto& s : storage)
            argv.push_back(s.data());
        // The closing null follows the convention of main's argv; argc() subtracts it again.
        argv.push_back(nullptr);
    }
    int    argc() const { return int(argv.size()) - 1; }
    char** data() { return argv.data(); }
};

TEST(CommandLine, QuotesStayInTheJoinedLineAndLeaveTheArguments)
{
    TraceApplication app;
    Args args({"game", "-ngh\"my town\"", "\"x\""});
    app.SetCommandLine(args.argc(), args.data());
    // The line is joined from the arguments as they arrived, while the quotes are removed from the
    // caller's own strings in place.
    EXPECT_STREQ(app.GetCommandLine(), "game -ngh\"my town\" \"x\"");
    EXPECT_STREQ(args.data()[1], "-nghmy town");
    EXPECT_STREQ(args.data()[2], "x");
    EXPECT_EQ(app.GetArgc(), 3);
}

TEST(CommandLine, MoreThanAHundredArgumentsCountAsNone)
{
    TraceApplication app;
    // One entry more than the hundred that are accepted.
    std::vector<char*> argv(101, const_cast<char*>("a"));
    app.SetCommandLine(101, argv.data());
    EXPECT_EQ(app.GetArgc(), 0);
    EXPECT_STREQ(app.GetCommandLine(), "");
}

TEST(CommandLine, TheJoinedLineStopsAt255Characters)
{
    TraceApplication app;
    std::string longArg(200, 'x');
    Args args({longArg.c_str(), longArg.c_str()});
    app.SetCommandLine(args.argc(), args.data());
    // 200 characters, one space and the first 54 of the second argument make 255.
    EXPECT_EQ(std::strlen(app.GetCommandLine()), 255u);
    EXPECT_EQ(std::string(args.data()[1]), longArg) << "the arguments themselves are kept whole";
}

TEST(CommandLine, FindArgumentMatchesThePrefixInAnyCaseAtTheStartOnly)
{
    struct Case {
        const char* arg;
        const char* value;   // null: no match
    } cases[] = {
        {"-rp/data/res", "/data/res"},
        {"-RP/up", "/up"},
        {"-Rp", ""},
        {"-xrp/no", nullptr},
        {"x-rp/no", nullptr},
    };
    // A fresh application for each case, so no arguments carry over from the one before.
    for (const Case& c : cases) {
        TraceApplication app;
        Args args({"game", c.arg});
        app.SetCommandLine(args.argc(), args.data());
        // The result points just behind the prefix. "-Rp" therefore gives an empty string, which
        // tells an option without a value from an absent one, which gives null.
        char* found = app.FindArgument("-rp");
        if (c.value)
            EXPECT_STREQ(found, c.value) << c.arg;
        else
            EXPECT_EQ(found, nullptr) << c.arg;
    }
    TraceApplication app;
    Args args({"game"});
    app.SetCommandLine(args.argc(), args.data());
    // A null prefix yields argument 0. Comparing pointers shows that it is the caller's string
    // itself and not a copy.
    EXPECT_EQ(app.FindArgument(nullptr), args.data()[0]);
}

TEST(CommandLine, TheResourcePathDefaultsToTheRoot)
{
    heaptest::GiveMainHeap();   // the path is an engine string
    TraceApplication app;
    Args none({"game"});
    app.SetCommandLine(none.argc(), none.data());
    app.ParseResourcePath();
    EXPECT_STREQ(app.GetResourcePath(), "/");
    // A second parse replaces the path from the first, and the value is kept as given, without a
    // leading slash.
    Args some({"game", "-rpDATA/"});
    app.SetCommandLine(some.argc(), some.data());
    app.ParseResourcePath();
    EXPECT_STREQ(app.GetResourcePath(), "DATA/");
}

TEST(Tick, AnErrorStatusSuspendsTheFrameUntilAStatusOtherThanIdleOrPausing)
{
    // The system is never handed to the application, yet Tick reaches it: constructing one is
    // enough, and it has to exist before the first tick.
    TraceSystem system;
    TraceApplication app;
    // Six statuses for six ticks. Status 0 gives no update in the fourth tick but does in the
    // sixth, because the 1 in between ended the suspension; the suspended state is thus remembered
    // from tick to tick.
    SubDvdScriptDriveStatus({5, 5, 8, 0, 1, 0});
    int updates[6];
    for (int& u : updates) {
        gTrace.clear();
        app.Tick();
        u = int(std::count(gTrace.begin(), gTrace.end(), std::string("update")));
    }
    EXPECT_EQ(std::vector<int>(updates, updates + 6), (std::vector<int>{0, 0, 0, 0, 1, 1}));
    // The loop clears the trace before each tick, so only the sixth tick is left here.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"frame begin", "update", "frame end"}));
}

TEST(Tick, PlayMovieWithIdZeroChangesNothing)
{
    TraceApplication app;
    app.PlayMovie(0, 1, 2);
    EXPECT_FALSE(app.IsMoviePlaying());
    EXPECT_EQ(app.GetMovieState(), 0u);
}

TEST(Tick, AMovieStartsAtTheNextTickAndCancelEndsItAtTheOneAfter)
{
    TraceSystem system;
    TraceApplication app;
    PrepareMovies({{42, 100}});
    app.PlayMovie(42, 10, u32(-1));
    EXPECT_TRUE(app.IsMoviePlaying());
    // The request shows in IsMoviePlaying at once, while WasMoviePlaying changes only inside Tick.
    EXPECT_FALSE(app.WasMoviePlaying());
    gTrace.clear();
    app.Tick();
    // The movie starts before the frame begins, and the application hears of it before the system
    // does.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"on movie start", "begin movie", "frame begin", "update", "frame end"}));
    EXPECT_EQ(app.GetMovieState(), 2u);

    app.CancelMovie();
    EXPECT_FALSE(app.IsMoviePlaying());
    EXPECT_TRUE(app.WasMoviePlaying()) << "until the next tick";
    gTrace.clear();
    // Drops the calls made while starting, so that only those of the ending are compared below.
    EStubTraceLog().clear();
    app.Tick();
    // The ending mirrors the start: the system first, then the application, and again ahead of the
    // frame.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"end movie", "on movie end", "frame begin", "update", "frame end"}));
    EXPECT_EQ(EStubTraceLog(), (std::vector<std::string>{"movie stop 42", "movie release 42"}));
    EXPECT_FALSE(app.WasMoviePlaying());
}

TEST(Tick, AMovieThatCannotBeObtainedIsDropped)
{
    TraceSystem system;
    TraceApplication app;
    app.PlayMovie(7, 0, 0);   // no such movie
    gTrace.clear();
    app.Tick();
    // OnMovieStart runs before the movie is looked up, so it can occur without a matching
    // OnMovieEnd. The frame itself still runs.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"on movie start", "frame begin", "update", "frame end"}));
    EXPECT_EQ(app.GetMovieState(), 0u);
}

TEST(Tick, AFinishedMovieEndsAtTheFollowingTick)
{
    TraceSystem system;
    TraceApplication app;
    PrepareMovies({{5, 2}});
    app.PlayMovie(5, 0, 0);
    app.Tick();   // starts, first update
    app.Tick();   // second update: done, state 0
    EXPECT_FALSE(app.IsMoviePlaying());
    gTrace.clear();
    app.Tick();
    // Ending is handled ahead of the frame, so it comes first in the trace.
    EXPECT_EQ(gTrace.front(), "end movie");
}

} // namespace
