// GX state that draws in EFB pixels: the viewport and scissor over the whole buffer, no culling, the
// identity in position (and normal) matrix 0, and an orthographic projection with (0, 0) the top-left
// corner, x right and y down in pixels, z 0 nearest and 1.001 farthest (clip z = z / 1.001 - 1). Shared by
// the pixel-pipeline tests and the raster benchmark (header-only, so that the benchmark needs no test
// library).
#pragma once

#include "sdk_gx.h"
#include "sdk_gxstate.h"

// `offset` moves the viewport by a fraction of a pixel (the benchmark draws at pixel centres).
inline void GxSetPixelSpace(u32 width, u32 height, f32 offset = 0.0f)
{
    GXSetViewport(offset, offset, f32(width), f32(height), 0, 1);
    GXSetScissor(0, 0, width, height);
    GXSetCullMode(GX_CULL_NONE);
    GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXLoadNrmMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXMtx44 p = {{2.0f / f32(width), 0, 0, -1}, {0, -2.0f / f32(height), 0, 1}, {0, 0, 1 / 1.001f, -1}, {0, 0, 0, 1}};
    GXSetProjection(p, GX_ORTHOGRAPHIC);
}

// Vertices given directly: a position, colour 0 and texture coordinates (s, t) as 32-bit floats, from which
// coordinate set 0 is generated as they are.
inline void GxSetDirectTexturedVertices()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
}
