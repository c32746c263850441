// Matrix and vector library of the substitute: plain single-precision C++.
#include "sdk_mtx.h"

#include <cmath>

void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab)
{
    // Computed into a temporary: callers may pass the output as one of the inputs.
    f32 out[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            ab[r][c] = out[r][c];
        }
    }
}

void PSVECNormalize(const Vec* src, Vec* dst)
{
    const f32 inverse = 1.0f / std::sqrt(src->x * src->x + src->y * src->y + src->z * src->z);
    const Vec v = { src->x * inverse, src->y * inverse, src->z * inverse };
    *dst = v;
}

f32 PSVECMag(const Vec* v)
{
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

f32 PSVECDotProduct(const Vec* a, const Vec* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

f32 PSVECSquareMag(const Vec* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb)
{
    const Vec v = { a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x };
    *axb = v;
}
