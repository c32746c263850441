// Waiting, random numbers, breakpoints and update requests: kIdle (opcode 0), kRandom (8), kTreeBreak (15)
// and kUpdate (7) of the generic object (see worldobjectimpl.h).
//
// kIdle counts a frame argument down, one tick a run. An object that may sleep hands all but the last tick
// to the scheduler instead: its sleep counter becomes countdown - 1, the scheduler skips it while the
// counter is positive and counts it down, and when the counter reaches 0 the object runs the node again,
// which then ends the wait. Either way a node entered with countdown n answers true n ticks after its first
// run. An object the module wakes early (counter -2) finds the ticks that were left in argument 0 and goes on
// counting from there.
#include "foundation/random.h"
#include "simulator/core/messagelistener.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/worldmanager.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorBadWord = 3;          // kUpdate: a target or request outside its values
constexpr s16 kErrorRangeZero = 4;        // kRandom
constexpr s16 kErrorArgument = 8;         // kIdle: the countdown index is not an argument

constexpr s16 kSleepEnded = 0;            // a counted sleep has just run out
constexpr s16 kNotSleeping = -1;
constexpr s32 kFieldBusy = 25;            // counted down by the object's tick; nonzero keeps it awake
constexpr u16 kOutsideEveryRoom = 0xFFFB;

enum UpdateTarget : s16 { kTargetMe = 0, kTargetStackObject = 1 };
enum UpdateRequest : s16 {
    kUpdateNothing = 0, kUpdateAnnounce = 1, kUpdateRoomScore = 2, kUpdateModel = 3, kUpdateLotWorth = 4,
};

} // namespace

bool WorldObjectImpl::CanSleep()
{
    return !IsPerson() && GetObjectData(kFieldBusy) == 0 && !HasActiveRouteGoal();
}

s64 WorldObjectImpl::PrimIdle(StackFrame* frame, const s16 operands[4])
{
    const s16 index = operands[0];
    if (index < 0 || index >= frame->GetArgumentCount()) {
        RaiseError(kErrorArgument);
        return kResultError;
    }
    s16& countdown = frame->GetArguments()[index];
    if (GetSleepTicks() == kSleepEnded) {
        countdown = 0;
        SetSleepTicks(kNotSleeping);
    }
    if (countdown < 0)
        countdown = 0;
    if (countdown == 0)
        return kResultTrue;
    if (CanSleep())
        SetSleepTicks(s16(countdown - 1));   // the argument keeps its value for an early wake to replace
    else
        --countdown;
    return kResultYield;
}

s64 WorldObjectImpl::PrimRandom(StackFrame*, const s16 operands[4])
{
    const s32 destinationScope = operands[1];
    const s16 destinationValue = operands[0];
    s16* cell = nullptr;
    f32* motive = nullptr;
    s16 current = 0;
    if (GetOperand(destinationScope, destinationValue, &cell, &motive, &current) != kResultTrue)
        return kResultError;
    s16 range = 0;
    if (GetOperand(operands[3], operands[2], nullptr, nullptr, &range) != kResultTrue)
        return kResultError;
    if (range == 0) {
        RaiseError(kErrorRangeZero);
        return kResultError;
    }
    // The range is widened with its sign and divides unsigned: a negative range leaves the draw itself, cut
    // to 16 bits.
    const s16 drawn = s16(Random::Next() % u32(s32(range)));
    if (cell)
        return WriteOperand(destinationScope, destinationValue, &cell, drawn) == kResultTrue ? kResultTrue
                                                                                              : kResultError;
    if (motive) {
        *motive = f32(drawn);
        return kResultTrue;
    }
    RaiseError(TreeErrors::kErrorNotWritable);
    return kResultError;
}

s64 WorldObjectImpl::PrimTreeBreak(StackFrame*, const s16 operands[4])
{
    s16 value = 0;
    return GetOperand(operands[1], operands[0], nullptr, nullptr, &value) == kResultTrue ? kResultTrue
                                                                                          : kResultError;
}

s64 WorldObjectImpl::PrimUpdate(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* target = nullptr;
    switch (operands[0]) {
    case kTargetMe:
        target = this;
        break;
    case kTargetStackObject:
        target = FindObjectById(frame->GetStackObject());
        if (!target) {
            RaiseError(kErrorNoStackObject);
            return kResultError;
        }
        break;
    default:
        RaiseError(kErrorBadWord);
        return kResultError;
    }

    switch (operands[1]) {
    case kUpdateNothing:
        break;
    case kUpdateAnnounce:
        MessageListener::Broadcast(kMsgObjectRoomChanged, u32(u16(target->GetObjectId())));
        break;
    case kUpdateRoomScore:
        if (const u16 room = target->GetRoomId(); room != kOutsideEveryRoom)
            if (RoomScorer* scorer = RoomScorer::GetActive())
                scorer->MarkRoomDirty(room);
        break;
    case kUpdateModel:
        if (TreePresentation* presentation = target->GetPresentation())
            presentation->RefreshModel();
        break;
    case kUpdateLotWorth:
        if (gWorldManager)
            gWorldManager->UpdateHouseWorth();
        break;
    default:
        RaiseError(kErrorBadWord);
        return kResultError;
    }
    return kResultTrue;
}
