// 16-bit image filters: a global chain of steps, each naming one of fifteen filters (3 x 3 convolutions,
// two edge overlays, an outline, posterize, two threshold inversions and a hue/saturation/value
// adjustment) with its parameters and an optional callback. ApplyFilterChain runs the enabled steps in
// order on the processor, alternating between two scratch textures, and leaves the result in a destination
// texture. The camera-capture screens build a chain at start-up and run it on every captured picture.
//
// Pixels: u16 with bit 15 the opaque flag, R in bits 10-14, G 5-9, B 0-4. The filters take host-order
// arrays of width x height pixels, row after row; textures keep them as big-endian 16-bit texels and the
// chain converts at their edges. Every filter writes bit 15 as 0 except the gradient magnitude (1), the
// rows a convolution copies from its source (as there) and the edge overlays (1, as a copy of an opaque
// rendered picture gives it).
//
// Application thread only; the chain is one global, not re-entrant.
#pragma once

#include "base/e_types.h"

class ETexture;

struct EFilterParams {
    s8  bias[3];              // added to B, G, R after a convolution's division; the outline's colour (B, G, R)
    s16 value;                // outline and inversion threshold; posterize mode
    u8  blendTerms[4];        // A, B, C, D of (A - B) x C + D: 0 source, 1 destination, 2 zero / fixed factor
    f32 blendFactor;          // fixed factor, 0..255
    f32 hueShift;             // degrees
    f32 saturationScale;
    f32 valueScale;
};

typedef void (*EFilterCallback)(ETexture* texture);

struct EFilterStep {
    static constexpr u32 kDisabled = 0xFFFFFFFFu;
    u32             type = kDisabled;    // 0..14 a filter; anything larger disables the step's filter
    EFilterCallback callback = nullptr;
    EFilterParams   params = {};
};

// Types 0, 1, 2, 3, 7, 9 and 14 are plain 3 x 3 convolutions.
enum EFilterType : u32 {
    kFilterGreyConvolution = 4, kFilterPrewittOverlay = 5, kFilterSobelOverlay = 6, kFilterOutline = 8,
    kFilterPosterize = 10, kFilterInvertAbove = 11, kFilterInvertBelow = 12, kFilterHsv = 13,
    kFilterTypeCount = 15,
};

// The chain: `count` disabled steps without callbacks (parameters not set); the array is the chain's.
// Null (and an empty chain) for a count below 1 or when the array cannot be had.
EFilterStep* CreateFilterChain(s32 count);
void         DestroyFilterChain();
EFilterStep* GetFilterChain();
s32          GetFilterChainCount();
void         SetFilterStep(s32 index, const EFilterStep& step);    // an index outside the chain is ignored
void         ClearFilterParams(EFilterParams* params);

// Runs the chain from `source` into `destination` (16-bit textures, the destination at least as large).
// 1 when the destination holds the result; 0, destination untouched, when the textures are refused or
// a scratch texture or buffer cannot be had. Pictures smaller than 3 x 3 are copied through unfiltered.
// Each step's callback runs after its filter with the texture now holding the picture (the source itself
// while no filter has run).
int ApplyFilterChain(ETexture* source, ETexture* destination);
int ApplyFilterChainThen(ETexture* source, ETexture* destination, EFilterCallback done);

// ---- The filters --------------------------------------------------------------------------------------

// The sum of the weights, or 1 when it is 0.
s32  KernelDivisor(const s32* weights, u32 count);
// Rows 1..h-2, columns 1..w-2: per field the kernel (unmirrored: weights[0] weighs the upper-left
// neighbour) in signed 32 bits, / divisor (toward zero), + the field's bias, clamped to 0..31. Rows 0 and
// h-1 are the source's; columns 0 and w-1 repeat their neighbours.
void Convolve3x3(const u16* source, u16* destination, u32 width, u32 height, const s32* kernel, s32 divisor,
                 const s8* bias);
// Per field min(31, trunc(sqrt(gx^2 + gy^2) + 0.5)), with bit 15 set.
void GradientMagnitude(u16* destination, const u16* gradientX, const u16* gradientY, u32 count);
// `edges` replaced by (A - B) x C + D per field, A, B, D from the edge image (0), the picture (1) or zero
// (2), C the edge image's alpha (0), the picture's (1), both opaque, or factor / 255 (2); clamped to
// 0..31 and opaque.
void CompositeEdgeImage(u16* edges, const u16* picture, u32 width, u32 height, const u8* terms, f32 factor);
// The same composite drawn by the graphics device into a render target and copied back; false (edges
// unchanged) when a texture, the target or the device cannot be had. The overlays use it instead of the
// processor while the build switch gCompositeEdgesOnDevice is not 0 (it is 0: the device's blend table and
// the scratch format cannot give the processor's result).
bool CompositeEdgeImageOnDevice(u16* edges, const u16* picture, u32 width, u32 height, const u8* terms,
                                f32 factor);
extern u32 gCompositeEdgesOnDevice;
// One filter of `type` from `source` into `destination` (both width x height, at least 3 x 3). False when
// a temporary buffer cannot be had (destination then unspecified) or the type is no filter.
bool RunImageFilter(u32 type, const u16* source, u16* destination, u32 width, u32 height,
                    const EFilterParams& params);
