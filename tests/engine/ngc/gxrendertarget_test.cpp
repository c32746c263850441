// Render targets made by the console renderer, selected on the GX device, copied out of the EFB and read
// back; the texture's device access they use.
#include "gx_test_support.h"

#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "ngc/e_gxrendertarget.h"
#include "gx_texture_probe.h"

namespace gxrendertarget_test {

// Drives render targets through their life on the GX device: the renderer makes them, the device
// selects them, the EFB is filled by hand, and the result is read from the texture or through
// ReadPixels and CopyTo. Pixels leave the EFB only when the selection changes or is repeated, so a
// test selects, fills and selects again before it looks at any texel. Call counts since the last
// SubGxMark show which GX work a selection caused. The fixture keeps what Make and MakeTexture
// return and gives it back in TearDown.
class GxTarget : public GxStateFixture {
protected:
    ERenderTarget* Make(s32 w, s32 h, u32 flags = 3, f32 red = 0.0f)
    {
        // The fourth word carries the bits of a float, hence the memcpy after it: a plain
        // assignment of 1.0f would store the integer 1 instead of 0x3F800000. A negative size goes
        // in as a large unsigned word, -1 as 0xFFFFFFFF.
        u32 d[8] = {u32(w), u32(h), flags, 0, 0, 0, 1, 1};
        std::memcpy(&d[3], &red, 4);
        ERenderTargetBase* t = gRenderer->CreateRenderTarget(d);
        // A refused target comes back as null and is not kept, so TearDown has nothing to destroy
        // for it and the refusal test can call Make freely.
        if (t)
            mTargets.push_back(t);
        return static_cast<ERenderTarget*>(t);
    }
    ETexture* MakeTexture(u16 w, u16 h, u8 bits, u8 format)
    {
        ETextureDesc d;
        d.width = w, d.height = h, d.bitsPerTexel = bits, d.format = format, d.flags = ETextureDesc::kTiled;
        ETexture* t = gRenderer->CreateTexture(&d);
        if (t)
            mTextures.push_back(t);
        return t;
    }
    // Drawn into: the target selected, its pixels filled, the screen selected again (the copy).
    void Render(ERenderTarget* t, u32 argb)
    {
        // The target is still selected on return. Its texture receives the pixels only at the
        // caller's next SelectRenderTarget.
        device.SelectRenderTarget(t);
        SubGxFillEfb(0, 0, u32(t->GetWidth()), u32(t->GetHeight()), argb);
    }
    void TearDown() override
    {
        // The screen is selected first so that no target is current while it is being destroyed.
        // The base fixture goes last, after everything made through gRenderer has been handed
        // back.
        device.SelectRenderTarget(nullptr);
        for (ERenderTargetBase* t : mTargets)
            gRenderer->DestroyRenderTarget(t);
        for (ETexture* t : mTextures)
            gRenderer->DestroyTexture(t);
        GxStateFixture::TearDown();
    }
    // Targets TearDown will destroy. A test that destroys one itself must take it out of this list
    // first, or it would be destroyed twice.
    std::vector<ERenderTargetBase*> mTargets;
    std::vector<ETexture*>          mTextures;
};

TEST_F(GxTarget, TheRendererMakesAConsoleTargetWithA32BitTextureAndItsRectangle)
{
    ERenderTarget* t = Make(64, 32);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetTexture(), nullptr);
    EXPECT_EQ(t->GetTexture()->GetDesc().bitsPerTexel, 32);
    EXPECT_EQ(EGXTextureOf(t->GetTexture())->GetGxFormat(), u32(GX_TF_RGBA8));
    f32 rect[4];
    t->GetRect(rect, 0);
    EXPECT_FLOAT_EQ(rect[0], 0.0f);
    EXPECT_FLOAT_EQ(rect[1], 0.0f);
    // The far corner is inclusive: a width of 64 gives 63 and a height of 32 gives 31.
    EXPECT_FLOAT_EQ(rect[2], 63.0f);
    EXPECT_FLOAT_EQ(rect[3], 31.0f);
}

TEST_F(GxTarget, ATargetOutsideTheEfbIsRefused)
{
    const u32 targets = gRenderer->GetRenderTargetCount(), textures = gRenderer->GetTextureCount();
    // One past each limit (641 wide, 529 high), an empty width and a negative one. Both counts are
    // compared with those taken before the loop, because a refusal after the texture was made
    // could leak it.
    for (const auto& size : {std::pair<s32, s32>{641, 16}, {16, 529}, {0, 16}, {-1, 16}}) {
        EXPECT_EQ(Make(size.first, size.second), nullptr) << size.first << " x " << size.second;
        EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets);
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "no texture is left behind";
    }
    // The full 640 x 528 EFB is itself accepted, so both limits are inclusive.
    EXPECT_NE(Make(640, 528), nullptr);
}

TEST_F(GxTarget, SelectingATargetTwiceCopiesOnceAndClearsAgain)
{
    ERenderTarget* t = Make(8, 8, 3);
    ASSERT_NE(t, nullptr);
    SubGxMark();
    device.SelectRenderTarget(t);
    EXPECT_EQ(CountCalls("GXBegin"), 1u) << "flag bit 1: the rectangle is cleared";
    EXPECT_EQ(state.DepthEnable, 0);
    EXPECT_EQ(state.DepthFunc, u32(GX_ALWAYS));
    EXPECT_TRUE(t->IsActive());
    // Blue stands for a drawn picture, so the texel read below can only match if these pixels were
    // copied out.
    SubGxFillEfb(0, 0, 8, 8, 0xFF0000FFu);
    SubGxMark();
    // Selecting the current target again counts as leaving and re-entering it, which gives one
    // copy and one clearing draw.
    device.SelectRenderTarget(t);
    EXPECT_EQ(CountCalls("GXCopyTex"), 1u);
    EXPECT_EQ(CountCalls("GXBegin"), 1u);
    EXPECT_EQ(CountCalls("GXPixModeSync"), 1u);
    EXPECT_EQ(ProbeTexel(t->GetTexture(), 0, 7, 7), 0x0000FFFFu) << "blue, opaque";
    EXPECT_EQ(EGXStateBlock::GetPixelDepth(), 1u) << "one push a selection, popped by the next";

    // Without bit 1 nothing is cleared.
    t->SetFlags(1);
    SubGxMark();
    device.SelectRenderTarget(t);
    EXPECT_EQ(CountCalls("GXBegin"), 0u);
}

TEST_F(GxTarget, SelectingTheScreenRestoresTheModesCopyFilter)
{
    ERenderTarget* t = Make(8, 8);
    ASSERT_NE(t, nullptr);
    Draw();
    // Kept for comparison because selecting a target switches the depth test off; leaving must
    // bring back the scene's own value.
    const u32 depthEnable = state.DepthEnable;
    device.SelectRenderTarget(t);
    // The mark comes after the target is selected, so the trace holds only the calls made by
    // leaving it.
    SubGxMark();
    device.SelectRenderTarget(nullptr);
    const std::vector<std::string> calls = SubGxCallsSinceMark();
    std::vector<std::string> filters;
    // Collects the filter calls in the order sent. The order matters: the unfiltered setting has
    // to precede the copy, and the mode's filter has to be the last one standing.
    for (const std::string& c : calls)
        if (c.rfind("GXSetCopyFilter", 0) == 0)
            filters.push_back(c);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], "GXSetCopyFilter(0, 0, 0 0 0 0 0 0 0)") << "the copy runs unfiltered";
    const u8* v = device.mRenderMode.vfilter;
    char expected[96];
    // Built from the device's current mode rather than from fixed taps, so the check holds for
    // whichever mode the fixture starts in.
    std::snprintf(expected, sizeof expected, "GXSetCopyFilter(%u, 1, %u %u %u %u %u %u %u)", u32(device.mRenderMode.aa),
                  v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(filters[1], expected);
    EXPECT_EQ(state.DepthEnable, depthEnable);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(device.GetRenderTarget(), nullptr);
    EXPECT_EQ(EGXDevice::sRenderTarget, nullptr);

    // The screen again: only the filter.
    SubGxMark();
    device.SelectRenderTarget(nullptr);
    EXPECT_EQ(SubGxCallsSinceMark().size(), 1u);
}

TEST_F(GxTarget, ARecordedSelectionNamesTheTargetByItsAddress)
{
    ERenderTarget* t = Make(8, 8);
    ASSERT_NE(t, nullptr);
    // The last word of the command is the target's 32-bit address, and zero there means the
    // screen.
    device.SetRenderTarget(Cmd(0, 0, 0, ToAddr32(t)).data());
    EXPECT_EQ(EGXDevice::sRenderTarget, t);
    EXPECT_TRUE(t->IsActive());
    device.SetRenderTarget(Cmd(0, 0, 0, 0).data());
    EXPECT_EQ(EGXDevice::sRenderTarget, nullptr);
}

TEST_F(GxTarget, ReadPixelsConvertsOnlyWholeBlocks)
{
    // Six is deliberately not a multiple of four: only the block at columns 0 to 3 and rows 0 to 3
    // is whole.
    ERenderTarget* t = Make(6, 6);
    ASSERT_NE(t, nullptr);
    device.SelectRenderTarget(t);
    for (u32 y = 0; y < 6; ++y)
        for (u32 x = 0; x < 6; ++x)
            SubGxFillEfb(x, y, 1, 1, 0x80000000u | x << 16 | y << 8 | (x + y));
    device.SelectRenderTarget(nullptr);
    std::vector<u8> out(6 * 6 * 4, 0xAB);
    t->ReadPixels(out.data());
    const u8* p = &out[(3 * 6 + 2) * 4];   // (2, 3)
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[2], 5);
    EXPECT_EQ(p[3], 0x80);
    // These points have a column or row of 4 or more, outside the whole block, so they must still
    // hold the 0xAB the buffer was filled with.
    for (const auto& xy : {std::pair<u32, u32>{4, 0}, {5, 5}, {0, 4}})
        EXPECT_EQ(out[(xy.second * 6 + xy.first) * 4], 0xAB) << xy.first << ", " << xy.second;
}

TEST_F(GxTarget, CopyToConvertsIntoA16BitTextureAndRefusesOtherPairs)
{
    ERenderTarget* t = Make(4, 4);
    ASSERT_NE(t, nullptr);
    device.SelectRenderTarget(t);
    SubGxFillEfb(0, 0, 4, 4, 0x00000000u);   // transparent black
    SubGxFillEfb(0, 0, 1, 1, 0xFFFF0000u);   // opaque red
    SubGxFillEfb(1, 0, 1, 1, 0x01F80808u);   // barely visible, a little of each
    device.SelectRenderTarget(nullptr);

    ETexture* wide = MakeTexture(4, 4, 16, 130);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(t->CopyTo(wide), 1);
    // One alpha bit and five bits a channel: opaque red is 0x8000 | 31 << 10 = 0xFC00.
    EXPECT_EQ(ProbeTexel(wide, 0, 0, 0), 0xFC00u);
    EXPECT_EQ(ProbeTexel(wide, 0, 2, 2), 0u);
    // An alpha of 1 out of 255 is already enough to set the alpha bit, while 0xF8 becomes 31 and
    // each 0x08 becomes 1.
    EXPECT_EQ(ProbeTexel(wide, 0, 1, 0), 0x8000u | 0x1Fu << 10 | 1u << 5 | 1u);
    EXPECT_FALSE(ProbeIsLinear(wide));
    EXPECT_FALSE(ProbeIsLinear(t->GetTexture()));

    ETexture* indexed = MakeTexture(4, 4, 8, 132);
    ASSERT_NE(indexed, nullptr);
    // A copy of the bytes, not a pointer, since the refused copy is checked for leaving the
    // destination untouched.
    const std::vector<u8> before(ProbeTexels(indexed), ProbeTexels(indexed) + ProbeTexelBytes(indexed));
    EXPECT_EQ(t->CopyTo(indexed), 0);
    EXPECT_EQ(std::vector<u8>(ProbeTexels(indexed), ProbeTexels(indexed) + ProbeTexelBytes(indexed)),
              before);

    ETexture* same = MakeTexture(4, 4, 32, 1);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(t->CopyTo(same), 1);
    // At equal depth the channels keep all eight bits. The EFB value is ARGB and the probe's is
    // RGBA, so 0xFFFF0000 reads as 0xFF0000FF.
    EXPECT_EQ(ProbeTexel(same, 0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(ProbeTexel(same, 0, 1, 0), 0xF8080801u);
}

TEST_F(GxTarget, ACopyIntoASmallerTextureOfTheSameDepthStaysInsideIt)
{
    ERenderTarget* t = Make(16, 16);
    ASSERT_NE(t, nullptr);
    // The target's image is 16 x 16 x 4 = 1024 bytes and this one holds 64, so the copy has to be
    // bounded by the destination.
    ETexture* small = MakeTexture(4, 4, 32, 1);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(t->CopyTo(small), 1);   // the sanitizer tree shows a write past the 64-byte image
}

TEST_F(GxTarget, ALinearCopyWrittenThroughAccessReturnsToTheDeviceLayout)
{
    ETexture* t = MakeTexture(8, 4, 32, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ProbeTexelBytes(t), 8u * 4u * 4u);
    // Locking is what turns the tiled image into a linear one; row and pitch arithmetic on the
    // pixels is valid only between this call and UnlockPixels.
    t->LockPixels();
    ASSERT_TRUE(ProbeIsLinear(t));
    t->BeginAccess(ETexture::kAccessWrite);
    u32 pitch = 0, rows = 0;
    u8* p = static_cast<u8*>(t->GetLevelPixels(0, &pitch, &rows));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pitch, 32u);
    const u8 texel[4] = {0x11, 0x22, 0x33, 0x44};
    // Byte 2 x 32 + 5 x 4 = 84 of the linear image.
    std::memcpy(p + 2 * pitch + 5 * 4, texel, 4);   // (5, 2): the second tile
    t->EndAccess();
    t->UnlockPixels();
    EXPECT_FALSE(ProbeIsLinear(t));
    EXPECT_EQ(ProbeTexel(t, 0, 5, 2), 0x11223344u);
    // A 32-bit tile covers 4 x 4 texels in 64 bytes: 32 bytes of alpha and red pairs, then 32 of
    // green and blue pairs. Texel (5, 2) is (1, 2) in the second tile, pair 9, so its bytes lie at
    // 18 and 19 and from 32 + 18 = 50.
    const u8* tile = ProbeTexels(t) + 64;
    EXPECT_EQ(tile[(2 * 4 + 1) * 2], 0x44) << "alpha first in the tile's first half";
    EXPECT_EQ(tile[(2 * 4 + 1) * 2 + 1], 0x11);
    EXPECT_EQ(tile[32 + (2 * 4 + 1) * 2], 0x22);
}

} // namespace gxrendertarget_test

namespace gxrendertarget_test {

// A camera drawing into a target selects it on the GX device through the frame device; destroying the target
// while it is selected leaves the device on the screen first, so that nothing later leaves (or draws into) a
// target that is gone.
TEST_F(GxTarget, DestroyingTheTargetACameraSelectedPutsTheGxDeviceBackOnTheScreen)
{
    ERenderTarget* gone = Make(16, 16);
    ASSERT_NE(gone, nullptr);
    mTargets.pop_back();   // destroyed here, not by the fixture
    ECamera camera;
    camera.SetTarget(gone, 5);
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    camera.Apply(frame);
    gRenderer->ReleaseDevice(frame);
    ASSERT_EQ(EGXDevice::sRenderTarget, gone);
    ASSERT_EQ(gGXDevice->GetRenderTarget(), gone);
    // The camera outlives the target in this test, so it lets go of the pointer before the target
    // is destroyed.
    camera.SetTarget(nullptr, 0);

    gRenderer->DestroyRenderTarget(gone);
    EXPECT_EQ(EGXDevice::sRenderTarget, nullptr);
    EXPECT_EQ(gGXDevice->GetRenderTarget(), nullptr);

    // Another target is selected and left as usual: the gone one is not touched on the way.
    ERenderTarget* next = Make(8, 8);
    ASSERT_NE(next, nullptr);
    Render(next, 0xFF102030);
    // Leaving the target is what copies the filled pixels into its texture; ReadPixels before this
    // would not see them.
    gGXDevice->SelectRenderTarget(nullptr);
    std::vector<u8> out(8 * 8 * 4, 0);
    next->ReadPixels(out.data());
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[1], 0x20);
    EXPECT_EQ(out[2], 0x30);
}

} // namespace gxrendertarget_test
