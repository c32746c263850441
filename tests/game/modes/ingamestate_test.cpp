// The in-game state: the menu results of the in-game screens, the pause and catalog, the handheld, the save
// reports, and the two ways out of the lot with their card save.
#include "modes_fixture.h"

#include <memory>

#include "buildbuy/pcttarget.h"
#include "hud/h2dtarget.h"
#include "hud/hudtarget.h"
#include "modes/ingamestate.h"
#include "modes/pausescreens.h"
#include "modes/uiswitches.h"
#include "states/gamestatemachine.h"
#include "memcard/memcardflow.h"
#include "modes/ingamescreens.h"
#include "../support/recording_dialog_screen.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"

namespace ingamestate_test {

using modestest::ModesTest;

// The memory-card machine as far as a test needs it: it takes the pending request and ends the flow.
void EndCardFlow(s32 kind, s32 result)
{
    // Plays both halves of a card flow. With result 0 it only takes the request, so the flow
    // counts as still running; a later call with a result other than 0 ends it. Clearing the
    // request matters because RunToCardSave uses a nonzero request as its sign that the save was
    // asked for.
    MemCardFlow::Mailbox& mailbox = MemCardFlow::GetMailbox();
    mailbox.request = 0;
    mailbox.lastKind = kind;
    mailbox.result = result;
}

// The main machine as far as the in-game state uses it: the menu-result mailbox.
class MailboxMachine : public GameStateMachine {
public:
    MailboxMachine() : GameStateMachine(0, MakeTag('K', 'I', 'N', 'S')) {}
    // A result is pending while it differs from the last acknowledged one, so 0 and 0 at the start
    // mean an empty mailbox. Posting a value that was just acknowledged does not count as new: a
    // test that needs the same number handled again must set both fields to 0 or have another
    // result acknowledged in between.
    bool HasMenuResult() const override { return result != acknowledged; }
    s32  GetMenuResult() const override { return result; }
    // Acknowledging remembers the value instead of clearing it, so result still holds the last
    // post afterwards.
    void AckMenuResult() override { acknowledged = result; }
    void Post(s32 value) { result = value; }
    s32  result = 0;
    s32  acknowledged = 0;
};

// The front end's pause menu and options screen as the in-game state sees them: each keeps its player and
// the save results it was told, and counts itself while it lives.
class RecordingPauseMenu : public PauseMenuScreen {
public:
    // The count goes up here and down in the destructor, so sLive shows whether a menu was really
    // deleted and not just dropped from its slot.
    explicit RecordingPauseMenu(s32 player) : player(player) { ++sLive; }
    ~RecordingPauseMenu() override { --sLive; }
    s32 GetPlayer() const override { return player; }
    static std::unique_ptr<PauseMenuScreen> Make(s32 player)
    {
        // Only menus made through the maker are listed. A menu that a test puts in the slot itself
        // with make_unique raises sLive but leaves no entry here.
        sMadeFor.push_back(player);
        return std::make_unique<RecordingPauseMenu>(player);
    }
    s32 player;
    // SetUp does not reset this count, so a menu that outlives its test also fails the TearDown
    // check of the tests after it.
    static inline s32 sLive = 0;
    static inline std::vector<s32> sMadeFor;
};

class RecordingOptions : public PauseOptionsScreen {
public:
    explicit RecordingOptions(s32 player) : player(player) { ++sLive; }
    ~RecordingOptions() override { --sLive; }
    // Keeps the reports in order, so a test can tell one report from none or from two.
    void SaveDone(s32 result) override { saveResults.push_back(result); }
    static std::unique_ptr<PauseOptionsScreen> Make(s32 player) { return std::make_unique<RecordingOptions>(player); }
    s32 player;
    std::vector<s32> saveResults;
    static inline s32 sLive = 0;
};

// A screen in the further slot, counted while it lives.
class FurtherScreen : public UITarget {
public:
    FurtherScreen() : UITarget("FurtherScreen") { ++sLive; }
    ~FurtherScreen() override { --sLive; }

    static inline s32 sLive = 0;
};

class InGameStateTest : public ModesTest {
protected:
    // Brings the main machine to the point where the in-game state is current, then empties what
    // the tests look at. The order matters: the states must be in the machine before the change,
    // and the clean-up follows the state's first reset so that nothing from it reaches a test.
    void SetUp() override
    {
        ModesTest::SetUp();
        gGameFlow.modeManager = &manager;
        machine.AddState(&state);
        // The two neighbouring states are plain ones with just their ids, so a change or push out
        // of the lot has somewhere to arrive and can be read from CurrentStateId.
        machine.AddState(&createCharacter);
        machine.AddState(&lotLoad);
        machine.ChangeState(InGameState::kId, 0.0f);
        machine.Update(0.0f);                    // the state becomes current and is reset
        MemCardFlow::Reset();
        UIDB::Destroy();
        UIDB::Create();
        dialogs.busy = 0;
        // The steps are static and would carry over from one test to the next. Index 0 counts the
        // way to create-a-character, index 1 the way to another lot.
        InGameState::sLeaveStep[0] = InGameState::sLeaveStep[1] = 0;
        // From here on the pause menus and options screens that the state makes are the recording
        // ones; the static_casts to RecordingOptions in the tests depend on it.
        PauseScreenMakers makers;
        makers.pauseMenu = &RecordingPauseMenu::Make;
        makers.options = &RecordingOptions::Make;
        SetPauseScreenMakers(makers);
        RecordingPauseMenu::sMadeFor.clear();
    }
    void TearDown() override
    {
        // The screens go first, while the machine and the mode fixture still stand. The live
        // counts are read last, once whatever could own a screen has been emptied.
        gGameFlow.screens = InGameScreens();
        InGameState::sLeaveStep[0] = InGameState::sLeaveStep[1] = 0;
        MemCardFlow::Reset();
        dialogs.busy = 0;
        gTheGameRegistry.Live() = GameRegistry::LiveWords();
        ModesTest::TearDown();
        SetPauseScreenMakers(PauseScreenMakers());
        EXPECT_EQ(FurtherScreen::sLive, 0) << "every screen deleted";
        EXPECT_EQ(RecordingPauseMenu::sLive, 0);
        EXPECT_EQ(RecordingOptions::sLive, 0);
    }

    // Posts the result and runs one frame of the main machine.
    void Run(s32 result)
    {
        // A posted result is handled in this same update, but a change of state that it asks for
        // takes effect only in a later one, which is why tests that leave the state update again.
        machine.Post(result);
        machine.Update(0.05f);
    }
    // Also true when nothing was ever posted, so it says something only after a Run or a Post.
    bool Acknowledged() const { return !machine.HasMenuResult(); }
    InGameScreens& Screens() { return gGameFlow.screens; }

    MailboxMachine machine;
    InGameState    state;
    GameState      createCharacter{InGameState::kCreateCharacterState};
    GameState      lotLoad{InGameState::kLotLoadState};
    RecordingDialogScreen dialogs;   // busy while a test says so
};

TEST_F(InGameStateTest, BecomingCurrentMarksTheGameFlowInGameAndShuttingDownDeletesTheHUD)
{
    EXPECT_EQ(gGameFlow.inGameStateActive, 1u);
    gGameFlow.CreateHUD();
    // A value other than 1, so that the check below proves the shutdown wrote the word.
    gGameFlow.memCardDialogWords[1] = 7;
    state.Shutdown();
    EXPECT_EQ(gGameFlow.hud, nullptr);
    EXPECT_EQ(gGameFlow.inGameStateActive, 0u);
    EXPECT_EQ(gGameFlow.memCardDialogWords[1], 1);
}

TEST_F(InGameStateTest, BecomingCurrentClearsTheLotViewWord)
{
    // Set by hand first, since SetUp has already reset the state once and the word could be 0
    // without this reset doing anything.
    gGameFlow.lotView = 1;
    state.Reset();
    EXPECT_EQ(gGameFlow.lotView, 0u);
}

// The live-mode flag (which the walls' cutaway update waits for) follows the in-game mode: clear while the
// mode is not current or its start has not finished, set once live play runs, clear again when the mode
// gives way to the front end and when the state shuts down.
TEST_F(InGameStateTest, TheLiveModeFlagIsSetOnlyWhileLivePlayRuns)
{
    machine.Update(0.05f);
    EXPECT_EQ(gGameFlowFlags.liveMode, 0u) << "no game mode is current";
    manager.SetMode(InGameMode::kId);
    inGame->initialised = 1;                      // hold is still set: the live-mode start is running
    machine.Update(0.05f);
    EXPECT_EQ(gGameFlowFlags.liveMode, 0u) << "the live-mode start holds the mode";
    StartLiveMode();
    machine.Update(0.05f);
    EXPECT_EQ(gGameFlowFlags.liveMode, 1u);
    manager.SetMode(FrontEndMode::kId);
    machine.Update(0.05f);
    EXPECT_EQ(gGameFlowFlags.liveMode, 0u) << "the front end drives the frame";
    // Live play is started again so that the flag is 1 when the state shuts down; without this the
    // last check would pass on the 0 left by the front end.
    StartLiveMode();
    machine.Update(0.05f);
    ASSERT_EQ(gGameFlowFlags.liveMode, 1u);
    state.Shutdown();
    EXPECT_EQ(gGameFlowFlags.liveMode, 0u);
}

TEST_F(InGameStateTest, TheCatalogRunsPausedWithoutAPauseMenuOrPauseMusic)
{
    for (s32 result : {InGameState::kCatalog, InGameState::kCatalogSecond}) {
        // The second pass must start as the first did: with the state's pause flags clear and a
        // new HUD, the pause count is again expected to be exactly 1.
        state.pauseOpen = 0;
        state.gamePausePushed = 0;
        gGameFlow.DeleteHUD();
        ASSERT_NE(gGameFlow.CreateHUD(), nullptr);
        // This menu belongs to player 0 in both passes, yet the second catalog result must give a
        // panel for player 1: the result picks the player here, not the open menu.
        Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(0);
        Screens().memCardSelect = std::make_unique<CardSelectorScreen>();
        // Removes the entry of the previous pass; the menu made just above is not in the list, as
        // it did not come from the maker.
        RecordingPauseMenu::sMadeFor.clear();
        Run(result);
        EXPECT_EQ(RecordingPauseMenu::sMadeFor, std::vector<s32>{result == InGameState::kCatalogSecond ? 1 : 0})
            << "the catalog player's menu made and deleted again";
        EXPECT_TRUE(Acknowledged());
        EXPECT_EQ(Screens().pauseMenu, nullptr) << result;
        EXPECT_EQ(Screens().memCardSelect, nullptr);
        EXPECT_EQ(state.pauseOpen, 1);
        EXPECT_EQ(state.gamePausePushed, 1);
        EXPECT_EQ(H2DTarget::GetPauseCount(), 1) << "the game pause pushed once";
        // The slot is shared by several kinds of panel, so the cast checks that it is the
        // catalogue that was put there; a null result means another kind.
        auto* panel = dynamic_cast<PCTTarget*>(Screens().infoPanel.get());
        ASSERT_NE(panel, nullptr);
        // Mode 2 sets this apart from buy mode, 0, and build mode, 1, which the next test checks
        // on the same class.
        EXPECT_EQ(panel->GetMode(), 2) << "the single placement";
        EXPECT_EQ(panel->GetPlayer(), result == InGameState::kCatalogSecond ? 1u : 0u);
    }
}

TEST_F(InGameStateTest, BuyAndBuildModeOpenTheCatalogueForThePauseMenusPlayerInPlaceOfThePanel)
{
    struct Case {
        s32 result;
        s32 player;
        s32 mode;
    };
    // The cases alternate between buy and build, so each posted result differs from the one
    // acknowledged before it and is handled without resetting the mailbox. Together they show that
    // the player comes from the menu and the mode from the result.
    for (const Case& c : {Case{InGameState::kBuyMode, 1, 0}, Case{InGameState::kBuildMode, 0, 1},
                          Case{InGameState::kBuyMode, 0, 0}}) {
        // Another kind of panel already sits in the slot, so the test sees it replaced and not
        // merely an empty slot filled.
        Screens().infoPanel = std::make_unique<R2LTarget>(0);
        Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(c.player);
        Run(c.result);
        EXPECT_TRUE(Acknowledged());
        EXPECT_EQ(Screens().pauseMenu, nullptr) << "the pause menu goes";
        EXPECT_EQ(RecordingPauseMenu::sLive, 0);
        auto* catalogue = dynamic_cast<PCTTarget*>(Screens().infoPanel.get());
        ASSERT_NE(catalogue, nullptr) << c.result;
        EXPECT_EQ(catalogue->GetMode(), c.mode);
        EXPECT_EQ(catalogue->GetPlayer(), u32(c.player));
        // Build mode has 7 tabs and buy mode 9, so a catalogue with the right mode but the other
        // mode's tabs still fails.
        EXPECT_EQ(catalogue->GetTabCount(), c.mode == 1 ? 7u : 9u);
        EXPECT_EQ(PCTTarget::GetLive(), catalogue) << "the catalogue the grab tool reaches";
    }
    // Deleting the catalogue must also clear the pointer that GetLive hands out, or the grab tool
    // would reach a deleted panel.
    Screens().infoPanel.reset();
    EXPECT_EQ(PCTTarget::GetLive(), nullptr);
}

TEST_F(InGameStateTest, ASaveResultWithItsScreenOpenReportsTheOutcomeInsteadOfASecondScreen)
{
    struct Case {
        s32 result;
        s32 memResult;
        s32 reported;
    };
    // Only a MEM_result of 1 is reported as success: 1 gives 1, while 2 and 0 both give 0. The
    // reported value is compared for the options screen alone; the capture panel ends its save the
    // same way for both values.
    for (const Case& c : {Case{38, 1, 1}, Case{38, 2, 0}, Case{39, 1, 1}, Case{39, 0, 0}}) {
        UIDB::SetInt("MEM_result", c.memResult);
        // Holds just the address, so one variable serves both screen types when the check below
        // asks whether the same object is still in its slot.
        const void* screen = nullptr;
        if (c.result == InGameState::kCameraCapture) {
            Screens().cameraCapture = std::make_unique<E2ETarget>(0);
            Screens().cameraCapture->SetVariable("E2E_Frame_Capture", "");   // a picture taken: a save to end
            ASSERT_EQ(Screens().cameraCapture->PictureTaken(), 1u);
            screen = Screens().cameraCapture.get();
        } else {
            Screens().pauseOptions = std::make_unique<RecordingOptions>(0);
            screen = Screens().pauseOptions.get();
        }
        Screens().memCardSelect = std::make_unique<CardSelectorScreen>();
        Run(c.result);
        EXPECT_TRUE(Acknowledged());
        if (c.result == InGameState::kCameraCapture) {
            EXPECT_EQ(Screens().cameraCapture.get(), screen) << "the same screen";
            EXPECT_EQ(Screens().cameraCapture->PictureTaken(), 0u) << "the save ended whatever its result";
            EXPECT_EQ(Screens().cameraCapture->GetSaveStatus(), 0);
        } else {
            EXPECT_EQ(Screens().pauseOptions.get(), screen) << "the same screen";
            EXPECT_EQ(static_cast<RecordingOptions*>(Screens().pauseOptions.get())->saveResults,
                      (std::vector<s32>{c.reported}));
        }
        EXPECT_EQ(Screens().memCardSelect, nullptr);
        Screens() = InGameScreens();
        // Two cases in a row post the same number. After the first 38 both fields hold 38, and a
        // second 38 would not be pending; with both at 0 it is new again.
        machine.acknowledged = machine.result = 0;
    }
}

TEST_F(InGameStateTest, ASaveResultWithoutItsScreenOpensTheOptionsForThePauseMenusPlayer)
{
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(1);
    // The same result has two meanings, told apart by whether the options screen is open: with it
    // open a save has ended, without it the screen is to be made.
    Run(InGameState::kPauseOptions);
    ASSERT_NE(Screens().pauseOptions, nullptr);
    auto* options = static_cast<RecordingOptions*>(Screens().pauseOptions.get());
    // The player is taken from the menu although the menu is gone by now, so it has to be read
    // before the menu is deleted.
    EXPECT_EQ(options->player, 1);
    EXPECT_EQ(Screens().pauseMenu, nullptr) << "the pause menu goes";
    // Opening the screen must not count as the end of a save, so nothing has been reported to it.
    EXPECT_TRUE(options->saveResults.empty());
}

TEST_F(InGameStateTest, TheCameraResultMakesTheCapturePanelForThePauseMenusPlayerAndThePauseTakesItAway)
{
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(1);
    Run(InGameState::kCameraCapture);
    EXPECT_TRUE(Acknowledged());
    ASSERT_NE(Screens().cameraCapture, nullptr);
    EXPECT_EQ(Screens().cameraCapture->GetPlayer(), 1);
    EXPECT_EQ(Screens().pauseMenu, nullptr) << "the pause menu goes";
    EXPECT_EQ(E2ETarget::Get(), Screens().cameraCapture.get());
    machine.acknowledged = machine.result = 0;
    ASSERT_NE(gGameFlow.CreateHUD(), nullptr);
    Run(InGameState::kPause);
    EXPECT_EQ(Screens().cameraCapture, nullptr) << "back to the pause menu";
    EXPECT_EQ(E2ETarget::Get(), nullptr);
}

TEST_F(InGameStateTest, ThePauseWaitsUnacknowledgedWhileScreen44IsOpen)
{
    auto screens = std::make_unique<UIScreenManager>();
    ASSERT_NE(gGameFlow.CreateHUD(), nullptr);
    ASSERT_EQ(screens->LoadScreen(44, 0), 1u);
    // Two frames, to show that the result stays pending for as long as the screen is open and is
    // not dropped after one refusal.
    Run(InGameState::kPause);
    Run(InGameState::kPause);
    EXPECT_FALSE(Acknowledged());
    EXPECT_EQ(Screens().pauseMenu, nullptr);
    EXPECT_EQ(state.pauseOpen, 0);

    // Unloading only begins here. The screen counts as open until the movie reports it unloaded
    // through the variable set further down, so the pause still has to wait.
    screens->UnloadScreen(44);
    Run(InGameState::kPause);
    EXPECT_FALSE(Acknowledged()) << "still there while the movie takes it away";
    screens->SetVariable("USM_screen_unloaded", "PAZ");
    Screens().progress = std::make_unique<PRGTarget>(0);
    // A bare update is enough: the pause was never acknowledged, so it is still in the mailbox and
    // needs no new post.
    machine.Update(0.05f);
    EXPECT_TRUE(Acknowledged());
    ASSERT_NE(Screens().pauseMenu, nullptr);
    ASSERT_NE(gH2DTarget, nullptr);
    EXPECT_EQ(Screens().pauseMenu->GetPlayer(), gH2DTarget->GetPausePlayer()) << "the player who paused";
    EXPECT_EQ(Screens().progress, nullptr);
    EXPECT_EQ(state.pauseOpen, 1);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1) << "the game pause pushed once";
    // Pausing sets this to 0 and resuming sets it back to 1, as the resume test checks.
    EXPECT_EQ(UIDB::GetInt(InGameState::kAnalogNavigation), 0);
}

TEST_F(InGameStateTest, WithoutAHUDThePauseMenuIsPlayerOnes)
{
    ASSERT_EQ(gH2DTarget, nullptr);
    Run(InGameState::kPause);
    EXPECT_TRUE(Acknowledged());
    ASSERT_NE(Screens().pauseMenu, nullptr);
    EXPECT_EQ(Screens().pauseMenu->GetPlayer(), 0);
    EXPECT_EQ(state.pauseOpen, 1);
}

TEST_F(InGameStateTest, ResumingInAOnePlayerGameTouchesOnlyPlayerOnesTool)
{
    ASSERT_NE(interactor_tools::Activate(1, kInteractorWall), nullptr);   // player 2 would keep it anyway
    // The flag decides which tool is asked for on resuming: 1 leads to kind 1, the character tool,
    // and 0 to kind 0, the direct tool. Both players have it set here, so the single request below
    // comes from the number of players and not from the flags.
    state.toolFlags[0] = 1;
    state.toolFlags[1] = 1;
    state.pauseOpen = 1;
    state.gamePausePushed = 1;
    HUDTarget* hud = gGameFlow.CreateHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetHost(), nullptr);
    // Brings the count to 1 to match gamePausePushed, so that the one pop on resuming returns it
    // to 0.
    H2DTarget::PushGamePause(1);                        // the pause the state pushed
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(0);
    Screens().pda = PDATarget::Create();
    InteractorManager::Instance()->Update(0.0f);        // the shell has parked the player's tool
    hud->GetHost()->firePending = 1;

    Run(InGameState::kResume);
    EXPECT_TRUE(Acknowledged());
    ASSERT_EQ(interactor_tools::PendingRequests().size(), 1u);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].player, 0);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].kind, 1) << "the character tool: it was not the direct tool at the pause";
    EXPECT_EQ(state.pauseOpen, 0);
    EXPECT_EQ(state.gamePausePushed, 0);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0) << "the state's pause popped";
    EXPECT_EQ(Screens().pauseMenu, nullptr);
    EXPECT_EQ(Screens().pda, nullptr);
    EXPECT_EQ(gGameFlow.hud, hud);
    EXPECT_EQ(UIDB::GetInt(InGameState::kAnalogNavigation), 1);
    EXPECT_EQ(hud->GetHost()->firePending, 0) << "cleared; the fire it starts needs a lot (the shell's tests)";
    // The tool was activated outside the fixture's own objects, so the test puts it away itself.
    interactor_tools::Deactivate(1);
}

TEST_F(InGameStateTest, ResumingLeavesAPlayersToolInPlaceAndSwitchesBothInATwoPlayerGame)
{
    gGameFlowFlags.twoPlayer = 1;
    // Player 0 already has an active tool, so the resume asks for none there; player 1 has none
    // and gets the only request.
    ASSERT_NE(interactor_tools::Activate(0, kInteractorGrab), nullptr);
    state.toolFlags[1] = 0;
    Run(InGameState::kResume);
    ASSERT_EQ(interactor_tools::PendingRequests().size(), 1u);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].player, 1);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].kind, 0) << "the direct tool";
    interactor_tools::Deactivate(0);
}

TEST_F(InGameStateTest, TheHandheldOpensItsApplicationOrClosesTheCardDialogFirst)
{
    // With the card dialog open, the result is spent on closing it: it is acknowledged, yet no
    // handheld appears. The next result finds no dialog and opens the shell.
    Screens().memCardSelect = std::make_unique<CardSelectorScreen>();
    Run(14);
    EXPECT_TRUE(Acknowledged());
    EXPECT_EQ(Screens().memCardSelect, nullptr);
    EXPECT_EQ(Screens().pda, nullptr);

    Run(15);
    ASSERT_NE(Screens().pda, nullptr);
    EXPECT_NE(Screens().pda->GetApplication(0, PDATarget::kSkinsSlot), nullptr) << "the skins application";
    // Kept to show that the following result reuses this shell and only swaps its application:
    // skins goes, ringtones comes.
    PDATarget* shell = Screens().pda.get();
    Run(16);
    EXPECT_TRUE(Acknowledged());
    EXPECT_EQ(Screens().pda.get(), shell) << "one shell";
    EXPECT_EQ(shell->GetApplication(0, PDATarget::kSkinsSlot), nullptr);
    EXPECT_NE(shell->GetApplication(0, PDATarget::kRingtones), nullptr);
    Screens().pda.reset();
}

TEST_F(InGameStateTest, AResultNotInTheTableStaysInTheMailbox)
{
    // Here 44 is a menu result; it has nothing to do with the screen number 44 of the pause test.
    // A result without an entry is neither acknowledged nor dropped, even after a second frame.
    Run(44);
    Run(44);
    EXPECT_FALSE(Acknowledged());
}

TEST_F(InGameStateTest, QuittingClosesTheScreensAndRequestsTheQuit)
{
    gGameFlow.CreateHUD();
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(0);
    Screens().pauseOptions = std::make_unique<RecordingOptions>(0);
    Screens().further = std::make_unique<FurtherScreen>();
    Run(InGameState::kQuit);
    EXPECT_TRUE(Acknowledged());
    EXPECT_EQ(gGameFlow.quitRequest, 1u);
    EXPECT_EQ(gGameFlow.hud, nullptr);
    EXPECT_EQ(Screens().pauseMenu, nullptr);
    EXPECT_EQ(Screens().pauseOptions, nullptr);
    EXPECT_EQ(Screens().further, nullptr);
}

TEST_F(InGameStateTest, SubScreensAreMadeForThePauseMenusPlayerAndReplaceEachOther)
{
    ASSERT_NE(gGameFlow.CreateHUD(), nullptr);
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(1);
    // The menu is both the source of the player and the first thing to go, so a sub-screen opened
    // straight after this one finds no menu and falls back to player 0.
    Run(InGameState::kWantsAndFears);
    ASSERT_NE(Screens().wantsAndFears, nullptr);
    EXPECT_EQ(Screens().wantsAndFears->GetPlayer(), 1);
    EXPECT_EQ(Screens().pauseMenu, nullptr) << "the pause menu goes first";
    Run(InGameState::kRelationships);
    ASSERT_NE(Screens().infoPanel, nullptr);
    EXPECT_EQ(dynamic_cast<R2LTarget&>(*Screens().infoPanel).GetPlayer(), 0) << "no pause menu any more: player one";
    // Each pause sub-screen is for the menu's player.
    struct Case {
        s32 flow;
        s32 (*player)();
    };
    // The functions read the screens when they are called, after the flow has run, and so see the
    // new panel. The casts are to references: a panel of the wrong type throws and fails the test
    // instead of giving a null pointer.
    const Case cases[] = {
        {InGameState::kProgress, [] { return gGameFlow.screens.progress->GetPlayer(); }},
        {InGameState::kInfoPanel,
         [] { return dynamic_cast<CSPTarget&>(*gGameFlow.screens.infoPanel).GetPlayer(); }},
        {InGameState::kRelationships,
         [] { return dynamic_cast<R2LTarget&>(*gGameFlow.screens.infoPanel).GetPlayer(); }},
        {InGameState::kWantsAndFears, [] { return gGameFlow.screens.wantsAndFears->GetPlayer(); }},
    };
    for (const Case& c : cases) {
        // The previous flow deleted the menu, so each pass needs a new one. It is for player 1
        // because 0 is also the answer without a menu and would prove nothing.
        Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(1);
        Run(c.flow);
        EXPECT_EQ(Screens().pauseMenu, nullptr) << c.flow;
        EXPECT_EQ(c.player(), 1) << c.flow;
    }
    // The career and relationships panels share one slot, the career panel opening on its first tab; a
    // panel made again over one of its kind still serves its names.
    Screens().pauseMenu = std::make_unique<RecordingPauseMenu>(0);
    Run(InGameState::kInfoPanel);
    EXPECT_EQ(dynamic_cast<CSPTarget&>(*Screens().infoPanel).GetTab(), 0);
    Run(InGameState::kInfoPanel);
    ASSERT_NE(UIGetVariableHandlers()->Find("CSP_exists"), nullptr);
    EXPECT_EQ(UIGetVariableHandlers()->Find("CSP_exists")->object, static_cast<void*>(Screens().infoPanel.get()));
}

TEST_F(InGameStateTest, ThePopInGameRequestPopsTheMainMachineWithTwo)
{
    // A machine of its own, with the in-game state pushed on top of another, because a pop needs a
    // state below to return to; the fixture's machine reaches the in-game state by a plain change.
    GameStateMachine main(0, GameStateMachine::MakeTag('K', 'I', 'N', 'S'));
    InGameState inGameState;
    GameState menu(7);
    main.AddState(&menu);
    main.AddState(&inGameState);
    main.ChangeState(7, 0.0f);
    main.Update(0.05f);
    main.PushState(InGameState::kId);
    main.Update(0.05f);
    ASSERT_EQ(main.CurrentStateId(), InGameState::kId);
    gGameFlow.popInGameRequest = 1;
    // This update uses up the request and asks for the pop; the state is left only in the next
    // one.
    main.Update(0.05f);
    EXPECT_EQ(gGameFlow.popInGameRequest, 0u);
    main.Update(0.05f);
    EXPECT_EQ(main.CurrentStateId(), 7);
    EXPECT_EQ(menu.GetPoppedValue(), 2);
}

TEST_F(InGameStateTest, TheValueCreateACharacterHandsBackIsDiscarded)
{
    machine.PushState(InGameState::kCreateCharacterState);
    machine.Update(0.05f);
    ASSERT_EQ(machine.CurrentStateId(), InGameState::kCreateCharacterState);
    // Hands back 7, a value other than 0, so that the 0 read at the end shows it was taken away.
    createCharacter.PopState(7);
    machine.Update(0.05f);
    EXPECT_EQ(machine.CurrentStateId(), InGameState::kId);
    EXPECT_EQ(machine.GetPoppedValue(), 0) << "the value create-a-character handed back is discarded";
}

TEST_F(InGameStateTest, TheTransitionStepIsTheArrivalCamerasStep)
{
    EXPECT_EQ(InGameStateLink::Get(), &state);
    // The step is written straight into the mode, so the link must read it from there at the time
    // of the call; a copy kept from earlier would miss the change to 0 below.
    inGame->sequenceStep = 4;
    EXPECT_EQ(InGameStateLink::Get()->GetTransitionStep(), 4u);
    inGame->sequenceStep = 0;
    EXPECT_EQ(InGameStateLink::Get()->GetTransitionStep(), 0u);
}

// ---- Leaving the lot ----------------------------------------------------------------------------------

class LeaveLotTest : public InGameStateTest {
protected:
    void SetUp() override
    {
        // The base must come first, since live play needs the mode manager and states that it sets
        // up. The simulation is then resumed and both switches turned on, so that finding them
        // paused and off later is the work of leaving the lot.
        InGameStateTest::SetUp();
        StartLiveMode();
        globals.Resume();
        gUIUpdateSwitch = gUIRenderSwitch = true;
    }
    void TearDown() override
    {
        // These switches are global and leaving for another lot turns them off, so they are turned
        // on again for the tests that follow.
        gUIUpdateSwitch = gUIRenderSwitch = true;
        gTheGameRegistry.DestroyLotLevel();
        InGameStateTest::TearDown();
    }
    // Frames until the loading screen is up and the card save has been asked for.
    void RunToCardSave(s32 result)
    {
        machine.Post(result);
        // Stops at the first frame that asks for the save. The limit of 100 frames, 5 seconds at
        // 0.05 each, keeps a stuck sequence from hanging the run; the assertion after the loop
        // then fails. The loading screen is updated by hand because the sequence waits for it to
        // come up.
        for (int frame = 0; frame < 100 && MemCardFlow::GetMailbox().request == 0; ++frame) {
            machine.Update(0.05f);
            loading->Update(ESystem::sFrameTime);
        }
        ASSERT_EQ(MemCardFlow::GetMailbox().request, 5);
        EndCardFlow(5, 0);                                     // taken: the save runs
    }
};

TEST_F(LeaveLotTest, AnotherLotSavesTheCardThenChangesToTheLotLoad)
{
    gGameFlow.CreateHUD();
    RunToCardSave(InGameState::kToOtherLot);
    EXPECT_EQ(gGameFlow.hud, nullptr);
    EXPECT_NE(globals.IsPaused(), 0u);
    EXPECT_FALSE(gUIUpdateSwitch);
    EXPECT_FALSE(gUIRenderSwitch);
    machine.Update(0.05f);
    EXPECT_FALSE(Acknowledged()) << "the save runs";
    // Result 1 is a save that succeeded. The updates after it finish the sequence and acknowledge
    // the result, and one more makes the requested state current.
    EndCardFlow(5, 1);
    machine.Update(0.05f);
    machine.Update(0.05f);
    EXPECT_TRUE(Acknowledged());
    machine.Update(0.05f);                                    // the change takes effect
    EXPECT_EQ(machine.CurrentStateId(), InGameState::kLotLoadState);
    EXPECT_EQ(manager.GetCurrent()->id, FrontEndMode::kId);
    EXPECT_EQ(InGameState::sLeaveStep[1], 0);
}

TEST_F(LeaveLotTest, AFailedCardSaveStillLeavesTheLotForCreateACharacter)
{
    RunToCardSave(InGameState::kToCreateCharacter);
    // Result 2 is the failed save; the sequence goes on as it does after a good one. This way out
    // pushes create-a-character instead of changing to it, so the in-game state stays underneath
    // to return to.
    EndCardFlow(5, 2);
    machine.Update(0.05f);
    machine.Update(0.05f);
    EXPECT_TRUE(Acknowledged());
    machine.Update(0.05f);                                    // the push takes effect
    EXPECT_EQ(machine.CurrentStateId(), InGameState::kCreateCharacterState);
    EXPECT_EQ(UIDB::GetInt(InGameState::kAnalogNavigation), 0);
    EXPECT_EQ(gGameFlowFlags.liveMode, 0u) << "live play ended with the lot, though this state stays below";
}

TEST_F(LeaveLotTest, ASaveCutShortByAQuitLeavesTheLotToTheQuit)
{
    RunToCardSave(InGameState::kToOtherLot);
    // Result 3 is the save ended by a quit. The menu result is acknowledged and the step returns
    // to 0, but no change of state follows and the in-game mode stays current.
    EndCardFlow(5, 3);
    machine.Update(0.05f);
    machine.Update(0.05f);
    EXPECT_TRUE(Acknowledged());
    EXPECT_EQ(machine.CurrentStateId(), InGameState::kId);
    EXPECT_EQ(manager.GetCurrent()->id, InGameMode::kId) << "the lot is not torn down here";
    EXPECT_EQ(InGameState::sLeaveStep[1], 0);
}

TEST_F(LeaveLotTest, ADialogHoldsTheSequenceAfterTheHUDIsGoneAndTheSimulationPaused)
{
    gGameFlow.CreateHUD();
    dialogs.busy = 1;
    // The same result is posted in three frames and stays pending throughout. The sequence gets as
    // far as step 1, with the HUD deleted and the simulation paused, and waits there until the
    // dialog is gone.
    for (int frame = 0; frame < 3; ++frame)
        Run(InGameState::kToCreateCharacter);
    EXPECT_EQ(InGameState::sLeaveStep[0], 1);
    EXPECT_EQ(gGameFlow.hud, nullptr);
    EXPECT_NE(globals.IsPaused(), 0u);
    EXPECT_FALSE(LoadingScreen::IsActive());
    dialogs.busy = 0;
    // One frame without the dialog is enough to reach step 2, where the loading screen goes up.
    machine.Update(0.05f);
    EXPECT_EQ(InGameState::sLeaveStep[0], 2);
    EXPECT_TRUE(LoadingScreen::IsActive());
}

} // namespace ingamestate_test

namespace ingamestate_test_options {

using ingamestate_test::InGameStateTest;

// The options flow makes the handheld's options screen once; going back to the pause menu deletes it.
TEST_F(InGameStateTest, TheOptionsFlowMakesOneOptionsScreenAndThePauseMenuDeletesIt)
{
    Run(InGameState::kHandheldOptions);
    EXPECT_TRUE(Acknowledged());
    ASSERT_NE(Screens().pdaOptions, nullptr);
    // Keeps the address of the first screen, so the later check compares objects and not just
    // whether the slot is filled.
    const OPTTarget* options = Screens().pdaOptions.get();
    EXPECT_STREQ(options->GetName(), "OPTTarget");
    Run(InGameState::kHandheldOptions);
    EXPECT_EQ(Screens().pdaOptions.get(), options) << "the same screen";
    Run(InGameState::kPause);
    EXPECT_EQ(Screens().pdaOptions, nullptr);
}

} // namespace ingamestate_test_options
