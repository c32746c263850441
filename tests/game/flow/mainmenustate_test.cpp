// The main menu: the entry's simulator start-up (skipped once the simulator runs), the menu's results
// (leaving for the pre-game behind a loading screen, the credits), and the scene's day clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "flow/mainmenuscene.h"
#include "flow/mainmenustate.h"
#include "flow/maingamestatemachine.h"
#include "flow_fixture.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "pda/pdastaterecord.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_timeofday.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/resourceblob.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "modes/gameflowshared.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidb.h"

namespace mainmenustate_test {

using flowtest::FlowTest;

// A resident resource of the id in the set (what a completed load leaves).
template <typename Resource> Resource* MakeResident(EResourceSet& set, u32 id)
{
    // A set the test environment never initialised has no table room yet.
    set.GetTable().Reserve(32);
    auto* resource = new Resource();
    resource->SetId(id);
    // The id is given both to the resource and to its entry in the set. From here on the set
    // reports it as loaded, with no load having run.
    set.AddResource(resource, id);
    return resource;
}

// The "levels" set as the scene finds it by name; the test enters the levels itself.
class TestLevelSet : public EResourceSet {
public:
    TestLevelSet() : EResourceSet("levels")
    {
        GetTable().Reserve(8);
        mInitialised = 1;   // started, as the game starts the set of levels
    }
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

// A plain machine drives the entry state alone, without the main machine's other states. Whether
// the simulator counts as running is decided by the global room manager, so the tests create it to
// stand for a visit after live play.
class EnterMainMenuTest : public FlowTest {
protected:
    void TearDown() override
    {
        // Shutdown keeps the states registered, which is why they are deleted in a step of their
        // own. The entry state goes before the data sets are evicted.
        machine.Shutdown();
        machine.DeleteAllStates();
        DestroyRoomManager();
        for (EResource* resource : entered)
            flowtest::Evict(gDatasetSet, resource);
        flowtest::ForgetTable(gDatasetSet);
        FlowTest::TearDown();
    }
    // Frames until the state's step reaches 4 (or 20 frames).
    void RunToStep4()
    {
        // The limit keeps a stuck state from hanging the test. The loop also ends quietly after 20
        // frames, so the caller has to check the step itself.
        for (int i = 0; i < 20 && entry->step != 4; ++i)
            machine.Update(0.02f);
    }
    GameStateMachine machine{-1, GameStateMachine::MakeTag('T', 'E', 'S', 'T')};
    EnterMainMenuState* entry = nullptr;
    std::vector<EResource*> entered;   // what the test made resident
};

TEST_F(EnterMainMenuTest, TheSimulatorIsStartedOnTheFirstVisitAndNotAgainWhileItRuns)
{
    // With the data set already resident, the state's wait for it ends by itself and no real load
    // is needed.
    entered.push_back(MakeResident<EResource>(gDatasetSet, EnterMainMenuState::kDataSet));
    ASSERT_TRUE(gDatasetSet.IsLoaded(EnterMainMenuState::kDataSet));

    entry = new EnterMainMenuState();
    machine.AddState(entry);
    machine.ChangeState(6, 0.0f);
    // The room manager is global, so this makes sure that no earlier test left one behind to hide
    // the first start.
    ASSERT_EQ(gRoomManager, nullptr);
    RunToStep4();
    ASSERT_EQ(entry->step, 4);
    EXPECT_TRUE(entry->PostedSimulatorStart()) << "no room manager: the simulator is started";

    // Back from live play: the room manager exists.
    CreateRoomManager();
    // The same state object is entered a second time. Both its step and its record of having
    // posted the start must therefore be set afresh on entry, or the flag from the first visit
    // would still be true.
    machine.Shutdown();
    machine.ChangeState(6, 0.0f);
    machine.Update(0.02f);
    EXPECT_EQ(entry->step, 4) << "straight on to step 4";
    EXPECT_FALSE(entry->PostedSimulatorStart());
}

TEST_F(EnterMainMenuTest, TheMenuFollowsOnceItsDataSetIsLoadedWhichIsThenReleasedAndTheMenuMusicStarts)
{
    const u32 menuSet = EResourceNameToId(EnterMainMenuState::kMenuDataSet);
    entered.push_back(MakeResident<EResource>(gDatasetSet, EnterMainMenuState::kDataSet));
    // With a room manager present the simulator's start-up is skipped, and the test can look at
    // the wait for the menu's data set alone.
    CreateRoomManager();
    RecordingSoundController sound;
    SoundController* previousSound = gSoundController;
    gSoundController = &sound;
    entry = new EnterMainMenuState();
    machine.AddState(entry);
    auto* menu = new GameState(7);
    machine.AddState(menu);
    machine.ChangeState(6, 0.0f);
    // More frames than the steps need, so that the state is seen to stay at step 5 while the
    // menu's data set is missing. The volume is already set during this wait, but no music mode
    // has been chosen.
    for (int i = 0; i < 10; ++i)
        machine.Update(0.02f);
    EXPECT_EQ(entry->step, 5) << "waiting for the menu's data set";
    EXPECT_EQ(machine.CurrentStateId(), 6);
    EXPECT_EQ(sound.musicVolume, SettingsBlock::CurrentMusicVolume()) << "sound is on";
    EXPECT_TRUE(sound.musicModes.empty());

    entered.push_back(MakeResident<EResource>(gDatasetSet, menuSet));
    // This update finds the data set, starts the music and asks for state 7. The change itself is
    // applied by the next update, so the current state is checked only after that one.
    machine.Update(0.02f);
    EXPECT_TRUE(entry->Restarted());
    ASSERT_EQ(sound.musicModes.size(), 1u);
    EXPECT_EQ(sound.musicModes[0], EnterMainMenuState::kMenuMusicMode);
    machine.Update(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 7);
    gSoundController = previousSound;
}

// A loading-screen machine at a frame time of 0.05 s.
class WithLoadingScreen : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The frame time is global, so the old value is kept here and put back in TearDown for the
        // tests that follow.
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 0.05f;
        loading.Startup();
    }
    void TearDown() override
    {
        loading.Shutdown();
        loading.DeleteAllStates();
        EFrameClock::sFrameTime = savedFrameTime;
        FlowTest::TearDown();
    }
    LoadingScreenStateMachine loading;
    f32                       savedFrameTime = 0.0f;
};

// The main machine at the main menu, with a loading-screen machine and the menu's mailbox.
class MainMenuTest : public WithLoadingScreen {
protected:
    void SetUp() override
    {
        // The loading-screen machine must run before the menu is entered, because the new scene
        // asks for a loading screen while its level is missing.
        WithLoadingScreen::SetUp();
        machine.Startup();
        // Replaces the change to the notice that start-up requested. Nothing has been applied yet,
        // so the frame below enters the menu directly.
        machine.ChangeState(MainGameStateMachine::kMainMenu, 0.0f);
        Frame();
    }
    void TearDown() override
    {
        // The main machine goes first, and the menu's scene with it, while the loading-screen
        // machine the scene makes requests of still exists.
        machine.Shutdown();
        WithLoadingScreen::TearDown();
    }
    void Frame()
    {
        // The loading screen moves first, so the menu sees its state of the same frame. A request
        // the menu makes is picked up one frame later, which is why a test can still find it
        // standing as requested after Frame.
        loading.Update(0.05f);
        machine.Update(0.05f);
    }
    // Writes the code without going through a flow name. The mailbox must exist, which it does
    // after SetUp's frame, and the code must differ from the last one acknowledged or the menu
    // will not see it.
    void Post(s32 code) { machine.GetMenuTarget()->request = code; }

    MainGameStateMachine machine;
};

TEST_F(MainMenuTest, BootCheckAcceptWaitsForALoadingScreenThenLeavesForThePreGameWithoutTheScene)
{
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    ASSERT_NE(gMainMenuScene, nullptr);
    ASSERT_NE(GameFlow::Get().mainMenuScreen, nullptr);
    // The scene asked for a loading screen while its level is missing; let that one go first.
    LoadingScreen::Cancel();
    ASSERT_FALSE(LoadingScreen::IsActive());

    // The starting value matters: the accepted boot check must turn this 0 into 1 by the end of
    // the test.
    ASSERT_EQ(GameFlow::Get().loadChoice, 0);
    gGameFlowFlags.houseOwnClock = 1;   // a game loaded before, not played
    Post(FlowGotoTarget::kMainMenuBootCheckAccept);
    Frame();
    EXPECT_EQ(gGameFlowFlags.houseOwnClock, 0u) << "the new game's house keeps the running clock";
    EXPECT_TRUE(loading.IsRequested()) << "no loading screen: one is requested";
    EXPECT_EQ(loading.kind, 1) << "of the kind the menu asks for";
    EXPECT_TRUE(machine.HasMenuResult()) << "the result stays pending";
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    int frames = 0;
    // Bounded at 100 frames, or 5 seconds at 0.05 s each, so a loading screen that never appears
    // fails the check below and does not hang the run. Until it is shown the result must stay
    // unacknowledged and the scene alive, as the menu still needs both.
    while (!LoadingScreen::IsShown() && frames < 100) {
        EXPECT_TRUE(machine.HasMenuResult());
        EXPECT_NE(gMainMenuScene, nullptr);
        Frame();
        ++frames;
    }
    ASSERT_TRUE(LoadingScreen::IsShown());
    // Two frames leave room for two steps: the menu acknowledges the result and asks for the
    // pre-game, and the machine applies that change at its next update.
    Frame();
    Frame();
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kPreGame);
    EXPECT_EQ(gMainMenuScene, nullptr) << "leaving for the pre-game deletes the scene";
    EXPECT_EQ(GameFlow::Get().mainMenuScreen, nullptr);
    EXPECT_TRUE(GameFlow::Get().menuLeft);
    EXPECT_EQ(GameFlow::Get().loadChoice, 1) << "the new game's pre-game state loads the default neighbourhood";
}

TEST_F(MainMenuTest, TheCreditsKeepTheSceneAndTheirEndResetsTheMenu)
{
    MainMenuScene* scene = gMainMenuScene;
    ASSERT_NE(scene, nullptr);
    Post(FlowGotoTarget::kCredits);
    Frame();
    // The first frame lets the menu handle the result, the second applies the change it asked for.
    // The menu is saved beneath the new state and not left for good, which is why its scene
    // survives.
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kWaitMenuResult);
    EXPECT_EQ(gMainMenuScene, scene) << "the credits keep the scene";
    EXPECT_EQ(machine.GetSavedCount(), 1u);

    // The main menu's code ends the wait, and the saved menu comes back. Finding the same scene
    // pointer afterwards shows that the reset reuses the scene and does not build a second one.
    Post(FlowGotoTarget::kMainMenu);
    Frame();
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    EXPECT_EQ(machine.GetSavedCount(), 0u);
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(gMainMenuScene, scene);
    EXPECT_TRUE(gMainMenuScene->visible);
}

TEST_F(MainMenuTest, TheLoadDialogsAnswerGoesToTheMenuScreenAndClosesTheDialog)
{
    // The UI database the handheld state is loaded into, for this test only.
    struct Database {
        // Local guards like this one also clean up when an ASSERT leaves the test early, so
        // neither the database nor the maker below reaches the next test.
        Database() { UIDB::Create(); }
        ~Database() { UIDB::Destroy(); }
    } database;
    struct Maker {
        // The plus sign turns the lambda into a plain function pointer, which works only because
        // it captures nothing.
        Maker() { SetCardSelectorMaker(+[] { return std::make_unique<CardSelectorScreen>(); }); }
        ~Maker() { SetCardSelectorMaker(nullptr); }
    } maker;
    Post(MainMenuState::kSlotSelect);
    // One frame is enough here: the dialog opens within the menu state, so there is no state
    // change to wait for.
    Frame();
    ASSERT_NE(gGameFlow.screens.memCardSelect, nullptr) << "the dialog every state shares";
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 0) << "opened from the main menu";
    ASSERT_NE(gMainMenuScene, nullptr);
    EXPECT_FALSE(gMainMenuScene->visible) << "hidden behind the dialog";
    // The loaded record's handheld state (player 0's, little-endian) goes to both players.
    PDAStateRecord::Init();
    u8* record = PDAStateRecord::ReadBuffer(0);
    ASSERT_NE(record, nullptr);
    // Read with the lowest byte first, D2 67 10 90 is 0x901067D2. Its top bit is set, so the
    // database's int is negative, and the checks below cast to u32 before comparing.
    const u8 ringtone[4] = {0xD2, 0x67, 0x10, 0x90};
    std::copy(ringtone, ringtone + 4, record + PDAStateRecord::kRingtoneOffset);
    record[PDAStateRecord::kSkinOffset] = 11;
    // Cleared so that the 1 seen after the load can only come from accepting it. It is cleared
    // again below to show that a cancel does not set it.
    gGameFlowFlags.houseOwnClock = 0;
    Post(FlowGotoTarget::kMainMenuLoadAccept);
    Frame();
    EXPECT_EQ(gGameFlowFlags.houseOwnClock, 1u) << "the loaded house comes back at the time it was saved";
    gGameFlowFlags.houseOwnClock = 0;
    EXPECT_EQ(u32(UIDB::GetInt("P1RingtoneSample")), 0x901067D2u);
    EXPECT_EQ(u32(UIDB::GetInt("P2RingtoneSample")), 0x901067D2u);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 11);
    EXPECT_EQ(UIDB::GetInt("PDA_skinP2"), 11);
    // A marker that differs from the record's value: if the cancelled load copied the record
    // again, the 5 would be gone.
    UIDB::SetInt("P1RingtoneSample", 5);
    EXPECT_EQ(gGameFlow.screens.memCardSelect, nullptr);
    auto* menu = dynamic_cast<flowtest::RecordedMainMenu*>(GameFlow::Get().mainMenuScreen.get());
    ASSERT_NE(menu, nullptr);
    // The screen is told 1 for an accepted load and 0 for a cancelled one. The cancel below
    // arrives with the dialog already closed and is still passed on.
    ASSERT_EQ(menu->outcomes.size(), 1u);
    EXPECT_EQ(menu->outcomes[0], 1);
    EXPECT_TRUE(gMainMenuScene->visible);
    Post(FlowGotoTarget::kMainMenuLoadCancel);
    Frame();
    ASSERT_EQ(menu->outcomes.size(), 2u);
    EXPECT_EQ(menu->outcomes[1], 0);
    EXPECT_EQ(UIDB::GetInt("P1RingtoneSample"), 5) << "a cancelled load leaves the settings";
    EXPECT_EQ(gGameFlowFlags.houseOwnClock, 0u) << "and the clock";
}

TEST_F(MainMenuTest, APopOtherThanOneSendsTheMenuBackToItsEntryAndOneResetsIt)
{
    GameState* menu = machine.GetCurrentState();
    ASSERT_NE(menu, nullptr);
    // Taken away so that a screen found after the frame must have been made by the reset.
    GameFlow::Get().mainMenuScreen.reset();
    // Stands for a state above the menu ending with this value. The menu resets itself on 1 within
    // the same frame and stays current, and it sets the value back to 0 so that the next frame
    // does not reset it again.
    machine.SetPoppedValue(1);
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    EXPECT_NE(GameFlow::Get().mainMenuScreen, nullptr) << "the reset made the menu's screen again";
    EXPECT_EQ(machine.GetPoppedValue(), 0);

    // Any value other than 1 and 0 is meant to lead back to the entry; 2 serves as the example.
    // That is a real state change, so it takes one frame to ask for it and another to apply it.
    machine.SetPoppedValue(2);
    Frame();
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kEnterMainMenu);
    EXPECT_EQ(gMainMenuScene, nullptr) << "the menu's shutdown deletes its scene";
    EXPECT_EQ(GameFlow::Get().mainMenuScreen, nullptr);
}

TEST_F(MainMenuTest, EveryResetStartsTheMenuAfreshFromWhatTheLastVisitLeft)
{
    // A neighbourhood file with the chunks of two houses loaded, and each house's own record.
    NghResFile file;
    NghResFile* const previousFile = gNghResFile;
    gNghResFile = &file;
    // A buffer of one character gives the chunks an empty name; they are looked up by type and id.
    char none[1];
    FixedString name(none, 1);
    for (u32 house : {3u, 12u}) {
        // The file adds and finds chunks for the house selected last, so the house has to be
        // chosen before each use, here and again in the checks at the end.
        file.SetCurrentHouse(house);
        // Each house gets one chunk that the reset must drop and one SIMI record that must survive
        // it. Two houses are used so that clearing only the current one, house 12 after this loop,
        // would leave house 3 loaded and fail.
        file.AddResource(NewResourceBlob(4), MakeResType("Arry"), 8, name, 0);
        file.AddResource(NewResourceBlob(4), MakeResType("SIMI"), 1, name, 0);
        ASSERT_TRUE(file.IsHouseLoaded(house));
    }
    // What a two-player game and a card dialog leave behind.
    GameFlow& flow = GameFlow::Get();
    gGameFlow.memCardDialogResult = 5;
    // The reset does not simply zero these words: the first becomes 0 and the next two become 1.
    // Seven is neither, so a word that was passed over would show.
    for (s32& word : gGameFlow.memCardDialogWords)
        word = 7;
    // Every value set here differs from what the reset should leave, so each check below proves a
    // write. The active player, for one, goes from 1 to -1, not to 0.
    flow.SetActivePlayer(1);
    flow.SetTwoPlayerGame(true);
    gGameFlow.secondPlayer = 1;
    flow.gameKind = 4;

    machine.SetPoppedValue(1);
    Frame();
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    EXPECT_EQ(gGameFlow.memCardDialogResult, 0);
    EXPECT_EQ(gGameFlow.memCardDialogWords[0], 0);
    EXPECT_EQ(gGameFlow.memCardDialogWords[1], 1);
    EXPECT_EQ(gGameFlow.memCardDialogWords[2], 1);
    EXPECT_EQ(flow.GetActivePlayer(), -1);
    EXPECT_EQ(gGameFlowFlags.twoPlayer, 0u);
    EXPECT_EQ(UIDB::GetInt("TwoPlayerGame"), 0);
    EXPECT_EQ(gGameFlow.secondPlayer, 0u);
    EXPECT_EQ(flow.gameKind, GameFlow::kMenuGameKind);
    for (u32 house : {3u, 12u}) {
        EXPECT_FALSE(file.IsHouseLoaded(house)) << house;
        file.SetCurrentHouse(house);
        EXPECT_NE(file.FindResource(MakeResType("SIMI"), 1, nullptr), nullptr) << "the house's own record stays";
    }
    gNghResFile = previousFile;
}

TEST_F(MainMenuTest, EachStartOfTheMenuClearsTheRegistrysMenuWord)
{
    // Two values, because the whole 16-bit word must be cleared: with 1 alone, code that cleared
    // just the lowest bit would pass as well.
    for (u16 word : {u16(0xBEEF), u16(1)}) {
        gTheGameRegistry.menuStartWord = word;
        // The menu has to be left first, so that the change back to it runs its start again. The
        // check in between shows that neither leaving it nor the waiting state touches the word.
        machine.ChangeState(MainGameStateMachine::kWaitMenuResult, 0.0f);
        Frame();
        ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kWaitMenuResult);
        EXPECT_EQ(gTheGameRegistry.menuStartWord, word) << "only the menu's start clears it";
        machine.ChangeState(MainGameStateMachine::kMainMenu, 0.0f);
        Frame();
        ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
        EXPECT_EQ(gTheGameRegistry.menuStartWord, 0u);
    }
}

TEST_F(MainMenuTest, TheInGameResultLeavesThroughTheDeveloperEntryForLivePlay)
{
    // The developer entry's data set is made resident beforehand, so that state can finish without
    // a real load.
    EResource* devData = MakeResident<EResource>(gDatasetSet, EResourceNameToId("createakin_dev"));
    // Clears the loading screen the scene asked for because of its missing level, so that the one
    // seen on the way out belongs to this result.
    LoadingScreen::Cancel();
    Post(FlowGotoTarget::kInGame);
    for (int i = 0; i < 100 && machine.CurrentStateId() == MainGameStateMachine::kMainMenu; ++i)
        Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kCreateCharacterDev);
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(GameFlow::Get().mainMenuScreen, nullptr);
    EXPECT_EQ(machine.GetSavedCount(), 1u) << "pushed above the menu";

    // No further result is posted: the developer entry goes on to live play by itself. The limit
    // of 60 frames is 3 seconds.
    for (int i = 0; i < 60 && machine.CurrentStateId() == MainGameStateMachine::kCreateCharacterDev; ++i)
        Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kInGame);
    // The menu's fixture evicts no data sets, so the test takes out its own and drops the global
    // set's table.
    flowtest::Evict(gDatasetSet, devData);
    flowtest::ForgetTable(gDatasetSet);
}

class MainMenuSceneTest : public FlowTest {
protected:
    void TearDown() override
    {
        // The scene uses the level, so it is deleted before the level is evicted. The level
        // pointer is never deleted directly; eviction by id deals with it.
        delete scene;
        flowtest::EvictId(levelSet, MainMenuScene::kLevel);
        FlowTest::TearDown();
    }
    TestLevelSet   levelSet;
    MainMenuScene* scene = nullptr;
    ERLevel*       level = nullptr;   // entered by the test
};

TEST_F(MainMenuSceneTest, TheDayClockAdvancesHalfAnHourASecondWhileVisibleAndWraps)
{
    // Found by name as the scene finds it, which also shows that building the fixture's set is
    // enough to make it known.
    EResourceSet* levels = EGetResourceSet("levels");
    ASSERT_NE(levels, nullptr);
    level = MakeResident<ERLevel>(*levels, MainMenuScene::kLevel);
    scene = new MainMenuScene();
    ASSERT_TRUE(scene->HasLevel());
    EXPECT_FALSE(scene->IsWaitingForLevel());
    EXPECT_FLOAT_EQ(scene->GetHour(), 6.0f);

    scene->Update(1.0f);
    EXPECT_FLOAT_EQ(scene->GetHour(), 6.0f) << "not visible: the clock stands";
    scene->visible = true;
    scene->Update(1.0f);
    EXPECT_FLOAT_EQ(scene->GetHour(), 6.5f);
    scene->Update(0.5f);
    EXPECT_FLOAT_EQ(scene->GetHour(), 6.75f);
    // The hour is kept as a fraction: 6.75 splits into the whole hour 6 and 0.75 times 60, or 45
    // minutes.
    EXPECT_EQ(scene->GetWholeHour(), 6);
    EXPECT_EQ(scene->GetMinute(), 45);
    for (int i = 0; i < 36; ++i)
        scene->Update(1.0f);   // 18 hours on: 0.75
    // From 6.75, 36 seconds add 18 hours to make 24.75, and taking off a full day leaves 0.75. The
    // tolerance allows for rounding over the many steps.
    EXPECT_NEAR(scene->GetHour(), 0.75f, 1e-3f);
    EXPECT_EQ(scene->GetWholeHour(), 0);
}

TEST_F(MainMenuSceneTest, AMissingLevelIsWaitedForAndSetUpOnceItArrives)
{
    scene = new MainMenuScene();
    EXPECT_TRUE(scene->IsWaitingForLevel());
    scene->visible = true;
    scene->Update(1.0f);
    EXPECT_FLOAT_EQ(scene->GetHour(), 6.0f) << "nothing runs without the level";
    EResourceSet* levels = EGetResourceSet("levels");
    ASSERT_NE(levels, nullptr);
    level = MakeResident<ERLevel>(*levels, MainMenuScene::kLevel);
    // The update that finds the level also sets it up, so no separate call is needed. The level
    // then points at the scene's own lighting table and holds no copy, so that table has to
    // outlive the level's use of it.
    scene->Update(1.0f);
    EXPECT_FALSE(scene->IsWaitingForLevel());
    EXPECT_EQ(level->lightKeys, MainMenuScene::LightingTable());
    EXPECT_EQ(level->lightKeyCount, MainMenuScene::kLightingKeys);
}

// The loading screen that covers the way into the menu, as the scene finds its level.
class MenuLoadingScreenTest : public WithLoadingScreen {
protected:
    // Moves the loading screen alone. The scene is updated by hand in between, so the test decides
    // which of the two acts first.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            loading.Update(0.05f);
    }
};

TEST_F(MenuLoadingScreenTest, TheLoadingScreenGoesAtOnceUnlessTheSceneWaitsForItsLevel)
{
    struct Case {
        const char* what;
        bool levelSet;
        bool resident;
        // Only a set that exists but lacks the level makes the scene wait. With no set at all
        // nothing could ever arrive, so the loading screen must go at once and not stay up for
        // good.
        bool waits;
    } const cases[] = {
        {"no levels set", false, false, false},
        {"the level resident", true, true, false},
        {"the level still to come", true, false, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestLevelSet> levels;
        if (c.levelSet)
            levels = std::make_unique<TestLevelSet>();
        if (c.resident)
            MakeResident<ERLevel>(*levels, MainMenuScene::kLevel);
        LoadingScreen::Request(0);
        // Twenty frames of 0.05 s give the screen a full second to appear, and the same again
        // below to go away.
        Frames(20);
        ASSERT_TRUE(LoadingScreen::IsShown()) << c.what;

        auto* scene = new MainMenuScene();
        EXPECT_EQ(scene->IsWaitingForLevel(), c.waits) << c.what;
        scene->Update(0.05f);
        Frames(20);
        EXPECT_EQ(LoadingScreen::IsActive(), c.waits) << c.what;
        if (c.waits) {
            // The level arrives while the loading screen is up. The next update of the scene
            // notices it and lets the screen go.
            MakeResident<ERLevel>(*levels, MainMenuScene::kLevel);
            scene->Update(0.05f);
            Frames(20);
            EXPECT_FALSE(LoadingScreen::IsActive()) << c.what << ": hidden once the level is there";
        }
        // The scene goes first, then the level, and the set itself at the end of the pass, so the
        // next case starts with no set under that name.
        delete scene;
        if (levels)
            flowtest::EvictId(*levels, MainMenuScene::kLevel);
    }
}

TEST(MainMenuLighting, TheKeysStandInAscendingHoursWithinTheDay)
{
    const ELightingKey* keys = MainMenuScene::LightingTable();
    EXPECT_FLOAT_EQ(keys[0].hour, 0.0f);
    EXPECT_FLOAT_EQ(keys[MainMenuScene::kLightingKeys - 1].hour, 20.0f);
    // Strictly ascending, so two keys at the same hour would fail as well. With the first at 0 and
    // the last at 20, every hour lies within the day.
    for (u32 i = 1; i < MainMenuScene::kLightingKeys; ++i)
        EXPECT_LT(keys[i - 1].hour, keys[i].hour) << "key " << i;
    // A spot check through the field layout: the 4.5 h key's sun yaw and the 20 h key's step value.
    EXPECT_FLOAT_EQ(keys[2].fields.sunYaw, 109.0f);
    // Index 10 is also the last key, as the 20 h key checked above is, so the table has eleven
    // entries.
    EXPECT_FLOAT_EQ(keys[10].fields.stepValue, 1.0f);
}

} // namespace mainmenustate_test
