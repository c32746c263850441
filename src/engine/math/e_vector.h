// Vectors of two, three and four floats, printing them to the log, and the packing of unit directions
// into signed bytes.
//
// Plain records: functions that take vectors read them by reference and write results to caller storage.
// The three unit axes are constants in static storage, ready before any engine code runs.
#pragma once

#include "base/e_types.h"

struct EVector2 {
    f32 x, y;

    static void Print(const EVector2& v);      // "x y" to the log
};

struct EVector3 {
    f32 x, y, z;

    static const EVector3 XAxis;   // (1, 0, 0)
    static const EVector3 YAxis;   // (0, 1, 0)
    static const EVector3 ZAxis;   // (0, 0, 1)

    static void Print(const EVector3& v);      // "x y z" to the log

    // Directions in -1..1 as three signed bytes: x 127, clamped to -127..127 (never -128), truncated.
    static void ToSignedBytes(const EVector3& v, s8* bytes);
    static void FromSignedBytes(EVector3& v, const s8* bytes);    // byte x 1/127

    // Three floats x, y, z divided by their length; a zero vector stays as it is.
    static void NormalizeOrKeep(f32* xyz);
    static void Cross(const f32* a, const f32* b, f32* out);      // out may not be a or b
};

// Component-wise arithmetic on three-float vectors, for code that works with whole vectors as values.
inline EVector3 Add(const EVector3& a, const EVector3& b) { return EVector3{ a.x + b.x, a.y + b.y, a.z + b.z }; }
inline EVector3 Sub(const EVector3& a, const EVector3& b) { return EVector3{ a.x - b.x, a.y - b.y, a.z - b.z }; }
inline EVector3 Scale(const EVector3& a, f32 s) { return EVector3{ a.x * s, a.y * s, a.z * s }; }
f32             Length(const EVector3& a);

struct EVector4 {
    f32 x, y, z, w;
};
