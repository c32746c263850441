// The vector-UI host: its defaults, the start-up (callback table, pools, parameter block), the root movie,
// the frame's player steps and callback passes, the movie camera, movie-function calls and the listeners.
// A recording player stands in for the player's entry points; one case runs the player itself.
#include <gtest/gtest.h>

#include "bare_renderer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotValue.h"
#include "e_application.h"
#include "effects/e_particlesystem.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "ngc/e_ngctimer.h"
#include "registry/gameregistry.h"
#include "sdk_test.h"
#include "sync/e_sync.h"
#include "threads/e_backgroundworker.h"
#include "text/e_log.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"
#include "xml/uixmldocument.h"

namespace {

// ---- A recording player --------------------------------------------------------------------------------

struct PlayerLog {
    // The record of player calls in the order they came. Most tests compare the whole vector, so
    // an extra, missing or swapped call fails them; a test that looks at one action clears it
    // first.
    std::vector<std::string> calls;
    // The four sizes of the last createPools call, in argument order.
    u32           pools[4] = {};
    JotInitParams params = {};
    s32           movieWidth = 0, movieHeight = 0;
    // The recorder's update counts this down, and the signal goes out on the step that brings it
    // to 0. Neither 0 nor a negative value ever signals, because the countdown runs on positive
    // values.
    s32           readyAfterSteps = -1;   // -1: the movie never says it is ready
    // Copies of the argument texts, so they can be compared after the call has returned and the
    // caller's array is gone.
    std::vector<std::string> callArgs;
    JotXmlProvider*          xmlFactory = nullptr;
} gPlayer;

std::string Text(u32 v) { return std::to_string(v); }

// Builds the entries from captureless lambdas, because the table holds plain function pointers;
// that is why what they record lives in the global gPlayer. runsReadySignal is not assigned here,
// and the load takes a null one to mean that the player can run the signal.
JotPlayerEntries RecordingPlayer()
{
    JotPlayerEntries e{};
    e.createPools = [](u32 a, u32 b, u32 c, u32 d) {
        const u32 p[4] = {a, b, c, d};
        std::memcpy(gPlayer.pools, p, sizeof(p));
        gPlayer.calls.push_back("pools");
    };
    e.destroyPools = [] { gPlayer.calls.push_back("destroy pools"); };
    e.init = [](const JotInitParams* params) {
        // The whole block is copied, so the test does not depend on how long the caller keeps its
        // own.
        gPlayer.params = *params;
        gPlayer.calls.push_back("init");
    };
    e.shutdown = [] { gPlayer.calls.push_back("shutdown"); };
    e.loadMovie = [](const char* path, const char* level) {
        gPlayer.calls.push_back(std::string("load '") + path + "' " + level);
    };
    e.update = [](u32 ms) {
        gPlayer.calls.push_back("update " + Text(ms));
        // With readyAfterSteps at 3, steps one and two leave 2 and 1, and step three reaches 0 and
        // signals. The counter then stays at 0, so later steps do not signal again. The step is
        // logged before the hook runs, so the "flush" which the signal causes stands after its
        // "update 1".
        if (gPlayer.readyAfterSteps > 0 && --gPlayer.readyAfterSteps == 0)
            gJotCallbacks.SetVariableHook("q7x_root_ready", "1");   // as the movie assigns it
    };
    e.render = [] { gPlayer.calls.push_back("render"); };
    // Both sizes are 0 until a test sets them, which the host takes as a movie without a size yet:
    // it leaves the camera alone.
    e.getMovieSize = [](s32* w, s32* h) {
        *w = gPlayer.movieWidth;
        *h = gPlayer.movieHeight;
    };
    e.callFunction = [](const char* name, char*, const char*, u32 count, const char* const* args) {
        gPlayer.calls.push_back(std::string("call ") + name + " " + Text(count));
        // Exactly count texts are read from the array, so a count of 0 leaves callArgs empty.
        gPlayer.callArgs.assign(args, args + count);
    };
    e.setValidFocusButton = [] { gPlayer.calls.push_back("focus"); };
    e.flushInput = [] { gPlayer.calls.push_back("flush"); };
    e.setXmlFactory = [](JotXmlProvider* factory) {
        gPlayer.xmlFactory = factory;
        gPlayer.calls.push_back("xml");
    };
    return e;
}

// Counts exact matches of the whole text, arguments included: "update 1" does not count an "update
// 16".
u32 CountOf(const std::string& call)
{
    u32 n = 0;
    for (const std::string& c : gPlayer.calls)
        n += c == call;
    return n;
}

// While an instance is alive, the root movie's path starts with this text:
// "/r/data/flash/q7x_root". The tests that make none see "data/flash/q7x_root".
class ResourcePathApplication : public EApplication {
public:
    const char* GetResourcePath() override { return "/r/"; }
};

// A target that logs its frame callbacks.
class FrameTarget : public UITarget {
public:
    // The log is borrowed and must outlive the target, so the tests declare it before their
    // targets.
    FrameTarget(const char* n, std::vector<std::string>* log) : UITarget(n), mLog(log) {}
    // Targets are locals of a test body, so they go before TearDown takes down the host and the
    // lists. Unregistering here happens while both still exist.
    ~FrameTarget() override { UnregisterAll(); }
    using UITarget::RegisterRender;
    using UITarget::RegisterUpdate;
    void  Update() override { mLog->push_back(std::string("update ") + name); }
    void  Render(ERenderDevice*) override { mLog->push_back(std::string("draw ") + name); }
    // Null means "no answer" and lets the host go on to the listener registered before this one.
    // An answer is handed over as a fresh block which the receiver frees.
    char* GetVariable(const char*) override
    {
        if (!answer)
            return nullptr;
        // The block has to come from the host's allocator, because the receiver gives it back
        // through JotViewer::Free. The added 1 is the terminator: "one" takes 4 bytes.
        char* text = static_cast<char*>(JotViewer::Alloc(u32(std::strlen(answer) + 1)));
        std::strcpy(text, answer);
        return text;
    }
    void SetVariable(const char* variable, const char* value) override
    {
        mLog->push_back(std::string(name) + " set " + variable + "=" + value);
    }
    const char* answer = nullptr;

private:
    std::vector<std::string>* mLog;
};

// Turns milliseconds into timer ticks. The product is formed in 64 bits and before the division,
// so it has room and the rounding loses less than one tick.
void AdvanceMs(u32 ms) { SubAdvanceTime(OSTime(u64(ms) * OS_TIMER_CLOCK / 1000)); }

class JotViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heaps come first, since the host, the lists and the player's blocks made later need
        // memory to come from.
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        gPlayer = PlayerLog{};
        // The recorder has to be in place before a host is started, or Start would go to the real
        // player.
        JotViewer::SetPlayerEntries(RecordingPlayer());
        // A timer that is already installed is kept; the fixture makes and owns one just when
        // there is none, and mTimer stays null otherwise.
        if (!gTimer)
            mTimer = std::make_unique<ENgcTimer>();
        // StartHost goes through the framework's calls, so they are installed here before a test
        // body can use them, and TearDown puts an empty set back.
        UIInstallFramework();
    }
    void TearDown() override
    {
        // The host goes first, while the recorder is still installed, so that its unload and
        // shutdown calls land there and not in the real player. Several tests have destroyed their
        // host by now, so Destroy has to accept that there is none.
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIFrameworkHooks() = UIFramework{};
    }
    // The UI start-up's host: made, started without a listener, the filters off.
    JotViewer* StartHost() { return UIFrameworkCalls().startHost(); }

    // Set only when SetUp had to make the timer. As a member it outlives TearDown, so the host is
    // destroyed with its clock still there.
    std::unique_ptr<ENgcTimer> mTimer;
};

TEST_F(JotViewerTest, ANewHostHasNothingLoadedAndItsInputOn)
{
    JotViewer* host = JotViewer::Create();
    EXPECT_EQ(JotViewer::Get(), host);
    EXPECT_EQ(JotViewer::Create(), host) << "one host";
    EXPECT_EQ(host->movieLoaded, 0u);
    EXPECT_EQ(host->cameraReady, 0u);
    EXPECT_EQ(host->started, 0u);
    // The filters are on in a new host; it is the UI start-up, not Create, that turns them off.
    EXPECT_EQ(host->filtersEnabled, 1u);
    EXPECT_EQ(host->movieInputEnabled, 1u);
    EXPECT_EQ(host->defaultPlayer, -1);
    for (s32 v : host->viewport)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(host->filterDepth[0], 0);
    EXPECT_TRUE(gPlayer.calls.empty()) << "nothing of the player before Start";
}

TEST_F(JotViewerTest, TheUIStartUpStartsThePlayerWithItsTableAndTurnsTheFiltersOff)
{
    JotViewer* host = StartHost();
    EXPECT_EQ(host->started, 1u);
    EXPECT_EQ(host->filtersEnabled, 0u);
    EXPECT_EQ(host->GetVariableListeners().Count(), 0u) << "started with no listener";
    // The order matters: the pools exist before init runs, and the XML factory is handed over
    // last.
    EXPECT_EQ(gPlayer.calls, (std::vector<std::string>{"pools", "init", "xml"}));
    // The XML factory installed is the game's reader.
    ASSERT_NE(dynamic_cast<UIXmlFactory*>(gPlayer.xmlFactory), nullptr);
    // The factory is tried with a small document instead of being compared by address, which shows
    // that it really parses. The caller owns the document and deletes it.
    JotXmlDocumentInterface* document = gPlayer.xmlFactory->CreateDocument("<card w='240'/>");
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->GetFirstChild()->GetNodeName(), "card");
    delete document;
    EXPECT_EQ((std::vector<u32>(gPlayer.pools, gPlayer.pools + 4)),
              (std::vector<u32>{0x10000, 0x4000, 0x10000, 0x4000}));
    // The parameter block the host hands to init. Words 10 and 13, with 32768 and 10, are the ones
    // the real-player test reads back by name.
    const s32 expected[16] = {512, 512, 64, 256, 64, 256, 384, 64, 384, 128, 32768, 1024, 128, 10, 0, 0};
    for (u32 w = 0; w < 16; ++w) {
        EXPECT_EQ(gPlayer.params.word[w], expected[w]) << "word " << w;
        // Words 9, 10 and 13 are the host's own choice. The other thirteen must follow the
        // player's defaults, so a changed default fails here until the host's block follows it.
        if (w != 9 && w != 10 && w != 13) {
            EXPECT_EQ(gPlayer.params.word[w], kJotDefaultParams.word[w]) << "word " << w << " is the player's";
        }
    }
    // The table, slot by slot.
    void* const* slots = reinterpret_cast<void* const*>(&gJotCallbacks);
    // The table is read as an array of pointers, which holds as long as its members are
    // pointer-sized function pointers without gaps. A member put in the middle shifts the later
    // numbers in both lists. Slots 18 to 20 and 30 to 33 are in neither list, so this test takes
    // them either way.
    for (u32 slot : {2u, 11u, 34u, 39u})
        EXPECT_EQ(slots[slot], nullptr) << "slot " << slot;
    for (u32 slot : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 17u, 21u, 22u, 23u, 24u,
                     25u, 26u, 27u, 28u, 29u, 35u, 36u, 37u, 38u, 40u, 41u})
        EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
    // These callbacks are filled but answer a plain 0; the stage size below is fixed at 640 by
    // 448.
    EXPECT_EQ(gJotCallbacks.ResolveSound(1, 2, "x"), 0u);
    EXPECT_EQ(gJotCallbacks.HitTestShape(nullptr, 1.0f, 2.0f), 0);
    EXPECT_EQ(gJotCallbacks.GetBytesTotal("m", 0), 0);
    EXPECT_EQ(gJotCallbacks.GetBytesLoaded("m", 0), 0);
    EXPECT_FLOAT_EQ(gJotCallbacks.GetStageHeight(), 448.0f);
    EXPECT_FLOAT_EQ(gJotCallbacks.GetStageWidth(), 640.0f);
    // Started once: a second Start adds its listener and nothing of the player.
    std::vector<std::string> log;
    FrameTarget root("UIRootTarget", &log);
    host->Start(&root);
    EXPECT_EQ(gPlayer.calls.size(), 3u);
    EXPECT_EQ(host->GetVariableListeners().At(0), &root);
    // The UI start-up also made the five lists.
    EXPECT_TRUE(UIListIsLive(UIGetVariableHandlers()));
}

TEST_F(JotViewerTest, StartingThePlayerMakesTheTextParticleSystemAndStoppingItTakesItDown)
{
    // Particle systems left from an earlier test are taken down first, so that InitSystems starts
    // from nothing and textpsys is known to be null before the host starts.
    EParticleSystem::ShutdownSystems();
    ASSERT_EQ(EParticleSystem::InitSystems(), 0);
    ASSERT_EQ(textpsys, nullptr);
    StartHost();
    ASSERT_NE(textpsys, nullptr);
    EXPECT_NE(textpsys, globalpsys);
    ASSERT_NE(textpsys->emitters, nullptr);
    EXPECT_STREQ(textpsys->emitters->GetName(), "textpsys");
    // The host goes before the particle systems, so textpsys is taken down while the pools it came
    // from still exist.
    JotViewer::Destroy();
    EXPECT_EQ(textpsys, nullptr);
    EParticleSystem::ShutdownSystems();

    StartHost();   // no particle pools: no system, and nothing else changes
    EXPECT_EQ(textpsys, nullptr);
}

TEST_F(JotViewerTest, TheRootMovieLoadsFromTheResourcePathAndWaitsForItsReadySignal)
{
    ResourcePathApplication application;
    JotViewer* host = StartHost();
    gPlayer.calls.clear();
    // An empty and a null name are both turned away before the player is asked, and movieLoaded
    // stays 0. The second argument is 1 in the tests that look at the wait for the ready signal
    // and 0 in the others.
    host->LoadRootMovie("", 1);
    host->LoadRootMovie(nullptr, 1);
    EXPECT_TRUE(gPlayer.calls.empty());
    EXPECT_EQ(host->movieLoaded, 0u);

    // The third step signals, hence three "update 1". The "flush" comes from the signal itself,
    // and "focus" follows once the wait is over.
    gPlayer.readyAfterSteps = 3;
    host->LoadRootMovie("q7x_root", 1);
    EXPECT_EQ(gPlayer.calls, (std::vector<std::string>{"load '/r/data/flash/q7x_root' _level0", "update 1",
                                                        "update 1", "update 1", "flush", "focus"}));
    EXPECT_EQ(host->movieLoaded, 1u);
    // The host keeps the bare name, not the full path it gave the player.
    EXPECT_STREQ(host->GetRootName(), "q7x_root");

    gPlayer.calls.clear();
    // Unloading loads an empty path into the same level and then runs five steps of 500 ms, 2.5
    // seconds of movie time, whatever the clock says.
    host->UnloadRootMovie();
    EXPECT_EQ(gPlayer.calls, (std::vector<std::string>{"load '' _level0", "update 500", "update 500", "update 500",
                                                        "update 500", "update 500"}));
    EXPECT_EQ(host->movieLoaded, 0u);
    gPlayer.calls.clear();
    host->UnloadRootMovie();
    EXPECT_TRUE(gPlayer.calls.empty()) << "nothing is loaded";
}

// A player without a frame step, or without the actions of the ready script, cannot run the movie's signal, so
// the load does not wait for a signal that cannot come; with both it waits.
TEST_F(JotViewerTest, TheRootMovieLoadWaitsOnlyWhenThePlayerCanRunTheReadySignal)
{
    // One kind of player: whether it has a frame step, what it says about running the ready signal
    // (null if it has no such entry), and the calls the load should make of it.
    struct Case {
        bool                     frameStep;
        bool (*runsReadySignal)();
        std::vector<std::string> calls;
    };
    // Without a wait there is no "flush", since dropping the queued keys is the work of the ready
    // signal. The focus call is made either way.
    const std::vector<std::string> noWait = {"load 'data/flash/q7x_root' _level0", "focus"};
    const std::vector<std::string> wait = {"load 'data/flash/q7x_root' _level0", "update 1", "update 1", "flush",
                                           "focus"};
    const Case cases[] = {
        {false, nullptr, noWait},
        {false, [] { return true; }, noWait},
        {true, [] { return false; }, noWait},
        {true, [] { return true; }, wait},
        {true, nullptr, wait},
    };
    for (const Case& c : cases) {
        JotPlayerEntries entries = RecordingPlayer();
        if (!c.frameStep)
            entries.update = nullptr;
        entries.runsReadySignal = c.runsReadySignal;
        JotViewer::SetPlayerEntries(entries);
        JotViewer* host = StartHost();
        gPlayer.calls.clear();
        // Set in each case, also those that should not wait: if the host stepped the movie there,
        // the "update 1" entries would show up in the calls.
        gPlayer.readyAfterSteps = 2;
        host->LoadRootMovie("q7x_root", 1);
        EXPECT_EQ(gPlayer.calls, c.calls) << "frame step " << c.frameStep;
        // The movie counts as loaded even if nobody waited for it, and no name may stay pending. A
        // pending name would make the host swallow later assignments as if it were still waiting.
        EXPECT_EQ(host->movieLoaded, 1u);
        EXPECT_EQ(host->GetPendingRoot(), nullptr);
        // The complete recorder goes back in before Destroy, because unloading the root movie
        // steps the player and two of the cases have no frame step.
        JotViewer::SetPlayerEntries(RecordingPlayer());
        JotViewer::Destroy();
    }
}

TEST_F(JotViewerTest, AMovieThatNeverSignalsIsGivenUpAfterTenThousandSteps)
{
    JotViewer* host = StartHost();
    gPlayer.calls.clear();
    // readyAfterSteps is still -1 from SetUp, so the wait runs to its limit and answers false
    // instead of hanging the game.
    EXPECT_FALSE(host->WaitForRootReady("q7x_root"));
    EXPECT_EQ(CountOf("update 1"), JotViewer::kReadyStepLimit);
    gPlayer.readyAfterSteps = 1;
    EXPECT_TRUE(host->WaitForRootReady("q7x_root"));
    EXPECT_EQ(host->GetPendingRoot(), nullptr) << "the ready signal ends the wait";
}

// While the root movie is awaited only its ready names count, in their exact letter case, and nothing else
// reaches the listeners; a ready signal turns movie input on and drops the queued keys.
TEST_F(JotViewerTest, OnlyAReadyNameEndsTheWaitAndNothingElseReachesTheListeners)
{
    JotViewer* host = StartHost();
    std::vector<std::string> log;
    FrameTarget root("root", &log);
    host->AddVariableListener(&root);
    struct Case {
        const char* name;
        // The wait below is for "menus", yet the two q7x_root spellings and "root_ready" end it as
        // well. "_r", which turns input on outside a wait, does nothing during one: the input flag
        // stays 0.
        bool        ready;
    } cases[] = {{"Q7X_root_ready", true}, {"q7x_root_ready", true}, {"root_ready", true}, {"menus_ready", true},
                 {"q7x_ROOT_ready", false}, {"menus_ready_", false}, {"menus", false}, {"_r", false}};
    for (const Case& c : cases) {
        gPlayer = PlayerLog{};
        gPlayer.readyAfterSteps = -1;
        // Input starts off, so that a 1 afterwards can only have come from the ready signal.
        host->movieInputEnabled = 0;
        // The player's first step assigns the name, as the movie's first frame would.
        JotPlayerEntries entries = RecordingPlayer();
        // Static, because the lambda has to convert to a plain function pointer and so cannot
        // capture the name of the case.
        static const char* sName;
        sName = c.name;
        entries.update = [](u32) {
            gPlayer.calls.push_back("update");
            // The step has just been logged, so a size of 1 means the first step. The name is
            // assigned once, not on each of the remaining steps.
            if (gPlayer.calls.size() == 1)
                gJotCallbacks.SetVariableHook(sName, "1");
        };
        JotViewer::SetPlayerEntries(entries);
        EXPECT_EQ(host->WaitForRootReady("menus"), c.ready) << c.name;
        // A ready name gives two calls, "update" and "flush". Any other name gives one call per
        // step up to the limit, which also shows that no flush came in between.
        EXPECT_EQ(gPlayer.calls.size(), c.ready ? 2u : size_t(JotViewer::kReadyStepLimit)) << c.name;
        if (c.ready) {
            EXPECT_EQ(gPlayer.calls.back(), "flush") << c.name;
        }
        EXPECT_EQ(host->movieInputEnabled, c.ready ? 1u : 0u) << c.name;
        EXPECT_TRUE(log.empty()) << c.name << " reached a listener";
    }
    JotViewer::SetPlayerEntries(RecordingPlayer());
}

// After the wait: "_debug" changes nothing, "_r" turns movie input back on and drops keys, "_f" only drops
// keys, and any other name, underscore or not, reaches the listeners.
TEST_F(JotViewerTest, TheMoviesInputSwitchesActAndOtherNamesReachTheListeners)
{
    JotViewer* host = StartHost();
    std::vector<std::string> log;
    FrameTarget root("root", &log);
    host->AddVariableListener(&root);
    // A name, the input flag expected after it (it is 0 before), whether the queued keys are
    // dropped, and the listener's log line, null if the listener must hear nothing.
    struct Case {
        const char* name;
        u32         inputAfter;
        bool        flushes;
        const char* heard;
    } cases[] = {{"_debug", 0, false, nullptr}, {"_r", 1, true, nullptr}, {"_f", 0, true, nullptr},
                 {"_other", 0, false, "root set _other=v"}, {"MMU_X", 0, false, "root set MMU_X=v"}};
    for (const Case& c : cases) {
        gPlayer.calls.clear();
        log.clear();
        host->movieInputEnabled = 0;
        gJotCallbacks.SetVariableHook(c.name, "v");
        EXPECT_EQ(host->movieInputEnabled, c.inputAfter) << c.name;
        EXPECT_EQ(gPlayer.calls, c.flushes ? std::vector<std::string>{"flush"} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(log, c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{}) << c.name;
    }
}

std::string Answer(JotViewer* host, const char* name)
{
    // The text is a block the caller owns, so it is copied before it is freed. A null answer
    // becomes "<null>", which keeps it apart from an empty text.
    char* text = host->AnswerMember(name);
    const std::string answer = text ? text : "<null>";
    JotViewer::Free(text);
    return answer;
}

// The code the languageCode hook answers. The hook reads it at the time of the call, so the loop
// can change it without installing the hook again.
s32 gLanguage;

// The platform variables are the host's; "_lang" maps the game's own language codes.
TEST_F(JotViewerTest, PlatformVariablesAreAnsweredByTheHostAndOthersReadBackTheirName)
{
    JotViewer* host = StartHost();
    UIShellHooks().languageCode = [] { return gLanguage; };
    struct Case {
        s32         language;
        // Codes 15, 7 and 0 read as English just like code 1.
        const char* lang;
    } languages[] = {{1, "en"}, {2, "fr"}, {3, "de"}, {4, "it"}, {5, "es"}, {6, "nl"}, {14, "ja"}, {15, "en"},
                     {7, "en"}, {0, "en"}};
    for (const Case& c : languages) {
        gLanguage = c.language;
        EXPECT_EQ(Answer(host, "_lang"), c.lang) << c.language;
    }
    // An empty shell gives the no-hook case, and it also keeps this test's hook from reaching
    // later tests, as TearDown resets the framework's hooks but not the shell's.
    UIShellHooks() = UIShell{};
    EXPECT_EQ(Answer(host, "_lang"), "en") << "no shell: English";
    EXPECT_EQ(Answer(host, "_platform"), "GC");
    EXPECT_EQ(Answer(host, "_build"), "release");
    EXPECT_EQ(Answer(host, "_sku"), "us");
    EXPECT_EQ(Answer(host, "_enable_debug"), "0");
    EXPECT_EQ(Answer(host, "_foo"), "_foo") << "unanswered: the name itself";
    std::vector<std::string> log;
    FrameTarget first("first", &log), last("last", &log);
    first.answer = "one";
    last.answer = "two";
    host->AddVariableListener(&first);
    host->AddVariableListener(&last);
    EXPECT_EQ(Answer(host, "_foo"), "two") << "the last-registered listener answers";
    EXPECT_EQ(Answer(host, "_sku"), "us") << "never asked of the listeners";
    // With the last listener silent, the read goes on to the one registered before it.
    last.answer = nullptr;
    EXPECT_EQ(Answer(host, "x"), "one");
}

TEST_F(JotViewerTest, EachFrameHandsThePlayerTheClockStepCutTo66Ms)
{
    JotViewer* host = StartHost();
    host->LoadRootMovie("q7x_root", 0);
    // The UI clock should run on the steps handed to the player, not on the real time: 9 + 66 + 0
    // gives 75, though 109 ms went by.
    const u32 before = gTheGameRegistry.GetUIMilliseconds();
    struct Frame {
        u32 advanceMs;
        // The 34 ms cut from the 100 ms frame are dropped, not carried over: the next frame, with
        // no time gone by, is handed 0.
        u32 handedMs;
    } frames[] = {{9, 9}, {100, 66}, {0, 0}};
    for (const Frame& f : frames) {
        gPlayer.calls.clear();
        AdvanceMs(f.advanceMs);
        host->Update();
        EXPECT_EQ(gPlayer.calls, std::vector<std::string>{"update " + Text(f.handedMs)}) << f.advanceMs;
    }
    EXPECT_EQ(gTheGameRegistry.GetUIMilliseconds() - before, 75u);
    // A stall of more than half a second: the UI does not jump ahead.
    gPlayer.calls.clear();
    // Past half a second the step is 0, not the 66 that a shorter delay would be cut to.
    AdvanceMs(700);
    host->Update();
    EXPECT_EQ(gPlayer.calls, std::vector<std::string>{"update 0"});
}

// Readings with fractions of a millisecond, from a timer that answers what the test sets.
class ScriptedTimer : public ETimer {
public:
    // Takes the place of gTimer for as long as it lives and puts the former one back, so it has to
    // be gone before that one is destroyed.
    ScriptedTimer() : mPrevious(gTimer) { gTimer = this; }
    ~ScriptedTimer() override { gTimer = mPrevious; }
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord*) override {}
    // Answers the set reading whatever the record, and Reset does nothing, so the readings are
    // absolute times that the host has to subtract itself.
    f32  Elapsed(ETimerRecord*) override { return seconds; }
    f32  ElapsedAgain(ETimerRecord*) override { return seconds; }
    f32  seconds = 0.0f;

private:
    ETimer* mPrevious;
};

TEST_F(JotViewerTest, ThePlayerIsHandedTheClocksStepsCutTo66AndNothingAcrossAStallOrATimeGoneBack)
{
    ScriptedTimer timer;
    // Set before the host starts, so that the first step is counted from 10 seconds and not from
    // 0.
    timer.seconds = 10.0f;
    JotViewer* host = StartHost();
    host->LoadRootMovie("q7x_root", 0);
    gPlayer.calls.clear();
    // The steps are differences of whole-millisecond readings. 10009 - 10000 gives 9, and 10025 -
    // 10009 gives 16 although the real gap is 15.625 ms, so fractions are not lost over time.
    // 10125 - 10025 is 100 and is cut to 66; the gap of 625 ms and the step back to 10.74 both
    // give 0.
    const f32 readings[] = {10.009765625f, 10.025390625f, 10.125f, 10.75f, 10.74f};
    for (f32 r : readings) {
        timer.seconds = r;
        host->Update();
    }
    EXPECT_EQ(gPlayer.calls, (std::vector<std::string>{"update 9", "update 16", "update 66", "update 0",
                                                        "update 0"}));
    // The scripted timer ends with the body, before TearDown, so the host is destroyed here while
    // its clock is still installed.
    JotViewer::Destroy();
}

TEST_F(JotViewerTest, UpdateAndRenderRunTheCallbacksAboveFiftyBeforeThePlayerAndTheRestAfter)
{
    JotViewer* host = StartHost();
    std::vector<std::string> log;
    FrameTarget p75("75", &log), p51("51", &log), p50("50", &log), p25("25", &log);
    // Registered out of order on purpose: the expected log is sorted by priority, highest first,
    // not by time of registration.
    p25.RegisterUpdate(25);
    p50.RegisterUpdate(50);
    p75.RegisterUpdate(75);
    p51.RegisterUpdate(51);
    p75.RegisterRender(75);
    p25.RegisterRender(25);

    host->Update();
    host->Render(nullptr);
    EXPECT_TRUE(log.empty()) << "nothing runs without a root movie";
    EXPECT_TRUE(gPlayer.calls.size() == 3u) << "pools, init and the XML factory only";

    host->LoadRootMovie("q7x_root", 0);
    // The player's calls go into the same log, so that the order shows.
    static std::vector<std::string>* sLog;
    // A static pointer gives the captureless lambdas below a way to the local log.
    sLog = &log;
    JotPlayerEntries entries = RecordingPlayer();
    entries.update = [](u32) { sLog->push_back("player step"); };
    entries.render = [] { sLog->push_back("player draws"); };
    JotViewer::SetPlayerEntries(entries);
    host->Update();
    host->Render(nullptr);
    // Priority 51 runs before the player's step and 50 after it, so 50 itself belongs to the later
    // pass. Rendering is split the same way.
    EXPECT_EQ(log, (std::vector<std::string>{"update 75", "update 51", "player step", "update 50", "update 25",
                                             "draw 75", "player draws", "draw 25"}));
    JotViewer::SetPlayerEntries(RecordingPlayer());   // the teardown's unload steps must not reach `log`
}

TEST_F(JotViewerTest, TheCameraIsSetUpOnceForTheDisplayAndTheMovie)
{
    // A display and the camera it should give. At 656 by 480 the 640 by 448 movie is scaled by
    // 1.025 across and about 1.071 down; at 640 by 448 display and movie match and the plain
    // projection is used.
    struct Case {
        s32         displayWidth, displayHeight;
        bool        offCentre;
        s32         viewport[4];
        f32         scaleX, scaleY;
    } cases[] = {
        {656, 480, true, {0, 656, 0, 480}, 656.0f / 640.0f, 480.0f / 448.0f},
        {640, 448, false, {0, 640, 0, 448}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayWidth);
        // Stands for the display size and lives for one round of the loop; the host of that round
        // is destroyed before it.
        BareRenderer renderer(c.displayWidth, c.displayHeight);
        JotViewer* host = StartHost();
        host->LoadRootMovie("q7x_root", 0);
        // The size is still 0 by 0 here, so the set-up is put off to a later frame instead of
        // being done with a useless size.
        host->Render(nullptr);
        EXPECT_EQ(host->cameraReady, 0u) << "no movie size yet";
        gPlayer.movieWidth = 640;
        gPlayer.movieHeight = 448;
        host->Render(nullptr);
        ASSERT_EQ(host->cameraReady, 1u);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(host->viewport[i], c.viewport[i]) << i;
        // The expected matrices come from the same camera class, so the test pins the values the
        // host passes to it and not the matrix arithmetic.
        EViewCamera expected;
        const f32 w = f32(c.viewport[1]), h = f32(c.viewport[3]);
        if (c.offCentre) {
            expected.SetOrthographicScaled(0.0f, w, h, 0.0f, 1.0f, 1000.0f, c.scaleX, c.scaleY, 1.0f, 1.0f, 1.0f);
        } else {
            expected.SetOrthographic(0.0f, w, h, 0.0f, 1.0f, 1000.0f);
        }
        expected.SetLookAt(EVector3{0.0f, 0.0f, 35.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
        for (u32 i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(host->GetProjectionMatrix().m[i], expected.GetProjectionMatrix().m[i]) << i;
            EXPECT_FLOAT_EQ(host->GetViewMatrix().m[i], expected.GetViewMatrix().m[i]) << i;
        }
        EXPECT_FLOAT_EQ(host->GetEyePosition().z, 35.0f);
        // Set up once: another movie size later changes nothing.
        gPlayer.movieWidth = 320;
        host->Render(nullptr);
        EXPECT_EQ(host->viewport[1], c.viewport[1]);
        JotViewer::Destroy();
        // Back to no size, so that the next round can again check the frame before the size is
        // known.
        gPlayer.movieWidth = gPlayer.movieHeight = 0;
    }
}

TEST_F(JotViewerTest, MovieFunctionsTakeAtMostFiveTextsAndNeedARootMovie)
{
    JotViewer* host = StartHost();
    const char* six[6] = {"1", "2", "3", "4", "5", "6"};
    gPlayer.calls.clear();
    host->CallMovieFunction("cmdProc", nullptr, nullptr, 2, "a", "b");
    EXPECT_TRUE(gPlayer.calls.empty()) << "no root movie";
    host->LoadRootMovie("q7x_root", 0);
    gPlayer.calls.clear();
    // The two calls treat a count above five differently: the variadic one cuts 9 down to 5 and
    // still calls, while the array one given 6 calls nothing. An array count of 0 is a valid call
    // without arguments.
    struct Case {
        u32         count;
        bool        array;
        const char* call;   // null: nothing is called
        u32         passed;
    } cases[] = {{9, false, "call resetState 5", 5}, {2, false, "call resetState 2", 2},
                 {6, true, nullptr, 0}, {5, true, "call resetState 5", 5}, {0, true, "call resetState 0", 0}};
    for (const Case& c : cases) {
        gPlayer.calls.clear();
        gPlayer.callArgs.clear();
        if (c.array)
            host->CallMovieFunctionArray("resetState", nullptr, nullptr, c.count, six);
        else
            host->CallMovieFunction("resetState", nullptr, nullptr, c.count, "1", "2", "3", "4", "5", "6", "7",
                                    "8", "9");
        if (!c.call) {
            EXPECT_TRUE(gPlayer.calls.empty()) << c.count;
            continue;
        }
        EXPECT_EQ(gPlayer.calls, std::vector<std::string>{c.call}) << c.count;
        // Asserted, not just expected, because the loop below indexes up to c.passed.
        ASSERT_EQ(gPlayer.callArgs.size(), c.passed);
        for (u32 i = 0; i < c.passed; ++i)
            EXPECT_EQ(gPlayer.callArgs[i], std::to_string(i + 1));
    }
}

TEST_F(JotViewerTest, ListenersAreKeptOnceInTenSlotsAndReadsStopAtTheLastRegisteredAnswer)
{
    JotViewer* host = StartHost();
    std::vector<std::string> log;
    std::vector<std::unique_ptr<FrameTarget>> targets;
    std::vector<std::string> names;
    // The names are complete before a pointer into one is taken. A vector that grows moves its
    // strings, and with short strings the characters move too.
    for (int i = 0; i < 11; ++i)
        names.push_back("L" + std::to_string(i));
    for (int i = 0; i < 11; ++i)
        targets.push_back(std::make_unique<FrameTarget>(names[i].c_str(), &log));
    const UIVariableListeners& listeners = host->GetVariableListeners();

    // Adding answers the listener that was last until then, or null for the first one.
    EXPECT_EQ(host->AddVariableListener(targets[0].get()), nullptr);
    EXPECT_EQ(host->AddVariableListener(targets[1].get()), targets[0].get());
    // Adding a listener again moves it, so the count stays at 2 and the slots now hold L1, L0. As
    // reads and writes start at the end, this gives it first say again.
    EXPECT_EQ(host->AddVariableListener(targets[0].get()), targets[1].get()) << "moved to the end";
    EXPECT_EQ(listeners.Count(), 2u);
    EXPECT_EQ(listeners.At(0), targets[1].get());
    EXPECT_EQ(listeners.At(1), targets[0].get());
    for (int i = 2; i < 10; ++i)
        host->AddVariableListener(targets[i].get());
    EXPECT_EQ(listeners.Count(), 10u);
    // The ten slots are full, so the newcomer is turned away and none of the older listeners makes
    // room for it.
    host->AddVariableListener(targets[10].get());
    EXPECT_EQ(listeners.Count(), 10u) << "an eleventh is not added";
    for (u32 s = 0; s < 10; ++s)
        EXPECT_NE(listeners.At(s), targets[10].get());

    // The slots as they are before the removal: L1, L0, L2 up to L9.
    UITarget* before[10];
    for (u32 s = 0; s < 10; ++s)
        before[s] = listeners.At(s);
    EXPECT_EQ(host->RemoveVariableListener(before[2]), 1u);
    EXPECT_EQ(host->RemoveVariableListener(before[2]), 0u);
    // The later listeners move down by one, which keeps their order and leaves the free slot at
    // the end. The second removal finds nothing and answers 0.
    for (u32 s = 2; s < 9; ++s)
        EXPECT_EQ(listeners.At(s), before[s + 1]) << s;
    EXPECT_EQ(listeners.At(9), nullptr);

    // Reads: the last-registered listener that answers; writes: every listener, last first.
    targets[3]->answer = "three";
    targets[9]->answer = "nine";
    char* answer = listeners.Get("x");
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "nine");
    JotViewer::Free(answer);
    log.clear();
    listeners.Set("flowGoto", "SlotSelect");
    // Nine of the ten are left after the removal, and a write does not stop at a listener that has
    // an answer, as a read does.
    EXPECT_EQ(log.size(), 9u);
    EXPECT_EQ(log.front(), "L9 set flowGoto=SlotSelect");
}

TEST_F(JotViewerTest, SetInputEnabledAnswersThePreviousFlag)
{
    // The flag belongs to the host, so Create is enough and the player need not be started.
    JotViewer* host = JotViewer::Create();
    EXPECT_EQ(host->SetInputEnabled(0), 1u);
    EXPECT_EQ(host->SetInputEnabled(1), 0u);
    EXPECT_EQ(host->movieInputEnabled, 1u);
}

// Counts the player's blocks through the host's memory callbacks.
s32   gLiveBlocks;
void* CountingAlloc(u32 bytes)
{
    ++gLiveBlocks;
    return JotViewer::Alloc(bytes);
}
void CountingFree(void* block)
{
    // A null block has no allocation behind it, so it must not lower the count.
    if (block)
        --gLiveBlocks;
    JotViewer::Free(block);
}

// The player itself: the host starts it with its table and parameter block, and the teardown shuts the player
// down before its pools go (the player's shutdown frees its values into them).
TEST_F(JotViewerTest, TheRealPlayerStartsAndStopsUnderTheHost)
{
    JotPlayerEntries player = JotPlayerEntries::Player();
    // Static, so that the captureless replacement below can still reach the real entry.
    static void (*sCreatePools)(u32, u32, u32, u32);
    sCreatePools = player.createPools;
    // createPools is the first entry that Start calls, so putting the counted pair into the table
    // here catches the player's blocks from the first one on.
    player.createPools = [](u32 a, u32 b, u32 c, u32 d) {
        gJotCallbacks.Alloc = CountingAlloc;   // the host's own, counted
        gJotCallbacks.Free = CountingFree;
        sCreatePools(a, b, c, d);
    };
    gLiveBlocks = 0;
    JotViewer::SetPlayerEntries(player);
    JotViewer* host = StartHost();
    EXPECT_TRUE(JotIsInitialised());
    EXPECT_EQ(JotGetParams().word[kJotParamTempList], 32768);
    EXPECT_EQ(JotGetParams().word[kJotParamPendingUnloads], 10);
    EXPECT_NE(gJotCallbacks.FreeSized, nullptr) << "the player frees through Free when the slot is null";
    // Scripts stop before the player's pools take more than seven eighths of JotHeap (1 MB here).
    EXPECT_EQ(JotGetMemoryCeiling(), (1u << 20) - (1u << 17));
    host->LoadRootMovie("q7x_root", 0);
    host->Update();
    host->CallMovieFunction("cmdProc", nullptr, nullptr, 1, "x");
    // Without this the check for 0 after the teardown would also pass if nothing had been counted.
    EXPECT_GT(gLiveBlocks, 0);
    JotViewer::Destroy();
    EXPECT_FALSE(JotIsInitialised());
    EXPECT_EQ(gLiveBlocks, 0) << "every block of the player came back";
    EXPECT_EQ(gJotCallbacks.Alloc, nullptr) << "the table is cleared with the host";
}

} // namespace

namespace {

// Script trace output reaches the log as text, one "JotTrace: " line each: a script's "%" is never read as a
// format, and a trace action's line, which has the prefix and the newline already, gets neither again.
TEST_F(JotViewerTest, ScriptTraceIsLoggedAsText)
{
    StartHost();
    static std::string sLogged;
    const struct { const char* text; const char* logged; } cases[] = {
        {"score %n %s 100%", "JotTrace: score %n %s 100%\n"},
        {"JotTrace: 240x56\n", "JotTrace: 240x56\n"},
        {"JotTrace: no newline", "JotTrace: no newline\n"},
        {"", "JotTrace: \n"},
    };
    for (const auto& c : cases) {
        sLogged.clear();
        // The sink is in place just for the one trace call, so other log output cannot mix into
        // the text. The text is taken by its length, without relying on a terminator.
        ELogSetFileOutput([](const char* text, u32 length, void*) { sLogged.append(text, length); }, nullptr);
        // Passed through "%s", so the "%n" and "%s" in the first case reach the callback as an
        // argument; they have to come out unchanged.
        gJotCallbacks.Trace("%s", c.text);
        ELogSetFileOutput(nullptr, nullptr);
        EXPECT_EQ(sLogged, c.logged);
    }
}

} // namespace

namespace {

// A movie's member reads and writes the player does not answer reach the listeners through the table: a read
// comes back as a script string of the answer (whose text the host frees), a write reaches every listener.
TEST_F(JotViewerTest, MemberReadsAndWritesOfTheMovieReachTheListeners)
{
    // The callbacks answer with script values, which need the real player and its pools, so this
    // test replaces the recorder before the host starts.
    JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
    JotViewer* host = StartHost();
    std::vector<std::string> log;
    FrameTarget root("root", &log), other("other", &log);
    // "root" is registered first and asked last. Its answer is reached because "other" has none.
    root.answer = "loaded";
    host->AddVariableListener(&root);
    host->AddVariableListener(&other);

    JotValue* value = gJotCallbacks.GetInternalVariable("MMU_exists");
    ASSERT_NE(value, nullptr);
    // Room for the longest text expected below, 46 characters and the terminator.
    char text[64];
    value->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "loaded");
    root.answer = nullptr;
    value = gJotCallbacks.GetInternalVariable("MMU_exists");
    ASSERT_NE(value, nullptr);
    value->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "MMU_exists") << "no listener answers: the name reads back as itself";
    value = gJotCallbacks.GetInternalVariable("_sku");
    ASSERT_NE(value, nullptr);
    value->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "us");
    value = gJotCallbacks.LoadVariablesQuery("x", nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr);
    value->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "company=Z%20Q&game=kins&function=loadVariables");
    value = gJotCallbacks.LoadVariablesEmpty(nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr);
    value->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "loadVariablesNULL");

    gJotCallbacks.SetVariableHook("flowGoto", "SlotSelect");
    EXPECT_EQ(log, (std::vector<std::string>{"other set flowGoto=SlotSelect", "root set flowGoto=SlotSelect"}));
}

} // namespace

namespace {

// Written by both threads. The job appends while it holds the host's lock, and the test appends
// after Update has had that lock.
std::vector<std::string> gOrder;

// A job of the Background worker holds the host's lock for a while, as the card and create-a-character jobs do;
// the Application thread's Update waits for it and runs its callbacks only after the job let go.
TEST_F(JotViewerTest, UpdateWaitsWhileABackgroundJobHoldsTheLock)
{
    EBackgroundWorker worker;
    ASSERT_EQ(worker.Start(), 1);
    JotViewer* host = StartHost();
    host->LoadRootMovie("q7x_root", 0);
    std::vector<std::string> log;
    FrameTarget target("MMUTarget", &log);
    target.RegisterUpdate(75);
    gOrder.clear();
    // The job captures nothing and finds the host through Get, so the host must be made before the
    // job is posted.
    worker.PostCall([] {
        JotViewer::Get()->GetLock().Lock(-1);
        gOrder.push_back("job holds the lock");
        ETimedEvent pause;
        // Long against the 5 ms the test sleeps below, so the lock is still held when Update asks
        // for it.
        pause.Sleep(50);
        // Appended before the unlock, so an Update that really waits cannot get "update done" in
        // ahead of it.
        gOrder.push_back("job lets go");
        JotViewer::Get()->GetLock().Unlock();
    });
    ETimedEvent wait;
    wait.Sleep(5);   // the worker runs below this thread's priority: let it take the lock
    // Stops the test if the job does not hold the lock yet, because Update would then have nothing
    // to wait for and the order would prove nothing.
    ASSERT_EQ(gOrder, std::vector<std::string>{"job holds the lock"});
    host->Update();
    gOrder.push_back("update done");
    EXPECT_EQ(log, std::vector<std::string>{"update MMUTarget"});
    EXPECT_EQ(gOrder, (std::vector<std::string>{"job holds the lock", "job lets go", "update done"}));
    // Update can return while the job is still on its way out of Unlock, so the worker is flushed
    // before it goes out of scope.
    worker.Flush();
}

// A device that logs the calls the host makes of it.
class LoggingDevice : public ERenderDevice {
public:
    // The two state calls are logged with their values, as the frame reset is checked by value;
    // the others leave just a name, enough to show that a call was made.
    void SetStates(u32 bits) override { log.push_back("states " + Text(bits)); }
    void SetStates2(u32 bits, u32 value) override { log.push_back("states2 " + Text(bits) + " " + Text(value)); }
    void EnableStates(u32) override { log.push_back("enable"); }
    void DisableStates(u32) override { log.push_back("disable"); }
    void SetViewport(const f32*) override { log.push_back("viewport"); }
    void SetViewMatrix(const EMatrix4*) override { log.push_back("view"); }
    void SetProjectionMatrix(const EMatrix4*) override { log.push_back("projection"); }
    void SetCameraMatrix(const EMatrix4*) override { log.push_back("camera"); }
    void SetMatrices(const EMatrix4*, u32) override { log.push_back("matrices"); }
    void SetIdentityMatrix() override { log.push_back("identity"); }
    void SetDepthState(u8, u8, u8) override { log.push_back("depth"); }
    void SetTexture(ETexture*, u32) override { log.push_back("texture"); }
    void DrawRect(const f32*, const f32*, const f32*, const f32*, const f32*, f32) override { log.push_back("rect"); }
    std::vector<std::string> log;
};

TEST_F(JotViewerTest, RenderResetsTheFrameStateEvenWithoutAMovieAndNothingElseThen)
{
    JotViewer* host = StartHost();
    LoggingDevice device;
    // Even without a movie the two resets are made, so a frame does not begin with the states of
    // whatever was drawn before.
    host->Render(&device);
    EXPECT_EQ(device.log, (std::vector<std::string>{"states 0", "states2 0 0"}));
    EXPECT_EQ(CountOf("render"), 0u);

    host->LoadRootMovie("q7x_root", 0);
    device.log.clear();
    host->Render(&device);
    // Only the start of the log is pinned, since other calls may follow the reset once a movie is
    // there. The size is asserted because the next lines index the log.
    ASSERT_GE(device.log.size(), 2u);
    EXPECT_EQ(device.log[0], "states 0");
    EXPECT_EQ(device.log[1], "states2 0 0");
    EXPECT_EQ(CountOf("render"), 1u) << "the movie is drawn after the reset";
}

} // namespace
