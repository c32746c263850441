// The substitute's pixel pipeline: one typical 640 x 512 frame of rectangles and lit strips drawn through the
// GX calls into the EFB, then display-copied (vertical filter, YUV) into an XFB. The figure is a time per
// frame against a frame of 50 Hz (20 ms), not a pair; bench_main.cpp prints it below the pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gx_pixel_space.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 512;

void Rect(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, GXColor c)
{
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& p : corners) {
        GXPosition3f32(p[0], p[1], z);
        GXNormal3s8(0, 0, 127);
        GXColor4u8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
}

// A wavy lit strip across the screen: 2 x segments vertices, normals turning with the wave.
void Strip(f32 top, f32 height, f32 z, u32 segments, GXColor c)
{
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, u16(2 * (segments + 1)));
    for (u32 i = 0; i <= segments; ++i) {
        const f32 x = 20.0f + 600.0f * f32(i) / f32(segments);
        const f32 wave = std::sin(f32(i) * 0.4f);
        const s8  nx = s8(std::lround(60.0f * wave)), nz = 110;
        for (u32 k = 0; k < 2; ++k) {
            GXPosition3f32(x, top + height * f32(k) + 20.0f * wave, z);
            GXNormal3s8(nx, 0, nz);
            GXColor4u8(c.r, c.g, c.b, c.a);
        }
    }
    GXEnd();
}

void Frame(void* xfb)
{
    // Clear: one screen rectangle, unlit, depth ignored.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_CLAMP, GX_AF_NONE);
    Rect(0, 0, f32(kWidth), f32(kHeight), 1.0f, GXColor{40, 60, 90, 255});
    // A few flat rectangles in depth.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(40, 40, 300, 220, 0.6f, GXColor{200, 120, 40, 255});
    Rect(340, 60, 600, 260, 0.5f, GXColor{60, 160, 80, 255});
    Rect(100, 300, 540, 480, 0.7f, GXColor{120, 60, 160, 255});
    Rect(250, 150, 390, 350, 0.4f, GXColor{230, 230, 230, 255});
    // Lit strips over them, one blended.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, 1, GX_DF_CLAMP, GX_AF_SPOT);
    Strip(80, 60, 0.3f, 40, GXColor{255, 255, 255, 255});
    Strip(240, 80, 0.35f, 40, GXColor{255, 200, 160, 255});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    Strip(380, 70, 0.2f, 40, GXColor{160, 200, 255, 128});
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXCopyDisp(xfb, GX_TRUE);
}

void RasterFrame(benchmark::State& state)
{
    static std::vector<u8> fifo(64 * 1024);
    GXInit(fifo.data(), u32(fifo.size()));
    SubRasterEnable(true);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GxSetPixelSpace(kWidth, kHeight, 0.5f);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXLightObj light{};
    GXInitLightPos(&light, -2e15f, -1e15f, 3e15f);   // far away: a directional light
    GXInitLightColor(&light, GXColor{220, 220, 220, 255});
    GXInitLightAttnA(&light, 1, 0, 0);
    GXInitLightAttnK(&light, 1, 0, 0);
    GXLoadLightObjImm(&light, 1);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{40, 40, 40, 255});
    const u8 taps[7] = {4, 4, 16, 16, 16, 4, 4};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, taps);
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXSetDispCopyDst(kWidth, kHeight);
    GXSetDispCopyYScale(1.0f);
    std::vector<u8> xfb(kWidth * kHeight * 2);
    for (auto _ : state) {
        Frame(xfb.data());
        benchmark::DoNotOptimize(xfb.data());
        SubGxClearPrimitives();
    }
    state.SetItemsProcessed(state.iterations());
    SubRasterEnable(false);
    SubResetGx();
}

} // namespace

BENCHMARK(RasterFrame)->Name("raster/frame")->Unit(benchmark::kMillisecond);
