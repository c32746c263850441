// The slot objects of a simulation object: the three kinds of place its slot resource describes, each built
// from a slot record (simulator/objectdata/slotrecord.h) and written back into one.
//
// - `BalloonRecordC`, a container slot (record kind 0): where another object is put, at a height the slot
//   kind gives (`SetKind`).
// - `RoutingSlot` (record kind 3): where a person stands to use the object; the routing code reads and sets
//   its directions, facing and distances.
// - `Balloon` (record kind 1, balloon.h): the anchor of the owner's icon balloon.
//
// The owner keeps each kind in a growable array of the objects themselves and destroys them with it.
// Plain records: nothing here allocates. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/slotrecord.h"

class SlotObject {
public:
    SlotObject() = default;
    SlotObject(const SlotObject&) = default;
    SlotObject& operator=(const SlotObject&) = default;
    virtual ~SlotObject() = default;
    // Fills the fields of a record this kind owns; the base owns none.
    virtual void WriteRecord(SlotRecord& record) const { (void)record; }
};

// A container slot. The simulation keeps record 0 of an object's container list as its carry record.
class BalloonRecordC : public SlotObject {
public:
    // Heights the slot kind sets (`SetKind`).
    static constexpr f32 kCounterHeight = 1.0206207f;   // kind 2
    static constexpr f32 kTableHeight = 1.6329931f;     // kinds 3, 4 and 8
    static constexpr s32 kKindOnFloor = 1;
    static constexpr s32 kKindRaised = 5;               // kind 0 above the floor

    BalloonRecordC() = default;
    explicit BalloonRecordC(const SlotRecord& record);

    // Stores the kind and the height it implies: 2 the counter height, 3, 4 and 8 the table height, 1 the
    // floor; kind 0 becomes 5 above the floor and 1 on it; other kinds keep the height.
    void SetKind(s32 kind);
    void WriteRecord(SlotRecord& record) const override;

    s16 occupant = 0;                // id of the object in the slot (0: empty)
    s32 kind = 0;
    s32 value = 50;                  // record offset 16, read by the simulation
    u32 flags = 0;                   // record offset 20 (0x02: a person snapped in keeps its animation and facing)
    f32 offset[2] = {0.0f, 0.0f};    // x, y from the holder's position
    f32 height = 0.0f;               // z
};

// A routing slot: a place from which a person uses an object, the goal of a route.
class RoutingSlot : public SlotObject {
public:
    static constexpr u32 kDirectionBits = 0xFF;      // bit d: direction d allowed, relative to the target's facing
    static constexpr u32 kFacesTargetPoint = 0x100;  // the final facing point is the target position itself
    static constexpr u32 kGoalFeedback = 0x4000;     // a route that fails shows the failure feedback
    static constexpr u32 kFourSides = 0x55;          // directions 0, 2, 4 and 6
    static constexpr s32 kNearDistance = 16;         // fine units: a goal one tile away
    static constexpr s32 kFacingAway = -1;
    static constexpr s32 kFacingTarget = -2;
    static constexpr s32 kFacingKeep = -3;           // keep the direction of the last route segment

    RoutingSlot() = default;
    explicit RoutingSlot(const SlotRecord& record);
    // The same slot built from a record (every field but the record's kind and the container words).
    static RoutingSlot FromSlotRecord(const SlotRecord& record) { return RoutingSlot(record); }
    // Written back: kind 3, the container words left as they are.
    void ToSlotRecord(SlotRecord& record) const { WriteRecord(record); }
    void WriteRecord(SlotRecord& record) const override;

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
    // Extra word 0, 1 or 2 (the standing, seat and second standing weights); other indices change nothing.
    void SetWeight(s32 index, u32 value)
    {
        if (index == 0)
            standWeight = value;
        else if (index == 1)
            seatWeight = value;
        else if (index == 2)
            standWeight2 = value;
    }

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
    f32 gradient = 0.1875f;         // score per fine unit away from the optimal distance (tiles)
    s32 facingMode = kFacingTarget; // kFacingAway, kFacingTarget, kFacingKeep or 0..7 relative to the target's facing
    s32 resolution = 16;            // fine units per step of the goal search
};
