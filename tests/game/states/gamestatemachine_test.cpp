// The game-state machine and the root list, with states that write what the machine calls on them into one
// log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "states/gamestatemachine.h"
#include "states/rootstatemachinelist.h"

namespace gamestatemachine_test {

// Shared by every state in these tests, destructors included: the fixture's states still write
// their "~" lines while the fixture is torn down, so each test must clear the log before it
// compares anything.
std::vector<std::string> gLog;

class LoggingState : public GameState {
public:
    LoggingState(s32 stateId, std::string stateName) : GameState(stateId), name(std::move(stateName)) {}
    ~LoggingState() override { gLog.push_back(name + " ~"); }
    void Startup() override
    {
        gLog.push_back(name + " Startup");
        // An empty std::function throws when called, so an unset hook has to be skipped. The hook
        // runs after its log line, so whatever it requests from the machine shows up later in the
        // log than the call that requested it.
        if (onStartup)
            onStartup(*this);
    }
    void Shutdown() override { gLog.push_back(name + " Shutdown"); }
    void Reset() override { gLog.push_back(name + " Reset"); }
    void Update(f32) override
    {
        gLog.push_back(name + " Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void Draw(ERenderDevice*) override { gLog.push_back(name + " Draw"); }
    void DrawTopmost(ERenderDevice*) override { gLog.push_back(name + " DrawTopmost"); }

    std::string                      name;
    std::function<void(GameState&)>  onStartup;
    std::function<void(GameState&)>  onUpdate;
};

constexpr u32 kTag = GameStateMachine::MakeTag('T', 'E', 'S', 'T');

class StateMachineTest : public ::testing::Test {
protected:
    // Clearing first drops the "~" lines that an earlier test's states left behind. The topmost
    // flag is a global, so it is set here and put back to false in TearDown.
    void SetUp() override
    {
        gLog.clear();
        gStateDrawTopmostFlag = true;
        for (LoggingState* s : {&a, &b, &c, &d})
            machine.AddState(s);
    }
    void TearDown() override { gStateDrawTopmostFlag = false; }

    // Makes `s` current and forgets what that logged.
    void Start(LoggingState& s)
    {
        // No delay and zero elapsed time: the change is applied by this one Update, and the
        // state's time still stands at 0 when the test begins to count it.
        machine.ChangeState(s.id, 0.0f);
        machine.Update(0.0f);
        // A failed ASSERT leaves this helper but not the test that called it, so the test body
        // would go on with an uncleared log.
        ASSERT_EQ(machine.CurrentStateId(), s.id);
        gLog.clear();
    }

    // Members are destroyed in reverse order, so the four states go before the machine they were
    // registered with.
    GameStateMachine machine{100, kTag};
    LoggingState     a{3, "A"}, b{4, "B"}, c{5, "C"}, d{6, "D"};
};

using Log = std::vector<std::string>;

TEST_F(StateMachineTest, NoCurrentStateBeforeTheFirstUpdate)
{
    EXPECT_EQ(machine.CurrentStateId(), -1);
    machine.ChangeState(3, 0.0f);
    EXPECT_EQ(machine.CurrentStateId(), -1) << "a request is applied by Update only";
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(gLog, (Log{"A Startup", "A Reset", "A Update"}));
}

TEST_F(StateMachineTest, TheLastChangeBeforeAnUpdateWins)
{
    machine.ChangeState(3, 0.0f);
    machine.ChangeState(4, 0.0f);
    machine.Update(0.02f);
    EXPECT_EQ(machine.CurrentStateId(), 4);
    EXPECT_EQ(gLog, (Log{"B Startup", "B Reset", "B Update"})) << "state 3 never starts";
}

TEST_F(StateMachineTest, AChangeWithAPositiveDelayWaitsUntilAChangeWithoutDelayReplacesIt)
{
    Start(a);
    machine.ChangeState(5, 10.0f);
    // 1000 updates of 0.1 pass about 100 units of time, ten times the requested delay of 10, so a
    // delay that counted down would have run out long before the check.
    for (int frame = 0; frame < 1000; ++frame)
        machine.Update(0.1f);
    EXPECT_EQ(machine.CurrentStateId(), 3) << "the delay grows and never reaches 0";
    // The target is the same state 5 as before; the delay of 0 alone makes the difference.
    machine.ChangeState(5, 0.0f);
    machine.Update(0.1f);
    EXPECT_EQ(machine.CurrentStateId(), 5);
}

TEST_F(StateMachineTest, UnregisteredIdsAreIgnored)
{
    Start(a);
    // Neither 42 nor 43 was registered by SetUp. Both requests are dropped without a transition,
    // so state 3 gets its plain Update with no Reset.
    machine.ChangeState(42, 0.0f);
    machine.PushState(43);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(gLog, (Log{"A Update"}));
}

TEST_F(StateMachineTest, AChangeToTheCurrentStateResetsItTwiceAndKeepsItsTime)
{
    Start(a);
    machine.Update(1.0f);
    gLog.clear();
    machine.ChangeState(3, 0.0f);
    machine.Update(0.5f);
    // No Shutdown or Startup appears, because the state is never left. Its time runs on as well:
    // 1.0 before the request plus 0.5 in the frame that applies it gives 1.5.
    EXPECT_EQ(gLog, (Log{"A Reset", "A Reset", "A Update"}));
    EXPECT_FLOAT_EQ(machine.GetTimeInState(), 1.5f);
}

TEST_F(StateMachineTest, APushAndItsPopResumeThePusherWithItsRecord)
{
    Start(a);
    machine.Update(2.0f);
    gLog.clear();
    // Requests can be made through a state, which passes them on to the machine that owns it. The
    // argument of PushState is a state id, while that of PopState is a value handed back to the
    // pusher.
    a.PushState(4);
    machine.Update(0.25f);
    EXPECT_EQ(machine.CurrentStateId(), 4);
    EXPECT_EQ(machine.GetRecord().pusher, &a);
    EXPECT_EQ(a.GetPoppedValue(), 0);
    b.PopState(7);
    machine.Update(0.5f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(machine.GetRecord().previous, &b);
    EXPECT_EQ(gLog, (Log{"B Startup", "B Reset", "B Update", "B Shutdown", "A Reset", "A Update"}))
        << "the pusher never shuts down or starts again";
    EXPECT_EQ(a.GetPoppedValue(), 7);
    machine.Update(0.0f);
    EXPECT_EQ(a.GetPoppedValue(), 7) << "until cleared";
    a.ClearPoppedValue();
    EXPECT_EQ(a.GetPoppedValue(), 0);
    // Time in A: 2.0 and the 0.25 of the push frame were saved with its record; the pop frame's 0.5 went to B.
    EXPECT_FLOAT_EQ(machine.GetTimeInState(), 2.25f);
}

TEST_F(StateMachineTest, AChangeArmedBeforeAPushAppliesInTheSameUpdateAsThePop)
{
    Start(a);
    a.ChangeState(5, 0.0f);
    a.PushState(4);
    // The push comes first and saves the armed change with A's record; the cleared record has no change.
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 4);
    gLog.clear();
    // The pop brings back A's record together with its armed change to 5, which is then applied
    // within the same Update. A is therefore shut down without the Reset that a resumed state
    // otherwise gets.
    b.PopState(1);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 5);
    EXPECT_EQ(gLog, (Log{"B Shutdown", "A Shutdown", "C Startup", "C Reset", "C Update"}));
}

TEST_F(StateMachineTest, APopPostedByAPushedStatesStartupAppliesInTheSameUpdate)
{
    Start(a);
    // The pop is posted while the push is still being applied. B is shut down before it gets a
    // Reset or an Update, and A finishes the frame as the current state with 9 as its popped
    // value.
    b.onStartup = [](GameState& s) { s.PopState(9); };
    a.PushState(4);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(gLog, (Log{"B Startup", "B Shutdown", "A Reset", "A Update"}));
    EXPECT_EQ(machine.GetPoppedValue(), 9);
    EXPECT_EQ(machine.GetSavedCount(), 0u);
}

TEST_F(StateMachineTest, APushPostedByAPushedStatesStartupIsAppliedInTurn)
{
    Start(a);
    // State 5 has no startup hook, so the chain ends there. Two records are saved by then, A's and
    // B's, and the pusher of the current one is B rather than A.
    b.onStartup = [](GameState& s) { s.PushState(5); };
    a.PushState(4);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 5);
    EXPECT_EQ(machine.GetSavedCount(), 2u);
    EXPECT_EQ(machine.GetRecord().pusher, &b);
}

TEST_F(StateMachineTest, APopWithNothingPushedIsIgnoredAndTheCurrentStateRuns)
{
    Start(a);
    // The 3 is the value to hand back, not a state id. With no saved record it is discarded: the
    // popped value stays 0 and the ignored pop is counted.
    a.PopState(3);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_EQ(gLog, (Log{"A Update"}));
    EXPECT_EQ(machine.GetIgnoredPops(), 1u);
    EXPECT_EQ(machine.GetPoppedValue(), 0);
}

TEST_F(StateMachineTest, AMachineLeftWithNoCurrentStateResetsAndUpdatesNothing)
{
    // A push from an empty machine saves an empty record; its pop brings that back.
    b.onUpdate = [](GameState& s) { s.PopState(0); };
    machine.PushState(4);
    machine.Update(0.0f);
    ASSERT_EQ(machine.CurrentStateId(), 4);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), -1);
    EXPECT_EQ(gLog, (Log{"B Startup", "B Reset", "B Update", "B Shutdown"}));
    machine.Update(0.0f);
    EXPECT_EQ(gLog.size(), 4u);
}

TEST_F(StateMachineTest, AStateWithoutItsUpdateFlagSkipsUpdateInATransitionFrameOnly)
{
    // The single "C Update" comes from the second call. The first makes the transition and stops
    // after Reset because the flag is off; the second has no transition, so the flag does not hold
    // the update back.
    c.updateFlag = false;
    machine.ChangeState(5, 0.0f);
    machine.Update(0.0f);
    machine.Update(0.0f);
    EXPECT_EQ(gLog, (Log{"C Startup", "C Reset", "C Update"}));
}

TEST_F(StateMachineTest, ADisabledOrSuspendedMachineDoesNothing)
{
    Start(a);
    // The two switches are tried one after the other, each with an Update of 1.0. Neither call may
    // apply the pending change or add to the state's time, which is why the time must still be 0.
    // The draw calls are checked with `enabled` off.
    machine.suspended = true;
    machine.ChangeState(4, 0.0f);
    machine.Update(1.0f);
    machine.suspended = false;
    machine.enabled = false;
    machine.Update(1.0f);
    machine.Draw(nullptr);
    machine.DrawTopmost(nullptr);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(machine.CurrentStateId(), 3);
    EXPECT_FLOAT_EQ(machine.GetTimeInState(), 0.0f);
}

TEST_F(StateMachineTest, TheTopmostLayerIsDrawnOnlyWhileTheFramesDrawFlagIsSet)
{
    Start(a);
    struct Case {
        bool flag;
        Log  expected;
    };
    const Case cases[] = {{true, {"A Draw", "A DrawTopmost"}}, {false, {"A Draw"}}};
    for (const Case& k : cases) {
        gLog.clear();
        gStateDrawTopmostFlag = k.flag;
        machine.Draw(nullptr);
        machine.DrawTopmost(nullptr);
        EXPECT_EQ(gLog, k.expected) << "flag " << k.flag;
    }
}

TEST(StateMachineOwnership, DeleteAllStatesShutsTheCurrentDownAndDestroysEachStateOnce)
{
    gLog.clear();
    GameStateMachine machine(0, kTag);
    // Allocated with new because DeleteAllStates destroys the registered states; states held as
    // members or locals, as in the fixtures, could not be used here.
    LoggingState* a = new LoggingState(1, "A");
    LoggingState* b = new LoggingState(2, "B");
    machine.AddState(a);
    machine.AddState(b);
    EXPECT_EQ(machine.AddState(a), a);
    EXPECT_EQ(machine.GetStateCount(), 2u) << "a state is registered once";
    EXPECT_EQ(machine.StateAt(0), a) << "in registration order";
    EXPECT_EQ(machine.StateAt(1), b);
    EXPECT_EQ(machine.StateAt(2), nullptr);
    EXPECT_EQ(a->owner, &machine);
    machine.ChangeState(1, 0.0f);
    machine.Update(0.0f);
    machine.PushState(2);
    machine.Update(0.0f);
    // Leaves the machine with all it has to forget: B current, A in a saved record and a delayed
    // change still waiting.
    machine.ChangeState(1, 5.0f);
    gLog.clear();

    machine.DeleteAllStates();
    // Shutdown goes to the current state alone. A, set aside by the push, is destroyed without
    // one, and the destructors run in registration order.
    EXPECT_EQ(gLog, (Log{"B Shutdown", "A ~", "B ~"}));
    EXPECT_EQ(machine.CurrentStateId(), -1);
    EXPECT_EQ(machine.GetStateCount(), 0u);
    EXPECT_EQ(machine.FindState(1), nullptr);
    // The saved record named the destroyed A: a pop must not bring it back.
    machine.PopState(0);
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentStateId(), -1);
    EXPECT_EQ(gLog.size(), 3u);
}

TEST(StateMachineOwnership, AnUnownedStatesRequestsDoNothing)
{
    LoggingState loose(1, "loose");
    loose.ChangeState(1, 0.0f);
    loose.PushState(1);
    loose.PopState(4);
    EXPECT_EQ(loose.GetPoppedValue(), 0);
    EXPECT_EQ(loose.owner, nullptr);
}

class RootListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        gStateDrawTopmostFlag = true;
        main.AddState(&a);
        cards.AddState(&b);
        // These changes stay pending until something updates the machines, so a list that wrongly
        // reached them would show in the log.
        main.ChangeState(1, 0.0f);
        cards.ChangeState(2, 0.0f);
    }
    void TearDown() override
    {
        // Must also work when no list exists: one test never creates it and the other has already
        // destroyed it. It runs before the machines, which are fixture members, are destroyed.
        RootStateMachineList::Destroy();
        gStateDrawTopmostFlag = false;
    }

    GameStateMachine main{0, GameStateMachine::MakeTag('K', 'I', 'N', 'S')};
    GameStateMachine cards{1, GameStateMachine::MakeTag('M', 'U', 'S', 'T')};
    LoggingState     a{1, "A"}, b{2, "B"};
};

TEST_F(RootListTest, EveryOperationDoesNothingWhileTheListDoesNotExist)
{
    RootStateMachineList::Add(&main);
    EXPECT_FALSE(RootStateMachineList::Contains(&main));
    EXPECT_EQ(RootStateMachineList::FindByTag(main.tag), nullptr);
    RootStateMachineList::UpdateAll(0.0f);
    RootStateMachineList::DrawAll(nullptr);
    RootStateMachineList::DrawTopmostAll(nullptr);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(RootListTest, TheListUpdatesAndDrawsItsMachinesInOrderAndFindsThemByTag)
{
    RootStateMachineList::Create();
    RootStateMachineList::Add(&main);
    RootStateMachineList::Add(&cards);
    // A repeated Add must leave the list as it was; otherwise A would be updated and drawn twice
    // below and the count would be 3.
    RootStateMachineList::Add(&main);
    EXPECT_TRUE(main.onRootList);
    EXPECT_TRUE(RootStateMachineList::Contains(&cards));
    EXPECT_EQ(RootStateMachineList::FindByTag(GameStateMachine::MakeTag('M', 'U', 'S', 'T')), &cards);
    EXPECT_EQ(RootStateMachineList::FindByTag(GameStateMachine::MakeTag('L', 'd', 'S', 'c')), nullptr);

    RootStateMachineList::UpdateAll(0.0f);
    RootStateMachineList::DrawAll(nullptr);
    RootStateMachineList::DrawTopmostAll(nullptr);
    // Each pass covers the whole list before the next begins, so B's Draw comes ahead of A's
    // DrawTopmost.
    EXPECT_EQ(gLog, (Log{"A Startup", "A Reset", "A Update", "B Startup", "B Reset", "B Update", "A Draw", "B Draw",
                         "A DrawTopmost", "B DrawTopmost"}))
        << "each machine once, in list order";

    EXPECT_EQ(RootStateMachineList::Count(), 2u);
    EXPECT_EQ(RootStateMachineList::At(0), &main);
    EXPECT_EQ(RootStateMachineList::At(1), &cards);
    EXPECT_EQ(RootStateMachineList::At(2), nullptr);

    RootStateMachineList::Destroy();
    EXPECT_FALSE(main.onRootList);
    EXPECT_EQ(main.CurrentStateId(), 1) << "destroying the list leaves the machines alone";
    EXPECT_EQ(RootStateMachineList::Count(), 0u);
    EXPECT_EQ(RootStateMachineList::At(0), nullptr);
}

// A machine that keeps a menu result and counts acknowledgements.
class MailboxMachine : public GameStateMachine {
public:
    MailboxMachine() : GameStateMachine(0, MakeTag('K', 'I', 'N', 'S')) {}
    bool HasMenuResult() const override { return result != 0; }
    s32  GetMenuResult() const override { return result; }
    // Counts without clearing `result`, so the states asked later in the loop still see the same
    // menu result.
    void AckMenuResult() override { ++acks; }
    s32 result = 0;
    u32 acks = 0;
};

TEST(MenuResult, StatesAndNestedMachinesReachTheMailboxThroughTheirOwners)
{
    MailboxMachine root;
    // A machine is itself a state, so it can be registered with another one. A question from
    // `inner` climbs two owners, `nested` and then `root`, while `direct` and `nested` are one
    // step away.
    GameStateMachine nested(5, GameStateMachine::MakeTag('S', 'T', 'R', 'T'));
    GameState inner(0), direct(1), loose(2);
    root.AddState(&nested);
    root.AddState(&direct);
    nested.AddState(&inner);
    root.result = 22;
    for (GameState* state : {static_cast<GameState*>(&inner), &direct, static_cast<GameState*>(&nested)}) {
        EXPECT_TRUE(state->HasMenuResult()) << "state " << state->id;
        EXPECT_EQ(state->GetMenuResult(), 22) << "state " << state->id;
        state->AckMenuResult();
    }
    EXPECT_EQ(root.acks, 3u);
    // A state of no machine, and a machine with no mailbox above it, see nothing.
    EXPECT_FALSE(loose.HasMenuResult());
    EXPECT_EQ(loose.GetMenuResult(), 0);
    loose.AckMenuResult();
    GameStateMachine alone(0, GameStateMachine::MakeTag('M', 'U', 'S', 'T'));
    GameState under(0);
    alone.AddState(&under);
    EXPECT_FALSE(under.HasMenuResult());
    EXPECT_EQ(root.acks, 3u);
}

TEST(MachineTag, TheFirstCharacterIsTheMostSignificantByte)
{
    // The character codes are 0x4B, 0x49, 0x4E and 0x53, placed from the highest byte down to the
    // lowest.
    EXPECT_EQ(GameStateMachine::MakeTag('K', 'I', 'N', 'S'), 0x4B494E53u);
}

} // namespace gamestatemachine_test
