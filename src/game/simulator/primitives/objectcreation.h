// What the object creation primitives (primitives/objectcreation.cpp), the fire primitive (primitives/fire.cpp)
// and the grab, drop and snap primitives (primitives/grabsnap.cpp) share: steps between tiles in an object's
// direction, walks over the objects of a tile, and finding a running frame again after a tree run. A direction is the low three bits of data field 1, 0 to 7 an eighth of a turn each, with the tile
// offsets (dx, dy) 0 (0, -1), 1 (1, -1), 2 (1, 0), 3 (1, 1), 4 (0, 1), 5 (-1, 1), 6 (-1, 0), 7 (-1, -1).
// Application thread only.
#pragma once

#include "simulator/objects/objectlocation.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace ObjectCreation {

constexpr s32 kTileSize = 16;
constexpr s32 kTileCentre = 8;

inline s32 DirectionOf(const WorldObjectImpl* object) { return object->GetObjectData(ObjectData::kFieldDirection) & 7; }

// The point one tile away in a direction (taken mod 8).
inline FinePoint StepTowards(const FinePoint& point, s32 direction)
{
    constexpr s32 kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const s32* step = kSteps[direction & 7];
    return {point.first + kTileSize * step[1], point.second + kTileSize * step[0]};
}

inline TileLocation TileOf(const FinePoint& point, s32 level)
{
    return TileLocation(FineToTile(point.second), FineToTile(point.first), level);
}

// The centre of the point's tile.
inline FinePoint TileCentreOf(const FinePoint& point)
{
    return {(point.first & ~(kTileSize - 1)) | kTileCentre, (point.second & ~(kTileSize - 1)) | kTileCentre};
}

// Whether an object standing on the tile, or held by one there, passes the test.
template <class Test> bool AnyObjectOnTile(const TileLocation& tile, Test test)
{
    ObjectIterator walk;
    for (WorldObjectImpl* at = walk.Begin(tile, 0); at; at = walk.Next())
        if (test(at))
            return true;
    return false;
}

} // namespace ObjectCreation
