// The abstract base of a person's animation controller.
//
// A person drives its drawn character through one controller object. This base fixes the controller's
// operations and their order; it has no data and no behaviour of its own (its destructor does nothing). The
// character code's controller implements every operation in this order and adds its own after them (going
// back to the idle pose, starting a particle effect on the character, and two more). Operations that the
// person code does not name keep a number as their name. Application thread only.
#pragma once

#include "base/e_types.h"

class PersonInterface;
class Recon;
class StackFrame;

class KinAnimControllerBase {
public:
    KinAnimControllerBase() = default;
    virtual ~KinAnimControllerBase() = default;
    KinAnimControllerBase(const KinAnimControllerBase&) = delete;
    KinAnimControllerBase& operator=(const KinAnimControllerBase&) = delete;

    virtual void Attach(PersonInterface* person) = 0;                       // binds the controller to a person
    virtual void Forward(u32 value) = 0;
    virtual void Operation4() = 0;
    virtual void AbortAsyncLoads() = 0;
    virtual void Operation6() = 0;
    virtual void Operation7() = 0;
    virtual void Refresh() = 0;                                             // after a load or a move
    virtual s64  Animate(StackFrame* frame, const s16* operands) = 0;
    virtual s64  IdleAnimate(StackFrame* frame, const s16* operands) = 0;
    virtual s64  Poll() = 0;
    virtual void Operation12() = 0;
    virtual void BeginWalk(f32 distance) = 0;
    virtual s32  WalkStep() = 0;                                            // 1 arrived, 0 blocked, 2 walking
    virtual s32  StopWalk() = 0;                                            // nonzero once standing
    virtual bool IsWalking() = 0;
    virtual void Operation17() = 0;
    virtual void Operation18() = 0;
    virtual void Stream(Recon& stream, s32 version) = 0;
    virtual void Operation20() = 0;
    virtual void Operation21() = 0;
    virtual void PutOnSuit(s32 suit) = 0;
    virtual s32  TestSuit(s32 suit) = 0;                                    // nonzero when the suit applies
    virtual void TakeOffSuit(s32 suit) = 0;
    virtual void Operation25() = 0;
    virtual void Operation26() = 0;
    virtual void Operation27() = 0;
    virtual void Operation28() = 0;
    virtual void Operation29() = 0;
    virtual void Operation30() = 0;
    virtual void Operation31() = 0;
    virtual void Operation32() = 0;
    virtual void Operation33() = 0;
    virtual void AfterLoad(s32 value) = 0;
    virtual void Operation35() = 0;
    virtual void TakeCarryValue(u32 value) = 0;
    virtual void Forward37() = 0;
    virtual void Forward38() = 0;

    static constexpr u32 kOperationCount = 37;
};
