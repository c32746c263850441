// Texture pixel operations: conversions between 32-bit colour and palettes, copies, halving with an alpha
// key, flipping, sepia, blending, the copy from a texture resource and what the converters refuse.
#include <gtest/gtest.h>

#include <set>

#include "image_texture_support.h"
#include "material/e_rtexture.h"
#include "material_test_support.h"
#include "resource/e_resourcesets.h"
#include "gx_texture_probe.h"

using namespace imagetest;

namespace texturepixels_test {

class TexturePixels : public ImageTest {};

std::vector<u32> Uniform(u32 count, u32 value) { return std::vector<u32>(count, value); }

TEST_F(TexturePixels, ThreeHundredColoursBecomeAtMost255PaletteEntriesNearTheirPixels)
{
    std::vector<u32> colours;
    // Each channel depends on i modulo 256, so pixels 256 to 299 repeat the colours of pixels 0 to
    // 43. That leaves 256 distinct colours, one more than 255 entries can hold, so at least two
    // must share an entry. Pixel 1, for example, is 0x255B01FF.
    for (u32 i = 0; i < 300; ++i)
        colours.push_back((i * 37 % 256) << 24 | (i * 91 % 256) << 16 | (i % 256) << 8 | 0xFF);
    ETexture* source = Make(20, 15, 32, colours);
    ETexture* target = Make(20, 15, 8, {}, {}, 256);
    ASSERT_EQ(ConvertRgbaToIndexed(source, target), 1);
    const std::vector<u32> indices = ReadTexels(target);
    const std::vector<u32> palette = ReadPalette(target);
    ASSERT_EQ(indices.size(), 300u);
    std::set<u32> used(indices.begin(), indices.end());
    EXPECT_LE(used.size(), 255u);
    // The lower bound catches a palette that collapsed to a handful of colours, which the upper
    // bound alone would let through.
    EXPECT_GT(used.size(), 16u);
    for (u32 i = 0; i < 300; ++i) {
        ASSERT_LT(indices[i], 255u);
        const u32 entry = palette[indices[i]];
        // The shifts 8, 16 and 24 visit the three colour channels. Alpha, in the lowest byte, is
        // left out.
        for (u32 shift = 8; shift <= 24; shift += 8) {
            const int d = int((entry >> shift) & 0xFF) - int((colours[i] >> shift) & 0xFF);
            // Squaring drops the sign, so each channel may be off by up to 60 either way.
            EXPECT_LE(d * d, 60 * 60) << "pixel " << i;
        }
    }
}

TEST_F(TexturePixels, OneColourGivesOneEntryAndAllIndicesZero)
{
    ETexture* source = Make(4, 4, 32, Uniform(16, 0x80402011u));
    // The target starts filled with 7, so the zeros expected afterwards must have been written by
    // the conversion.
    ETexture* target = Make(4, 4, 8, Uniform(16, 7), {}, 256);
    ASSERT_EQ(ConvertRgbaToIndexed(source, target), 1);
    EXPECT_EQ(ReadTexels(target), Uniform(16, 0));
    const u32 entry = ReadPalette(target)[0];
    EXPECT_NEAR(double(entry >> 24), 0x80, 1);
    EXPECT_NEAR(double((entry >> 16) & 0xFF), 0x40, 1);
    EXPECT_NEAR(double((entry >> 8) & 0xFF), 0x20, 1);
}

TEST_F(TexturePixels, IndexedToRgbaTakesEachTexelsPaletteColourAndZeroPastThePalette)
{
    // Three colours are given for a palette of four entries. Index 9 lies past all four and must
    // give 0 instead of reading beyond the palette.
    ETexture* source = Make(2, 2, 8, {0, 1, 2, 9}, {0x11223344u, 0x55667788u, 0x99AABBCCu}, 4);
    ETexture* target = Make(2, 2, 32, {});
    ASSERT_EQ(ConvertIndexedToRgba(source, target), 1);
    EXPECT_EQ(ReadTexels(target), (std::vector<u32>{0x11223344u, 0x55667788u, 0x99AABBCCu, 0}));
    // The device image holds the converted texels too.
    EXPECT_EQ(ProbeTexel(target, 0, 1, 0), 0x55667788u);
}

TEST_F(TexturePixels, CopiesTakeRowsAndThePalette)
{
    ETexture* a = Make(2, 2, 32, {1, 2, 3, 4});
    ETexture* b = Make(4, 3, 32, Uniform(12, 9));
    ASSERT_EQ(CopyRgbaToRgba(a, b), 1);
    // The 2 x 2 source lands in the top left corner, each row at the start of a destination row.
    // The 9s to the right and below show that nothing outside the copied area is written.
    EXPECT_EQ(ReadTexels(b), (std::vector<u32>{1, 2, 9, 9, 3, 4, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(CopyRgbaToRgba(b, a), 0) << "a destination smaller than the source";

    ETexture* c = Make(2, 2, 8, {3, 2, 1, 0}, {0xA, 0xB, 0xC, 0xD});
    ETexture* d = Make(2, 2, 8, {}, {}, 4);
    ASSERT_EQ(CopyIndexedToIndexed(c, d), 1);
    EXPECT_EQ(ReadTexels(d), (std::vector<u32>{3, 2, 1, 0}));
    EXPECT_EQ(ReadPalette(d), (std::vector<u32>{0xA, 0xB, 0xC, 0xD}));
    ETexture* small = Make(2, 2, 8, {}, {}, 2);
    EXPECT_EQ(CopyIndexedToIndexed(c, small), 0) << "no room for the palette";
}

TEST_F(TexturePixels, ConvertersRefuseAndLeaveTheDestinationUntouched)
{
    // Each refused call breaks a condition on null, size or texel width. The destinations carry
    // the known fills 5 and 6, so the reads further down would show any write made before a
    // refusal.
    ETexture* rgba = Make(2, 2, 32, {1, 2, 3, 4});
    ETexture* other = Make(2, 2, 32, Uniform(4, 5));
    ETexture* wide = Make(4, 2, 8, Uniform(8, 6), {}, 256);
    ETexture* indexed = Make(2, 2, 8, Uniform(4, 6), {}, 256);
    ETexture* half = Make(1, 1, 32, {7});
    EXPECT_EQ(ConvertRgbaToIndexed(nullptr, indexed), 0);
    EXPECT_EQ(ConvertRgbaToIndexed(rgba, nullptr), 0);
    EXPECT_EQ(ConvertRgbaToIndexed(rgba, wide), 0) << "sizes differ";
    EXPECT_EQ(ConvertRgbaToIndexed(indexed, indexed), 0) << "pixel sizes";
    EXPECT_EQ(ConvertIndexedToRgba(rgba, other), 0) << "pixel sizes";
    EXPECT_EQ(DownsampleRgba2x(rgba, other, 32, 0), 0) << "not twice the size";
    EXPECT_EQ(DownsampleRgba2x(rgba, indexed, 32, 0), 0) << "pixel sizes";
    EXPECT_EQ(ReadTexels(other), Uniform(4, 5));
    EXPECT_EQ(ReadTexels(wide), Uniform(8, 6));
    EXPECT_EQ(ReadTexels(indexed), Uniform(4, 6));
    // The same source is accepted once the target is exactly half as wide and high, so the
    // refusals above were due to the targets.
    EXPECT_EQ(DownsampleRgba2x(rgba, half, 32, 0), 1);
}

TEST_F(TexturePixels, HalvingAveragesEachQuadrantAndKeysLowAlpha)
{
    // Quadrants: four equal opaque; three opaque and one clear (alpha 191 stays); alphas averaging 31
    // (replaced at t = 32); alphas averaging exactly 32 (kept).
    const u32 o = 0x804020FFu, c = 0x80402000u;
    // The third quadrant's alphas are 31 + 32 + 32 + 31 = 126, and 126 >> 2 = 31. The shift
    // truncates; rounding 31.5 up to 32 would keep the pixel instead of keying it.
    const std::vector<u32> s = {
        o, o, o, o,
        o, o, o, c,
        0x1010101Fu, 0x10101020u, 0x202020FFu, 0x20202001u,
        0x10101020u, 0x1010101Fu, 0x20202000u, 0x20202000u,
    };
    ETexture* source = Make(4, 4, 32, s);
    ETexture* target = Make(2, 2, 32, {});
    ASSERT_EQ(DownsampleRgba2x(source, target, 32, 0xDEADBE00u), 1);
    const std::vector<u32> d = ReadTexels(target);
    EXPECT_EQ(d[0], o);
    EXPECT_EQ(d[1], 0x804020BFu) << "alpha (3 x 255 + 0) >> 2 = 191";
    // The key replaces the whole pixel, so the averaged colour 0x101010 is lost along with its
    // alpha.
    EXPECT_EQ(d[2], 0xDEADBE00u) << "averaged alpha 31 is below 32";
    EXPECT_EQ(d[3], 0x20202040u) << "averaged alpha (255 + 1) >> 2 = 64";
}

TEST_F(TexturePixels, FlippingExchangesRowsAndLeavesASingleRow)
{
    // With an odd number of rows the middle one has no partner and stays; the four-row texture
    // below has two full pairs to exchange.
    ETexture* three = Make(2, 3, 32, {1, 2, 3, 4, 5, 6});
    FlipTextureVertically(three);
    EXPECT_EQ(ReadTexels(three), (std::vector<u32>{5, 6, 3, 4, 1, 2}));
    ETexture* four = Make(1, 4, 8, {1, 2, 3, 4}, {}, 4);
    FlipTextureVertically(four);
    EXPECT_EQ(ReadTexels(four), (std::vector<u32>{4, 3, 2, 1}));
    ETexture* one = Make(3, 1, 32, {7, 8, 9});
    FlipTextureVertically(one);
    EXPECT_EQ(ReadTexels(one), (std::vector<u32>{7, 8, 9}));
    // A null texture must be accepted and ignored; the test passes if this call returns.
    FlipTextureVertically(nullptr);
}

TEST_F(TexturePixels, SepiaTintsByLuminanceAndKeepsAlpha)
{
    // Y: black 0, white 255 (-> 255, 241, 199); (100, 150, 200): trunc(29.9 + 88.05 + 22.8) = 140;
    // (220, 200, 180): trunc(65.78 + 117.4 + 20.52) = 203.
    ETexture* t = Make(4, 1, 32, {0x00000011u, 0xFFFFFF22u, 0x6496C833u, 0xDCC8B444u});
    TintTextureSepia(t);
    // The expected channels are Y + 49, Y - 14 and Y - 56, held within 0 to 255. Y = 140 gives
    // 189, 126, 84 or 0xBD7E54; black gives 49, 0, 0, and white stops at 255 in red.
    EXPECT_EQ(ReadTexels(t), (std::vector<u32>{0x31000011u, 0xFFF1C722u, 0xBD7E5433u, 0xFCBD9344u}));
    ETexture* indexed = Make(2, 1, 8, {1, 2}, {}, 4);
    TintTextureSepia(indexed);
    EXPECT_EQ(ReadTexels(indexed), (std::vector<u32>{1, 2})) << "only 32-bit textures are tinted";
}

TEST_F(TexturePixels, BlendingMixesByTheOverColoursAlpha)
{
    // Alpha 0 and 255 return one input unchanged, its alpha included. In between, the result is
    // opaque whether the colour below had alpha 255 or 0. With alpha 128 the channel 0x80 over
    // black becomes 128 x 128 / 255 = 64, or 0x40.
    struct Case {
        u32 under, over, expected;
    } cases[] = {
        {0x11223344u, 0xFFFFFF00u, 0x11223344u},     // alpha 0: under, alpha included
        {0x11223344u, 0xA0B0C0FFu, 0xA0B0C0FFu},     // alpha 255: over
        {0x000000FFu, 0xFF804080u, 0x80402000u | 0xFF},   // 128 x c / 255 over black
        {0xFFFFFF00u, 0x00000080u, 0x7F7F7FFFu},     // (127 x 255) / 255 = 127
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendRgbaOver(c.under, c.over), c.expected) << std::hex << c.under << " " << c.over;
}

TEST_F(TexturePixels, PixelLockedTexturesAreMadeLinearForTheOperationAndBackAfter)
{
    ETexture* t = Make(4, 4, 32, {}, {}, 0, ETextureDesc::kTiled);
    {
        // The inner block matters: the access ends when this object is destroyed, and the checks
        // after the block need the lock to be gone.
        ETexturePixels pixels;
        ASSERT_TRUE(pixels.Begin(t, ETexture::kAccessWrite));
        EXPECT_TRUE(ProbeIsLinear(t));
        EBE::Write32(pixels.Row(0), 0x01020304u);
        // Byte 12 of row 3 is texel 3 at four bytes each. With opposite corners marked, the flip
        // must move (0, 0) to (0, 3) and (3, 3) to (3, 0).
        EBE::Write32(pixels.Row(3) + 12, 0x0A0B0C0Du);
    }
    EXPECT_FALSE(ProbeIsLinear(t)) << "the lock this access took is given back";
    EXPECT_EQ(ProbeTexel(t, 0, 0, 0), 0x01020304u);
    FlipTextureVertically(t);
    EXPECT_EQ(ProbeTexel(t, 0, 0, 3), 0x01020304u);
    EXPECT_EQ(ProbeTexel(t, 0, 3, 0), 0x0A0B0C0Du);
    // A texture made linear by someone else stays so.
    t->LockPixels();
    // A result of 0 says that no new lock was taken, as the texture was linear already. An
    // operation then has nothing to give back, so the flip below must leave the test's own lock in
    // place.
    EXPECT_EQ(ELockTexturePixels(t), 0);
    FlipTextureVertically(t);
    EXPECT_TRUE(ProbeIsLinear(t));
    t->UnlockPixels();
}

class ResourceCopy : public mattest::MaterialTest {};

TEST_F(ResourceCopy, TheTextureOfAResourceIsCopiedButNeverIntoItself)
{
    ERTexture* resource = AddTexture(0x5151);
    ETexture* own = resource->GetPlatformTexture();
    ASSERT_NE(own, nullptr);
    const std::vector<u32> before = ReadTexels(own);
    // Source and destination are the same platform texture here, which is refused, and the texels
    // must stay as they were.
    EXPECT_EQ(CopyTextureFromResource(0x5151, own), 0);
    EXPECT_EQ(ReadTexels(own), before);

    ETexture* target = imagetest::MakeTexture(4, 4, 32, {});
    EXPECT_EQ(CopyTextureFromResource(0x5151, target), 1);
    EXPECT_EQ(ReadTexels(target), before);
    ETexture* indexed = imagetest::MakeTexture(4, 4, 8, {}, {}, 256);
    EXPECT_EQ(CopyTextureFromResource(0x5151, indexed), 1) << "32 into 8 bits converts";
    EXPECT_EQ(CopyTextureFromResource(0x5152, target), 0) << "no such resource";
    EXPECT_EQ(CopyTextureFromResource(0x5151, nullptr), 0);
    // These two were created directly and belong to no resource, so they are destroyed by hand.
    // The resource's own texture is left to the release.
    gRenderer->DestroyTexture(target);
    gRenderer->DestroyTexture(indexed);
    resource->Release();
}

} // namespace texturepixels_test
