// Textures for the image-tool tests: made by the renderer, their level-0 texels written and read as
// values (32-bit colour 0xRRGGBBAA, 16-bit pixels, 8-bit indices) through the texture's pixel access.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "heap_test_support.h"
#include "material/e_texturepixels.h"

namespace imagetest {

// A texture of `bits` (32: format 1; 16: format 1 at 16 bits, as the filters make; 8: format 132 with
// `entries` 32-bit palette entries), its texels set to `texels` (row after row) and the palette to
// `palette`.
inline ETexture* MakeTexture(u32 width, u32 height, u32 bits, const std::vector<u32>& texels,
                             const std::vector<u32>& palette = {}, u32 entries = 0, u32 flags = 0, u8 format = 0)
{
    // The caller gets the finished texture, or null with a failed expectation when the renderer
    // makes none, and has to destroy it itself; ImageTest::Make does both jobs for a test.
    ETextureDesc desc;
    desc.width = u16(width);
    desc.height = u16(height);
    desc.bitsPerTexel = u8(bits);
    desc.flags = flags;
    // A zero `format` picks the default for the depth: 132 for 8 bits, 130 for 16 and 1 for
    // anything else.
    desc.format = format ? format : bits == 8 ? u8(132) : bits == 16 ? u8(130) : u8(1);
    if (bits == 8) {
        desc.hasPalette = 1;
        desc.paletteBits = 32;
        // Zero `entries` means as many as `palette` holds; a larger count leaves the entries past
        // the given colours unwritten.
        desc.paletteEntries = u16(entries ? entries : palette.size());
    }
    ETexture* texture = gRenderer->CreateTexture(&desc);
    EXPECT_NE(texture, nullptr);
    if (!texture)
        return nullptr;
    ETexturePixels pixels;
    EXPECT_TRUE(pixels.Begin(texture, ETexture::kAccessWrite));
    // Both loops also stop at the end of `texels`, so a short list fills only the first texels and
    // an empty one writes nothing. With width 4 and 6 texels, row 1 stops after x = 1.
    for (u32 y = 0; y < height && y * width < texels.size(); ++y)
        for (u32 x = 0; x < width && y * width + x < texels.size(); ++x) {
            u8* at = pixels.Row(y);
            const u32 v = texels[y * width + x];
            if (bits == 32)
                EBE::Write32(at + x * 4, v);
            else if (bits == 16)
                EBE::Write16(at + x * 2, u16(v));
            else
                at[x] = u8(v);
        }
    for (u32 i = 0; i < palette.size() && pixels.Palette(); ++i)
        EBE::Write32(pixels.Palette() + i * 4, palette[i]);
    return texture;
}

// Values come back widened to 32 bits, row after row, in the layout MakeTexture takes, so a test
// can compare them with the vector it wrote. If access is refused the result is empty, which no
// expected picture equals.
inline std::vector<u32> ReadTexels(ETexture* texture)
{
    std::vector<u32> out;
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessRead))
        return out;
    const u32 bits = texture->GetDesc().bitsPerTexel;
    for (u32 y = 0; y < pixels.Height(); ++y)
        for (u32 x = 0; x < pixels.Width(); ++x) {
            const u8* at = pixels.Row(y);
            out.push_back(bits == 32 ? EBE::Read32(at + x * 4) : bits == 16 ? EBE::Read16(at + x * 2) : at[x]);
        }
    return out;
}

inline std::vector<u32> ReadPalette(ETexture* texture)
{
    std::vector<u32> out;
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessRead))
        return out;
    for (u32 i = 0; i < pixels.PaletteEntries(); ++i)
        out.push_back(EBE::Read32(pixels.Palette() + i * 4));
    return out;
}

// Owns the textures its tests make through Make and destroys them after each test, so a test that
// stops at a failed ASSERT leaves none behind.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(16u << 20); }
    void TearDown() override
    {
        for (ETexture* t : made)
            gRenderer->DestroyTexture(t);
        made.clear();
    }
    ETexture* Make(u32 width, u32 height, u32 bits, const std::vector<u32>& texels,
                   const std::vector<u32>& palette = {}, u32 entries = 0, u32 flags = 0, u8 format = 0)
    {
        ETexture* t = MakeTexture(width, height, bits, texels, palette, entries, flags, format);
        made.push_back(t);
        return t;
    }
    std::vector<ETexture*> made;
};

} // namespace imagetest
