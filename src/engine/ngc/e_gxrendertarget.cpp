// The console's render target (see e_gxrendertarget.h) and the graphics device's target selection.
#include "ngc/e_gxrendertarget.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_gxtexture.h"
#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "sdk_gxefb.h"
#include "sdk_memory.h"
#include "sdk_os.h"

namespace {

// The embedded frame buffer's size in pixels: a target must fit inside it.
constexpr u32 kEfbWidth = 640;
constexpr u32 kEfbHeight = 528;

// A texture's tiled texels (null when it holds none) and the bytes of its first level.
u8* Texels(ETexture* texture)
{
    // Null passes through at both steps, so callers may hand in a missing texture.
    EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    return image ? image->GetTexels() : nullptr;
}

u64 LevelBytes(ETexture* texture)
{
    EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    return image ? image->GetLayout().LevelBytes(0) : 0;
}

} // namespace

// The order matters: size check, texture, then the base class's Init, which is reached only once
// the texture exists. Each failure before it returns 0.
int ERenderTarget::Init(const u32* description)
{
    if (!description)
        return 0;
    const u32 width = description[0] & 0xFFFF, height = description[1] & 0xFFFF;
    // A target outside the EFB would copy pixels the EFB does not hold.
    if (s32(description[0]) < 1 || s32(description[1]) < 1 || description[0] > kEfbWidth ||
        description[1] > kEfbHeight) {
        OSReport("Render target %d x %d does not fit in the frame buffer\n", s32(description[0]),
                 s32(description[1]));
        return 0;
    }
    ETextureDesc desc;
    desc.flags = ETextureDesc::kTiled;
    desc.width = u16(width);
    desc.height = u16(height);
    desc.levelCount = 1;
    desc.format = 1;   // 32-bit colour
    desc.bitsPerTexel = 32;
    mTexture = gRenderer ? gRenderer->CreateTexture(&desc) : nullptr;
    if (!mTexture)
        return 0;
    // GXCopyTex writes main memory behind the processor's cache, so no cached line of the new
    // texture may be written back over a later copy.
    EGXTextureOf(mTexture)->FlushCache(true);
    return ERenderTargetBase::Init(description);
}

void ERenderTarget::SetClearColor(f32 r, f32 g, f32 b)
{
    mClearColor[0] = r;
    mClearColor[1] = g;
    mClearColor[2] = b;
}

void ERenderTarget::End()
{
    if (mTexture) {
        // All-zero patterns with both switches off copy the pixels unfiltered. This replaces the
        // display copy's filter, which SelectRenderTarget puts back when no target follows.
        const u8 samples[12][2] = {};
        const u8 taps[7] = {};
        GXSetCopyFilter(GX_FALSE, samples, GX_FALSE, taps);
        GXSetTexCopySrc(0, 0, u16(mWidth), u16(mHeight));
        const ETextureDesc& d = mTexture->GetDesc();
        GXSetTexCopyDst(d.width, d.height, GX_TF_RGBA8, GX_FALSE);
        // GX_TRUE clears the copied area of the EFB, so what is drawn next does not start on this
        // target's picture.
        GXCopyTex(Texels(mTexture), GX_TRUE);
        // The sync keeps later drawing behind the copy, the invalidation drops texels cached from
        // the old contents, and GXDrawDone waits, so that the pixels are in memory when End
        // returns.
        GXPixModeSync();
        GXInvalidateTexAll();
        GXDrawDone();
    }
    mActive = 0;
}

void ERenderTarget::ReadPixels(void* destination)
{
    if (!destination || !mTexture || mWidth < 1 || mHeight < 1)
        return;
    const u8* image = Texels(mTexture);
    u8*       out = static_cast<u8*>(destination);
    // Blocks are counted from the texture's width, rounded up, but only whole blocks are read: at
    // width 10 a row holds three blocks, two are converted, and the last two columns of the
    // destination stay untouched.
    const u32 width = u32(mWidth), blocksAcross = (u32(mTexture->GetDesc().width) + 3) / 4;
    for (u32 by = 0; by < u32(mHeight) / 4; ++by)
        for (u32 bx = 0; bx < width / 4; ++bx) {
            const u8* block = image + (by * blocksAcross + bx) * 64;
            for (u32 i = 0; i < 16; ++i) {
                const u32 x = bx * 4 + i % 4, y = by * 4 + i / 4;
                u8* p = out + (y * width + x) * 4;
                // Pixel i = 6 is column 2, row 1 of its block: alpha at byte 12, red at 13, green
                // at 44, blue at 45.
                p[0] = block[2 * i + 1];
                p[1] = block[32 + 2 * i];
                p[2] = block[32 + 2 * i + 1];
                p[3] = block[2 * i];
            }
        }
}

int ERenderTarget::CopyTo(ETexture* other)
{
    if (!other || !mTexture || !Texels(other))
        return 0;
    const u32 ownBits = mTexture->GetDesc().bitsPerTexel, otherBits = other->GetDesc().bitsPerTexel;
    // Equal depths copy the raw bytes without looking at size or format; the smaller of the two
    // levels sets the length.
    if (ownBits == otherBits) {
        other->BeginAccess(ETexture::kAccessWrite);
        u8* p = static_cast<u8*>(other->GetLevelPixels(0, nullptr, nullptr));
        const u64 size = LevelBytes(mTexture), room = LevelBytes(other);
        if (p)
            std::memcpy(p, Texels(mTexture), size_t(size < room ? size : room));
        other->EndAccess();
        return 1;
    }
    if (otherBits != 16 || ownBits != 32)
        return 0;
    other->LockPixels();
    other->BeginAccess(ETexture::kAccessWrite);
    u32 dPitch = 0, dRows = 0, sPitch = 0, sRows = 0;
    u8* d = static_cast<u8*>(other->GetLevelPixels(0, &dPitch, &dRows));
    mTexture->LockPixels();
    mTexture->BeginAccess(ETexture::kAccessRead);
    const u8* s = static_cast<const u8*>(mTexture->GetLevelPixels(0, &sPitch, &sRows));
    if (d && s) {
        // Rows are as long as each texture's pitch; only what both hold is converted.
        const ETextureDesc& own = mTexture->GetDesc();
        // Pitches are in bytes, so they are divided by 2 for the 16-bit rows and by 4 for the
        // 32-bit ones before being compared with widths.
        const u32 width = own.width < dPitch / 2 ? own.width : dPitch / 2;
        const u32 height = own.height < dRows ? own.height : dRows;
        for (u32 y = 0; y < height && y < sRows; ++y)
            for (u32 x = 0; x < width && x < sPitch / 4; ++x) {
                const u8* v8 = s + y * sPitch + x * 4;    // red, green, blue, alpha
                const u32 v = u32(v8[0]) << 24 | u32(v8[1]) << 16 | u32(v8[2]) << 8 | v8[3];
                // Any alpha but 0 sets the top bit; each colour keeps its upper five bits. Red
                // 255, green 128, blue 0, alpha 1 gives 0x8000 + 0x7C00 + 0x200 = 0xFE00.
                const u16 w = u16((v & 0xFF ? 0x8000u : 0u) | ((v >> 17) & 0x7C00) | ((v >> 14) & 0x3E0) |
                                  ((v >> 11) & 0x1F));
                u8* out = d + y * dPitch + x * 2;
                // High byte first, whatever the processor's own byte order.
                out[0] = u8(w >> 8);
                out[1] = u8(w);
            }
    }
    mTexture->EndAccess();
    mTexture->UnlockPixels();
    other->EndAccess();
    other->UnlockPixels();
    return 1;
}

// The pointer is cleared even without a renderer, so a second call does nothing, and End,
// ReadPixels and CopyTo then skip the texture.
void ERenderTarget::ReleaseTexture()
{
    if (mTexture && gRenderer)
        gRenderer->DestroyTexture(mTexture);
    mTexture = nullptr;
}

// ---- Selection on the graphics device -------------------------------------------------------------------

ERenderTargetBase* EGXDevice::sRenderTarget;

void EGXDevice::SetRenderTarget(const u8* cmd)
{
    // Bytes 4 to 7 of the command hold the target's address as a big-endian 32-bit value; zero
    // goes back to the screen.
    SelectRenderTarget(static_cast<ERenderTargetBase*>(FromAddr32(EBE::Read32(cmd + 4))));
}

void EGXDevice::SelectRenderTarget(ERenderTargetBase* target)
{
    EGXStateBlock& s = *mState;
    // The old target must be copied out before anything new is drawn, as all targets share the
    // EFB's top left corner. The pop matches the push made when it was selected, so the push below
    // saves the scene's state and not the old target's.
    if (sRenderTarget) {
        sRenderTarget->End();
        sRenderTarget = nullptr;
        mRenderTarget = nullptr;
        EGXStateBlock::PopPixelState(s);
    }
    if (!target) {
        // The display copy's filter again.
        GXSetCopyFilter(mRenderMode.aa, mRenderMode.sample_pattern, GX_TRUE, mRenderMode.vfilter);
        return;
    }
    sRenderTarget = target;
    mRenderTarget = target;
    target->Begin();
    EGXStateBlock::PushPixelState(s);
    // With depth off, drawing into the target neither tests nor changes the depth buffer.
    s.DepthEnable = 0;
    s.DepthUpdate = 0;
    s.DepthFunc = GX_ALWAYS;
    s.Mark(EGXStateBlock::kPixel);
    if (target->GetFlags() & ERenderTarget::kFlagClearOnSelect) {
        f32       rect[4] = {0.0f, 0.0f, f32(target->GetWidth()), f32(target->GetHeight())};
        const f32* c = target->GetClearColour();
        const f32 colour[4] = {c[0], c[1], c[2], 1.0f};
        ClearRect(rect, colour);
    }
}
