// The per-pixel half of the pixel pipeline as its row drawers share it: a draw's pixel state, a triangle set
// up for drawing, and the steps a fragment takes (its colour and depth rounded, the texture environment, the
// blend and the write). The general row drawer (sub_rasterpixel.cpp) takes every state; the drawers of
// sub_rasterrows.cpp take the states drawn most, chosen once a draw, and leave every byte of the EFB as the
// general one leaves it.
#pragma once

#include <algorithm>
#include <cstddef>

#include "sub_internal.h"
#include "sub_rastertev.h"

constexpr f32 kSubMaxDepth = 16777215.0f;

struct SubPixelState;
struct SubTriangle;
// Draws rows top..bottom (inclusive) of one set-up triangle, clipped to the triangle's own rows.
using SubRowsFn = void (*)(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom);

// The pixel state of one draw, read once from the register model.
struct SubPixelState {
    const SubGxRegisterModel* r;
    s32  clip[4];        // scissor within the EFB: left, top, right, bottom (exclusive)
    bool zTest, zUpdate, zEarly, quantise;
    bool alphaAlways;    // the alpha compare passes every alpha
    bool replace;        // no blend, no destination alpha, no quantising, every bit written
    bool alphaBlend;     // blended as source alpha over inverse source alpha
    u32  mask;           // the colour and alpha bits a write may change
    u32  pixelFormat;
    bool opaque;         // the written pixel is the last fragment's alone (SubOpaque)
    u32  countRun;       // the diagnostic count's run of opaque draws (0: none), and its marks a pixel
    u32* countMarks;
    const SubTevProgram* tev;
    SubRowsFn rows[2];   // the row drawer of a triangle with a w a pixel [0] and of one under a single w [1]
};

// Texture coordinates (s, t) of one pixel, after the divide by q.
using SubCoords = f32[GX_MAX_TEXCOORD][2];

// (s, t) of one set divided by its q (a q of 0 gives 0, 0).
inline void SubDivideByQ(const f32* stq, f32* st)
{
    const f32 q = stq[2];
    const f32 inv = q != 0.0f ? 1.0f / q : 0.0f;
    st[0] = stq[0] * inv, st[1] = stq[1] * inv;
}

bool SubAlphaPasses(const SubGxRegisterModel& r, u32 alpha);
// The blend mode's colour of `src` over `dst` (the general case: SubOutput takes the common ones itself).
u32  SubBlend(const SubGxRegisterModel& r, u32 src, u32 dst);
bool SubKeepsSource(const SubGxRegisterModel& r);
// Whether a draw's fragment that passes the depth test leaves its pixel's written bits as its own shading alone
// makes them, whatever the pixel held: the depth tested and written, every alpha passing the alpha compare, and
// a write that reads nothing of the destination (no blend but one that keeps the source, no logic operation but
// the copy). Of such draws with the same write masks, only the last fragment to pass at a pixel counts.
bool SubOpaque(const SubPixelState& s);

// A channel rounded to the nearest of 0..255. A NaN (a colour the lighting lost) gives 0: the comparisons
// below are false for it, and the conversion of a NaN is left undefined by the language.
inline u32 SubChannel(f32 v)
{
    return !(v > 0.0f) ? 0u : v >= 254.5f ? 255u : u32(v + 0.5f);
}

// A depth rounded to the nearest of the 24-bit range; a NaN gives 0, as SubChannel's.
inline u32 SubDepthOf(f32 depth)
{
    return !(depth > 0.0f) ? 0u : depth >= kSubMaxDepth ? 0xFFFFFFu : u32(depth + 0.5f);
}

#if SUB_RASTER_SSE2
// SubChannel of four values: v + 0.5 held inside 0..255, then truncated. The clamps give what SubChannel's
// tests give (at or below 0, and a NaN, which the maximum answers with its second operand: 0; from 254.5 on:
// 255), and between them the truncation is SubChannel's own conversion.
inline __m128i SubChannel4(__m128 v)
{
    const __m128 held =
        _mm_min_ps(_mm_max_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(held);
}

// SubDepthOf of four values, by the same clamps into 0..16777215.
inline __m128i SubDepthOf4(__m128 depth)
{
    const __m128 held =
        _mm_min_ps(_mm_max_ps(_mm_add_ps(depth, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(kSubMaxDepth));
    return _mm_cvttps_epi32(held);
}
#endif

// What a colour write does, copied out of the pixel state once a row so that the compiler keeps it in
// registers across the EFB's stores.
struct SubWriteState {
    const SubGxRegisterModel* r;
    bool replace, alphaBlend, dstAlphaEnable, quantise;
    bool keepsSource;   // the blend leaves the source as it is (none, one and zero, or the copy operation)
    u32  dstAlpha, mask, pixelFormat;
};

inline SubWriteState SubWriteStateOf(const SubPixelState& s)
{
    return {s.r, s.replace, s.alphaBlend, s.r->dstAlphaEnable != 0, s.quantise, SubKeepsSource(*s.r),
            u32(s.r->dstAlpha), s.mask, s.pixelFormat};
}

// A draw whose writes change alpha alone while the destination alpha replaces it writes the same word at every
// pixel the depth test passes, whatever the fragment's colour (its masked word in `*word`).
bool SubWritesConstant(const SubPixelState& s, u32* word);

// The colour a fragment leaves over `dst`: blended (or a logic operation), with the destination alpha and the
// pixel format's precision, through the update masks.
inline u32 SubOutput(const SubWriteState& s, u32 src, u32 dst)
{
    if (s.replace)
        return src;
    u32 out;
    if (s.alphaBlend) {
        // Source alpha over its inverse, the commonest blend: the general blend's sums, without its switches.
        const u32 fs = src >> 24, fd = 255 - fs;
        out = 0;
        for (u32 shift = 0; shift < 32; shift += 8)
            out |= ((((src >> shift) & 0xFF) * fs + ((dst >> shift) & 0xFF) * fd + 127) / 255) << shift;
    } else if (s.keepsSource) {
        out = src;
    } else {
        out = SubBlend(*s.r, src, dst);
    }
    if (s.dstAlphaEnable)
        out = (out & 0x00FFFFFFu) | s.dstAlpha << 24;
    if (s.quantise)
        out = SubGxQuantise(s.pixelFormat, out);
    return (dst & ~s.mask) | (out & s.mask);
}

// A fragment that passed the depth test (or has none): the texture environment, the alpha compare, the depth
// write where the depth compare's location puts it, and the colour write. False when the alpha compare
// rejected it.
inline bool SubShade(const SubPixelState& s, const SubGxEfb& efb, size_t i, const f32* rasterised,
                     const SubCoords* coords, u32 z, SubTevMemo* memo = nullptr)
{
    const SubGxRegisterModel& r = *s.r;
    u32 colour[4];
    if (!s.tev->passThrough) {
        const u8 in[4] = {u8(SubChannel(rasterised[0])), u8(SubChannel(rasterised[1])),
                          u8(SubChannel(rasterised[2])), u8(SubChannel(rasterised[3]))};
        u8 out[4];
        SubTevRun(*s.tev, in, *coords, out, memo);
        for (int c = 0; c < 4; ++c)
            colour[c] = out[c];
    } else {
        for (int c = 0; c < 4; ++c)
            colour[c] = SubChannel(rasterised[c]);
    }
    const u32 alpha = colour[3];
    // Compared before texturing, the depth is written whatever the alpha compare says.
    if (s.zUpdate && s.zEarly)
        efb.depth[i] = z;
    if (!s.alphaAlways && !SubAlphaPasses(r, alpha))
        return false;
    if (s.zUpdate && !s.zEarly)
        efb.depth[i] = z;
    const u32 src = alpha << 24 | colour[0] << 16 | colour[1] << 8 | colour[2];
    u32& dst = efb.colour[i];
    dst = SubOutput(SubWriteStateOf(s), src, dst);
    return true;
}

// An attribute as a plane over the screen: value = a x + b y + c at a pixel centre (x, y).
struct SubPlane {
    f32 a, b, c;
};

// One triangle set up once for drawing: its pixels' bounds inside the scissor, its edge functions at the first
// pixel of its first row with their steps, and its attributes as planes over the screen.
struct SubTriangle {
    s32      minX, maxX, minY, maxY;
    s64      stepX[3], stepY[3], rowStart[3];
    SubPlane invW, depth, colour[4];
    SubPlane tex[GX_MAX_TEXCOORD][3];
    bool     affine;   // one w over the triangle (orthographic): no division a pixel
    f32      constW;
};

// The pixels of a row inside all three edges, as offsets first..last from the row's first pixel: an edge
// function e (at that pixel) stepping by `step` a pixel is inside (e >= 0) from ceil(-e / step) on when it
// rises along the row, and up to floor(e / -step) when it falls. False when no pixel of the row is inside;
// `widest` is the last offset the row has. The same pixels as testing each in turn, without the walk over
// the ones outside.
inline bool SubRowSpan(const s64* e, const s64* step, s64 widest, s64* first, s64* last)
{
    s64 lo = 0, hi = widest;
    for (int j = 0; j < 3; ++j) {
        if (step[j] > 0) {
            if (e[j] < 0)
                lo = std::max(lo, (-e[j] + step[j] - 1) / step[j]);
        } else if (e[j] < 0) {
            return false;   // outside, and falling further behind (or level) along the row
        } else if (step[j] < 0) {
            hi = std::min(hi, e[j] / -step[j]);
        }
    }
    *first = lo, *last = hi;
    return lo <= hi;
}

// The pixels of row y of a set-up triangle, as SubRowSpan's offsets from its first column; false when none.
inline bool SubTriangleRow(const SubTriangle& t, s32 y, s64* first, s64* last)
{
    const s64 k = y - t.minY;
    const s64 e[3] = {t.rowStart[0] + k * t.stepY[0], t.rowStart[1] + k * t.stepY[1],
                      t.rowStart[2] + k * t.stepY[2]};
    return SubRowSpan(e, t.stepX, s64(t.maxX) - t.minX, first, last);
}

// Rows y0..y1 of a triangle whose every write is the masked word `word` (SubWritesConstant).
void SubDrawConstantRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 y0, s32 y1,
                         u32 word);

// Replaces s->rows (the general drawers) with the drawers specialised for the draw's state where there are
// some (sub_rasterrows.cpp), unless SubRasterSpecialised is off.
void SubChooseRows(SubPixelState* s);
