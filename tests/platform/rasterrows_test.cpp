// The pixel pipeline's specialised row drawers against its general one: random triangles under random pixel
// states, texture environments and maps drawn once through each, every byte of the EFB's colour and depth
// planes compared; and the rounding of colour channels and depths into integers, NaN included, in the one-pixel
// and the four-pixel forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gx_pixel_space.h"
#include "raster_textured_fixture.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_internal.h"
#include "sub_raster.h"
#include "sub_rasterpixel.h"

namespace rasterrows_test {

constexpr u32 kWidth = 640, kHeight = 512;

// ---- Rounding into integers --------------------------------------------------------------------------------

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN(), kInf = std::numeric_limits<f32>::infinity();

TEST(RasterRounding, ChannelsAndDepthsRoundToNearestInsideTheirRangesAndANaNGivesZero)
{
    struct Case {
        f32 value;
        u32 channel, depth;
    } cases[] = {
        {kNaN, 0, 0},
        {-kNaN, 0, 0},
        {-kInf, 0, 0},
        {-1.0f, 0, 0},
        {-0.0f, 0, 0},
        {0.0f, 0, 0},
        {0.49f, 0, 0},
        {0.5f, 1, 1},
        {1.5f, 2, 2},
        {127.49f, 127, 127},
        {254.49f, 254, 254},
        {254.5f, 255, 255},
        {300.0f, 255, 300},
        {16777214.0f, 255, 16777214},
        {16777215.0f, 255, 0xFFFFFF},
        {1e30f, 255, 0xFFFFFF},
        {kInf, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubChannel(c.value), c.channel) << c.value;
        EXPECT_EQ(SubDepthOf(c.value), c.depth) << c.value;
    }
}

#if SUB_RASTER_SSE2
// The four-pixel forms give the one-pixel forms' integers for every kind of float: NaNs of either sign and any
// payload, infinities, denormals, the edges of both ranges and random bit patterns.
TEST(RasterRounding, TheFourPixelFormsGiveTheOnePixelFormsIntegers)
{
    std::vector<f32> values = {kNaN, -kNaN, kInf, -kInf, 0.0f, -0.0f, 1e-40f, -1e-40f, 0.5f, 254.5f,
                               std::nextafter(254.5f, 0.0f), 255.0f, 16777214.0f, 16777215.0f, 16777216.0f};
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        const u32 bits = u32(random());
        f32       v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(std::uniform_real_distribution<f32>(-10.0f, 300.0f)(random));
        values.push_back(std::uniform_real_distribution<f32>(-10.0f, 16777300.0f)(random));
    }
    while (values.size() % 4)
        values.push_back(0.0f);
    for (size_t i = 0; i < values.size(); i += 4) {
        const __m128 v = _mm_loadu_ps(&values[i]);
        alignas(16) u32 channels[4], depths[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(channels), SubChannel4(v));
        _mm_store_si128(reinterpret_cast<__m128i*>(depths), SubDepthOf4(v));
        for (size_t l = 0; l < 4; ++l) {
            ASSERT_EQ(channels[l], SubChannel(values[i + l])) << values[i + l];
            ASSERT_EQ(depths[l], SubDepthOf(values[i + l])) << values[i + l];
        }
    }
}
#endif

// ---- The specialised drawers against the general one -----------------------------------------------------

// A texture of every format the scenes sample, mostly 16 x 16 (some of sizes that leave tiles part filled), its
// texels from the scene's random numbers.
struct Texture {
    std::vector<u8> image;
    u32             format = GX_TF_RGB5A3;
    u16             width = 16, height = 16;
};

Texture MakeTexture(std::mt19937& random)
{
    static const u32 formats[] = {GX_TF_RGB5A3, GX_TF_RGB5A3, GX_TF_RGB565, GX_TF_RGBA8, GX_TF_I8, GX_TF_IA8,
                                  GX_TF_I4, GX_TF_IA4, GX_TF_CMPR, GX_TF_C4, GX_TF_C8, GX_TF_C14X2};
    static const u16 sizes[][2] = {{16, 16}, {16, 16}, {16, 16}, {12, 20}, {5, 3}, {32, 8}};
    Texture t;
    t.format = formats[random() % std::size(formats)];
    const auto& size = sizes[random() % std::size(sizes)];
    t.width = size[0], t.height = size[1];
    t.image.resize(SubTexImageBytes(t.width, t.height, t.format));
    for (u8& b : t.image)
        b = u8(random());
    return t;
}

struct Vertex {
    f32 x, y, z;
    u8  rgba[4];
    f32 s, t;
};

// What one scene draws: a background, then draws of a few triangles, each under a random state.
class Scene {
public:
    explicit Scene(u32 seed) : mRandom(seed) {}

    void Draw()
    {
        SubRasterSetQuantise(Chance(0.15));
        GxSetPixelSpace(kWidth, kHeight);
        GxSetDirectTexturedVertices();
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
        // A colour table shorter than the indices the maps hold: some samples find an index beyond it.
        mTable.resize(2 * 200);
        for (u8& b : mTable)
            b = u8(Pick(256));
        GXTlutObj table;
        GXInitTlutObj(&table, mTable.data(), Pick(3), 200);
        GXLoadTlut(&table, 0);
        for (u32 m = 0; m < 2; ++m) {
            mTextures[m] = MakeTexture(mRandom);
            const u32 format = mTextures[m].format;
            if (format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2)
                GXInitTexObjCI(&mObjects[m], mTextures[m].image.data(), mTextures[m].width, mTextures[m].height,
                               format, Pick(3), Pick(3), GX_TRUE, 0, u32(mTextures[m].image.size()));
            else
                GXInitTexObj(&mObjects[m], mTextures[m].image.data(), mTextures[m].width, mTextures[m].height, format,
                             Pick(3), Pick(3), GX_TRUE, u32(mTextures[m].image.size()));
            mObjects[m].filter = Chance(0.8) ? GX_LINEAR : GX_NEAR;
            GXLoadTexObj(&mObjects[m], m);
        }
        // A background of random colours and depths over the whole buffer, so that blends and depth tests meet
        // varied pixels.
        PassThrough();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        for (int i = 0; i < 12; ++i)
            Triangles(1, false, 1.0f);
        // The draws' triangles are smaller: they meet edges, the buffer's borders and each other as often, over
        // fewer pixels.
        for (int draw = 0; draw < 24; ++draw) {
            // Now and then an image rewritten in place between draws: the draws after it sample the new texels.
            if (Chance(0.15))
                for (u8& b : mTextures[Pick(2)].image)
                    b = u8(Pick(256));
            RandomState();
            Triangles(1 + Pick(5), Chance(0.4), 0.3f);
        }
        SubRasterSetQuantise(false);
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(mRandom) < p; }
    u32  Pick(u32 n) { return u32(mRandom() % n); }
    f32  Uniform(f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(mRandom); }

    void PassThrough()
    {
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(0, 15, 15, 15, 10);
        GXSetTevAlphaIn(0, 7, 7, 7, 5);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }

    // One stage with inputs, operations and order from the sets the game's draws use, or anything at all.
    void Stage(u32 s, bool textured, bool wild)
    {
        const u32 map = textured ? Pick(2) : GX_TEXMAP_NULL;
        GXSetTevOrder(s, textured ? 0 : GX_TEXCOORD_NULL, map, Chance(0.9) ? GX_COLOR0A0 : Pick(8));
        GXSetTevKColorSel(s, Pick(32));
        GXSetTevKAlphaSel(s, Pick(32));
        GXSetTevSwapMode(s, Chance(0.8) ? 0 : Pick(4), Chance(0.8) ? 0 : Pick(4));
        if (wild) {
            GXSetTevColorIn(s, Pick(16), Pick(16), Pick(16), Pick(16));
            GXSetTevAlphaIn(s, Pick(8), Pick(8), Pick(8), Pick(8));
            GXSetTevColorOp(s, Pick(16), Pick(3), Pick(4), Chance(0.7), Pick(4));
            GXSetTevAlphaOp(s, Pick(16), Pick(3), Pick(4), Chance(0.7), Pick(4));
            return;
        }
        // Modulate (texel times colour), the colour or texel alone, or a blend of the previous result.
        static const u32 colours[][4] = {{15, 8, 10, 15}, {15, 10, 8, 15}, {15, 15, 15, 10}, {15, 15, 15, 8},
                                         {15, 0, 10, 15}, {0, 10, 9, 15}, {15, 14, 0, 15}, {15, 0, 8, 15}};
        static const u32 alphas[][4] = {{7, 4, 5, 7}, {7, 5, 4, 7}, {7, 7, 7, 5}, {7, 7, 7, 4}, {7, 0, 5, 7},
                                        {7, 6, 0, 7}, {7, 0, 4, 7}};
        const u32* c = colours[Pick(std::size(colours))];
        const u32* a = alphas[Pick(std::size(alphas))];
        GXSetTevColorIn(s, c[0], c[1], c[2], c[3]);
        GXSetTevAlphaIn(s, a[0], a[1], a[2], a[3]);
        // Doubled now and then, as a lit textured surface is.
        const u32 scale = Chance(0.7) ? GX_CS_SCALE_1 : GX_CS_SCALE_2;
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, scale, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, scale, GX_TRUE, GX_TEVPREV);
    }

    // A texel times the rasterised colour (either way round in each half), scaled by 1, 2 or 4, clamped or not.
    void ModulateStage(u32 s)
    {
        GXSetTevOrder(s, 0, Pick(2), GX_COLOR0A0);
        GXSetTevSwapMode(s, 0, 0);
        Chance(0.5) ? GXSetTevColorIn(s, 15, 10, 8, 15) : GXSetTevColorIn(s, 15, 8, 10, 15);
        Chance(0.5) ? GXSetTevAlphaIn(s, 7, 5, 4, 7) : GXSetTevAlphaIn(s, 7, 4, 5, 7);
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, Pick(3), GXBool(Chance(0.8)), GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, Pick(3), GXBool(Chance(0.8)), GX_TEVPREV);
    }

    // The previous result times the konst colour (either way round in each half), doubled now and then.
    void KonstStage(u32 s)
    {
        GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevKColorSel(s, 12 + Pick(4));
        GXSetTevKAlphaSel(s, 28 + Pick(4));
        GXSetTevSwapMode(s, 0, 0);
        Chance(0.5) ? GXSetTevColorIn(s, 15, 14, 0, 15) : GXSetTevColorIn(s, 15, 0, 14, 15);
        Chance(0.5) ? GXSetTevAlphaIn(s, 7, 0, 6, 7) : GXSetTevAlphaIn(s, 7, 6, 0, 7);
        const u32 scale = Chance(0.7) ? GX_CS_SCALE_1 : GX_CS_SCALE_2;
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, scale, GXBool(Chance(0.8)), GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, scale, GXBool(Chance(0.8)), GX_TEVPREV);
    }

    void RandomState()
    {
        GXSetZMode(GXBool(Chance(0.7)), GXCompare(Chance(0.6) ? GX_LEQUAL : Pick(8)), GXBool(Chance(0.7)));
        GXSetZCompLoc(GXBool(Chance(0.5)));
        switch (Pick(8)) {
        case 0: case 1: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR); break;
        case 2: GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR); break;
        case 3: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); break;
        case 4: GXSetBlendMode(GX_BM_BLEND, Pick(8), Pick(8), GX_LO_CLEAR); break;
        case 5: GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, Pick(16)); break;
        default: GXSetBlendMode(Pick(4), GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
        }
        if (Chance(0.7))
            GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        else
            GXSetAlphaCompare(GXCompare(Pick(8)), u8(Pick(256)), GXAlphaOp(Pick(4)), GXCompare(Pick(8)), u8(Pick(256)));
        GXSetColorUpdate(GXBool(Chance(0.9)));
        GXSetAlphaUpdate(GXBool(Chance(0.8)));
        GXSetDstAlpha(GXBool(Chance(0.15)), u8(Pick(256)));
        GXSetCullMode(GXCullMode(Chance(0.7) ? GX_CULL_NONE : Pick(4)));
        for (u32 k = 0; k < 4; ++k) {
            GXSetTevKColor(k, GXColor{u8(Pick(256)), u8(Pick(256)), u8(Pick(256)), u8(Pick(256))});
            if (k > 0)
                GXSetTevColor(k, GXColor{u8(Pick(256)), u8(Pick(256)), u8(Pick(256)), u8(Pick(256))});
        }
        // Now and then a register beyond the range the stages' results keep.
        if (Chance(0.1))
            GXSetTevColorS10(Pick(4), GXColorS10{s16(Pick(4000)), s16(-s16(Pick(4000))), 1023, -1024});
        // The set-ups the game draws most: the rasterised colour alone, one textured stage, two untextured
        // stages, three with two maps, a textured stage followed by its result times the konst colour; and any
        // program at all.
        switch (Pick(8)) {
        case 0: case 1: PassThrough(); break;
        case 2: GXSetNumTevStages(1), Stage(0, true, false); break;
        case 3: GXSetNumTevStages(2), Stage(0, false, false), Stage(1, false, false); break;
        case 4: GXSetNumTevStages(3), Stage(0, true, false), Stage(1, true, false), Stage(2, false, false); break;
        case 5: GXSetNumTevStages(2), ModulateStage(0), KonstStage(1); break;
        case 6: GXSetNumTevStages(1), ModulateStage(0); break;
        default: {
            const u32 stages = 1 + Pick(3);
            GXSetNumTevStages(u8(stages));
            for (u32 s = 0; s < stages; ++s)
                Stage(s, Chance(0.5), true);
            break;
        }
        }
    }

    // `count` triangles anywhere over the buffer (some partly outside it or the clip volume), under one w
    // (the pixel space's orthographic projection) or under a perspective one; `size` scales each triangle
    // about its first corner.
    void Triangles(u32 count, bool perspective, f32 size)
    {
        if (perspective) {
            // View space at x, y in [-1, 1] z, z from -1 (near) to -20 (far).
            const f32 n = 1.0f, f = 20.0f;
            GXMtx44 p = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
            GXSetProjection(p, GX_PERSPECTIVE);
        }
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, u16(3 * count));
        Vertex first{};
        for (u32 i = 0; i < 3 * count; ++i) {
            Vertex v{};
            if (perspective) {
                v.z = -Uniform(0.8f, 22.0f);
                v.x = Uniform(-1.3f, 1.3f) * -v.z;
                v.y = Uniform(-1.3f, 1.3f) * -v.z;
            } else {
                v.x = Uniform(-60.0f, f32(kWidth) + 60.0f);
                v.y = Uniform(-60.0f, f32(kHeight) + 60.0f);
                v.z = Uniform(-0.1f, 1.1f);
            }
            if (i % 3 == 0) {
                first = v;
            } else {
                v.x = first.x + (v.x - first.x) * size, v.y = first.y + (v.y - first.y) * size;
                v.z = first.z + (v.z - first.z) * size;
            }
            for (u8& c : v.rgba)
                c = u8(Pick(256));
            v.s = Uniform(-1.5f, 2.5f), v.t = Uniform(-1.5f, 2.5f);
            // Now and then a corner's coordinate far beyond the map, past what a texel index holds, or without a
            // number: the pixels between sample beyond every edge, and some at no point at all.
            if (Chance(0.04)) {
                static const f32 extremes[] = {-3e3f, 4e6f, 1e20f, -1e20f, INFINITY, -INFINITY, NAN};
                (Chance(0.5) ? v.s : v.t) = extremes[Pick(std::size(extremes))];
            }
            GXPosition3f32(v.x, v.y, v.z);
            GXColor4u8(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]);
            GXTexCoord2f32(v.s, v.t);
        }
        GXEnd();
        if (perspective)
            GxSetPixelSpace(kWidth, kHeight);
    }

    std::mt19937    mRandom;
    std::vector<u8> mTable;
    Texture         mTextures[2];
    GXTexObj        mObjects[2]{};
};

// What a scene leaves: the EFB's planes and the validator's findings (an index beyond a colour table is one).
struct Planes {
    std::vector<u32> colour, depth;
    std::string      findings;
};

Planes ReadEfb()
{
    Planes planes;
    SubGxWithEfb(
        [](const SubGxEfb& efb, void* context) {
            Planes& p = *static_cast<Planes*>(context);
            const size_t n = size_t(efb.width) * efb.height;
            p.colour.assign(efb.colour, efb.colour + n);
            p.depth.assign(efb.depth, efb.depth + n);
        },
        &planes);
    return planes;
}

// The scene drawn from a fresh GX state by the general drawer (specialised off) or the chosen ones.
Planes DrawScene(u32 seed, bool specialised, u32 threads)
{
    static std::vector<u8> fifo(64 * 1024);
    SubResetGx();
    GXInit(fifo.data(), u32(fifo.size()));
    SubRasterEnable(true);
    SubRasterSetThreads(threads);
    SubRasterSetSpecialised(specialised);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    Scene(seed).Draw();
    Planes planes = ReadEfb();
    for (const SubGxFinding& f : SubGxFindings())
        planes.findings += f.code + " ";
    SubRasterSetSpecialised(true);
    SubRasterSetThreads(0);
    SubRasterEnable(false);
    SubResetGx();
    return planes;
}

TEST(RasterRows, RandomDrawsLeaveTheSameBytesThroughTheSpecialisedDrawersAsThroughTheGeneralOne)
{
    u32 differentPixels = 0, tableFindings = 0;
    for (u32 threads : {1u, 3u}) {
        for (u32 seed = 1; seed <= 40; ++seed) {
            const Planes general = DrawScene(seed, false, threads);
            const Planes chosen = DrawScene(seed, true, threads);
            const auto difference = [&](const std::vector<u32>& a, const std::vector<u32>& b, const char* plane) {
                return FirstPlaneDifference(a, b, kWidth, plane, "general", "specialised");
            };
            ASSERT_EQ(difference(general.colour, chosen.colour, "colour"), "")
                << "scene " << seed << " on " << threads << " threads";
            ASSERT_EQ(difference(general.depth, chosen.depth, "depth"), "")
                << "scene " << seed << " on " << threads << " threads";
            ASSERT_EQ(general.findings, chosen.findings) << "scene " << seed << " on " << threads << " threads";
            tableFindings += general.findings.find("tlut-range") != std::string::npos;
            for (size_t i = 0; i < general.colour.size(); ++i)
                differentPixels += general.colour[i] != 0xFF000000u;
        }
    }
    // The scenes draw: a comparison of two empty buffers would prove nothing.
    EXPECT_GT(differentPixels, 80u * kWidth * kHeight / 4);
    EXPECT_GT(tableFindings, 0u) << "no scene sampled beyond its colour table";
}

} // namespace rasterrows_test
