// The GX device's light set-up: the light block and the pass's material colours become the hardware's light
// objects, ambient and material colour registers and the COLOR0 / ALPHA0 channel controls, written into the
// state shadow with the dirty bits of what they touch.
#include "ngc/e_gxdevice.h"

#include <cmath>
#include <cstring>

namespace {

// Tuning words.
constexpr f32 kAmbientScale = 1.0f;
// Zero takes the ambient from the light block; nonzero replaces it with the constant colour below,
// and the material's ambient, the scale and the bias then have no part in it.
constexpr u32 kAmbientOverride = 0;
constexpr f32 kAmbientOverrideColour[3] = {0.3f, 0.3f, 0.3f};
constexpr f32 kAmbientBias[3] = {0.0f, 0.0f, 0.0f};
constexpr u32 kAttenuationMode = 3;
constexpr f32 kMode0K0 = 1.0f;
constexpr f32 kMode1K0 = 0.0f, kMode1K1 = 0.0f;
constexpr f32 kMode2Brightness = 0.7f;
constexpr u32 kMode2Function = GX_DA_GENTLE;
constexpr f32 kMode3K0 = 0.8f, kMode3K1 = 0.0f, kMode3K2 = 2.0f;
constexpr f32 kMode3Angular[3] = {1.0f, 0.0f, 0.0f};
// Negative, so the light is placed opposite to the way its direction points: a view-space
// direction of (0, -1, 0) puts it at y = +3.4e15, far enough for its rays to count as parallel.
constexpr f32 kFarAway = -3.4028234e15f;
constexpr f32 kMinRange = 0.01f;

constexpr u32 kColour0 = 0, kAlpha0 = 2;   // the two channels the device uses

// The offset counts bytes from the start of the block, not floats.
f32 Float(const ELightBlock& block, u32 offset)
{
    f32 v;
    std::memcpy(&v, block.lights + offset, 4);
    return v;
}

void SetColour(u8 out[4], u8 r, u8 g, u8 b, u8 a) { out[0] = r, out[1] = g, out[2] = b, out[3] = a; }

} // namespace

// Picks one of three set-ups: shadow, unlit or lit. The lit one stores lights in view space, so
// the view matrix, its inverse transpose, the material and the light block must be current
// beforehand, and a later change of view needs another run.
void EGXDevice::UpdateLighting()
{
    EGXStateBlock& s = *mState;
    const u32 channelBits = 1u << (EGXStateBlock::kChannelBits + kColour0) | 1u << (EGXStateBlock::kChannelBits + kAlpha0);
    s.MarkLight(EGXStateBlock::kAmbientColor | EGXStateBlock::kMaterialColor | channelBits);
    // Tested first, so the shadow form wins when the lit bit is set as well.
    if (s.States & EGXStateBlock::kStateShadow) {
        // Flat black at half opacity. The material stages leave the blend alone in this form, so the factors
        // are set here: left as the last draw had them, an opaque draw before (the ground under the walls'
        // shadows) made every shadow solid black.
        s.Channels[kColour0] = s.Channels[kAlpha0] = {0, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_CLAMP, GX_AF_NONE};
        SetColour(s.ChannelAmbient, 0, 0, 0, 0);
        // With a black source only the background's share remains: 1 - 127/255, so a background
        // value of 200 ends near 100.
        SetColour(s.ChannelMaterial, 0, 0, 0, 127);
        s.BlendType = GX_BM_BLEND, s.BlendSrc = GX_BL_SRCALPHA, s.BlendDst = GX_BL_INVSRCALPHA;
        s.BlendLogicOp = GX_LO_CLEAR;
        s.States2 |= EGXStateBlock::kStates2Blend;
        // The blend fields are not covered by the light bits marked at the top.
        s.Mark(EGXStateBlock::kPixel);
        return;
    }
    if (!(s.States & EGXStateBlock::kStateLit)) {
        // Vertex colours pass through.
        s.Channels[kColour0] = s.Channels[kAlpha0] = {0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_CLAMP, GX_AF_NONE};
        SetColour(s.ChannelAmbient, 255, 255, 255, 255);
        SetColour(s.ChannelMaterial, 255, 255, 255, 255);
        return;
    }
    const f32* diffuse = mMaterialBlock;
    const f32* ambient = mMaterialBlock + 4;
    f32 a[3];
    for (u32 i = 0; i < 3; ++i)
        a[i] = kAmbientOverride ? kAmbientOverrideColour[i]
                                : Float(mLightBlock, 4 * i) * ambient[i] * kAmbientScale + kAmbientBias[i];
    SetColour(s.ChannelAmbient, EGXColourByte(a[0]), EGXColourByte(a[1]), EGXColourByte(a[2]), 255);
    // White, because colourOf already multiplies the diffuse colour into every light; putting it
    // here too would apply it twice.
    SetColour(s.ChannelMaterial, 255, 255, 255, 255);

    // Held to 0..4 for each kind, so both together fit the hardware's eight light objects and
    // directional records end at byte 112, where point records begin.
    const u32 directional = mLightBlock.count > 4 ? 4 : u32(mLightBlock.count < 0 ? 0 : mLightBlock.count);
    const u32 point = mLightBlock.secondCount > 4 ? 4 : u32(mLightBlock.secondCount < 0 ? 0 : mLightBlock.secondCount);
    auto colourOf = [&](u32 offset) {
        return GXColor{EGXColourByte(Float(mLightBlock, offset) * diffuse[0]), EGXColourByte(Float(mLightBlock, offset + 4) * diffuse[1]),
                       EGXColourByte(Float(mLightBlock, offset + 8) * diffuse[2]), 255};
    };
    // Both loops share k, so used slots have no gaps. Two directional lights and three point
    // lights, one of them with range 0, fill slots 0 to 3 and give mask 0x0F.
    u32 k = 0, mask = 0;
    for (u32 d = 0; d < directional; ++d) {
        const u32 base = 16 + 24 * d;
        const f32 dir[3] = {Float(mLightBlock, base + 12), Float(mLightBlock, base + 16), Float(mLightBlock, base + 20)};
        f32 v[3];
        for (u32 r = 0; r < 3; ++r)
            v[r] = mViewInverseTranspose[r][0] * dir[0] + mViewInverseTranspose[r][1] * dir[1] +
                   mViewInverseTranspose[r][2] * dir[2];
        const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero direction skips the division, which would give NaN, and leaves the light at the
        // view origin.
        if (length > 0.0f)
            for (f32& c : v)
                c /= length;
        GXLightObj& light = s.Lights[k];
        GXInitLightPos(&light, v[0] * kFarAway, v[1] * kFarAway, v[2] * kFarAway);
        GXInitLightColor(&light, colourOf(base));
        // The channel applies spot attenuation to every light in the mask; switching off both
        // angle and distance terms keeps this one at constant strength.
        GXInitLightSpot(&light, 0.0f, GX_SP_OFF);
        GXInitLightDistAttn(&light, 0.0f, 0.0f, GX_DA_OFF);
        s.MarkLight(1u << k);
        mask |= 1u << k;
        ++k;
    }
    for (u32 p = 0; p < point; ++p) {
        const u32 base = 112 + 32 * p;
        const f32 range = Float(mLightBlock, base + 12);
        // Skipped before a slot is taken; this also keeps the divisions by range below away from
        // zero.
        if (range < kMinRange)
            continue;
        const f32 pos[3] = {Float(mLightBlock, base), Float(mLightBlock, base + 4), Float(mLightBlock, base + 8)};
        f32 v[3];
        const GXMtx34& view = s.ViewMatrix;
        for (u32 r = 0; r < 3; ++r)
            v[r] = view[r][0] * pos[0] + view[r][1] * pos[1] + view[r][2] * pos[2] + view[r][3];
        GXLightObj& light = s.Lights[k];
        GXInitLightPos(&light, v[0], v[1], v[2]);
        GXInitLightDir(&light, 0.0f, 0.0f, 0.0f);
        GXInitLightColor(&light, colourOf(base + 16));
        GXInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
        switch (kAttenuationMode) {
        case 0: GXInitLightAttnK(&light, kMode0K0, range, 0.0f); break;
        case 1: GXInitLightAttnK(&light, kMode1K0, kMode1K1, 1.0f / (range * range)); break;
        case 2: GXInitLightDistAttn(&light, range, kMode2Brightness, kMode2Function); break;
        case 3:
            GXInitLightAttnA(&light, kMode3Angular[0], kMode3Angular[1], kMode3Angular[2]);
            // Strength is 1 / (0.8 + 2 (d / range)^2): 1.25 at the light, about 0.77 at half the
            // range and 0.36 at the full range, so the light does not end there.
            GXInitLightAttnK(&light, kMode3K0, kMode3K1 / range, kMode3K2 / (range * range));
            break;
        default: break;
        }
        s.MarkLight(1u << k);
        mask |= 1u << k;
        ++k;
    }
    // With an empty mask only the ambient colour remains. Vertex colours are not read in this
    // form.
    s.Channels[kColour0] = s.Channels[kAlpha0] = {1, GX_SRC_REG, GX_SRC_REG, mask, GX_DF_CLAMP, GX_AF_SPOT};
}
