// Tile math: conversions between the lot's fine tile units and world coordinates, and the rotations of the
// eight facing directions.
//
// A tile is 16 fine units and a fine unit is 0.1875 (3/16) world units, so a tile is 3.0 world units wide.
// World points are (x, y, z) with y up; a fine pair (first, second) maps first to world x and second to
// world z, and a floor level to a world height. Rotation matrices are EMatrix4s whose rows are basis
// vectors (points are row vectors multiplied from the left). The height factor is computed once, on first
// use. Everything runs on the Application thread.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

// A position in fine tile units: `first` along world x, `second` along world z.
struct FineCoords {
    s32 first;
    s32 second;
};

class TileMath {
public:
    static f32        LevelToHeight(f32 level);                    // level x 3 / (2 sqrt 6)
    static EVector3   TileToWorld(f32 a, f32 b, f32 level);        // (b, height, a) x 0.1875 in x and z
    static EVector3   TileCoordToWorld(s32 c0, s32 c1, s32 level); // (c0, height, c1) x 0.1875 in x and z
    static FineCoords WorldToTile(const EVector3& point);          // x and z x 16/3, half away from zero
    static void       DirectionToRotation(EMatrix4& out, s32 direction);   // direction x 45 degrees about y
};

// Truncates toward zero as the console's conversion does: values beyond the 32-bit range give its nearest
// end, NaN gives the lowest value (the host's plain conversion is undefined there).
inline s32 FloatToS32(f32 value)
{
    if (!(value > -2147483648.0f))
        return s32(0x80000000u);
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    return s32(value);
}

// A rotation about the x (0), y (1) or z (2) axis; any other axis gives the identity.
void MakeRotationMatrix(EMatrix4& out, s32 axis, f32 angle);
