// The container and routing slots (see slotobjects.h).
#include "balloons/slotobjects.h"

// Turns slot records into container and routing slots and back; routing fields pass through
// unchanged, while a container slot adjusts its kind and height on the way in.
BalloonRecordC::BalloonRecordC(const SlotRecord& record)
    : value(s32(record.extra1)), flags(record.extra2), offset{record.offsetX, record.offsetY}, height(record.offsetZ)
{
    // This runs after the height is taken from the record, because kind 0 is resolved by looking
    // at that height.
    SetKind(s32(record.extra3));
}

void BalloonRecordC::SetKind(s32 newKind)
{
    kind = newKind;
    switch (newKind) {
    case 2:
        height = kCounterHeight;
        break;
    case 3:
    case 4:
    case 8:
        height = kTableHeight;
        break;
    case 1:
        height = 0.0f;
        break;
    case 0:
        // A record of kind 0 with z 0.5 becomes kind 5 and stays at 0.5; with z 0 it becomes kind
        // 1.
        kind = height != 0.0f ? kKindRaised : kKindOnFloor;
        break;
    default:
        break;
    }
}

void BalloonRecordC::WriteRecord(SlotRecord& record) const
{
    record.kind = SlotRecord::kKindContainerSlot;
    record.offsetX = offset[0];
    record.offsetY = offset[1];
    // The adjusted height is written, so a kind 2 record read with z 0.5 goes back with 1.0206207.
    record.offsetZ = height;
    record.extra1 = u32(value);
    record.extra2 = flags;
    record.extra3 = u32(kind);
}

RoutingSlot::RoutingSlot(const SlotRecord& record)
    : offsetX(record.offsetX), offsetY(record.offsetY), offsetZ(record.offsetZ), standWeight(record.standWeight),
      seatWeight(record.seatWeight), standWeight2(record.standWeight2), flags(record.flags),
      slotValue(record.slotValue), minDistance(record.minDistance), maxDistance(record.maxDistance),
      optimalDistance(record.optimalDistance), gradient(record.gradient), facingMode(record.facingMode),
      resolution(record.resolution)
{
}

void RoutingSlot::WriteRecord(SlotRecord& record) const
{
    record.kind = SlotRecord::kKindRoutingSlot;
    record.offsetX = offsetX;
    record.offsetY = offsetY;
    record.offsetZ = offsetZ;
    record.standWeight = standWeight;
    record.seatWeight = seatWeight;
    record.standWeight2 = standWeight2;
    record.flags = flags;
    record.slotValue = slotValue;
    record.minDistance = minDistance;
    record.maxDistance = maxDistance;
    record.optimalDistance = optimalDistance;
    record.gradient = gradient;
    record.facingMode = facingMode;
    record.resolution = resolution;
}
