// The runner's bookkeeping that needs no tree: empty stacks, sentinels, frame queries and refused runs.
#include <gtest/gtest.h>

#include "../../../support/heap_test_support.h"
#include "../../support/tree_test_object.h"
#include "simulator/interpreter/treerunner.h"

namespace treerunner_frames_test {

using treetest::ModuleHooksCapture;
using treetest::TestTreeObject;

// Pushes bare frame headers onto a test object's stack by hand and asks the runner about them, so
// no tree has to be loaded. The cases keep away from steps that would look into a tree: they use
// empty stacks, sentinels, a node number that stops at once, or runs that are refused or find no
// tree.
class RunnerFramesTest : public heaptest::WithMainHeap {
protected:
    // Goes straight to the stack's Push, with no argument values, so the tree id need not exist
    // anywhere. The pointer returned lies in the stack's arena, which a later push may move.
    StackFrame* PushFrame(TestTreeObject& object, s32 tree, TreeSource* source, u32 state = 0)
    {
        StackFrame header;
        header.SetTreeId(tree);
        header.SetTreeSource(source);
        header.SetPrimitiveState(state);
        return object.GetStack().Push(header, nullptr, 0);
    }
    // Stands for the marker an immediate run puts beneath its tree. The id -1 reads as 0xFFFF when
    // taken as a word.
    StackFrame* PushSentinel(TestTreeObject& object) { return PushFrame(object, -1, nullptr, 1); }

    ModuleHooksCapture module;
};

TEST_F(RunnerFramesTest, AFreshRunnerHasNoFramesNoErrorAndLastBranchNone)
{
    TestTreeObject object;
    EXPECT_EQ(object.GetFrameCount(), 0);
    EXPECT_EQ(object.GetTopFrame(), nullptr);
    EXPECT_EQ(object.GetErrorCode(), 0);
    // 253 means that no branch has been taken; as a real branch target it would stop the tick with
    // 1100.
    EXPECT_EQ(object.GetLastBranch(), 253);
    EXPECT_FALSE(object.LastBranchWasReturnTrue());
    EXPECT_TRUE(object.IsIdle());
    EXPECT_EQ(object.GetCurrentOpcode(), -1);
    EXPECT_EQ(object.FindCallerFrame(), nullptr);
    EXPECT_EQ(object.GetImmediateBaseFrame(), nullptr);
    EXPECT_EQ(object.GetDefaultArguments(), object.temps);
    EXPECT_EQ(object.GetLinkRecord(), nullptr);
    EXPECT_EQ(object.QueryPresentation(3), 0);
}

TEST_F(RunnerFramesTest, AnEmptyStackYieldsWhileWaitingAndIsErrorElevenHundredTwoOtherwise)
{
    TestTreeObject waiting;
    // The wait flag decides the outcome of a tick on an empty stack: with it the tick answers 1
    // and reports nothing, without it 0 and a code.
    waiting.SetWaitFlag(1);
    EXPECT_FALSE(waiting.IsIdle());
    EXPECT_EQ(waiting.RunTick(1), 1);
    EXPECT_EQ(waiting.GetErrorCode(), 0);
    EXPECT_TRUE(waiting.reportedErrors.empty());

    TestTreeObject idle;
    // The flag is global, so zeroing it here ties the 1 expected below to this run.
    TreeErrorFlag = 0;
    EXPECT_EQ(idle.RunTick(1), 0);
    EXPECT_EQ(idle.GetErrorCode(), 1102);
    EXPECT_EQ(idle.reportedErrors, std::vector<s16>{1102});
    EXPECT_EQ(TreeErrorFlag, 1u);
}

TEST_F(RunnerFramesTest, ALeftOverSentinelIsPoppedAboveAFrameAndIsErrorOneThousandOneAlone)
{
    TestTreeObject object;
    object.SetWaitFlag(1);
    PushFrame(object, 300, treetest::ConsoleIdentity());
    PushSentinel(object);
    PushSentinel(object);
    // One step takes off one sentinel: three frames become two, and the other sentinel is left for
    // the next step.
    EXPECT_EQ(object.Step(object.GetTopFrame()), TreeRunner::kStepAgain);
    EXPECT_EQ(object.GetFrameCount(), 2);
    EXPECT_EQ(object.framesPopped, 1u);

    TestTreeObject alone;
    PushSentinel(alone);
    // With no frame beneath it the sentinel is not popped; it stays on the stack and the tick
    // fails.
    EXPECT_EQ(alone.RunTick(1), 0);
    EXPECT_EQ(alone.GetErrorCode(), 1001);
    EXPECT_EQ(alone.GetFrameCount(), 1);
}

TEST_F(RunnerFramesTest, TheCallerFrameIsTheLowestOfTheTopRunSharingTheTopsSource)
{
    // The two identities must differ. Were they equal, the run would reach down to frame 300 and
    // the answer would be the bottom frame.
    TreeSource* a = treetest::ConsoleIdentity();
    TreeSource* b = treetest::ConsoleIdentity();
    TestTreeObject object;
    PushFrame(object, 300, a);
    StackFrame* lowB = PushFrame(object, 4100, b);
    PushFrame(object, 4101, b);
    PushFrame(object, 301, b);
    // Going down from the top, 301, 4101 and 4100 carry b and the next frame carries a, so the
    // search ends at 4100. The source decides, not the id.
    EXPECT_EQ(object.FindCallerFrame(), lowB);

    TestTreeObject shared;
    StackFrame* bottom = PushFrame(shared, 300, a);
    PushFrame(shared, 301, a);
    EXPECT_EQ(shared.FindCallerFrame(), bottom);
}

TEST_F(RunnerFramesTest, TheImmediateBaseFrameLiesJustBelowTheLowestSentinel)
{
    TreeSource* source = treetest::ConsoleIdentity();
    TestTreeObject object;
    PushFrame(object, 300, source);
    StackFrame* own = PushFrame(object, 301, source);
    EXPECT_EQ(object.GetImmediateBaseFrame(), own) << "no sentinel: the top";
    PushSentinel(object);
    PushFrame(object, 302, source);
    PushSentinel(object);
    PushFrame(object, 303, source);
    // From the bottom the stack is 300, 301, sentinel, 302, sentinel, 303. The lowest sentinel has
    // index 2, so the answer is index 1 and not 302, which lies under the upper sentinel.
    EXPECT_EQ(object.GetImmediateBaseFrame(), object.GetFrameAt(1));

    TestTreeObject startsWithSentinel;
    PushSentinel(startsWithSentinel);
    PushFrame(startsWithSentinel, 302, source);
    EXPECT_EQ(startsWithSentinel.GetImmediateBaseFrame(), nullptr);
}

TEST_F(RunnerFramesTest, AnImmediateRunWithAnErrorCodeSetRunsNothing)
{
    TestTreeObject object;
    PushFrame(object, 300, treetest::ConsoleIdentity());
    // A standing code refuses the run before its sentinel is pushed, which is why no pop is
    // counted below, and the old code is kept without a second report.
    object.SetErrorCode(1101);
    s16 arguments[4] = {1, 2, 3, 4};
    EXPECT_FALSE(object.RunTreeImmediate(object.GetTopFrame()->GetTreeSource(), 0, 301, arguments));
    EXPECT_EQ(object.GetFrameCount(), 1);
    EXPECT_EQ(object.GetErrorCode(), 1101);
    EXPECT_TRUE(object.primitives.empty());
    EXPECT_EQ(object.framesPopped, 0u);
    EXPECT_TRUE(object.reportedErrors.empty());
    EXPECT_EQ(TreeYieldAllowed, 1u);
}

TEST_F(RunnerFramesTest, AnImmediateRunWithoutASourceTakesItsSentinelAwayAgain)
{
    TestTreeObject object;
    // This frame has no source either, so the null source given to the run leaves nowhere to find
    // tree 301. The count goes from 1 to 2 for the sentinel and back to 1.
    PushFrame(object, 300, nullptr);
    EXPECT_FALSE(object.RunTreeImmediate(nullptr, 0, 301, nullptr));
    EXPECT_EQ(object.GetFrameCount(), 1);
    EXPECT_EQ(object.GetTopFrame()->GetTreeId(), 300);
    EXPECT_EQ(object.framesPopped, 1u);
    EXPECT_EQ(object.GetErrorCode(), 0) << "a tree that cannot be pushed is no error of the run";
}

TEST_F(RunnerFramesTest, ResumeFrameClearsTheFlagBeforeStepping)
{
    TestTreeObject object;
    object.SetWaitFlag(1);
    StackFrame* frame = PushFrame(object, 300, treetest::ConsoleIdentity());
    frame->SetNode(251);   // a step that stops at once, so nothing needs the tree
    // The step ends in an error, yet the flag is clear afterwards, so clearing it does not depend
    // on how the step turns out.
    frame->SetFlag(true);
    EXPECT_EQ(object.ResumeFrame(frame), TreeRunner::kStepStop);
    EXPECT_FALSE(frame->GetFlag());
    EXPECT_EQ(object.GetErrorCode(), 1100);
}

} // namespace treerunner_frames_test
