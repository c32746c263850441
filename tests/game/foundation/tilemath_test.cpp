// Tile math: fine tile units to world units and back, level heights and the facing rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/tilemath.h"

namespace tilemath_test {

// Sixteen fine units span 3.0 world units, so one is 0.1875: 0.25 / 0.1875 = 1.33 gives 1, and
// 190.5 / 0.1875 is exactly 1016. Halves move away from zero, so negative input mirrors positive
// input.
TEST(TileMath, WorldToTileRoundsHalfAwayFromZeroAndIgnoresHeight)
{
    struct Case {
        f32 world;
        s32 fine;
    };
    const Case cases[] = {
        {0.28125f, 2},  {-0.28125f, -2},  // 1.5 fine units
        {0.09375f, 1},  {-0.09375f, -1},  // exactly half a unit
        {0.0f, 0},      {0.1875f, 1},     {0.25f, 1},  {-0.25f, -1},
        {3.0f, 16},     {-3.0f, -16},     {190.5f, 1016},
    };
    // Each value passes once through x and once through z with the other at zero, so swapped
    // results would show. The heights 1000 and -7 must leave no trace.
    for (const Case& c : cases) {
        const FineCoords x = TileMath::WorldToTile({c.world, 1000.0f, 0.0f});
        EXPECT_EQ(x.first, c.fine) << "x = " << c.world;
        EXPECT_EQ(x.second, 0);
        const FineCoords z = TileMath::WorldToTile({0.0f, -7.0f, c.world});
        EXPECT_EQ(z.first, 0);
        EXPECT_EQ(z.second, c.fine) << "z = " << c.world;
    }
}

TEST(TileMath, WorldToTileOfPointsBeyondTheIntegerRangeSaturates)
{
    // A plain cast of a float outside the s32 range is undefined in C++, so the conversion has to
    // settle these values itself, at the largest and the lowest s32.
    EXPECT_EQ(TileMath::WorldToTile({1e30f, 0.0f, -1e30f}).first, 0x7FFFFFFF);
    EXPECT_EQ(TileMath::WorldToTile({1e30f, 0.0f, -1e30f}).second, s32(0x80000000u));
    // NaN has no nearest integer; it shares the answer of a large negative coordinate.
    EXPECT_EQ(TileMath::WorldToTile({NAN, 0.0f, 0.0f}).first, s32(0x80000000u));
}

TEST(TileMath, TileToWorldScalesFineUnitsAndLiftsByTheLevel)
{
    const EVector3 coord = TileMath::TileCoordToWorld(16, 32, 0);
    EXPECT_FLOAT_EQ(coord.x, 3.0f);
    EXPECT_FLOAT_EQ(coord.y, 0.0f);
    EXPECT_FLOAT_EQ(coord.z, 6.0f);

    // The float form takes its pair the other way round: a goes to z, b to x.
    const EVector3 floats = TileMath::TileToWorld(16.0f, 32.0f, 0.0f);
    EXPECT_FLOAT_EQ(floats.x, 6.0f);
    EXPECT_FLOAT_EQ(floats.y, 0.0f);
    EXPECT_FLOAT_EQ(floats.z, 3.0f);

    // Height is linear in the level: level 2 gives 2 x 0.6123724 = 1.2247449, and level -1 lies as
    // far below zero as level 1 lies above.
    EXPECT_NEAR(TileMath::LevelToHeight(1.0f), 0.6123724f, 1e-6);
    EXPECT_NEAR(TileMath::TileCoordToWorld(-8, 0, 2).y, 1.2247449f, 1e-6);
    EXPECT_FLOAT_EQ(TileMath::TileCoordToWorld(-8, 0, 2).x, -1.5f);
    // The float form keeps fractions: half a fine unit is 0.5 x 0.1875 = 0.09375.
    EXPECT_NEAR(TileMath::TileToWorld(0.5f, 0.0f, -1.0f).y, -0.6123724f, 1e-6);
    EXPECT_FLOAT_EQ(TileMath::TileToWorld(0.5f, 0.0f, -1.0f).z, 0.09375f);
}

TEST(TileMath, WorldToTileUndoesTileCoordToWorld)
{
    // The pair (c, -c) catches a swap or a lost sign, and level 1 adds a height that the way back
    // must drop.
    for (s32 c : {-1024, -17, -1, 0, 1, 15, 16, 1023}) {
        const FineCoords back = TileMath::WorldToTile(TileMath::TileCoordToWorld(c, -c, 1));
        EXPECT_EQ(back.first, c);
        EXPECT_EQ(back.second, -c);
    }
}

void ExpectRows(const EMatrix4& m, const f32 (&rows)[16], const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], rows[i], 1e-6) << what << ", row " << i / 4 << ", column " << i % 4;
}

TEST(TileMath, DirectionToRotationTurnsAnEighthOfATurnAboutTheVerticalPerStep)
{
    const f32 h = 0.70710678f;
    // Rows (c, 0, -s, 0), (0, 1, 0, 0), (s, 0, c, 0), (0, 0, 0, 1) for angle d x 45 degrees.
    const f32 cs[8][2] = {{1, 0}, {h, h}, {0, 1}, {-h, h}, {-1, 0}, {-h, -h}, {0, -1}, {h, -h}};
    for (s32 d = 0; d < 8; ++d) {
        const f32 c = cs[d][0];
        const f32 s = cs[d][1];
        const f32 rows[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
        EMatrix4 m;
        TileMath::DirectionToRotation(m, d);
        ExpectRows(m, rows, "direction " + std::to_string(d));
    }

    // Direction 2 takes the x axis to -z and the z axis to x.
    EMatrix4 m;
    TileMath::DirectionToRotation(m, 2);
    EVector3 turned;
    // The vector is a row multiplied from the left, so x picks out row 0, (c, 0, -s), here (0, 0,
    // -1). With column vectors z would be +1.
    EMatrix4::TransformDirection(turned, {1.0f, 0.0f, 0.0f}, m);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6);
    EXPECT_NEAR(turned.z, -1.0f, 1e-6);
}

TEST(TileMath, MakeRotationMatrixTurnsAboutEachAxisAndOtherwiseGivesTheIdentity)
{
    // Pi is rounded in f32, so the cosine of this angle is about -4e-8 instead of 0; the 1e-6
    // tolerance in ExpectRows absorbs it.
    const f32 quarter = 3.1415927f / 2;
    struct Case {
        s32 axis;
        f32 rows[16];
    };
    // Axes 0, 1 and 2 are x, y and z; 3 and -1 stand for an axis out of range on either side.
    const Case cases[] = {
        {0, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {1, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {2, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {-1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EMatrix4 m;
        for (f32& e : m.m)
            e = 9.0f;   // every element is written
        MakeRotationMatrix(m, c.axis, quarter);
        ExpectRows(m, c.rows, "axis " + std::to_string(c.axis));
    }
}

} // namespace tilemath_test
