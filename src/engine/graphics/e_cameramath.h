// Small three-float helpers shared by the camera and its frustum code (internal to graphics/).
#pragma once

#include <cmath>

#include "math/e_matrix.h"

namespace ecam {

inline f32  Dot3(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross3(f32* out, const f32* a, const f32* b)
{
    const f32 x = a[1] * b[2] - a[2] * b[1];
    const f32 y = a[2] * b[0] - a[0] * b[2];
    const f32 z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// Scales v to unit length unless it is exactly zero.
inline void Normalise3(f32* v)
{
    const f32 length = std::sqrt(Dot3(v, v));
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}
// v x the 3x3 part of m (a direction).
inline void Rotate3(f32* out, const f32* v, const EMatrix4& m)
{
    const f32 x = v[0] * m.m[0] + v[1] * m.m[4] + v[2] * m.m[8];
    const f32 y = v[0] * m.m[1] + v[1] * m.m[5] + v[2] * m.m[9];
    const f32 z = v[0] * m.m[2] + v[1] * m.m[6] + v[2] * m.m[10];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// (v, 1) x m, all four columns.
inline void Transform4(f32* out, const f32* v, const EMatrix4& m)
{
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m.m[c] + v[1] * m.m[4 + c] + v[2] * m.m[8 + c] + m.m[12 + c];
}

} // namespace ecam
