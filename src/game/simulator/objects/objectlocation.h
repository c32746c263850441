// Where a simulation object is and what it holds: fine points and rectangles, the location record, the
// records of an object's container slots and routing slots, and the request of a free-tile search.
//
// Fine coordinates are sixteenths of a tile, paired (first, second); the tile of a point is x = second >> 4
// and y = first >> 4 (arithmetic shifts), the centre of a tile is (tile << 4) | 8 on each axis, and the
// parked point (-16, -16) of an object that is nowhere lies on tile (-1, -1). An object's container-slot list
// starts with its carry record (record 0, what the object carries); records 1 .. n are its container slots,
// which callers number 0 .. n - 1. Plain records: nothing here allocates or checks.
#pragma once

#include "base/e_types.h"
#include "foundation/tilemath.h"
#include "simulator/objectdata/slotrecord.h"

class WorldObjectImpl;

// A position in fine units: `first` (the row, y) and `second` (the column, x).
using FinePoint = FineCoords;

constexpr s32 kParkedFineCoordinate = -16;

// A fine rectangle: maxima first, then minima.
struct FineRect {
    s32 firstMax = 0;
    s32 secondMax = 0;
    s32 firstMin = 0;
    s32 secondMin = 0;
};

// Where an object is: on the floor at a point and level, or in a container's slot (slot -1: none).
struct LocationRecord {
    s32              onFloor = 0;
    FinePoint        point = {kParkedFineCoordinate, kParkedFineCoordinate};
    WorldObjectImpl* container = nullptr;
    s32              slot = -1;
    s32              level = 1;
};

// One record of an object's container-slot list: the object it holds (0: empty), the slot's kind (1 and
// up), its offsets from the holder's position, its height and its flag word (0x02: a person snapped into
// the slot keeps its animation and facing).
struct ContainerSlot {
    s16 occupant = 0;
    s32 kind = 0;
    f32 offset[2] = {0.0f, 0.0f};
    f32 height = 0.0f;
    u32 flags = 0;
};

// One routing slot: a place from which a person uses an object, the goal of a route. Built from a kind-3
// slot record of the object type's routing-slot resource (`FromSlotRecord`, and back with `ToSlotRecord`),
// or by person code with the setters below.
struct UserSlotRecord {
    static constexpr u32 kDirectionBits = 0xFF;      // bit d: direction d allowed, relative to the target's facing
    static constexpr u32 kFacesTargetPoint = 0x100;  // the final facing point is the target position itself
    static constexpr s32 kFacingAway = -1;
    static constexpr s32 kFacingTarget = -2;
    static constexpr s32 kFacingKeep = -3;           // keep the direction of the last route segment

    f32 offsetX = 0.0f;             // fine units in the target's frame (x along `second`, y along `first`);
    f32 offsetY = 0.0f;             //   facing 0 has its front toward -y
    f32 offsetZ = 0.0f;
    u32 standWeight = 0;            // goal spots standing, on a seat, and standing (second weight)
    u32 seatWeight = 0;
    u32 standWeight2 = 0;
    u32 flags = 0;                  // kDirectionBits, kFacesTargetPoint, and the route goal bits
    s32 slotValue = -1;             // not read by routing; kSnap takes it as the owner's container slot (< 0: floor)
    s32 minDistance = 16;           // fine units
    s32 maxDistance = 16;
    s32 optimalDistance = 16;
    f32 gradient = 0.1875f;         // score per fine unit away from the optimal distance
    s32 facingMode = kFacingTarget; // kFacingAway, kFacingTarget, kFacingKeep or 0..7 relative to the target's facing
    s32 resolution = 16;            // fine units per step of the goal search

    void ClearDirections() { flags &= ~kDirectionBits; }
    void AddDirection(s32 d)
    {
        if (d >= 0 && d <= 7)
            flags |= 1u << d;
    }
    void SetFacesTargetPoint() { flags |= kFacesTargetPoint; }
    void SetFacingKeep() { facingMode = kFacingKeep; }
    void SetFacingTarget() { facingMode = kFacingTarget; }
    void SetFacing(s32 d)
    {
        if (d >= 0 && d <= 7)
            facingMode = d;
    }
    void SetDistances(s32 minimum, s32 maximum, s32 optimal)
    {
        minDistance = minimum;
        maxDistance = maximum;
        optimalDistance = optimal;
    }
    // Distances given in tiles: each times 16, truncated.
    void SetDistancesInTiles(f32 minimum, f32 maximum, f32 optimal)
    {
        SetDistances(s32(minimum * 16.0f), s32(maximum * 16.0f), s32(optimal * 16.0f));
    }
    // From a slot record: every field but the record's kind and its three extra words.
    static UserSlotRecord FromSlotRecord(const SlotRecord& record)
    {
        UserSlotRecord slot;
        slot.offsetX = record.offsetX;
        slot.offsetY = record.offsetY;
        slot.offsetZ = record.offsetZ;
        slot.standWeight = record.standWeight;
        slot.seatWeight = record.seatWeight;
        slot.standWeight2 = record.standWeight2;
        slot.flags = record.flags;
        slot.slotValue = record.slotValue;
        slot.minDistance = record.minDistance;
        slot.maxDistance = record.maxDistance;
        slot.optimalDistance = record.optimalDistance;
        slot.gradient = record.gradient;
        slot.facingMode = record.facingMode;
        slot.resolution = record.resolution;
        return slot;
    }
    // Written back: kind 3, the extra words left as they are.
    void ToSlotRecord(SlotRecord& record) const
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
    // Weight 0 standing, 1 on a seat, 2 the second standing weight; other indices change nothing.
    void SetWeight(s32 index, u32 value)
    {
        if (index == 0)
            standWeight = value;
        else if (index == 1)
            seatWeight = value;
        else if (index == 2)
            standWeight2 = value;
    }
};

// The request of a search for a free floor tile near a point.
struct FreeTileSearch {
    u32       hasPoint = 0;
    FinePoint point = {0, 0};
    s32       level = 1;
    s32       pattern = -1;         // -1 spiral; 0 or 4 along y; 2 or 6 along x
    u32       sameRoom = 0;
    u32       avoidRegisteredObjects = 0;
    u32       usableTilesOnly = 0;
};

// The tile of a fine point.
inline s32 FineToTile(s32 fine) { return fine >> 4; }
