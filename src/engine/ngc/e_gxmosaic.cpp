// The GX device's EFB mosaic: pixels of a screen rectangle that lie behind a depth threshold become coarse
// blocks of one colour, read from and written to the embedded frame buffer by the processor. Also the
// performance-counter sample.
#include "ngc/e_gxdevice.h"

#include "sdk_gxefb.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

namespace {

constexpr f32 kMaxDepth = 16777215.0f;     // depth values are 24-bit

s32 Clamp(s32 v, s32 low, s32 high) { return v < low ? low : v > high ? high : v; }

} // namespace

u32 EGXDevice::MosaicBlockSize(f32 x0, f32 y0, f32 x1, f32 y1)
{
    // Signed extents: a rectangle given backwards counts as small.
    const f32 dx = x1 - x0, dy = y1 - y0;
    const f32 e = dx > dy ? dx : dy;
    return e > 0.08f ? 16 : e > 0.026666665f ? 9 : 4;
}

void EGXDevice::MosaicRegion(f32 x0, f32 y0, f32 x1, f32 y1, f32 threshold)
{
    // 1. Plain replacement for the pokes; the EFB must hold the finished picture.
    GXPokeBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXPokeAlphaMode(GX_ALWAYS, 0);
    GXDrawDone();

    // 2-3. Block size and the pixel rectangle, widened by a block and held inside the scissor.
    const u32 b = MosaicBlockSize(x0, y0, x1, y1);
    const f32 w = f32(mRenderMode.fbWidth), h = f32(mRenderMode.xfbHeight);
    s32 px0 = s32(x0 * w) - s32(b), px1 = s32(x1 * w) + s32(b);
    s32 py0 = s32(y0 * h) - s32(b), py1 = s32(y1 * h) + s32(b);
    const u32* sc = mState->Scissor;
    const s32 left = s32(sc[0]), top = s32(sc[1]), right = s32(sc[0] + sc[2]), bottom = s32(sc[1] + sc[3]);
    px0 = Clamp(px0 < 0 ? 0 : px0, left, right);
    px1 = Clamp(px1 < 0 ? 0 : px1, left, right);
    py0 = Clamp(py0 < 0 ? 0 : py0, top, bottom);
    py1 = Clamp(py1 < 0 ? 0 : py1, top, bottom);

    // 4. The pattern changes six times a second.
    u32 seed = gTimer ? u32(gTimer->Elapsed(&EFrameClock::sClock) * 6.0f) : 0;

    // 5. Whole blocks; a rectangle with no extent has none.
    const s32 columns = (px1 - px0 + s32(b) - 1) / s32(b), rows = (py1 - py0 + s32(b) - 1) / s32(b);
    if (columns <= 0 || rows <= 0)
        return;
    const f32 limit = threshold + 1.0f;
    const u32 pokedDepth = u32(s64(limit * kMaxDepth));
    for (s32 cx = 0; cx < columns; ++cx)
        for (s32 cy = 0; cy < rows; ++cy) {
            const u32 x = u32(px0 + cx * s32(b)), y = u32(py0 + cy * s32(b));
            // 6. One sampled colour a block, opaque; the depth of its corner decides.
            seed = seed * 1103515245u + 12345u;
            const u32 o = seed % b;
            u32 colour = 0, z = 0;
            GXPeekARGB(u16(x + o), u16(y + o), &colour);
            colour |= 0xFF000000u;
            GXPeekZ(u16(x), u16(y), &z);
            if (!(limit < f32(z) / kMaxDepth))
                continue;
            for (u32 i = 0; i < b; ++i)
                for (u32 j = 0; j < b; ++j) {
                    GXPokeARGB(u16(x + i), u16(y + j), colour);
                    GXPokeZ(u16(x + i), u16(y + j), pokedDepth);
                }
        }
}

// ---- Performance counters ----------------------------------------------------------------------------------

void EGXDevice::ReadCounterPair(u32 out[2])
{
    GXDrawDone();
    u32 a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    GXReadGPMetric(&a0, &a1);
    GXReadGPMetric(&b0, &b1);
    out[0] = a0 < b0 ? a0 : b0;
    out[1] = a1 < b1 ? a1 : b1;
}

void EGXDevice::SampleCounters()
{
    if (kCounterSampling)
        ReadCounterPair(mCounterSamples);
}
