// The GX device's flat draws: rectangles, sprites and rectangle lists for the 2-D layers, screen triangles and
// camera-facing quad buffers for effects, and the frame of a full-motion movie.
//
// The screen-space draws push the pixel state and the viewport, draw through the unit-square projection and
// the identity matrix (15), and put the scene's projection and matrix (12) back, so a 2-D draw in the middle
// of a frame leaves the scene's state as it was. Application thread only.
#include "ngc/e_gxdevice.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "graphics/e_moviebase.h"
#include "graphics/e_gxtexture.h"
#include "math/e_color.h"
#include "memory/e_heap.h"
#include "sdk_dvd.h"
#include "sdk_gxefb.h"

bool EGXDevice::sMovieDiscError;

namespace {

using S = EGXStateBlock;

struct Bytes4 {
    u8 v[4];
};

// A colour of four floats as the hardware takes it: bytes, red, green and blue halved.
Bytes4 HalvedColour(const f32* colour)
{
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Bytes4 c;
    EColor4::ToRgba8(colour ? colour : kWhite, c.v);
    for (u32 i = 0; i < 3; ++i)
        c.v[i] = u8(c.v[i] >> 1);
    return c;
}

// Only the listed attributes, each sent directly.
void SetDescriptors(EGXStateBlock& s, std::initializer_list<u32> attributes)
{
    for (u32& d : s.VertexDesc)
        d = GX_NONE;
    for (u32 a : attributes)
        s.VertexDesc[a] = GX_DIRECT;
    s.Mark(S::kVertexDesc);
}

// p' = M p for a GX 3 x 4 matrix (column vectors).
void TransformPoint(const GXMtx34 m, const f32 p[3], f32 out[3])
{
    for (u32 r = 0; r < 3; ++r)
        out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
}

f32 ReadF(const u8* record, u32 offset)
{
    f32 v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

u32 ReadU(const u8* record, u32 offset)
{
    u32 v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

// One rectangle's four corners in quad order, each with the caller's per-vertex attributes.
template <typename Vertex> void Corners(f32 x0, f32 y0, f32 x1, f32 y1, f32 s0, f32 t0, f32 s1, f32 t1, Vertex vertex)
{
    vertex(x0, y0, s0, t0);
    vertex(x0, y1, s0, t1);
    vertex(x1, y1, s1, t1);
    vertex(x1, y0, s1, t0);
}

} // namespace

void EGXDevice::BeginScreenSpace()
{
    EGXStateBlock& s = *mState;
    EGXStateBlock::PushPixelState(s);
    s.States &= ~S::kStateLit;
    // The viewport stays where it is. The original moved its left and top by half a pixel here, which puts a
    // rectangle's corners on pixel centres: every screen rectangle then sat half a pixel right of and below
    // the corners it was given, and a texture drawn one texel a pixel sampled between texels, blurred by the
    // bilinear filter.
    EGXStateBlock::PushViewport(s);
    if (mLightingDirty)
        FlushLighting();
    s.ProjectionKind = 0;
    s.CurrentMatrix = S::kScreenMatrix;
    s.Mark(S::kProjection);
}

void EGXDevice::EndScreenSpace()
{
    EGXStateBlock& s = *mState;
    EGXStateBlock::PopViewport(s);
    EGXStateBlock::PopPixelState(s);
    s.ProjectionKind = 2;
    s.CurrentMatrix = S::kSceneMatrix;
    s.Mark(S::kProjection);
}

// ---- Rectangles ------------------------------------------------------------------------------------------

void EGXDevice::DrawRect(f32 x0, f32 y0, f32 x1, f32 y1, f32 s0, f32 t0, f32 s1, f32 t1, const f32* colour, f32 depth)
{
    const Bytes4 c = HalvedColour(colour);
    BeginScreenSpace();
    SetDescriptors(*mState, {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0});
    EGXStateBlock::Apply(*mState, 0);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    Corners(x0, y0, x1, y1, s0, t0, s1, t1, [&](f32 x, f32 y, f32 u, f32 v) {
        GXPosition3f32(x, y, depth);
        GXNormal3s8(0, 0, -1);
        GXColor4u8(c.v[0], c.v[1], c.v[2], c.v[3]);
        GXTexCoord2f32(u, v);
    });
    GXEnd();
    EndScreenSpace();
}

void EGXDevice::DrawSolidRect(f32 x, f32 y, f32 sx, f32 sy, const f32* colour)
{
    const ETexture* texture = mStageTexture[0];
    if (!texture)
        return;
    const f32 vw = mRenderMode.viWidth ? f32(mRenderMode.viWidth) : 1.0f;
    const f32 vh = mRenderMode.viHeight ? f32(mRenderMode.viHeight) : 1.0f;
    const f32 w = f32(texture->GetDesc().width), h = f32(texture->GetDesc().height);
    f32 x0 = x, y0 = y;
    f32 x1 = x + w * (sx < 0.0f ? -sx : sx) / vw;
    f32 y1 = y + h * (sy < 0.0f ? -sy : sy) / vh;
    // A negative scale mirrors: the corners swap, the texture coordinates stay.
    if (sx < 0.0f)
        std::swap(x0, x1);
    if (sy < 0.0f)
        std::swap(y0, y1);
    DrawRect(x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, colour, 0.0f);
}

void EGXDevice::DrawRectList(u32 count, const EQuadRecord* rects, const f32* colour, f32 depth)
{
    if (!count || !rects)
        return;
    const Bytes4 c = HalvedColour(colour);
    BeginScreenSpace();
    SetDescriptors(*mState, {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0});
    EGXStateBlock::Apply(*mState, 0);
    GXBegin(GX_QUADS, GX_VTXFMT2, u16(4 * count));
    for (u32 i = 0; i < count; ++i) {
        const EQuadRecord& q = rects[i];
        Corners(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, [&](f32 x, f32 y, f32 u, f32 v) {
            GXPosition3f32(x, y, depth);
            GXColor4u8(c.v[0], c.v[1], c.v[2], c.v[3]);
            GXTexCoord2f32(u, v);
        });
    }
    GXEnd();
    EndScreenSpace();
}

void EGXDevice::DrawRectListXf(u32 count, const ETransformedQuadRecord* rects, const f32* colour, f32 depth)
{
    if (!count || !rects)
        return;
    const Bytes4 c = HalvedColour(colour);
    BeginScreenSpace();
    EGXStateBlock& s = *mState;
    s.CurrentMatrix = kRectMatrix;
    SetDescriptors(s, {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0});
    EGXStateBlock::Apply(s, 0);
    for (u32 i = 0; i < count; ++i) {
        const ETransformedQuadRecord& r = rects[i];
        const EQuadRecord& q = r.quad;
        // About the rectangle's centre: x' = a (x - cx) + d (y - cy) + cx + c, y' = b (x - cx) + e (y - cy) + cy + f.
        const f32 cx = (q.x0 + q.x1) * 0.5f, cy = (q.y0 + q.y1) * 0.5f;
        const f32 a = r.m00, b = r.m01, tc = r.m30, d = r.m10, e = r.m11, f = r.m31;
        const GXMtx34 m = {{a, d, 0.0f, cx + tc - a * cx - d * cy},
                           {b, e, 0.0f, cy + f - b * cx - e * cy},
                           {0.0f, 0.0f, 1.0f, 0.0f}};
        GXLoadPosMtxImm(m, kRectMatrix);
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        Corners(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, [&](f32 x, f32 y, f32 u, f32 v) {
            GXPosition3f32(x, y, depth);
            GXColor4u8(c.v[0], c.v[1], c.v[2], c.v[3]);
            GXTexCoord2f32(u, v);
        });
        GXEnd();
    }
    // Matrix 9 is also the fourth skinning slot: the hardware no longer holds what the shadow last sent there,
    // so the next apply loads the matrices again.
    EGXStateBlock::sApplied.Skinned = kMatricesUnknown;
    EndScreenSpace();
}

// ---- Triangles and quads -----------------------------------------------------------------------------------

void EGXDevice::DrawScreenTriangles(u32 count, const f32* positions, const f32* uvs, const u8* colours)
{
    if (!mStageTexture[0] || !count || !positions)
        return;
    EGXStateBlock& s = *mState;
    EGXStateBlock::PushPixelState(s);
    s.States &= ~S::kStateLit;
    EGXStateBlock::PushViewport(s);
    const u32 vw = mRenderMode.viWidth, vh = mRenderMode.viHeight;
    const f32 viewport[6] = {0.0f, 0.0f, f32(vw), f32(vh), 0.0f, 1.0f};
    std::memcpy(s.Viewport, viewport, sizeof viewport);
    s.Scissor[0] = s.Scissor[1] = 0;
    s.Scissor[2] = vw;
    s.Scissor[3] = vh;
    s.Mark(S::kViewport | S::kScissor);
    if (mLightingDirty)
        FlushLighting();
    s.ProjectionKind = 0;
    s.CurrentMatrix = S::kScreenMatrix;
    s.Mark(S::kProjection);
    for (u32& d : s.VertexDesc)
        d = GX_NONE;
    s.VertexDesc[GX_VA_POS] = GX_DIRECT;
    if (colours)
        s.VertexDesc[GX_VA_CLR0] = GX_DIRECT;
    if (uvs)
        s.VertexDesc[GX_VA_TEX0] = GX_DIRECT;
    s.Mark(S::kVertexDesc);
    EGXStateBlock::Apply(s, 0);
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, u16(count));
    for (u32 i = 0; i < count; ++i) {
        GXPosition3f32(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        if (colours)
            GXColor4u8(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], colours[4 * i + 3]);
        if (uvs)
            GXTexCoord2f32(uvs[2 * i], uvs[2 * i + 1]);
    }
    GXEnd();
    EndScreenSpace();
}

// ---- Billboards --------------------------------------------------------------------------------------------

void* EGXDevice::CreateBillboardBuffer(u32 count, u32 flag)
{
    if (mBillboards)
        EHeap::GetMainHeap()->Free(mBillboards);
    mBillboards = count ? EHeap::GetMainHeap()->Alloc(count * kBillboardBytes) : nullptr;
    mBillboardCount = mBillboards ? count : 0;
    mBillboardFlag = flag;
    return mBillboards;
}

void EGXDevice::DrawBillboardBuffer(u32 count)
{
    if (count && mBillboards) {
        count = count < mBillboardCount ? count : mBillboardCount;
        EGXStateBlock& s = *mState;
        if (mLightingDirty)
            FlushLighting();
        SetDescriptors(s, {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0});
        s.CurrentMatrix = S::kScreenMatrix;
        EGXStateBlock::Apply(s, 0);
        const GXMtx34& r = s.ModelMatrices[0];
        GXBegin(GX_QUADS, GX_VTXFMT7, u16(4 * count));
        for (u32 i = 0; i < count; ++i) {
            const u8* rec = static_cast<const u8*>(mBillboards) + i * kBillboardBytes;
            const f32 c[3] = {ReadF(rec, 0), ReadF(rec, 4), ReadF(rec, 8)};
            const f32 hw = ReadF(rec, 12), hh = ReadF(rec, 16);
            const u8  red = u8(ReadU(rec, 28)), green = u8(ReadU(rec, 32)), blue = u8(ReadU(rec, 36));
            // Alpha is doubled, held below 255 (0..127 double exactly).
            const u32 a2 = u32(u8(ReadU(rec, 40))) * 2;
            const u8  alpha = u8(a2 < 254 ? a2 : 254);
            const f32 s0 = ReadF(rec, 44), t0 = ReadF(rec, 48), s1 = ReadF(rec, 52), t1 = ReadF(rec, 56);
            f32 right[3], up[3];
            for (u32 k = 0; k < 3; ++k) {
                right[k] = hw * r[0][k];
                up[k] = hh * r[1][k];
            }
            auto vertex = [&](f32 sr, f32 su, f32 u, f32 v) {
                const f32 p[3] = {c[0] + sr * right[0] + su * up[0], c[1] + sr * right[1] + su * up[1],
                                  c[2] + sr * right[2] + su * up[2]};
                f32 q[3];
                TransformPoint(s.ViewMatrix, p, q);
                GXPosition3f32(q[0], q[1], q[2]);
                GXColor4u8(red, green, blue, alpha);
                GXTexCoord2f32(u, v);
            };
            vertex(-1.0f, -1.0f, s0, t0);
            vertex(1.0f, -1.0f, s0, t1);
            vertex(1.0f, 1.0f, s1, t1);
            vertex(-1.0f, 1.0f, s1, t0);
        }
        GXEnd();
        s.CurrentMatrix = S::kSceneMatrix;
    }
    if (mBillboards)
        EHeap::GetMainHeap()->Free(mBillboards);
    mBillboards = nullptr;
    mBillboardCount = 0;
}

// ---- The movie frame ---------------------------------------------------------------------------------------

namespace {

// The movie's colour conversion: four TEV stages over the luma map (0) and the two chroma maps (1, 2).
void SetMovieStages(EGXStateBlock& s)
{
    struct StageSetup {
        u32 coord, map;
        u32 colourIn[4], colourOp, colourScale;
        u8  colourClamp;
        u32 alphaIn[4], alphaOp;
        u8  alphaClamp;
    };
    static constexpr u32 kAdd = 0, kSubtract = 1;
    static const StageSetup kStages[4] = {
        {1, 1, {15, 8, 14, 6}, kAdd, 0, 0, {7, 4, 6, 3}, kSubtract, 0},
        {1, 2, {15, 8, 14, 0}, kAdd, 1, 0, {7, 4, 6, 0}, kSubtract, 0},
        {0, 0, {15, 8, 12, 0}, kAdd, 0, 1, {4, 7, 7, 0}, kAdd, 1},
        {GX_TEXCOORD_NULL, GX_TEXMAP_NULL, {1, 0, 14, 15}, kAdd, 0, 1, {7, 7, 7, 7}, kAdd, 1},
    };
    s.TevStageCount = 4;
    for (u32 i = 0; i < 4; ++i) {
        const StageSetup& in = kStages[i];
        EGXTevStage& t = s.TevStages[i];
        t = EGXTevStage::Reset();
        t.TexCoord = in.coord, t.TexMap = in.map, t.Channel = GX_COLOR_NULL;
        std::memcpy(t.ColorIn, in.colourIn, sizeof t.ColorIn);
        t.ColorOp = in.colourOp, t.ColorBias = GX_TB_ZERO, t.ColorScale = in.colourScale;
        t.ColorClamp = in.colourClamp, t.ColorOut = GX_TEVPREV;
        std::memcpy(t.AlphaIn, in.alphaIn, sizeof t.AlphaIn);
        t.AlphaOp = in.alphaOp, t.AlphaBias = GX_TB_ZERO, t.AlphaScale = GX_CS_SCALE_1;
        t.AlphaClamp = in.alphaClamp, t.AlphaOut = GX_TEVPREV;
        t.RasSwap = t.TexSwap = 0;
        s.MarkTevStage(i);
    }
    s.TevDirty |= S::kTevSwaps;
}

// The drive statuses that set the disc-error mark (1), clear it (0), or leave it (-1).
int DiscErrorOf(s32 status)
{
    switch (status) {
    case DVD_STATE_NO_DISK: case DVD_STATE_COVER_OPEN: case DVD_STATE_WRONG_DISK: case DVD_STATE_RETRY:
        return 1;
    case DVD_STATE_END: case DVD_STATE_PAUSING:
        return -1;
    default:
        return 0;
    }
}

} // namespace

void EGXDevice::DrawMovieFrame(EMovieBase* movie)
{
    // 1. The disc-error mark latches.
    if (const int mark = DiscErrorOf(DVDGetDriveStatus()); mark >= 0)
        sMovieDiscError = mark == 1;
    if (sMovieDiscError || !movie)
        return;

    // 2. The stage textures leave the maps the movie uses.
    ReleaseStageTextures();

    // 3. The colour-conversion constants.
    GXSetTevKColorSel(0, kKonst0);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_K0_A);
    GXSetTevKColorSel(1, kKonst1);
    GXSetTevKAlphaSel(1, GX_TEV_KASEL_K1_A);
    GXSetTevKColorSel(3, kKonst2);
    GXSetTevColorS10(GX_TEVREG2, GXColorS10{-90, 0, -114, 135});
    GXSetTevKColor(GX_KCOLOR0, GXColor{0x00, 0x00, 0xE2, 0x58});
    GXSetTevKColor(GX_KCOLOR1, GXColor{0xB3, 0x00, 0x00, 0xB6});
    GXSetTevKColor(2, GXColor{0xFF, 0x00, 0xFF, 0x80});
    GXInvalidateTexAll();

    // 4. The movie's state in the shadow.
    BeginFlatFrame(false);
    EGXStateBlock& s = *mState;
    SetMovieStages(s);
    SetDescriptors(s, {GX_VA_POS, GX_VA_TEX0});

    // 5. Applied; the movie draws its frame.
    EGXStateBlock::Apply(s, 0);
    GXSetAlphaUpdate(GX_FALSE);
    GXSetNumChans(0);
    movie->Draw();

    // 6-7. The scene's state and each stage's own texture again.
    EndFlatFrame();
}

// ---- The flat full-frame state -----------------------------------------------------------------------------

void EGXDevice::BeginFlatFrame(bool secondCoordinateSet)
{
    EGXStateBlock& s = *mState;
    s.ProjectionKind = 1;
    s.CurrentMatrix = S::kScreenMatrix;
    EGXStateBlock::PushPixelState(s);
    EGXStateBlock::PushViewport(s);
    s.States = S::kStateProjection0 | S::kStateProjection1;
    s.States2 = 16;
    const f32 viewport[6] = {0.0f, 0.0f, f32(mRenderMode.fbWidth), f32(mRenderMode.efbHeight), 0.0f, 1.0f};
    std::memcpy(s.Viewport, viewport, sizeof viewport);
    s.Scissor[0] = s.Scissor[1] = 0;
    s.Scissor[2] = mRenderMode.fbWidth;
    s.Scissor[3] = mRenderMode.efbHeight;
    s.DepthEnable = 1, s.DepthFunc = GX_ALWAYS, s.DepthUpdate = 0;
    s.BlendType = GX_BM_NONE, s.BlendSrc = GX_BL_ONE, s.BlendDst = GX_BL_ZERO, s.BlendLogicOp = GX_LO_CLEAR;
    s.AlphaComp0 = GX_ALWAYS, s.AlphaRef0 = 0, s.AlphaOp = GX_AOP_OR, s.AlphaComp1 = GX_ALWAYS, s.AlphaRef1 = 0;
    s.DepthBeforeTexture = 1;
    for (EGXChannel& c : s.Channels)
        c = {0, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_CLAMP, GX_AF_NONE};
    s.MarkLight(0xFu << S::kChannelBits);
    s.TexGenCount = 2;
    for (u32 i = 0; i < 2; ++i)
        s.TexGens[i] = {i, GX_TG_MTX2x4, GX_TG_TEX0 + (secondCoordinateSet ? i : 0), GX_IDENTITY, 0, GX_PTIDENTITY, 0};
    s.Mark(S::kViewport | S::kScissor | S::kPixel | S::kProjection | S::kPostMatrices);
}

void EGXDevice::EndFlatFrame()
{
    // Everything is sent anew at the next draw, whose material stages are built again first.
    EGXStateBlock& s = *mState;
    s.TexGenCount = 1;
    EGXStateBlock::PopViewport(s);
    EGXStateBlock::PopPixelState(s);
    s.Dirty = S::kAll;
    s.ProjectionKind = 2;
    s.CurrentMatrix = S::kSceneMatrix;
    GXSetAlphaUpdate(GX_TRUE);
    GXSetNumChans(1);
    mLightingDirty = 1;
    RestoreStageTextures();
}

void EGXDevice::ReleaseStageTextures()
{
    for (ETexture* t : mStageTexture)
        if (t)
            t->ReleaseUse();
}

void EGXDevice::RestoreStageTextures()
{
    u32 first = 0;
    for (u32 stage = 0; stage < 2; ++stage) {
        ETexture* t = mStageTexture[stage];
        if (!t)
            continue;
        EGXTextureOf(t)->Apply(first);
        t->AddUse();
        first += EGXTextureOf(t)->GetMapCount();
    }
}
