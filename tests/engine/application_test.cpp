// The Application: the command line, argument lookup, the per-frame tick and the movie state machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "case_reset.h"
#include "data/e_movie.h"
#include "e_application.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_dvd.h"
#include "ngc/e_gxdevice.h"
#include "sdk_test.h"
#include "sdk_thp.h"
#include "sub_host.h"

namespace application_test {

std::vector<std::string> gTrace;

// The test disc's movies (tools/make_movies.py): 10 frames of 640 x 448 and 8 frames of 320 x 240, both at
// 25 frames a second.
const u32 kMovie640 = EResourceNameToId("test_640x448");
const u32 kMovie320 = EResourceNameToId("test_320x240");

// The test disc, the loader running on it and the movie set registered.
void PrepareMovies()
{
    heaptest::GiveMainHeap();
    SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    ERMovie::InstallReader();
    ASSERT_TRUE(gResourceLoader->Start());
    gMovieSet.Init("movies");
    u32 width = 0, height = 0;
    ASSERT_TRUE(gGXDevice->Init(&width, &height));   // the display the movies are centred on
}

// The movie cases' loader and movie set go with each case, so that the next one (or a start of the System)
// registers its sets from the beginning.
void ForgetMovies()
{
    gMovieSet.Shutdown();
    if (gResourceLoader->IsRunning())
        gResourceLoader->Stop();
}
const bool kMoviesReset = casereset::AfterEachCase(&ForgetMovies);

// Records the frame steps instead of timing frames. A frame ends as the renderer ends it (drawing the movie
// handed to it) and lasts 20 ms of the console clock.
class TraceSystem : public ESystem {
public:
    // A frame presented late in the case reaches the screen while this System's semaphore still exists.
    ~TraceSystem() override { SubAdvanceTime(OSMillisecondsToTicks(200)); }
    void FrameBegin() override { gTrace.push_back("frame begin"); }
    void FrameEnd() override
    {
        gTrace.push_back("frame end");
        if (present)
            gRenderer->EndFrame();
        SubAdvanceTime(OSMillisecondsToTicks(20));
    }

    // Cases that open no display of their own do not present: a display an earlier case opened in the same
    // process waits for retraces that went with that case.
    bool present = true;
    void BeginMovie() override { gTrace.push_back("begin movie"); }
    void EndMovie() override { gTrace.push_back("end movie"); }
};

class TraceApplication : public EApplication {
public:
    void GameUpdate() override { gTrace.push_back("update"); }
    void OnMovieStart() override { gTrace.push_back("on movie start"); }
    void OnMovieEnd() override { gTrace.push_back("on movie end"); }
};

// Arguments live in writable storage, as the console's argument vector does.
struct Args {
    std::vector<std::vector<char>> storage;
    std::vector<char*>             argv;
    explicit Args(std::initializer_list<const char*> list)
    {
        for (const char* a : list)
            storage.emplace_back(a, a + std::strlen(a) + 1);
        for (auto& s : storage)
            argv.push_back(s.data());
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
    EXPECT_STREQ(app.GetCommandLine(), "game -ngh\"my town\" \"x\"");
    EXPECT_STREQ(args.data()[1], "-nghmy town");
    EXPECT_STREQ(args.data()[2], "x");
    EXPECT_EQ(app.GetArgc(), 3);
}

TEST(CommandLine, MoreThanAHundredArgumentsCountAsNone)
{
    TraceApplication app;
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
    for (const Case& c : cases) {
        TraceApplication app;
        Args args({"game", c.arg});
        app.SetCommandLine(args.argc(), args.data());
        char* found = app.FindArgument("-rp");
        if (c.value)
            EXPECT_STREQ(found, c.value) << c.arg;
        else
            EXPECT_EQ(found, nullptr) << c.arg;
    }
    TraceApplication app;
    Args args({"game"});
    app.SetCommandLine(args.argc(), args.data());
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
    Args some({"game", "-rpDATA/"});
    app.SetCommandLine(some.argc(), some.data());
    app.ParseResourcePath();
    EXPECT_STREQ(app.GetResourcePath(), "DATA/");
}

TEST(Tick, AnErrorStatusSuspendsTheFrameUntilAStatusOtherThanIdleOrPausing)
{
    TraceSystem system;
    system.present = false;
    TraceApplication app;
    SubDvdScriptDriveStatus({5, 5, 8, 0, 1, 0});
    int updates[6];
    for (int& u : updates) {
        gTrace.clear();
        app.Tick();
        u = int(std::count(gTrace.begin(), gTrace.end(), std::string("update")));
    }
    EXPECT_EQ(std::vector<int>(updates, updates + 6), (std::vector<int>{0, 0, 0, 0, 1, 1}));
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
    PrepareMovies();
    app.PlayMovie(kMovie640, 10, u32(-1));
    EXPECT_TRUE(app.IsMoviePlaying());
    EXPECT_FALSE(app.WasMoviePlaying());
    gTrace.clear();
    app.Tick();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"on movie start", "begin movie", "frame begin", "update", "frame end"}));
    EXPECT_EQ(app.GetMovieState(), 2u);
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYING);
    SubThpDraw draw = SubThpLastDraw();
    EXPECT_EQ(draw.x, 10u);
    EXPECT_EQ(draw.y, 32u) << "centred on the 512 lines of the 50 Hz display";
    EXPECT_NE(gMovieSet.FindById(kMovie640), nullptr);

    app.CancelMovie();
    EXPECT_FALSE(app.IsMoviePlaying());
    EXPECT_TRUE(app.WasMoviePlaying()) << "until the next tick";
    gTrace.clear();
    app.Tick();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"end movie", "on movie end", "frame begin", "update", "frame end"}));
    EXPECT_FALSE(app.WasMoviePlaying());
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_STOP) << "stopped";
    EXPECT_FALSE(THPActivePlayer.open) << "and closed";
    EXPECT_EQ(gMovieSet.FindById(kMovie640), nullptr) << "released: the set keeps no unused movie";
}

TEST(Tick, AMovieThatCannotBeObtainedIsDropped)
{
    TraceSystem system;
    TraceApplication app;
    PrepareMovies();
    app.PlayMovie(7, 0, 0);   // no such movie
    gTrace.clear();
    app.Tick();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"on movie start", "frame begin", "update", "frame end"}));
    EXPECT_EQ(app.GetMovieState(), 0u);
}

// The whole flow with the 320 x 240 movie: requested, started centred, drawn frame by frame as the clock
// advances, done after its eight frames, and ended at the tick after.
TEST(Tick, AMoviePlaysToItsEndAndTheTickAfterEndsIt)
{
    TraceSystem system;
    TraceApplication app;
    PrepareMovies();
    u32 filesBefore = SubDvdOpenFileCount();
    app.PlayMovie(kMovie320, u32(-1), u32(-1));
    gTrace.clear();
    std::vector<s32> frames;
    int ticks = 0;
    while (app.IsMoviePlaying() && ticks < 100) {
        app.Tick();
        frames.push_back(SubThpLastDraw().frame);
        ++ticks;
    }
    // Eight frames at 25 a second last 320 ms. The graphics device shows a frame at most every second
    // retrace, so each tick lasts 40 ms: nine ticks, the last of which finds the movie done once its frame
    // has ended.
    ASSERT_EQ(ticks, 9);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames[8], 7);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(SubThpLastDraw().count, 9u);
    EXPECT_EQ(SubThpLastDraw().x, 160u);
    EXPECT_EQ(SubThpLastDraw().y, 136u) << "(512 - 240) / 2";
    EXPECT_EQ(SubDvdOpenFileCount(), filesBefore + 2) << "the set's archive and the player's";

    gTrace.clear();
    app.Tick();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"end movie", "on movie end", "frame begin", "update", "frame end"}));
    EXPECT_FALSE(app.WasMoviePlaying());
    EXPECT_EQ(SubDvdOpenFileCount(), filesBefore + 1) << "the set keeps its archive open; the player's is closed";
    EXPECT_EQ(gMovieSet.FindById(kMovie320), nullptr);

    // A second movie plays on the same player record, and ends as the first did.
    app.PlayMovie(kMovie640, 0, 0);
    app.Tick();
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYING);
    app.CancelMovie();
    app.Tick();
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_STOP);
    EXPECT_FALSE(THPActivePlayer.open);
}

// A run whose loop ends while a movie plays (the host's frame limit falls on a movie frame): the movie is
// ended as a tick would end it before the game's shutdown, whose flush of the resource loader then returns.
// The loader is held for the movie as the console System holds it; before, the flush waited for ever.
class MovieHoldingSystem : public TraceSystem {
public:
    int  InitSystem() override { return 1; }
    void BeginMovie() override
    {
        TraceSystem::BeginMovie();
        ESystem::BeginMovie();
    }
    void EndMovie() override
    {
        TraceSystem::EndMovie();
        ESystem::EndMovie();
    }
    void Shutdown(int) override { gTrace.push_back("system shutdown"); }
};

class QuitOnTheMoviesFirstFrame : public TraceApplication {
public:
    int  GameInit() override
    {
        PlayMovie(kMovie640, 0, 0);
        return 0;
    }
    void GameUpdate() override
    {
        TraceApplication::GameUpdate();
        SetQuit(1);
    }
    void GameShutdown() override
    {
        gResourceLoader->Flush();
        gTrace.push_back("game shutdown");
    }
};

TEST(RunDeathTest, ALoopThatEndsDuringAMovieEndsTheMovieBeforeTheGamesShutdown)
{
    auto run = [] {
        MovieHoldingSystem system;
        QuitOnTheMoviesFirstFrame app;
        PrepareMovies();
        gTrace.clear();
        app.Run();
        std::string trace;
        for (const std::string& step : gTrace)
            trace += step + ", ";
        const bool stopped = THPPlayerGetState() == THP_STATE_STOP && gMovieSet.FindById(kMovie640) == nullptr;
        std::fprintf(stderr, "%s%s\n", trace.c_str(), stopped ? "stopped and released" : "still held");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0),
                "^on movie start, begin movie, frame begin, update, frame end, end movie, on movie end, game "
                "shutdown, system shutdown, stopped and released\n$");
}

} // namespace application_test
