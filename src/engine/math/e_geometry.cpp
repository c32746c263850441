/*
 * Small numeric helpers: power-of-two exponents, frame-based easing, clamped remapping,
 * intersections in the plane and triangle solving. They keep no state of their own, but the easing
 * reads the shared frame time and the wait uses the shared timer. Planar functions read only the
 * first two floats of each point, and angles are in radians.
 */
#include "math/e_geometry.h"

#include <cmath>
#include <cstring>

#include "sdk_os.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;

constexpr f32 kRemapMargin = 0.001f;

} // namespace

s32 IntLog2(s32 v)
{
    // A negative value would never reach 0 by arithmetic halving; it has no logarithm, so it answers 0.
    if (v <= 0)
        return 0;
    // Counts halvings until 1 is left, which rounds the logarithm down: 10 goes 5, 2, 1 and gives
    // 3.
    s32 n = 0;
    while (v >>= 1)
        ++n;
    return n;
}

s32 PowerOfTwoExponent(f32 ratio)
{
    // A ratio of 0, a negative one or NaN has no exponent; 0 keeps the caller's scale unchanged.
    if (!(ratio > 0.0f))
        return 0;
    // Ratios below 1 are inverted and the sign restored at the end, so 4 gives 2 and 0.25 gives
    // -2.
    const bool below = ratio < 1.0f;
    f32 f = below ? 1.0f / ratio : ratio;
    if (f > 1073741824.0f)   // 2^30: the count of 31 halvings below already covers it
        f = 1073741824.0f;
    // Rounds to a whole number first, then takes the smallest power of two not below it: 3 gives
    // exponent 2, while 2.4 becomes 2 and gives 1.
    const s32 n = s32(f + 0.5f);
    s32 k = 0;
    while ((s64(1) << k) < n)
        ++k;
    return below ? -k : k;
}

void FillWords(void* destination, u32 value, u32 byteCount)
{
    u8* p = static_cast<u8*>(destination);
    // Writes whole words only, so a count of 10 fills 8 bytes and leaves the last 2 alone. Copying
    // through memcpy lets the destination have any alignment.
    for (u32 i = 0; i + 4 <= byteCount; i += 4)
        std::memcpy(p + i, &value, 4);
}

void EWaitSeconds(f64 seconds)
{
    // Without a timer the call returns at once instead of waiting.
    if (!gTimer)
        return;
    ETimerRecord mark;
    gTimer->Reset(&mark);
    while (f64(gTimer->Elapsed(&mark)) < seconds)
        OSWaitForInterrupt();
}

f32 Approach(f32 target, f32 current, f32 rate, f32 snap)
{
    if (current == target)
        return target;
    // The step is a fraction of the remaining distance: rate 5 and frame time 0.02 move a tenth of
    // the way, from 0 to 1 for a target of 10. The cap stops a long frame from overshooting, and
    // `snap` ends the ever smaller steps.
    f32 t = rate * EFrameClock::sFrameTime;
    if (t > 1.0f)
        t = 1.0f;
    const f32 next = current + (target - current) * t;
    return std::fabs(next - target) < snap ? target : next;
}

f32 ApproachAngle(f32 target, f32 current, f32 rate, f32 snap)
{
    // Infinite angles would turn for ever.
    if (std::isfinite(target) && std::isfinite(current) && std::fabs(target - current) > kPi) {
        // Shifts `current` by whole turns so the easing takes the short way round: for target 0.1,
        // 6.2 becomes about -0.08. The result stays near the target and is not wrapped into a
        // fixed range.
        while (current > target + kPi)
            current -= 2.0f * kPi;
        while (target > current + kPi)
            current += 2.0f * kPi;
    }
    return Approach(target, current, rate, snap);
}

// Expects x0 below x1, since the upper end is checked first and a reversed range would mostly
// answer b. Mapping 0..10 to 0..100 turns 2.5 into 25.
f32 ERemapClamped(f32 a, f32 b, f32 x0, f32 x1, f32 x)
{
    const f32 w = x1 - x0;
    if (std::fabs(w) < kRemapMargin || x > x1 - kRemapMargin)
        return b;
    if (x < x0 + kRemapMargin)
        return a;
    return a + (b - a) * (x - x0) / w;
}

void ERemapClampedVector3(f32* out, const f32* a, const f32* b, f32 x0, f32 x1, f32 x)
{
    const f32 w = x1 - x0;
    const f32* pick = nullptr;
    if (std::fabs(w) < kRemapMargin || x > x1 - kRemapMargin)
        pick = b;
    else if (x < x0 + kRemapMargin)
        pick = a;
    if (pick) {
        for (int i = 0; i < 3; ++i)
            out[i] = pick[i];
        return;
    }
    // Each component reads only its own inputs, so `out` may be the same array as a or b.
    const f32 s = (x - x0) * (1.0f / w);
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * s;
}

// Treats the points as an endless line, not a segment. For radius 5 at the origin and the line y =
// 3 drawn towards positive x, D is -3 and the discriminant 16, giving (4, 3) and (-4, 3).
s32 CircleLineIntersect(const f32* p0, const f32* p1, const f32* centre, f32* q1, f32* q2, f32 radius)
{
    const f32 d0x = p0[0] - centre[0], d0y = p0[1] - centre[1];
    const f32 d1x = p1[0] - centre[0], d1y = p1[1] - centre[1];
    const f32 dx = d1x - d0x, dy = d1y - d0y;
    const f32 dr2 = dx * dx + dy * dy;
    // Two equal points give no line: there is nothing to intersect (the formula would divide by zero and
    // call the result a tangent).
    if (dr2 == 0.0f)
        return 0;
    const f32 D = d0x * d1y - d1x * d0y;
    const f32 disc = radius * radius * dr2 - D * D;
    // Zero must count as positive here, or a horizontal line would give the same point twice.
    const f32 sgn = dy < 0.0f ? -1.0f : 1.0f;
    // On a miss the root is taken as 0, so both outputs hold the point of the line closest to the
    // centre although 0 is returned.
    const f32 s = disc > 0.0f ? std::sqrt(disc) : 0.0f;
    q1[0] = (D * dy + sgn * dx * s) / dr2 + centre[0];
    q1[1] = (-D * dx + std::fabs(dy) * s) / dr2 + centre[1];
    q2[0] = (D * dy - sgn * dx * s) / dr2 + centre[0];
    q2[1] = (-D * dx - std::fabs(dy) * s) / dr2 + centre[1];
    if (disc < 0.0f)
        return 0;
    return disc == 0.0f ? 1 : 2;
}

f32 Det2(f32 a, f32 b, f32 c, f32 d) { return a * d - b * c; }

s32 LineLineIntersect(const f32* p0, const f32* p1, const f32* p2, const f32* p3, f32* q)
{
    // Zero means parallel or coincident lines, or a pair of equal points; `q` is then left
    // untouched. The lines are endless, so the crossing may lie outside both point pairs.
    const f32 den = Det2(p0[0] - p1[0], p0[1] - p1[1], p2[0] - p3[0], p2[1] - p3[1]);
    if (den == 0.0f)
        return 0;
    const f32 a = Det2(p0[0], p0[1], p1[0], p1[1]);
    const f32 b = Det2(p2[0], p2[1], p3[0], p3[1]);
    q[0] = Det2(a, p0[0] - p1[0], b, p2[0] - p3[0]) / den;
    q[1] = Det2(a, p0[1] - p1[1], b, p2[1] - p3[1]) / den;
    return 1;
}

s32 IsRightOfLine(const f32* a, const f32* b, const f32* c)
{
    // Looking from a to b: for a (0, 0) and b (0, 1), the point (1, 0) gives -1 and is on the
    // right. A point on the line gives 0.
    return (a[1] - b[1]) * (c[0] - b[0]) - (a[0] - b[0]) * (c[1] - b[1]) < 0.0f ? 1 : 0;
}

s32 WedgeOverlapsRect(const f32* apex, const f32* direction, f32 halfAngle, const f32* rectMin,
                      const f32* rectMax)
{
    const f32 px = apex[0], py = apex[1];
    if (rectMin[0] <= px && px <= rectMax[0] && rectMin[1] <= py && py <= rectMax[1])
        return 1;
    const f32 c = std::cos(halfAngle), s = std::sin(halfAngle);
    const f32 dx = direction[0], dy = direction[1];
    const f32 left[2] = {px + (c * dx - s * dy), py + (s * dx + c * dy)};     // the direction turned by +angle
    const f32 right[2] = {px + (c * dx + s * dy), py + (-s * dx + c * dy)};   // and by -angle
    const f32 corners[4][2] = {
        {rectMin[0], rectMin[1]}, {rectMax[0], rectMax[1]}, {rectMin[0], rectMax[1]}, {rectMax[0], rectMin[1]}};
    // The two flags may come from different corners, so a rectangle that spans the whole wedge
    // counts even with no corner inside it. The wedge has no far limit.
    bool leftSet = false, rightSet = false;
    for (const auto& corner : corners) {
        if (dx * (corner[0] - px) + dy * (corner[1] - py) <= 0.0f)
            continue;   // behind the apex
        if (!leftSet && IsRightOfLine(corner, apex, left))
            leftSet = true;
        // Listing `right` before the apex reverses the line, so this asks whether the corner is to
        // the left of the right-hand edge.
        if (!rightSet && IsRightOfLine(corner, right, apex))
            rightSet = true;
    }
    return leftSet && rightSet ? 1 : 0;
}

void SolveTriangleASA(f32* a, f32* b, f32 A, f32 B, f32 c)
{
    // The law of sines needs the angle opposite the known side c, so A + B must lie strictly
    // between 0 and pi.
    const f32 C = kPi - (A + B);
    *a = c * std::sin(A) / std::sin(C);
    *b = c * std::sin(B) / std::sin(C);
}

// Law of cosines, with C the angle between a and b: sides 3 and 4 at a right angle give 5.
void SolveTriangleSAS(f32* c, f32 C, f32 a, f32 b) { *c = std::sqrt(a * a + b * b - 2.0f * a * b * std::cos(C)); }

// The sides must be positive and able to form a triangle, otherwise acos gets a value outside
// -1..1 and yields NaN. The third angle is what remains of pi.
void SolveTriangleSSS(f32* A, f32* B, f32* C, f32 a, f32 b, f32 c)
{
    *A = std::acos((b * b + c * c - a * a) / (2.0f * b * c));
    *B = std::acos((a * a + c * c - b * b) / (2.0f * a * c));
    *C = kPi - (*A + *B);
}
