// The lot-load state against a test application whose movie flags the test sets, a recording audio device,
// the loading-screen machine and the call trace (the world's stand-ins, the sound controller among
// them, are forwarded into it so that one trace shows the order across them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/e_audiodevice.h"
#include "clear_colour.h"
#include "e_application.h"
#include "e_system.h"
#include "kin/kin.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "loading/loadingscreen.h"
#include "loading/loadingscreenview.h"
#include "memory/e_heap.h"
#include "registry/lotloadstate.h"
#include "call_trace.h"
#include "registry/gameregistry.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "../support/world_call_trace.h"
#include "states/gamestatemachine.h"
#include "ui_flow_requests.h"

namespace lotloadstate_test {

// The movie flags are the application's own words: 1 requested, 2 playing; the test sets both the state now
// and the state at the start of the frame. Every movie request shows in the trace.
class MovieApplication : public EApplication {
public:
    // Writes the two words directly instead of going through PlayMovie, so a test can set any pair
    // of them without adding a call to the trace.
    void SetMovie(u32 now, u32 atFrameStart)
    {
        mMovieState = now;
        mMovieStateAtStart = atFrameStart;
    }
    void PlayMovie(u32 id, u32 x, u32 y) override
    {
        // Traced first and then passed on: the base class keeps the id and position that the
        // accessors below return, and marks the movie as requested.
        CallTrace("PlayMovie");
        EApplication::PlayMovie(id, x, y);
    }
    u32 MovieId() const { return mMovieId; }
    u32 MovieX() const { return mMovieX; }
    u32 MovieY() const { return mMovieY; }
};

// An audio device without hardware behind it. The volume still goes to the base class, so
// GetStreamVolume returns what was set while the trace shows when it was set.
class VolumeDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    void SetStreamVolume(f32 volume) override
    {
        CallTrace("SetStreamVolume");
        EAudioDevice::SetStreamVolume(volume);
    }
};

// The state the lot-load state hands over to; its start shows in the trace.
class InGameStandIn : public GameState {
public:
    // Takes the id that the lot-load state asks for, so the machine finds this state when the
    // change is carried out.
    InGameStandIn() : GameState(LotLoadState::kInGameState) {}
    void Startup() override { CallTrace("InGame Startup"); }
};

// The main machine as the lot-load state reaches it: its owner, whose menu-result acknowledgement the trace
// records.
class MailboxMachine : public GameStateMachine {
public:
    MailboxMachine() : GameStateMachine(0, MakeTag('K', 'I', 'N', 'S')) {}
    // Only records the call and does not run the base version; what matters here is its place in
    // the order.
    void AckMenuResult() override { CallTrace("AckMenuResult"); }
};

// Wires the state under test to recording doubles that share one call trace. The globals and
// observers are set before the states are added and the loading screen is started, and the trace
// is cleared last, so each test begins with an empty log.
class LotLoadStateTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        gAudioDevice = &device;
        gSoundController = &sound;
        WorldStandIns::Reset();
        WorldStandIns::sObserver = [](const std::string& call) { CallTrace(call); };
        uiflowtest::TraceFlowRequests();
        machine.AddState(&state);
        machine.AddState(&inGame);
        loading = new LoadingScreenStateMachine();
        loading->Startup();
        // One update after Startup brings the loading-screen machine into its running condition
        // before a test asks it for a screen.
        loading->Update(0.02f);
        CallTraceLog().clear();
    }
    void TearDown() override
    {
        delete loading;
        uiflowtest::StopTracingFlowRequests();
        WorldStandIns::Reset();
        gAudioDevice = nullptr;
        gSoundController = nullptr;
    }

    // Member order matters: the machine is given the addresses of the two states, and since it is
    // declared after them it is destroyed before them.
    MovieApplication app;
    VolumeDevice     device;
    RecordingSoundController  sound;
    LotLoadState     state;
    InGameStandIn    inGame;
    MailboxMachine machine;
    LoadingScreenStateMachine* loading = nullptr;
};

TEST(LotLoadMovie, TheMovieIdIsAFunctionOfTheVideoStandard)
{
    // The ids are written out as literals, so a changed id fails here even though the Reset tests
    // mostly compare against the function itself.
    EXPECT_EQ(GetLotLoadMovieId(true), 0xE593C635u);
    EXPECT_EQ(GetLotLoadMovieId(false), 0x96C85353u);
}

TEST_F(LotLoadStateTest, ResetFreesPausesConsolidatesAndRequestsTheMovieOfTheVideoStandard)
{
    // A volume other than 1 makes the reset to full volume visible. This call is traced too, which
    // is why the log is cleared again before Reset runs.
    device.SetStreamVolume(0.25f);
    CallTraceLog().clear();
    const u32 epoch = EHeap::GetEpoch();

    state.Reset();

    // The game's sound is paused and the volume restored before the movie is requested. The posted
    // events are kept in a list of their own, so this trace does not show where they fall between
    // these calls.
    const std::vector<std::string> expected = {"SoundController PauseGame",
                                               "SetStreamVolume", "PlayMovie"};
    EXPECT_EQ(CallTraceLog(), expected);
    EXPECT_EQ(EKin::GetCachedBody(1), nullptr) << "the parked bodies are freed";
    EXPECT_EQ(EKin::GetCachedBody(2), nullptr);
    EXPECT_EQ(sound.postedEvents, (std::vector<u32>{47, 21, 46}));
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1) << "the heap epoch moves on once";
    EXPECT_EQ(device.GetStreamVolume(), 1.0f);
    EXPECT_EQ(app.MovieId(), GetLotLoadMovieId(ESystem::kVideo50Hz));
    EXPECT_EQ(app.MovieId(), ESystem::kVideo50Hz ? 0xE593C635u : 0x96C85353u);
    EXPECT_EQ(app.MovieX(), 0xFFFFFFFFu);
    EXPECT_EQ(app.MovieY(), 0xFFFFFFFFu);
    EXPECT_TRUE(app.IsMoviePlaying()) << "requested for the next frame";
}

TEST_F(LotLoadStateTest, ResetWithoutSoundControllerOrAudioDeviceStillRequestsTheMovie)
{
    // Both globals are optional for Reset: each step that needs one is skipped, and the movie
    // request is all that remains in the trace.
    gSoundController = nullptr;
    gAudioDevice = nullptr;
    state.Reset();
    EXPECT_EQ(CallTraceLog(), (std::vector<std::string>{"PlayMovie"}));
    EXPECT_EQ(app.MovieId(), GetLotLoadMovieId(ESystem::kVideo50Hz));
}

TEST_F(LotLoadStateTest, UpdateWaitsWhileAMoviePlaysNowOrAtTheFramesStart)
{
    struct Case {
        u32 now, atStart;
    };
    // Either word alone is enough to hold the state back. In the pairs {0, 1} and {0, 2} the movie
    // is no longer active now but was at the start of the frame, so Update waits one more frame.
    const Case waiting[] = {{1, 0}, {2, 0}, {0, 1}, {0, 2}, {2, 2}};
    for (const Case& c : waiting) {
        app.SetMovie(c.now, c.atStart);
        state.Update(0.02f);
        EXPECT_TRUE(CallTraceLog().empty()) << "movie now " << c.now << ", at the frame's start " << c.atStart;
        EXPECT_TRUE(sound.postedEvents.empty());
        // A state change is only carried out by the machine's own update, so it is run here to
        // show that no request was left pending. The id of -1 means that no state has been entered
        // yet.
        machine.Update(0.02f);
        EXPECT_EQ(machine.CurrentStateId(), -1) << "no change is requested while the movie plays";
        EXPECT_FALSE(LoadingScreen::IsActive()) << "no loading screen while the movie plays";
    }
}

TEST_F(LotLoadStateTest, UpdateAfterTheMovieRunsItsStepsInOrder)
{
    // Any value other than zero would do: it makes the clearing checked further down visible.
    gTheGameRegistry.Live().liveModeLoading = 5;
    GameFlowEvents::Add(GameFlowEvents::kLotLoaded, [] { CallTrace("lot-loaded event"); });
    // A handler for another event, which must stay silent: its text is absent from the expected
    // trace.
    GameFlowEvents::Add(2, [] { CallTrace("event 2"); });
    app.SetMovie(0, 0);
    state.Update(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), -1) << "the change waits for the machine's next update";
    machine.Update(0.02f);

    // The first four entries come from the state's Update and the last from the machine's. Sound
    // resumes and the lot-loaded handlers run before the HUD is requested, and the menu result is
    // acknowledged before the next state starts.
    const std::vector<std::string> expected = {
        "SoundController ResumeGame", "lot-loaded event", "UIRequestFlowChange HUD_", "AckMenuResult",
        "InGame Startup"};
    EXPECT_EQ(CallTraceLog(), expected);
    // The loading screen of kind 4 is requested: up, with its view made for that kind.
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_EQ(loading->kind, LotLoadState::kLoadingScreenKind);
    ASSERT_NE(loading->GetView(), nullptr);
    EXPECT_EQ(loading->GetView()->GetKind(), LotLoadState::kLoadingScreenKind);
    EXPECT_EQ(machine.CurrentStateId(), LotLoadState::kInGameState) << "changed to at once, with no delay";
    EXPECT_EQ(sound.postedEvents, (std::vector<u32>{48, 22, 46}));
    EXPECT_EQ(gTheGameRegistry.Live().liveModeLoading, 0u) << "the registry's live-mode-loading word is cleared";
    // Handlers are registered through static calls and are not tied to the fixture, so both are
    // removed here by setting them to null. The dispatch that follows shows that an empty slot is
    // passed over.
    GameFlowEvents::Add(GameFlowEvents::kLotLoaded, nullptr);
    GameFlowEvents::Add(2, nullptr);
    CallTraceLog().clear();
    DispatchLotLoadedEvent();
    EXPECT_TRUE(CallTraceLog().empty()) << "a removed handler is not called";
}

TEST_F(LotLoadStateTest, ShutdownClearsToOpaqueBlack)
{
    ASSERT_NE(gRenderer, nullptr);
    // Sets a colour that is clearly not black first, so the check can only pass if Shutdown itself
    // changed it.
    const f32 grey[3] = {0.1f, 0.2f, 0.3f};
    gRenderer->SetClearColor(grey, 40, 0);
    state.Shutdown();
    ExpectClearColourBlack();
}

} // namespace lotloadstate_test
