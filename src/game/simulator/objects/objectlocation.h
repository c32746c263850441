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

// One routing slot: a place from which a person uses the object, the goal of a route.
struct UserSlotRecord {
    u16 selection[2] = {0, 0};
    u32 flags = 0;                  // bits 0-7: allowed directions around the target, relative to its facing
    s32 minimumDistance = 16;       // fine units
    s32 maximumDistance = 16;
    s32 optimalDistance = 16;
    s32 facing = -2;                // -2 face the target, -1 away, -3 keep, 0..7 relative to the target's facing
    s32 lastWord = 16;
    // ---- snapping: where an object snapped to the slot goes ----
    f32 offset[2] = {0.0f, 0.0f};   // (x, y) in fine units in the owner's frame: x along `second`, y along `first`
    s32 containerSlot = -1;         // the owner's container slot, or below 0 a place on the floor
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
