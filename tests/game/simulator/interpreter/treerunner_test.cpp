// The runner stepping real trees: 'BHAV' trees of an object type's files, found through its tree source and
// the tree cache, with primitives the test object scripts.
#include <gtest/gtest.h>

#include "../../support/tree_source_fixture.h"
#include "../../support/tree_test_object.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/interpreter/treerunner.h"

namespace treerunner_test {

using treetest::ModuleHooksCapture;
using treetest::Node;
using treetest::TestTreeObject;
using treetest::Tree;

// Runs small trees written as lists of nodes and checks which primitives ran, where the frames
// stand and which code was set. A node gives an opcode, its true branch, its false branch and then
// operands; the opcodes here go to the test object's onPrimitive, whose answer picks the branch.
// Branch 254 returns true to the caller and 255 returns false, while small numbers name a node of
// the same tree.
constexpr u16 kStep = 9;       // a primitive the tests script
constexpr u16 kOther = 10;     // another one
// Tree ids also serve as opcodes: a node such as Node(kSub, 1, 1) calls tree 4097 instead of
// running a primitive.
constexpr s16 kMain = 4096;
constexpr s16 kSub = 4097;
constexpr s16 kThird = 4098;

// Gives each test a working tree lookup and known values in the runner's globals. A test loads its
// trees once, pushes one on an object and then drives the object with RunTick, Step or
// RunTreeImmediate.
class TreeRunnerTest : public treetest::TreeSourceFixture {
protected:
    void SetUp() override
    {
        treetest::TreeSourceFixture::SetUp();
        TreeLookup::Install();
        // These are globals shared by the whole test program, and tests change them (one lowers
        // the limit to 10), so each test starts by setting them.
        number_prims_per_tick_before_error = 25000;
        TreeYieldAllowed = 1;
        TreeErrorFlag = 0;
    }
    void TearDown() override
    {
        number_prims_per_tick_before_error = 25000;
        // Profiling state is global too; left on, it would go on counting in whatever test runs
        // next.
        tree_kin_prim_profiling_on = 0;
        PrimitiveProfiling::Reset();
        treetest::TreeSourceFixture::TearDown();
    }

    // The object with the main tree pushed from the loaded trees' source.
    void Start(TestTreeObject& object, const std::vector<Tree>& trees, s16 tree = kMain)
    {
        // Kept in the fixture so that a test can hand the same source to later immediate runs and
        // resets.
        source = LoadTrees(trees);
        // ASSERT_ macros return from the function they stand in, which must therefore return void.
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(object.PushTree(source, nullptr, tree));
    }

    // Copies the values out, because the frame is often popped before the test compares them.
    std::vector<s16> Arguments(const StackFrame* frame)
    {
        return std::vector<s16>(frame->GetArguments(), frame->GetArguments() + frame->GetArgumentCount());
    }

    TreeSource* source = nullptr;
    ModuleHooksCapture module;
};

TEST_F(TreeRunnerTest, AnEndlessOnePrimitiveLoopRunsOneNodeLessThanTheLimitThenStopsWithElevenHundredOne)
{
    TestTreeObject object;
    // Both branches lead back to node 0, so nothing but the limit can end the tick.
    Start(object, {{kMain, {Node(kStep, 0, 0)}}});
    EXPECT_EQ(object.RunTick(1), 0);
    // The node is counted before it runs and the limit is checked in between: the 25000th node
    // brings the count to 25000 and stops the tick, so its primitive does not run.
    EXPECT_EQ(object.primitives.size(), 24999u);
    EXPECT_EQ(object.GetTickNodeCount(), 25000);
    EXPECT_EQ(object.GetErrorCode(), 1101);
    EXPECT_EQ(object.reportedErrors, std::vector<s16>{1101});
    EXPECT_EQ(TreeErrorFlag, 1u);

    // The limit is the option's word as it stands.
    number_prims_per_tick_before_error = 10;
    // The stop leaves the frame on the stack, so the same loop goes on without a new push. The
    // count starts afresh in tick 2: nine primitives run and the tenth node meets the limit of 10.
    object.ClearErrorCode();
    object.primitives.clear();
    EXPECT_EQ(object.RunTick(2), 0);
    EXPECT_EQ(object.primitives.size(), 9u);
    EXPECT_EQ(object.GetErrorCode(), 1101);
}

TEST_F(TreeRunnerTest, TheNodeCountIsTheCurrentTicksAndNoneBeforeTheObjectRunsInIt)
{
    // Two nodes, then a yield: the first tick runs three nodes, each later one the yielding node again. The
    // idle object's tree only yields. Both trees come from one load: the database is the case's.
    source = LoadTrees({{kMain, {Node(kStep, 1, 1), Node(kStep, 2, 2), Node(kOther, 0, 0)}},
                        {kSub, {Node(kOther, 0, 0)}}});
    ASSERT_NE(source, nullptr);
    TestTreeObject object;
    ASSERT_TRUE(object.PushTree(source, nullptr, kMain));
    // Answer 2 is a yield and 1 is true, so the tree walks nodes 0 and 1 and then rests on node 2,
    // where each later tick takes it up again.
    object.onPrimitive = [](TestTreeObject&, StackFrame*, s16 opcode, const s16*) { return opcode == kOther ? 2 : 1; };
    TestTreeObject idle;
    ASSERT_TRUE(idle.PushTree(source, nullptr, kSub));
    idle.onPrimitive = [](TestTreeObject&, StackFrame*, s16, const s16*) { return 2; };

    // The tick is begun once for all objects, while the nodes are counted for each object apart: 3
    // for one and 1 for the other in the same tick.
    TreeRunner::BeginTick();
    EXPECT_EQ(object.GetTickNodeCount(), 0);
    EXPECT_EQ(object.RunTick(1), 1);
    EXPECT_EQ(idle.RunTick(1), 1);
    EXPECT_EQ(object.GetTickNodeCount(), 3);
    EXPECT_EQ(idle.GetTickNodeCount(), 1);

    // The next tick has begun; only the idle object has run in it so far.
    TreeRunner::BeginTick();
    EXPECT_EQ(idle.RunTick(2), 1);
    EXPECT_EQ(object.GetTickNodeCount(), 0) << "last tick's three nodes are not this tick's";
    EXPECT_EQ(idle.GetTickNodeCount(), 1);
    EXPECT_EQ(object.RunTick(2), 1);
    EXPECT_EQ(object.GetTickNodeCount(), 1);
}

// With profiling on, every primitive run is counted (a subtree call and a return are not primitives); with
// it off nothing is; the reset clears the count.
TEST_F(TreeRunnerTest, ProfilingCountsThePrimitivesRunWhileItIsOn)
{
    TestTreeObject object;
    // The path is main node 0 into the subtree, its one step, back through 254 to main node 1,
    // then the yield at node 2. Four nodes are stepped but three of them run primitives, and the
    // profiler counts those three.
    Start(object, {{kMain, {Node(kSub, 1, 1), Node(kStep, 2, 2), Node(kOther, 0, 0)}}, {kSub, {Node(kStep, 254, 255)}}});
    object.onPrimitive = [](TestTreeObject&, StackFrame*, s16 opcode, const s16*) { return opcode == kOther ? 2 : 1; };
    // The count belongs to the program and not to the object, so it has to be cleared before exact
    // numbers can be expected.
    PrimitiveProfiling::Reset();
    tree_kin_prim_profiling_on = 1;
    EXPECT_EQ(object.RunTick(1), 1);
    ASSERT_EQ(object.primitives.size(), 3u);
    EXPECT_EQ(PrimitiveProfiling::GetPrimitiveCount(), 3u) << "the subtree's step, the main tree's step and the yield";
    EXPECT_EQ(object.RunTick(2), 1);
    EXPECT_EQ(PrimitiveProfiling::GetPrimitiveCount(), 4u) << "the yielding primitive again";

    tree_kin_prim_profiling_on = 0;
    EXPECT_EQ(object.RunTick(3), 1);
    EXPECT_EQ(object.primitives.size(), 5u);
    EXPECT_EQ(PrimitiveProfiling::GetPrimitiveCount(), 4u) << "nothing counted while profiling is off";

    PrimitiveProfiling::Reset();
    EXPECT_EQ(PrimitiveProfiling::GetPrimitiveCount(), 0u);
}

TEST_F(TreeRunnerTest, BadBranchesNodesAndTreesStopTheTickWithTheirCodes)
{
    // A value outside the tested nodes is needed as the mark for "leave the node alone", since -1
    // is itself one of the cases.
    const s16 kUnset = -32768;
    // A branch to 253 is found after the primitive has answered, so one primitive has run; a bad
    // current node is found before, so none has. The return from the only frame also runs its
    // primitive first and then has no caller to go back to. Code 1102 covers both a node past the
    // end (node 2 of a tree with nodes 0 and 1) and a subtree that cannot be found.
    struct Case {
        const char* what;
        s16         tree;
        s16         node;         // the frame's current node, kUnset: as pushed
        s64         answer;       // every primitive's answer
        s16         code;
        size_t      primitives;
    } cases[] = {
        {"true branch to 253", 4100, kUnset, 1, 1100, 1},
        {"false branch to 253", 4101, kUnset, 0, 1100, 1},
        {"current node 251", 4102, 251, 1, 1100, 0},
        {"current node 252", 4102, 252, 1, 1100, 0},
        {"current node 253", 4102, 253, 1, 1100, 0},
        {"current node 256", 4102, 256, 1, 1100, 0},
        {"negative node", 4102, -1, 1, 1100, 0},
        {"return from the only frame", 4103, kUnset, 1, 1001, 1},
        {"node beyond the tree", 4104, 2, 1, 1102, 0},
        {"missing subtree", 4105, kUnset, 1, 1102, 0},
        {"type-4 subtree called with -1", 4106, kUnset, 1, 1000, 0},
    };
    // The operands of tree 4106 are -1, 0, 0, 0. Four times -1 would pass the default arguments
    // instead, so the zeros are needed to make -1 arrive as the first argument, which a type-4
    // tree refuses.
    source = LoadTrees({{4100, {Node(kStep, 253, 0)}},
                        {4101, {Node(kStep, 0, 253)}},
                        {4102, {Node(kStep)}},
                        {4103, {Node(kStep, 254, 255)}},
                        {4104, {Node(kStep), Node(kStep)}},
                        {4105, {Node(4200, 0, 0)}},
                        {4106, {Node(4107, 0, 0, -1, 0, 0, 0)}},
                        Tree(4107, {Node(kStep), Node(kStep)}).Type(4)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTreeObject object;
        ASSERT_TRUE(object.PushTree(source, nullptr, c.tree));
        if (c.node != kUnset)
            object.GetTopFrame()->SetNode(c.node);
        object.onPrimitive = [&c](TestTreeObject&, StackFrame*, s16, const s16*) { return c.answer; };
        // Reset for each case, or the 1 left by the case before would satisfy the check at the end
        // of the loop.
        TreeErrorFlag = 0;
        EXPECT_EQ(object.RunTick(1), 0);
        EXPECT_EQ(object.GetErrorCode(), c.code);
        EXPECT_EQ(object.reportedErrors, std::vector<s16>{c.code});
        EXPECT_EQ(object.primitives.size(), c.primitives);
        EXPECT_EQ(TreeErrorFlag, 1u);
    }
}

TEST_F(TreeRunnerTest, ATypeFourTreeStartsAtItsFirstArgumentLoweredToItsLastNode)
{
    // The type-4 tree has five nodes, so its last is 4: first arguments 7 and 5 are lowered to 4,
    // while 4 and 2 are used as they are. A first argument of -1 refuses the push and leaves the
    // stack empty. For types 0 and 1 the argument has no say in the start: 7 and -1 both begin at
    // node 0.
    struct Case {
        u8   type;
        s16  first;
        bool pushed;
        s16  node;
    } cases[] = {{4, 7, true, 4}, {4, 2, true, 2}, {4, 4, true, 4}, {4, 5, true, 4}, {4, -1, false, 0},
                 {0, 7, true, 0}, {1, -1, true, 0}};
    source = LoadTrees({Tree(kSub, {Node(kStep), Node(kStep), Node(kStep), Node(kStep), Node(kStep)}).Type(4),
                        Tree(kThird, {Node(kStep), Node(kStep)}).Type(0), Tree(4099, {Node(kStep)}).Type(1)});
    for (const Case& c : cases) {
        TestTreeObject object;
        // Each type has one tree, so the type in the case is enough to choose it.
        const s16 tree = c.type == 4 ? kSub : c.type == 0 ? kThird : 4099;
        const s16 arguments[4] = {c.first, 0, 0, 0};
        EXPECT_EQ(object.PushTree(source, arguments, tree), c.pushed) << int(c.type) << " " << c.first;
        if (c.pushed)
            EXPECT_EQ(object.GetTopFrame()->GetNode(), c.node) << int(c.type) << " " << c.first;
        else
            EXPECT_EQ(object.GetFrameCount(), 0);
    }
}

TEST_F(TreeRunnerTest, ASubtreeCallPassesTheOperandsOrWithFourDefaultMarksTheDefaultArguments)
{
    TestTreeObject object;
    // The defaults are 20 to 27, values that none of the operands below has, so the source of each
    // argument can be told. Just the first four of them are passed on.
    for (s16 i = 0; i < 8; ++i)
        object.temps[i] = s16(20 + i);
    // Each call goes on to the next node when true and jumps to node 3 when false, so a wrong
    // result would cut the list of seen calls short. The subtree takes six arguments but a call
    // brings four; the last two are filled with 0.
    Start(object, {{kMain,
                    {Node(kSub, 1, 3, -1, -1, -1, -1), Node(kSub, 2, 3, 1, -1, -1, -1), Node(kSub, 3, 3, 5, 6, 7, 8),
                     Node(kOther, 3, 3)}},
                   Tree(kSub, {Node(kStep, 254, 255)}).Arguments(6).Locals(2)});
    // Set on the main frame before the tick, so the subtree's frame can have 33 just by taking it
    // over from its caller.
    object.GetTopFrame()->SetStackObject(33);
    std::vector<std::vector<s16>> seen;
    object.onPrimitive = [&](TestTreeObject& self, StackFrame* frame, s16 opcode, const s16*) -> s64 {
        if (opcode == kOther)
            return TreeRunner::kResultYield;
        seen.push_back(Arguments(frame));
        EXPECT_EQ(self.GetFrameCount(), 2);
        EXPECT_EQ(frame->GetStackObject(), 33) << "the caller's stack object";
        EXPECT_EQ(frame->GetLocals()[0], 0);
        // The size has already grown by one for this call, so size minus one is the caller's node:
        // 0, 1 and 2 in turn.
        EXPECT_EQ(self.GetFrameAt(0)->GetNode(), s16(seen.size() - 1)) << "the caller waits on its node";
        return TreeRunner::kResultTrue;
    };
    EXPECT_EQ(object.RunTick(1), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<s16>{20, 21, 22, 23, 0, 0})) << "the default arguments";
    EXPECT_EQ(seen[1], (std::vector<s16>{1, -1, -1, -1, 0, 0})) << "one operand not 0xFFFF: the operands";
    EXPECT_EQ(seen[2], (std::vector<s16>{5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(object.GetTopFrame()->GetNode(), 3) << "each return took the caller's true branch";
    EXPECT_EQ(object.GetErrorCode(), 0);
}

TEST_F(TreeRunnerTest, PrimitiveResultsBranchYieldStepOnOrEndTheTickWithoutACode)
{
    // Any value but 0 and 1 would do, since those are the results a branch leaves behind.
    constexpr s32 kUntouched = 9;   // the last result is not looked at
    // Each case starts on node 0 with state 77, so the state tells whether the runner branched: a
    // branch clears it to 0, the other answers leave 77. In the continue case the frame goes from
    // 0 to 2 in the same tick, but the last branch stays 253 because the runner itself took none.
    // The last four rows show that RunTick can answer 0 with no error code set.
    struct Case {
        s64    answer;
        s32    tick;         // RunTick's answer
        s16    node;         // the frame's node afterwards
        u32    state;        // its primitive state
        s32    lastResult;   // as the next node sees it
        s32    lastBranch;
        size_t primitives;   // primitives run in the tick
    } cases[] = {
        {1, 1, 3, 0, 1, 3, 2},                   // true: branch to 3 (which yields), state cleared
        {0, 1, 4, 0, 0, 4, 2},                   // false: branch to 4
        {2, 1, 0, 77, kUntouched, 253, 1},       // yield: the node runs again next tick
        {3, 1, 2, 77, kUntouched, 253, 2},       // continue: the primitive moved the frame itself
        {-1, 0, 0, 77, kUntouched, 253, 1},      // error, halt and every other value: stopped, no code
        {4, 0, 0, 77, kUntouched, 253, 1},
        {5, 0, 0, 77, kUntouched, 253, 1},
        {-7, 0, 0, 77, kUntouched, 253, 1},
    };
    source = LoadTrees({{kMain, {Node(kStep, 3, 4), Node(kOther), Node(kOther), Node(kOther), Node(kOther)}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TestTreeObject object;
        ASSERT_TRUE(object.PushTree(source, nullptr, kMain));
        object.GetTopFrame()->SetPrimitiveState(77);
        object.onPrimitive = [&c](TestTreeObject& self, StackFrame* frame, s16 opcode, const s16*) -> s64 {
            // Reached just after a branch or a continue. It yields, so the tick ends on the node
            // under test and the frame can be examined there.
            if (opcode == kOther) {
                if (c.lastResult != kUntouched) {
                    EXPECT_EQ(self.GetLastResult(), c.lastResult);
                }
                return TreeRunner::kResultYield;
            }
            // Answering continue without moving the frame would run this same node again, so the
            // node is set first.
            if (c.answer == TreeRunner::kResultContinue)
                frame->SetNode(2);
            return c.answer;
        };
        EXPECT_EQ(object.RunTick(1), c.tick);
        EXPECT_EQ(object.GetTopFrame()->GetNode(), c.node);
        EXPECT_EQ(object.GetTopFrame()->GetPrimitiveState(), c.state);
        if (c.lastResult != kUntouched) {
            EXPECT_EQ(object.GetLastResult(), c.lastResult);
        }
        EXPECT_EQ(object.GetLastBranch(), c.lastBranch);
        EXPECT_EQ(object.primitives.size(), c.primitives);
        EXPECT_EQ(object.GetErrorCode(), 0);
        EXPECT_TRUE(object.reportedErrors.empty());
    }
}

TEST_F(TreeRunnerTest, AReturnIntoAWaitingFrameLeavesItOnItsNodeWithTheResultSet)
{
    TestTreeObject object;
    // The subtree's primitive answers true, but the true branch is 255. The result given to the
    // caller comes from the return taken and not from the primitive's answer, hence the 0 seen
    // below.
    Start(object, {{kMain, {Node(kStep, 1, 1), Node(kOther)}}, {kSub, {Node(kOther, 255, 254)}}});
    s32 waits = 0;
    object.onPrimitive = [&](TestTreeObject& self, StackFrame* frame, s16 opcode, const s16*) -> s64 {
        if (opcode == kOther)
            return TreeRunner::kResultTrue;   // the subtree: take 255, return false
        // The state tells the two runs of this node apart: 0 on the first, 1 once the subtree has
        // returned. A caller whose state is not 0 is left on its node by the return, whereas a
        // plain subtree call, with state 0, takes a branch.
        if (frame->GetPrimitiveState() == 0) {
            // First run: wait for a tree of our own, as the tree-calling primitives do.
            frame->SetPrimitiveState(1);
            // The state is written before this push because pushing may move the arena and leave
            // the frame pointer stale. With a null source the tree is still found, from what is
            // already running.
            EXPECT_TRUE(self.PushTree(nullptr, nullptr, kSub));
            return TreeRunner::kResultContinue;
        }
        ++waits;
        EXPECT_EQ(self.GetLastResult(), 0);
        EXPECT_FALSE(self.LastBranchWasReturnTrue());
        EXPECT_EQ(self.GetFrameCount(), 1);
        return TreeRunner::kResultYield;
    };
    EXPECT_EQ(object.RunTick(1), 1);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(object.GetTopFrame()->GetNode(), 0) << "not branched by the return";
    EXPECT_EQ(object.GetTopFrame()->GetPrimitiveState(), 1u);
    EXPECT_EQ(object.framesPopped, 1u);
}

TEST_F(TreeRunnerTest, ThePrimitivesNodeIsACopyAndItsFrameIsFoundAgainAfterItPushed)
{
    // The primitive looks up three other trees (rebinding every cache entry, the running tree's too) and
    // pushes a frame that moves the arena; its branch must still be the running node's own.
    TestTreeObject object;
    // The other trees branch to 254, the main node to 2. If the runner read the branch from a
    // rebound cache entry after the primitive, it would see 254 and return instead of going to
    // node 2.
    Start(object, {{kMain, {Node(kStep, 2, 2), Node(kOther), Node(kOther)}},
                   {kSub, {Node(kOther, 254, 254)}},
                   {kThird, {Node(kOther, 254, 254)}},
                   {4099, {Node(kOther, 254, 254)}}});
    object.onPrimitive = [&](TestTreeObject& self, StackFrame*, s16 opcode, const s16*) -> s64 {
        if (opcode == kOther)
            return TreeRunner::kResultTrue;
        for (s16 tree : {kSub, kThird, s16(4099)})
            EXPECT_TRUE(self.RunTreeImmediate(source, 0, tree, nullptr));
        StackFrame big;
        big.SetTreeId(kSub);
        // The largest counts used here make a frame too big for the room left, which forces the
        // arena to grow and move.
        big.SetCounts(255, 255);
        big.SetTreeSource(source);
        EXPECT_NE(self.GetStack().Push(big, nullptr, 0), nullptr);
        return TreeRunner::kResultTrue;
    };
    // Kept just to compare addresses; after the push it must not be read through.
    const u8* arena = object.GetStack().ArenaBegin();
    // One Step runs the main node alone. RunTick would go on with the big frame that is now on
    // top.
    EXPECT_EQ(object.Step(object.GetTopFrame()), TreeRunner::kStepAgain);
    EXPECT_NE(object.GetStack().ArenaBegin(), arena) << "the arena moved under the primitive";
    ASSERT_EQ(object.GetFrameCount(), 2);
    // The frame is fetched again by index, since a pointer taken before the step would point into
    // the old arena. The branch went to the frame that ran the primitive, not to the one on top.
    EXPECT_EQ(object.GetFrameAt(0)->GetNode(), 2);
    EXPECT_EQ(object.GetFrameAt(0)->GetTreeId(), kMain);
    EXPECT_EQ(object.GetLastBranch(), 2);
}

TEST_F(TreeRunnerTest, AnImmediateRunAnswersItsTreesResultAndPutsTheCountersBack)
{
    struct Case {
        s16  tree;     // returns true (4097) or false (4098)
        bool result;
    } cases[] = {{kSub, true}, {kThird, false}};
    // The main tree loops on node 0, so its primitive can let nodes pass until the count is where
    // the test wants it. The two subtrees give the same answer and differ in their true branch,
    // 254 or 255, which becomes the run's result.
    source = LoadTrees({{kMain, {Node(kStep, 0, 0)}},
                        Tree(kSub, {Node(kOther, 254, 255)}).Arguments(4),
                        Tree(kThird, {Node(kOther, 255, 254)}).Arguments(4)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        TestTreeObject object;
        ASSERT_TRUE(object.PushTree(source, nullptr, kMain));
        std::vector<s16> immediateArguments;
        // Starts as the opposite of the expected result, so a run that did not take place cannot
        // pass for a right answer.
        bool answer = !c.result;
        object.onPrimitive = [&](TestTreeObject& self, StackFrame* frame, s16 opcode, const s16*) -> s64 {
            if (opcode == kOther) {
                EXPECT_EQ(TreeYieldAllowed, 0u);
                EXPECT_EQ(self.GetTickNodeCount(), 1) << "counted afresh";
                EXPECT_EQ(self.GetTickTimer(), 0.0f);
                EXPECT_EQ(frame->GetStackObject(), 6);
                // During the run the stack is the main frame at index 0, the sentinel at 1 and the
                // immediate tree at 2.
                EXPECT_EQ(self.GetFrameAt(1)->GetTreeWord(), 0xFFFF) << "the sentinel";
                EXPECT_EQ(self.GetImmediateBaseFrame(), self.GetFrameAt(0));
                immediateArguments = Arguments(frame);
                return TreeRunner::kResultTrue;
            }
            // The main tree's third node this tick: the count stands at 3 around the run.
            if (self.GetTickNodeCount() < 3)
                return TreeRunner::kResultTrue;
            s16 arguments[4] = {4, 3, 2, 1};
            // Gives the timer a value other than 0 for the same reason: the run starts from 0 and
            // must hand 0.25 back.
            self.AdvanceTickTimer(0.25f);
            answer = self.RunTreeImmediate(source, 6, c.tree, arguments);
            EXPECT_EQ(self.GetTickTimer(), 0.25f);
            EXPECT_EQ(TreeYieldAllowed, 1u);
            EXPECT_EQ(self.GetTickNodeCount(), 3) << "this tick's count again";
            EXPECT_EQ(self.GetFrameCount(), 1);
            return TreeRunner::kResultYield;
        };
        EXPECT_EQ(object.RunTick(1), 1);
        EXPECT_EQ(answer, c.result);
        EXPECT_EQ(immediateArguments, (std::vector<s16>{4, 3, 2, 1}));
        EXPECT_EQ(object.GetErrorCode(), 0);
        EXPECT_EQ(object.framesPopped, 2u) << "the tree and the sentinel";
    }
}

TEST_F(TreeRunnerTest, AnImmediateRunThatYieldsAnswersFalseWithElevenHundredThree)
{
    TestTreeObject object;
    // No tick is run here; the main tree is just the frame that the immediate run is placed on.
    Start(object, {{kMain, {Node(kStep, 0, 0)}}, {kSub, {Node(kOther)}}});
    object.onPrimitive = [](TestTreeObject&, StackFrame*, s16, const s16*) -> s64 { return TreeRunner::kResultYield; };
    EXPECT_FALSE(object.RunTreeImmediate(source, 0, kSub, nullptr));
    EXPECT_EQ(object.GetErrorCode(), 1103);
    EXPECT_EQ(object.reportedErrors, std::vector<s16>{1103});
    EXPECT_EQ(object.assertions, 0u);
    // The three are the main frame, the sentinel and the subtree's frame. A second run that was
    // not refused would add two more.
    EXPECT_EQ(object.GetFrameCount(), 3) << "the run's frames stay until the object restarts";
    // Yielding is allowed again although the run failed, so a failure does not block yields in
    // later ticks.
    EXPECT_EQ(TreeYieldAllowed, 1u);
    EXPECT_FALSE(object.RunTreeImmediate(source, 0, kSub, nullptr)) << "refused while the code stands";
    EXPECT_EQ(object.GetFrameCount(), 3);
}

TEST_F(TreeRunnerTest, AnImmediateRunThatFailsWithACodeRaisesTheAssertionAtOnce)
{
    treetest::AssertCapture lines;
    TestTreeObject object;
    Start(object, {{kMain, {Node(kStep, 0, 0)}}, {kSub, {Node(kOther)}}});
    // Names the tree that the restart after the assertion pushes.
    object.mainSource = source;
    object.mainTree = kMain;
    object.onPrimitive = [](TestTreeObject& self, StackFrame*, s16, const s16*) -> s64 {
        // The answer -1 by itself stops a tick without a code. The code set here is what makes the
        // run report and raise the assertion.
        self.RaiseError(19);   // a primitive's own error, reported before it answers -1
        return TreeRunner::kResultError;
    };
    EXPECT_FALSE(object.RunTreeImmediate(source, 0, kSub, nullptr));
    EXPECT_EQ(object.reportedErrors, std::vector<s16>{19});
    EXPECT_EQ(object.assertions, 1u);
    ASSERT_EQ(lines.lines().size(), 1u);
    // The text names the failing frame, node 0 of tree 4097, and so has to be made before the
    // restart throws that frame away.
    EXPECT_NE(lines.lines()[0].find(" TreeID=4097,NodeID=0"), std::string::npos) << lines.lines()[0];
    // Restarted on its main tree: the run's frames are gone and the code is cleared.
    EXPECT_EQ(object.restarts, std::vector<s32>{0});
    EXPECT_EQ(object.GetFrameCount(), 1);
    EXPECT_EQ(object.GetTopFrame()->GetTreeId(), kMain);
    EXPECT_EQ(object.GetErrorCode(), 0);
    EXPECT_EQ(TreeYieldAllowed, 1u);
}

TEST_F(TreeRunnerTest, AnImmediateRunOfAMissingTreeTakesItsSentinelAwayWithoutAnError)
{
    TestTreeObject object;
    Start(object, {{kMain, {Node(kStep, 0, 0)}}});
    // The source is valid but holds no tree 4200. The same miss in a subtree call stops the tick
    // with 1102; here the caller just gets false.
    EXPECT_FALSE(object.RunTreeImmediate(source, 0, 4200, nullptr));
    EXPECT_EQ(object.GetFrameCount(), 1);
    EXPECT_EQ(object.framesPopped, 1u);
    EXPECT_EQ(object.GetErrorCode(), 0);
    EXPECT_TRUE(object.primitives.empty());
}

TEST_F(TreeRunnerTest, ResetToTreePushesTheTreeWithZeroArgumentsAndClearsTheCode)
{
    TestTreeObject object;
    Start(object, {{kMain, {Node(kStep)}}, Tree(kSub, {Node(kStep), Node(kOther)}).Arguments(4).Locals(1)});
    // A second frame with the same header, so the reset has more than one frame to clear.
    object.GetStack().Push(object.GetTopFrame()[0], nullptr, 0);
    object.SetErrorCode(1101);
    object.ResetToTree(source, kSub);
    ASSERT_EQ(object.GetFrameCount(), 1);
    EXPECT_EQ(object.GetTopFrame()->GetTreeId(), kSub);
    // No arguments are handed over, and the tree's four places are filled with 0.
    EXPECT_EQ(Arguments(object.GetTopFrame()), (std::vector<s16>{0, 0, 0, 0}));
    EXPECT_EQ(object.GetErrorCode(), 0);
    EXPECT_EQ(object.GetCurrentOpcode(), kStep);
    // The tree has nodes 0 and 1, so 2 is the first number past its end.
    object.GetTopFrame()->SetNode(2);
    EXPECT_EQ(object.GetCurrentOpcode(), -1) << "no such node";

    // Tree 0: only the stack empties.
    object.SetErrorCode(5);
    // The code stays 5 here, while a reset to a real tree cleared it, so a caller cannot count on
    // tree 0 to remove an error.
    object.ResetToTree(source, 0);
    EXPECT_EQ(object.GetFrameCount(), 0);
    EXPECT_EQ(object.GetErrorCode(), 5);
}

} // namespace treerunner_test
