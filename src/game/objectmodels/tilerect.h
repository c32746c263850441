// A rectangle in tile units covering whole tile squares (each tile spans its coordinate ± 0.5), and the
// centre of a multi-tile group's tiles. Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

struct TileRect {
    f32 xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;

    static TileRect FromTile(s32 x, s32 y)
    {
        return {f32(x) - 0.5f, f32(x) + 0.5f, f32(y) - 0.5f, f32(y) + 0.5f};
    }
    // Strictly inside in both axes.
    bool ContainsTile(s32 x, s32 y) const
    {
        return f32(x) > xMin && f32(x) < xMax && f32(y) > yMin && f32(y) < yMax;
    }
    void GrowToTile(s32 x, s32 y)
    {
        if (ContainsTile(x, y))
            return;
        const TileRect square = FromTile(x, y);
        xMin = square.xMin < xMin ? square.xMin : xMin;
        xMax = square.xMax > xMax ? square.xMax : xMax;
        yMin = square.yMin < yMin ? square.yMin : yMin;
        yMax = square.yMax > yMax ? square.yMax : yMax;
    }
    void GetCentre(f32* x, f32* y) const
    {
        *x = (xMin + xMax) * 0.5f;
        *y = (yMin + yMax) * 0.5f;
    }

    // The rectangle over the object's tile and the tiles of every part of its multi-tile group (the object's
    // tile alone when it is not a part).
    static TileRect OfGroup(WorldObjectImpl* object);
};
