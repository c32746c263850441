// The behaviour-tree interpreter of one object: its frame stack, the per-tick stepping, immediate runs and
// the object's tree error code.
//
// Every simulation object is a `TreeRunner`. Once per simulation tick the scheduler has the object tick its
// tree (`RunTick`): the runner steps the top frame node by node until a primitive yields, the tree stops or
// the node limit of the tick (the option "number_prims_per_tick_before_error", 25000) is reached. A node
// below 256 is a primitive, which the object runs (`IPrimitiveHandler::ExecutePrimitive`) and whose result
// picks the branch: 1 true, 0 false, 2 yield (the node runs again next tick), 3 continue (the primitive
// changed the stack itself), anything else stops the tick (-1 after the primitive reported its error, 4 a
// halt). A node of 256 or more calls that tree: its frame is pushed and runs from the next step; its return
// (branch 254 true, 255 false) pops it and branches the caller. `RunTreeImmediate` runs a tree to the end at
// once above the object's stack, behind a sentinel frame, with yields disallowed.
//
// Errors are values: a failing step stores a code (1000 to 1103 below; primitives store their own), sets
// the program-wide `TreeErrorFlag` and reports the code to the object (`IPrimitiveHandler::ReportTreeError`);
// the tick then ends stopped and the code stays until the object is restarted (`ResetToTree`).
//
// Nodes are copied out of the tree cache before a primitive runs, and frames are refetched by index after
// anything that may push, since both the cache and the frame arena move under a running primitive.
// Application thread only; the program-wide words below rely on that.
#pragma once

#include "base/e_types.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/interpreter/treestack.h"

class ERModel;
class IKinInstance;
class PrimitiveAnimation;
struct EMatrix4;
class Recon;
class TreeSource;
class WorldObjectImpl;
struct TreeNode;

// Set to 1 by every tree error; the music director's debug pause reads and clears it.
extern u32 TreeErrorFlag;
// 1 normally; 0 while an immediate run lasts, when primitives must not yield or defer.
extern u32 TreeYieldAllowed;
// The node limit of one object's tick: the node that reaches it is not run and the tick stops with 1101.
// The option registry names and edits it as "number_prims_per_tick_before_error".
extern s32 number_prims_per_tick_before_error;

// The presentation an object registers with the lot (its operation 5 answers queries of the trees).
class TreePresentation {
public:
    virtual ~TreePresentation() = default;
    virtual s32 Query(s32 argument) = 0;
    virtual void TakeField55Byte(u8) {}                 // after a load: the low byte of the object's data field 55
    // An update request: the object's model is rebuilt (nothing here; a presentation of a drawn instance,
    // simulator/objects/worldobjectimpl.h's `InstancePresentation`, refreshes it).
    virtual void RefreshModel() {}
    // The drawn instance the presentation shows (whose display flags a placement clears), or null.
    virtual IKinInstance* GetInstance() { return nullptr; }
    // What plays and prepares the object's animations for kAnimateObject, or null (an
    // `InstancePresentation` answers its instance's).
    virtual PrimitiveAnimation* GetPrimitiveAnimation() { return nullptr; }

    // What the camera frames a shot on. The shown model is made of up to `kPartSlots` parts, each a model
    // resource: its box and its named frame nodes (the model's transform sets). Answers the part in a slot
    // (null: an empty slot, or past the slots) and the matrix the parts are drawn with (null: nothing shown,
    // and there is nothing to frame). Nothing here; an `InstancePresentation` answers its instance's.
    static constexpr u32 kPartSlots = 26;
    virtual const ERModel*  GetPart(u32) { return nullptr; }
    virtual const EMatrix4* GetTransformMatrix() { return nullptr; }
};

// The object-animation primitive's view of an object model. Begin sets the graphic to play and answers
// 0 when a numbered animation event has passed (its number is written to `event`, which is otherwise set to
// -1; without `event` one pending number is dropped), 2 while the animation loads or runs and 1 once it has
// ended or there is none. Poll answers 1 when the graphic's animation is loaded and 0 after it has asked
// for the load.
class PrimitiveAnimation {
public:
    static constexpr s32 kEventPassed = 0, kEnded = 1, kRunning = 2;
    static constexpr s32 kLoading = 0, kReady = 1;

    virtual ~PrimitiveAnimation() = default;
    virtual s32 BeginPrimitiveAnimation(s32 graphic, s16* event) = 0;
    virtual s32 PollPrimitiveAnimation(s32 graphic) = 0;
};

// The tree-runner interface of every simulation object, one operation a slot. Its own words: the owning
// object, three optional components (person, multi-tile group, lot model; the first is the link record that
// leads to a person's data), the presentation handle and the registered presentation; all null until their
// owners set them. The interpreter only reads them.
class ITreeRunner {
public:
    virtual ~ITreeRunner() = default;
    virtual void        Init(s32 frameCapacity, s16* defaultArguments) = 0;
    virtual void*       GetLinkRecord() { return mComponents[0]; }
    virtual s32         RunTick(u32 tick) = 0;
    virtual void        SetErrorCode(s16 code) = 0;
    virtual s16         GetErrorCode() const = 0;
    virtual void        ClearErrorCode() = 0;
    virtual StackFrame* FindCallerFrame() = 0;          // null on an empty stack
    virtual StackFrame* GetTopFrame() = 0;              // null on an empty stack
    virtual StackFrame* GetImmediateBaseFrame() = 0;
    virtual StackFrame* GetFrameAt(s16 index) = 0;
    virtual s16         GetFrameCount() const = 0;
    virtual s32         GetCurrentOpcode() = 0;         // -1: no top frame or no such node
    virtual s32         GetTickNodeCount() const = 0;  // nodes run in the current tick; 0 before the object's
    virtual bool        LastBranchWasReturnTrue() const = 0;
    virtual s32         GetLastResult() const = 0;
    virtual bool        IsIdle() const = 0;             // the wait flag is clear
    virtual void        SetWaitFlag(s32 value) = 0;
    virtual s32         QueryPresentation(s32 argument) { return mPresentation ? mPresentation->Query(argument) : 0; }
    virtual bool        RunTreeImmediate(TreeSource* source, s16 stackObject, s16 treeId, s16* arguments) = 0;

    WorldObjectImpl*  GetOwner() const { return mOwner; }
    void              SetOwner(WorldObjectImpl* owner) { mOwner = owner; }
    void*             GetComponent(u32 index) const { return index < 3 ? mComponents[index] : nullptr; }
    void              SetComponent(u32 index, void* component)
    {
        if (index < 3)
            mComponents[index] = component;
    }
    TreePresentation* GetPresentation() const { return mPresentation; }
    void              SetPresentation(TreePresentation* presentation) { mPresentation = presentation; }
    void*             GetRegisteredPresentation() const { return mRegisteredPresentation; }
    void              SetRegisteredPresentation(void* presentation) { mRegisteredPresentation = presentation; }

private:
    WorldObjectImpl*  mOwner = nullptr;
    void*             mComponents[3] = {nullptr, nullptr, nullptr};
    TreePresentation* mPresentation = nullptr;
    void*             mRegisteredPresentation = nullptr;
};

// What the interpreter asks of the object that owns a runner.
class IPrimitiveHandler : public virtual ITreeRunner {
public:
    virtual s64  ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) = 0;   // a result above
    virtual void ReportTreeError(s16 code) = 0;          // the code is already stored
    virtual void OnFramePopped() = 0;
    virtual s32  ResumeFrame(StackFrame* frame) = 0;     // clears the frame's flag and steps it once
};

class TreeRunner : public IPrimitiveHandler {
public:
    // Interpreter error codes.
    static constexpr s16 kErrorSubtreeFailed = 1000;     // a called tree exists but could not be pushed
    static constexpr s16 kErrorBottomFrame = 1001;       // return or pop with fewer than two frames
    static constexpr s16 kErrorBadNode = 1100;           // branch to 253, current node 251..253, above 255
    static constexpr s16 kErrorNodeLimit = 1101;
    static constexpr s16 kErrorMissing = 1102;           // no frame (not waiting), no such tree or node
    static constexpr s16 kErrorImmediateYield = 1103;    // an immediate run yielded or stopped uncoded

    // Branch targets of a node.
    static constexpr s32 kLastNode = 250;
    static constexpr s32 kNoBranch = 253;
    static constexpr s32 kReturnTrue = 254;
    static constexpr s32 kReturnFalse = 255;

    // Primitive results and step results.
    static constexpr s64 kResultFalse = 0, kResultTrue = 1, kResultYield = 2, kResultContinue = 3, kResultHalt = 4,
                         kResultError = -1;
    static constexpr s64 ResultOf(bool yes) { return yes ? kResultTrue : kResultFalse; }   // a question's answer
    static constexpr s32 kStepAgain = 0, kStepYield = 1, kStepStop = 2;

    static constexpr u32 kDefaultArgumentCount = 4;

    TreeRunner();
    ~TreeRunner() override = default;
    TreeRunner(const TreeRunner&) = delete;
    TreeRunner& operator=(const TreeRunner&) = delete;

    // The tree-runner interface.
    void        Init(s32 frameCapacity, s16* defaultArguments) override;
    s32         RunTick(u32 tick) override;              // 1 yielded, 0 stopped
    void        SetErrorCode(s16 code) override { mErrorCode = code; }
    s16         GetErrorCode() const override { return mErrorCode; }
    void        ClearErrorCode() override { mErrorCode = 0; }
    StackFrame* FindCallerFrame() override;
    StackFrame* GetTopFrame() override { return mStack.Top(); }
    StackFrame* GetImmediateBaseFrame() override;
    StackFrame* GetFrameAt(s16 index) override { return mStack.At(index); }
    s16         GetFrameCount() const override { return s16(mStack.Count()); }
    s32         GetCurrentOpcode() override;
    // The nodes run in the current tick: 0 for an object whose tree has not run since the scheduler began
    // the tick (its count is an earlier tick's).
    s32         GetTickNodeCount() const override { return mCountTick == sCurrentTick ? mNodeCount : 0; }
    bool        LastBranchWasReturnTrue() const override { return mLastBranch == kReturnTrue; }
    s32         GetLastResult() const override { return mLastResult; }
    bool        IsIdle() const override { return mWaitFlag == 0; }
    void        SetWaitFlag(s32 value) override { mWaitFlag = value; }
    bool        RunTreeImmediate(TreeSource* source, s16 stackObject, s16 treeId, s16* arguments) override;

    // The object's tree assertion (one of the object's own operations): an immediate run that fails with an
    // error code reports it through this at once.
    virtual void ReportTreeAssert() = 0;

    // Pushes a tree: a null source takes the top frame's (false without one). The arguments are the
    // `available` values of `arguments`, or the default arguments when null; the tree's further arguments are
    // 0. A tree of type 4 starts at its first argument (lowered to the last node), any other at node 0.
    // False: no such tree, a start node outside the tree, or no room for the frame.
    bool        PushTree(TreeSource* source, const s16* arguments, s16 treeId, u32 available = kDefaultArgumentCount);
    // Empties the stack; a tree id other than 0 is pushed with four zero arguments and clears the error code.
    void        ResetToTree(TreeSource* source, s16 treeId);
    s32         Step(StackFrame* frame);                 // kStepAgain, kStepYield or kStepStop
    s32         StepFrom(StackFrame* frame);             // the generic `ResumeFrame`: flag cleared, one step
    // A tree error in the common way: the program-wide flag, the code stored, the object told.
    void        RaiseError(s16 code);

    // Saves, loads or measures the stack in the object's record. Loading answers false when the stored stack
    // is refused (a capacity above kMaxSavedCapacity, a count that cannot fit, frames beyond the capacity's
    // bound, a stream that ran short): the stack is then empty and the caller restarts the object on its
    // main tree, its record marker skipping what was not read.
    static constexpr u32 kMaxSavedCapacity = 1u << 20;
    bool        StreamStack(Recon& stream, u32 version, TreeSourceStreamer& streamer);

    TreeStack&  GetStack() { return mStack; }
    const s16*  GetDefaultArguments() const { return mDefaultArguments; }
    f32         GetTickTimer() const { return mTickTimer; }
    void        AdvanceTickTimer(f32 seconds) { mTickTimer += seconds; }   // for the tick's timing; never the runner
    s32         GetLastBranch() const { return mLastBranch; }
    s32         GetWaitFlag() const { return mWaitFlag; }

    // A frame's index on the stack, by which it is found again after a push moved the arena; -1 when the
    // frame is not on the stack.
    s32         IndexOf(const StackFrame* frame) const;

    // The scheduler begins each simulation tick here, before any object runs in it: the node counts of the
    // ticks before become earlier ones.
    static void BeginTick() { ++sCurrentTick; }

private:
    s32         StepPrimitive(s32 index, StackFrame* frame, s16 opcode, const TreeNode& node);
    s32         StepReturn(bool result);
    bool        StreamOldStack(Recon& stream, u32 version, TreeSourceStreamer& streamer);
    bool        LoadStack(Recon& stream, u32 version, TreeSourceStreamer& streamer);

    s32         mNodeCount = 0;
    u32         mCountTick = 0;                          // the tick mNodeCount was counted in
    f32         mTickTimer = 0.0f;
    static inline u32 sCurrentTick = 0;
    TreeStack   mStack;
    s32         mLastBranch = kNoBranch;
    s32         mLastResult = 0;
    s16*        mDefaultArguments = nullptr;
    s16         mErrorCode = 0;
    s32         mWaitFlag = 0;
};
