// The GX device's state operations: viewport and scissor, matrices, the render-state bits, depth, alpha test
// and blend, lights and material, textures, stage options and the application of a shader pass.
//
// Each operation takes the command record of its opcode (render-command layout: bytes 1 to 3, then a word
// or a console address at byte 4) and writes the state shadow with its dirty bits, or sets mLightingDirty so
// that the next draw first reruns the light and material-stage set-up. Only SetBlendMode's write masks and
// InvalidateTextureCache reach the hardware at once. Application thread only.
#include "ngc/e_gxdevice.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_gxtexture.h"
#include "sdk_memory.h"
#include "sdk_os.h"

namespace {

// Engine compare codes to GX compare functions; the two tables differ at codes 2 and 3.
constexpr u32 kDepthCompare[7] = {GX_NEVER, GX_ALWAYS, GX_LEQUAL, GX_LESS, GX_EQUAL, GX_GEQUAL, GX_GREATER};
constexpr u32 kAlphaCompare[8] = {GX_NEVER, GX_ALWAYS, GX_LESS, GX_LEQUAL, GX_EQUAL, GX_GEQUAL, GX_GREATER, GX_NEQUAL};

constexpr u32 kIdentityIndexFirst = 248;    // palette indices 248..253 name no stored matrix
constexpr u32 kIdentityIndex = 254;         // 254 and 255: the identity
constexpr u32 kMaxLightsOfAKind = 4;

const void* Block(const u8* cmd) { return cmd ? FromAddr32(EBE::Read32(cmd + 4)) : nullptr; }

f32 BlockFloat(const void* block, u32 index)
{
    f32 v;
    std::memcpy(&v, static_cast<const u8*>(block) + 4 * index, 4);
    return v;
}

// The GX form of an engine matrix: row r is column r of the row-vector matrix (translation in column 3).
void ToGx(const f32* m, GXMtx34 out)
{
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 4; ++c)
            out[r][c] = m[4 * c + r];
}

// The display offset the player chose for the screen's position (the renderer's camera offsets, -25..25
// pixels on each axis): the whole picture moves with it, every viewport and scissor by the same pixels.
f32 DisplayOffset(int axis) { return gRenderer ? f32(gRenderer->GetCameraOffset(axis)) : 0.0f; }

// Truncation to an integer, values of 2^31 and above wrapping as unsigned.
u32 Truncate(f32 v) { return v >= 2147483648.0f ? u32(s64(v)) : u32(s32(v)); }

void ScaleColour(u8* block, u32 offset, f32 factor)
{
    for (u32 i = 0; i < 3; ++i) {
        f32 c;
        std::memcpy(&c, block + offset + 4 * i, 4);
        c *= factor;
        std::memcpy(block + offset + 4 * i, &c, 4);
    }
}

} // namespace

// ---- Viewport and scissor ------------------------------------------------------------------------------------

void EGXDevice::SetViewport(const u8* cmd)
{
    const void* s = Block(cmd);
    if (!s)
        return;
    const f32 sx = BlockFloat(s, 0), sy = BlockFloat(s, 1), ox = BlockFloat(s, 4), oy = BlockFloat(s, 5);
    const f32 v[6] = {ox - sx + DisplayOffset(0), oy + sy + DisplayOffset(1), 2.0f * sx, -2.0f * sy, 0.0f, 1.0f};
    std::memcpy(mState->Viewport, v, sizeof v);
    mState->Mark(EGXStateBlock::kViewport);
}

void EGXDevice::SetScissor(const u8* cmd)
{
    const void* s = Block(cmd);
    if (!s)
        return;
    f32 left = BlockFloat(s, 0), top = BlockFloat(s, 1);
    f32 w = BlockFloat(s, 2) - left + 2.0f, h = BlockFloat(s, 3) - top + 2.0f;
    // Moved with the display offset; a part pushed past the frame's top or left edge is cut off.
    left += DisplayOffset(0);
    top += DisplayOffset(1);
    if (left < 0.0f) {
        w += left;
        left = 0.0f;
    }
    if (top < 0.0f) {
        h += top;
        top = 0.0f;
    }
    u32* out = mState->Scissor;
    out[0] = Truncate(left);
    out[1] = Truncate(top);
    out[2] = w <= 0.0f || h <= 0.0f ? 0 : Truncate(w);
    out[3] = w <= 0.0f || h <= 0.0f ? 0 : Truncate(h);
    mState->Mark(EGXStateBlock::kScissor);
}

// ---- Matrices ------------------------------------------------------------------------------------------------

void EGXDevice::SetMatrixPalette(const u8* cmd)
{
    u32 count = cmd[1];
    if (count > kPaletteCapacity) {
        OSReport("GX device: palette of %u matrices cut to %u\n", count, kPaletteCapacity);
        count = kPaletteCapacity;
    }
    mPaletteCount = count;
    if (const void* matrices = Block(cmd); matrices && count)
        std::memcpy(static_cast<void*>(mPalette), matrices, count * sizeof(EMatrix4));
    mLightingDirty = 1;
}

void EGXDevice::SetMatrixIndex(u32 slot, u32 index)
{
    slot &= 3;
    if (index >= kIdentityIndexFirst) {
        if (index < kIdentityIndex)
            OSReport("GX device: palette index %u names no matrix; the identity is used\n", index);
        EGXStateBlock::Identity(mSkinMatrix[slot]);
    } else {
        ToGx(mPalette[index].m, mSkinMatrix[slot]);   // an index beyond the count keeps what the palette holds
    }
    std::memcpy(mState->ModelMatrices[slot], mSkinMatrix[slot], sizeof(GXMtx34));
    mState->Mark(EGXStateBlock::kModelMatrices);
    mLightingDirty = 1;
}

void EGXDevice::SetMatrixIndices(const u8* cmd)
{
    for (u32 s = 0; s < 4; ++s)
        SetMatrixIndex(s, cmd[4 + s]);
}

void EGXDevice::SetViewMatrix(const u8* cmd)
{
    const void* m = Block(cmd);
    if (!m)
        return;
    f32 values[16];
    std::memcpy(values, m, sizeof values);
    ToGx(values, mState->ViewMatrix);
    EGXStateBlock::InverseTranspose(mState->ViewMatrix, mViewInverseTranspose);
    mState->Mark(EGXStateBlock::kViewMatrix);
    mLightingDirty = 1;
}

void EGXDevice::SetProjectionMatrix(const u8* cmd)
{
    const void* m = Block(cmd);
    if (!m)
        return;
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            mProjections[2][r][c] = BlockFloat(m, 4 * c + r);
    mState->ProjectionKind = 2;
    mState->Mark(EGXStateBlock::kProjection);
    mLightingDirty = 1;
}

void EGXDevice::SetCameraMatrix(const u8* cmd)
{
    if (const void* m = Block(cmd))
        std::memcpy(mCameraMatrix.m, m, sizeof mCameraMatrix.m);
}

void EGXDevice::SetOpacity(f32 value)
{
    mOpacity = value;
    mLightingDirty = 1;
}

// ---- Render-state bits ---------------------------------------------------------------------------------------

namespace {

// The cull mode the state bits ask for: bit 4 culls back faces, bit 2 front faces. Every operation on the bits
// derives it the same way: the original EnableStates read bit 4 as front, so a model that enabled back-face
// culling showed only its back faces, and the mode flipped back at the next DisableStates of any other bit.
u32 CullFrom(u32 states)
{
    return states & EGXStateBlock::kStateCullBack    ? GX_CULL_BACK
           : states & EGXStateBlock::kStateCullFront ? GX_CULL_FRONT
                                                     : GX_CULL_NONE;
}

} // namespace

void EGXDevice::EnableStates(const u8* cmd)
{
    mState->States |= EBE::Read32(cmd + 4);
    mState->Dirty |= EGXStateBlock::kChanged;
    mState->CullMode = CullFrom(mState->States);
    mLightingDirty = 1;
}

void EGXDevice::DisableStates(const u8* cmd)
{
    mState->States &= EBE::Read32(cmd + 4);   // the recorder stores the complement of the mask
    mState->Dirty |= EGXStateBlock::kChanged;
    mState->CullMode = CullFrom(mState->States);
    mLightingDirty = 1;
}

void EGXDevice::SetStates(const u8* cmd)
{
    mState->States = EBE::Read32(cmd + 4);
    mState->Dirty |= EGXStateBlock::kChanged;
    mState->CullMode = CullFrom(mState->States);
    mLightingDirty = 1;
}

void EGXDevice::EnableStates2(const u8* cmd)
{
    mState->States2 |= EBE::Read32(cmd + 4);
    mState->Mark(EGXStateBlock::kPixel);
}

void EGXDevice::DisableStates2(const u8* cmd)
{
    mState->States2 &= EBE::Read32(cmd + 4);
    mState->Mark(EGXStateBlock::kPixel);
}

void EGXDevice::SetStates2(const u8* cmd)
{
    mState->States2 = EBE::Read32(cmd + 4);
    mState->Mark(EGXStateBlock::kPixel);
}

void EGXDevice::PushState() { EGXStateBlock::PushPixelState(*mState); }
void EGXDevice::PopState() { EGXStateBlock::PopPixelState(*mState); }

// ---- Depth, alpha and blend ------------------------------------------------------------------------------------

void EGXDevice::SetDepthState(const u8* cmd)
{
    std::memcpy(mDepthCmd, cmd + 1, 3);
    mState->DepthEnable = cmd[1] != 0;
    if (cmd[2] < 7)
        mState->DepthFunc = kDepthCompare[cmd[2]];
    mState->DepthUpdate = cmd[3] == 0;
    mState->Mark(EGXStateBlock::kPixel);
}

void EGXDevice::SetAlphaTest(const u8* cmd)
{
    EGXStateBlock& s = *mState;
    if (cmd[1]) {
        s.AlphaComp0 = kAlphaCompare[cmd[2] & 7];
        s.AlphaRef0 = cmd[3];
        s.AlphaOp = GX_AOP_AND;
        s.DepthBeforeTexture = 0;
    } else {
        s.AlphaComp0 = GX_ALWAYS;
        s.AlphaRef0 = 0;
        s.AlphaOp = GX_AOP_OR;
        s.DepthBeforeTexture = 1;
    }
    s.AlphaComp1 = GX_ALWAYS;
    s.AlphaRef1 = 0;
    s.Mark(EGXStateBlock::kPixel);
}

void EGXDevice::SetBlendMode(const u8* cmd)
{
    if (mLightingDirty)
        FlushLighting();
    const u8 mask = cmd[1];
    if (mask <= 2) {
        GXSetColorUpdate(mask != 2);
        GXSetAlphaUpdate(mask != 1);
        GXSetDstAlpha(GX_TRUE, cmd[3] == 1 ? 64 : 0);
    }
    EGXStateBlock& s = *mState;
    switch (cmd[2]) {
    case 0: s.BlendSrc = GX_BL_ONE, s.BlendDst = GX_BL_ZERO; break;
    case 1: s.BlendSrc = GX_BL_INVDSTALPHA, s.BlendDst = GX_BL_DSTALPHA; break;
    case 2: s.BlendSrc = GX_BL_DSTALPHA, s.BlendDst = GX_BL_INVDSTALPHA; break;
    default: return;
    }
    s.BlendType = GX_BM_BLEND;
    s.BlendLogicOp = GX_LO_CLEAR;
    s.Mark(EGXStateBlock::kPixel);
}

// ---- Lights and material ----------------------------------------------------------------------------------------

void EGXDevice::SetLights(const u8* cmd)
{
    u32 directional = cmd[1], point = cmd[2];
    if (directional > kMaxLightsOfAKind || point > kMaxLightsOfAKind) {
        OSReport("GX device: light counts %u and %u cut to 4\n", directional, point);
        directional = directional > kMaxLightsOfAKind ? kMaxLightsOfAKind : directional;
        point = point > kMaxLightsOfAKind ? kMaxLightsOfAKind : point;
    }
    u8* block = reinterpret_cast<u8*>(&mLightBlock);
    if (const void* lights = Block(cmd)) {
        std::memcpy(block, lights, sizeof mLightBlock);
        ScaleColour(block, 0, 0.5f);
        for (u32 i = 0; i < directional; ++i)
            ScaleColour(block, 16 + 24 * i, 0.5f);
        for (u32 i = 0; i < point; ++i)
            ScaleColour(block, 112 + 32 * i + 16, 0.5f);
    } else {
        ScaleColour(block, 0, 0.0f);
    }
    mLightBlock.count = s32(directional);
    mLightBlock.secondCount = s32(point);
    mLightingDirty = 1;
}

void EGXDevice::SetMaterial(const u8* cmd)
{
    if (const void* material = Block(cmd))
        std::memcpy(mMaterialBlock, material, sizeof mMaterialBlock);
    mLightingDirty = 1;
}

void EGXDevice::FlushLighting()
{
    UpdateLighting();
    UpdateMaterialStages();
    mLightingDirty = 0;
}

// ---- Textures and stages -----------------------------------------------------------------------------------------

void EGXDevice::SetTexture(ETexture* texture, u32 stage)
{
    if (stage > 1)
        return;
    if (ETexture* bound = mStageTexture[stage])
        bound->ReleaseUse();
    if (texture && !mStageTexture[stage])
        ++mTextureUseCount;
    else if (!texture && mStageTexture[stage] && mTextureUseCount)
        --mTextureUseCount;
    mStageTexture[stage] = texture;
    if (!texture)
        return;
    u32 first = 0;
    for (u32 s = 0; s < stage; ++s)
        first += mStageTexture[s] ? EGXTextureOf(mStageTexture[s])->GetMapCount() : 0;
    texture->AddUse();
    EGXTextureOf(texture)->Apply(first);
}

void EGXDevice::SetTexture(const u8* cmd)
{
    if (cmd[1] > 1)
        return;
    SetTexture(static_cast<ETexture*>(const_cast<void*>(Block(cmd))), cmd[1]);
    mLightingDirty = 1;
}

void EGXDevice::SetStageOption(const u8* cmd)
{
    const u16 stage = EBE::Read16(cmd + 2);
    if (stage > 1)
        return;
    mStages[stage].textureColourOnly = u8(EBE::Read32(cmd + 4));
    mLightingDirty = 1;
}

void EGXDevice::SetBlendEquation(const u8* cmd)
{
    const u32 w = EBE::Read32(cmd + 4);
    for (u32 i = 0; i < 4; ++i)
        mStages[0].BlendEquation[i] = u8((w >> (2 * i)) & 3);
    mStages[0].BlendFix = u8(w >> 8);
    mLightingDirty = 1;
}

void EGXDevice::InvalidateTextureCache() { GXInvalidateTexAll(); }

// ---- Shader passes ----------------------------------------------------------------------------------------------

void EGXDevice::ApplyPass(const EShaderPass* pass, s32 index)
{
    if (!pass || !pass->IsAlive())
        return;
    EGXStateBlock& s = *mState;
    if (pass->MaterialFlags & EMaterialState::kLit) {
        std::memcpy(mMaterialBlock, pass->DiffuseColor, 4 * sizeof(f32));
        std::memcpy(mMaterialBlock + 4, pass->AmbientColor, 4 * sizeof(f32));
        std::memcpy(mMaterialBlock + 8, pass->ThirdColor, 3 * sizeof(f32));
        mMaterialBlock[11] = pass->ColorParam;
        s.States |= EGXStateBlock::kStateLit;
    } else {
        s.States &= ~EGXStateBlock::kStateLit;
    }
    mStageCount = u16(pass->StagesInUse());
    for (u32 i = 0; i < mStageCount; ++i)
        mStages[i] = pass->Stages[i];
    const EShaderStage& first = pass->Stages[0];
    s.States2 = first.BlendFlags;
    s.DepthEnable = (first.StateFlags & EShaderStage::kDepthTest) != 0;
    s.DepthUpdate = (first.StateFlags & EShaderStage::kDepthWrite) != 0;
    s.DepthFunc = GX_LEQUAL;
    if (first.StateFlags & EShaderStage::kAlphaTest) {
        u32 reference = u32(s32(first.AlphaTestThreshold * 255.0f)) & 255;
        if (first.AlphaTestThreshold > 0.0f && reference == 0)
            reference = 1;
        s.AlphaComp0 = GX_GEQUAL, s.AlphaRef0 = u8(reference), s.AlphaOp = GX_AOP_AND;
        s.DepthBeforeTexture = 0;
    } else {
        s.AlphaComp0 = GX_ALWAYS, s.AlphaRef0 = 0, s.AlphaOp = GX_AOP_OR;
        s.DepthBeforeTexture = 1;
    }
    s.AlphaComp1 = GX_ALWAYS, s.AlphaRef1 = 0;
    s.Mark(EGXStateBlock::kPixel);
    for (u32 i = 0; i < 2; ++i)
        pass->BuildStageMatrix(i, false, mStageMatrices[i]);
    mTintColor = index != -1 && pass->UsesIndexTable() ? s32(pass->GetIndexEntry(u32(index))) : -1;
    mLightingDirty = 1;
}
