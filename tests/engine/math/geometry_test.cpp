/*
 * Checks scalar and 2D helpers from the math headers against hand-worked results: logarithms,
 * memory fills, frame-based approach, clamped remaps, intersections, triangle solving and colour
 * packing. The cases call the helpers directly on small arrays or scalars and compare return
 * values and outputs. Two of them depend on global state: the approach test sets
 * EFrameClock::sFrameTime first, and the wait test installs a timer through gTimer and clears the
 * pointer before that timer goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include "math/e_color.h"
#include "math/e_geometry.h"
#include "sdk_os.h"
#include "sdk_vi.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

namespace geometry_test {

constexpr f32 kPi = 3.14159265358979f;

TEST(Geometry, IntegerLogarithmsAndPowerOfTwoExponents)
{
    // The result is the exponent of the highest set bit: 3 gives 1 and 0x7FFFFFFF gives 30. Zero
    // and negative input give 0.
    const struct {
        s32 v, log2;
    } logs[] = {{1, 0}, {2, 1}, {3, 1}, {1024, 10}, {0, 0}, {0x7FFFFFFF, 30}, {-8, 0}};
    for (const auto& c : logs)
        EXPECT_EQ(IntLog2(c.v), c.log2) << c.v;

    // Neither the nearest integer nor the ceiling of log2 fits: 4.6 (log2 about 2.2) must give 3,
    // but 1.4 (about 0.49) must give 0. Zero and negative ratios give 0.
    const struct {
        f32 ratio;
        s32 exponent;
    } exps[] = {{3.0f, 2}, {4.0f, 2}, {4.6f, 3}, {0.25f, -2}, {1.0f, 0}, {1.4f, 0}, {0.3f, -2}, {0.0f, 0}, {-2.0f, 0}};
    for (const auto& c : exps)
        EXPECT_EQ(PowerOfTwoExponent(c.ratio), c.exponent) << c.ratio;
}

TEST(Geometry, FillWordsWritesOnlyWholeWords)
{
    u8 bytes[12];
    // The 0xEE pattern shows which bytes were written: 10 bytes hold two whole words, so bytes 8
    // to 11 must keep it.
    std::fill(std::begin(bytes), std::end(bytes), u8(0xEE));
    FillWords(bytes, 0x01020304u, 10);
    u32 first, second;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&second, bytes + 4, 4);
    EXPECT_EQ(first, 0x01020304u);
    EXPECT_EQ(second, 0x01020304u);
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(bytes[i], 0xEE) << i;
}

TEST(Geometry, ApproachMovesByRateTimesFrameTimeAndSnaps)
{
    // Approach scales its rate by this static: rate 2 covers 2 x 0.1 = 0.2 of the remaining
    // distance.
    EFrameClock::sFrameTime = 0.1f;
    EXPECT_FLOAT_EQ(Approach(10.0f, 0.0f, 2.0f, 0.01f), 2.0f);      // a fifth of the way
    EXPECT_EQ(Approach(10.0f, 0.0f, 10.0f, 0.01f), 10.0f);          // rate x frame time 1: there at once
    EXPECT_EQ(Approach(10.0f, 0.0f, 50.0f, 0.01f), 10.0f);
    EXPECT_EQ(Approach(10.0f, 9.95f, 2.0f, 0.05f), 10.0f);          // within the snap distance
    EXPECT_EQ(Approach(-3.0f, -3.0f, 0.0f, 0.0f), -3.0f);

    // Target 3 and current -3 are 6 apart: current first goes round to -3 + 2 pi, 0.28 short of the target.
    const f32 wrapped = -3.0f + 2.0f * kPi;
    EXPECT_FLOAT_EQ(ApproachAngle(3.0f, -3.0f, 5.0f, 0.0f), wrapped + (3.0f - wrapped) * 0.5f);
    EXPECT_FLOAT_EQ(ApproachAngle(0.5f, 0.0f, 5.0f, 0.0f), 0.25f);  // no wrap within half a turn
}

TEST(Geometry, RemapClampsWithAMarginAtBothEnds)
{
    EXPECT_FLOAT_EQ(ERemapClamped(0, 10, 0, 1, 0.5f), 5.0f);
    // Plain interpolation would give 9.995 here and 0.005 on the next line, so the exact ends show
    // the margin at work.
    EXPECT_EQ(ERemapClamped(0, 10, 0, 1, 0.9995f), 10.0f);
    EXPECT_EQ(ERemapClamped(0, 10, 0, 1, 0.0005f), 0.0f);
    EXPECT_EQ(ERemapClamped(0, 10, 2, 2, -50.0f), 10.0f);          // no width: always b
    EXPECT_EQ(ERemapClamped(0, 10, 0, 0.0015f, 0.0008f), 10.0f);   // within both margins: the upper end wins

    const f32 a[3] = {0, 0, 0}, b[3] = {2, 4, 8};
    f32 out[3];
    ERemapClampedVector3(out, a, b, 0, 1, 0.25f);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    ERemapClampedVector3(out, a, b, 0, 1, 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    ERemapClampedVector3(out, a, b, 0, 1, 1.0f);
    EXPECT_EQ(out[2], 8.0f);
}

TEST(Geometry, CircleAndLineIntersections)
{
    const f32 centre[2] = {0, 0};
    f32 q1[2], q2[2];
    const f32 p0[2] = {-2, 0}, p1[2] = {2, 0};
    // q1 takes the hit further along from p0 to p1, and q2 the one nearer p0.
    EXPECT_EQ(CircleLineIntersect(p0, p1, centre, q1, q2, 1.0f), 2);
    EXPECT_FLOAT_EQ(q1[0], 1.0f);
    EXPECT_FLOAT_EQ(q1[1], 0.0f);
    EXPECT_FLOAT_EQ(q2[0], -1.0f);
    EXPECT_FLOAT_EQ(q2[1], 0.0f);

    const f32 t0[2] = {-2, 1}, t1[2] = {2, 1};
    // The line y = 1 only touches the unit circle, so a single point is reported, in q1.
    EXPECT_EQ(CircleLineIntersect(t0, t1, centre, q1, q2, 1.0f), 1);
    EXPECT_NEAR(q1[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(q1[1], 1.0f);
    const f32 m0[2] = {-2, 2}, m1[2] = {2, 2};
    EXPECT_EQ(CircleLineIntersect(m0, m1, centre, q1, q2, 1.0f), 0);

    // A circle off the origin, cut by a vertical line through its centre.
    const f32 c2[2] = {3, 4}, v0[2] = {3, 0}, v1[2] = {3, 10};
    EXPECT_EQ(CircleLineIntersect(v0, v1, c2, q1, q2, 2.0f), 2);
    EXPECT_FLOAT_EQ(q1[0], 3.0f);
    EXPECT_FLOAT_EQ(std::min(q1[1], q2[1]), 2.0f);
    EXPECT_FLOAT_EQ(std::max(q1[1], q2[1]), 6.0f);

    // Two equal points are no line: nothing is reported (not a tangent at a meaningless point).
    f32 untouched[2] = {7, 7};
    // The point (-2, 0) lies inside radius 5, so the 0 comes from the equal points and not from a
    // miss.
    EXPECT_EQ(CircleLineIntersect(p0, p0, centre, untouched, q2, 5.0f), 0);
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST(Geometry, LineIntersectionAndSides)
{
    const f32 a0[2] = {0, 0}, a1[2] = {2, 2}, b0[2] = {0, 2}, b1[2] = {2, 0};
    f32 q[2] = {-1, -1};
    EXPECT_EQ(LineLineIntersect(a0, a1, b0, b1, q), 1);
    EXPECT_FLOAT_EQ(q[0], 1.0f);
    EXPECT_FLOAT_EQ(q[1], 1.0f);

    const f32 c0[2] = {0, 1}, c1[2] = {2, 3};
    // Both lines run along (2, 2). Resetting q clears the earlier hit, so an unwanted write would
    // show.
    q[0] = q[1] = -1;
    EXPECT_EQ(LineLineIntersect(a0, a1, c0, c1, q), 0);
    EXPECT_EQ(q[0], -1.0f);
    EXPECT_EQ(q[1], -1.0f);

    // The line runs along +y, so +x is its right side. A point on the line counts as not right,
    // even at y = 5, beyond its end.
    const f32 from[2] = {0, 0}, to[2] = {0, 1}, right[2] = {1, 0.5f}, left[2] = {-1, 0.5f}, on[2] = {0, 5};
    EXPECT_EQ(IsRightOfLine(right, from, to), 1);
    EXPECT_EQ(IsRightOfLine(left, from, to), 0);
    EXPECT_EQ(IsRightOfLine(on, from, to), 0);
    EXPECT_EQ(Det2(1, 2, 3, 4), -2.0f);
}

TEST(Geometry, WedgeAgainstRectangle)
{
    const f32 rmin[2] = {4, -1}, rmax[2] = {6, 1};
    const f32 east[2] = {1, 0}, west[2] = {-1, 0}, north[2] = {0, 1};
    const f32 origin[2] = {0, 0}, onEdge[2] = {4, 0.5f}, below[2] = {5, -10};
    EXPECT_EQ(WedgeOverlapsRect(origin, east, 0.3f, rmin, rmax), 1);    // looking straight at it
    EXPECT_EQ(WedgeOverlapsRect(origin, west, 0.3f, rmin, rmax), 0);    // looking away
    EXPECT_EQ(WedgeOverlapsRect(origin, north, 0.3f, rmin, rmax), 0);   // it lies outside the wedge
    EXPECT_EQ(WedgeOverlapsRect(onEdge, west, 0.1f, rmin, rmax), 1);    // the apex on an edge counts
    EXPECT_EQ(WedgeOverlapsRect(below, north, 0.2f, rmin, rmax), 1);
}

TEST(Geometry, TriangleSolving)
{
    f32 A, B, C;
    // Each angle lies opposite the side of the same letter, so C faces the 5 and is the right
    // angle.
    SolveTriangleSSS(&A, &B, &C, 3, 4, 5);
    EXPECT_NEAR(C, kPi / 2, 1e-5f);
    EXPECT_NEAR(A, std::asin(0.6f), 1e-5f);
    EXPECT_NEAR(A + B + C, kPi, 1e-5f);

    f32 c;
    SolveTriangleSAS(&c, kPi / 2, 3, 4);
    EXPECT_NEAR(c, 5.0f, 1e-5f);

    f32 a, b;
    // A and B come from the three-side solve above, so its rounding error carries into this
    // result.
    SolveTriangleASA(&a, &b, A, B, 5);
    EXPECT_NEAR(a, 3.0f, 1e-4f);
    EXPECT_NEAR(b, 4.0f, 1e-4f);
}

TEST(Geometry, ColourBytesAndFixedPoint)
{
    // Input is clamped to 0..1, scaled by 255 and truncated: 0.999 x 255 = 254.7 gives 254.
    const f32 in[4] = {1.0f, 0.999f, -0.5f, 2.0f};
    u8 bytes[4];
    EColor4::ToRgba8(in, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 254);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);

    f32 back[4];
    const u8 raw[4] = {0, 255, 51, 128};
    EColor4::FromRgba8(back, raw);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_FLOAT_EQ(back[1], 1.0f);
    EXPECT_FLOAT_EQ(back[2], 0.2f);

    // Fixed 8.8 counts in steps of 1/256: 1.5 x 256 = 384.
    const f32 values[4] = {1.5f, 0.0f, 256.0f, -1.0f};
    u16 fixed[4];
    EColor4::ToFixed88(values, fixed);
    EXPECT_EQ(fixed[0], 384);
    EXPECT_EQ(fixed[1], 0);
    EXPECT_EQ(fixed[2], 0);        // 65536 kept to 16 bits: no clamping
    EXPECT_EQ(fixed[3], 0xFF00);   // -256 in 16 bits
    EColor4::FromFixed88(back, fixed);
    EXPECT_EQ(back[0], 1.5f);
}

// The engine timer as the console has it: whole milliseconds of the time base.
class MillisecondTimer : public ETimer {
public:
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord* r) override
    {
        // The start belongs to the timer and not to the record, so a reset through one record
        // restarts the count for all of them.
        mStart = OSGetTime();
        r->seconds = 0;
    }
    f32 Elapsed(ETimerRecord* r) override
    {
        // Ticks are subtracted before the conversion to f32, which keeps the number small and its
        // precision high; 250 ms reads as 0.25.
        r->seconds = f32(OSTicksToMilliseconds(OSGetTime() - mStart)) / 1000.0f;
        return r->seconds;
    }
    // Reading does not move mStart, so a second reading continues the same span.
    f32 ElapsedAgain(ETimerRecord* r) override { return Elapsed(r); }

private:
    OSTime mStart = 0;
};

TEST(Geometry, WaitSecondsWaitsAtLeastThatLongOnTheClock)
{
    MillisecondTimer timer;
    gTimer = &timer;
    VIInit();   // the retrace interrupt is what the idle CPU waits for between readings
    const OSTime before = OSGetTime();
    EWaitSeconds(0.25);
    const OSTime waited = OSGetTime() - before;
    // The timer is a local object, so the global pointer must not outlive this test.
    gTimer = nullptr;
    EXPECT_GE(waited, OSMillisecondsToTicks(250));
    EXPECT_LT(waited, OSMillisecondsToTicks(400));
}

} // namespace geometry_test
