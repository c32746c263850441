/*
 * Converts floats, points and fine coordinates to tiles and back, does tile arithmetic, and
 * classifies the direction between two tiles. Most setters funnel into Set, which replaces an
 * out-of-range x or y by 0. SetFromFloatsUnchecked and the compound operators bypass that rule and
 * keep low bytes.
 */
#include "simulator/core/tilelocation.h"

#include <cstdlib>

namespace {

s8 InRangeOrZero(s32 v)
{
    return v >= -128 && v <= 127 ? s8(v) : 0;
}

// The eight unit offsets, made on first use so that no other static's start-up can see them unset.
const TileLocation* DirectionOffsets()
{
    static const TileLocation sOffsets[8] = {
        {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0},
    };
    return sOffsets;
}

}  // namespace

void TileLocation::Set(s32 x, s32 y, s32 level)
{
    mX = InRangeOrZero(x);
    mY = InRangeOrZero(y);
    mLevel = u8(level);
}

void TileLocation::SetFromFloats(s32 level, f32 x, f32 y)
{
    Set(FloatToS32(x), FloatToS32(y), level);
}

void TileLocation::SetFromPoint(const EVector3& point)
{
    Set(FloatToS32(point.x), FloatToS32(point.y), 1);
}

void TileLocation::SetFromFineCoords(const FineCoords& fine, s32 level)
{
    // The shift rounds down, so fine column -1 falls in tile -1, where dividing by 16 would give
    // 0.
    Set(fine.second >> 4, fine.first >> 4, level);
}

void TileLocation::SetFromFloatsUnchecked(s32 level, f32 x, f32 y)
{
    SetAll(FloatToS32(x), FloatToS32(y), level);
}

TileLocation TileLocation::FromDirection(s32 direction, s32 level)
{
    TileLocation t;
    if (direction >= 0 && direction < 8)
        t = DirectionOffsets()[direction];
    t.SetLevel(level);
    return t;
}

void TileLocation::ToPoint(EVector3& out) const
{
    out = {f32(mX), f32(mY), f32(GetLevel())};
}

void TileLocation::ToPointYX(EVector3& out) const
{
    out = {f32(mY), f32(mX), f32(GetLevel())};
}

void TileLocation::ToFineCenter(FineCoords& out) const
{
    // Adds half a tile: column 3 gives 56, and 56 >> 4 is 3 again.
    out = {mY * 16 + 8, mX * 16 + 8};
}

bool TileLocation::operator<(const TileLocation& other) const
{
    // Tiles that differ only in level are equivalent here, so an ordered set would keep one of
    // them.
    return mX != other.mX ? mX < other.mX : mY < other.mY;
}

TileLocation& TileLocation::operator+=(const TileLocation& other)
{
    // Wraps, so 127 + 1 becomes -128, where Sum gives 0.
    SetXY(mX + other.mX, mY + other.mY);
    return *this;
}

TileLocation& TileLocation::operator-=(const TileLocation& other)
{
    SetXY(mX - other.mX, mY - other.mY);
    return *this;
}

TileLocation TileLocation::Sum(const TileLocation& other) const
{
    TileLocation t;
    t.Set(mX + other.mX, mY + other.mY, mLevel);
    return t;
}

TileLocation TileLocation::Difference(const TileLocation& other) const
{
    TileLocation t;
    t.Set(mX - other.mX, mY - other.mY, mLevel);
    return t;
}

// A step of (3, 1) has s = 2 and d = 1; ady = 1 exceeds neither, so it is class 3. A step of (2,
// 1) has s = 1 and d = 0, fails that test and is class 5.
s32 TileLocation::DirectionTo(const TileLocation& from, const TileLocation& to)
{
    if (from.SameTile(to))
        return kSameTile;
    const s32 dx = to.mX - from.mX;
    const s32 dy = to.mY - from.mY;
    const s32 adx = std::abs(dx);
    const s32 ady = std::abs(dy);
    const s32 s = std::abs(dx + dy) / 2;   // change along the x + y diagonal
    const s32 d = std::abs(dx - dy) / 2;   // change along the x - y diagonal
    // Ties fall to the later rule, so an exact diagonal is never classed along an axis.
    if (adx < ady && adx <= s && adx <= d)
        return dy >= 0 ? 1 : 0;
    if (ady < adx && ady <= s && ady <= d)
        return dx < 0 ? 2 : 3;
    if (d < adx && d < ady && d < s)
        return dx + dy < 0 ? 4 : 5;
    return dx - dy < 0 ? 7 : 6;
}
