// The change of house: its four sub-states, the load's steps that run in one frame, the load's live-play
// words, the outcome of the save (a failed save loads the family's own house again and pops with 1), and
// the quit during the load.
#include "marker/beacon.h"
#include "pregame_fixture.h"

#include "flow/changehousestate.h"
#include "resource/e_resourceloader.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/worldglobals.h"
#include "camera/cameradirector.h"
#include "simulator/people/personkin.h"

namespace changehousestate_test {

using flowtest::PregameTest;

class ChangeHouseTest : public PregameTest {
protected:
    void SetUp() override
    {
        PregameTest::SetUp();
        globals.Init();
        gWorldGlobals = &globals;
        gNghResFile = &file;
        file.SetCurrentHouse(3);
        gGameFlowFlags.eventRequest[4] = 5;          // the house the family moves to
        gTheGameRegistry.CreateCameraDirectors();
        // Loads another test left queued (no loader thread runs here) must not hold the load's waits.
        loaderWasPaused = gResourceLoader && gResourceLoader->IsPaused();
        if (gResourceLoader && !loaderWasPaused)
            gResourceLoader->Pause();
        Register(change);
    }
    void TearDown() override
    {
        machine.Shutdown();
        gTheGameRegistry.DeleteCameraDirectors();
        if (gResourceLoader && !loaderWasPaused)
            gResourceLoader->Resume();
        gNghResFile = nullptr;
        gWorldGlobals = nullptr;
        PregameTest::TearDown();
    }
    // The card flow of that kind ends with the result.
    static void FinishCardFlow(s32 kind, s32 result)
    {
        MemCardFlow::Mailbox& mailbox = MemCardFlow::GetMailbox();
        mailbox.request = 0;
        mailbox.lastKind = kind;
        mailbox.result = result;
    }
    ChangeHouseLoadHouse* Load() { return static_cast<ChangeHouseLoadHouse*>(change.FindState(3)); }
    // Frames until the machine has popped (at most 200); false when it never does.
    bool RunUntilPopped()
    {
        for (int i = 0; i < 200 && machine.CurrentStateId() == change.id; ++i) {
            if (change.CurrentStateId() == ChangeHouseStateMachine::kLoad && Load()->step == 5)
                FinishCardFlow(ChangeHouseLoadHouse::kCardFlow, MemCardFlow::kResultSuccess);
            Frame();
        }
        return machine.CurrentStateId() == below.id;
    }

    WorldGlobals            globals;
    NghResFile              file;
    ChangeHouseStateMachine change;
    bool                    loaderWasPaused = false;
};

TEST_F(ChangeHouseTest, APushMakesTheFourSubStatesAndThePopDeletesThem)
{
    gTheGameRegistry.GetCameraDirector(1)->state = 6;
    machine.PushState(change.id);
    Frame();
    ASSERT_EQ(change.GetStateCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(change.StateAt(i)->id, s32(i));
    EXPECT_EQ(change.CurrentStateId(), ChangeHouseStateMachine::kFade);
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(1)->state, 0);
    EXPECT_EQ(LoadingKind(), 4);
    machine.PopState(2);
    Frame();
    EXPECT_EQ(change.GetStateCount(), 0u);
}

TEST_F(ChangeHouseTest, PairsOfLoadStepsRunInOneFrameAndThirteenIsNeverUsed)
{
    machine.PushState(change.id);
    Frame();
    ChangeHouseLoadHouse* load = Load();
    struct Case {
        s32 from, to;
    };
    // 12 and 14, 6 and 7 and 8, 7 and 8, 10 and 11, 20 and 21; 12 goes past 13.
    for (const Case c : {Case{12, 15}, Case{6, 9}, Case{7, 9}, Case{10, 12}, Case{20, 22}, Case{15, 16},
                         Case{9, 10}}) {
        load->step = c.from;
        load->Update(kFrame);
        EXPECT_EQ(load->step, c.to) << "from step " << c.from;
    }
}

TEST_F(ChangeHouseTest, TheLoadAllowsTheIntroAndLeavesTheLiveModeLoadingWordClear)
{
    gTheGameRegistry.Live().liveModeLoading = 1;
    gTheGameRegistry.Live().introAllowed = 0;   // as create-a-character leaves it, handing the game back to the lot
    machine.PushState(change.id);
    Frame();
    ChangeHouseLoadHouse* load = Load();
    load->step = 0;
    load->Update(kFrame);
    EXPECT_EQ(gTheGameRegistry.Live().liveModeLoading, 0u);
    EXPECT_FALSE(gUIUpdateSwitch);
    EXPECT_EQ(gTheGameRegistry.Live().introAllowed, 0u);
    load->step = 8;
    load->Update(kFrame);
    EXPECT_EQ(gTheGameRegistry.Live().introAllowed, 1u);
    EXPECT_EQ(file.GetCurrentHouse(), 3u);
    load->step = 2;
    load->Update(kFrame);
    EXPECT_EQ(file.GetCurrentHouse(), 5u) << "the new house is the neighbourhood's current one";
}

TEST_F(ChangeHouseTest, TheSaveOutcomeDecidesTheHouseLoadedAndThePoppedValue)
{
    struct Case {
        s32 saveResult;
        u32 houseLoaded;
        s32 popped;
    };
    // A failed save loads the family's own house again rather than leave it without a lot.
    for (const Case c : {Case{1, 5, 2}, Case{2, 3, 1}, Case{3, 3, 1}}) {
        file.SetCurrentHouse(3);
        gGameFlowFlags.eventRequest[4] = 5;
        globals.Resume();
        Beacon::CreateMarkers();
        ASSERT_NE(Beacon::ForPlayer(0), nullptr);
        machine.PushState(change.id);
        for (int i = 0; i < 40 && change.CurrentStateId() != ChangeHouseStateMachine::kSave; ++i)
            Frame();
        ASSERT_EQ(change.CurrentStateId(), ChangeHouseStateMachine::kSave) << c.saveResult;
        EXPECT_TRUE(LoadingScreen::IsShown());
        EXPECT_NE(globals.IsPaused(), 0u) << "the world stopped before the save";
        EXPECT_EQ(Beacon::ForPlayer(0), nullptr) << "the markers were deleted";
        Frames(2);
        EXPECT_EQ(change.CurrentStateId(), ChangeHouseStateMachine::kSave) << "waits for the card";

        FinishCardFlow(ChangeHouseSaveState::kCardFlow, c.saveResult);
        ASSERT_TRUE(RunUntilPopped()) << c.saveResult << ": stopped in sub-state " << change.CurrentStateId()
                                      << " at load step " << Load()->step;
        EXPECT_EQ(below.lastPopped, c.popped) << c.saveResult;
        EXPECT_EQ(file.GetCurrentHouse(), c.houseLoaded) << c.saveResult;
        EXPECT_EQ(globals.IsPaused(), 0u) << "the world runs again: " << c.saveResult;
        LoadingScreen::Cancel();
        below.lastPopped = 0;
    }
}

TEST_F(ChangeHouseTest, AQuitDuringTheLoadPopsWithOneAtOnce)
{
    machine.PushState(change.id);
    Frame();
    change.ChangeState(ChangeHouseStateMachine::kLoad, 0.0f);
    Frame();
    ASSERT_EQ(change.CurrentStateId(), ChangeHouseStateMachine::kLoad);
    Load()->housePreloadId = 0x1234;
    gGameFlow.quitRequest = 1;
    Frames(2);
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.lastPopped, 1);
}

} // namespace changehousestate_test
