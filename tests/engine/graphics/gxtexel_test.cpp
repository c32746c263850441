// Console texel layouts: level sizes, and the tilings of each format against bytes placed by hand.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_gxtexel.h"

namespace gxtexel_test {

EGXLevelLayout Layout(u32 width, u32 height, u32 levels, u32 bits, u32 tileWidth, u32 tileHeight)
{
    EGXLevelLayout l;
    l.width = width, l.height = height, l.levels = levels, l.bits = bits;
    l.tileWidth = tileWidth, l.tileHeight = tileHeight;
    return l;
}

std::vector<u8> Pattern(size_t bytes)
{
    std::vector<u8> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = u8(i * 7 + 3);   // no two neighbours equal, so a misplaced byte shows
    return v;
}

TEST(GxTexel, LevelSizesPadToTilesAndRoundToThirtyTwoBytes)
{
    const EGXLevelLayout rgba = Layout(32, 32, 3, 32, 4, 4);
    EXPECT_EQ(rgba.LevelBytes(0), 4096u);
    EXPECT_EQ(rgba.LevelBytes(1), 1024u);
    EXPECT_EQ(rgba.LevelBytes(2), 256u);
    EXPECT_EQ(rgba.LevelOffset(2), 5120u);
    EXPECT_EQ(rgba.TotalBytes(), 5376u);

    const EGXLevelLayout c4 = Layout(4, 4, 1, 4, 8, 8);
    EXPECT_EQ(c4.PaddedWidth(0), 8u);
    EXPECT_EQ(c4.PaddedHeight(0), 8u);
    EXPECT_EQ(c4.TotalBytes(), 32u);

    // 24 bits a texel are held as 32 in the level, but a linear row counts 24.
    const EGXLevelLayout rgb = Layout(4, 4, 1, 24, 4, 4);
    EXPECT_EQ(rgb.LevelBytes(0), 64u);
    EXPECT_EQ(rgb.RowBytes(0), 12u);

    // A small level still takes a whole tile, and one of 8 bits a 32-byte block.
    const EGXLevelLayout c8 = Layout(3, 3, 1, 8, 8, 4);
    EXPECT_EQ(c8.TotalBytes(), 32u);
    EXPECT_EQ(c8.RowBytes(0), 8u);
}

TEST(GxTexel, SizesFromLargeStoredDimensionsDoNotWrap)
{
    // 65535 x 65535 at 32 bits is 16 GiB: a 32-bit sum would wrap to a small number.
    const EGXLevelLayout huge = Layout(65535, 65535, 1, 32, 4, 4);
    EXPECT_EQ(huge.LevelBytes(0), u64(65536) * 65536 * 4);
    EXPECT_GT(huge.TotalBytes(), u64(0xFFFFFFFFu));
    // Levels past the sixteenth are empty: a 16-bit size shifted that far is 0.
    const EGXLevelLayout deep = Layout(64, 64, 20, 32, 4, 4);
    EXPECT_EQ(deep.LevelBytes(17), 0u);
    EXPECT_EQ(deep.TotalBytes(), deep.LevelOffset(7)) << "levels 7 and on hold nothing";
    const EGXLevelLayout most = Layout(65535, 65535, 65535, 32, 4, 4);
    EXPECT_EQ(most.LevelOffset(65535), most.LevelOffset(17));
    EXPECT_EQ(most.LevelOffset(17), most.LevelOffset(16) + most.LevelBytes(16));
}

TEST(GxTexel, Rgba8TilesSplitAlphaRedFromGreenBlue)
{
    // 8 x 4: two tiles side by side.
    std::vector<u8> linear(8 * 4 * 4, 0), tiled(128, 0);
    const u8 first[4] = {0x11, 0x22, 0x33, 0x44};   // red, green, blue, alpha of texel (1, 0)
    const u8 second[4] = {0x55, 0x66, 0x77, 0x88};  // texel (4, 1): tile 1, texel 4 within it
    std::copy(first, first + 4, linear.begin() + 1 * 4);
    std::copy(second, second + 4, linear.begin() + (1 * 8 + 4) * 4);
    EGXTileRGBA8(linear.data(), 8, 4, tiled.data());
    EXPECT_EQ(tiled[2], 0x44);
    EXPECT_EQ(tiled[3], 0x11);
    EXPECT_EQ(tiled[34], 0x22);
    EXPECT_EQ(tiled[35], 0x33);
    EXPECT_EQ(tiled[64 + 8], 0x88);
    EXPECT_EQ(tiled[64 + 9], 0x55);
    EXPECT_EQ(tiled[64 + 40], 0x66);
    EXPECT_EQ(tiled[64 + 41], 0x77);

    // 24-bit texels land in the same places, opaque.
    std::vector<u8> rgb(8 * 4 * 3, 0), fromRgb(128, 0);
    std::copy(first, first + 3, rgb.begin() + 1 * 3);
    EGXTileRGB8(rgb.data(), 8, 4, fromRgb.data());
    EXPECT_EQ(fromRgb[2], 0xFF);
    EXPECT_EQ(fromRgb[3], 0x11);
    EXPECT_EQ(fromRgb[34], 0x22);
    EXPECT_EQ(fromRgb[35], 0x33);
}

TEST(GxTexel, EachTileHoldsItsRowsOneAfterTheOther)
{
    struct Case {
        const char* name;
        void (*tile)(const void*, u32, u32, void*);
        u32 width, height;           // two tiles across, two down
        u32 lineBytes, tileRowBytes, tileRows;
    } cases[] = {
        {"C4", EGXTileC4, 16, 16, 8, 4, 8},
        {"C8", EGXTileC8, 16, 8, 16, 8, 4},
        {"RGB5A3", EGXTileRGB5A3, 8, 8, 16, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> linear = Pattern(size_t(c.lineBytes) * c.height);
        std::vector<u8>       tiled(linear.size(), 0);
        c.tile(linear.data(), c.width, c.height, tiled.data());
        // Tile 3 (second row of tiles, second column), its row 1, byte 2.
        const size_t tileBytes = size_t(c.tileRowBytes) * c.tileRows;
        const size_t at = 3 * tileBytes + 1 * c.tileRowBytes + 2;
        const size_t from = size_t(c.tileRows + 1) * c.lineBytes + c.tileRowBytes + 2;
        EXPECT_EQ(tiled[at], linear[from]);
        // Tile 1 starts with the first row's second half.
        EXPECT_EQ(tiled[tileBytes], linear[c.tileRowBytes]);
        EXPECT_NE(tiled, linear);
    }
}

TEST(GxTexel, UntilingGivesTheLinearBytesBack)
{
    struct Case {
        const char* name;
        void (*tile)(const void*, u32, u32, void*);
        void (*untile)(const void*, u32, u32, void*);
        u32 width, height, bytesPerTexel;
    } cases[] = {
        {"RGBA8", EGXTileRGBA8, EGXUntileRGBA8, 12, 8, 4},
        {"RGB5A3", EGXTileRGB5A3, EGXUntileRGB5A3, 12, 8, 2},
        {"C8", EGXTileC8, EGXUntileC8, 24, 8, 1},
        {"RGB8", EGXTileRGB8, EGXUntileRGB8, 8, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> linear = Pattern(size_t(c.width) * c.height * c.bytesPerTexel);
        // Tiled texels take at most 4 bytes (24-bit colour is held at 32).
        std::vector<u8> tiled(size_t(c.width) * c.height * 4, 0), back(linear.size(), 0);
        c.tile(linear.data(), c.width, c.height, tiled.data());
        EXPECT_NE(std::vector<u8>(tiled.begin(), tiled.begin() + linear.size()), linear)
            << "the tiled layout differs from the linear one";
        c.untile(tiled.data(), c.width, c.height, back.data());
        EXPECT_EQ(back, linear);
    }
}

} // namespace gxtexel_test
