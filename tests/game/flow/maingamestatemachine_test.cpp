// The main game machine: its twenty states, the menu-result mailbox seen from states, the disc gate on its
// update and drawing.
#include <gtest/gtest.h>

#include <string>

#include "flow/maingamestatemachine.h"
#include "flow_fixture.h"
#include "modes/ingamestate.h"
#include "modes/livemodeinit.h"
#include "registry/lotloadstate.h"
#include "states/rootstatemachinelist.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"

namespace maingamestatemachine_test {

using flowtest::FlowTest;

// A state that counts its frames and draws.
class CountingState : public GameState {
public:
    explicit CountingState(s32 stateId) : GameState(stateId) {}
    void Update(f32) override { ++updates; }
    void Draw(ERenderDevice*) override { ++draws; }
    void DrawTopmost(ERenderDevice*) override { ++topmostDraws; }
    u32 updates = 0, draws = 0, topmostDraws = 0;
};

// The machine is started before each test, which leaves a change to the notice requested but not
// applied, so a test that needs a current state calls Update first. Shutdown runs before the base
// fixture's teardown, while the fixture's environment still stands. One test shuts the machine
// down itself, so Shutdown also has to bear being called twice.
class MainMachineTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        machine.Startup();
    }
    void TearDown() override
    {
        machine.Shutdown();
        FlowTest::TearDown();
    }
    MainGameStateMachine machine;
};

TEST_F(MainMachineTest, StartupRegistersTheTwentyStatesInTableOrderAndChangesToTheNotice)
{
    // The index is the position of registration, not the id. The two part after 13: position 14
    // holds state 16, position 17 holds state 19, and ids 14 and 15 come last, at positions 18 and
    // 19.
    const s32 order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 14, 15};
    ASSERT_EQ(machine.GetStateCount(), 20u);
    for (u32 i = 0; i < 20; ++i) {
        ASSERT_NE(machine.StateAt(i), nullptr);
        EXPECT_EQ(machine.StateAt(i)->id, order[i]) << "registration " << i;
        EXPECT_EQ(machine.StateAt(i)->owner, &machine);
        EXPECT_TRUE(machine.StateAt(i)->updateFlag);
    }
    // The two nested machines carry their tags; the lot-load state is the real one.
    auto* start = dynamic_cast<GameStateMachine*>(machine.FindState(MainGameStateMachine::kStartScreen));
    auto* change = dynamic_cast<GameStateMachine*>(machine.FindState(MainGameStateMachine::kChangeHouse));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(start->tag, GameStateMachine::MakeTag('S', 'T', 'R', 'T'));
    EXPECT_EQ(change->tag, GameStateMachine::MakeTag('C', 'H', 'N', 'G'));
    EXPECT_NE(dynamic_cast<LotLoadState*>(machine.FindState(MainGameStateMachine::kLotLoad)), nullptr);
    EXPECT_EQ(machine.tag, GameStateMachine::MakeTag('K', 'I', 'N', 'S'));

    EXPECT_EQ(machine.CurrentStateId(), -1) << "the change applies at the first update";
    machine.Update(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kPlatformNotice);
    EXPECT_NE(machine.GetMenuTarget(), nullptr);

    // By now a state is current and all the ids are taken, so a start-up that registered again
    // would raise the count to 40.
    machine.Startup();   // a second start-up registers nothing twice
    EXPECT_EQ(machine.GetStateCount(), 20u);
}

// The mailbox compares the requested code with the one last acknowledged. Options is posted twice
// and acknowledged once, and then nothing is pending. Posting Options again gives the same code
// and stays unseen, while HUD_pause gives a different code and is pending at once.
TEST_F(MainMachineTest, AMenuResultCountsOncePerCodeAndAnAcknowledgedCodeIsNotSeenAgain)
{
    machine.Update(0.02f);
    GameState* notice = machine.GetCurrentState();
    ASSERT_NE(notice, nullptr);
    // A state of a nested machine reaches the same mailbox through its owners.
    auto* start = dynamic_cast<GameStateMachine*>(machine.FindState(MainGameStateMachine::kStartScreen));
    ASSERT_NE(start, nullptr);
    GameState pressStart(0);
    start->AddState(&pressStart);

    FlowGotoTarget* target = machine.GetMenuTarget();
    EXPECT_FALSE(notice->HasMenuResult());
    target->SetVariable("flowGoto", "Options");
    target->SetVariable("flowGoto", "Options");
    EXPECT_TRUE(notice->HasMenuResult());
    EXPECT_TRUE(pressStart.HasMenuResult());
    EXPECT_EQ(notice->GetMenuResult(), FlowGotoTarget::kOptions);
    EXPECT_EQ(pressStart.GetMenuResult(), FlowGotoTarget::kOptions);

    pressStart.AckMenuResult();   // one acknowledgement takes both requests
    EXPECT_FALSE(notice->HasMenuResult());
    target->SetVariable("flowGoto", "Options");
    EXPECT_FALSE(machine.HasMenuResult()) << "codes are compared, not events";
    // GetMenuResult goes on returning the last requested code after the acknowledgement. Callers
    // must therefore ask HasMenuResult first, since the code alone does not tell whether it is
    // still pending.
    EXPECT_EQ(machine.GetMenuResult(), FlowGotoTarget::kOptions);

    target->SetVariable("flowGoto", "HUD_pause");
    EXPECT_TRUE(machine.HasMenuResult());
    EXPECT_EQ(machine.GetMenuResult(), FlowGotoTarget::kInGame);
    // The earlier request was not acknowledged yet, so this also shows that a misspelt flow name
    // does not wipe out a pending result.
    target->SetVariable("flowGoto", "no such flow");
    EXPECT_EQ(machine.GetMenuResult(), FlowGotoTarget::kInGame) << "an unknown name requests nothing";
    machine.AckMenuResult();
    EXPECT_FALSE(machine.HasMenuResult());
}

// Game code's flow requests travel the movies' road: the root dispatcher, list B's "flowGoto", the machine's
// flow target.
TEST_F(MainMachineTest, GameCodesFlowRequestsReachTheMailboxThroughTheRootDispatcher)
{
    // The mailbox is there from the machine's first update, so a request sent before it would have
    // nowhere to go.
    machine.Update(0.02f);
    UIRequestFlowChange("MainMenu");   // the fixture's root dispatcher carries it
    EXPECT_TRUE(machine.HasMenuResult());
    EXPECT_EQ(machine.GetMenuResult(), FlowGotoTarget::kMainMenu);
    machine.AckMenuResult();
    // Two different gaps are tried in turn. Here the fixture's hooks are still installed but the
    // dispatcher behind them is gone; after the next reset there are no hooks at all. In both
    // cases the request is dropped without a crash.
    mRoot.reset();
    UIRequestFlowChange("Options");
    EXPECT_FALSE(machine.HasMenuResult()) << "no root dispatcher lives";
    UIFrameworkHooks() = UIFramework{};
    // A new root does not help UIRequestFlowChange, which goes through the hooks, but writing to
    // the root directly still reaches the machine. The way from a root to the flow target
    // therefore does not depend on the root object that was destroyed.
    UIRootTarget root;
    UIRequestFlowChange("Options");
    EXPECT_FALSE(machine.HasMenuResult()) << "no dispatcher installed";
    root.SetVariable("flowGoto", "HUD_");   // as a movie writes it
    EXPECT_EQ(machine.GetMenuResult(), FlowGotoTarget::kInGame);
    char* exists = root.GetVariable("flowGoto_exists");
    ASSERT_NE(exists, nullptr);
    EXPECT_STREQ(exists, "loaded");
    // The string handed out by GetVariable belongs to the caller and goes back through JotViewer's
    // own Free.
    JotViewer::Free(exists);
}

// A state finds the mailbox through its owners. The plain machine has none to offer, and the main
// machine loses its own at shutdown; both must answer with no result and code 0, the same value
// CodeOf gives for a name it does not know.
TEST_F(MainMachineTest, WithoutAMailboxThereIsNoResultAndAnAcknowledgementDoesNothing)
{
    GameStateMachine plain(0, GameStateMachine::MakeTag('T', 'E', 'S', 'T'));
    GameState state(1);
    plain.AddState(&state);
    EXPECT_FALSE(state.HasMenuResult());
    EXPECT_EQ(state.GetMenuResult(), 0);
    state.AckMenuResult();
    machine.Shutdown();   // the mailbox goes with the machine's shutdown
    EXPECT_EQ(machine.GetMenuTarget(), nullptr);
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(machine.GetMenuResult(), 0);
    machine.AckMenuResult();
}

TEST_F(MainMachineTest, WhileTheDriveReportsAnErrorTheTimeInStateStandsStill)
{
    // The first update only enters the notice; the second one gives the time in state a value
    // above zero. Without it, a clock that never ran would pass the checks below.
    machine.Update(0.02f);
    machine.Update(0.1f);
    const f32 before = machine.GetTimeInState();
    EXPECT_GT(before, 0.0f);
    for (s32 status : {DVD_STATE_NO_DISK, DVD_STATE_COVER_OPEN, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY}) {
        SubDvdSetDriveStatus(status);
        machine.Update(0.1f);
        // The comparison is exact because the time must be left untouched, not merely change by
        // little.
        EXPECT_EQ(machine.GetTimeInState(), before) << "drive status " << status;
    }
    SubDvdSetDriveStatus(DVD_STATE_END);
    machine.Update(0.1f);
    EXPECT_GT(machine.GetTimeInState(), before) << "the flow goes on once the drive recovers";
}

TEST_F(MainMachineTest, WithTheCoverOpenTheFrameIsNotDrawnButTheTextBoundariesAre)
{
    // The machine deletes the states registered with it, this one too.
    CountingState& extra = *new CountingState(40);
    machine.AddState(&extra);
    // Start-up has requested the notice, but no update has applied it yet. This request replaces
    // it, so the first update goes straight to state 40, an id outside the machine's own range of
    // 0 to 19.
    machine.ChangeState(40, 0.0f);
    machine.Update(0.02f);
    ASSERT_EQ(machine.GetCurrentState(), &extra);
    gTheGameRegistry.GetOptions().display_text_boundaries = 1;

    // Drive ready: the draw flag is set, the state draws, the overlay's four rectangles follow.
    gStateDrawTopmostFlag = false;
    // One call is one whole frame, drawing first and the topmost layer after it. RectsDrawnBy runs
    // it against a device that records rectangles, so each call also adds to the state's counters
    // when drawing is allowed.
    auto frame = [&](ERenderDevice* device) {
        machine.Draw(device);
        machine.DrawTopmost(device);
    };
    EXPECT_EQ(flowtest::RectsDrawnBy(frame).size(), 4u);
    EXPECT_TRUE(gStateDrawTopmostFlag);
    EXPECT_EQ(extra.draws, 1u);
    EXPECT_EQ(extra.topmostDraws, 1u);

    SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(flowtest::RectsDrawnBy(frame).size(), 4u) << "the overlay draws whatever the drive says";
    // The flag was left true by the frame before, so false here shows that a blocked frame clears
    // it and does not just leave it alone.
    EXPECT_FALSE(gStateDrawTopmostFlag);
    EXPECT_EQ(extra.draws, 1u) << "no state draws";
    EXPECT_EQ(extra.topmostDraws, 1u) << "no topmost layer";

    SubDvdSetDriveStatus(DVD_STATE_END);
    // Called only for the frame it runs; the returned rectangles do not matter here.
    flowtest::RectsDrawnBy(frame);
    EXPECT_EQ(extra.draws, 2u);
}

TEST_F(MainMachineTest, DrawingFollowsTheDriveStatusTable)
{
    // The range reaches past the blocked values on both sides and covers 7 to 10, which lie
    // between the blocked 6 and 11 and still draw. A plain test for 4 to 11 would fail here.
    for (s32 status = -1; status <= 12; ++status) {
        const bool drawn = !(status == 4 || status == 5 || status == 6 || status == 11);
        EXPECT_EQ(MainGameStateMachine::DriveAllowsDrawing(status), drawn) << "drive status " << status;
    }
}

TEST_F(MainMachineTest, FlowNamesMapToTheirMenuResultCodes)
{
    struct Case {
        const char* flow;
        s32         code;
    };
    // Names are matched with their case, so "mainmenu" gives 0 although "MainMenu" gives 1.
    // "ingame" and "HUD_" share code 8, while "HUD_transition" has its own code 9 and must not be
    // taken for just another HUD_ name. Null is a permitted argument and counts as unknown.
    const Case cases[] = {{"MainMenu", 1},  {"Freeplay", 2},          {"CAK_Body", 3},
                          {"ingame", 8},    {"HUD_", 8},              {"HUD_transition", 9},
                          {"Movie", 10},    {"Options", 22},          {"Credits", 24},
                          {"MainMenuLoadAccept", 46},                 {"MainMenuLoadCancel", 47},
                          {"MainMenuBootCheckAccept", 48},            {"MainMenuBootCheckCancel", 49},
                          {"mainmenu", 0},  {"", 0},                  {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FlowGotoTarget::CodeOf(c.flow), c.code) << (c.flow ? c.flow : "(null)");
}

TEST_F(MainMachineTest, TheInGameStateAndTheLiveModeStartAreTheRealOnesAndTheInGameStateReadsTheMainMailbox)
{
    auto* inGame = dynamic_cast<InGameState*>(machine.FindState(MainGameStateMachine::kInGame));
    ASSERT_NE(inGame, nullptr);
    EXPECT_NE(dynamic_cast<LiveModeInitState*>(machine.FindState(MainGameStateMachine::kLiveModeInit)), nullptr);
    // The link is already set before the first update, so it comes with start-up and not with
    // entering the state.
    EXPECT_EQ(InGameStateLink::Get(), inGame) << "the people see it";
    machine.Update(0.02f);                     // the mailbox exists from the first update
    ASSERT_NE(machine.GetMenuTarget(), nullptr);
    // The code is written straight into the mailbox, without a flow name. The in-game state is not
    // the current one here: being registered with the machine is enough to read and acknowledge a
    // result.
    machine.GetMenuTarget()->request = 22;
    EXPECT_TRUE(inGame->HasMenuResult());
    EXPECT_EQ(inGame->GetMenuResult(), 22);
    inGame->AckMenuResult();
    EXPECT_FALSE(machine.HasMenuResult());
}

} // namespace maingamestatemachine_test
