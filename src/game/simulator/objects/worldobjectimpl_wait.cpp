// Waiting for another object (see worldobjectimpl.h).
//
// An object that must let another pass (two people in a doorway) waits for it a few steps: the awaited
// object, a timer in 32-bit floats advanced by 1/60 a step and a waiting flag. The wait ends when the timer
// reaches 3.0, which takes the 181st step (180 additions of 1/60 leave the float just below 3.0), or at once
// when the two objects wait for each other, so that neither blocks the other for the full time.
#include "simulator/objects/worldobjectimpl.h"

namespace {
constexpr s64 kWaitOver = 1;
constexpr s64 kKeepWaiting = 2;
constexpr s64 kNothingToWaitFor = -1;
} // namespace

s16 WorldObjectImpl::ShortOperandObjectId(s32 operandCode)
{
    s16 scope = 0, value = 0, id = 0;
    DecodeShortOperand(u32(operandCode), &scope, &value);
    if (GetOperand(scope, value, nullptr, nullptr, &id) != 1)
        return 0;
    return id;
}

bool WorldObjectImpl::FinishWaitStep()
{
    // Two objects waiting for each other: both stop; the other keeps its target while it still waits.
    if (mAwaited->GetWaitTarget() == this) {
        EndWait();
        if (mAwaited->GetWaitFlag() == 0) {
            mAwaited->ClearWaitTarget();
            ClearWaitTarget();
        }
        return true;
    }
    if (mWaitTimer < kWaitLimit)
        return false;
    EndWait();
    return true;
}

WorldObjectImpl* WorldObjectImpl::FindWaitTarget(s32 operandCode)
{
    const s16 id = ShortOperandObjectId(operandCode);
    WorldObjectImpl* other = id != 0 ? FindObjectById(id) : nullptr;
    if (other && other != this)
        return other;
    // Nothing to wait for: no wait either.
    mAwaited = nullptr;
    mAwaitedId = 0;
    EndWait();
    return nullptr;
}

void WorldObjectImpl::BeginWaitFor(WorldObjectImpl* other)
{
    mAwaited = other;
    mAwaitedId = other->GetObjectId();
    mWaitTimer = 0.0f;
    mWaiting = 1;
}

s64 WorldObjectImpl::UpdateWait(s32 operandCode)
{
    WorldObjectImpl* other = FindWaitTarget(operandCode);
    if (!other)
        return kNothingToWaitFor;
    if (other != mAwaited)
        BeginWaitFor(other);
    else
        mWaitTimer += kWaitStep;
    return FinishWaitStep() ? kWaitOver : kKeepWaiting;
}

bool WorldObjectImpl::TickWait()
{
    mWaitTimer += kWaitStep;
    // Callers tick only while an object is awaited; without one the timer alone decides.
    if (!mAwaited) {
        if (mWaitTimer < kWaitLimit)
            return false;
        EndWait();
        return true;
    }
    return FinishWaitStep();
}

bool WorldObjectImpl::StartWait(s32 operandCode)
{
    WorldObjectImpl* other = FindWaitTarget(operandCode);
    if (!other)
        return false;
    if (other != mAwaited)
        BeginWaitFor(other);
    return true;
}
