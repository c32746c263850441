// The person's own primitives through its dispatcher: motive changes and their list, the interacting-with
// test, the found action's gosub, the animation kinds that go to the controller, the opcodes that stop a
// tree without a code, idling and the start of the next action, suits and looking.
#include "kin_double.h"
#include <gtest/gtest.h>

#include <optional>

#include "kinanim_double.h"
#include "../../support/interaction_builders.h"
#include "anim_player_builders.h"
#include "../../support/recording_object.h"
#include "../../support/tuning_builders.h"
#include "../objects/operand_fixture.h"
#include "simulator/action.h"
#include "simulator/people/person.h"
#include "../../support/registry_selection_double.h"
#include "simulator/people/personkin.h"
#include "simulator/people/registryview.h"
#include "interactor_tools.h"
#include "stubs/unlk_interactors_stub.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"

namespace personprimitives_test {

using namespace optest;

// Opcode numbers handed to Run. Each one picks the primitive that the person's dispatcher carries
// out.
constexpr s16 kIdleForInput = 17;
constexpr s16 kSetMotiveDelta = 29;
constexpr s16 kGosubFoundAction = 30;
constexpr s16 kTestInteractingWith = 37;
constexpr s16 kAnimateNew = 44;
constexpr s16 kIdleAnimate = 64;

// Scope bytes for operands. A literal scope takes the operand as the value itself, while a temp
// scope takes it as the index of the temp that holds the value.
constexpr u8 kLiteral = WorldObjectImpl::kScopeLiteral;
constexpr u8 kTemp = WorldObjectImpl::kScopeTemp;

// Expected answer of Run when a primitive stops with an error code. Error(21) is -1021, far from
// the small answers 0 to 3, so an error can't pass for an ordinary result.
constexpr s32 Error(s32 code) { return -1000 - code; }
// Packs two operand bytes into one word, high byte first: Word(1, 2) is 0x0102. The cast through
// u16 keeps the bit pattern when the high byte is 0x80 or more, so Word(255, 0) becomes 0xFF00,
// which is -256 as an s16.
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

// An object type whose interaction table offers one interaction, which runs the idle tree (one argument).
constexpr u32 kOfferingType = 0x7EE50030;
// Must be the same in the definition and in the interaction list that AdjustKins adds, since this
// number ties the type to its table.
constexpr u16 kOfferingTable = 12;
constexpr s16 kWatch = 21;
// The suit lists of the global and the private file: a value of 0 is no suit.
constexpr s32 kGlobalSuits[] = {0x6001, 0, 0x6003};
// The zero sits at another index than in the global list. Number 1 is an error in the global list
// but 0x5117 here, so a lookup in the wrong list changes the result.
constexpr s32 kPrivateSuits[] = {0, 0x5117};

// A person whose availability tests run through a tree context the test scripts.
class ContextPerson : public Person {
public:
    // WorldObjectImpl is a virtual base, so the most derived class has to construct it. The
    // arguments that Person passes on to it are ignored here.
    ContextPerson(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module), Person(type, module) {}
    // The context is a member, so it lives exactly as long as the person. Tests set its
    // contextObject and onRun to decide what a test tree answers.
    TreeContext* GetTreeContext() override { return &context; }
    TreeContext context;
};

class PersonPrimitivesTest : public OperandFixture {
protected:
    // Prepares the two tree files that the tests read: the private one gets the offering type, its
    // interaction table and a suit list, the global one gets its value lists.
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        objtest::Definition offering{kOfferingType, 5, 4};
        offering.halves = {{14, kOfferingTable}};
        own.definitions.push_back(offering);
        own.extra = [](objtest::Area& image, u32 record) {
            objtest::EntrySpec watch;
            watch.id = kWatch;
            // The interaction's own tree and its test tree differ on purpose. A test can then tell
            // them apart: kIdleTree has to end up on the stack, while kLoopTree has to be the one
            // run through the context.
            watch.secondTree = kIdleTree;
            watch.testTree = kLoopTree;
            watch.name = u"Watch";
            objtest::AddInteractions(image, record, {{s16(kOfferingTable), 0, 0, {watch}}});
            // Suits are in list 304 of either file, so the source byte of the suit primitive alone
            // decides which values are found.
            tunetest::AddValueLists(image, record, {{304, std::vector<s32>(std::begin(kPrivateSuits), std::end(kPrivateSuits))}});
        };
        kins.sources[treetest::kGlobalFile].extra = [](objtest::Area& image, u32 record) {
            // List 303 has a nonzero value at each index that list 304 has. Reading the wrong list
            // would show up as 0x7001 in place of 0x6001, or as a suit where an error is due.
            tunetest::AddValueLists(image, record,
                                    {{303, std::vector<s32>{0x7001, 0x7002, 0x7003}},
                                     {304, std::vector<s32>(std::begin(kGlobalSuits), std::end(kGlobalSuits))}});
        };
    }

    // Object ids are fixed here and used as plain numbers in the tests: 1 is the person, 2 the
    // sofa, and tests that need the offering object place it as 3.
    void SetUp() override
    {
        OperandFixture::SetUp();
        person = Place<ContextPerson>(1, kPersonType);
        sofa = Place<RecordingObject>(2);
        ASSERT_TRUE(person && sofa);
        person->Init();
        // The frame that the primitives run in: its stack object is 2, the sofa, and it has two
        // arguments, both zero. Argument index 1 is therefore the last valid one, and index 2 is
        // out of range.
        PushFrame(person, 2, {0, 0});
    }

    // Runs one primitive for the person with up to four operand words. Words left out are zero,
    // which the primitives still read as flags, modes or indexes.
    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(person, opcode, operands);
    }
    // Lays out the motive operands. The first word has the scope of the change in its high byte
    // and the scope of the stop value in its low byte; the second has the motive high and the
    // flags low. Both values are literals here, so a test that needs another scope calls Run
    // itself.
    s32 MotiveDelta(u8 flags, u8 motive, s16 change, s16 stop)
    {
        return Run(kSetMotiveDelta, Word(kLiteral, kLiteral), Word(motive, flags), change, stop);
    }

    ContextPerson*   person = nullptr;
    RecordingObject* sofa = nullptr;
};

TEST_F(PersonPrimitivesTest, MotiveChangesGoToThePersonsListUntilItIsFull)
{
    // The operand is a change per hour and the list holds a change per tick, with 1800 ticks to
    // the hour. By the same division -900 gives -0.5 and 3600 gives 2.0.
    EXPECT_EQ(MotiveDelta(0, 5, 1800, 90), 1);
    auto& changes = person->GetMotiveChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].motive, 5);
    EXPECT_FLOAT_EQ(changes[0].change, 1.0f) << "1800 an hour is 1.0 a tick";
    EXPECT_FLOAT_EQ(changes[0].stop, 90.0f);

    // One entry is there already, so fifteen more bring the list to its limit of 16.
    for (s32 i = 1; i < 16; ++i)
        EXPECT_EQ(MotiveDelta(0, 14, -900, -50), 1);
    ASSERT_EQ(changes.size(), 16u);
    EXPECT_FLOAT_EQ(changes[15].change, -0.5f);
    EXPECT_EQ(MotiveDelta(0, 15, 60, 10), 1) << "a full list still answers true";
    EXPECT_EQ(changes.size(), 16u) << "and takes nothing";

    // Motive 0 is refused with an error when a change is added, as the next test shows. Getting 1
    // here means that the clear flag is handled before the motive is checked.
    EXPECT_EQ(MotiveDelta(0x01, 0, 0, 0), 1) << "the clear flag needs no valid motive";
    EXPECT_TRUE(changes.empty());
}

TEST_F(PersonPrimitivesTest, MotiveChangesCheckTheMotiveAndReadTheirOperands)
{
    // The motive numbers that can't be changed. The check has to come before the list is touched,
    // because the count further down allows for the four accepted motives alone.
    for (u8 motive : {0, 1, 2, 3, 10, 13, 16}) {
        EXPECT_EQ(MotiveDelta(0, motive, 60, 0), Error(26)) << "motive " << int(motive);
    }
    for (u8 motive : {4, 9, 14, 15})
        EXPECT_EQ(MotiveDelta(0, motive, 60, 0), 1) << "motive " << int(motive);
    EXPECT_EQ(person->GetMotiveChanges().size(), 4u);

    // Change read from temp 3, stop from a temp out of range.
    person->SetDefaultArgument(3, 3600);
    // The operand 3 is an index here: temp 3 holds 3600, which becomes 2.0 a tick. A literal 3
    // would have given a tiny fraction instead.
    EXPECT_EQ(Run(kSetMotiveDelta, Word(kTemp, kLiteral), Word(6, 0), 3, 20), 1);
    EXPECT_FLOAT_EQ(person->GetMotiveChanges().back().change, 2.0f);
    // The change is a valid literal and the stop value is what can't be read. Both operands must
    // be read before an entry is appended, or a half-filled change would stay in the list.
    EXPECT_EQ(Run(kSetMotiveDelta, Word(kLiteral, kTemp), Word(6, 0), 60, 99), Error(2));
    EXPECT_EQ(person->GetMotiveChanges().size(), 5u) << "a failed read adds nothing";
}

TEST_F(PersonPrimitivesTest, GenericMotiveDeltaFlagsLeaveThePersonsListAlone)
{
    // Without flag 0x02 these operands would add a change of 1.0 to the person's list, as in the
    // first test. With 0x02 or 0x04 the primitive still answers true, but the change doesn't go to
    // that list.
    EXPECT_EQ(MotiveDelta(0x02, 5, 1800, 90), 1);
    EXPECT_EQ(MotiveDelta(0x04 | 0x01, 5, 0, 0), 1);
    EXPECT_TRUE(person->GetMotiveChanges().empty());
}

TEST_F(PersonPrimitivesTest, InteractingWithTestsTheStackObject)
{
    // The frame's stack object is the sofa from SetUp, so the answer is false just because the
    // list of interactions is still empty.
    EXPECT_EQ(Run(kTestInteractingWith), 0);
    person->GetInteractingWith().push_back({sofa, 1, false});
    EXPECT_EQ(Run(kTestInteractingWith), 1);
    // Object 1 is the person itself. It exists but isn't in the list, so the sofa's entry must not
    // count for it.
    person->GetTopFrame()->SetStackObject(1);
    EXPECT_EQ(Run(kTestInteractingWith), 0) << "only the stack object counts";
    // Stack object 0 stands for no object. Comparing object pointers alone would match this empty
    // entry with the missing stack object and answer true.
    person->GetInteractingWith().push_back({nullptr, 2, false});
    person->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Run(kTestInteractingWith), 0) << "an entry without an object matches nothing";
}

TEST_F(PersonPrimitivesTest, GosubFoundActionNeedsAStackObjectWithATable)
{
    // No stack object at all is an error, while a number that leads to no object, or an object
    // without a table, is a plain false. In neither case may the queue or the running flag change.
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

TEST_F(PersonPrimitivesTest, GosubFoundActionRunsTheChosenInteractionAsTheRunningAction)
{
    Scripted* tv = Place(3, kOfferingType);
    ASSERT_NE(tv->GetTypeExtraResource(), nullptr);
    // An action already waits: the found one goes in front of it.
    Action waiting(person, tv, kWatch, 40);
    ASSERT_TRUE(person->PushAction(waiting));
    person->GetTopFrame()->SetStackObject(3);
    // Object data 20 holds the number of the chosen interaction. 22 isn't in the table, whose one
    // entry is 21, so the primitive stops before it pushes a tree, queues an action or counts a
    // found action.
    person->SetObjectData(20, kWatch + 1);
    EXPECT_EQ(Run(kGosubFoundAction), Error(22)) << "the table has no interaction with that number";
    EXPECT_EQ(person->GetFrameCount(), 1);
    EXPECT_EQ(person->GetFoundActionCount(), 0u) << "nothing started";
    EXPECT_EQ(person->GetLastFoundActionName().Length(), 0u);

    person->SetObjectData(20, kWatch);
    // The answer 3 comes together with a new frame: the interaction's tree now lies on top of the
    // calling one.
    EXPECT_EQ(Run(kGosubFoundAction), 3);
    ASSERT_EQ(person->GetFrameCount(), 2);
    StackFrame* top = person->GetTopFrame();
    EXPECT_EQ(top->GetTreeId(), kIdleTree) << "the interaction's tree";
    // The tree has to be looked up in the file of the object that offers it. A tree number means
    // nothing without its source, and the person's own file could hold another tree under the same
    // number.
    EXPECT_EQ(top->GetTreeSource(), tv->GetTypeTreeSource());
    EXPECT_EQ(top->GetStackObject(), 3);
    ASSERT_EQ(top->GetArgumentCount(), 1);
    EXPECT_EQ(top->GetArguments()[0], 0) << "pushed with zero arguments";

    ActionQueue& queue = person->GetActionQueue();
    // The found action is put at the head even though its priority of 2 is far below the waiting
    // action's 40. Order in the queue doesn't follow priority here.
    ASSERT_EQ(queue.Count(), 2);
    const Action* head = queue.GetEntry(0);
    EXPECT_EQ(head->target, tv);
    EXPECT_EQ(head->interaction, kWatch);
    EXPECT_EQ(head->priority, 2);
    EXPECT_EQ(head->tree, kIdleTree);
    EXPECT_EQ(queue.GetEntry(1)->priority, 40) << "the waiting action is second";
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    // The running action is the queue's own entry, compared by address, and not a copy. Code that
    // removes or moves the head therefore affects what this returns.
    EXPECT_EQ(person->GetRunningAction(), head);
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 2);
    ASSERT_EQ(person->GetInteractingWith().size(), 1u);
    EXPECT_EQ(person->GetInteractingWith()[0].object, tv);
    // The depth is the frame count once the tree is pushed, so the entry belongs to the
    // interaction's frame and not to the caller's.
    EXPECT_EQ(person->GetInteractingWith()[0].depth, 2u);
    // The person counts what it started of its own choice and keeps the last one's name.
    EXPECT_EQ(person->GetFoundActionCount(), 1u);
    EXPECT_EQ(std::u16string(person->GetLastFoundActionName().CStr()), u"Watch");
}

TEST_F(PersonPrimitivesTest, AnimateNewKindsChooseTheController)
{
    // The low byte of word 1 decides first: 1, 4 and 5 give kinds 4, 7 and 8, and for 5 the bits
    // 0x0011 in word 2 don't matter. With word 1 at zero, word 2 decides: 0x0001 gives 1, 0x0010
    // gives 2, both bits give 3, and 0x0004 gives 0.
    struct Case { s16 word1, word2; s32 kind; };
    const Case cases[] = {
        {Word(0, 1), 0, 4}, {Word(0, 4), 0, 7}, {Word(0, 5), 0x0011, 8}, {0, 0x0001, 1},
        {0, 0x0010, 2}, {0, 0x0011, 3}, {0, 0x0004, 0},
    };
    for (const Case& c : cases) {
        const s16 operands[4] = {0, c.word1, c.word2, 0};
        EXPECT_EQ(Person::AnimateNewKind(operands), c.kind) << std::hex << c.word1 << " " << c.word2;
    }

    KinAnimDouble* controller = AnimDouble(person);
    ASSERT_NE(controller, nullptr);
    // Operation 9 is the controller call behind this primitive. Two different scripted answers, 2
    // and then 3, show that the controller's value is passed through unchanged.
    controller->answers[9] = 2;
    EXPECT_EQ(Run(kAnimateNew, 0, Word(0, 1)), 2) << "kind 4: the controller's answer";
    controller->answers[9] = 3;
    EXPECT_EQ(Run(kAnimateNew, 0, 0, 0x0011), 3);
    controller->calls.clear();
    // Calls the dispatcher directly and leaves its answer aside, since the point is just whether
    // the controller was asked. The calls are cleared first so that the two runs above don't
    // count.
    const s16 generic[4] = {0, Word(0, 4), 0, 0};
    person->ExecutePrimitive(person->GetTopFrame(), kAnimateNew, generic);
    for (const KinAnimDouble::Call& call : controller->calls)
        EXPECT_NE(call.operation, 9u) << "kind 7 is the generic handler's";
}

TEST_F(PersonPrimitivesTest, RetiredOpcodesStopWithErrorFive)
{
    const s16 operands[4] = {0, 0, 0, 0};
    for (s16 opcode : {38, 100}) {
        // The error code and the flag are reset for each opcode. Otherwise the second opcode would
        // pass on what the first one left behind.
        person->ClearErrorCode();
        TreeErrorFlag = 0;
        // This is the dispatcher's raw answer for an error, -1. The code itself has to be fetched
        // from the person.
        EXPECT_EQ(person->ExecutePrimitive(person->GetTopFrame(), opcode, operands), -1) << opcode;
        EXPECT_EQ(person->GetErrorCode(), 5) << opcode;
        EXPECT_NE(TreeErrorFlag, 0u) << opcode;
    }
}

// ---- Idling for input -------------------------------------------------------------------------------------

constexpr s16 kIdleBit = 0x40;

TEST_F(PersonPrimitivesTest, IdleForInputCountsItsArgumentDown)
{
    // A second bit is set beside the idle bit, to show that ending the idle clears one bit and
    // doesn't overwrite the whole field.
    person->SetObjectData(8, s16(kIdleBit | 0x1));
    // The first operand is the index of the argument that holds the count. The argument itself is
    // counted down: 3, 2, 1, 0 over three runs that yield, and the fourth run finds 0 and ends the
    // idle.
    person->GetTopFrame()->GetArguments()[1] = 3;
    for (s32 run = 0; run < 3; ++run)
        EXPECT_EQ(Run(kIdleForInput, 1), 2) << "run " << run;
    EXPECT_EQ(person->GetTopFrame()->GetArguments()[1], 0);
    EXPECT_EQ(person->GetObjectData(8), s16(kIdleBit | 0x1)) << "still idling";
    EXPECT_EQ(Run(kIdleForInput, 1), 1);
    EXPECT_EQ(person->GetObjectData(8), 0x1) << "only the idle bit is cleared";

    // The frame has two arguments, so 2 is the first index past the end. A negative index needs
    // its own check, as it would pass a test against the argument count alone.
    EXPECT_EQ(Run(kIdleForInput, 2), Error(8));
    EXPECT_EQ(Run(kIdleForInput, -1), Error(8));
}

class StartNextActionTest : public PersonPrimitivesTest {
protected:
    // Builds an action by hand instead of from an interaction table, so a test can leave out the
    // target or name a tree that can't be pushed.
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
    // Refills the count to 5 before each run, so the idle can't end by running out. An answer of 1
    // from here therefore has another cause: an action that asks to interrupt. The second operand
    // says whether the primitive may start that action itself.
    s32 Idle(bool allow)
    {
        person->GetTopFrame()->GetArguments()[1] = 5;
        return Run(kIdleForInput, 1, allow ? 1 : 0);
    }
};

TEST_F(StartNextActionTest, HeadsThatCannotRunAreDropped)
{
    ASSERT_TRUE(person->PushAction(Head(nullptr, Action::kFlagAtHead)));
    EXPECT_EQ(Idle(false), 2) << "no target";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    // Tree 0 means that the action has no tree. The head is dropped, and the idle goes on with 2
    // as if the queue had been empty.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagAtHead | Action::kFlagDebug, 0)));
    EXPECT_EQ(Idle(false), 2) << "no tree";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    // Tree 999 gets as far as the push, which fails. Everything a start would have changed must
    // then be as before: a started action leaves primitive state 1, two frames and a running flag
    // of 1, and here they are 0, one and 0.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagAtHead | Action::kFlagDebug, 999)));
    EXPECT_EQ(Idle(false), 2) << "a refused push";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u) << "the idling frame is as it was";
    EXPECT_EQ(person->GetFrameCount(), 1);
    EXPECT_EQ(person->GetRunningFlag(), 0u);
}

TEST_F(StartNextActionTest, AHeadThatMayNotInterruptStays)
{
    // A waiting front action asks to interrupt; the head lacks the at-head flag.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagFront | Action::kFlagDebug)));
    // The answer 1 hands control back to the calling tree, so that it can make way for the action.
    // The action stays queued and the idle bit stays set, unlike when the count runs out.
    EXPECT_EQ(Idle(false), 1);
    EXPECT_EQ(person->GetActionQueue().Count(), 1);
    EXPECT_EQ(person->GetObjectData(8) & kIdleBit, kIdleBit);

    EXPECT_EQ(Idle(true), 2) << "allowed while nothing runs: tested, unavailable here, dropped";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    // The head runs; a waiting front action asks to interrupt it.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagDebug)));
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagFront | Action::kFlagDebug)));
    // Marks the head as running without pushing its tree, so the waiting action meets a person who
    // is busy.
    person->SetRunningFlag(1);
    EXPECT_EQ(Idle(false), 1);
    // Starting a second action on top of a running one is refused with an error. Both actions stay
    // in the queue, as nothing has been started or dropped.
    EXPECT_EQ(Idle(true), Error(82)) << "allowed to interrupt while running";
    EXPECT_EQ(person->GetActionQueue().Count(), 2);
}

TEST_F(StartNextActionTest, AnAvailableHeadStartsOnTopOfTheIdlingTree)
{
    Scripted* tv = Place(3, kOfferingType);
    person->context.contextObject = person;
    std::vector<s16> testTrees;   // the trees the person's context ran
    // Answers true for any test tree, which makes the interaction available, and notes the tree
    // number so the test can check which one was asked.
    person->context.onRun = [&testTrees](const TreeContext::Run& run) -> u32 {
        testTrees.push_back(run.tree);
        return 1;
    };
    Action head(person, tv, kWatch, 30);
    // The action was given an interaction number and no tree. The constructor finds the tree in
    // the target's table.
    ASSERT_EQ(head.tree, kIdleTree);
    head.flags |= Action::kFlagAtHead;
    head.SetArguments(7, 8, 9, 10);
    ASSERT_TRUE(person->PushAction(head));
    // A second action waits behind the head, so the queue count of 2 further down shows that the
    // start neither removes the head nor touches what follows it.
    ASSERT_TRUE(person->PushAction(Head(sofa, Action::kFlagDebug)));
    // The idle bit is off at the start. The value checked after the run thus shows that the
    // primitive sets the bit and keeps the other one.
    person->SetObjectData(8, 0x1);

    EXPECT_EQ(Idle(false), 3);
    ASSERT_EQ(person->GetFrameCount(), 2);
    // Index 0 is the bottom of the stack, which is the idling frame now that the action's tree
    // lies above it.
    StackFrame* idling = person->GetStack().At(0);
    EXPECT_EQ(idling->GetArguments()[1], 0) << "the idle count is reset";
    EXPECT_EQ(idling->GetPrimitiveState(), 1u);
    StackFrame* top = person->GetTopFrame();
    EXPECT_EQ(top->GetTreeId(), kIdleTree);
    EXPECT_EQ(top->GetTreeSource(), tv->GetTypeTreeSource());
    EXPECT_EQ(top->GetStackObject(), 3);
    ASSERT_EQ(top->GetArgumentCount(), 1);
    // The head has four arguments, 7 to 10, but the tree takes one, so just the first is handed
    // over.
    EXPECT_EQ(top->GetArguments()[0], 7) << "the head's arguments";

    ActionQueue& queue = person->GetActionQueue();
    ASSERT_EQ(queue.Count(), 2) << "the head stays queued";
    EXPECT_EQ(queue.GetEntry(0)->target, tv);
    EXPECT_NE(queue.GetEntry(0)->flags & Action::kFlagPassed, 0u);
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    EXPECT_EQ(person->GetRunningAction(), queue.GetEntry(0));
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 30);
    EXPECT_EQ(person->GetObjectData(8), s16(kIdleBit | 0x1));
    ASSERT_EQ(person->GetInteractingWith().size(), 1u);
    EXPECT_EQ(person->GetInteractingWith()[0].object, tv);
    EXPECT_EQ(testTrees, std::vector<s16>{kLoopTree}) << "the head's test tree ran";
    // The callback refers to testTrees, a local of this test, while the person lives on until the
    // fixture is torn down. Removing it here keeps a later run from using a vector that is gone.
    person->context.onRun = nullptr;
}

TEST_F(StartNextActionTest, APlayersChoiceWaitsWhileTheIdleHoldsTheEmptyActionsPriority)
{
    // The interaction menu queues its choice at priority 50. A person whose last action has ended holds the
    // empty action's priority, 100: the choice does not interrupt that idle. An idle that first lowers the
    // running priority to 0 (as the person's main tree does before idling) gives way to it at once.
    Scripted* tv = Place(3, kOfferingType);
    person->context.contextObject = person;
    // Stores the priority of the empty action, 100, in the person's data. The idle compares a
    // waiting action with that field.
    person->RefreshRunningAction();
    ASSERT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 100) << "nothing runs: the empty action";
    Action choice(person, tv, kWatch, 50);
    ASSERT_TRUE(person->PushAction(choice));

    // A higher number wins: 50 is below 100, so the choice waits even though starting it is
    // allowed and nothing runs.
    EXPECT_EQ(Idle(true), 2) << "the idle counts on";
    EXPECT_EQ(person->GetRunningFlag(), 0u);
    EXPECT_EQ(person->GetFrameCount(), 1);

    // Now 50 is above 0 and the same choice starts on the next run. Its own priority then replaces
    // the 0 in the field.
    person->SetPersonData(Person::kFieldRunningPriority, 0);
    EXPECT_EQ(Idle(true), 3) << "the choice interrupts the idle and starts";
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    ASSERT_EQ(person->GetFrameCount(), 2);
    EXPECT_EQ(person->GetTopFrame()->GetTreeId(), kIdleTree);
    EXPECT_EQ(person->GetRunningAction(), person->GetActionQueue().GetEntry(0));
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 50);
}

TEST_F(StartNextActionTest, TheIdlingFrameIsFoundAgainAfterTheTestTreeRan)
{
    // The test tree runs at once on the person's own stack, whose arena grows under the idling frame.
    person->context.contextObject = person;
    // Stands in for a test tree that needs much stack. Each push must have its pop, because the
    // primitive expects the idling frame on top again when the context returns.
    person->context.onRun = [this](const TreeContext::Run&) -> u32 {
        for (s32 i = 0; i < 8; ++i)
            PushFrame(person, 1, {}, 200);
        for (s32 i = 0; i < 8; ++i)
            person->GetStack().Pop();
        return 1;
    };
    Scripted* tv = Place(3, kOfferingType);
    Action head(person, tv, kWatch, 30);
    head.flags |= Action::kFlagAtHead;
    ASSERT_TRUE(person->PushAction(head));
    // Kept to compare addresses with later. It must not be read through after the run, since it
    // points into the old arena.
    const StackFrame* before = person->GetTopFrame();

    EXPECT_EQ(Idle(false), 3);
    ASSERT_EQ(person->GetFrameCount(), 2);
    StackFrame* idling = person->GetStack().At(0);
    // Makes sure that the arena really moved. Without the move a stale frame pointer would still
    // work, and the checks below would prove nothing.
    ASSERT_NE(idling, before) << "the arena moved";
    EXPECT_EQ(idling->GetArguments()[1], 0) << "the idle count is reset in the moved frame";
    EXPECT_EQ(idling->GetPrimitiveState(), 1u);
    EXPECT_EQ(person->GetTopFrame()->GetTreeId(), kIdleTree);
}

// ---- Idle animation ---------------------------------------------------------------------------------------

class IdleAnimateTest : public PersonPrimitivesTest {
protected:
    // Tools and player selection are shared by the whole program, so they start fresh here.
    // Operation 10 answers 1, which lets the idle get as far as its count; a test that needs a
    // waiting animation sets another answer.
    void SetUp() override
    {
        PersonPrimitivesTest::SetUp();
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        KinDoubleOf(person->GetKin())->ready = true;
        controller = AnimDouble(person);
        controller->answers[10] = 1;
    }
    // Puts the shared tools and the selection back before the base class clears up, as a test may
    // have left this person selected.
    void TearDown() override
    {
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        PersonPrimitivesTest::TearDown();
    }
    // Count mode, flags and the count's argument index or literal.
    s32 IdleAnimate(u8 mode, u8 flags, u8 count, u8 argument = 0)
    {
        return Run(kIdleAnimate, 0, Word(0, argument), Word(0, flags), Word(mode, count));
    }

    KinAnimDouble* controller = nullptr;
};

TEST_F(IdleAnimateTest, ALiteralTickCountYieldsThenEnds)
{
    person->SetObjectData(8, kIdleBit);
    // The first run loads the count of 2 and takes one off at once, leaving 1. The second run
    // leaves 0 and still yields, and the third finds 0 and ends. A count of n thus yields n times.
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 1);
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 2);
    EXPECT_EQ(person->GetObjectData(8), kIdleBit);
    EXPECT_EQ(IdleAnimate(1, 0x10, 2), 1);
    EXPECT_EQ(person->GetObjectData(8), 0);
    // The countdown goes back to its marker for no count, not to 0. The next idle can then tell
    // that it has to load its own count.
    EXPECT_EQ(person->GetIdleCountdown(), Person::kNoIdleCount);
}

TEST_F(IdleAnimateTest, TheCountComesFromAnArgumentInRange)
{
    person->GetTopFrame()->GetArguments()[1] = 1;
    EXPECT_EQ(IdleAnimate(1, 0x02, 0, 1), 2);
    EXPECT_EQ(IdleAnimate(1, 0x02, 0, 1), 1);

    // Index 2 and 0xFF are past the frame's two arguments. Index 0 is refused when flag 0x02 is
    // set, but without that flag it is read like any other, as the last check shows.
    struct Case { u8 flags, argument; } const bad[] = {{0x02, 0}, {0, 2}, {0, 0xFF}};
    for (const Case& c : bad)
        EXPECT_EQ(IdleAnimate(1, c.flags, 0, c.argument), Error(8)) << int(c.flags) << " " << int(c.argument);
    EXPECT_EQ(IdleAnimate(1, 0, 0, 0), 1) << "argument 0 holds a zero count";
}

TEST_F(IdleAnimateTest, LoopsCountOnlyWhenTheTrackHasRunOut)
{
    // The drawn character plays a 3-frame loop; the count goes down when it has wrapped, and the loop
    // restarts from frame 0.
    animtest::Resources made;
    made.Character(0xC1, {{-1, {0, 0, 0}}});
    made.Anim(0xA1, 3, 1);
    animtest::SetFrame(10);
    EAnimPlayer* player = person->GetKin()->GetAnimPlayer();
    ASSERT_TRUE(player->SetCharacter(0xC1, 0, 0));
    EAnimTrack* track = player->StartTrack(1, 0xA1);
    ASSERT_NE(track, nullptr);
    auto frame = [&] {
        // The clock has to move on by one before each update, so that the player sees a new frame
        // and the track advances.
        animtest::SetFrame(EFrameClock::sFrameCount + 1);
        player->Update(nullptr, nullptr, EVector3{1.0f, 1.0f, 1.0f});
    };
    frame();
    // The count of 1 is loaded but not lowered, because the track is only at frame 1 of 3. Tick
    // mode would have gone down to 0 here.
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 1);
    EXPECT_EQ(track->time, 1.0f) << "not run out: left alone";
    frame();
    frame();
    ASSERT_TRUE(player->IsTrackFinished(EAnimPlayer::kMainTrack));
    // The loop has run out, so the count drops from 1 to 0 and the track is started again. The
    // idle still yields on this run; it ends on the next one, when it finds 0, without waiting for
    // another loop.
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 2);
    EXPECT_EQ(person->GetIdleCountdown(), 0);
    EXPECT_FALSE(player->IsTrackFinished(EAnimPlayer::kMainTrack)) << "the loop starts again";
    EXPECT_EQ(track->time, 0.0f);
    EXPECT_EQ(IdleAnimate(2, 0x10, 1), 1);
    // Lets go of the character and its tracks while the resources they use still exist. They
    // belong to a local of this test, and the player outlives it.
    player->FreeAll();
}

TEST_F(IdleAnimateTest, ControllerAndReadinessComeFirst)
{
    // The drawn character is checked first: the same operands end the idle at once when it is
    // ready, but wait when it isn't.
    KinDoubleOf(person->GetKin())->ready = false;
    EXPECT_EQ(IdleAnimate(0, 0, 0), 2) << "drawn character not ready";
    KinDoubleOf(person->GetKin())->ready = true;
    EXPECT_EQ(IdleAnimate(0, 0, 0), 1) << "no count";
    controller->answers[10] = 2;
    // The controller is asked before the count is loaded. If the count began earlier, the time
    // spent waiting for the animation would be taken off the idle.
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2);
    EXPECT_EQ(person->GetIdleCountdown(), Person::kNoIdleCount) << "no count starts while the animation waits";

    // A selecting player's busy tool breaks a breakable idle off.
    controller->flags = KinAnimDouble::kFlagIdleBreakable;
    // From here on the count is 5, too long to run out in the few runs that follow. An answer of 1
    // therefore comes from the tool.
    RegistrySelection::SetPlayerSelection(0, person);
    DirectControlTool* tool = interactor_tools::Activate<DirectControlTool>(0, kInteractorDirect);
    ASSERT_NE(tool, nullptr);
    tool->mode = DirectControlTool::kModeStop;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2) << "a direct control that does not steer the person does not";
    tool->mode = DirectControlTool::kModeSteer;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 1);
    tool->mode = DirectControlTool::kModeBlocked;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2) << "nor a blocked one";
    // For a tool other than direct control there is no mode to look at; a nonzero state word is
    // enough to break the idle off.
    StandInInteractor* other = interactor_tools::Activate(0, kInteractorWall);
    ASSERT_NE(other, nullptr);
    other->state = 1;
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 1) << "another tool's busy word";
    tool = interactor_tools::Activate<DirectControlTool>(0, kInteractorDirect);
    ASSERT_NE(tool, nullptr);
    tool->mode = DirectControlTool::kModeSteer;
    // The tool is steering again, which broke the idle off before. Taking the selection away is
    // the one difference, so the answer 2 shows that the selection is needed.
    RegistrySelection::SetPlayerSelection(0, nullptr);
    EXPECT_EQ(IdleAnimate(1, 0x10, 5), 2) << "nor a tool of a player who has not selected the person";
}

// A program that runs the simulation without the game's character maker gives its persons no drawn
// character: such a person is never ready to be drawn, so its idle waits (the loop count never reads a
// character that is not there), and setting it up or hiding it asks nothing of one.
class NoCharacterTest : public PersonPrimitivesTest {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which places the person. Once the person exists, it
        // already has its character double.
        KinDouble::Remove();
        PersonPrimitivesTest::SetUp();
    }
};

TEST_F(NoCharacterTest, APersonWithoutADrawnCharacterIsNeverReadyAndItsIdleWaits)
{
    ASSERT_EQ(person->GetKin(), nullptr);
    EXPECT_FALSE(person->IsDrawnObjectReady());
    // The controller would let the idle go on, so the waiting below comes from the missing
    // character alone.
    AnimDouble(person)->answers[10] = 1;
    person->SetObjectData(8, kIdleBit);
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(Run(kIdleAnimate, 0, Word(0, 0), Word(0, 0x10), Word(2, 1)), 2) << call;
    EXPECT_EQ(person->GetObjectData(8), kIdleBit) << "the idle has not ended";
    person->Init();   // set up again: shows its character, when it has one
    EXPECT_EQ(person->GetKin(), nullptr);
}

// ---- Suits ------------------------------------------------------------------------------------------------

constexpr s16 kChangeSuit = 6;

class ChangeSuitTest : public PersonPrimitivesTest {
protected:
    // The number goes in the high byte and the source in the low byte. Source 0 is the global
    // list, 1 the person's own suit, 2 the running tree's private list, and other sources are
    // errors. Flag 0x1 takes the suit off and 0x2 tests it.
    s32 ChangeSuit(u8 number, u8 source, s16 flags) { return Run(kChangeSuit, Word(number, source), flags); }

    // The controller's suit calls since the last look, as {operation, suit}.
    std::vector<std::pair<u32, s64>> SuitCalls()
    {
        // Operation 22 puts a suit on, 23 tests it and 24 takes it off. The whole call record is
        // emptied afterwards, other operations included, so a later look sees new calls alone.
        std::vector<std::pair<u32, s64>> out;
        for (const KinAnimDouble::Call& call : AnimDouble(person)->calls)
            if (call.operation >= 22 && call.operation <= 24)
                out.emplace_back(call.operation, call.argument);
        AnimDouble(person)->calls.clear();
        return out;
    }
};

TEST_F(ChangeSuitTest, ListedSuitsGoToTheController)
{
    using Calls = std::vector<std::pair<u32, s64>>;
    KinAnimDouble* controller = AnimDouble(person);
    // Throws away what was recorded while the person was set up.
    SuitCalls();
    struct Case {
        const char* what;
        u8 number;
        s16 flags;
        s64 testAnswer;
        s32 result;
        Calls calls;
    } const cases[] = {
        {"put on", 0, 0, 0, 1, {{22, 0x6001}}},
        {"take off", 2, 0x1, 0, 1, {{24, 0x6003}}},
        {"take off wins over test", 2, 0x3, 0, 1, {{24, 0x6003}}},
        {"test, applies", 2, 0x2, 5, 1, {{23, 0x6003}}},
        {"test, does not apply", 0, 0x2, 0, 0, {{23, 0x6001}}},
    };
    for (const Case& c : cases) {
        // Just the testing cases depend on this. A nonzero answer is turned into true: the
        // controller's 5 becomes a result of 1.
        controller->answers[23] = c.testAnswer;
        EXPECT_EQ(ChangeSuit(c.number, 0, c.flags), c.result) << c.what;
        EXPECT_EQ(SuitCalls(), c.calls) << c.what;
    }
    EXPECT_EQ(person->GetPersonData(Person::kFieldSuit), 0) << "the person's own suit is left alone";

    // Source 2 reads the list of the running tree's private file.
    PushFrame(person, 2, {}, 0, source);
    // Number 1 is a zero in the global list and 0x5117 in the private one, so success shows that
    // the private list was read.
    EXPECT_EQ(ChangeSuit(1, 2, 0), 1);
    EXPECT_EQ(SuitCalls(), (Calls{{22, 0x5117}}));
}

TEST_F(ChangeSuitTest, AMissingSuitOrAnUnknownSourceIsAnError)
{
    SuitCalls();
    struct Case {
        const char* what;
        u8 number, source;
        s32 result;
    } const cases[] = {
        {"a zero value", 1, 0, Error(49)},
        {"past the list", 3, 0, Error(49)},
        {"far past the list", 255, 0, Error(49)},
        {"no running tree source for the private file", 1, 2, Error(49)},
        {"source 3", 0, 3, Error(48)},
        {"source 255", 0, 255, Error(48)},
    };
    // Each case runs twice, for putting on and for testing. The suit has to be found before the
    // flags matter, so both give the same error and the controller isn't asked.
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeSuit(c.number, c.source, 0), c.result) << c.what;
        EXPECT_EQ(ChangeSuit(c.number, c.source, 0x2), c.result) << c.what << ", testing";
    }
    EXPECT_TRUE(SuitCalls().empty());

    PushFrame(person, 2, {}, 0, source);
    // The global list has suits at both numbers, 0x6001 at 0 and 0x6003 at 2. The errors show that
    // the private list doesn't fall back on the global one.
    EXPECT_EQ(ChangeSuit(0, 2, 0), Error(49)) << "the private list's zero value";
    EXPECT_EQ(ChangeSuit(2, 2, 0), Error(49)) << "past the private list";
    EXPECT_TRUE(SuitCalls().empty());
}

TEST_F(ChangeSuitTest, TheOwnSuitIsThePersonsAndTheControllerAnswers)
{
    KinAnimDouble* controller = AnimDouble(person);
    controller->calls.clear();
    controller->answers[11] = 2;
    // The own suit is no list entry: 4 is stored in the person's data and operation 11 is polled.
    // The field has the new value from the first run, even while the change is still going on.
    EXPECT_EQ(ChangeSuit(4, 1, 0), 2) << "the controller's poll answers while the change runs";
    EXPECT_EQ(person->GetPersonData(Person::kFieldSuit), 4);
    controller->answers[11] = 1;
    EXPECT_EQ(ChangeSuit(4, 1, 0), 1);
    EXPECT_EQ(controller->CountCalls(11), 2u);

    controller->calls.clear();
    // A test of the own suit is true without asking the controller, and it must not store the 7.
    EXPECT_EQ(ChangeSuit(7, 1, 0x2), 1) << "testing the own suit";
    EXPECT_EQ(person->GetPersonData(Person::kFieldSuit), 4);

    // A type with the second person record keeps its suit.
    static const ObjectType::PersonRecordB record;
    ObjectType* type = person->GetObjectType();
    ASSERT_NE(type, nullptr);
    // The type is given the record by address, so the record is static. It is taken off again
    // below, so that the type doesn't keep it for later code.
    type->SetPersonRecords(nullptr, &record);
    // The primitive answers true although nothing changes, so the calling tree goes on as if the
    // suit had been put on.
    EXPECT_EQ(ChangeSuit(7, 1, 0), 1);
    type->SetPersonRecords(nullptr, nullptr);
    EXPECT_EQ(person->GetPersonData(Person::kFieldSuit), 4);
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_TRUE(SuitCalls().empty());
}

// ---- Looking ----------------------------------------------------------------------------------------------

constexpr s16 kLookTowards = 22;

// Kept outside the tests because the reader is a lambda without captures, which can read a
// variable of this kind but not a local one.
f32 sHeading = 0.0f;   // the view heading the registry's reader answers in these tests

class LookTowardsTest : public PersonPrimitivesTest {
protected:
    void SetUp() override
    {
        PersonPrimitivesTest::SetUp();
        KinDoubleOf(person->GetKin())->ready = true;
        controller = AnimDouble(person);
        *person->GetPosition() = {400, 400};
        // A nonzero start value, so that the 0 checked after a look shows that the primitive reset
        // the field.
        person->SetObjectData(9, 5);
        // Operation 14 steps the walk, and 2 means that it is still under way. Operation 13 starts
        // the walk and 15 stops it.
        controller->answers[14] = 2;
        controller->calls.clear();
    }
    void TearDown() override
    {
        // The reader is shared state, so it is taken out again before the person goes.
        RegistryView::SetHeadingReader(nullptr);
        PersonPrimitivesTest::TearDown();
    }
    s32 Look(s16 mode) { return Run(kLookTowards, mode); }
    std::vector<std::pair<s32, s32>> RoutePoints()
    {
        std::vector<std::pair<s32, s32>> out;
        for (const RoutePoint& point : person->GetRoutePoints())
            out.emplace_back(point.x, point.y);
        return out;
    }

    KinAnimDouble* controller = nullptr;
};

TEST_F(LookTowardsTest, LookingAwayMirrorsTheObjectThroughThePerson)
{
    *sofa->GetPosition() = {400, 432};   // two tiles east
    // The look point is twice the person's place minus the object's: 800 - 400 = 400 and 800 - 432
    // = 368. A tile is 16 units, so 32 units east become 32 units west.
    EXPECT_EQ(Look(3), 2);
    EXPECT_EQ(RoutePoints(), (std::vector<std::pair<s32, s32>>{{400, 400}, {400, 400}, {400, 368}}))
        << "two tiles west";
    EXPECT_EQ(person->GetObjectData(9), 0);
    ASSERT_EQ(controller->CountCalls(13), 1u);
    EXPECT_EQ(controller->calls[0].operation, 13u);
    EXPECT_EQ(controller->calls[0].argument, 0) << "a walk of no length";
    // State 1 marks the walk as started. Later runs see it and skip the setup, which is why the
    // route isn't built again.
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 1u);

    // Later runs step the walk only.
    *sofa->GetPosition() = {0, 0};
    // The sofa has moved to {0, 0}, and a new calculation would give {800, 800}. The last check of
    // the test finds the old point, so the place is taken once, at the start.
    EXPECT_EQ(Look(3), 2);
    controller->answers[14] = 1;
    EXPECT_EQ(Look(3), 2) << "arrived, still turning";
    controller->answers[15] = 1;
    EXPECT_EQ(Look(3), 1) << "arrived and standing";
    EXPECT_EQ(controller->CountCalls(13), 1u);
    // The first look steps the walk in the same run that starts it, so four looks make four steps.
    EXPECT_EQ(controller->CountCalls(14), 4u);
    EXPECT_EQ(controller->CountCalls(15), 2u) << "stop is asked only once the walk is over";
    EXPECT_EQ(RoutePoints().back(), (std::pair<s32, s32>{400, 368}));
}

TEST_F(LookTowardsTest, LookPointsByMode)
{
    *sofa->GetPosition() = {380, 450};
    // Away from {380, 450} gives 800 - 380 = 420 and 800 - 450 = 350. For the view, the point lies
    // a whole number of 16-unit tiles off: 112 units (seven) for headings -45 and 45, 96 (six) for
    // 135, and 80 (five) on both axes for 0.
    struct Case {
        const char* what;
        s16 mode;
        f32 heading;
        std::pair<s32, s32> look;
    } const cases[] = {
        {"the stack object", 2, 0.0f, {380, 450}},
        {"away from it", 3, 0.0f, {420, 350}},
        {"the view, heading -45", 1, -45.0f, {288, 400}},
        {"the view, heading 45", 1, 45.0f, {400, 288}},
        {"the view, heading 135", 1, 135.0f, {496, 400}},
        {"the view, heading 0", 1, 0.0f, {320, 320}},
    };
    for (const Case& c : cases) {
        // Without this the second case would count as a walk already under way, and the route of
        // the first would stay.
        person->GetTopFrame()->SetPrimitiveState(0);
        sHeading = c.heading;
        RegistryView::SetHeadingReader([] { return sHeading; });
        EXPECT_EQ(Look(c.mode), 2) << c.what;
        ASSERT_EQ(RoutePoints().size(), 3u) << c.what;
        EXPECT_EQ(RoutePoints()[0], (std::pair<s32, s32>{400, 400})) << c.what;
        EXPECT_EQ(RoutePoints()[2], c.look) << c.what;
    }
}

TEST_F(LookTowardsTest, ModesStackObjectPostureAndReadiness)
{
    // The step answers 0, a blocked walk, while the stop would answer 1. The result 0 shows that
    // the stop's answer plays no part when the walk fails.
    controller->answers[14] = 0;
    controller->answers[15] = 1;
    *sofa->GetPosition() = {400, 432};
    EXPECT_EQ(Look(2), 0) << "a blocked turn answers false";

    // These cases end before anything starts: no call, no route and no change of state. Mode 0 is
    // a valid request to do nothing and answers true, and unlike the found action's gosub, a stack
    // object that doesn't exist is an error here.
    struct Case {
        const char* what;
        s16 mode;
        s16 stackObject;
        s16 posture;
        s32 result;
    } const cases[] = {
        {"mode 0", 0, 2, 0, 1},
        {"mode 4", 4, 2, 0, Error(39)},
        {"mode -1", -1, 2, 0, Error(39)},
        {"no stack object", 2, 0, 0, Error(21)},
        {"a stack object that does not exist", 3, 77, 0, Error(21)},
        {"sitting", 2, 2, 1, 0},
        {"posture 2", 1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        person->GetTopFrame()->SetPrimitiveState(0);
        person->GetTopFrame()->SetStackObject(c.stackObject);
        person->SetPersonData(Person::kFieldPosture, c.posture);
        controller->calls.clear();
        person->GetRoutePoints().clear();
        EXPECT_EQ(Look(c.mode), c.result) << c.what;
        EXPECT_TRUE(controller->calls.empty()) << c.what;
        EXPECT_TRUE(person->GetRoutePoints().empty()) << c.what;
        EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u) << c.what;
    }
    person->SetPersonData(Person::kFieldPosture, 3);
    person->GetTopFrame()->SetStackObject(2);
    // The 0 is the blocked walk's answer, the same number that sitting gives. The one call of
    // operation 13 tells them apart: posture 3 did reach the controller.
    EXPECT_EQ(Look(2), 0) << "posture 3 turns too";
    EXPECT_EQ(controller->CountCalls(13), 1u);

    person->GetTopFrame()->SetPrimitiveState(0);
    KinDoubleOf(person->GetKin())->ready = false;
    controller->calls.clear();
    // Mode 9 would be error 39 if it were looked at. The answer 2 shows that readiness is checked
    // before the operands.
    EXPECT_EQ(Look(9), 2) << "nothing happens before the drawn character is ready";
    EXPECT_TRUE(controller->calls.empty());
}

} // namespace personprimitives_test
