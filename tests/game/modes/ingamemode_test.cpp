// The in-game mode's frame: the pre-update's gates, the scaled frame time, the free-will flag, the lot
// requests and leaving for the menu.
#include "modes_fixture.h"

#include "camera_world_double.h"

#include "registry/settingsblock.h"
#include "states/gamestatemachine.h"
#include "states/rootstatemachinelist.h"
#include "simulator/people/personkin.h"

namespace ingamemode_test {

using modestest::ModesTest;
using InGameModeTest = ModesTest;

// Whether the update went past the pre-update: the simulation clock is stepped only then.
bool RanInFull(const modestest::CountingGlobals& globals, u32 before) { return globals.updates > before; }

// The state before any SetMode: the mode counts as exited and not initialised, and it is held
// until the live-mode start has run.
TEST_F(InGameModeTest, ConstructionHoldsAndPublishesTheMode)
{
    EXPECT_EQ(gGameFlow.inGameMode, inGame);
    EXPECT_EQ(inGame->id, InGameMode::kId);
    EXPECT_EQ(inGame->hold, 1);
    EXPECT_EQ(inGame->exited, 1);
    EXPECT_EQ(inGame->initialised, 0);
    EXPECT_EQ(inGame->lastWord, -1);
    EXPECT_EQ(inGame->countdown, 0.0f);
}

TEST_F(InGameModeTest, EnteringClearsTheArrivalAndIntermissionWordsAndSetsTheToolsUpAgain)
{
    // Every word that entering has to clear is first given a nonzero value, so a word that merely
    // kept its default cannot pass for a cleared one.
    gGameFlow.arrivalDone = 1;
    gGameFlow.cameraSnapCountdown = 4;
    gGameFlow.cameraSnapRunning = 1;
    inGame->intermission = 1;
    inGame->intermissionFade = 1;
    inGame->enterCleared = 9;
    manager.SetMode(InGameMode::kId);
    EXPECT_EQ(inGame->enteredId, 1);
    EXPECT_EQ(gGameFlow.arrivalDone, 0u);
    EXPECT_EQ(gGameFlow.cameraSnapCountdown, 0);
    EXPECT_EQ(gGameFlow.cameraSnapRunning, 0u);
    EXPECT_EQ(inGame->intermission, 0);
    EXPECT_EQ(inGame->intermissionFade, 0);
    EXPECT_EQ(inGame->enterCleared, 0u);
    // The live tools are started: player 1 waits for its preferred tool, direct control by default.
    s32 waitingKind = kInteractorNone;
    EXPECT_TRUE(InteractorManager::Instance()->IsInitialized());
    // Index 0 is player 1. The kind starts as kInteractorNone, so the check after this one passes
    // only if the call filled it in.
    EXPECT_TRUE(InteractorManager::Instance()->GetPendingRequest(0, &waitingKind));
    EXPECT_EQ(waitingKind, kInteractorDirect);
    EXPECT_EQ(gTheGameRegistry.GetCurrentModeWord(), 1u);
}

TEST_F(InGameModeTest, TheFirstUpdatePushesTheLiveModeStartOnTheMainMachineAndStops)
{
    // The main machine with the live-mode start registered, on the root list.
    GameStateMachine main(0, GameStateMachine::MakeTag('K', 'I', 'N', 'S'));
    GameState liveModeStart(InGameMode::kLiveModeStartState);
    main.AddState(&liveModeStart);
    RootStateMachineList::Create();
    RootStateMachineList::Add(&main);

    manager.SetMode(InGameMode::kId);
    manager.Update(0.05f);
    // The mode's update only asks for the state; the main machine is stepped here before its
    // current state is read. The simulation's update count stays at 0 because the mode stops after
    // the request.
    main.Update(0.05f);
    EXPECT_EQ(main.CurrentStateId(), InGameMode::kLiveModeStartState);
    EXPECT_EQ(globals.updates, 0u);
    EXPECT_EQ(gGameFlow.modeDrawn, 0u);
    // The list was given the address of a local machine, so it is destroyed before that machine
    // goes out of scope.
    RootStateMachineList::Destroy();
}

TEST_F(InGameModeTest, AChangeOfLotInStoryModeWithoutTheSecondPlayerStopsAtThePreUpdateEveryFrame)
{
    // Story mode without a second player means that freePlay and secondPlayer are both 0; the
    // cases further down set one of them at a time.
    StartLiveMode();
    gGameFlowFlags.eventRequest[2] = 1;   // change lot
    gGameFlowFlags.eventRequest[3] = 1;   // change pending
    manager.Update(0.05f);                // takes the request
    EXPECT_EQ(inGame->changeLot, 1);
    EXPECT_EQ(gGameFlowFlags.eventRequest[2], 0u);
    EXPECT_EQ(globals.GetGlobal(19), 0);
    EXPECT_NE(globals.IsPaused(), 0u);

    // Counted after the frame that took the request. The event flag is already back at 0, so it is
    // changeLot, still 1, that stops these five frames, and the countdown is not started either.
    const u32 before = globals.updates;
    for (int frame = 0; frame < 5; ++frame)
        manager.Update(0.05f);
    EXPECT_FALSE(RanInFull(globals, before));
    EXPECT_EQ(inGame->countdown, 0.0f);

    // Either flag lets it through, with the countdown started again.
    struct Case {
        const char* name;
        u32 freePlay;
        u32 secondPlayer;
    };
    for (const Case& c : {Case{"free play", 1, 0}, Case{"second player", 0, 1}}) {
        gGameFlow.freePlay = c.freePlay;
        gGameFlow.secondPlayer = c.secondPlayer;
        // Both words are moved off their expected values for each case, so the second case cannot
        // pass on what the first one left behind.
        inGame->countdown = 0.0f;
        inGame->countdownWord = 7;
        const u32 at = globals.updates;
        manager.Update(0.05f);
        EXPECT_TRUE(RanInFull(globals, at)) << c.name;
        EXPECT_EQ(inGame->countdown, InGameMode::kCountdownStart) << c.name;
        EXPECT_EQ(inGame->countdownWord, 0u) << c.name;
    }
}

TEST_F(InGameModeTest, TheIntermissionLastsUntilTheNextUpdateWhichResumesTheSimulation)
{
    StartLiveMode();
    // The pause and the intermission are set by hand. The first update clears both and returns
    // before the simulation step, so the update count is 0 after it and 1 after the second.
    globals.Pause();
    inGame->intermission = 1;
    manager.Update(0.05f);
    EXPECT_EQ(inGame->intermission, 0);
    EXPECT_EQ(globals.IsPaused(), 0u);
    EXPECT_EQ(globals.updates, 0u);   // that update ends with the resume
    manager.Update(0.05f);
    EXPECT_EQ(globals.updates, 1u);
}

TEST_F(InGameModeTest, TheScaledFrameTimeIsTheSpeedTimesTheFrameTimeHalvedForTwoPlayers)
{
    StartLiveMode();
    struct Case {
        const char* name;
        u32 twoPlayer;
        s16 speed;
        bool paused;
        s32 hold;
        f32 expected;
    };
    // Speed 0 runs at the plain frame time and -2 at five times it: 0.05 * 5 = 0.25, halved to
    // 0.125 for two players. A pause or a hold gives 0 whatever the speed.
    const Case cases[] = {
        {"one player", 0, 0, false, 0, 0.05f},
        {"two players", 1, 0, false, 0, 0.025f},
        {"one player, fast", 0, -2, false, 0, 0.25f},
        {"two players, fast", 1, -2, false, 0, 0.125f},
        {"paused", 0, 0, true, 0, 0.0f},
        {"held", 0, 0, false, 1, 0.0f},
    };
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        globals.SetSpeed(c.speed);
        // The resume matters for the held case, which follows the paused one: with the pause still
        // on, its 0 would say nothing about the hold.
        if (c.paused)
            globals.Pause();
        else
            globals.Resume();
        inGame->hold = c.hold;
        // A value that no case expects, so the zeros of the paused and held cases must really have
        // been written by the update.
        gScaledFrameTime = -1.0f;
        manager.Update(0.05f);
        EXPECT_FLOAT_EQ(gScaledFrameTime, c.expected) << c.name;
    }
}

TEST_F(InGameModeTest, TheFreeWillFlagComesFromGlobal39OrTheSettingsAndReachesGlobal30)
{
    StartLiveMode();
    SettingsBlock settings;
    SettingsBlock::SetCurrent(&settings);
    struct Case {
        s16 global39;
        u32 setting;
        u32 expected;
    };
    // Only -1 in global 39 defers to the setting. Otherwise the sign decides and the setting is
    // ignored: 1 and 5 both give 1, while 0 and -3 give 0 even with the setting on.
    const Case cases[] = {
        {-1, 1, 1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 1}, {5, 0, 1}, {-3, 1, 0},
    };
    for (const Case& c : cases) {
        globals.SetGlobal(39, c.global39);
        settings.SetFreeWill(c.setting);
        // Starts from the opposite of the expected flag, so each case needs the update to change
        // it.
        SimulationCore::SetFreeWill(1 - c.expected);
        manager.Update(0.05f);
        EXPECT_EQ(SimulationCore::GetFreeWill(), c.expected) << c.global39 << " " << c.setting;
        EXPECT_EQ(globals.GetGlobal(30), s16(c.expected)) << c.global39 << " " << c.setting;
    }
    // The settings are a local, so the current pointer is cleared before they go out of scope.
    SettingsBlock::SetCurrent(nullptr);
}

TEST_F(InGameModeTest, ALeaveRequestSavesTheLotNumberAndFadesTheLoadingScreenIn)
{
    StartLiveMode();
    gGameFlowFlags.eventRequest[0] = 1;   // leave house
    manager.Update(0.05f);
    // The request is consumed by the update that sees it; from then on leaving carries the state.
    EXPECT_EQ(gGameFlowFlags.eventRequest[0], 0u);
    EXPECT_EQ(inGame->leaving, 1);
    EXPECT_EQ(gTheGameRegistry.GetCurrentLot(), 3);
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_EQ(loading->kind, InGameMode::kLoadingScreenKind);
}

// Quitting takes three steps: the first update starts the loading screen, the next ones wait while
// it fades in, and the one after it covers the screen changes the mode. Unlike a leave request,
// quitRequest stays 1 until that last step.
TEST_F(InGameModeTest, QuittingFadesOutThenReturnsToTheFrontEndWhichExitsTheLot)
{
    StartLiveMode();
    gGameFlow.quitRequest = 1;
    manager.Update(0.05f);
    EXPECT_EQ(inGame->leaving, 1);
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_EQ(loading->kind, InGameMode::kLoadingScreenKind);

    manager.Update(0.05f);                // fading in: the mode waits
    EXPECT_EQ(manager.GetCurrent(), inGame);
    EXPECT_EQ(gGameFlow.quitRequest, 1u);

    ASSERT_TRUE(ShowLoadingScreen());     // covered: back to the front end
    // A leftover dialog result, planted so that the 0 checked below shows it being cleared on the
    // way out.
    gGameFlow.memCardDialogResult = 4;
    manager.Update(0.05f);
    EXPECT_EQ(manager.GetCurrent(), manager.FindMode(FrontEndMode::kId));
    EXPECT_EQ(gGameFlow.popInGameRequest, 1u);
    EXPECT_EQ(gGameFlow.returnedToMenu, 1u);
    EXPECT_EQ(gGameFlow.quitRequest, 0u);
    EXPECT_EQ(gGameFlow.memCardDialogResult, 0);
    // From here on the checks cover what leaving the mode tears down: the flags are back as after
    // construction, the lot level is gone and the simulation is left paused.
    EXPECT_EQ(inGame->leaving, 0);
    EXPECT_EQ(inGame->exited, 1);
    EXPECT_EQ(inGame->initialised, 0);
    EXPECT_EQ(gTheGameRegistry.GetLotLevel(), nullptr);
    EXPECT_EQ(globals.GetGlobal(19), 0);
    EXPECT_NE(globals.IsPaused(), 0u);
    EXPECT_EQ(gTheGameRegistry.GetCurrentModeWord(), FrontEndMode::kId);
}

TEST_F(InGameModeTest, ACountingDownCameraSnapSnapsThePlayersCamerasWhenItRunsOut)
{
    StartLiveMode();
    // Each player's person stands on a tile of its own; a snap puts the camera's focus on it.
    ScopedCameraWorld world;
    world.interactor = true;
    world.havePerson = true;
    world.inPlay = false;
    world.person.tileX = 20.0f;
    world.person.tileY = 9.0f;
    LotCamera first(0), second(1);
    first.ResetControl();
    second.ResetControl();
    first.SetControlMode(0);   // cursor control: the pair's update leaves the focus where the snap put it
    second.SetControlMode(0);
    LotCamera::sPlayerCameras[0] = &first;
    LotCamera::sPlayerCameras[1] = &second;
    // With 2 the first update only counts down to 1 and leaves the focus at 0; the second reaches
    // 0, snaps the focus to the person's tile (20, 9) and clears the running word.
    gGameFlow.cameraSnapCountdown = 2;
    gGameFlow.cameraSnapRunning = 1;
    manager.Update(0.05f);
    EXPECT_FLOAT_EQ(first.GetTarget().focus.x, 0.0f) << "not yet";
    EXPECT_EQ(gGameFlow.arrivalDone, 1u);
    manager.Update(0.05f);
    EXPECT_FLOAT_EQ(first.GetTarget().focus.x, 20.0f) << "snapped";
    EXPECT_FLOAT_EQ(first.GetTarget().focus.y, 9.0f);
    EXPECT_FLOAT_EQ(second.GetTarget().focus.x, 0.0f);   // one player
    EXPECT_EQ(gGameFlow.cameraSnapRunning, 0u);
    // Both cameras went into the camera pair, which updated player 1's once each full frame (and player 2's
    // never: one player).
    EXPECT_EQ(LotCameraPair::Instance()->Get(0), &first);
    EXPECT_EQ(LotCameraPair::Instance()->Get(1), &second);
    // Two full frames with two control changes each make 4; the single yaw shared and the single
    // lot update per frame make the 2 in each of the next checks.
    EXPECT_EQ(world.controlsSet.size(), 4u) << "player 1's control made active, then restored, twice";
    EXPECT_EQ(world.yawsShared.size(), 2u);
    EXPECT_EQ(LotUpdates(), 2u);
}

} // namespace ingamemode_test
