// The person's own primitives through its dispatcher: motive changes and their list, the interacting-with
// test, the found action's gosub, the animation kinds that go to the controller, and the opcodes that stop a
// tree without a code.
#include <gtest/gtest.h>

#include "../../support/recording_object.h"
#include "../objects/operand_fixture.h"
#include "simulator/action.h"
#include "simulator/people/person.h"
#include "stubs/objm_registry_stub.h"
#include "stubs/people_kinanim_stub.h"
#include "stubs/unlk_interactors_stub.h"

namespace {

using namespace optest;

constexpr s16 kIdleForInput = 17;
constexpr s16 kSetMotiveDelta = 29;
constexpr s16 kGosubFoundAction = 30;
constexpr s16 kTestInteractingWith = 37;
constexpr s16 kAnimateNew = 44;
constexpr s16 kIdleAnimate = 64;

constexpr u8 kLiteral = WorldObjectImpl::kScopeLiteral;
constexpr u8 kTemp = WorldObjectImpl::kScopeTemp;

// How RunPrimitive reports a stop with a code: Error(26) is -1026, which cannot be mistaken for
// the answers 0, 1 and 2 that the primitives give.
constexpr s32 Error(s32 code) { return -1000 - code; }
// Packs two operand bytes into one word, so Word(5, 2) is 0x0502. A high byte of 0x80 or more
// gives a negative operand.
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

// The person is object 1 and the sofa object 2. The frame pushed for the person has the sofa as
// its stack object and two arguments, both 0, so an argument index of 2 is already out of range.
class PersonPrimitivesTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        person = PlacePerson(1);
        sofa = Place<RecordingObject>(2);
        ASSERT_TRUE(person && sofa);
        person->Init();
        PushFrame(person, 2, {0, 0});
    }

    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(person, opcode, operands);
    }
    // The first operand holds the scopes, that of the change in the high byte and that of the stop
    // value in the low byte. The second holds the motive above the flags. Both scopes are literal
    // here, so change and stop are used as given.
    s32 MotiveDelta(u8 flags, u8 motive, s16 change, s16 stop)
    {
        return Run(kSetMotiveDelta, Word(kLiteral, kLiteral), Word(motive, flags), change, stop);
    }

    Person*          person = nullptr;
    RecordingObject* sofa = nullptr;
};

TEST_F(PersonPrimitivesTest, MotiveChangesGoToThePersonsListUntilItIsFull)
{
    EXPECT_EQ(MotiveDelta(0, 5, 1800, 90), 1);
    // A reference to the person's own list, so the later checks see additions and clearing without
    // fetching it again.
    auto& changes = person->GetMotiveChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].motive, 5);
    EXPECT_FLOAT_EQ(changes[0].change, 1.0f) << "1800 an hour is 1.0 a tick";
    EXPECT_FLOAT_EQ(changes[0].stop, 90.0f);

    // Fifteen more entries fill the list to its limit of 16. They all name motive 14, which shows
    // that a repeated motive is appended and not merged. The change of -900 an hour becomes -900 /
    // 1800 = -0.5 a tick.
    for (s32 i = 1; i < 16; ++i)
        EXPECT_EQ(MotiveDelta(0, 14, -900, -50), 1);
    ASSERT_EQ(changes.size(), 16u);
    EXPECT_FLOAT_EQ(changes[15].change, -0.5f);
    EXPECT_EQ(MotiveDelta(0, 15, 60, 10), 1) << "a full list still answers true";
    EXPECT_EQ(changes.size(), 16u) << "and takes nothing";

    EXPECT_EQ(MotiveDelta(0x01, 0, 0, 0), 1) << "the clear flag needs no valid motive";
    EXPECT_TRUE(changes.empty());
}

TEST_F(PersonPrimitivesTest, MotiveChangesCheckTheMotiveAndReadTheirOperands)
{
    for (u8 motive : {0, 1, 2, 3, 10, 13, 16}) {
        EXPECT_EQ(MotiveDelta(0, motive, 60, 0), Error(26)) << "motive " << int(motive);
    }
    // These four are accepted, which is why the list holds four entries afterwards: the refused
    // motives before them added nothing.
    for (u8 motive : {4, 9, 14, 15})
        EXPECT_EQ(MotiveDelta(0, motive, 60, 0), 1) << "motive " << int(motive);
    EXPECT_EQ(person->GetMotiveChanges().size(), 4u);

    // Change read from temp 3, stop from a temp out of range.
    person->SetDefaultArgument(3, 3600);
    // With the temp scope the operand 3 is an index and not an amount. Temp 3 holds 3600, and 3600
    // / 1800 gives 2.0 a tick.
    EXPECT_EQ(Run(kSetMotiveDelta, Word(kTemp, kLiteral), Word(6, 0), 3, 20), 1);
    EXPECT_FLOAT_EQ(person->GetMotiveChanges().back().change, 2.0f);
    // The change is a valid literal, but temp 99 does not exist. Both operands must be read before
    // an entry is added, or a half-filled change would stay in the list.
    EXPECT_EQ(Run(kSetMotiveDelta, Word(kLiteral, kTemp), Word(6, 0), 60, 99), Error(2));
    EXPECT_EQ(person->GetMotiveChanges().size(), 5u) << "a failed read adds nothing";
}

TEST_F(PersonPrimitivesTest, GenericMotiveDeltaFlagsLeaveThePersonsListAlone)
{
    // The answer is true although nothing is listed, so a tree cannot tell from it which of the
    // two ways the change went.
    EXPECT_EQ(MotiveDelta(0x02, 5, 1800, 90), 1);
    EXPECT_EQ(MotiveDelta(0x04 | 0x01, 5, 0, 0), 1);
    EXPECT_TRUE(person->GetMotiveChanges().empty());
}

TEST_F(PersonPrimitivesTest, InteractingWithTestsTheStackObject)
{
    EXPECT_EQ(Run(kTestInteractingWith), 0);
    // The frame's stack object is 2, the sofa, so this entry is the one that matches.
    person->GetInteractingWith().push_back({sofa, 1, false});
    EXPECT_EQ(Run(kTestInteractingWith), 1);
    person->GetTopFrame()->SetStackObject(1);
    EXPECT_EQ(Run(kTestInteractingWith), 0) << "only the stack object counts";
    // Stack object 0 resolves to no object. Comparing the pointers alone would let null equal null
    // and answer true for this entry.
    person->GetInteractingWith().push_back({nullptr, 2, false});
    person->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Run(kTestInteractingWith), 0) << "an entry without an object matches nothing";
}

TEST_F(PersonPrimitivesTest, GosubFoundActionNeedsAStackObjectWithATable)
{
    // Three ways to find nothing to run: id 0 stops the tree with code 21, whereas an id without
    // an object and an object without an interaction table merely answer false.
    person->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Run(kGosubFoundAction), Error(21));
    person->GetTopFrame()->SetStackObject(77);
    EXPECT_EQ(Run(kGosubFoundAction), 0) << "no such object";
    person->GetTopFrame()->SetStackObject(2);
    ASSERT_EQ(sofa->GetTypeExtraResource(), nullptr);
    EXPECT_EQ(Run(kGosubFoundAction), 0) << "no interaction table";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
    EXPECT_EQ(person->GetRunningFlag(), 0u);
}

TEST_F(PersonPrimitivesTest, AnimateNewKindsChooseTheController)
{
    // A nonzero low byte in word1 decides alone and gives that byte plus 3, so 1 gives 4 and 5
    // gives 8 even with word2 set. Otherwise word2 decides: bit 0x01 counts 1 and bit 0x10 counts
    // 2, so 0x0011 gives 3, and 0x0004 has neither and gives 0.
    struct Case { s16 word1, word2; s32 kind; };
    const Case cases[] = {
        {Word(0, 1), 0, 4}, {Word(0, 4), 0, 7}, {Word(0, 5), 0x0011, 8}, {0, 0x0001, 1},
        {0, 0x0010, 2}, {0, 0x0011, 3}, {0, 0x0004, 0},
    };
    for (const Case& c : cases) {
        const s16 operands[4] = {0, c.word1, c.word2, 0};
        EXPECT_EQ(Person::AnimateNewKind(operands), c.kind) << std::hex << c.word1 << " " << c.word2;
    }

    KinAnimController* controller = person->GetAnimController();
    ASSERT_NE(controller, nullptr);
    // The controller's scripted answer for operation 9. Changing it from 2 to 3 between the runs
    // shows that the primitive passes the answer on rather than choosing one.
    controller->answers[9] = 2;
    EXPECT_EQ(Run(kAnimateNew, 0, Word(0, 1)), 2) << "kind 4: the controller's answer";
    controller->answers[9] = 3;
    EXPECT_EQ(Run(kAnimateNew, 0, 0, 0x0011), 3);
    // The runs above did reach operation 9, so their calls have to go before the check that kind 7
    // does not.
    controller->calls.clear();
    const s16 generic[4] = {0, Word(0, 4), 0, 0};
    person->ExecutePrimitive(person->GetTopFrame(), kAnimateNew, generic);
    for (const KinAnimController::Call& call : controller->calls)
        EXPECT_NE(call.operation, 9u) << "kind 7 is the generic handler's";
}

TEST_F(PersonPrimitivesTest, RetiredOpcodesStopWithoutACode)
{
    const s16 operands[4] = {0, 0, 0, 0};
    for (s16 opcode : {38, 100}) {
        // Both error records are cleared for each opcode, so that a nonzero value afterwards could
        // come only from this call. ExecutePrimitive is called directly to see its raw -1.
        person->ClearErrorCode();
        TreeErrorFlag = 0;
        EXPECT_EQ(person->ExecutePrimitive(person->GetTopFrame(), opcode, operands), -1) << opcode;
        EXPECT_EQ(person->GetErrorCode(), 0) << opcode;
        EXPECT_EQ(TreeErrorFlag, 0u) << opcode;
    }
}

// ---- Idling for input -------------------------------------------------------------------------------------

constexpr s16 kIdleBit = 0x40;

TEST_F(PersonPrimitivesTest, IdleForInputCountsItsArgumentDown)
{
    person->SetObjectData(8, s16(kIdleBit | 0x1));
    // The first operand is the index of the argument to count down. Starting at 3, the runs yield
    // with 2 while the argument goes to 2, 1 and 0; the fourth run finds 0, answers 1 and clears
    // the idle bit.
    person->GetTopFrame()->GetArguments()[1] = 3;
    for (s32 run = 0; run < 3; ++run)
        EXPECT_EQ(Run(kIdleForInput, 1), 2) << "run " << run;
    EXPECT_EQ(person->GetTopFrame()->GetArguments()[1], 0);
    EXPECT_EQ(person->GetObjectData(8), s16(kIdleBit | 0x1)) << "still idling";
    EXPECT_EQ(Run(kIdleForInput, 1), 1);
    EXPECT_EQ(person->GetObjectData(8), 0x1) << "only the idle bit is cleared";

    // The frame has two arguments, so index 2 is just past the end, and -1 must be refused as well
    // rather than read in front of them.
    EXPECT_EQ(Run(kIdleForInput, 2), Error(8));
    EXPECT_EQ(Run(kIdleForInput, -1), Error(8));
}

class StartNextActionTest : public PersonPrimitivesTest {
protected:
    // A queue entry acting for the person. Target, flags and tree vary because they decide whether
    // the head can start.
    Action Head(WorldObject* target, u32 flags, s16 tree = kLoopTree)
    {
        Action action;
        action.actor = person;
        action.target = target;
        action.iconObject = target;
        action.priority = 30;
        action.tree = tree;
        action.flags = flags;
        action.SetArguments(7, 8, 9, 10);
        return action;
    }
    s32 Idle(bool allow)
    {
        // The argument is refilled before each run, so the countdown cannot reach its end. An
        // answer of 1 therefore means that an action interrupted the idling.
        person->GetTopFrame()->GetArguments()[1] = 5;
        return Run(kIdleForInput, 1, allow ? 1 : 0);
    }
};

TEST_F(StartNextActionTest, HeadsThatCannotRunAreDropped)
{
    // The push is asserted each time: a refused entry would also leave the queue empty and make
    // the check for a dropped head pass for the wrong reason.
    ASSERT_TRUE(person->PushAction(Head(nullptr, Action::kFlagAtHead)));
    EXPECT_EQ(Idle(false), 2) << "no target";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagAtHead | Action::kFlagDebug, 0)));
    EXPECT_EQ(Idle(false), 2) << "no tree";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagAtHead | Action::kFlagDebug, 999)));
    EXPECT_EQ(Idle(false), 2) << "a refused push";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
    // The failed starts must leave no extra frame, primitive state or running flag behind, since
    // the person goes on idling in this same frame.
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u) << "the idling frame is as it was";
    EXPECT_EQ(person->GetFrameCount(), 1);
    EXPECT_EQ(person->GetRunningFlag(), 0u);
}

TEST_F(StartNextActionTest, AHeadThatMayNotInterruptStays)
{
    // A waiting front action asks to interrupt; the head lacks the at-head flag.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagFront | Action::kFlagDebug)));
    // The idling ends to make way for the action, yet the action stays queued. Unlike the end of a
    // countdown, this leaves the idle bit set.
    EXPECT_EQ(Idle(false), 1);
    EXPECT_EQ(person->GetActionQueue().Count(), 1);
    EXPECT_EQ(person->GetObjectData(8) & kIdleBit, kIdleBit);

    EXPECT_EQ(Idle(true), 2) << "allowed while nothing runs: tested, unavailable here, dropped";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    // The head runs; a waiting front action asks to interrupt it.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagDebug)));
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagFront | Action::kFlagDebug)));
    // With an action marked as running, the allow operand changes the outcome: without it the
    // idling ends with 1, with it the tree stops with code 82. Neither case removes an action from
    // the queue.
    person->SetRunningFlag(1);
    EXPECT_EQ(Idle(false), 1);
    EXPECT_EQ(Idle(true), Error(82)) << "allowed to interrupt while running";
    EXPECT_EQ(person->GetActionQueue().Count(), 2);
}

// ---- Idle animation ---------------------------------------------------------------------------------------

class IdleAnimateTest : public PersonPrimitivesTest {
protected:
    void SetUp() override
    {
        PersonPrimitivesTest::SetUp();
        InteractorManager::Instance()->Reset();
        RegistrySelection::Reset();
        // The tests start past the two earlier gates: the drawn character is ready, and the
        // controller's answer 1 for operation 10 lets the primitive go on to its count.
        person->GetKin()->ready = 1;
        controller = person->GetAnimController();
        controller->answers[10] = 1;
    }
    void TearDown() override
    {
        // The managers are shared between tests and may hold pointers to a test's local interactor
        // or to the person, so they are emptied before the base fixture tears down.
        InteractorManager::Instance()->Reset();
        RegistrySelection::Reset();
        PersonPrimitivesTest::TearDown();
    }
    // Count mode, flags and the count's argument index or literal.
    s32 IdleAnimate(u8 mode, u8 flags, u8 count, u8 argument = 0)
    {
        return Run(kIdleAnimate, 0, Word(0, argument), Word(0, flags), Word(mode, count));
    }

    KinAnimController* controller = nullptr;
};

TEST_F(IdleAnimateTest, ALiteralTickCountYieldsThenEnds)
{
    person->SetObjectData(8, kIdleBit);
    // The first run loads the count of 2 and uses one tick at once, leaving 1. The second leaves 0
    // and still yields, and the third ends the idle. The countdown then returns to kNoIdleCount,
    // since 0 already means a count that has just run out.
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 1);
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 2);
    EXPECT_EQ(person->GetObjectData(8), kIdleBit);
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 1);
    EXPECT_EQ(person->GetObjectData(8), 0);
    EXPECT_EQ(person->GetIdleCountdown(), Person::kNoIdleCount);
}

TEST_F(IdleAnimateTest, TheCountComesFromAnArgumentInRange)
{
    person->GetTopFrame()->GetArguments()[1] = 1;
    EXPECT_EQ(IdleAnimate(1, 0x02, 0, 1), 2);
    EXPECT_EQ(IdleAnimate(1, 0x02, 0, 1), 1);

    // Argument 0 is refused with flag 0x02 but accepted without it, as the last check shows.
    // Indexes 2 and 0xFF lie past the frame's two arguments.
    struct Case { u8 flags, argument; } const bad[] = {{0x02, 0}, {0, 2}, {0, 0xFF}};
    for (const Case& c : bad)
        EXPECT_EQ(IdleAnimate(1, c.flags, 0, c.argument), Error(8)) << int(c.flags) << " " << int(c.argument);
    EXPECT_EQ(IdleAnimate(1, 0, 0, 0), 1) << "argument 0 holds a zero count";
}

TEST_F(IdleAnimateTest, LoopsCountOnlyWhenTheTrackHasRunOut)
{
    EAnimPlayer* player = person->GetKin()->GetAnimPlayer();
    // Mode 2 counts loops: the count of 1 is loaded but not reduced while the track is still
    // playing. Once the track has finished, a run takes one off and syncs the main track, and the
    // run after that finds 0 and ends.
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 1);
    EXPECT_TRUE(player->syncedSelectors.empty());
    player->trackFinished = true;
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 0);
    EXPECT_EQ(player->syncedSelectors, std::vector<u32>{EAnimPlayer::kMainTrack});
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 1);
}

TEST_F(IdleAnimateTest, ControllerAndReadinessComeFirst)
{
    person->GetKin()->ready = 0;
    EXPECT_EQ(IdleAnimate(0, 0, 0), 2) << "drawn character not ready";
    person->GetKin()->ready = 1;
    EXPECT_EQ(IdleAnimate(0, 0, 0), 1) << "no count";
    // An answer of 2 from the controller is passed on before the count is looked at, so the five
    // ticks do not start running down during the wait.
    controller->answers[10] = 2;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2);
    EXPECT_EQ(person->GetIdleCountdown(), Person::kNoIdleCount) << "no count starts while the animation waits";

    // A selecting player's busy tool breaks a breakable idle off.
    controller->flags = KinAnimController::kFlagIdleBreakable;
    RegistrySelection::SetPlayerSelection(0, person);
    Interactor tool(0);
    InteractorManager::Instance()->active[0] = &tool;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2) << "an idle tool does not";
    tool.state = 1;
    // The answer is 1 although most of the five ticks are left, so the idle ended early and not by
    // its count.
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 1);
    RegistrySelection::SetPlayerSelection(0, nullptr);
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2) << "nor a tool of a player who has not selected the person";
}

} // namespace
