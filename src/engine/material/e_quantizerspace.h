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

void* AllocFromVMHeap(u32 size);
void  FreeToVMHeap(void* memory);

} // namespace EQuantizerSpace
