/*
 * Scales positions between fine tile units and world space and builds rotation matrices; the one
 * thing remembered between calls is the height factor. Only the conversion from world space rounds
 * to whole units. A facing direction becomes an angle and goes through the general axis routine.
 */
#include "foundation/tilemath.h"

#include <cmath>

namespace {

constexpr f32 kWorldPerFine = 0.1875f;
constexpr f32 kFinePerWorld = 5.3333335f;

// Half away from zero, then truncated: 1.5 fine units is 2, -1.5 is -2.
s32 RoundFine(f32 value)
{
    const f32 rounded = value < 0.0f ? std::ceil(value - 0.5f) : std::floor(value + 0.5f);
    return FloatToS32(rounded);
}

}  // namespace

f32 TileMath::LevelToHeight(f32 level)
{
    static bool sReady = false;
    static f32 sFactor = 0.0f;
    if (!sReady) {
        sFactor = 1.0f / (2.0f * std::sqrt(6.0f));
        sReady = true;
    }
    // Level 1 comes to about 0.612 world units.
    return level * sFactor * 3.0f;
}

EVector3 TileMath::TileToWorld(f32 a, f32 b, f32 level)
{
    // The first argument lands in z here, but in x in TileCoordToWorld, so the two are not
    // interchangeable without swapping arguments.
    return {b * kWorldPerFine, LevelToHeight(level), a * kWorldPerFine};
}

EVector3 TileMath::TileCoordToWorld(s32 c0, s32 c1, s32 level)
{
    return {f32(c0) * kWorldPerFine, LevelToHeight(f32(level)), f32(c1) * kWorldPerFine};
}

FineCoords TileMath::WorldToTile(const EVector3& point)
{
    return {RoundFine(point.x * kFinePerWorld), RoundFine(point.z * kFinePerWorld)};
}

void TileMath::DirectionToRotation(EMatrix4& out, s32 direction)
{
    // Direction 2 gives 0.25 of a full turn, about 1.5708 radians. Values outside 0..7 are not
    // reduced; they just turn further.
    const f32 angle = (f32(direction) * 0.125f) * 2.0f * 3.1415927f;
    MakeRotationMatrix(out, 1, angle);
}

void MakeRotationMatrix(EMatrix4& out, s32 axis, f32 angle)
{
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // Starting from the identity means each case sets only the four elements its rotation changes.
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    switch (axis) {
    case 0:
        m.At(1, 1) = c;  m.At(1, 2) = s;
        m.At(2, 1) = -s; m.At(2, 2) = c;
        break;
    case 1:
        m.At(0, 0) = c;  m.At(0, 2) = -s;
        m.At(2, 0) = s;  m.At(2, 2) = c;
        break;
    case 2:
        m.At(0, 0) = c;  m.At(0, 1) = s;
        m.At(1, 0) = -s; m.At(1, 1) = c;
        break;
    default:
        break;
    }
    EMatrix4::Copy(out, m);
}
