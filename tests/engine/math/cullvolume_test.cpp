#include <gtest/gtest.h>

#include "math/e_cullvolume.h"

namespace cullvolume_test {

// Stand-ins for two scene instances: the volume only compares their addresses.
const EInstance* Instance(int n) { return reinterpret_cast<const EInstance*>(uintptr_t(0x1000 * n)); }

// The camera stands south of the focus and above it; the focus rectangle spans x -1..1 at y 0, 2 high.
ECullVolume BuiltVolume(s32 footprintMode)
{
    ECullVolume v;
    v.footprintMode = footprintMode;
    v.exempt1 = Instance(1);
    const EVector3 eye = {0, -10, 5};
    const EVector3 rect[4] = {{-1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-1, 0, 2}};
    v.BuildFromEye(eye, rect);
    return v;
}

TEST(CullPlane, ABoxTouchingThePlaneCountsAsInside)
{
    ECullPlane p;
    const f32 outsideBeyondXOne[4] = {1, 0, 0, -1};
    p.Set(outsideBeyondXOne);
    EXPECT_EQ(p.nearIndex[0], 0);   // positive normal: the minimum is nearest
    EXPECT_EQ(p.farIndex[0], 3);
    EXPECT_EQ(p.nearIndex[1], 4);   // a zero component takes the maximum as near
    const f32 touching[6] = {1, 0, 0, 2, 1, 1};
    const f32 beyond[6] = {1.001f, 0, 0, 2, 1, 1};
    EXPECT_FALSE(p.IsOutside(touching));
    EXPECT_TRUE(p.IsOutside(beyond));
}

TEST(CullVolume, ReportsWhatMayBlockTheViewOfTheFocus)
{
    for (s32 mode : {1, 0}) {
        ECullVolume v = BuiltVolume(mode);
        const f32 between[6] = {-0.5f, -5.5f, 0, 0.5f, -4.5f, 3};     // a wall between eye and focus
        const f32 aside[6] = {20, -5, 0, 21, -4, 3};                  // well to the side
        const f32 overhead[6] = {-0.5f, -5.5f, 30, 0.5f, -4.5f, 31};  // above the sight pyramid
        const f32 behind[6] = {-0.5f, 4, 0, 0.5f, 5, 3};              // beyond the focus
        EXPECT_EQ(v.TestBox(Instance(3), between), 0) << mode;
        EXPECT_EQ(v.TestBox(Instance(1), between), 1) << "exempt instance, mode " << mode;
        EXPECT_EQ(v.TestBox(Instance(3), aside), 1) << mode;
        EXPECT_EQ(v.TestBox(Instance(3), overhead), 1) << mode;
        EXPECT_EQ(v.TestBox(Instance(3), behind), 1) << mode;
    }
}

TEST(CullVolume, FootprintModeExemptionsAndTheEnabledFlag)
{
    ECullVolume v = BuiltVolume(1);
    EXPECT_EQ(v.footprint[0], 0.0f);
    EXPECT_EQ(v.footprint[1], 0.0f);
    // A box whose ground footprint holds the focus (bounds included) is never faded.
    const f32 holdsFocus[6] = {0, -1, 0, 1, 0, 1};
    EXPECT_EQ(v.TestBox(Instance(3), holdsFocus), 1);

    const f32 between[6] = {-0.5f, -5.5f, 0, 0.5f, -4.5f, 3};
    v.SetEnabled(0);
    EXPECT_EQ(v.axisSign[0], 0.0f);
    EXPECT_EQ(v.axisOffset[0], 1.0f);
    EXPECT_EQ(v.TestBox(Instance(3), between), 1);   // disabled: every box is outside
    v.SetEnabled(1);
    EXPECT_EQ(v.TestBox(Instance(3), between), 0);

    ECullVolume planes = BuiltVolume(0);
    planes.SetEnabled(0);   // without the footprint mode the flag changes nothing
    EXPECT_EQ(planes.TestBox(Instance(3), between), 0);
}

TEST(FadeVolume, GroundBandFadesWhatStandsOnTheSightLine)
{
    EFadeVolume f = {};
    f.pointA[0] = 0;
    f.pointA[1] = -10;
    f.pointA[2] = 5;
    f.pointB[1] = 0;
    f.widthA = 2;
    f.widthB = 2;
    f.fadeScale = 0.5f;    // signed distance outside the band x 0.5
    f.opaqueLimit = 1.0f;
    f.lowerLimit = 0.2f;
    f.floorAlpha = 0.1f;
    f.planeCount = 3;
    f.enabled = 1;
    f.dirty = 1;

    // Centre (0, -5): 1 inside either side of the 2-wide band, so the largest distance is -1.
    const f32 onLine[6] = {-0.25f, -5.25f, 0, 0.25f, -4.75f, 1};
    EXPECT_EQ(f.GetFade(onLine), 0.1f);
    // Centre x -1.6: 0.6 beyond the minus side gives 0.3, between the limits.
    const f32 nearEdge[6] = {-1.7f, -5.25f, 0, -1.5f, -4.75f, 1};
    EXPECT_FLOAT_EQ(f.GetFade(nearEdge), 0.3f);
    EXPECT_EQ(f.dirty, 0);
    EXPECT_EQ(f.origin[2], 0.0f);

    const f32 aside[6] = {9, -5, 0, 10, -4, 1};
    EXPECT_EQ(f.GetFade(aside), 1.0f);
    f.enabled = 0;
    EXPECT_EQ(f.GetFade(onLine), 1.0f);
}

TEST(FadeVolume, AZeroLengthGroundBandHasTheFarPlaneMinusOne)
{
    EFadeVolume f = {};
    f.pointA[0] = f.pointB[0] = 3;
    f.pointA[1] = f.pointB[1] = 4;
    f.planeCount = 3;
    f.dirty = 1;
    f.Rebuild();
    EXPECT_EQ(f.planes[1][0], 0.0f);
    EXPECT_EQ(f.planes[1][1], 0.0f);
    EXPECT_EQ(f.planes[1][2], 0.0f);
    EXPECT_EQ(f.planes[1][3], -1.0f);
}

TEST(LineSegment, ReciprocalsAndSlabEntry)
{
    ELineSegment s = gLineSegment;
    EXPECT_EQ(s.enabled, 1);
    const f32 start[3] = {0, 0, 0}, end[3] = {10, 0, 0.0000001f};
    s.Set(start, end);
    EXPECT_FLOAT_EQ(s.reciprocal[0], 0.1f);
    EXPECT_EQ(s.reciprocal[1], 10000.0f);   // parallel to y
    EXPECT_EQ(s.reciprocal[2], 10000.0f);   // a tiny delta counts as none

    const f32 crossed[6] = {4, -1, -1, 5, 1, 1};
    const f32 missed[6] = {4, 2, -1, 5, 3, 1};
    const f32 pastTheEnd[6] = {11, -1, -1, 12, 1, 1};
    const f32 holdsTheStart[6] = {-1, -1, -1, 1, 1, 1};
    EXPECT_EQ(s.IntersectsBox(crossed), 1);
    EXPECT_EQ(s.IntersectsBox(missed), 0);
    EXPECT_EQ(s.IntersectsBox(pastTheEnd), 0);
    EXPECT_EQ(s.IntersectsBox(holdsTheStart), 0);   // starts inside, crosses no entry face

    s.SetEnabled(0);
    EXPECT_EQ(s.reciprocal[0], 10000.0f);
    EXPECT_EQ(s.target[0], -10000.0f);
    EXPECT_EQ(s.IntersectsBox(crossed), 0);
    s.SetEnabled(1);
    EXPECT_EQ(s.target[0], 10.0f);
    EXPECT_EQ(s.IntersectsBox(crossed), 1);
}

TEST(GroundQuad, ContainmentIsStrictAndClampingMovesOntoTheEdges)
{
    const EVector3 quad[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};   // counter-clockwise
    EXPECT_EQ(QuadContainsXY(quad, EVector3{2, 2, 9}), 1);
    EXPECT_EQ(QuadContainsXY(quad, EVector3{4, 2, 0}), 0);   // on an edge
    EXPECT_EQ(QuadContainsXY(quad, EVector3{5, 2, 0}), 0);

    EVector3 inside = {2, 2, 0};
    EXPECT_EQ(QuadClampXY(quad, inside), 0);
    EVector3 onEdge = {4, 2, 0};
    EXPECT_EQ(QuadClampXY(quad, onEdge), 1);   // moved by 0, still reported
    EXPECT_EQ(onEdge.x, 4.0f);
    EVector3 corner = {6, -3, 1};
    EXPECT_EQ(QuadClampXY(quad, corner), 1);
    EXPECT_FLOAT_EQ(corner.x, 4.0f);
    EXPECT_FLOAT_EQ(corner.y, 0.0f);
    EXPECT_EQ(corner.z, 1.0f);
}

} // namespace cullvolume_test
