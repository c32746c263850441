// Geometry and numeric helpers without state: small integer logarithms, smooth approach of values and
// angles over the frame time, clamped remapping, 2D geometry on the ground plane and triangle solving.
//
// Angles are radians. Points on the ground plane are read from arrays of floats, x at [0] and y at [1];
// arrays of three floats are read only for x and y, and outputs write only x and y.
#pragma once

#include "base/e_types.h"

s32  IntLog2(s32 v);                                 // floor(log2 v) for v >= 1; 0 for v <= 0
s32  PowerOfTwoExponent(f32 ratio);                  // nearest-above power of two of a ratio, signed
void FillWords(void* destination, u32 value, u32 byteCount);   // every whole 4-byte word, host order
void EWaitSeconds(f64 seconds);                      // busy-waits on the engine timer

// Smoothing towards a target over the frame time (EFrameClock::sFrameTime).
f32 Approach(f32 target, f32 current, f32 rate, f32 snap);
f32 ApproachAngle(f32 target, f32 current, f32 rate, f32 snap);   // wraps current by whole turns first

// Linear remapping of x from [x0, x1] to [a, b], clamped with a margin of 0.001 at both ends.
f32  ERemapClamped(f32 a, f32 b, f32 x0, f32 x1, f32 x);
void ERemapClampedVector3(f32* out, const f32* a, const f32* b, f32 x0, f32 x1, f32 x);

// Ground-plane geometry.
s32 CircleLineIntersect(const f32* p0, const f32* p1, const f32* centre, f32* q1, f32* q2, f32 radius);
f32 Det2(f32 a, f32 b, f32 c, f32 d);                // a d - b c
s32 LineLineIntersect(const f32* p0, const f32* p1, const f32* p2, const f32* p3, f32* q);  // 0: parallel
s32 IsRightOfLine(const f32* a, const f32* b, const f32* c);   // a strictly right of the line b -> c
s32 WedgeOverlapsRect(const f32* apex, const f32* direction, f32 halfAngle, const f32* rectMin,
                      const f32* rectMax);           // conservative; 1 when the wedge may overlap

// Triangles with sides a, b, c opposite the angles A, B, C.
void SolveTriangleASA(f32* a, f32* b, f32 A, f32 B, f32 c);
void SolveTriangleSAS(f32* c, f32 C, f32 a, f32 b);
void SolveTriangleSSS(f32* A, f32* B, f32* C, f32 a, f32 b, f32 c);
