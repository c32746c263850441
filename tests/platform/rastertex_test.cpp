// The pixel pipeline's texturing: texel layouts read as big-endian bytes, colour tables, wrap modes and
// filters, texture-coordinate generation and the texture environment, driven through the GX calls and read
// back from the EFB.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gx_pixel_space.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_rastertev.h"

namespace rastertex_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kPassColour[4] = {15, 15, 15, 8}, kPassAlpha[4] = {7, 7, 7, 4};   // texture colour and alpha

using Rgba = std::array<u8, 4>;

u32 Argb(const Rgba& c) { return u32(c[3]) << 24 | u32(c[0]) << 16 | u32(c[1]) << 8 | c[2]; }

// ---- Texel encoders: the layouts written out independently of the decoder --------------------------------

// Places texels of `bits` bits (4, 8 or 16) into tiles of tw x th texels, 32 bytes a tile, big-endian.
std::vector<u8> Tiled(u32 w, u32 h, u32 tw, u32 th, u32 bits, const std::function<u32(u32, u32)>& texel)
{
    const u32 across = (w + tw - 1) / tw, down = (h + th - 1) / th;
    std::vector<u8> out(size_t(across) * down * 32, 0);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const u32 tile = (y / th) * across + x / tw, i = (y % th) * tw + x % tw;
            const u32 v = texel(x, y);
            u8* p = out.data() + tile * 32;
            if (bits == 4)
                p[i / 2] |= u8(i % 2 ? v & 0xF : (v & 0xF) << 4);
            else if (bits == 8)
                p[i] = u8(v);
            else
                p[2 * i] = u8(v >> 8), p[2 * i + 1] = u8(v);
        }
    return out;
}

std::vector<u8> TiledRgba8(u32 w, u32 h, const std::function<Rgba(u32, u32)>& texel)
{
    const u32 across = (w + 3) / 4, down = (h + 3) / 4;
    std::vector<u8> out(size_t(across) * down * 64, 0);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            u8* tile = out.data() + ((y / 4) * across + x / 4) * 64;
            const u32 i = (y % 4) * 4 + x % 4;
            const Rgba c = texel(x, y);
            tile[2 * i] = c[3], tile[2 * i + 1] = c[0], tile[32 + 2 * i] = c[1], tile[32 + 2 * i + 1] = c[2];
        }
    return out;
}

u8 Five(u32 v) { return u8(v << 3 | v >> 2); }
u8 Six(u32 v) { return u8(v << 2 | v >> 4); }
Rgba From565(u32 v) { return {Five(v >> 11 & 31), Six(v >> 5 & 63), Five(v & 31), 255}; }
Rgba From5a3(u32 v)
{
    if (v & 0x8000)
        return {Five(v >> 10 & 31), Five(v >> 5 & 31), Five(v & 31), 255};
    const u32 a = v >> 12 & 7;
    return {u8((v >> 8 & 15) * 17), u8((v >> 4 & 15) * 17), u8((v & 15) * 17), u8(a << 5 | a << 2 | a >> 1)};
}

// ---- The fixture ---------------------------------------------------------------------------------------------

struct RasterTexture : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GxSetDirectTexturedVertices();
        GXSetNumTevStages(1);
        GXSetTevOrder(0, 0, 0, GX_COLOR0A0);
        Stage(0, kPassColour, kPassAlpha);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    }
    void TearDown() override
    {
        SubResetGx();
        SubRasterEnable(false);
    }

    static std::string Findings()
    {
        std::string text;
        for (const SubGxFinding& f : SubGxFindings())
            text += f.code + " ";
        return text;
    }

    static void Stage(u32 stage, const u32* colour, const u32* alpha, u32 output = GX_TEVPREV, GXBool clamp = 1,
                      u32 bias = GX_TB_ZERO, u32 scale = GX_CS_SCALE_1, u32 op = GX_TEV_ADD)
    {
        GXSetTevColorIn(stage, colour[0], colour[1], colour[2], colour[3]);
        GXSetTevAlphaIn(stage, alpha[0], alpha[1], alpha[2], alpha[3]);
        GXSetTevColorOp(stage, op, bias, scale, clamp, output);
        GXSetTevAlphaOp(stage, op, bias, scale, clamp, output);
    }

    // Loads `image` as map 0 (nearest unless told otherwise) with colour table `tlut` when indexed.
    void Load(const std::vector<u8>& image, u32 w, u32 h, u32 format, u32 wrap = GX_CLAMP, u32 filter = GX_NEAR,
              u32 tlut = GX_MAX_TLUT)
    {
        mImage = image;
        const u32 bytes = u32(mImage.size());
        if (tlut < GX_MAX_TLUT)
            GXInitTexObjCI(&mObj, mImage.data(), u16(w), u16(h), format, wrap, wrap, GX_FALSE, tlut, bytes);
        else
            GXInitTexObj(&mObj, mImage.data(), u16(w), u16(h), format, wrap, wrap, GX_FALSE, bytes);
        mObj.filter = filter;
        GXLoadTexObj(&mObj, 0);
    }
    void LoadTlut(const std::vector<u16>& entries, u32 format, u32 slot)
    {
        mTable.clear();
        for (u16 e : entries)
            mTable.push_back(u8(e >> 8)), mTable.push_back(u8(e));
        GXTlutObj t;
        GXInitTlutObj(&t, mTable.data(), format, u16(entries.size()));
        GXLoadTlut(&t, slot);
    }

    // A quad over pixels [x0, x1) x [y0, y1) with coordinates (s0, t0) .. (s1, t1) and one vertex colour.
    static void Quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 s0, f32 t0, f32 s1, f32 t1, Rgba c = {255, 255, 255, 255})
    {
        const f32 v[4][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (const auto& p : v) {
            GXPosition3f32(p[0], p[1], 0.5f);
            GXColor4u8(c[0], c[1], c[2], c[3]);
            GXTexCoord2f32(p[2], p[3]);
        }
        GXEnd();
    }

    // Draws the whole w x h texture one texel a pixel at the top left and checks every pixel.
    void ExpectTexels(u32 w, u32 h, const std::function<Rgba(u32, u32)>& expected, const char* what)
    {
        Quad(0, 0, f32(w), f32(h), 0, 0, 1, 1);
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x)
                ASSERT_EQ(SubGxEfbColour(x, y), Argb(expected(x, y))) << what << " texel " << x << ", " << y;
        EXPECT_EQ(Findings(), "") << what;
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
    std::vector<u8> mImage, mTable;
    GXTexObj        mObj{};
};

// ---- Layouts -------------------------------------------------------------------------------------------------

// A texel value that differs in every texel of a 16 x 8 texture (and in both halves of each byte).
u32 Pattern(u32 x, u32 y, u32 bits) { return (x * 37u + y * 11u + (x ^ y) * 5u + 3u) & ((1u << bits) - 1u); }

TEST_F(RasterTexture, DirectColourFormatsDecodeTheirTiledBigEndianTexels)
{
    struct Case {
        const char* name;
        u32         format, tw, th, bits;
        std::function<Rgba(u32)> colour;
    };
    const Case cases[] = {
        {"I4", GX_TF_I4, 8, 8, 4, [](u32 v) { const u8 i = u8(v * 17); return Rgba{i, i, i, i}; }},
        {"I8", GX_TF_I8, 8, 4, 8, [](u32 v) { const u8 i = u8(v); return Rgba{i, i, i, i}; }},
        {"IA4", GX_TF_IA4, 8, 4, 8,
         [](u32 v) { const u8 i = u8((v & 15) * 17); return Rgba{i, i, i, u8((v >> 4) * 17)}; }},
        {"IA8", GX_TF_IA8, 4, 4, 16, [](u32 v) { const u8 i = u8(v); return Rgba{i, i, i, u8(v >> 8)}; }},
        {"RGB565", GX_TF_RGB565, 4, 4, 16, [](u32 v) { return From565(v); }},
        {"RGB5A3", GX_TF_RGB5A3, 4, 4, 16, [](u32 v) { return From5a3(v); }},
    };
    for (const Case& c : cases) {
        SubGxFillEfb(0, 0, 16, 8, 0xFF000000);
        // Every second texel of the 16-bit formats takes the other top bit (RGB5A3: opaque and translucent).
        const auto value = [&](u32 x, u32 y) {
            const u32 v = c.bits == 16 ? Pattern(x, y, 8) * 0x0101u ^ ((x + y) % 2 ? 0x8000u : 0u) : Pattern(x, y, c.bits);
            return c.bits == 16 ? (v * 0x9E37u) & 0xFFFFu : v;
        };
        Load(Tiled(16, 8, c.tw, c.th, c.bits, value), 16, 8, c.format);
        ExpectTexels(16, 8, [&](u32 x, u32 y) { return c.colour(value(x, y)); }, c.name);
    }
}

TEST_F(RasterTexture, HandWrittenBytesReadBigEndian)
{
    // Texel (0, 0) of a 4 x 4 tile is its first two bytes: 0xF800 is pure red in RGB565, 0x7C00 in RGB5A3
    // is translucent (top bit clear): alpha 7/7, red 12/15.
    std::vector<u8> red565(32, 0);
    red565[0] = 0xF8;
    Load(red565, 4, 4, GX_TF_RGB565);
    Quad(0, 0, 1, 1, 0, 0, 0.25f, 0.25f);
    EXPECT_EQ(SubGxEfbColour(0, 0), 0xFFFF0000u);
    std::vector<u8> half(32, 0);
    half[0] = 0x7C, half[1] = 0x00;
    Load(half, 4, 4, GX_TF_RGB5A3);
    Quad(0, 0, 1, 1, 0, 0, 0.25f, 0.25f);
    EXPECT_EQ(SubGxEfbColour(0, 0), 0xFFCC0000u);
    // RGBA8: the first 32 bytes of a tile hold (alpha, red) pairs, the next 32 (green, blue).
    std::vector<u8> rgba(64, 0);
    rgba[0] = 0x11, rgba[1] = 0x22, rgba[32] = 0x33, rgba[33] = 0x44;
    Load(rgba, 4, 4, GX_TF_RGBA8);
    Quad(0, 0, 1, 1, 0, 0, 0.25f, 0.25f);
    EXPECT_EQ(SubGxEfbColour(0, 0), 0x11223344u);
}

TEST_F(RasterTexture, Rgba8TilesSplitAlphaRedFromGreenBlue)
{
    const auto colour = [](u32 x, u32 y) {
        return Rgba{u8(x * 13 + y), u8(200 - x * 7), u8(y * 29 + x), u8(255 - x - 16 * y)};
    };
    Load(TiledRgba8(16, 8, colour), 16, 8, GX_TF_RGBA8);
    ExpectTexels(16, 8, colour, "RGBA8");
}

TEST_F(RasterTexture, IndexedFormatsReadTheirColourTables)
{
    // Tables in three formats, filled with distinct entries; C4 and C8 indices from the pattern.
    std::vector<u16> entries(256);
    for (u32 i = 0; i < 256; ++i)
        entries[i] = u16((i * 0x9E37u + 0x1234u) & 0xFFFF);
    struct Case {
        const char* name;
        u32         format, tw, th, bits, tlutFormat, slot;
        std::function<Rgba(u32)> colour;
    };
    const Case cases[] = {
        {"C4 RGB5A3", GX_TF_C4, 8, 8, 4, GX_TL_RGB5A3, 3, [](u32 v) { return From5a3(v); }},
        {"C8 IA8", GX_TF_C8, 8, 4, 8, GX_TL_IA8, 15,
         [](u32 v) { const u8 i = u8(v); return Rgba{i, i, i, u8(v >> 8)}; }},
        {"C8 RGB565", GX_TF_C8, 8, 4, 8, GX_TL_RGB565, 0, [](u32 v) { return From565(v); }},
    };
    for (const Case& c : cases) {
        SubGxFillEfb(0, 0, 16, 8, 0xFF000000);
        LoadTlut(entries, c.tlutFormat, c.slot);
        const auto index = [&](u32 x, u32 y) { return Pattern(x, y, c.bits); };
        Load(Tiled(16, 8, c.tw, c.th, c.bits, index), 16, 8, c.format, GX_CLAMP, GX_NEAR, c.slot);
        ExpectTexels(16, 8, [&](u32 x, u32 y) { return c.colour(entries[index(x, y)]); }, c.name);
    }
}

TEST_F(RasterTexture, CompressedBlocksInterpolateTheirTwoColours)
{
    // One 8 x 8 tile of four 4 x 4 blocks (top left, top right, bottom left, bottom right). Blocks 0 and 3
    // have the first colour larger (four opaque colours), blocks 1 and 2 smaller (three and transparent).
    std::vector<u8> image(32, 0);
    const u16 colours[4][2] = {{0xF800, 0x001F}, {0x07E0, 0xF81F}, {0x0010, 0x8000}, {0xFFFF, 0x0000}};
    for (u32 b = 0; b < 4; ++b) {
        u8* block = image.data() + 8 * b;
        block[0] = u8(colours[b][0] >> 8), block[1] = u8(colours[b][0]);
        block[2] = u8(colours[b][1] >> 8), block[3] = u8(colours[b][1]);
        for (u32 row = 0; row < 4; ++row)
            block[4 + row] = u8(0x1B ^ (row * 0x55));   // indices 0 1 2 3 in row 0, others mixed
    }
    const auto expected = [&](u32 x, u32 y) {
        const u32 b = (y / 4) * 2 + x / 4, row = y % 4, col = x % 4;
        const u32 index = (0x1Bu ^ (row * 0x55u)) >> (6 - 2 * col) & 3;
        const Rgba c0 = From565(colours[b][0]), c1 = From565(colours[b][1]);
        Rgba out{};
        const bool four = colours[b][0] > colours[b][1];
        for (int i = 0; i < 3; ++i) {
            const u32 a = c0[i], z = c1[i];
            const u32 v[4] = {a, z, four ? (2 * a + z) / 3 : (a + z) / 2, four ? (a + 2 * z) / 3 : 0};
            out[i] = u8(v[index]);
        }
        out[3] = !four && index == 3 ? 0 : 255;
        return out;
    };
    Load(image, 8, 8, GX_TF_CMPR);
    ExpectTexels(8, 8, expected, "CMPR");
}

// ---- Wrapping and filtering ------------------------------------------------------------------------------------

std::vector<u8> Columns4x4()
{
    return TiledRgba8(4, 4, [](u32 x, u32) { return Rgba{u8(x * 80), u8(x * 80), u8(x * 80), 255}; });
}

TEST_F(RasterTexture, ClampHoldsTheEdgeTexelsAndRepeatWrapsAround)
{
    // Eight pixels over s = -1 .. 1: each pixel centre at s = -1 + (x + 0.5) / 4.
    Load(Columns4x4(), 4, 4, GX_TF_RGBA8, GX_CLAMP);
    Quad(0, 0, 8, 1, -1, 0.1f, 1, 0.1f);
    Load(Columns4x4(), 4, 4, GX_TF_RGBA8, GX_REPEAT);
    Quad(0, 1, 8, 2, -1, 0.1f, 1, 0.1f);
    for (u32 x = 0; x < 8; ++x) {
        const f32 s = -1.0f + (f32(x) + 0.5f) / 4.0f;
        const s32 texel = s32(std::floor(s * 4.0f));
        const u32 clamped = u32(std::max(0, std::min(3, texel))), wrapped = u32((texel + 4) % 4);
        EXPECT_EQ(SubGxEfbColour(x, 0) & 0xFF, clamped * 80) << x;
        EXPECT_EQ(SubGxEfbColour(x, 1) & 0xFF, wrapped * 80) << x;
    }
}

// A nearest sample's texel under each wrap mode, for sizes that are powers of two and sizes that are not, at
// columns inside the map, beyond either edge by a few periods and far beyond (where a coordinate is held):
// repeat takes the column's remainder, mirror reflects every other period, clamp holds the edge texel.
TEST(TexWrap, EachModeWrapsAColumnBeyondTheEdgesAsItsRuleSays)
{
    const s64 far[] = {-1000000000, 1000000000, -999999999, 123456789, -(1 << 23) - 3, 1 << 23};
    for (u32 width : {1u, 2u, 3u, 4u, 5u, 8u, 12u, 16u, 64u, 100u, 256u}) {
        std::vector<u8> image(SubTexImageBytes(width, 1, GX_TF_I8));
        SubTexMap       map;
        map.image = image.data(), map.width = width, map.height = 1, map.format = GX_TF_I8, map.bilinear = false;
        for (u32 x = 0; x < width; ++x)
            image[size_t(x / 8) * 32 + x % 8] = u8(x);   // texel x holds x (8 x 4 tiles, one row used)
        std::vector<s64> columns;
        for (s64 i = -3 * s64(width) - 2; i < 3 * s64(width) + 2; ++i)
            columns.push_back(i);
        columns.insert(columns.end(), std::begin(far), std::end(far));
        for (u32 mode : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
            for (s64 wanted : columns) {
                // The column's centre as a coordinate of the map; far out, the coordinate's precision moves it to
                // a neighbour, which is the column the sample takes (held inside a texel index's range).
                const f32 s = f32((f64(wanted) + 0.5) / f64(width));
                const s64 column = s64(std::floor(std::clamp(s * f32(width), -1e9f, 1e9f)));
                const s64 n = width, remainder = ((column % n) + n) % n, period = ((column % (2 * n)) + 2 * n) % (2 * n);
                const s64 expected = mode == GX_REPEAT   ? remainder
                                     : mode == GX_MIRROR ? (period < n ? period : 2 * n - 1 - period)
                                                         : std::clamp<s64>(column, 0, n - 1);
                u8 rgba[4];
                map.wrapS = mode;
                SubTexSample(map, s, 0.5f, rgba);
                EXPECT_EQ(rgba[0], u8(expected)) << "width " << width << ", mode " << mode << ", column " << column;
            }
    }
}

TEST_F(RasterTexture, BilinearMixesTheFourNearestTexelsNearestTakesOne)
{
    // Pixel centres at u = 0.75 and u = 1.25 texels (texel centres at 0.5, 1.5, ...).
    for (u32 filter : {GX_LINEAR, GX_NEAR}) {
        Load(Columns4x4(), 4, 4, GX_TF_RGBA8, GX_CLAMP, filter);
        Quad(0, 0, 2, 1, 0.125f, 0.5f, 0.375f, 0.5f);   // centres at s = 0.1875 (u 0.75) and 0.3125 (u 1.25)
        const u32 a = SubGxEfbColour(0, 0) & 0xFF, b = SubGxEfbColour(1, 0) & 0xFF;
        if (filter == GX_LINEAR) {
            EXPECT_NEAR(f64(a), 0.25 * 80, 1.0) << "a quarter of the way from texel 0 to texel 1";
            EXPECT_NEAR(f64(b), 0.75 * 80, 1.0) << "three quarters of the way from texel 0 to texel 1";
        } else {
            EXPECT_EQ(a, 0u);
            EXPECT_EQ(b, 80u);
        }
    }
}

// ---- The texture environment -------------------------------------------------------------------------------

// A colour texture of one value v in every channel, 4 x 4.
std::vector<u8> Uniform(u8 v)
{
    return TiledRgba8(4, 4, [v](u32, u32) { return Rgba{v, v, v, v}; });
}

TEST_F(RasterTexture, A255FactorActsAsOneAndAZeroFactorAsZero)
{
    const u32 modulate[4] = {15, 10, 8, 15}, modulateAlpha[4] = {7, 5, 4, 7};
    Stage(0, modulate, modulateAlpha);
    for (u32 v : {0u, 1u, 77u, 128u, 254u, 255u}) {
        Load(Uniform(255), 4, 4, GX_TF_RGBA8);
        Quad(0, 0, 1, 1, 0, 0, 1, 1, {u8(v), u8(v), u8(v), u8(v)});
        EXPECT_EQ(SubGxEfbColour(0, 0), v * 0x01010101u) << "texture 255 times " << v;
        Load(Uniform(0), 4, 4, GX_TF_RGBA8);
        Quad(0, 0, 1, 1, 0, 0, 1, 1, {u8(v), u8(v), u8(v), u8(v)});
        EXPECT_EQ(SubGxEfbColour(0, 0), 0u) << "texture 0 times " << v;
    }
}

struct TevCase {
    const char* name;
    std::function<void()> setUp;
    Rgba expected;
    int  tolerance = 0;    // a channel may differ by this much (a konst one half is 128/255)
};

TEST_F(RasterTexture, CombinersBiasScaleClampAndRegisters)
{
    // The vertex colour is (40, 80, 120, 200); the texture is uniform 100.
    const TevCase cases[] = {
        {"d + (1 - c) a + c b with c = one half",
         [] {
             GXSetTevColor(GX_TEVREG0, {200, 0, 100, 0});
             GXSetTevColor(GX_TEVREG1, {0, 200, 100, 0});
             GXSetTevKColorSel(0, 4);     // 1/2
             GXSetTevKAlphaSel(0, 0);     // 1
             const u32 c[4] = {2, 4, 14, 15}, a[4] = {7, 7, 7, 6};
             Stage(0, c, a);
         },
         {100, 100, 100, 255},
         1},
        {"subtract, bias + half, scale 2, clamped",
         [] {
             const u32 c[4] = {15, 8, 12, 10}, a[4] = {7, 4, 6, 5};   // ras - tex
             GXSetTevKAlphaSel(0, 0);
             Stage(0, c, a, GX_TEVPREV, 1, 1, GX_CS_SCALE_2, 1);
         },
         {136, 216, 255, 255}},
        {"scale one half",
         [] {
             const u32 c[4] = {15, 15, 15, 10}, a[4] = {7, 7, 7, 5};
             Stage(0, c, a, GX_TEVPREV, 1, 0, 3);
         },
         {20, 40, 60, 100}},
        {"unclamped negative kept in a register and added back by the next stage",
         [] {
             GXSetNumTevStages(2);
             const u32 neg[4] = {15, 8, 12, 15}, negA[4] = {7, 7, 7, 7};   // 0 - tex = -100
             Stage(0, neg, negA, GX_TEVREG2, 0, 0, 0, 1);
             GXSetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             GXSetTevColorIn(1, 15, 12, 12, 6);     // register 2 + one x one
             GXSetTevAlphaIn(1, 7, 7, 7, 5);
             GXSetTevColorOp(1, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
             GXSetTevAlphaOp(1, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
         },
         {155, 155, 155, 200}},
        {"the same negative clamped to zero first",
         [] {
             GXSetNumTevStages(2);
             const u32 neg[4] = {15, 8, 12, 15}, negA[4] = {7, 7, 7, 7};
             Stage(0, neg, negA, GX_TEVREG2, 1, 0, 0, 1);
             GXSetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             GXSetTevColorIn(1, 15, 12, 12, 6);
             GXSetTevAlphaIn(1, 7, 7, 7, 5);
             GXSetTevColorOp(1, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
             GXSetTevAlphaOp(1, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
         },
         {255, 255, 255, 200}},
        {"a signed colour register as d",
         [] {
             GXSetTevColorS10(GX_TEVREG1, {-50, 300, 20, 1000});
             const u32 c[4] = {15, 15, 15, 4}, a[4] = {7, 7, 7, 2};
             Stage(0, c, a);
         },
         {0, 255, 20, 255}},
        {"a signed register as a, b or c reads 0..255",
         [] {
             GXSetTevColorS10(GX_TEVREG1, {-50, 300, 20, 0});
             const u32 c[4] = {15, 12, 4, 15}, a[4] = {7, 7, 7, 7};
             Stage(0, c, a);
         },
         {0, 255, 20, 0}},
        {"konst colour and konst alpha selections",
         [] {
             GXSetTevKColor(GX_KCOLOR1, {10, 20, 30, 40});
             GXSetTevKColor(GX_KCOLOR3, {50, 60, 70, 80});
             GXSetTevKColorSel(0, GX_TEV_KCSEL_K1_A);
             GXSetTevKAlphaSel(0, GX_TEV_KASEL_K3_A);
             const u32 c[4] = {15, 15, 15, 14}, a[4] = {7, 7, 7, 6};
             Stage(0, c, a);
         },
         {40, 40, 40, 80}},
        {"raster swap table",
         [] {
             GXSetTevSwapModeTable(3, GX_CH_BLUE, GX_CH_ALPHA, GX_CH_RED, GX_CH_GREEN);
             GXSetTevSwapMode(0, 3, 0);
             const u32 c[4] = {15, 15, 15, 10}, a[4] = {7, 7, 7, 5};
             Stage(0, c, a);
         },
         {120, 200, 40, 80}},
        {"a stage on colour 0 alone reads the rasterised alpha as zero",
         [] {
             GXSetTevOrder(0, 0, 0, 0);
             const u32 c[4] = {15, 15, 15, 10}, a[4] = {7, 7, 7, 5};
             Stage(0, c, a);
         },
         {40, 80, 120, 0}},
        {"a stage on the zero channel reads the rasterised colour as zero",
         [] {
             GXSetTevOrder(0, 0, 0, 6);
             const u32 c[4] = {15, 15, 15, 10}, a[4] = {7, 7, 7, 5};
             Stage(0, c, a);
         },
         {0, 0, 0, 0}},
        {"compare: red of a greater than red of b adds c",
         [] {
             GXSetTevColor(GX_TEVREG0, {101, 0, 0, 0});
             const u32 c[4] = {2, 8, 12, 10}, a[4] = {7, 7, 7, 5};
             Stage(0, c, a, GX_TEVPREV, 1, 0, 0, 8);
         },
         {255, 255, 255, 200}},
    };
    for (const TevCase& c : cases) {
        SetUp();
        Load(Uniform(100), 4, 4, GX_TF_RGBA8);
        c.setUp();
        Quad(0, 0, 1, 1, 0, 0, 1, 1, {40, 80, 120, 200});
        const u32 got = SubGxEfbColour(0, 0), want = Argb(c.expected);
        for (u32 shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(s32(got >> shift & 0xFF) - s32(want >> shift & 0xFF)), c.tolerance)
                << c.name << ": got " << std::hex << got << ", want " << want;
        EXPECT_EQ(Findings(), "") << c.name;
        TearDown();
    }
}

TEST_F(RasterTexture, SixteenStagesEachAddToThePreviousColour)
{
    // Stage 0 starts from konst K0 (15); every later stage adds K0 to the previous colour: n stages give 15 n.
    GXSetTevKColor(GX_KCOLOR0, {15, 15, 15, 15});
    for (u32 n : {1u, 9u, 16u}) {
        GXSetNumTevStages(u8(n));
        for (u32 s = 0; s < n; ++s) {
            GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevKColorSel(s, 12);     // K0
            GXSetTevColorIn(s, 15, 12, 14, s == 0 ? 15 : 0);
            GXSetTevAlphaIn(s, 7, 7, 7, 5);
            GXSetTevColorOp(s, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
            GXSetTevAlphaOp(s, GX_TEV_ADD, 0, 0, 1, GX_TEVPREV);
        }
        Quad(0, 0, 1, 1, 0, 0, 1, 1);
        EXPECT_EQ(SubGxEfbColour(0, 0), 0xFF000000u | 15 * n * 0x010101u) << n << " stages";
    }
}

// The bilinear sample's cache: a sample between the same four texels as the last reads them from the cache;
// one between others (across a texel centre in either direction, or wrapped round) reads the map again.
// Every sample of a walk through such steps matches the same sample taken without a cache.
TEST(TexCache, ASampleReadsTheLastFourTexelsOnlyWhenItFallsBetweenTheSameFour)
{
    std::vector<u8> image(32);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            image[y * 8 + x] = u8(10 + 30 * x + 7 * y);
    SubTexMap map;
    map.image = image.data(), map.width = 8, map.height = 4, map.format = GX_TF_I8, map.wrapS = GX_REPEAT;
    const f32 walk[][2] = {{0.20f, 0.30f}, {0.21f, 0.31f}, {0.26f, 0.31f}, {0.26f, 0.45f},
                           {0.99f, 0.45f}, {0.01f, 0.45f}, {0.02f, 0.46f}, {0.5f, 0.9f}};
    SubTexCache cache;
    for (const auto& st : walk) {
        u8 plain[4], cached[4];
        SubTexSample(map, st[0], st[1], plain);
        SubTexSample(map, st[0], st[1], cached, &cache);
        EXPECT_EQ(std::vector<u8>(cached, cached + 4), std::vector<u8>(plain, plain + 4)) << st[0] << ", " << st[1];
    }
    // A hit reads the cache: a marked texel shows; a sample between other texels does not see the mark.
    u8 before[4], marked[4], elsewhere[4], plain[4];
    SubTexSample(map, 0.20f, 0.30f, before, &cache);
    for (u8(&texel)[4] : cache.texels)
        texel[0] = u8(texel[0] ^ 0x80);
    SubTexSample(map, 0.21f, 0.31f, marked, &cache);
    EXPECT_NE(marked[0], before[0]);
    SubTexSample(map, 0.5f, 0.9f, elsewhere, &cache);
    SubTexSample(map, 0.5f, 0.9f, plain);
    EXPECT_EQ(elsewhere[0], plain[0]);
}

// A loaded colour table is decoded once, and the format samplers read its decoded colours; the plain sampler
// decodes the entry at each sample. Every 16-bit entry of each table format, in a C14X2 map that holds every
// index, samples the same both ways, nearest and bilinear; so does an index beyond a shorter table (black,
// opaque, and the map marked), and the mark is set by the same samples.
TEST_F(RasterTexture, TheDecodedColourTableSamplesEveryEntryAndEveryIndexBeyondItAsTheEntriesDo)
{
    constexpr u32 kSide = 128;   // 16384 texels: every index a C14X2 map holds
    Load(Tiled(kSide, kSide, 4, 4, 16, [](u32 x, u32 y) { return y * kSide + x; }), kSide, kSide, GX_TF_C14X2,
         GX_REPEAT, GX_NEAR, 4);
    const SubTexSampler sampler = SubTexSamplerOf(GX_TF_C14X2);
    struct Case {
        const char* name;
        u32         tlutFormat, entries, step, offset;   // entry i holds the word i * step + offset
    };
    std::vector<Case> cases;
    for (u32 format : {GX_TL_IA8, GX_TL_RGB565, GX_TL_RGB5A3}) {
        for (u32 offset = 0; offset < 4; ++offset)
            cases.push_back({"every word", format, 16384, 4, offset});
        cases.push_back({"short table", format, 1000, 37, 5});
    }
    for (const Case& c : cases) {
        std::vector<u16> entries(c.entries);
        for (u32 i = 0; i < c.entries; ++i)
            entries[i] = u16(i * c.step + c.offset);
        LoadTlut(entries, c.tlutFormat, 4);
        SubTexMap decoded;
        ASSERT_STREQ(SubTexPrepare(SubGxRegisters(), 0, &decoded), "") << c.name;
        ASSERT_NE(decoded.tlutColours, nullptr) << "the load decoded the table";
        SubTexMap plain = decoded;
        plain.tlutColours = nullptr;
        u32 outside = 0;
        for (bool bilinear : {false, true}) {
            decoded.bilinear = plain.bilinear = bilinear;
            for (u32 y = 0; y < kSide; ++y)
                for (u32 x = 0; x < kSide; ++x) {
                    // Texel centres, or a quarter of the way to the next texel for the mix of four.
                    const f32 s = (f32(x) + (bilinear ? 0.75f : 0.5f)) / kSide;
                    const f32 t = (f32(y) + (bilinear ? 0.25f : 0.5f)) / kSide;
                    u8 fast[4], slow[4];
                    decoded.indexOutside = plain.indexOutside = false;
                    sampler(decoded, s, t, fast, nullptr);
                    SubTexSample(plain, s, t, slow);
                    ASSERT_EQ(Rgba({fast[0], fast[1], fast[2], fast[3]}), Rgba({slow[0], slow[1], slow[2], slow[3]}))
                        << c.name << " format " << c.tlutFormat << " offset " << c.offset << " at " << x << ", " << y
                        << (bilinear ? " bilinear" : " nearest");
                    ASSERT_EQ(decoded.indexOutside, plain.indexOutside) << c.name << " at " << x << ", " << y;
                    if (!bilinear && y * kSide + x >= c.entries) {
                        EXPECT_EQ(Rgba({fast[0], fast[1], fast[2], fast[3]}), Rgba({0, 0, 0, 255}));
                        EXPECT_TRUE(decoded.indexOutside);
                    }
                    outside += decoded.indexOutside;
                }
        }
        EXPECT_EQ(outside > 0, c.entries < kSide * kSide) << c.name;
    }
}

// A map's texels decoded once (the draw's decoding) sample as the map decoded at each sample does: every
// decodable format, sizes that fill whole tiles or leave them part filled, each wrap mode across and down, both
// filters, at points inside, beyond the edges and far beyond, and at the points without a number.
TEST(TexDecoded, EachDecodableFormatSamplesTheSameThroughItsDecodedTexelsAsDecodedASample)
{
    std::mt19937 random(7);
    const u32    formats[] = {GX_TF_RGB5A3, GX_TF_RGB565, GX_TF_RGBA8, GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8,
                              GX_TF_CMPR};
    const u32    sizes[][2] = {{16, 16}, {1, 1}, {12, 20}, {5, 3}, {64, 64}, {8, 32}, {256, 256}, {128, 40}};
    const f32    specials[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e20f, -1e20f, INFINITY, -INFINITY, NAN};
    u32          topBitSet = 0, topBitClear = 0;
    for (u32 format : formats)
        for (const auto& size : sizes) {
            std::vector<u8> image(SubTexImageBytes(size[0], size[1], format));
            for (u8& b : image)
                b = u8(random());
            SubTexMap plain;
            plain.image = image.data(), plain.width = size[0], plain.height = size[1], plain.format = format;
            ASSERT_TRUE(SubTexDecodable(plain)) << format << " " << size[0] << " x " << size[1];
            std::vector<u64> lanes(size_t(size[0]) * size[1]);
            SubTexDecodeLanes(plain, lanes.data());
            if (format == GX_TF_RGB5A3)
                for (size_t i = 0; i < image.size(); i += 2)
                    ++(image[i] & 0x80 ? topBitSet : topBitClear);
            for (u32 wrapS : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
                for (u32 wrapT : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
                    for (bool bilinear : {false, true}) {
                        plain.wrapS = wrapS, plain.wrapT = wrapT, plain.bilinear = bilinear;
                        SubTexMap decoded = plain;
                        decoded.lanes = lanes.data();
                        const SubTexSampler sampler = SubTexSamplerOf(decoded);
                        ASSERT_NE(sampler, SubTexSamplerOf(format)) << "the decoded map has a sampler of its own";
                        std::uniform_real_distribution<f32> near(-2.5f, 3.5f);
                        for (u32 i = 0; i < 400 + std::size(specials) * std::size(specials); ++i) {
                            const bool special = i >= 400;
                            const u32  k = i - 400;
                            const f32  s = special ? specials[k % std::size(specials)] : near(random);
                            const f32  t = special ? specials[k / std::size(specials)] : near(random);
                            u8 fast[4], slow[4];
                            sampler(decoded, s, t, fast, nullptr);
                            SubTexSample(plain, s, t, slow);
                            ASSERT_EQ(Rgba({fast[0], fast[1], fast[2], fast[3]}),
                                      Rgba({slow[0], slow[1], slow[2], slow[3]}))
                                << "format " << format << ", " << size[0] << " x " << size[1] << ", wrap " << wrapS
                                << " " << wrapT << (bilinear ? ", bilinear" : ", nearest") << " at " << s << ", "
                                << t;
                        }
                    }
        }
    EXPECT_GT(topBitSet, 100u) << "RGB5A3 texels of five bits a colour";
    EXPECT_GT(topBitClear, 100u) << "RGB5A3 texels of four bits a colour and three of alpha";
}

// Four points of a map sampled at once give each point's own sample: points inside, a little and far beyond
// the edges, past what a texel index holds, negative zero, and without a number (a group with one such point
// among finite ones too), and four neighbouring pixels' points as a row of a draw gives them (all four squares
// of texels inside the map, or some across an edge or in another repetition of the map), under each wrap mode
// and filter, on maps of one texel up to the largest decoded.
TEST(TexDecoded, FourPointsSampledAtOnceGiveEachPointsOwnSample)
{
    std::mt19937 random(11);
    const u32    sizes[][2] = {{16, 16}, {1, 1}, {5, 3}, {64, 64}, {8, 32}, {256, 256}};
    const f32    finite[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e20f, -1e20f, 3e9f, -3e9f, 8388608.5f, 0.99999994f};
    const f32    unbounded[] = {INFINITY, -INFINITY, NAN};
    u32          fourWide = 0, oneByOne = 0, rowsInside = 0, rowsAcrossAnEdge = 0;
    for (const auto& size : sizes) {
        std::vector<u8> image(SubTexImageBytes(size[0], size[1], GX_TF_RGBA8));
        for (u8& b : image)
            b = u8(random());
        SubTexMap map;
        map.image = image.data(), map.width = size[0], map.height = size[1], map.format = GX_TF_RGBA8;
        std::vector<u64> lanes(size_t(size[0]) * size[1]);
        SubTexDecodeLanes(map, lanes.data());
        for (u32 wrapS : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
            for (u32 wrapT : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
                for (bool bilinear : {false, true}) {
                    map.wrapS = wrapS, map.wrapT = wrapT, map.bilinear = bilinear;
                    map.lanes = nullptr;
                    SubTexMap decoded = map;
                    decoded.lanes = lanes.data();
                    std::uniform_real_distribution<f32> near(-2.5f, 3.5f), far(-5e8f, 5e8f);
                    const auto point = [&]() {
                        const u32 kind = random() % 100;
                        return kind < 70   ? near(random)
                               : kind < 85 ? finite[random() % std::size(finite)]
                               : kind < 97 ? far(random)
                                           : unbounded[random() % std::size(unbounded)];
                    };
                    // A row's four points: from near the map (or a few repetitions away) by a step of up to a
                    // texel and a half a pixel either way.
                    std::uniform_real_distribution<f32> start(-0.1f, 1.1f), step(-1.5f, 1.5f);
                    const auto row = [&](f32* along, u32 texels) {
                        const f32 first = start(random) + f32(s32(random() % 5) - 2) * f32(random() % 2),
                                  by = step(random) / f32(texels);
                        for (int l = 0; l < 4; ++l)
                            along[l] = first + f32(l) * by;
                    };
                    // The square of texels a bilinear point's top left corner falls in: inside the map when
                    // both of its texels lie inside across and down.
                    const auto corner = [](f32 v, u32 texels) { return std::floor(v * f32(texels) - 0.5f); };
                    for (int group = 0; group < 1000; ++group) {
                        f32 s[4], t[4];
                        bool allFinite = true;
                        if (group % 2 == 0) {
                            for (int l = 0; l < 4; ++l)
                                s[l] = point(), t[l] = point();
                        } else {
                            row(s, size[0]);
                            row(t, size[1]);
                        }
                        u32 inside = 0;
                        for (int l = 0; l < 4; ++l) {
                            allFinite = allFinite && std::isfinite(s[l] * f32(size[0])) &&
                                        std::isfinite(t[l] * f32(size[1]));
                            const f32 x = corner(s[l], size[0]), y = corner(t[l], size[1]);
                            inside += x >= 0.0f && x + 1.0f < f32(size[0]) && y >= 0.0f && y + 1.0f < f32(size[1]);
                        }
                        ++(bilinear && allFinite ? fourWide : oneByOne);
                        if (bilinear && allFinite && group % 2 == 1)
                            ++(inside == 4 ? rowsInside : rowsAcrossAnEdge);
                        u64 four[4];
                        SubTexSampleLanes4(decoded, s, t, four);
#if SUB_RASTER_SSE2
                        // The form that takes the points in lanes, as a row drawer holds them.
                        __m128i pairs[2];
                        SubTexSampleLanes4(decoded, _mm_loadu_ps(s), _mm_loadu_ps(t), pairs);
                        alignas(16) u64 fromLanes[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(fromLanes), pairs[0]);
                        _mm_store_si128(reinterpret_cast<__m128i*>(fromLanes + 2), pairs[1]);
                        for (int l = 0; l < 4; ++l)
                            ASSERT_EQ(fromLanes[l], four[l]) << "lane " << l << " at " << s[l] << ", " << t[l];
#endif
                        for (int l = 0; l < 4; ++l) {
                            u8 slow[4];
                            SubTexSample(map, s[l], t[l], slow);
                            const u64 alone = SubTexSampleLanes(decoded, s[l], t[l]);
                            ASSERT_EQ(four[l], alone) << size[0] << " x " << size[1] << ", wrap " << wrapS << " "
                                                      << wrapT << (bilinear ? ", bilinear" : ", nearest")
                                                      << ", lane " << l << " at " << s[l] << ", " << t[l];
                            ASSERT_EQ(four[l], u64(slow[0]) | u64(slow[1]) << 16 | u64(slow[2]) << 32 |
                                                   u64(slow[3]) << 48)
                                << "lane " << l << " at " << s[l] << ", " << t[l];
                        }
                    }
                }
    }
    // Both ways are taken: four finite bilinear points at once, and the rest a point at a time; and rows of four
    // points at once both inside the map and reaching beyond it.
    EXPECT_GT(fourWide, 10000u);
    EXPECT_GT(oneByOne, 10000u);
    EXPECT_GT(rowsInside, 2000u);
    EXPECT_GT(rowsAcrossAnEdge, 10000u);
}

// The draw's decodings: indexed maps without a colour table, maps too large, or without an image are not decoded; a map whose
// image holds the bytes of one decoded before takes that decoding, and one whose bytes (or format) changed is
// decoded again, so that a draw never samples texels its image no longer holds.
TEST(TexDecoded, ADecodingIsTakenAgainOnlyWhileItsImageHoldsTheSameBytesInTheSameFormat)
{
    std::vector<u8> image(SubTexImageBytes(16, 16, GX_TF_RGB5A3), 0);
    SubTexMap map;
    map.image = image.data(), map.width = 16, map.height = 16, map.format = GX_TF_RGB5A3;
    const struct {
        const char* name;
        u32         width, height, format;
        bool        withImage;
    } refused[] = {{"indexed without a colour table", 16, 16, GX_TF_C8, true},
                   {"too large", 512, 256, GX_TF_I8, true},
                   {"too wide", 1u << 17, 1, GX_TF_I8, true},
                   {"no image", 16, 16, GX_TF_RGB5A3, false},
                   {"no layout", 16, 16, 7, true}};
    for (const auto& r : refused) {
        SubTexMap other = map;
        other.width = r.width, other.height = r.height, other.format = r.format;
        other.image = r.withImage ? image.data() : nullptr;
        EXPECT_FALSE(SubTexDecodable(other)) << r.name;
        EXPECT_EQ(SubTexDecodedLanes(other), nullptr) << r.name;
    }
    const auto texel0 = [&] {
        const u64* lanes = SubTexDecodedLanes(map);
        return lanes ? lanes[0] : ~0ull;
    };
    image[0] = 0x80, image[1] = 0x00;   // texel (0, 0): opaque black
    const u64* first = SubTexDecodedLanes(map);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0x00FF000000000000ull);
    EXPECT_EQ(SubTexDecodedLanes(map), first) << "the same bytes take the same decoding";
    image[1] = 0x1F;   // opaque blue
    EXPECT_EQ(texel0(), 0x00FF00FF00000000ull) << "changed bytes are decoded again";
    map.format = GX_TF_RGB565;   // the same bytes as RGB565: red 16 of 31, blue 31 of 31
    EXPECT_EQ(texel0(), 0x00FF00FF00000084ull) << "another format is decoded again";
    map.format = GX_TF_RGB5A3;
    EXPECT_EQ(texel0(), 0x00FF00FF00000000ull);
}

// The mark of an image's bytes: the same while the image holds the bytes it was given for (in the same size and
// format, with the same colour table) or holds them again, a new one for anything else, never one given before to
// other bytes; none for a map that is not decoded. A larger image, not decoded at
// its first call, has its mark from the first.
TEST(TexDecoded, AMarkNamesTheBytesAnImageHeldAndIsNeverGivenToOtherBytes)
{
    std::mt19937     random(9);
    std::vector<u16> table(16);
    for (u16& entry : table)
        entry = u16(random() & 0x7FFF);
    std::vector<u8> image(SubTexImageBytes(128, 128, GX_TF_RGB5A3));
    for (u8& b : image)
        b = u8(random() & 0x77);   // a C4 image of these bytes holds indices below 8
    const auto markOf = [](const SubTexMap& m) {
        u64 mark = ~0ull;
        SubTexDecodedLanes(m, &mark);
        return mark;
    };
    SubTexMap map;
    map.image = image.data(), map.width = 128, map.height = 128, map.format = GX_TF_RGB5A3;
    ASSERT_EQ(SubTexDecodedLanes(map), nullptr) << "a larger image is not decoded at its first call";
    const u64 first = markOf(map);
    EXPECT_NE(first, 0u);
    EXPECT_NE(SubTexDecodedLanes(map), nullptr);
    EXPECT_EQ(markOf(map), first) << "the same bytes keep their mark once decoded";
    std::vector<u64> seen = {first};
    constexpr int kNew = -1;
    const struct {
        const char*                     name;
        std::function<void(SubTexMap&)> change;
        int                             sameAs;   // the mark in `seen` it takes again (its bytes held again), or kNew
    } changes[] = {
        {"a byte rewritten", [&](SubTexMap&) { image[1000] ^= 0x11; }, kNew},
        {"the byte written back", [&](SubTexMap&) { image[1000] ^= 0x11; }, 0},
        {"another format", [](SubTexMap& m) { m.format = GX_TF_RGB565; }, kNew},
        {"another size", [](SubTexMap& m) { m.format = GX_TF_RGB5A3, m.width = 64; }, kNew},
        {"indexed, with a table", [&](SubTexMap& m) {
             m.format = GX_TF_C4, m.tlut = table.data(), m.tlutEntries = 16, m.tlutFormat = GX_TL_RGB5A3;
         }, kNew},
        {"another table entry", [&](SubTexMap&) { table[3] ^= 0x0100; }, kNew},
        {"another table format", [](SubTexMap& m) { m.tlutFormat = GX_TL_RGB565; }, kNew},
        {"the first table format", [](SubTexMap& m) { m.tlutFormat = GX_TL_RGB5A3; }, 6},
    };
    for (const auto& c : changes) {
        c.change(map);
        const u64 mark = markOf(map);
        EXPECT_NE(mark, 0u) << c.name;
        if (c.sameAs == kNew)
            EXPECT_EQ(std::count(seen.begin(), seen.end(), mark), 0) << c.name << ": a mark of other bytes";
        else
            EXPECT_EQ(mark, seen[size_t(c.sameAs)]) << c.name << ": the bytes held again";
        EXPECT_EQ(markOf(map), mark) << c.name << ": the same bytes again";
        seen.push_back(mark);
    }
    map.tlut = nullptr;
    EXPECT_EQ(markOf(map), 0u) << "an indexed map without its table is not decoded";
}

// An image larger than 64 x 64 texels is decoded when a second draw asks for the same bytes, not at the first:
// the first gets none (it samples the image as it is), the second the image's texels; changed bytes start over.
TEST(TexDecoded, ALargerImageIsDecodedWhenItsBytesAreAskedForAgain)
{
    std::mt19937 random(3);
    const struct {
        u32  width, height;
        bool atOnce;
    } cases[] = {{64, 64, true}, {8, 512, true}, {128, 128, false}, {256, 256, false}, {65, 64, false}};
    for (const auto& c : cases) {
        std::vector<u8> image(SubTexImageBytes(c.width, c.height, GX_TF_RGB5A3));
        for (u8& b : image)
            b = u8(random());
        SubTexMap map;
        map.image = image.data(), map.width = c.width, map.height = c.height, map.format = GX_TF_RGB5A3;
        ASSERT_TRUE(SubTexDecodable(map)) << c.width << " x " << c.height;
        std::vector<u64> expected(size_t(c.width) * c.height);
        const auto sameTexels = [&](const u64* lanes) {
            SubTexDecodeLanes(map, expected.data());
            return lanes && std::equal(expected.begin(), expected.end(), lanes);
        };
        for (int round = 0; round < 2; ++round) {
            const u64* first = SubTexDecodedLanes(map);
            EXPECT_EQ(first != nullptr, c.atOnce) << c.width << " x " << c.height << ", round " << round;
            const u64* second = SubTexDecodedLanes(map);
            EXPECT_TRUE(sameTexels(second)) << c.width << " x " << c.height << ", round " << round;
            EXPECT_EQ(SubTexDecodedLanes(map), second) << "the same bytes keep their decoding";
            image[image.size() / 2] ^= 0x55;   // the next round's bytes differ from this one's
        }
    }
}

// Many large images asked for in turn (more words than the decodings hold): each image's decoding keeps its
// texels while fewer than eight other images have been asked for since, and an image asked for again after its
// words were given up is decoded again from its kept bytes, at once.
TEST(TexDecoded, DecodingsGiveUpTheLeastRecentWordsButNeverThoseOfTheLastEightImages)
{
    constexpr u32 kSide = 256, kImages = 48;   // 24 MiB of words
    std::mt19937                 random(9);
    std::vector<std::vector<u8>> images(kImages);
    std::vector<SubTexMap>       maps(kImages);
    std::vector<std::vector<u64>> expected(kImages);
    std::vector<const u64*>       decoded(kImages);
    for (u32 n = 0; n < kImages; ++n) {
        images[n].resize(SubTexImageBytes(kSide, kSide, GX_TF_RGB565));
        for (u8& b : images[n])
            b = u8(random());
        SubTexMap& map = maps[n];
        map.image = images[n].data(), map.width = kSide, map.height = kSide, map.format = GX_TF_RGB565;
        expected[n].resize(size_t(kSide) * kSide);
        SubTexDecodeLanes(map, expected[n].data());
    }
    const auto holds = [&](u32 n) {
        return decoded[n] && std::equal(expected[n].begin(), expected[n].end(), decoded[n]);
    };
    for (u32 n = 0; n < kImages; ++n) {
        ASSERT_EQ(SubTexDecodedLanes(maps[n]), nullptr) << n << ": a large image is not decoded at once";
        decoded[n] = SubTexDecodedLanes(maps[n]);
        ASSERT_TRUE(holds(n)) << n;
        // Two asks an image: the last four images are the last eight asked.
        for (u32 back = 1; back < 4 && back <= n; ++back)
            ASSERT_TRUE(holds(n - back)) << "image " << n - back << " after image " << n;
    }
    // The first image's words were given up for the later ones' room; asked again, it is decoded at once.
    const u64* again = SubTexDecodedLanes(maps[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(std::equal(expected[0].begin(), expected[0].end(), again));
}

// An indexed map is decoded through its colour table once every index it holds lies inside the table: its
// decoded texels are the texels it samples, a changed table is decoded again, and a map with an index beyond
// its table is not decoded (its samples keep finding it).
TEST(TexDecoded, AnIndexedMapIsDecodedThroughItsTableWhileEveryIndexLiesInsideIt)
{
    std::mt19937     random(5);
    std::vector<u16> table(256);
    for (u16& entry : table)
        entry = u16(random());
    const u32 sizes[][2] = {{16, 16}, {5, 3}, {4, 64}};
    for (u32 format : {GX_TF_C4, GX_TF_C8, GX_TF_C14X2})
        for (const auto& size : sizes)
            for (u32 tableFormat : {GX_TL_IA8, GX_TL_RGB565, GX_TL_RGB5A3}) {
                std::vector<u8> image(SubTexImageBytes(size[0], size[1], format));
                for (size_t i = 0; i < image.size(); ++i)   // a C14X2 word's index below 256
                    image[i] = format == GX_TF_C14X2 && i % 2 == 0 ? u8(random() & 0xC0) : u8(random());
                SubTexMap map;
                map.image = image.data(), map.width = size[0], map.height = size[1], map.format = format;
                map.tlut = table.data(), map.tlutEntries = u32(table.size()), map.tlutFormat = tableFormat;
                const std::string what = "format " + std::to_string(format) + ", " + std::to_string(size[0]) +
                                         " x " + std::to_string(size[1]) + ", table " + std::to_string(tableFormat);
                ASSERT_TRUE(SubTexDecodable(map)) << what;
                const auto matches = [&]() {
                    const u64* lanes = SubTexDecodedLanes(map);
                    if (!lanes)
                        return std::string("not decoded");
                    for (u32 y = 0; y < size[1]; ++y)
                        for (u32 x = 0; x < size[0]; ++x) {
                            u8 texel[4];
                            SubTexTexel(map, x, y, texel);
                            const u64 expected = u64(texel[0]) | u64(texel[1]) << 16 | u64(texel[2]) << 32 |
                                                 u64(texel[3]) << 48;
                            if (lanes[size_t(y) * size[0] + x] != expected)
                                return "texel " + std::to_string(x) + ", " + std::to_string(y);
                        }
                    return std::string();
                };
                EXPECT_EQ(matches(), "") << what;
                for (u16& entry : table)
                    entry = u16(~entry);
                EXPECT_EQ(matches(), "") << what << ": the changed table is decoded again";
                EXPECT_FALSE(map.indexOutside) << what;
            }
    // The highest index of an image at the table's length: not decoded, and a sample of it finds it.
    std::vector<u8> image(SubTexImageBytes(8, 4, GX_TF_C8), 0);
    image[5] = 3;
    SubTexMap map;
    map.image = image.data(), map.width = 8, map.height = 4, map.format = GX_TF_C8;
    map.tlut = table.data(), map.tlutEntries = 3, map.tlutFormat = GX_TL_RGB5A3;
    EXPECT_FALSE(SubTexDecodable(map));
    EXPECT_EQ(SubTexDecodedLanes(map), nullptr);
    map.tlutEntries = 4;
    EXPECT_TRUE(SubTexDecodable(map));
    EXPECT_NE(SubTexDecodedLanes(map), nullptr);
}

// Whether a draw of an indexed map may find an index beyond its table, found from the image's indices: the
// highest index one below the table's length is inside, one at it is not, wherever it lies (a C4 byte's high
// or low half, a C14X2 word under its two top bits, the padding of a part-filled tile).
TEST(TexIndices, AnImageIsInsideItsTableOnlyWhenItsHighestIndexIsBelowTheTablesLength)
{
    const struct {
        const char* name;
        u32         format, width, height, entries;
        size_t      at;    // the byte the highest index is written at
        u8          bytes[2];
        bool        inside;
    } cases[] = {
        {"C4 high half below", GX_TF_C4, 8, 8, 10, 5, {0x90, 0}, true},
        {"C4 high half at", GX_TF_C4, 8, 8, 10, 5, {0xA0, 0}, false},
        {"C4 low half at", GX_TF_C4, 8, 8, 10, 31, {0x0A, 0}, false},
        {"C4 every index of a whole table", GX_TF_C4, 8, 8, 16, 0, {0xFF, 0}, true},
        {"C8 below", GX_TF_C8, 8, 4, 200, 17, {199, 0}, true},
        {"C8 at", GX_TF_C8, 8, 4, 200, 17, {200, 0}, false},
        {"C8 in the padding", GX_TF_C8, 5, 3, 200, 31, {255, 0}, false},
        {"C14X2 under its top bits", GX_TF_C14X2, 4, 4, 1000, 6, {0xC3, 0xE7}, true},
        {"C14X2 at", GX_TF_C14X2, 4, 4, 1000, 6, {0x03, 0xE8}, false},
    };
    for (const auto& c : cases) {
        std::vector<u8> image(SubTexImageBytes(c.width, c.height, c.format), 0);
        image[c.at] = c.bytes[0];
        if (c.format == GX_TF_C14X2)
            image[c.at + 1] = c.bytes[1];
        const std::vector<u16> table(c.entries);
        SubTexMap map;
        map.image = image.data(), map.width = c.width, map.height = c.height, map.format = c.format;
        map.tlut = table.data(), map.tlutEntries = c.entries;
        EXPECT_EQ(SubTexIndicesInsideTable(map), c.inside) << c.name;
    }
    SubTexMap direct;
    const std::vector<u8> image(32, 0xFF);
    direct.image = image.data(), direct.width = 4, direct.height = 4, direct.format = GX_TF_RGB5A3;
    EXPECT_TRUE(SubTexIndicesInsideTable(direct)) << "a map without a table";
}

// The texture environment's memo: a pixel whose rasterised colour and sampled texels all equal the last
// combined pixel's takes its result; any difference (the colour, the first stage's texel or the second's)
// combines again. Every pixel of a walk through such changes matches the same stages run without a memo.
TEST(TevMemo, APixelTakesTheLastResultOnlyWhenColourAndEveryStagesTexelAreTheSame)
{
    // An 8 x 4 I8 texture (one tile): texel (x, y) = 10 + 20 x + y, sampled nearest.
    std::vector<u8> image(32);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            image[y * 8 + x] = u8(10 + 20 * x + y);
    SubTexMap map;
    map.image = image.data(), map.width = 8, map.height = 4, map.format = GX_TF_I8, map.bilinear = false;
    SubGxRegisterModel r;
    r.tevStageCount = 2;
    // Stage 0: texel (coordinate set 0) times the rasterised colour; stage 1: previous plus texel (set 1).
    const u32 colour0[4] = {15, 8, 10, 15}, alpha0[4] = {7, 4, 5, 7}, colour1[4] = {8, 15, 15, 0},
              alpha1[4] = {7, 7, 7, 0};
    r.tev[0].map = 0, r.tev[0].coordinate = 0, r.tev[0].channel = GX_COLOR0A0;
    r.tev[1].map = 0, r.tev[1].coordinate = 1, r.tev[1].channel = GX_COLOR0A0;
    for (u32 i = 0; i < 4; ++i) {
        r.tev[0].colourIn[i] = colour0[i], r.tev[0].alphaIn[i] = alpha0[i];
        r.tev[1].colourIn[i] = colour1[i], r.tev[1].alphaIn[i] = alpha1[i];
    }
    SubTevProgram program;
    program.r = &r, program.stages = 2, program.passThrough = false, program.maps[0] = map;
    SubTevSetUpStages(&program);

    struct Pixel {
        u8  raster[4];
        f32 s0, t0, s1, t1;       // coordinate sets 0 and 1
        const char* what;
    };
    const Pixel walk[] = {
        {{200, 100, 50, 255}, 0.06f, 0.1f, 0.9f, 0.9f, "first pixel"},
        {{200, 100, 50, 255}, 0.07f, 0.1f, 0.9f, 0.9f, "same texels, same colour"},
        {{120, 100, 50, 255}, 0.07f, 0.1f, 0.9f, 0.9f, "colour differs"},
        {{120, 100, 50, 255}, 0.07f, 0.1f, 0.8f, 0.9f, "second stage's texel differs"},
        {{120, 100, 50, 255}, 0.3f, 0.1f, 0.8f, 0.9f, "first stage's texel differs"},
        {{120, 100, 50, 100}, 0.3f, 0.1f, 0.8f, 0.9f, "alpha differs"},
        {{120, 100, 50, 100}, 0.3f, 0.12f, 0.8f, 0.9f, "same again"},
    };
    SubTevMemo memo;
    for (const Pixel& p : walk) {
        const f32 coords[GX_MAX_TEXCOORD][2] = {{p.s0, p.t0}, {p.s1, p.t1}};
        u8 plain[4], memoised[4];
        SubTevRun(program, p.raster, coords, plain);
        SubTevRun(program, p.raster, coords, memoised, &memo);
        EXPECT_EQ(std::vector<u8>(memoised, memoised + 4), std::vector<u8>(plain, plain + 4)) << p.what;
    }
    // The walk's changes reach the result (else the table above tests nothing).
    u8 first[4], last[4];
    const f32 a[GX_MAX_TEXCOORD][2] = {{0.06f, 0.1f}, {0.9f, 0.9f}}, b[GX_MAX_TEXCOORD][2] = {{0.06f, 0.1f}, {0.8f, 0.9f}};
    const u8 colour[4] = {200, 100, 50, 255};
    SubTevRun(program, colour, a, first);
    SubTevRun(program, colour, b, last);
    EXPECT_NE(first[0], last[0]) << "the second stage's texel shows in the result";

    // A hit is taken from the memo: one whose result is marked answers the mark.
    SubTevMemo marked;
    SubTevRun(program, colour, a, first, &marked);
    marked.out[0] = u8(first[0] ^ 0xFF);
    u8 again[4];
    SubTevRun(program, colour, a, again, &marked);
    EXPECT_EQ(again[0], u8(first[0] ^ 0xFF));
    SubTevRun(program, colour, b, again, &marked);
    EXPECT_EQ(again[0], last[0]) << "a different texel combines again";
}

// ---- Texture-coordinate generation ----------------------------------------------------------------------------

TEST_F(RasterTexture, GeneratorsTakePositionNormalOrACoordinateSetThroughTheirMatrices)
{
    Load(Columns4x4(), 4, 4, GX_TF_RGBA8);
    // Position through texture matrix 30 (3 x 4) with q = 0.5: s = (x / 32) / 0.5 = x / 16, so 16 pixels
    // cover the four columns, four pixels each (without the divide eight pixels each).
    const GXMtx34 project = {{1.0f / 32, 0, 0, 0}, {0, 0, 0, 0.25f}, {0, 0, 0, 0.5f}};
    GXLoadTexMtxImm(project, GX_TEXMTX0, GX_MTX3x4);
    GXSetTexCoordGen2(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    Quad(0, 0, 16, 1, 0, 0, 0, 0);
    for (u32 x = 0; x < 16; ++x)
        EXPECT_EQ(SubGxEfbColour(x, 0) & 0xFF, (x / 4) * 80) << "projected, pixel " << x;
    // The second coordinate set through post matrix 64 (s halved): the set's s = 0.9 samples column 1.
    GXSetVtxDesc(GX_VA_TEX0 + 1, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0 + 1, GX_TEX_ST, GX_F32, 0);
    const GXMtx34 half = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(half, GX_PTTEXMTX0, GX_MTX3x4);
    GXSetTexCoordGen2(0, GX_TG_MTX2x4, GX_TG_TEX0 + 1, GX_IDENTITY, GX_FALSE, GX_PTTEXMTX0);
    static const f32 corners[4][2] = {{0, 1}, {1, 1}, {1, 2}, {0, 2}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const f32* p : corners) {
        GXPosition3f32(p[0], p[1], 0.5f);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(0.1f, 0.1f);     // set 0: would be column 0
        GXTexCoord2f32(0.9f, 0.5f);     // set 1: column 3 unhalved, column 1 halved
    }
    GXEnd();
    EXPECT_EQ(SubGxEfbColour(0, 1) & 0xFF, 80u) << "second set, halved by the post matrix";
    EXPECT_EQ(Findings(), "");
}

TEST_F(RasterTexture, NormalSourceWithAndWithoutNormalising)
{
    Load(Columns4x4(), 4, 4, GX_TF_RGBA8);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0);
    // s = nx, t = ny, q = 1: bytes carry six fraction bits, so the normal (32, 0, 0) is (0.5, 0, 0) and s is
    // 0.5 (column 2); normalised, (0.5, 0, 1) gives s = 0.447 (column 1).
    for (GXBool normalise : {GX_FALSE, GX_TRUE}) {
        GXSetTexCoordGen2(0, GX_TG_MTX2x4, GX_TG_NRM, GX_IDENTITY, normalise, GX_PTIDENTITY);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        static const f32 corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
        for (const f32* p : corners) {
            GXPosition3f32(p[0], p[1], 0.5f);
            GXNormal3s8(32, 0, 0);
            GXColor4u8(255, 255, 255, 255);
        }
        GXEnd();
        EXPECT_EQ(SubGxEfbColour(1, 1) & 0xFF, normalise ? 80u : 160u) << "normalise " << u32(normalise);
    }
}

// ---- Faults ------------------------------------------------------------------------------------------------------

TEST_F(RasterTexture, AMapOrTableNeverLoadedOrTooLargeForItsBufferSamplesBlackAndIsAFinding)
{
    struct Case {
        const char* name;
        std::function<void(RasterTexture&)> setUp;
        const char* finding;
    };
    const Case cases[] = {
        {"map never loaded", [](RasterTexture&) {}, "tev-map "},
        {"table never loaded",
         [](RasterTexture& t) { t.Load(std::vector<u8>(32, 0), 8, 4, GX_TF_C8, GX_CLAMP, GX_NEAR, 7); },
         "tlut-unloaded "},
        {"image larger than its buffer",
         [](RasterTexture& t) {
             t.Load(Uniform(200), 4, 4, GX_TF_RGBA8);
             // 64 bytes of buffer for an 8 x 8 image of 256.
             GXInitTexObj(&t.mObj, t.mImage.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE,
                          u32(t.mImage.size()));
             GXLoadTexObj(&t.mObj, 0);
         },
         "tex-size "},
        {"index beyond the table",
         [](RasterTexture& t) {
             t.LoadTlut({0xFFFF, 0xFFFF}, GX_TL_RGB565, 2);
             t.Load(std::vector<u8>(32, 9), 8, 4, GX_TF_C8, GX_CLAMP, GX_NEAR, 2);
         },
         "tlut-range "},
    };
    for (const Case& c : cases) {
        SetUp();
        SubGxFillEfb(0, 0, 4, 4, 0xFF123456);
        c.setUp(*this);
        Quad(0, 0, 4, 4, 0, 0, 1, 1);
        EXPECT_EQ(SubGxEfbColour(1, 1), 0xFF000000u) << c.name;
        EXPECT_EQ(Findings(), c.finding) << c.name;
        TearDown();
    }
}

// ---- Display lists -----------------------------------------------------------------------------------------------

TEST_F(RasterTexture, ADisplayListDrawsTheSamePixelsAsTheSameVerticesSentDirectly)
{
    Load(TiledRgba8(8, 8, [](u32 x, u32 y) { return Rgba{u8(x * 30), u8(y * 30), 90, 255}; }), 8, 8, GX_TF_RGBA8,
         GX_REPEAT, GX_LINEAR);
    alignas(32) static const f32 positions[4][3] = {{10, 10, 0.5f}, {70, 14, 0.5f}, {66, 60, 0.5f}, {12, 50, 0.5f}};
    alignas(32) static const f32 coords[4][2] = {{-0.3f, 0.1f}, {1.7f, 0}, {1.5f, 1.2f}, {0, 0.9f}};
    alignas(32) static const u8 colours[4][4] = {{255, 255, 255, 255}, {200, 100, 50, 255}, {30, 255, 80, 255},
                                                 {255, 255, 0, 255}};
    const auto picture = [] {
        std::vector<u32> p;
        for (u32 y = 0; y < 64; ++y)
            for (u32 x = 0; x < 80; ++x)
                p.push_back(SubGxEfbColour(x, y));
        return p;
    };
    const u32 modulate[4] = {15, 10, 8, 15}, modulateAlpha[4] = {7, 5, 4, 7};
    Stage(0, modulate, modulateAlpha);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (u32 i = 0; i < 4; ++i) {
        GXPosition3f32(positions[i][0], positions[i][1], positions[i][2]);
        GXColor4u8(colours[i][0], colours[i][1], colours[i][2], colours[i][3]);
        GXTexCoord2f32(coords[i][0], coords[i][1]);
    }
    GXEnd();
    const std::vector<u32> direct = picture();
    SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    GXSetArray(GX_VA_POS, positions, 12, 4);
    GXSetArray(GX_VA_CLR0, colours, 4, 4);
    GXSetArray(GX_VA_TEX0, coords, 8, 4);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    alignas(32) static const u8 list[32] = {u8(u32(GX_QUADS) | GX_VTXFMT1), 0, 4, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    GXCallDisplayList(list, sizeof list);
    EXPECT_EQ(Findings(), "");
    EXPECT_NE(SubGxEfbColour(40, 30), 0xFF000000u) << "the list drew";
    EXPECT_EQ(picture(), direct);
}

// ---- A picture -------------------------------------------------------------------------------------------------

// A checkered floor, unlit, and a lit panel over it, both textured by one repeated checker texture, against
// the generator's picture (tools/make_reference_pictures.py, scene "raster-textured").
TEST_F(RasterTexture, ATexturedAndLitSceneMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Rgba light{230, 200, 150, 255}, dark{60, 90, 140, 255};
    Load(TiledRgba8(8, 8, [&](u32 i, u32 j) { return (i + j) % 2 ? dark : light; }), 8, 8, GX_TF_RGBA8, GX_REPEAT);
    const u32 modulate[4] = {15, 10, 8, 15}, modulateAlpha[4] = {7, 5, 4, 7};
    Stage(0, modulate, modulateAlpha);
    // The floor: 160 x 128 pixels over 2.5 x 2 repeats of the texture.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_CLAMP, GX_AF_NONE);
    Quad(0, 0, 160, 128, 0, 0, 2.5f, 2.0f);
    // The panel: lit by ambient 51 and a light of 153 straight in front of it (normal towards the light).
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0);
    GXLightObj lightObj{};
    GXInitLightPos(&lightObj, 80, 64, 1e15f);
    GXInitLightColor(&lightObj, GXColor{153, 153, 153, 255});
    GXLoadLightObjImm(&lightObj, 1);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{51, 51, 51, 255});
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, 1, GX_DF_CLAMP, GX_AF_NONE);
    static const f32 corners[4][4] = {{40, 32, 0, 0}, {120, 32, 1, 0}, {120, 96, 1, 1}, {40, 96, 0, 1}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], 0.5f);
        GXNormal3s8(0, 0, 64);
        GXColor4u8(255, 200, 100, 255);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
    EXPECT_EQ(Findings(), "");
    EXPECT_TRUE(PicturesMatch(EfbPicture(160, 128), ReferencePicture("raster-textured-efb"), "raster-textured"));
}

} // namespace rastertex_test
