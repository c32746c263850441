// The GX device's frame effects: the pass runner behind motion blur, bloom and depth of field (see
// e_gxdevice.h and graphics/e_effectgroup.h).
//
// Every pass copies the current camera's viewport of the frame buffer into the frame copy (RGB565, one texel
// a pixel), optionally draws that copy as one screen-aligned quad of a smaller square so that the texture
// filter averages it (the reduction), and copies that square into the reduction buffer; then it draws one
// quad over the viewport that mixes two textures by the pass's two colour constants. The second constant is
// a quarter of its weight (its alpha 0x40 says so): the stage that reads it scales by four. All of it runs
// in the flat full-frame state, under the effect lock, with the scene's state put back afterwards.
#include "ngc/e_gxdevice.h"

#include <array>

#include "graphics/e_camera.h"
#include "sdk_gxefb.h"
#include "sdk_gxvertex.h"

namespace {

using S = EGXStateBlock;
using Inputs = std::array<u32, 4>;

constexpr f32 kDepth = 0.5f;   // inside the flat projection's depth range

// A byte of a 0..1 factor, truncated; values outside are held in range.
u8 FactorByte(f32 v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? 255 : u8(v * 255.0f);
}

// A frame-buffer coordinate from a float, held in 0..65535 (a conversion beyond a u16 would be undefined).
u16 Cut16(f32 v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : u16(v);
}

f32 Unit(f32 v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

// One stage of the shadow: a texture (or none), the colour inputs a, b, c, d, the operation and the scale;
// the alpha is 0 (the effects do not write alpha).
void SetStage(EGXStateBlock& s, u32 stage, u32 coordinate, u32 map, Inputs colour, u32 op = GX_TEV_ADD,
              u32 scale = GX_CS_SCALE_1)
{
    EGXTevStage& t = s.TevStages[stage];
    t = EGXTevStage::Reset();
    t.TexCoord = coordinate, t.TexMap = map, t.Channel = GX_COLOR_NULL;
    for (u32 i = 0; i < 4; ++i) {
        t.ColorIn[i] = colour[i];
        t.AlphaIn[i] = GX_CA_ZERO;
    }
    t.ColorOp = op;
    t.ColorScale = scale;
    s.MarkTevStage(stage);
}

// An RGB565 texture over a copy buffer, clamped, filtered, no mipmaps, loaded into `map`.
void LoadCopy(GXTexObj* obj, void* texels, u32 width, u32 height, u32 bufferBytes, u32 map)
{
    GXInitTexObj(obj, texels, u16(width), u16(height), GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE, bufferBytes);
    GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(obj, map);
}

// The shadow applied, then one quad over pixels (x0, y0)-(x1, y1): coordinate set 0 runs over 0..1, set 1 over
// `second` (s0, t0, s1, t1). Colour only: no alpha written, no colour channel.
void Quad(EGXStateBlock& s, f32 x0, f32 y0, f32 x1, f32 y1, const f32* second)
{
    EGXStateBlock::Apply(s, 0);
    GXSetAlphaUpdate(GX_FALSE);
    GXSetNumChans(0);
    const f32 corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    for (const auto& c : corners) {
        GXPosition3f32(x0 + (x1 - x0) * c[0], y0 + (y1 - y0) * c[1], kDepth);
        GXTexCoord2f32(c[0], c[1]);
        GXTexCoord2f32(second[0] + (second[2] - second[0]) * c[0], second[1] + (second[3] - second[1]) * c[1]);
    }
    GXEnd();
}

const f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

EMutex& EGXDevice::EffectLock()
{
    static EMutex lock;
    return lock;
}

void EGXDevice::RunFrameEffectPass(void*, const EFrameEffectPass& pass)
{
    if (gGXDevice)
        gGXDevice->DrawFrameEffect(pass);
}

void EGXDevice::CopyFrameRegion(void* texels, u32 width, u32 height, const f32* rect, const f32* offset)
{
    const u16 w = Cut16(f32(width) * (rect[2] - rect[0])), h = Cut16(f32(height) * (rect[3] - rect[1]));
    GXSetTexCopySrc(Cut16(f32(width) * rect[0] + offset[0]), Cut16(f32(height) * rect[1] + offset[1]), w, h);
    GXSetTexCopyDst(w, h, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(texels, GX_FALSE);
    // The copy must land before a draw samples it.
    GXPixModeSync();
}

void EGXDevice::DrawFrameEffect(const EFrameEffectPass& pass)
{
    if (!mFrameCopy || !mCopyBuffer256 || !mHalfFrame)
        return;   // not open
    EffectLock().Lock(-1);

    // 1. The viewport, in fractions and in pixels; without a current camera, the whole frame.
    const EViewCamera* camera = EViewCamera::GetCurrentView();
    const f32* v = camera ? camera->GetViewport() : kWhole;
    f32 rect[4] = {Unit(v[0]), Unit(v[1]), Unit(v[2]), Unit(v[3])};
    rect[2] = rect[2] < rect[0] ? rect[0] : rect[2];
    rect[3] = rect[3] < rect[1] ? rect[1] : rect[3];
    const u32 fbWidth = mRenderMode.fbWidth, efbHeight = mRenderMode.efbHeight;
    const f32 px = f32(Cut16(f32(fbWidth) * rect[0])), py = f32(Cut16(f32(efbHeight) * rect[1]));
    const u32 pw = Cut16(f32(fbWidth) * (rect[2] - rect[0])), ph = Cut16(f32(efbHeight) * (rect[3] - rect[1]));
    if (pw == 0 || ph == 0) {
        EffectLock().Unlock();
        return;
    }

    // 2. The viewport into the frame copy.
    const f32 noOffset[2] = {0.0f, 0.0f};
    CopyFrameRegion(mFrameCopy, fbWidth, efbHeight, rect, noOffset);
    GXInvalidateTexAll();
    const u32 copyBytes = GXGetTexBufferSize(u16(fbWidth), u16(efbHeight), GX_TF_RGB565, GX_FALSE, 0);
    const u32 reducedBytes = GXGetTexBufferSize(kReductionSide, kReductionSide, GX_TF_RGB565, GX_FALSE, 0);
    u32 halfWidth = 0, halfHeight = 0;
    GetHalfFrame(&halfWidth, &halfHeight);
    const u32 halfBytes = GXGetTexBufferSize(u16(halfWidth), u16(halfHeight), GX_TF_RGB565, GX_FALSE, 0);

    ReleaseStageTextures();
    BeginFlatFrame(true);
    EGXStateBlock& s = *mState;
    for (u32& d : s.VertexDesc)
        d = GX_NONE;
    s.VertexDesc[GX_VA_POS] = s.VertexDesc[GX_VA_TEX0] = s.VertexDesc[GX_VA_TEX0 + 1] = GX_DIRECT;
    s.Mark(S::kVertexDesc);
    GXTexObj copy, reduced, previous;
    LoadCopy(&copy, mFrameCopy, pw, ph, copyBytes, 0);

    // 3. The reduction: the copy (filtered by the bright pass for bloom) drawn as a square of `side` pixels at
    // the viewport's corner, then copied into the reduction buffer. The square stays inside the viewport so
    // that it never draws over another player's view.
    u32 side = pass.reduction;
    side = side > kReductionSide ? kReductionSide : side;
    side = side > pw ? pw : side;
    side = side > ph ? ph : side;
    if (side) {
        if (pass.kind == EFrameEffectPass::kBloom) {
            // Bright pass: (copy x frame amplification - threshold), held at 0, times the bloom amplification.
            const u8 k[3] = {FactorByte(pass.frameAmp), FactorByte(pass.bloomThreshold), FactorByte(pass.bloomAmp)};
            for (u32 i = 0; i < 3; ++i) {
                GXSetTevKColor(GX_KCOLOR0 + i, GXColor{k[i], k[i], k[i], 255});
                GXSetTevKColorSel(i, GX_TEV_KCSEL_K0 + i);
            }
            SetStage(s, 0, GX_TEXCOORD0, GX_TEXMAP0, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO});
            SetStage(s, 1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, {GX_CC_ZERO, GX_CC_KONST, GX_CC_ONE, GX_CC_CPREV},
                     GX_TEV_SUB);
            SetStage(s, 2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, {GX_CC_ZERO, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO});
            s.TevStageCount = 3;
        } else {
            SetStage(s, 0, GX_TEXCOORD0, GX_TEXMAP0, {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC});
            s.TevStageCount = 1;
        }
        Quad(s, px, py, px + f32(side), py + f32(side), kWhole);
        GXSetTexCopySrc(u16(px), u16(py), u16(side), u16(side));
        GXSetTexCopyDst(u16(side), u16(side), GX_TF_RGB565, GX_FALSE);
        GXCopyTex(mCopyBuffer256, GX_FALSE);
        GXPixModeSync();
        GXInvalidateTexAll();
        LoadCopy(&reduced, mCopyBuffer256, side, side, reducedBytes, 1);
    }

    // 4. The composite: stage 0 weighs the second texture by constant 1 (times four), stage 1 adds the first
    // weighed by constant 0. Motion blur's second texture is the previous frame, read over the viewport's part
    // of it; with a reduction its first texture is the reduced copy.
    const f32* secondRect = kWhole;
    if (pass.kind == EFrameEffectPass::kMotionBlur) {
        if (side)
            LoadCopy(&reduced, mCopyBuffer256, side, side, reducedBytes, 0);
        LoadCopy(&previous, mHalfFrame, halfWidth, halfHeight, halfBytes, 1);
        secondRect = rect;
    } else if (!side) {
        LoadCopy(&reduced, mFrameCopy, pw, ph, copyBytes, 1);   // no reduction: the copy itself
    }
    const u8* c0 = pass.constant0;
    const u8* c1 = pass.constant1;
    GXSetTevColor(GX_TEVREG0, GXColor{c0[0], c0[1], c0[2], c0[3]});
    GXSetTevColor(GX_TEVREG1, GXColor{c1[0], c1[1], c1[2], c1[3]});
    const u32 secondCoordinate = pass.kind == EFrameEffectPass::kMotionBlur ? GX_TEXCOORD1 : GX_TEXCOORD0;
    SetStage(s, 0, secondCoordinate, GX_TEXMAP1, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C1, GX_CC_ZERO}, GX_TEV_ADD,
             GX_CS_SCALE_4);
    SetStage(s, 1, GX_TEXCOORD0, GX_TEXMAP0, {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV});
    s.TevStageCount = 2;
    Quad(s, px, py, px + f32(pw), py + f32(ph), secondRect);

    // 5. The scene's state again; the copy buffers are free once the processor is done with them.
    EndFlatFrame();
    GXDrawDone();
    EffectLock().Unlock();
}
