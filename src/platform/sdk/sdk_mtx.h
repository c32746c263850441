// The console's matrix and vector library, as far as the engine uses it.
//
// The engine does its own math (see the engine's matrix module) and calls the console library only for the
// 4x4 product and a few 3-vector helpers. Matrices are row-major 4x4 arrays of floats; the product takes
// rows as they are stored, so PSMTX44Concat(a, b, ab) leaves ab = a x b with element (r, c) at ab[r][c].
// The substitute computes in plain C++; every output may be the same storage as an input.
#pragma once

#include "sdk_types.h"

typedef f32 Mtx44[4][4];

struct Vec {
    f32 x, y, z;
};

void    PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab);
void    PSVECNormalize(const Vec* src, Vec* dst);       // dst = src / |src|; src may be dst
f32     PSVECMag(const Vec* v);
f32     PSVECDotProduct(const Vec* a, const Vec* b);
f32     PSVECSquareMag(const Vec* v);
void    PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb);   // axb may be a or b
