// kGotoRelative (27): the person walks to a side of the stack object, facing as the tree asks, through a
// route request. kReach (47): whether the object to reach, or the container slot to fill, can be addressed.
//
// Operand bytes are read as signed values: the high and low bytes of a word are its bits 15-8 and 7-0.
#include "simulator/people/person.h"

#include "simulator/interpreter/stackframe.h"

namespace {

// kGotoRelative's flags (word 3, high byte).
constexpr u8 kNoFeedback = 0x2;
constexpr u8 kGoalFlag8000 = 0x4;
constexpr u32 kGoalRelative = 0x8000;

constexpr s32 kWideDistance = 32;

// kReach's modes.
constexpr s16 kReachWhereItLies = 0;
constexpr s16 kReachSlot = 1;
constexpr s16 kReachNothing = 2;

// The sides of a location code (directions relative to the stack object's facing).
u32 SidesOf(s8 location)
{
    switch (location) {
    case 0: case 2: case 4: case 6: return 1u << location;
    case 1: return 0x01 | 0x04;
    case 3: return 0x04 | 0x10;
    case 5: return 0x10 | 0x40;
    case 7: return 0x40 | 0x01;
    case -2: return 0;
    default: return RoutingSlot::kFourSides;
    }
}

} // namespace

s64 Person::PrimGotoRelative(StackFrame* frame, const s16 operands[4])
{
    if (!IsDrawnObjectReady())
        return kResultFalse;
    if (frame->GetPrimitiveState() != 0)
        return RequestRoute(frame, nullptr);

    RoutingSlot goal;
    goal.standWeight = 1;
    goal.minDistance = goal.maxDistance = goal.optimalDistance = RoutingSlot::kNearDistance;
    const u8 flags = High(operands[3]);
    if (!(flags & kNoFeedback))
        goal.flags |= RoutingSlot::kGoalFeedback;
    if (flags & kGoalFlag8000)
        goal.flags |= kGoalRelative;
    const s8 location = s8(High(operands[1]));
    goal.flags |= SidesOf(location);
    if (location < -2 || location == -1 || location > 7)
        goal.maxDistance = kWideDistance;

    const s8 facing = s8(Low(operands[1]));
    if (facing == -1)
        goal.facingMode = -3;
    else if (facing == -2 || (facing >= 0 && facing <= 7))
        goal.facingMode = facing;
    else
        return kResultFalse;
    return RequestRoute(frame, &goal);
}

Person::ReachResult Person::ResolveReachTarget(StackFrame* frame, const s16 operands[4])
{
    switch (operands[0]) {
    case kReachNothing:
        return kReachSuccess;
    case kReachWhereItLies: {
        WorldObjectImpl* object = FindObjectById(frame->GetStackObject());
        if (!object)
            return kReachFailure;
        LocationRecord location;
        object->GetOwnLocation(&location);
        if (!location.container)
            return kReachSuccess;
        return location.slot >= 0 && location.slot < location.container->GetContainerSlotCount() ? kReachSuccess
                                                                                                 : kReachFailure;
    }
    case kReachSlot: {
        WorldObjectImpl* container = FindObjectById(frame->GetStackObject());
        if (!container)
            return kReachFailure;
        const s32 index = operands[2];
        if (index < 0 || index >= frame->GetArgumentCount()) {
            RaiseError(kErrorIndex);
            return kReachError;
        }
        const s32 slot = frame->GetArguments()[index];
        return slot >= 0 && slot < container->GetContainerSlotCount() ? kReachSuccess : kReachFailure;
    }
    default:
        return kReachFailure;
    }
}

s64 Person::PrimReach(StackFrame* frame, const s16 operands[4])
{
    switch (ResolveReachTarget(frame, operands)) {
    case kReachSuccess: return operands[1] == 0 ? kResultTrue : kResultFalse;
    case kReachError: return kResultError;
    default: return kResultFalse;
    }
}
