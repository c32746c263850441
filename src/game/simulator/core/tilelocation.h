// A tile of the lot: signed tile column x and row y and a floor level, three bytes in all.
//
// Objects, rooms, walls, routing and the cursor tools name tiles with it, step to neighbours and classify
// the direction from one tile to another into eight compass classes (0 to 7, with unit offsets below) and
// 8 for the same tile:
//     0 (0, -1)   1 (0, 1)   2 (-1, 0)   3 (1, 0)   4 (-1, -1)   5 (1, 1)   6 (1, -1)   7 (-1, 1)
// Fine coordinates are sixteenths of a tile, paired as in TileMath (first: the row, second: the column).
// Setters with a range rule store an x or y outside -128..127 as 0; the others keep the low byte. Every
// comparison of tiles ignores the level. The offsets table is built on first use.
#pragma once

#include "base/e_types.h"
#include "foundation/tilemath.h"
#include "math/e_vector.h"

class TileLocation {
public:
    static constexpr s32 kSameTile = 8;
    static constexpr s32 kGroundLevel = 1;   // the lot's ground floor, where its walls and floors are

    constexpr TileLocation() = default;
    constexpr TileLocation(s32 x, s32 y, s32 level) : mX(s8(x)), mY(s8(y)), mLevel(u8(level)) {}   // low bytes

    void    Set(s32 x, s32 y, s32 level);                   // x or y outside -128..127 stored as 0
    void    SetFromFloats(s32 level, f32 x, f32 y);         // truncated toward zero, then as Set
    void    SetFromPoint(const EVector3& point);            // x and y from the point, truncated; level 1
    void    SetFromFineCoords(const FineCoords& fine, s32 level);   // x = second / 16, y = first / 16
    void    SetFromFloatsUnchecked(s32 level, f32 x, f32 y);        // truncated, low bytes kept
    static TileLocation FromDirection(s32 direction, s32 level);    // the class's unit offset; (0, 0) else

    void    SetX(s32 x) { mX = s8(x); }
    void    SetY(s32 y) { mY = s8(y); }
    void    SetXY(s32 x, s32 y) { mX = s8(x); mY = s8(y); }
    void    SetAll(s32 x, s32 y, s32 level) { mX = s8(x); mY = s8(y); mLevel = u8(level); }
    void    SetLevel(s32 level) { mLevel = u8(level); }
    void    ClearLevel() { mLevel = 0; }

    s32     GetX() const { return mX; }
    s32     GetY() const { return mY; }
    s32     GetLevel() const { return s8(mLevel); }
    void    GetXY(s32& x, s32& y) const { x = mX; y = mY; }
    f32     GetXAsFloat() const { return f32(mX); }
    f32     GetYAsFloat() const { return f32(mY); }

    void    ToPoint(EVector3& out) const;                   // (x, y, level)
    void    ToPointYX(EVector3& out) const;                 // (y, x, level)
    void    ToFineCenter(FineCoords& out) const;            // (y x 16 + 8, x x 16 + 8)

    bool    SameTile(const TileLocation& other) const { return mX == other.mX && mY == other.mY; }
    bool    DifferentTile(const TileLocation& other) const { return !SameTile(other); }
    bool    operator<(const TileLocation& other) const;    // by x, then by y

    TileLocation& operator+=(const TileLocation& other);   // x and y, wrapping at 8 bits
    TileLocation& operator-=(const TileLocation& other);
    TileLocation  Sum(const TileLocation& other) const;         // this level; out of range parts 0
    TileLocation  Difference(const TileLocation& other) const;
    s32     DiagonalSum() const { return mX + mY; }
    s32     DiagonalDifference() const { return mX - mY; }

    static s32 DirectionTo(const TileLocation& from, const TileLocation& to);   // 0..7, 8 the same tile

private:
    s8      mX = 0;
    s8      mY = 0;
    u8      mLevel = 0;
};

// Three bytes, x first: the layout other records embed.
static_assert(sizeof(TileLocation) == 3);
