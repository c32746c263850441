// Tile locations: storing tiles, stepping between them and the direction class from one to another.
#include <gtest/gtest.h>

#include <cmath>

#include "simulator/core/tilelocation.h"

namespace tilelocation_test {

// Failures are reported at the lines in here, not at the caller's, so `what` is what tells several
// calls in one test apart.
void ExpectTile(const TileLocation& t, s32 x, s32 y, s32 level, const char* what = "")
{
    EXPECT_EQ(t.GetX(), x) << what;
    EXPECT_EQ(t.GetY(), y) << what;
    EXPECT_EQ(t.GetLevel(), level) << what;
}

TEST(TileLocation, SetStoresAnOutOfRangeColumnOrRowAsZero)
{
    struct Case {
        s32 x, y, level;
        s32 storedX, storedY, storedLevel;
    };
    // Column and row are judged separately against -128 to 127: (200, -3) loses its column to 0
    // but keeps row -3. The level has no such rule; 255 is kept as a byte and reads back as -1.
    const Case cases[] = {
        {200, -3, 1, 0, -3, 1},
        {-128, 127, 0, -128, 127, 0},
        {-129, 128, 2, 0, 0, 2},
        {5, 6, 255, 5, 6, -1},   // the level reads back signed
    };
    for (const Case& c : cases) {
        TileLocation t;
        t.Set(c.x, c.y, c.level);
        ExpectTile(t, c.storedX, c.storedY, c.storedLevel);
        s32 x = 99, y = 99;
        t.GetXY(x, y);
        EXPECT_EQ(x, c.storedX);
        EXPECT_EQ(y, c.storedY);
    }
}

TEST(TileLocation, FloatSettersTruncateTowardZero)
{
    TileLocation t;
    // The level comes first, then column and row. Dropping the fraction turns -1.9 into -1, where
    // rounding down would give -2.
    t.SetFromFloats(2, -1.9f, 2.9f);
    ExpectTile(t, -1, 2, 2, "from floats");
    t.SetFromFloats(1, 300.0f, -127.5f);
    ExpectTile(t, 0, -127, 1, "from floats, x out of range");
    // Neither value can be converted to an integer, which C++ leaves undefined, so both must end
    // as the zero of an out-of-range coordinate.
    t.SetFromFloats(1, 1e30f, NAN);
    ExpectTile(t, 0, 0, 1, "from floats beyond any integer");

    // Here the range rule is skipped: 200 wraps to 200 - 256 = -56 and -130 to -130 + 256 = 126.
    t.SetFromFloatsUnchecked(3, 200.7f, -130.2f);
    ExpectTile(t, -56, 126, 3, "unchecked keeps the low bytes");

    // The point's third value, 17, is ignored and the level is set to 1.
    t.SetFromPoint({4.99f, -0.5f, 17.0f});
    ExpectTile(t, 4, 0, 1, "from a point: level 1");
    EXPECT_EQ(t.GetXAsFloat(), 4.0f);
    EXPECT_EQ(t.GetYAsFloat(), 0.0f);
}

TEST(TileLocation, FineCoordinatesPairTheRowFirst)
{
    TileLocation t;
    t.Set(2, 3, 1);
    FineCoords fine{};
    // A tile is 16 fine units wide and its centre lies 8 units in, so row 3 gives 3 * 16 + 8 = 56
    // and column 2 gives 2 * 16 + 8 = 40.
    t.ToFineCenter(fine);
    EXPECT_EQ(fine.first, 56);
    EXPECT_EQ(fine.second, 40);

    TileLocation back;
    back.SetFromFineCoords(fine, 4);
    ExpectTile(back, 2, 3, 4, "the centre's tile");
    back.SetFromFineCoords({63, 47}, 0);
    ExpectTile(back, 2, 3, 0, "the last fine unit of the tile");
    // Shifting right by four bits takes -1 to row -1 and -17 to column -2; division toward zero
    // would give 0 and -1, the wrong tiles.
    back.SetFromFineCoords({-1, -17}, 0);
    ExpectTile(back, -2, -1, 0, "negative units shift down, not toward zero");

    t.Set(-1, -2, 0);
    t.ToFineCenter(fine);
    EXPECT_EQ(fine.first, -24);
    EXPECT_EQ(fine.second, -8);
}

TEST(TileLocation, PointsCarryTheLevelThird)
{
    TileLocation t;
    t.Set(-4, 9, 2);
    EVector3 p{};
    t.ToPoint(p);
    EXPECT_EQ(p.x, -4.0f);
    EXPECT_EQ(p.y, 9.0f);
    EXPECT_EQ(p.z, 2.0f);
    t.ToPointYX(p);
    EXPECT_EQ(p.x, 9.0f);
    EXPECT_EQ(p.y, -4.0f);
    EXPECT_EQ(p.z, 2.0f);
}

TEST(TileLocation, ComparisonsIgnoreTheLevel)
{
    TileLocation a, b, c;
    a.Set(3, 4, 1);
    b.Set(3, 4, 2);
    c.Set(3, 5, 1);
    EXPECT_TRUE(a.SameTile(b));
    EXPECT_FALSE(a.DifferentTile(b));
    EXPECT_FALSE(a.SameTile(c));
    EXPECT_TRUE(a.DifferentTile(c));

    // Neither is less than the other, so an ordered container would treat the same tile on two
    // levels as one key.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a < c) << "same column: by row";
    TileLocation left;
    left.Set(-1, 100, 0);
    EXPECT_TRUE(left < a) << "by column first";
    EXPECT_FALSE(a < left);
}

TEST(TileLocation, StepsWrapInPlaceButSumsRefuseTheOverflow)
{
    TileLocation t, step;
    t.Set(127, -128, 2);
    step.Set(1, 1, 5);
    // 127 + 1 wraps to -128, while the step's own level, 5, is not added.
    t += step;
    ExpectTile(t, -128, -127, 2, "+= wraps and keeps the level");
    t -= step;
    ExpectTile(t, 127, -128, 2, "-= wraps back");

    // Sum and Difference follow the range rule of Set instead of wrapping: 127 + 1 = 128 is stored
    // as column 0, and -128 - 1 = -129 as row 0.
    const TileLocation sum = t.Sum(step);
    ExpectTile(sum, 0, -127, 2, "sum: x out of range, the first operand's level");
    const TileLocation difference = t.Difference(step);
    ExpectTile(difference, 126, 0, 2, "difference: y out of range");

    TileLocation a;
    a.Set(5, -7, 0);
    EXPECT_EQ(a.DiagonalSum(), -2);
    EXPECT_EQ(a.DiagonalDifference(), 12);
}

TEST(TileLocation, PartSettersStoreWhatTheyAreGiven)
{
    TileLocation t;
    t.SetAll(1, 2, 3);
    ExpectTile(t, 1, 2, 3);
    t.SetX(-5);
    t.SetY(200);
    ExpectTile(t, -5, -56, 3, "low bytes, no range rule");
    t.SetXY(7, 8);
    t.SetLevel(-1);
    ExpectTile(t, 7, 8, -1);
    t.ClearLevel();
    ExpectTile(t, 7, 8, 0);
}

TEST(TileLocation, DirectionToClassesEachMove)
{
    struct Case {
        s32 fromX, fromY, toX, toY;
        s32 direction;
    };
    // Classes 0 to 3 are -y, +y, -x and +x, 4 to 7 the diagonals and 8 no move. In these cases the
    // longer axis decides: (3, 1) counts as +x. The last case moves by 200 and -200, which a
    // signed byte cannot hold, so the differences need a wider type.
    const Case cases[] = {
        {0, 0, 0, 5, 1},   {0, 0, 0, -5, 0},  {0, 0, -4, 1, 2},  {0, 0, 3, 3, 5},
        {0, 0, -2, -2, 4}, {0, 0, 2, -2, 6},  {0, 0, -2, 2, 7},  {0, 0, 0, 0, 8},
        {0, 0, 3, 1, 3},   {0, 0, 1, 3, 1},
        // Away from the origin, with a long move along x and the same tile on another level.
        {10, 10, 30, 12, 3}, {-5, 7, -5, 6, 0}, {-100, 100, 100, -100, 6},
    };
    for (const Case& c : cases) {
        TileLocation from, to;
        from.Set(c.fromX, c.fromY, 0);
        to.Set(c.toX, c.toY, 1);
        EXPECT_EQ(TileLocation::DirectionTo(from, to), c.direction)
            << "(" << c.fromX << "," << c.fromY << ") to (" << c.toX << "," << c.toY << ")";
    }
}

TEST(TileLocation, EachClassOffsetLeadsBackToItsClass)
{
    // The index is the class, so a unit offset and DirectionTo must agree on the same numbering.
    const s32 offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    TileLocation origin;
    origin.Set(10, -20, 1);
    for (s32 direction = 0; direction < 8; ++direction) {
        const TileLocation step = TileLocation::FromDirection(direction, 3);
        ExpectTile(step, offsets[direction][0], offsets[direction][1], 3, "the class's unit offset");
        EXPECT_EQ(TileLocation::DirectionTo(origin, origin.Sum(step)), direction);
    }
    ExpectTile(TileLocation::FromDirection(8, 2), 0, 0, 2, "the same tile");
    ExpectTile(TileLocation::FromDirection(-1, 0), 0, 0, 0, "no such class");
}

} // namespace tilelocation_test
