// What the two colour quantizers share: the scaled YUV working space their trees sort colours in, and the
// default node-memory allocators (the VMHeap).
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

typedef void* (*EQuantizerAllocFn)(u32 size);
typedef void  (*EQuantizerFreeFn)(void* memory);

namespace EQuantizerSpace {

// RGB (row vector, translation in the last row) to the working space: Y = 0.299 R + 0.587 G + 0.114 B,
// U = (-0.1474 R - 0.2895 G + 0.4369 B + 127.5) / 3, V = (0.615 R - 0.515 G - 0.1 B + 127.5) / 3; `toRgb`
// is its affine inverse.
void BuildYuv(EMatrix4& toWorking, EMatrix4& toRgb);

// The working colour of (r, g, b) through `matrix`, each component clamped to 0..255.
void Transform(const EMatrix4& matrix, f32 r, f32 g, f32 b, f32* out);

f32 Clamp255(f32 v);

constexpr u32 kNoIndex = 0xFFFFFFFFu;      // a node that holds no palette entry
constexpr u32 kRootWeight = 0xFFFFFFFFu;   // the root's weight: more than any colour count

// The squared distance of two colours of `N` components.
template <int N>
f32 SquaredDistance(const f32* a, const f32* b)
{
    f32 sum = 0.0f;
    for (int k = 0; k < N; ++k) {
        const f32 d = a[k] - b[k];
        sum += d * d;
    }
    return sum;
}

void* AllocFromVMHeap(u32 size);
void  FreeToVMHeap(void* memory);

} // namespace EQuantizerSpace
