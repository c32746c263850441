// The GX device's material-stage set-up: the copy of the last applied shader pass, the opacity and the tint
// become the TEV program, the blend mode and the texture-coordinate generators of the state shadow; the
// constant colours and the two TEV colour registers are written to the hardware at once. Also the processor
// form of sphere-map texture coordinates.
#include "ngc/e_gxdevice.h"

#include <cmath>
#include <cstring>

#include "graphics/e_gxtexture.h"

namespace {

// TEV inputs (colour: previous 0, previous alpha 1, register 0 colour 2, register 1 colour 4, register 2
// colour 6, register 2 alpha 7, texture 8, texture alpha 9, rasterised 10, rasterised alpha 11, one 12,
// constant 14, zero 15; alpha: previous 0, register 2 3, texture 4, rasterised 5, constant 6, zero 7).
struct StageInputs {
    // Inputs a, b, c and d in that order. The stage yields d + (1 - c) * a + c * b, so {15, 10, 8,
    // 15} is the rasterised colour times the texture.
    u32 v[4];
};
// With zero in a, b and c only d is left, the rasterised value unchanged.
constexpr StageInputs kPassColour{{15, 15, 15, 10}}, kPassAlpha{{7, 7, 7, 5}};

// Blend codes: the stage's four terms packed two bits each.
constexpr u32 kKeepDestinationCodes[3] = {0x4A, 0x5A, 0x6A};
// One above 0xFF, the largest code four packed terms can give, so it cannot be mistaken for a
// result of BlendCode.
constexpr u32 kPlainAdditive = 0x100;

// These are the codes that UpdateMaterialStages draws with source one and destination zero; an
// opacity below 1 has to turn them into a real blend.
bool IsOpaque(u32 e) { return e == 0x00 || e == 0x0A || e == 0x1A || e == 0x2A; }
bool KeepsDestination(u32 e)
{
    for (u32 c : kKeepDestinationCodes)
        if (e == c)
            return true;
    return false;
}

// The blend switch in UpdateMaterialStages reads the terms as (first - second) * third + fourth,
// the first in the lowest bits. Terms 0, 1, 0, 1 pack to 0x44: (source - destination) * source
// alpha + destination, the ordinary alpha blend.
u32 BlendCode(const EShaderStage& s)
{
    return u32(s.BlendEquation[0] & 3) | u32(s.BlendEquation[1] & 3) << 2 | u32(s.BlendEquation[2] & 3) << 4 |
           u32(s.BlendEquation[3] & 3) << 6;
}

// Writes TEV stage s whole: order, inputs, operation add with bias zero, the scale, clamp, output previous,
// both swap selections 0.
void WriteStage(EGXStateBlock& b, u32 s, u32 coordinate, u32 map, u32 channel, StageInputs colour, StageInputs alpha,
                u32 colourScale = GX_CS_SCALE_1)
{
    // A stage past the end is dropped without notice, while the callers still advance their
    // counters.
    if (s >= EGXStateBlock::kTevStages)
        return;
    EGXTevStage& t = b.TevStages[s];
    // The swap selections have a dirty bit of their own, and the old values must be looked at
    // before the reset below wipes them.
    if (t.RasSwap || t.TexSwap)
        b.TevDirty |= EGXStateBlock::kTevSwaps;
    t = EGXTevStage::Reset();
    t.TexCoord = coordinate, t.TexMap = map, t.Channel = channel;
    std::memcpy(t.ColorIn, colour.v, sizeof t.ColorIn);
    std::memcpy(t.AlphaIn, alpha.v, sizeof t.AlphaIn);
    t.ColorScale = colourScale;
    b.MarkTevStage(s);
}

// Opaque passes use GX_BM_BLEND as well, with factors one and zero. Passing false for blending
// leaves kStates2Blend as it was; it does not clear it.
void SetBlend(EGXStateBlock& b, u32 source, u32 destination, bool blending)
{
    b.BlendType = GX_BM_BLEND, b.BlendSrc = source, b.BlendDst = destination, b.BlendLogicOp = GX_LO_CLEAR;
    if (blending)
        b.States2 |= EGXStateBlock::kStates2Blend;
    b.Mark(EGXStateBlock::kPixel);
}

// Normalises with the reciprocal square-root estimate refined by one Newton step.
void Normalise(f32 v[3])
{
    const f32 x = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero vector has no direction: it is left as it is, and the division below is avoided.
    if (x <= 0.0f)
        return;
    f32 y = 1.0f / std::sqrt(x);
    // At the exact root x * y * y is 1 and y does not move: x = 4, y = 0.5 gives 0.25 * (3 - 1) =
    // 0.5.
    y = 0.5f * y * (3.0f - x * y * y);
    for (u32 i = 0; i < 3; ++i)
        v[i] *= y;
}

} // namespace

// The stage number is not advanced here, unlike in the two texture forms below;
// UpdateMaterialStages passes n++.
void EGXDevice::SetupPassThroughStage(u32 tevStage)
{
    WriteStage(*mState, tevStage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, kPassColour, kPassAlpha);
}

void EGXDevice::SetupTextureStage(u32 passStage, u32* tevStage, u32 coordinate, u32* map)
{
    // Texture times rasterised colour is doubled, so a rasterised byte of 127 comes out as 254;
    // HalvedColour in the flat draws halves its colours to suit. Alpha is not doubled. The other
    // branch takes the texture's colour alone, at scale 1.
    if (mStages[passStage].textureColourOnly == 0)
        WriteStage(*mState, *tevStage, coordinate, *map, GX_COLOR0A0, {{15, 10, 8, 15}}, {{7, 5, 4, 7}}, GX_CS_SCALE_2);
    else
        WriteStage(*mState, *tevStage, coordinate, *map, GX_COLOR0A0, {{15, 12, 8, 15}}, {{7, 6, 4, 7}});
    ++*tevStage;
    ++*map;
}

void EGXDevice::SetupSplitTextureStages(u32 passStage, u32* tevStage, u32 coordinate, u32* map)
{
    // Red and green come from the first map's red and alpha, blue and alpha from the second map's.
    GXSetTevColor(GX_TEVREG0, {255, 255, 0, 0});
    // The two registers serve as masks: register 0 lets red and green through, register 1 blue.
    // That leaves register 2 free to carry the first pass's result in UpdateMaterialStages.
    GXSetTevColor(GX_TEVREG1, {0, 0, 255, 255});
    EGXStateBlock& b = *mState;
    const u32      n = *tevStage, m = *map;
    WriteStage(b, n, coordinate, m, GX_COLOR_NULL, {{15, 8, 2, 15}}, {{7, 7, 7, 7}});
    // Adds the masked blue to the red and green of the stage before (input d is previous) and
    // takes alpha from the second map.
    WriteStage(b, n + 1, coordinate, m + 1, GX_COLOR_NULL, {{15, 8, 4, 0}}, {{4, 7, 7, 7}});
    // The swaps must follow WriteStage, which resets them to 0. Testing n + 1 covers both stages.
    if (n + 1 < EGXStateBlock::kTevStages) {
        b.TevStages[n].TexSwap = 1;
        b.TevStages[n + 1].TexSwap = 2;
        b.TevDirty |= EGXStateBlock::kTevSwaps;
    }
    // Lighting has to wait for a third stage, because the texel is whole only after the second.
    // With texture colour only, this stage just hands the previous result on.
    if (mStages[passStage].textureColourOnly == 0)
        WriteStage(b, n + 2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, {{15, 10, 0, 15}}, {{7, 5, 0, 7}},
                   GX_CS_SCALE_2);
    else
        WriteStage(b, n + 2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0, {{0, 15, 15, 15}}, {{0, 7, 7, 7}});
    *tevStage += 3;
    *map += 2;
}

// Builds the stages in drawing order with n as the next free TEV stage, so n - 1 is the one
// written last; several steps patch that stage and must run before n moves on. A shadow pass gets
// the rasterised colour and, if needed, the tint, and keeps the blend and the coordinate
// generators already in the shadow.
void EGXDevice::UpdateMaterialStages()
{
    EGXStateBlock& b = *mState;
    const bool     shadow = (b.States & EGXStateBlock::kStateShadow) != 0;
    u32            n = 0, map = 0, coordinate = 0;

    // 1. Stage 0's texture, or the rasterised colour.
    if (mStageTexture[0] && kStageTextures && !shadow) {
        if (EGXTextureOf(mStageTexture[0])->GetMapCount() == 1)
            SetupTextureStage(0, &n, 0, &map);
        else
            SetupSplitTextureStages(0, &n, 0, &map);
        coordinate = 1;
    } else {
        SetupPassThroughStage(n++);
    }
    // 2-6. The blend of stage 0.
    u32  e0 = BlendCode(mStages[0]);
    u32  e1 = BlendCode(mStages[1]);
    bool premultiply = false, combineAlphaFromStage1 = false;
    if (!shadow) {
        if (!(b.States2 & EGXStateBlock::kStates2Blend)) {
            e0 = 0;
        } else if (mStageCount > 1 && KeepsDestination(e0) && (e1 == 0x58 || e1 == 0x68 || e1 == 0x54)) {
            // Stage 0 keeps the destination: its colour becomes black and the second stage blends.
            const u32 last = n - 1;
            if (last < EGXStateBlock::kTevStages) {
                for (u32& in : b.TevStages[last].ColorIn)
                    in = 15;
                b.MarkTevStage(last);
            }
            // With the first pass black, e0 = 0x4A and e1 = 0x68 become one/one: the second pass
            // times its constant is simply added to the screen.
            e0 = e1 == 0x54 ? 0x44 : kPlainAdditive;
        }
        // Opacity reaches the screen only through source alpha, so an opaque pass has to blend:
        // 0x0A at opacity 0.5 is drawn as 0x44.
        if (mOpacity < 1.0f && IsOpaque(e0)) {
            e0 = 0x44;
            b.States2 |= EGXStateBlock::kStates2Blend;
        }
        // The second pass changes the colour after the first, so the first pass's alpha must be
        // multiplied in by a TEV stage and the blender given source factor one. With an opacity
        // below 1 that factor would ignore the faded alpha, hence the test.
        const bool premultipliedForm = mStageCount > 1 && mOpacity == 1.0f;
        const u8   fix0 = mStages[0].BlendFix;
        switch (e0) {
        case 0x00: case 0x0A: case 0x1A: case 0x2A: SetBlend(b, GX_BL_ONE, GX_BL_ZERO, false); break;
        case 0x01: SetBlend(b, GX_BL_INVSRCALPHA, GX_BL_SRCALPHA, true); break;
        case 0x44:
        case 0x48:
            if (premultipliedForm) {
                premultiply = true;
                combineAlphaFromStage1 = e0 == 0x48;
                SetBlend(b, GX_BL_ONE, GX_BL_INVSRCALPHA, true);
            } else {
                SetBlend(b, GX_BL_SRCALPHA, e0 == 0x44 ? GX_BL_INVSRCALPHA : GX_BL_ONE, true);
            }
            break;
        case 0x54: SetBlend(b, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, true); break;
        case 0x58: SetBlend(b, GX_BL_DSTALPHA, GX_BL_ONE, true); break;
        case 0x64:
        case 0x68:
            // The hardware blender is given no fixed factor here; instead the last stage's alpha
            // is replaced by the constant, and source alpha then acts as BlendFix.
            GXSetTevKColor(GX_KCOLOR0, {0, 0, 0, fix0});
            GXSetTevKAlphaSel(n - 1, GX_TEV_KASEL_K0_A);
            if (n - 1 < EGXStateBlock::kTevStages) {
                const u32 alpha[4] = {7, 7, 7, 6};
                std::memcpy(b.TevStages[n - 1].AlphaIn, alpha, sizeof alpha);
                b.MarkTevStage(n - 1);
            }
            SetBlend(b, GX_BL_SRCALPHA, e0 == 0x64 ? GX_BL_INVSRCALPHA : GX_BL_ONE, true);
            break;
        case kPlainAdditive: SetBlend(b, GX_BL_ONE, GX_BL_ONE, true); break;
        // Unlisted codes, among them 0x4A, 0x5A and 0x6A without a usable second stage, leave the
        // destination colour as it is.
        default: SetBlend(b, GX_BL_ZERO, GX_BL_ONE, false); break;
        }
    }
    // 7. The second stage and the stage that combines it with the first.
    if (mStageCount > 1 && !shadow && kSecondStage) {
        if (premultiply) {
            WriteStage(b, n, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL, {{15, 0, 1, 15}}, {{7, 7, 7, 0}});
            ++n;
        }
        // The first pass, premultiplied or not, moves to register 2, because the second pass
        // overwrites the previous register. This must come after the premultiply stage, whose
        // output is the one to keep.
        if (n - 1 < EGXStateBlock::kTevStages) {
            b.TevStages[n - 1].ColorOut = b.TevStages[n - 1].AlphaOut = GX_TEVREG2;
            b.MarkTevStage(n - 1);
        }
        if (mStageTexture[1]) {
            if (EGXTextureOf(mStageTexture[1])->GetMapCount() == 1)
                SetupTextureStage(1, &n, coordinate, &map);
            else
                SetupSplitTextureStages(1, &n, coordinate, &map);
        } else {
            SetupPassThroughStage(n++);
        }
        if (!(mStages[1].BlendFlags & EShaderStage::kBlend))
            e1 = 0;
        StageInputs colour{{15, 12, 0, 15}};   // stage 1's result; also for codes the table does not list
        bool   fixed = false;
        // Here previous is the second pass and register 2 the first, in the role of the
        // destination. For 0x44, a second-pass alpha of 0.25 over 0.8 with a colour of 0.4 gives
        // 0.8 * 0.75 + 0.4 * 0.25 = 0.7.
        switch (e1) {
        case 0x44: colour = {{6, 0, 1, 15}}; break;
        case 0x54: colour = {{6, 0, 7, 15}}; break;
        case 0x64: colour = {{6, 0, 14, 15}}, fixed = true; break;
        case 0x48: colour = {{15, 0, 1, 6}}; break;
        case 0x58: colour = {{15, 0, 7, 6}}; break;
        case 0x68: colour = {{15, 0, 14, 6}}, fixed = true; break;
        case 0x21: colour = {{0, 6, 14, 15}}, fixed = true; break;
        default: break;
        }
        if (fixed) {
            // Constant 1, since constant 0 may still hold the first pass's BlendFix for the same
            // draw.
            GXSetTevKColor(GX_KCOLOR1, {0, 0, 0, mStages[1].BlendFix});
            GXSetTevKColorSel(n, GX_TEV_KCSEL_K1_A);
        }
        WriteStage(b, n, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL, colour,
                   combineAlphaFromStage1 ? StageInputs{{7, 7, 7, 0}} : StageInputs{{7, 7, 7, 3}});
        ++n;
    }
    // 8. Tint and opacity.
    if (mOpacity < 1.0f || mTintColor != -1) {
        const u32 tint = u32(mTintColor);
        const u8  alpha = u8(s32(mOpacity * 255.0f));
        GXSetTevKColor(GX_KCOLOR3, {u8(tint >> 16), u8(tint >> 8), u8(tint), alpha});
        GXSetTevKColorSel(n, GX_TEV_KCSEL_K3);
        GXSetTevKAlphaSel(n, GX_TEV_KASEL_K3_A);
        WriteStage(b, n, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL, {{15, 14, 0, 15}}, {{7, 0, 6, 7}});
        ++n;
    }
    // 9. The stage count.
    b.TevStageCount = u8(n);
    b.Mark(EGXStateBlock::kTev);
    // 10. Texture-coordinate generators.
    mEnvMapOnCpu = 0;
    mSecondUvSet = 0;
    if (!shadow) {
        b.TexGenCount = 0;
        for (u32 i = 0; i < mStageCount && i < 2; ++i) {
            EGXTexGen g{i, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, 0, GX_PTIDENTITY, 0};
            const u32 source = kTexGens ? mStages[i].TextureCoordinateSource : 0;
            auto throughStageMatrix = [&] {
                b.States |= EGXStateBlock::kStateProjection0 << i;
                // A post matrix takes up three rows, so the second generator's matrix starts three
                // further on.
                g.PostMatrix = GX_PTTEXMTX0 + 3 * i;
                // Row r of the post matrix is column r of the stage matrix, its translation included.
                for (u32 r = 0; r < 3; ++r)
                    for (u32 c = 0; c < 4; ++c)
                        b.PostMatrices[i][r][c] = mStageMatrices[i].At(int(c), int(r));
                b.Mark(EGXStateBlock::kPostMatrices);
            };
            switch (source) {
            case 4:
                g.Source = GX_TG_POS;
                g.Side = mStages[i].Projection == 1;
                throughStageMatrix();
                break;
            case 5: throughStageMatrix(); break;
            case 6:
                g.Source = GX_TG_TEX0 + 1;
                throughStageMatrix();
                mSecondUvSet = 1;
                break;
            // Coordinate set i is read as it arrives; mEnvMapOnCpu tells whether the processor has
            // to supply sphere-map coordinates there.
            case 3:
                g.Source = GX_TG_TEX0 + i;
                mEnvMapOnCpu = kSphereMapOnCpu;
                break;
            case 0: break;
            case 1:
                g.Source = GX_TG_TEX0 + 1;
                mSecondUvSet = 1;
                break;
            default: g.Source = GX_TG_TEX0 + i; break;
            }
            b.TexGens[i] = g;
            ++b.TexGenCount;
        }
    }
    // 11.
    b.Dirty |= EGXStateBlock::kChanged;
}

// Reflects the eye-space position about the normal and turns the result into map coordinates. A
// point at (0, 0, -5) with normal (0, 0, 1) reflects to (0, 0, 5), z becomes 5 + 5 + 1 = 11, and
// the result is (0.5, 0.5, 1), the map's centre.
void EGXDevice::ComputeSphereMapUV(const f32 p[3], const f32 n[3], const GXMtx34 mv, const GXMtx34 nm, f32 r[3])
{
    if (kSphereMapConstant) {
        r[0] = 0.5f, r[1] = 0.5f, r[2] = 1.0f;
        return;
    }
    f32 nn[3], e[3];
    for (u32 i = 0; i < 3; ++i) {
        nn[i] = nm[i][0] * n[0] + nm[i][1] * n[1] + nm[i][2] * n[2] + nm[i][3];
        e[i] = mv[i][0] * p[0] + mv[i][1] * p[1] + mv[i][2] * p[2] + mv[i][3];
    }
    Normalise(nn);
    const f32 d = e[0] * nn[0] + e[1] * nn[1] + e[2] * nn[2];
    f32 v[3] = {e[0] - 2.0f * d * nn[0], e[1] - 2.0f * d * nn[1], e[2] - 2.0f * d * nn[2]};
    // Adding the length makes z at least 0 and the 1 keeps it above, so the vector normalised next
    // is not zero even when the reflection points straight along negative z.
    v[2] += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 1.0f;
    Normalise(v);
    r[0] = 0.5f + 0.5f * v[0];
    r[1] = 0.5f + 0.5f * v[1];
    r[2] = v[2];
}
