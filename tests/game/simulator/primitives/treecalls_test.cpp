// Tree calls through the generic object's dispatcher: a tree found by a name in a string table of the
// selected files and run at once here, at once on the stack object or pushed here with its result read on
// the node's next run; the numbered function trees of the stack object's tree table; and interactions of an
// offering object handed to a person's action queue, with their priority, flags, icon and every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/interaction_builders.h"
#include "../objects/operand_fixture.h"
#include "simulator/action.h"
#include "simulator/people/actionqueue.h"

namespace treecalls_test {

using namespace optest;
using treetest::Node;
using treetest::Tree;

// Opcodes of the three primitives under test. The same numbers go into tree nodes, as in the two
// caller trees, and straight into RunPrimitive through Run.
constexpr s16 kPushAction = 13;
constexpr s16 kCallFunctionalTree = 20;
constexpr s16 kCallNamedTree = 28;

// Folds an error code below the ordinary answers 0 to 3, so one integer column can hold either
// kind of result: Error(21) is -1021 and cannot be mistaken for false, true or continue.
constexpr s32 Error(s32 code) { return -1000 - code; }

// Trees: "Ask" answers what the running object's scripted primitive answers; "Caller" calls "Ask" pushed
// (mode 2) and then idles at node 1 after true, node 2 after false.
constexpr s16 kAskTree = 4200;
constexpr s16 kCallerTree = 4201;
constexpr s16 kFunctionCallerTree = 4202;   // calls function 0, then idles at node 1 (true) or 2 (false)
// Function 0 maps to entry 18 and therefore to tree 4318, so a wrong mapping shows up directly in
// the pushed tree id.
constexpr s16 kFunctionTreeBase = 4300;   // entry e of the plain type's tree table names tree 4300 + e
// These two ids are used only as the tree id of a calling frame. The name lookup takes its scope
// from that id, which changes the files that selector 0 searches.
constexpr s16 kGlobalTreeId = 300;        // a frame of the global scope
constexpr s16 kSemiGlobalTreeId = 8300;   // a frame of the semi-global scope

// String tables of tree names.
constexpr u16 kNames = 5;           // private: {"Ask", "", "Nobody"}; semi-global: {"Missing", "Ask"}
constexpr u16 kGlobalNames = 6;     // global only: {"Ask"}
constexpr u16 kSemiOnly = 7;        // semi-global only: {"Ask"}
constexpr u16 kPrivateOnly = 8;     // private only: {"Ask"}
constexpr u16 kNoTable = 9;
// Entries are counted from one: entry 1 is the first string of the table. The same number means
// different names in different files, since entry 1 of kNames is "Ask" in the private file but
// "Missing" in the semi-global one.
constexpr u8 kAskEntry = 1;         // "Ask" in the private table
constexpr u8 kEmptyEntry = 2;       // empty in the private table, "Ask" in the semi-global one
constexpr u8 kNobodyEntry = 3;      // a name no tree has

// Call modes, packed as the low byte of the operand word whose high byte is the table entry. Mode
// 3 is refused with error 45.
constexpr u8 kRunHere = 0, kRunOnStack = 1, kPushHere = 2;

// The offering object's type and its interactions: Eat (not repeatable), Chat (repeatable).
constexpr u32 kOfferingType = 0x7EE50030;
// The offering type's definition stores this id and the interaction table is written under it. The
// two must agree, or the interactions cannot be reached from the object.
constexpr s16 kTableId = 21;
constexpr s32 kEat = 10;
constexpr s32 kChat = 11;
constexpr s32 kAbsent = 12;

// Indexed by function number, giving the entry of the type's tree table: function 0 is entry 18,
// function 10 is entry 14 and function 14 is entry 29. The order is the mapping itself, so it must
// not be sorted.
constexpr s16 kEntries[15] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 14, 28, 16, 17, 29};

// Packs two operand bytes with the first argument on top: Word(1, 2) is 0x0102, which asks for
// entry 1 in mode 2.
s16 Word(u8 high, u8 low) { return s16(u16(high) << 8 | low); }

// The cases write object ids as bare numbers: 1 runs the primitives, 2 is the usual stack object,
// 3 offers the interactions, 4 is the person and 5 has a type without function trees. Id 99 is
// left unplaced to stand for a missing object.
class TreeCallsTest : public OperandFixture {
protected:
    // A node lists its opcode, its branch after true, its branch after false and then its
    // operands. Branch 254 ends the tree with true and 255 with false, so a tree with a single
    // scripted node returns whatever answer the test has queued on the running object.
    std::vector<Tree> ExtraTrees() override
    {
        // Nodes 1 and 2 of both caller trees lead back to themselves whatever they answer. The
        // frame therefore stays parked there, and its node number tells a test which branch the
        // call took.
        std::vector<Tree> trees = {
            Tree(kAskTree, {Node(kScriptedOpcode, 254, 255)}, "Ask"),
            Tree(kCallerTree, {Node(kCallNamedTree, 1, 2, s16(kNames), 0, Word(kAskEntry, kPushHere)),
                               Node(kScriptedOpcode, 1, 1), Node(kScriptedOpcode, 2, 2)}),
            Tree(kFunctionCallerTree, {Node(kCallFunctionalTree, 1, 2, 0), Node(kScriptedOpcode, 1, 1),
                                       Node(kScriptedOpcode, 2, 2)}),
        };
        // These trees get no name, so they are reached by id through the tree table and never by
        // the string lookup.
        for (s16 entry : kEntries)
            trees.push_back(Tree(u16(kFunctionTreeBase + entry), {Node(kScriptedOpcode, 254, 255)}));
        return trees;
    }

    // Gives each scope its own string tables, so that a lookup's result reveals which file was
    // searched, and in which order. The private file also receives the function table and the
    // offering type.
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        own.strings = {{kNames, {"Ask", "", "Nobody"}}, {kPrivateOnly, {"Ask"}}};
        kins.sources[treetest::kSemiGlobalFile].strings = {{kNames, {"Missing", "Ask"}}, {kSemiOnly, {"Ask"}}};
        kins.sources[treetest::kGlobalFile].strings = {{kGlobalNames, {"Ask"}}};

        // Zero means that an entry has no tree. Thirty slots are needed because the highest mapped
        // entry is 29; entries 0 to 13 and 15 stay zero, so a function mapped to one of them would
        // push nothing.
        std::vector<s16> table(30, 0);
        for (s16 entry : kEntries)
            table[size_t(entry)] = s16(kFunctionTreeBase + entry);
        own.functions = {{1, table}};

        objtest::Definition offering{kOfferingType, 5, 4};
        // Puts the interaction table's id into the type definition. Object 2 has a plain type
        // without it, which is why offering from object 2 is refused with error 31.
        offering.halves = {{14, u16(kTableId)}};
        own.definitions.push_back(offering);
        // Adds the interactions to the image being built. Eat keeps its default flags, so a second
        // Eat for the same person is refused while Chat may be queued repeatedly.
        own.extra = [](objtest::Area& image, u32 record) {
            objtest::EntrySpec eat;
            eat.id = s16(kEat);
            eat.name = u"Eat";
            objtest::EntrySpec chat;
            chat.id = s16(kChat);
            chat.name = u"Chat";
            chat.flags = 0x8;   // repeatable
            objtest::AddInteractions(image, record, {{kTableId, 0, 0, {eat, chat}}});
        };
    }

    // The base fixture must be set up first, since placing objects relies on what it builds. The
    // order of placement does not matter, but the ids do, because the cases use them as arguments,
    // locals and stack objects.
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        offering = Place(3, kOfferingType);
        person = PlacePerson(4);
        // An object whose type names no tree at entry 18, needed for the function call that
        // answers false instead of pushing.
        lone = Place(5, kSharedArrayType);
    }

    // A frame of that tree id on the object, over the fixture's tree source unless told otherwise.
    StackFrame* PushFrameOf(WorldObjectImpl* object, s16 treeId, s16 stackObject, std::vector<s16> arguments = {},
                            u8 locals = 0, bool withSource = true)
    {
        // The argument and local counts have to be in the header before the push, as the stack
        // takes the frame's layout from it. An empty argument list is passed with length zero.
        StackFrame header;
        header.SetTreeId(treeId);
        header.SetCounts(u8(arguments.size()), locals);
        header.SetStackObject(stackObject);
        // A null source leaves the frame without files to search, which the refusal cases for a
        // missing tree source depend on.
        header.SetTreeSource(withSource ? source : nullptr);
        return object->GetStack().Push(header, arguments.data(), u32(arguments.size()));
    }

    // Calls one primitive directly, outside the tree runner, so its raw answer can be compared.
    // The frame it works on must already be on the object's stack; operands left out are zero.
    static s32 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(object, opcode, operands);
    }

    // Operand word 0 is the string table, word 1 the file selector and word 2 the entry and mode.
    // The call is made by object 1 with whatever frame the test pushed before.
    s32 CallNamed(u16 table, s16 file, u8 entry, u8 mode)
    {
        return Run(me, kCallNamedTree, s16(table), file, Word(entry, mode));
    }

    ActionQueue& QueueOf(Person* p) { return p->GetActionQueue(); }
    // Pops every frame without running it, so each case starts with its own frame as the bottom
    // one, which GetFrameAt(0) later reads.
    static void ClearStack(WorldObjectImpl* object)
    {
        while (object->GetStack().Count() > 0)
            object->GetStack().Pop();
    }
    // Removes from the front until nothing is left, so that count and entry 0 refer to the current
    // case alone.
    void ClearQueue(Person* p)
    {
        while (QueueOf(p).Count() > 0)
            QueueOf(p).RemoveAt(0);
    }

    // Object 1. The answers queued here decide what a called tree returns when it runs on this
    // object.
    Scripted* me = nullptr;
    // Object 2, of the plain type that owns the function table. It is the usual stack object and
    // the runner in mode 1.
    Scripted* other = nullptr;
    // Object 3. Its id is what the push-action cases place in an argument or local.
    Scripted* offering = nullptr;
    // Object 4, whose action queue receives the interactions. An id that names a non-person in its
    // place gives error 28.
    Person*   person = nullptr;
    Scripted* lone = nullptr;
};

// ---- kCallNamedTree ----

TEST_F(TreeCallsTest, NamedTreeRunsAtOnceHereOrOnTheStackObjectAndAnswersItsResult)
{
    // Both truth values are tried on both runners, so a call that answered a constant, or read the
    // result from the wrong object, would fail at least one case.
    const struct {
        const char* what;
        u8 mode;
        s64 answer;
        s32 expected;
    } cases[] = {
        {"here, true", kRunHere, 1, 1},
        {"here, false", kRunHere, 0, 0},
        {"on the stack object, true", kRunOnStack, 1, 1},
        {"on the stack object, false", kRunOnStack, 0, 0},
    };
    for (const auto& c : cases) {
        ClearStack(me);
        // The run counters add up over the cases, so they go back to zero before each call is
        // counted.
        me->scriptedRuns = other->scriptedRuns = 0;
        Scripted* runner = c.mode == kRunHere ? me : other;
        Scripted* idle = c.mode == kRunHere ? other : me;
        // The answer is given to the expected runner alone; the other object is checked afterwards
        // to have run nothing.
        runner->answers = {c.answer};
        PushFrameOf(me, kLoopTree, 2);
        EXPECT_EQ(CallNamed(kNames, 0, kAskEntry, c.mode), c.expected) << c.what;
        EXPECT_EQ(runner->scriptedRuns, 1) << c.what << ": the tree ran on this runner";
        EXPECT_EQ(idle->scriptedRuns, 0) << c.what;
        EXPECT_EQ(me->GetFrameCount(), 1) << c.what << ": nothing stays pushed";
        EXPECT_EQ(other->GetFrameCount(), 0) << c.what;
    }
}

TEST_F(TreeCallsTest, NamedTreePushedAnswersContinueOnceThenTheCalledTreesResult)
{
    // The caller's arguments 7 and 8 are there to be noticed: if they leaked into the called
    // frame, the zero check below would see them.
    PushFrameOf(me, kLoopTree, 2, {7, 8});
    // Answer 3 means continue: a frame was pushed and the node has not yet chosen a branch.
    EXPECT_EQ(CallNamed(kNames, 0, kAskEntry, kPushHere), 3);
    ASSERT_EQ(me->GetFrameCount(), 2);
    StackFrame* called = me->GetTopFrame();
    EXPECT_EQ(called->GetTreeId(), kAskTree);
    EXPECT_EQ(called->GetStackObject(), 2);
    // Accepts a called frame with no argument slots as well as one whose slots are all zero.
    for (u32 i = 0; i < called->GetArgumentCount(); ++i)
        EXPECT_EQ(called->GetArguments()[i], 0) << "the called tree starts without arguments";
    // Frame 0 is the caller's. State 1 records that the call was already made, so the node's next
    // run reads the result instead of pushing "Ask" a second time.
    EXPECT_EQ(me->GetFrameAt(0)->GetPrimitiveState(), 1u);

    // The node runs again once the called tree returned: the runner's last result, nothing pushed.
    for (s64 answer : {1, 0}) {
        ClearStack(me);
        me->answers = {answer};
        // This part goes through the real tree runner, because the second run of the node and the
        // reset of its state can only be seen there.
        ASSERT_TRUE(me->PushTree(source, nullptr, kCallerTree));
        // The pushed caller needs a stack object before the tick, since the named call refuses
        // with error 21 when there is none.
        me->GetTopFrame()->SetStackObject(2);
        me->RunTick(1);
        ASSERT_EQ(me->GetFrameCount(), 1) << answer;
        EXPECT_EQ(me->GetErrorCode(), 0) << answer;
        EXPECT_EQ(me->GetTopFrame()->GetTreeId(), kCallerTree);
        EXPECT_EQ(me->GetTopFrame()->GetNode(), answer == 1 ? 1 : 2) << "the branch of the called tree's result";
        // The state is back to zero once the branch is taken, so a later visit to the node would
        // start a new call.
        EXPECT_EQ(me->GetTopFrame()->GetPrimitiveState(), 0u);
    }
}

TEST_F(TreeCallsTest, NamedTreeFilesFollowTheSelectionAndTheRunningTreesScope)
{
    // Selector 1 is the global file, 2 the semi-global and 3 the private one, while 0 searches by
    // the running tree's scope and moves on when a table or entry gives no name. The last file
    // searched decides a failure: entry 9 of kNames answers 0 as the table exists, but entry 2 of
    // kSemiOnly from a semi-global tree ends in the private file, which lacks that table, and
    // gives error 44.
    const struct {
        const char* what;
        s16 frameTree;
        u16 table;
        s16 file;
        u8 entry;
        s32 expected;
    } cases[] = {
        {"a global tree, file 1: the global file", kGlobalTreeId, kGlobalNames, 1, 1, 1},
        {"a global tree, file 0", kGlobalTreeId, kGlobalNames, 0, 1, Error(45)},
        {"a global tree, file 7", kGlobalTreeId, kNames, 7, kAskEntry, Error(45)},
        {"file 3: the private file", kLoopTree, kNames, 3, kAskEntry, 1},
        {"file 2: the semi-global file", kLoopTree, kSemiOnly, 2, 1, 1},
        {"file 3 has no such table", kLoopTree, kSemiOnly, 3, 1, Error(44)},
        {"private tree: its own file first", kLoopTree, kNames, 0, kAskEntry, 1},
        {"private tree: an empty entry, then the semi-global file", kLoopTree, kNames, 0, kEmptyEntry, 1},
        {"private tree: no table, then the semi-global file", kLoopTree, kSemiOnly, 0, 1, 1},
        {"semi-global tree: its own file first", kSemiGlobalTreeId, kNames, 0, kAskEntry, 0},
        {"semi-global tree: no table, then the private file", kSemiGlobalTreeId, kPrivateOnly, 0, 1, 1},
        {"semi-global tree: no entry, and no table in the private file", kSemiGlobalTreeId, kSemiOnly, 0, 2,
         Error(44)},
        {"a table in neither file", kLoopTree, kNoTable, 0, 1, Error(44)},
        {"the entry is past both tables", kLoopTree, kNames, 0, 9, 0},
        {"a name without a tree", kLoopTree, kNames, 3, kNobodyEntry, 0},
    };
    for (const auto& c : cases) {
        ClearStack(me);
        // The called tree would return true, so an expected 0 can only mean that no tree was run.
        // For a semi-global caller, entry 1 of kNames finds "Missing" and stops there; it does not
        // go on to "Ask" in the private file.
        me->answers = {1};
        PushFrameOf(me, c.frameTree, 2);
        EXPECT_EQ(CallNamed(c.table, c.file, c.entry, kRunHere), c.expected) << c.what;
    }
}

TEST_F(TreeCallsTest, NamedTreeRefusals)
{
    // Each case breaks one condition of an otherwise valid call. A missing stack object is refused
    // even in mode 0, where the tree would have run on object 1 itself.
    const struct {
        const char* what;
        s16 stackObject;
        s16 file;
        u8 mode;
        bool withSource;
        s32 expected;
    } cases[] = {
        {"no stack object", 99, 0, kRunHere, true, Error(21)},
        {"mode 3", 2, 0, 3, true, Error(45)},
        {"no tree source: the private file is missing", 2, 3, kRunHere, false, Error(45)},
        {"no tree source: no scope order", 2, 0, kRunHere, false, Error(45)},
    };
    for (const auto& c : cases) {
        ClearStack(me);
        PushFrameOf(me, kLoopTree, c.stackObject, {}, 0, c.withSource);
        EXPECT_EQ(CallNamed(kNames, c.file, kAskEntry, c.mode), c.expected) << c.what;
        EXPECT_EQ(me->GetFrameCount(), 1) << c.what << ": nothing pushed";
        // The counter is not reset between cases because no case may run anything, so it has to
        // stay at zero throughout.
        EXPECT_EQ(me->scriptedRuns, 0) << c.what << ": nothing ran";
    }
}

// ---- kCallFunctionalTree ----

TEST_F(TreeCallsTest, FunctionalTreePushesTheMappedEntryOfTheStackObjectsTable)
{
    // Covers the whole mapping: function 10, for example, goes through entry 14 and must push tree
    // 4314.
    for (s16 function = 0; function < 15; ++function) {
        ClearStack(me);
        PushFrameOf(me, kLoopTree, 2, {5, 6, 7, 8});
        EXPECT_EQ(Run(me, kCallFunctionalTree, function), 3) << function;
        ASSERT_EQ(me->GetFrameCount(), 2) << function;
        StackFrame* called = me->GetTopFrame();
        EXPECT_EQ(called->GetTreeId(), kFunctionTreeBase + kEntries[function]) << "function " << function;
        EXPECT_EQ(called->GetStackObject(), 2);
        for (u32 i = 0; i < called->GetArgumentCount(); ++i)
            EXPECT_EQ(called->GetArguments()[i], 0);
        // Unlike the named push, which leaves state 1, this call keeps no state. Its node is not
        // run again; the value returned by the called tree picks the branch directly.
        EXPECT_EQ(me->GetFrameAt(0)->GetPrimitiveState(), 0u) << "the runner branches on the return";
    }
}

TEST_F(TreeCallsTest, FunctionalTreesReturnBranchesTheCallingNode)
{
    for (s64 answer : {1, 0}) {
        ClearStack(me);
        me->answers = {answer};
        ASSERT_TRUE(me->PushTree(source, nullptr, kFunctionCallerTree));
        // The function is looked up in the stack object's type, so the caller frame must name
        // object 2 before the tick.
        me->GetTopFrame()->SetStackObject(2);
        me->RunTick(1);
        ASSERT_EQ(me->GetFrameCount(), 1) << answer;
        EXPECT_EQ(me->GetErrorCode(), 0) << answer;
        EXPECT_EQ(me->scriptedRuns, 2) << "the function tree, then the idling node";
        EXPECT_EQ(me->GetTopFrame()->GetNode(), answer == 1 ? 1 : 2) << "the branch of the function tree's result";
        // Clearing the stack does not touch this counter, so it is zeroed here for the next
        // answer's count of two.
        me->scriptedRuns = 0;
    }
}

// A function number outside 0 to 14 and an entry without a tree are both a plain false, not an
// error. Only the missing stack object is an error here.
TEST_F(TreeCallsTest, FunctionalTreeWithoutATreeIsFalseAndWithoutAStackObjectAnError)
{
    const struct {
        const char* what;
        s16 stackObject;
        s16 function;
        s32 expected;
    } cases[] = {
        {"function 15", 2, 15, 0},
        {"function -1", 2, -1, 0},
        {"an entry without a tree", 5, 0, 0},
        {"no stack object", 99, 0, Error(21)},
    };
    // Confirms the precondition of the third case: entry 18 of this type really is empty, so its
    // false comes from the missing tree.
    ASSERT_EQ(lone->GetTypeAttribute(kEntries[0]), 0);
    for (const auto& c : cases) {
        ClearStack(me);
        PushFrameOf(me, kLoopTree, c.stackObject);
        EXPECT_EQ(Run(me, kCallFunctionalTree, c.function), c.expected) << c.what;
        EXPECT_EQ(me->GetFrameCount(), 1) << c.what;
    }
}

// ---- kPushAction ----

struct PushCase {
    const char* what;
    std::vector<s16> arguments;
    // Number of locals in the frame. The refusal test fills each of them with 3, the offering
    // object's id.
    u8 locals;
    s16 stackObject;
    // Word 0 holds the interaction, or a temp's number under flag 0x40, above the index of the
    // argument or local naming the offering object. Word 1 holds the priority mode above the
    // flags, and the high byte of word 2 is the local naming the icon object.
    s16 word0, word1, word2;
    s32 expected;
};

TEST_F(TreeCallsTest, PushActionRefusalsQueueNothing)
{
    // Temp 0 holds a valid interaction, so if temp 8 were wrapped to 0 the action would be queued
    // and the first case would fail.
    me->SetDefaultArgument(0, s16(kEat));
    // Flag bits of word 1: 0x02 reads the offering object from a local instead of an argument,
    // 0x40 reads the interaction from a temp, 0x01 takes the icon object from a local and 0x04
    // asks for the front.
    const u8 local = 0x02, temp = 0x40, icon = 0x01, front = 0x04;
    const PushCase cases[] = {
        {"temp 8", {3}, 0, 4, Word(8, 0), Word(1, temp), 0, Error(2)},
        {"argument index = argument count", {3}, 0, 4, Word(kEat, 1), Word(1, 0), 0, Error(8)},
        {"local index = local count", {}, 1, 4, Word(kEat, 1), Word(1, local), 0, Error(52)},
        {"no offering object", {99}, 0, 4, Word(kEat, 0), Word(1, 0), 0, Error(23)},
        {"offering object without a table", {2}, 0, 4, Word(kEat, 0), Word(1, 0), 0, Error(31)},
        {"no such interaction", {3}, 0, 4, Word(kAbsent, 0), Word(1, 0), 0, Error(22)},
        {"no stack object", {3}, 0, 99, Word(kEat, 0), Word(1, 0), 0, Error(21)},
        {"stack object not a person", {3}, 0, 2, Word(kEat, 0), Word(1, 0), 0, Error(28)},
        {"priority mode 4", {3}, 0, 4, Word(kEat, 0), Word(4, 0), 0, Error(46)},
        {"icon local out of range", {3}, 1, 4, Word(kEat, 0), Word(1, icon), Word(1, 0), Error(52)},
        {"front while the person runs nothing", {3}, 0, 4, Word(kEat, 0), Word(1, front), 0, Error(76)},
    };
    for (const PushCase& c : cases) {
        ClearStack(me);
        StackFrame* frame = PushFrameOf(me, kLoopTree, c.stackObject, c.arguments, c.locals);
        for (u32 i = 0; i < c.locals; ++i)
            frame->GetLocals()[i] = 3;
        EXPECT_EQ(Run(me, kPushAction, c.word0, c.word1, c.word2), c.expected) << c.what;
        // The queue is never cleared in this loop, so an action that slipped in would fail this
        // case and those after it.
        EXPECT_EQ(QueueOf(person).Count(), 0) << c.what;
    }
}

TEST_F(TreeCallsTest, PushActionPriorityByMode)
{
    // Gives the person a running priority that no mode yields by itself, so 77 can only come from
    // inheritance in mode 0.
    person->SetPersonData(Person::kFieldRunningPriority, 77);
    const struct {
        const char* what;
        u8 mode;
        s32 priority;
    } cases[] = {
        {"inherited by a plain object", 0, 1},
        {"inherited by a person", 0, 77},
        {"mode 1", 1, 100},
        {"mode 2", 2, 2},
        {"mode 3", 3, 50},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        // A new person for every case, with ids 10 to 14, starts with an empty queue, so entry 0
        // is the action just pushed.
        Person* receiver = PlacePerson(s16(10 + i));
        // Only the second case runs on the person. The cast gives both arms of the conditional a
        // common pointer type.
        WorldObjectImpl* runner = i == 1 ? static_cast<WorldObjectImpl*>(person) : me;
        PushFrameOf(runner, kLoopTree, receiver->GetObjectId(), {3});
        EXPECT_EQ(Run(runner, kPushAction, Word(kChat, 0), Word(c.mode, 0)), 1) << c.what;
        ASSERT_EQ(QueueOf(receiver).Count(), 1) << c.what;
        const Action* queued = QueueOf(receiver).GetEntry(0);
        EXPECT_EQ(queued->priority, c.priority) << c.what;
        // The performer is the stack object that receives the action, not the object that ran the
        // primitive.
        EXPECT_EQ(queued->actor, static_cast<WorldObject*>(receiver)) << c.what;
        EXPECT_EQ(queued->target, static_cast<WorldObject*>(offering)) << c.what;
        EXPECT_EQ(queued->interaction, kChat) << c.what;
        ClearStack(runner);
    }
}

TEST_F(TreeCallsTest, PushActionOperandFlagsSetTheirActionFlags)
{
    // The front flag is refused with error 76 while the person runs nothing, so the person is
    // marked as running for all cases.
    person->SetRunningFlag(1);
    const struct {
        u8 operandFlag;
        u32 actionFlag;
    } cases[] = {
        {0x00, 0},
        {0x04, Action::kFlagFront},
        {0x08, Action::kFlagTakesRunningName},
        {0x10, Action::kFlagQueuedAsFront},
        {0x20, Action::kFlagAtHead},
    };
    // Limits the comparison to these four flags. Other bits may be set on the queued action
    // without failing the test, while an unexpected one of the four still does.
    const u32 all = Action::kFlagFront | Action::kFlagTakesRunningName | Action::kFlagQueuedAsFront |
                    Action::kFlagAtHead;
    for (const auto& c : cases) {
        ClearQueue(person);
        ClearStack(me);
        PushFrameOf(me, kLoopTree, 4, {3});
        EXPECT_EQ(Run(me, kPushAction, Word(kChat, 0), Word(1, c.operandFlag)), 1) << int(c.operandFlag);
        ASSERT_EQ(QueueOf(person).Count(), 1);
        EXPECT_EQ(QueueOf(person).GetEntry(0)->flags & all, c.actionFlag) << int(c.operandFlag);
    }
}

TEST_F(TreeCallsTest, PushActionReadsItsObjectsFromLocalsAndTheInteractionFromATemp)
{
    // Temp 5 supplies the interaction: Word(5, 1) under flags 0x43 means the interaction in temp 5
    // and the offering object in local 1. The icon then comes from local 2, named by Word(2, 0).
    me->SetDefaultArgument(5, s16(kChat));
    const struct {
        const char* what;
        s16 iconId;
        WorldObject* icon;
    } cases[] = {
        {"an icon object", 2, other},
        {"an icon id naming nothing", 99, nullptr},
    };
    for (const auto& c : cases) {
        ClearQueue(person);
        ClearStack(me);
        StackFrame* frame = PushFrameOf(me, kLoopTree, 4, {}, 3);
        frame->GetLocals()[1] = 3;          // the offering object
        frame->GetLocals()[2] = c.iconId;   // the icon object
        EXPECT_EQ(Run(me, kPushAction, Word(5, 1), Word(1, 0x02 | 0x40 | 0x01), Word(2, 0)), 1) << c.what;
        ASSERT_EQ(QueueOf(person).Count(), 1);
        const Action* queued = QueueOf(person).GetEntry(0);
        EXPECT_EQ(queued->target, static_cast<WorldObject*>(offering)) << c.what;
        EXPECT_EQ(queued->interaction, kChat) << c.what;
        // An icon id that names nothing is no refusal: the action is queued with a null icon,
        // unlike a local index out of range, which is error 52.
        EXPECT_EQ(queued->iconObject, c.icon) << c.what;
    }

    // Without flag 0x01 the icon is the offering object.
    ClearQueue(person);
    ClearStack(me);
    PushFrameOf(me, kLoopTree, 4, {3});
    EXPECT_EQ(Run(me, kPushAction, Word(kChat, 0), Word(1, 0)), 1);
    ASSERT_EQ(QueueOf(person).Count(), 1);
    EXPECT_EQ(QueueOf(person).GetEntry(0)->iconObject, static_cast<WorldObject*>(offering));
}

TEST_F(TreeCallsTest, PushActionAnswersWhetherTheQueueTookIt)
{
    PushFrameOf(me, kLoopTree, 4, {3});
    // All three calls share one frame and one queue. A duplicate Eat is an ordinary false rather
    // than an error, and it leaves the count at one.
    EXPECT_EQ(Run(me, kPushAction, Word(kEat, 0), Word(1, 0)), 1);
    EXPECT_EQ(Run(me, kPushAction, Word(kEat, 0), Word(1, 0)), 0) << "the same unrepeatable interaction again";
    EXPECT_EQ(QueueOf(person).Count(), 1);

    person->SetRunningFlag(1);
    EXPECT_EQ(Run(me, kPushAction, Word(kChat, 0), Word(1, 0x04)), 1) << "front while the person runs";
    EXPECT_EQ(QueueOf(person).Count(), 2);
}

// A chosen action submitted to its target object reaches its performer's queue under the queue's rules.
TEST_F(TreeCallsTest, ASubmittedActionGoesThroughItsTargetToThePerformersQueue)
{
    // The cases share one queue and depend on their order: Eat must be taken before it can be
    // refused as a repeat. Chat comes last to show that its two earlier refusals were due to the
    // receiver and the performer, not the interaction.
    const struct {
        const char*      what;
        WorldObjectImpl* actor;
        WorldObjectImpl* receiver;
        s32              interaction;
        bool             taken;
    } cases[] = {
        {"eat, submitted to the offering object", person, offering, kEat, true},
        {"eat again: not repeatable", person, offering, kEat, false},
        {"chat, handed to an object that is not its target", person, other, kChat, false},
        {"chat performed by an object that is not a person", me, offering, kChat, false},
        {"an interaction the offering object does not have", person, offering, kAbsent, false},
        {"chat", person, offering, kChat, true},
    };
    s32 expected = 0;
    for (const auto& c : cases) {
        // The target is the offering object in every case; only the object it is submitted to
        // changes.
        const Action action(c.actor, offering, c.interaction, 100);
        EXPECT_EQ(c.receiver->SubmitAction(action), c.taken) << c.what;
        expected += c.taken ? 1 : 0;
        ASSERT_EQ(QueueOf(person).Count(), expected) << c.what;
        if (c.taken) {
            // Both accepted actions have equal priority and are expected in order of submission,
            // so the newest is at index expected - 1.
            EXPECT_EQ(QueueOf(person).GetEntry(expected - 1)->interaction, c.interaction) << c.what;
        }
    }
    EXPECT_NE(QueueOf(person).GetEntry(0)->uniqueId, 0u) << "the queue numbered its own copy";
}

} // namespace treecalls_test
