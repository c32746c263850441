// Where a simulation object is and what it holds: fine points and rectangles, the location record
// (an object's container slots and routing slots are balloons/slotobjects.h), and the request of a free-tile search.
//
// Fine coordinates are sixteenths of a tile, paired (first, second); the tile of a point is x = second >> 4
// and y = first >> 4 (arithmetic shifts), the centre of a tile is (tile << 4) | 8 on each axis, and the
// parked point (-16, -16) of an object that is nowhere lies on tile (-1, -1). An object's container-slot list
// starts with its carry record (record 0, what the object carries); records 1 .. n are its container slots,
// which callers number 0 .. n - 1. Plain records: nothing here allocates or checks.
#pragma once

#include "base/e_types.h"
#include "foundation/tilemath.h"
#include "balloons/slotobjects.h"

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
