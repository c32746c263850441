// Swept-disc contact tests (see sweptdisc.h).
#include "footprints/sweptdisc.h"

#include <cmath>

namespace {

constexpr f32 kEarly = -0.001f;   // contact window, a hair beyond 0..1
constexpr f32 kLate = 1.001f;
// Above 1, so that a slid disc ends a little clear of the surface instead of exactly on it.
constexpr f32 kSlidePush = 1.01f;

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, f32 s) { return {a.x * s, a.y * s}; }
f32  Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

bool InWindow(f32 t) { return t >= kEarly && t <= kLate; }
f32  Clamp01(f32 t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }

// Runs a test into a fresh record and keeps it when earlier than the caller's.
template <class Test> bool Earlier(SweepHit& hit, Test test)
{
    SweepHit fresh;
    // The comparison is strict: of two contacts at the same time, the one tested first stays.
    if (test(fresh) && fresh.t < hit.t) {
        hit = fresh;
        return true;
    }
    return false;
}

} // namespace

s32 SolveQuadratic(f32 roots[2], f32 a, f32 b, f32 c)
{
    const f32 disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;
    // b and the root are added with equal signs, so no precision is lost to cancellation. For a =
    // 1, b = -3, c = 2, disc is 1 and q is 2; the roots 2 / 1 and 2 / 2 are then swapped into 1,
    // 2. With a = 0, q is -b and c / q is the one root.
    const f32 q = -0.5f * (b + (b < 0.0f ? -1.0f : 1.0f) * std::sqrt(disc));
    s32 n = 0;
    if (a != 0.0f)
        roots[n++] = q / a;
    if (q == 0.0f)
        return n;
    roots[n++] = c / q;
    if (n == 2 && roots[0] > roots[1]) {
        const f32 swap = roots[0];
        roots[0] = roots[1];
        roots[1] = swap;
    }
    return n;
}

s32 SweepDiscVsDisc(Vec2 p, Vec2 d, Vec2 c, Vec2 v, SweepHit& hit, f32 r1, f32 r2)
{
    const Vec2 e = c - p;
    const Vec2 f = v - d;
    const f32 radius = r1 + r2;
    f32 roots[2];
    if (SolveQuadratic(roots, Dot(f, f), 2.0f * Dot(e, f), Dot(e, e) - radius * radius) == 0)
        return 0;
    // The smaller root is the moment of entry. From (0, 0) by (10, 0) against a resting point at
    // (5, 0) with radius 1, the roots are 0.4 and 0.6, and 0.4 is taken.
    f32 t = roots[0];
    if (!InWindow(t))
        return 0;
    t = Clamp01(t);
    const Vec2 away = (p + d * t) - (c + v * t);
    const f32 length = std::sqrt(Dot(away, away));
    if (length > 0.0f)
        hit.normal = away * (1.0f / length);
    // The recorded point is the moving disc's centre, whereas the edge test records the spot on
    // its rim.
    hit.point = p + d * t;
    hit.t = t;
    return 1;
}

s32 SweepDiscVsPoint(Vec2 p, Vec2 d, Vec2 q, SweepHit& hit, f32 r)
{
    return SweepDiscVsDisc(p, d, q, Vec2{}, hit, r, 0.0f);
}

s32 SweepDiscVsEdge(Vec2 p, Vec2 d, Vec2 a, Vec2 b, SweepHit& hit, bool twoSided, f32 r)
{
    const Vec2 e = b - a;
    const f32 lengthSquared = Dot(e, e);
    if (lengthSquared == 0.0f)   // no face to meet
        return 0;
    const f32 length = std::sqrt(lengthSquared);
    Vec2 n{e.y / length, -e.x / length};
    f32 dn = Dot(d, n);
    if (twoSided && dn > 0.0f) {
        n = n * -1.0f;
        dn = -dn;
    }
    if (dn >= 0.0f)
        return 0;
    // The rim point facing the edge reaches its line first, so the sweep reduces to one point
    // against a line.
    const Vec2 lead = p - n * r;
    f32 t = Dot(lead - a, n) / -dn;
    if (!InWindow(t))
        return 0;
    t = Clamp01(t);
    const Vec2 at = lead + d * t;
    const f32 s = Dot(at - a, e) / lengthSquared;
    if (!InWindow(s))
        return 0;
    hit.point = at;
    hit.normal = n;
    hit.t = t;
    return 1;
}

s32 SweepDiscVsSegment(Vec2 p, Vec2 d, Vec2 a, Vec2 b, SweepHit& hit, bool twoSided, f32 r)
{
    // A face contact overwrites the caller's record whatever its time; the end points below
    // replace it only when earlier.
    if (SweepDiscVsEdge(p, d, a, b, hit, twoSided, r))
        return 1;
    const bool first = Earlier(hit, [&](SweepHit& h) { return SweepDiscVsPoint(p, d, a, h, r) != 0; });
    const bool second = Earlier(hit, [&](SweepHit& h) { return SweepDiscVsPoint(p, d, b, h, r) != 0; });
    return first || second ? 1 : 0;
}

s32 SweepDiscVsRect(Vec2 p, Vec2 d, Vec2 lo, Vec2 hi, SweepHit& hit, f32 r)
{
    const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    bool replaced = false;
    for (s32 i = 0; i < 4; ++i) {
        const Vec2 a = corners[i];
        const Vec2 b = corners[(i + 1) % 4];
        // Counter-clockwise corners: (e.y, -e.x) points out of the rectangle.
        replaced = Earlier(hit, [&](SweepHit& h) { return SweepDiscVsEdge(p, d, a, b, h, false, r) != 0; }) || replaced;
    }
    // Corners matter only when no face gave an earlier contact.
    if (replaced)
        return 1;
    for (const Vec2& corner : corners)
        replaced = Earlier(hit, [&](SweepHit& h) { return SweepDiscVsPoint(p, d, corner, h, r) != 0; }) || replaced;
    return replaced ? 1 : 0;
}

Vec2 TraceResult(Vec2 start, Vec2 end, const SweepHit& best, bool slide)
{
    const Vec2 d = end - start;
    if (!slide)
        return start + d * best.t;
    // With d = (-4, 2), normal (1, 0) and t = 0.5, the push is 4 * 0.5 * 1.01 = 2.02 along x; the
    // motion along the wall is kept.
    return end + best.normal * (-Dot(d, best.normal) * (1.0f - best.t) * kSlidePush);
}
