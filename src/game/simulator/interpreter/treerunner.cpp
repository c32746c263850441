/*
 * Runs behaviour trees node by node on a stack of frames until something yields or an error stops
 * the run. RunTick repeats Step on the top frame: an opcode of 256 or more pushes a subtree, a
 * smaller one runs as a primitive, and a return target pops the frame and moves its caller along a
 * branch. RunTreeImmediate drives the same Step above a sentinel frame and finishes when that
 * sentinel is on top again. A push can move the frames, so they are fetched again afterwards.
 */
#include "simulator/interpreter/treerunner.h"

#include "simulator/interpreter/treelookup.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/objectdata/behaviortree.h"

u32 TreeErrorFlag = 0;
u32 TreeYieldAllowed = 1;
s32 number_prims_per_tick_before_error = 25000;

namespace {

// A tree of this type starts at the node its first argument names.
constexpr u8 kTreeTypeStartsAtArgument = 4;

// Four words of 0xFFFF make Step pass null arguments, which PushTree replaces by the defaults. One
// other value is enough for all four to be passed as they are.
bool AllDefault(const s16 operands[4])
{
    for (u32 i = 0; i < 4; ++i)
        if (u16(operands[i]) != 0xFFFF)
            return false;
    return true;
}

}  // namespace

TreeRunner::TreeRunner() { mStack.SetOwner(this); }

void TreeRunner::Init(s32 frameCapacity, s16* defaultArguments)
{
    mStack.ReserveFramePointers(frameCapacity);
    mDefaultArguments = defaultArguments;
}

// This only records and reports the error; the caller must still return kStepStop to end the loop.
void TreeRunner::RaiseError(s16 code)
{
    TreeErrorFlag = 1;
    mErrorCode = code;
    ReportTreeError(code);
}

s32 TreeRunner::IndexOf(const StackFrame* frame) const
{
    for (s32 i = mStack.Count() - 1; i >= 0; --i)
        if (mStack.At(i) == frame)
            return i;
    return -1;
}

// ---- frames ----------------------------------------------------------------------------------------------

StackFrame* TreeRunner::FindCallerFrame()
{
    s32 i = mStack.Count() - 1;
    if (i < 0)
        return nullptr;
    TreeSource* source = mStack.At(i)->GetTreeSource();
    // Walks down through neighbours that share the top frame's source: for sources A, B, B the
    // result is index 1, the lowest B.
    while (i > 0 && mStack.At(i - 1)->GetTreeSource() == source)
        --i;
    return mStack.At(i);
}

StackFrame* TreeRunner::GetImmediateBaseFrame()
{
    // The search runs from the bottom, so with nested immediate runs it finds the frame below the
    // outermost sentinel.
    for (s32 i = 0; i < mStack.Count(); ++i)
        if (mStack.At(i)->GetTreeId() == -1)
            return mStack.At(i - 1);   // null when the stack starts with a sentinel
    return mStack.Top();
}

s32 TreeRunner::GetCurrentOpcode()
{
    StackFrame* top = mStack.Top();
    TreeNode node;
    if (!top || !top->GetTreeSource() ||
        !TreeLookup::CopyNode(top->GetTreeSource(), top->GetTreeId(), top->GetNode(), &node))
        return -1;
    return node.opcode & 0x7FFF;
}

// ---- pushing ---------------------------------------------------------------------------------------------

bool TreeRunner::PushTree(TreeSource* source, const s16* arguments, s16 treeId, u32 available)
{
    StackFrame* top = mStack.Top();
    if (!source)
        source = top ? top->GetTreeSource() : nullptr;
    if (!source)
        return false;
    ResBehavTree* tree = nullptr;
    if (!TreeLookup::FindTree(source, treeId, &tree, false)) {
        // A tree object may have been made before its binding failed, so it is released here too.
        if (tree)
            tree->Release();
        return false;
    }

    StackFrame header;
    header.SetTreeId(treeId);
    header.SetTreeSource(source);
    header.SetStackObject(top ? top->GetStackObject() : 0);
    if (!arguments) {
        arguments = mDefaultArguments;
        // The count must change together with the pointer, as it describes the default array from
        // here on.
        available = kDefaultArgumentCount;
    }
    const s32 nodes = tree->GetNodeCount();
    s32 start = 0;
    if (tree->GetTreeType() == kTreeTypeStartsAtArgument) {
        start = arguments && available > 0 ? arguments[0] : 0;
        // With 10 nodes, an argument of 12 starts at node 9. A negative start, or a tree without
        // nodes, is refused further down.
        if (start >= nodes)
            start = nodes - 1;
    }
    header.SetCounts(tree->GetArgumentCount(), tree->GetLocalCount());
    tree->Release();
    if (start < 0 || start >= nodes)
        return false;
    header.SetNode(s16(start));
    return mStack.Push(header, arguments, available) != nullptr;
}

void TreeRunner::ResetToTree(TreeSource* source, s16 treeId)
{
    // With the stack cleared, PushTree has no top frame to inherit a source from, so a null source
    // makes the push fail.
    mStack.ClearPointers();
    if (treeId == 0)
        return;
    const s16 zeros[4] = {0, 0, 0, 0};
    PushTree(source, zeros, treeId);
    ClearErrorCode();
}

// ---- stepping --------------------------------------------------------------------------------------------

s32 TreeRunner::Step(StackFrame* frame)
{
    if (!frame) {
        if (mWaitFlag != 0)
            return kStepYield;
        RaiseError(kErrorMissing);
        return kStepStop;
    }
    if (!frame->GetTreeSource()) {
        // The sentinel of an immediate run, left behind: it goes when something lies below it.
        if (mStack.Count() >= 2) {
            mStack.Pop();
            OnFramePopped();
            return kStepAgain;
        }
        RaiseError(kErrorBottomFrame);
        return kStepStop;
    }

    // The return codes lie above the last node number, so they are tested before the range check.
    // A negative node becomes a large unsigned value and fails that check.
    const u16 current = u16(frame->GetNode());
    if (current == kReturnTrue || current == kReturnFalse)
        return StepReturn(current == kReturnTrue);
    if (current > kLastNode) {
        RaiseError(kErrorBadNode);
        return kStepStop;
    }

    // A copy: the cache entry behind the node may be rebound by anything the primitive or a push looks up.
    TreeNode node;
    if (!TreeLookup::CopyNode(frame->GetTreeSource(), frame->GetTreeId(), current, &node)) {
        RaiseError(kErrorMissing);
        return kStepStop;
    }
    ++mNodeCount;
    // Stops a tree that loops without yielding. At a limit of 25000 the 25000th node raises the
    // error and does not run.
    if (mNodeCount >= number_prims_per_tick_before_error) {
        RaiseError(kErrorNodeLimit);
        return kStepStop;
    }

    const s16 opcode = s16(node.opcode & 0x7FFF);
    if (opcode >= 256) {
        // The calling frame's node stays on the call, because StepReturn reads that node again to
        // choose the branch.
        if (PushTree(nullptr, AllDefault(node.operands) ? nullptr : node.operands, opcode))
            return kStepAgain;
        // Tell a missing tree from one that exists but could not be pushed.
        StackFrame* top = mStack.Top();
        ResBehavTree* tree = nullptr;
        const bool exists = top && TreeLookup::FindTree(top->GetTreeSource(), opcode, &tree, true);
        if (tree)
            tree->Release();
        RaiseError(exists ? kErrorSubtreeFailed : kErrorMissing);
        return kStepStop;
    }
    return StepPrimitive(IndexOf(frame), frame, opcode, node);
}

s32 TreeRunner::StepPrimitive(s32 index, StackFrame* frame, s16 opcode, const TreeNode& node)
{
    if (tree_kin_prim_profiling_on)
        PrimitiveProfiling::CountPrimitive();
    const s64 result = ExecutePrimitive(frame, opcode, node.operands);
    if (result == kResultTrue || result == kResultFalse) {
        // The target can itself be a return code; it is stored as the node, and the next Step
        // carries out the return.
        const u8 target = result == kResultTrue ? node.trueTarget : node.falseTarget;
        if (target == kNoBranch) {
            RaiseError(kErrorBadNode);
            return kStepStop;
        }
        // The primitive may have pushed (moving the arena) or popped: the frame is found again by its index.
        StackFrame* stepped = index >= 0 ? mStack.At(index) : frame;
        if (stepped) {
            stepped->SetNode(s16(target));
            stepped->SetPrimitiveState(0);
        }
        mLastResult = s32(result);
        mLastBranch = target;
        return kStepAgain;
    }
    // Node and primitive state are left as they are here, so the primitive can resume at the same
    // node.
    if (result == kResultYield)
        return kStepYield;
    if (result == kResultContinue)
        return kStepAgain;
    return kStepStop;
}

s32 TreeRunner::StepReturn(bool result)
{
    if (mStack.Count() < 2) {
        RaiseError(kErrorBottomFrame);
        return kStepStop;
    }
    mStack.Pop();
    OnFramePopped();
    mLastResult = result ? 1 : 0;
    StackFrame* top = mStack.Top();
    if (!top)
        return kStepAgain;   // the object emptied its stack: the next step finds no frame
    if (top->GetPrimitiveState() != 0)
        return kStepAgain;   // the waiting primitive reads the result when its node runs again

    TreeNode node;
    if (!top->GetTreeSource() ||
        !TreeLookup::CopyNode(top->GetTreeSource(), top->GetTreeId(), top->GetNode(), &node)) {
        RaiseError(kErrorMissing);
        return kStepStop;
    }
    const u8 target = result ? node.trueTarget : node.falseTarget;
    if (target == kNoBranch) {
        RaiseError(kErrorBadNode);
        return kStepStop;
    }
    top->SetNode(s16(target));
    mLastBranch = target;
    return kStepAgain;
}

s32 TreeRunner::StepFrom(StackFrame* frame)
{
    if (frame)
        frame->SetFlag(false);
    return Step(frame);
}

s32 TreeRunner::RunTick(u32)
{
    mNodeCount = 0;
    mCountTick = sCurrentTick;
    mTickTimer = 0.0f;
    for (;;) {
        // The top is fetched on each pass, since a step may push or pop.
        const s32 step = Step(mStack.Top());
        if (step == kStepYield)
            return 1;
        if (step == kStepStop)
            return 0;
    }
}

// ---- immediate runs --------------------------------------------------------------------------------------

bool TreeRunner::RunTreeImmediate(TreeSource* source, s16 stackObject, s16 treeId, s16* arguments)
{
    if (mErrorCode != 0)
        return false;
    StackFrame sentinel;
    sentinel.SetTreeId(-1);
    // The nonzero state makes StepReturn stop at the sentinel instead of looking up a node for it.
    sentinel.SetPrimitiveState(1);
    if (!mStack.Push(sentinel, nullptr, 0))
        return false;
    if (!PushTree(source, arguments, treeId)) {
        mStack.Pop();
        OnFramePopped();
        return false;
    }
    // PushTree copied the sentinel's stack object, 0, so the wanted one is set afterwards.
    mStack.Top()->SetStackObject(stackObject);

    // An immediate run can start inside a tick: a tick at node 300 gets its 300 back, and the run
    // counts from 0. Both exits of the loop restore these values.
    const u32 savedYield = TreeYieldAllowed;
    const s32 savedCount = mNodeCount;
    const f32 savedTimer = mTickTimer;
    TreeYieldAllowed = 0;
    mNodeCount = 0;
    mTickTimer = 0.0f;
    auto restore = [&] {
        mNodeCount = savedCount;
        mTickTimer = savedTimer;
        TreeYieldAllowed = savedYield;
    };

    for (;;) {
        StackFrame* top = mStack.Top();
        // This test comes before Step, which would pop the sourceless sentinel itself and go on
        // into the frames below.
        if (top && top->GetTreeId() == -1) {
            mStack.Pop();
            OnFramePopped();
            // StepReturn leaves mLastBranch alone when it lands on the sentinel, so the branch
            // that ended the tree is still recorded.
            const bool result = LastBranchWasReturnTrue();
            restore();
            return result;
        }
        if (Step(top) == kStepAgain)
            continue;
        // Yielded or stopped: the run's frames and its sentinel stay until the object is restarted.
        restore();
        // A yield leaves no error code, so one is raised here; a stop with a code was already
        // reported and goes straight to the assertion.
        if (mErrorCode == 0)
            RaiseError(kErrorImmediateYield);
        else
            ReportTreeAssert();
        return false;
    }
}
