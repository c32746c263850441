// Swept-disc contact tests: a disc of radius r starting at p and moving by d (one step, time 0..1) against
// another disc, a point, a straight edge, a segment (edge and end points) and an axis-aligned rectangle.
//
// Each test writes a hit record on contact and answers 1, else answers 0. A contact counts from time
// -0.001 to 1.001 and is clamped into 0..1 (a disc that starts a hair inside still stops). One-sided edges
// stop only a disc moving against their normal, the left-hand perpendicular (e.y, -e.x) of the edge a -> b;
// a two-sided edge turns its normal towards the disc. An edge of zero length has no face and is skipped.
// The segment and rectangle tests keep the earliest contact: their parts write into fresh records that
// replace the caller's only when earlier, so a caller's record also filters later calls. Pure functions.
#pragma once

#include "base/e_types.h"

struct Vec2 {
    f32 x = 0.0f;
    f32 y = 0.0f;
};

struct SweepHit {
    Vec2 point;
    Vec2 normal;
    f32  t = 1.0f;   // fraction of the motion at contact
};

// The real roots of a t^2 + b t + c = 0, ascending; answers their number (0..2).
s32 SolveQuadratic(f32 roots[2], f32 a, f32 b, f32 c);

s32 SweepDiscVsDisc(Vec2 p, Vec2 d, Vec2 c, Vec2 v, SweepHit& hit, f32 r1, f32 r2);
s32 SweepDiscVsPoint(Vec2 p, Vec2 d, Vec2 q, SweepHit& hit, f32 r);
s32 SweepDiscVsEdge(Vec2 p, Vec2 d, Vec2 a, Vec2 b, SweepHit& hit, bool twoSided, f32 r);
s32 SweepDiscVsSegment(Vec2 p, Vec2 d, Vec2 a, Vec2 b, SweepHit& hit, bool twoSided, f32 r);
s32 SweepDiscVsRect(Vec2 p, Vec2 d, Vec2 lo, Vec2 hi, SweepHit& hit, f32 r);

// Where a trace that touched ends: at the contact (slide 0), or, sliding, at the end pushed back out along
// the normal by the part of the motion against it left after the contact, one per cent more.
Vec2 TraceResult(Vec2 start, Vec2 end, const SweepHit& best, bool slide);
