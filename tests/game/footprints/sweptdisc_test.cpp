// Swept-disc contact tests: quadratic roots, the contact window, one- and two-sided edges, segments with
// their end points, rectangles, and where a sliding trace ends.
#include <gtest/gtest.h>

#include "footprints/sweptdisc.h"

namespace sweptdisc_test {

// Places discs, edges and rectangles by hand, sweeps a disc along a motion and checks the returned
// count, the contact fraction and the normal. A contact lands in a SweepHit, whose t is the part
// of the motion done before touching. A new record holds t = 1, and a sweep that finds nothing
// sooner leaves it as it was, so one record can go from shape to shape and keep the earliest
// contact. TraceResult then turns the record into the place where the disc ends.
TEST(SolveQuadraticTest, RootsAscendingOrNone)
{
    struct Case {
        f32 a, b, c;
        s32 count;
        f32 first, second;
    } const cases[] = {
        {1.0f, 0.0f, -4.0f, 2, -2.0f, 2.0f},
        {1.0f, 0.0f, 4.0f, 0, 0.0f, 0.0f},
        {1.0f, -3.0f, 2.0f, 2, 1.0f, 2.0f},
        {0.0f, 2.0f, -4.0f, 1, 2.0f, 0.0f},   // linear: c / q alone
        {1.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f},    // q = 0 stops after the first root
        {0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f},    // nothing to solve
    };
    for (const Case& c : cases) {
        // 99 is no root of any row, so a root that is counted but not written fails the
        // comparison.
        f32 roots[2] = {99.0f, 99.0f};
        ASSERT_EQ(SolveQuadratic(roots, c.a, c.b, c.c), c.count) << c.a << " " << c.b << " " << c.c;
        if (c.count >= 1) {
            EXPECT_FLOAT_EQ(roots[0], c.first);
        }
        // Rows with fewer than two roots carry a filler 0 in second, so it counts only here.
        if (c.count == 2) {
            EXPECT_FLOAT_EQ(roots[1], c.second);
        }
    }
}

// A wall on the line x = 2 as the traces give it: facing -x (a -> b going down) and facing +x.
constexpr Vec2 kWallTop{2.0f, 1.0f};
// The order of the two points picks the face: from top to bottom the direction is (0, -1) and the
// normal (-1, 0). Swapping them would turn the face to +x.
constexpr Vec2 kWallBottom{2.0f, 0.0f};

TEST(SweepDiscVsEdgeTest, AOneSidedFaceStopsOnlyADiscMovingAgainstIt)
{
    SweepHit hit;
    ASSERT_EQ(SweepDiscVsEdge({0.0f, 0.5f}, {2.0f, 0.0f}, kWallTop, kWallBottom, hit, false, 0.5f), 1);
    EXPECT_FLOAT_EQ(hit.t, 0.75f) << "the leading point meets x = 2 after 1.5 of 2";
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);
    EXPECT_FLOAT_EQ(hit.normal.y, 0.0f);

    SweepHit away;
    EXPECT_EQ(SweepDiscVsEdge({3.0f, 0.5f}, {2.0f, 0.0f}, kWallTop, kWallBottom, away, false, 0.5f), 0)
        << "behind the face and moving away";
    EXPECT_EQ(SweepDiscVsEdge({3.0f, 0.5f}, {-2.0f, 0.0f}, kWallTop, kWallBottom, away, false, 0.5f), 0)
        << "from behind a one-sided face";
    // Same disc and motion as the call before, with only the two-sided flag changed. The leading
    // point starts at x = 2.5 and meets the line after 0.5 of 2.
    EXPECT_EQ(SweepDiscVsEdge({3.0f, 0.5f}, {-2.0f, 0.0f}, kWallTop, kWallBottom, away, true, 0.5f), 1)
        << "a two-sided edge turns towards the disc";
    EXPECT_FLOAT_EQ(away.normal.x, 1.0f);
    EXPECT_EQ(SweepDiscVsEdge({0.0f, 0.5f}, {0.0f, 2.0f}, kWallTop, kWallBottom, away, false, 0.5f), 0)
        << "moving along the face";
    // The edge test knows nothing of end points: a path at y = 3 crosses the line x = 2 outside
    // the edge's range 0 to 1, and that is a miss.
    EXPECT_EQ(SweepDiscVsEdge({0.0f, 3.0f}, {2.0f, 0.0f}, kWallTop, kWallBottom, away, false, 0.5f), 0)
        << "passing beyond the edge's end";
    EXPECT_EQ(SweepDiscVsEdge({0.0f, 0.5f}, {2.0f, 0.0f}, kWallBottom, kWallBottom, away, false, 0.5f), 0)
        << "an edge of zero length has no face";
}

TEST(SweepDiscVsEdgeTest, AContactAHairBeforeTheStartCountsAtZero)
{
    // The leading point starts 0.001 x |d| = 0.0005 x 2 inside: t = -0.0005.
    SweepHit hit;
    ASSERT_EQ(SweepDiscVsEdge({1.501f, 0.5f}, {2.0f, 0.0f}, kWallTop, kWallBottom, hit, false, 0.5f), 1);
    // Compared exactly, because a slightly negative t is replaced by 0 and not merely rounded.
    EXPECT_EQ(hit.t, 0.0f);
    SweepHit deeper;
    EXPECT_EQ(SweepDiscVsEdge({1.504f, 0.5f}, {2.0f, 0.0f}, kWallTop, kWallBottom, deeper, false, 0.5f), 0)
        << "t = -0.002";
    EXPECT_EQ(deeper.t, 1.0f) << "untouched";
}

TEST(SweepDiscVsSegmentTest, AMotionAlongTheWallLineMeetsOnlyTheEndPoint)
{
    // An edge-8 wall of tile (0, 0): (1, 0) -> (1, 1), normal +x. Moving straight down along y at x = 1.3,
    // d.x = 0: the face never answers, the end point (1, 0) does.
    SweepHit hit;
    ASSERT_EQ(SweepDiscVsSegment({1.3f, 2.0f}, {0.0f, -2.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, hit, false, 0.5f), 1);
    // The centre passes 0.3 beside the corner, so the rim of radius 0.5 touches when the centre is
    // sqrt(0.25 - 0.09) = 0.4 above it, at y = 1.4. That is 0.6 of a motion of 2, t = 0.3.
    EXPECT_FLOAT_EQ(hit.t, (2.0f - 1.0f - 0.4f) / 2.0f) << "the disc's rim meets the corner (1, 1) first";
    SweepHit face;
    EXPECT_EQ(SweepDiscVsEdge({1.3f, 2.0f}, {0.0f, -2.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, face, false, 0.5f), 0);

    SweepHit earlier;
    // Sooner than the 0.3 found above, so the same corner must not replace it.
    earlier.t = 0.1f;
    EXPECT_EQ(SweepDiscVsSegment({1.3f, 2.0f}, {0.0f, -2.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, earlier, false, 0.5f), 0)
        << "an end point counts only before the record's t";
    EXPECT_EQ(earlier.t, 0.1f);
}

TEST(SweepDiscVsRectTest, EdgesFirstThenCornersNormalsPointOut)
{
    SweepHit hit;
    ASSERT_EQ(SweepDiscVsRect({-2.0f, 0.5f}, {4.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, hit, 0.5f), 1);
    EXPECT_FLOAT_EQ(hit.t, 1.5f / 4.0f);
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);

    SweepHit corner;
    // The leading point on the left side reaches x = 0 at y = -0.1, just outside that side, and
    // the bottom side misses likewise. Only the corner (0, 0) can answer.
    ASSERT_EQ(SweepDiscVsRect({-1.0f, -1.0f}, {2.0f, 2.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, corner, 0.1f), 1);
    EXPECT_NEAR(corner.normal.x, -0.7071f, 1e-3) << "the corner's contact pushes back diagonally";
    EXPECT_NEAR(corner.normal.y, -0.7071f, 1e-3);

    SweepHit miss;
    EXPECT_EQ(SweepDiscVsRect({-2.0f, 3.0f}, {4.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, miss, 0.5f), 0);
}

TEST(SweepDiscVsDiscTest, MovingDiscsMeetWhenTheirRimsTouch)
{
    SweepHit hit;
    ASSERT_EQ(SweepDiscVsDisc({0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 0.0f}, {-2.0f, 0.0f}, hit, 0.5f, 0.5f), 1);
    EXPECT_FLOAT_EQ(hit.t, 0.5f) << "closing at 6 over a gap of 3";
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);
    SweepHit late;
    // The rim has 2.5 to go and the motion is 1 long, so contact would come at t = 2.5.
    EXPECT_EQ(SweepDiscVsPoint({0.0f, 0.0f}, {1.0f, 0.0f}, {3.0f, 0.0f}, late, 0.5f), 0) << "beyond t = 1.001";
}

TEST(TraceResultTest, StopsAtTheContactOrSlidesOutAlongTheNormal)
{
    SweepHit best;
    best.t = 0.5f;
    best.normal = {-1.0f, 0.0f};
    const Vec2 start{0.0f, 0.0f};
    const Vec2 end{2.0f, 0.0f};
    const Vec2 slid = TraceResult(start, end, best, true);
    // The end lies 1.0 past the contact at x = 1. Sliding pushes it back along the normal by 1.01
    // times that, so it rests at 0.99, slightly clear of the wall.
    EXPECT_FLOAT_EQ(slid.x, 2.0f - 1.01f);
    EXPECT_FLOAT_EQ(slid.y, 0.0f);
    const Vec2 stopped = TraceResult(start, end, best, false);
    EXPECT_FLOAT_EQ(stopped.x, 1.0f);
}

} // namespace sweptdisc_test
