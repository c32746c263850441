// Distance, direction and object checks: kDistanceTo (opcode 11), kDirectionTo (12), kCheckObject (53) and
// the camera-accessory query (54) of the generic object (see worldobjectimpl.h). They measure or test and
// change nothing but the operand they write.
//
// Distances are the objects' own (`GetDistanceTo` in tiles, `GetFineDistanceTo` in fine units), truncated
// toward zero, so two objects 2.9 tiles apart are 2 apart; the approximate root they use overshoots a little,
// which a tree sees as the next whole tile a fraction early. Directions split the plane into eight sectors:
// a step counts as straight along an axis while it is more than twice as long on that axis as on the other.
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/players.h"
#include "simulator/world/registryselection.h"
#include "capture/eyecapture.h"
#include "interactors/directcontroltool.h"
#include "simulator/world/gameflowflags.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorDestinationTemp = 2;   // kDistanceTo: a temp number of 8 or more
constexpr s16 kErrorEntryKind = 20;        // kCheckObject question 4: temp 0 outside 1 to 9
constexpr s16 kErrorNoMeasured = 23;       // kDirectionTo: the measured object does not exist

constexpr s16 kMissing = -1;
constexpr u16 kDistanceFromOperand = 0x100;
constexpr u16 kDistanceInFineUnits = 0x200;
constexpr u16 kDirectionFromOperand = 0x01;   // in the high byte of word 2
constexpr u32 kEntryKinds = 9;                // kinds 1 to 9

// The operand naming the measured object when the node does not name one: my data field 11, my own id.
constexpr s32 kDefaultMeasuredScope = WorldObjectImpl::kScopeMyField;
constexpr s16 kDefaultMeasuredValue = 11;

enum Question : s16 {
    kDirectedByPlayer = 0, kExists = 1, kIsPerson = 2, kIsNeighbor = 3, kCountEntries = 4,
};

// A distance truncated toward zero, as the console's conversion does it: saturated at the 32-bit limit (the
// float is never negative), then cut to the 16 bits of the temp.
s16 WholeUnits(f32 distance)
{
    constexpr f32 kLimit = 2147483520.0f;   // the largest float below 2^31
    return s16(distance >= kLimit ? 0x7FFFFFFF : s32(distance));
}

} // namespace

s32 WorldObjectImpl::DirectionOfStep(s64 da, s64 db)
{
    const s64 a = da < 0 ? -da : da;
    const s64 b = db < 0 ? -db : db;
    s32 direction = a > 2 * b ? 4 : 2 * a < b ? 2 : 3;
    if (db < 0)
        direction = direction == 2 ? 6 : direction == 3 ? 5 : direction;
    if (da < 0)
        direction = direction == 4 ? 0 : direction == 3 ? 1 : direction == 5 ? 7 : direction;
    return direction;
}

bool WorldObjectImpl::IsDirectedByAPlayer(const WorldObjectImpl* person)
{
    for (s32 player = 0; player < kPlayers; ++player) {
        if (RegistrySelection::GetPlayerSelection(player) != person)
            continue;
        const DirectControlTool* tool = ActiveDirectControlTool(player);
        if (tool && tool->GetMode() == DirectControlTool::kModeStop)
            return true;
    }
    return false;
}

s64 WorldObjectImpl::PrimDistanceTo(StackFrame* frame, const s16 operands[4])
{
    const u32 temp = u16(operands[0]);
    if (temp >= kTempCount) {
        RaiseError(kErrorDestinationTemp);
        return kResultError;
    }
    const u16 how = u16(operands[1]);
    const bool fromOperand = (how & kDistanceFromOperand) != 0;
    s16 measuredId = 0;
    if (GetOperand(fromOperand ? s32(how & 0xFF) : kDefaultMeasuredScope,
                   fromOperand ? operands[2] : kDefaultMeasuredValue, nullptr, nullptr, &measuredId) != kResultTrue)
        return kResultError;

    WorldObjectImpl* measured = FindObjectById(measuredId);
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    s16 distance = kMissing;
    if (measured && stackObject) {
        const f32 d = (how & kDistanceInFineUnits) != 0 ? measured->GetFineDistanceTo(stackObject)
                                                         : measured->GetDistanceTo(stackObject);
        distance = WholeUnits(d);
    }
    SetDefaultArgument(s32(temp), distance);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimDirectionTo(StackFrame* frame, const s16 operands[4])
{
    const s32 destinationScope = operands[1];
    const s16 destinationValue = operands[0];
    s16* cell = nullptr;
    s16 current = 0;
    if (GetOperand(destinationScope, destinationValue, &cell, nullptr, &current) != kResultTrue)
        return kResultError;
    const u16 how = u16(operands[2]);
    const bool fromOperand = ((how >> 8) & kDirectionFromOperand) != 0;
    s16 measuredId = 0;
    if (GetOperand(fromOperand ? s32(how & 0xFF) : kDefaultMeasuredScope,
                   fromOperand ? operands[3] : kDefaultMeasuredValue, nullptr, nullptr, &measuredId) != kResultTrue)
        return kResultError;

    WorldObjectImpl* measured = FindObjectById(measuredId);
    if (!measured) {
        RaiseError(kErrorNoMeasured);
        return kResultError;
    }
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    const FinePoint& from = *measured->GetPosition();
    const FinePoint& to = *stackObject->GetPosition();
    const s32 direction = DirectionOfStep(s64(to.first) - from.first, s64(to.second) - from.second);
    return WriteOperand(destinationScope, destinationValue, &cell, s16(direction)) == kResultTrue ? kResultTrue
                                                                                                  : kResultError;
}

s64 WorldObjectImpl::PrimCheckObject(StackFrame*, const s16 operands[4])
{
    s16 id = 0;
    if (GetOperand(operands[1], operands[0], nullptr, nullptr, &id) != kResultTrue)
        return kResultError;
    WorldObjectImpl* object = FindObjectById(id);

    switch (operands[2]) {
    case kDirectedByPlayer:
        return ResultOf(object && object->IsPerson() && IsDirectedByAPlayer(object));
    case kExists:
        return ResultOf(object != nullptr);
    case kIsPerson:
        return ResultOf(object && object->IsPerson());
    case kIsNeighbor:
        return ResultOf(gNeighborhood && gNeighborhood->GetNeighborById(id) != nullptr);
    case kCountEntries: {
        const s16 kind = GetDefaultArgument(0);
        if (u32(u16(kind)) - 1u >= kEntryKinds) {
            RaiseError(kErrorEntryKind);
            return kResultError;
        }
        // The neighbour is the one the person is kept under; an object that is no person has none.
        const Neighbor* neighbor = object && PersonFacetOf(object) && gNeighborhood
                                       ? gNeighborhood->GetNeighborById(object->GetNeighborId())
                                       : nullptr;
        SetDefaultArgument(0, s16(neighbor ? neighbor->CountRelationshipsInGroup(kind) : 0));
        return kResultTrue;
    }
    default:
        return kResultFalse;
    }
}

s64 WorldObjectImpl::PrimAccessoryQuery(StackFrame*, const s16*)
{
    return ResultOf(gGameFlowFlags.twoPlayer == 0 && EyeCapture::IsCameraConnected());
}
