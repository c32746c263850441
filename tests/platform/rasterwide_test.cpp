// The pixel pipeline's eight-pixel forms (a CPU with AVX2) against its four-pixel ones: the bilinear sample at
// eight points against two samples of four, and textured draws through the real pipeline with the eight-pixel
// forms switched on and off, every byte of the EFB's colour and depth planes compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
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
#include "sub_rastersample.h"

namespace rasterwide_test {

#if SUB_RASTER_AVX2

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN(), kInf = std::numeric_limits<f32>::infinity();

// A map of random texels in `format`, decoded as the draws decode it.
struct DecodedMap {
    std::vector<u8>  image;
    std::vector<u64> lanes;
    SubTexMap        map;

    DecodedMap(std::mt19937& random, u32 format, u32 width, u32 height, u32 wrapS, u32 wrapT, bool bilinear)
    {
        image.resize(SubTexImageBytes(width, height, format));
        for (u8& b : image)
            b = u8(random());
        map.image = image.data(), map.width = width, map.height = height, map.format = format;
        map.wrapS = wrapS, map.wrapT = wrapT, map.bilinear = bilinear;
        lanes.resize(size_t(width) * height);
        SubTexDecodeLanes(map, lanes.data());
        map.lanes = lanes.data();
    }
};

// A coordinate: mostly inside and around the map, with exact texel centres and halfway points (weights of 0 and
// a tie at 128), and now and then one no texel index holds, an infinity or no number.
f32 Coordinate(std::mt19937& random, u32 size)
{
    static const f32 extremes[] = {kNaN, -kNaN, kInf, -kInf, 1e20f, -1e20f, 3e9f, -3e9f, 4e6f, 16777216.0f};
    switch (random() % 16) {
    case 0: return extremes[random() % std::size(extremes)];
    case 1: case 2: return (f32(s32(random() % 64) - 16) + 0.5f) / f32(size);   // a centre: weight 0
    case 3: case 4: return f32(s32(random() % 64) - 16) / f32(size);            // halfway: weight 128
    default: return std::uniform_real_distribution<f32>(-1.5f, 2.5f)(random);
    }
}

// SubTexSampleLanes8 at points (s[i], t[i]): the samples pixel by pixel.
SUB_AVX2 void SampleEight(const SubTexMap& map, const f32* s, const f32* t, u64 (&byPixel)[8])
{
    __m256i eight[2];
    SubTexSampleLanes8(map, _mm256_loadu_ps(s), _mm256_loadu_ps(t), eight);
    alignas(32) u64 wide[2][4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(wide[0]), eight[0]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(wide[1]), eight[1]);
    // Pixels 0, 1 | 4, 5 in the first register, 2, 3 | 6, 7 in the second.
    const int place[8][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}};
    for (int l = 0; l < 8; ++l)
        byPixel[l] = wide[place[l][0]][place[l][1]];
}

TEST(RasterWide, TheEightPointSampleIsTheFourPointSampleOfEachHalf)
{
    if (!SubRasterWideAvailable())
        GTEST_SKIP() << "the host's CPU has no AVX2: the eight-pixel forms are never taken";
    std::mt19937 random(23);
    static const u32 formats[] = {GX_TF_RGBA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_I8, GX_TF_IA8, GX_TF_I4,
                                  GX_TF_IA4, GX_TF_CMPR};
    static const u32 sizes[][2] = {{16, 16}, {8, 32}, {5, 3}, {12, 20}, {1, 1}, {64, 4}};
    static const u32 wraps[] = {GX_CLAMP, GX_REPEAT, GX_MIRROR};
    u32 bilinearFinite = 0, adjacent = 0, split = 0;
    for (const auto& size : sizes)
        for (u32 wrapS : wraps)
            for (u32 wrapT : wraps)
                for (bool bilinear : {true, false}) {
                    const DecodedMap decoded(random, formats[random() % std::size(formats)], size[0], size[1], wrapS,
                                             wrapT, bilinear);
                    for (int group = 0; group < 300; ++group) {
                        f32 s[8], t[8];
                        // Half the groups a run of neighbouring points along a row, as a drawer's are.
                        const bool row = group % 2 == 0;
                        const f32  s0 = Coordinate(random, size[0]), t0 = Coordinate(random, size[1]);
                        const f32  step = std::uniform_real_distribution<f32>(-0.3f, 0.3f)(random) / f32(size[0]);
                        for (int l = 0; l < 8; ++l) {
                            s[l] = row ? s0 + f32(l) * step : Coordinate(random, size[0]);
                            t[l] = row ? t0 : Coordinate(random, size[1]);
                        }
                        u64 byPixel[8];
                        SampleEight(decoded.map, s, t, byPixel);
                        bool finite = true, next = true;
                        for (int half = 0; half < 2; ++half) {
                            u64 four[4];
                            SubTexSampleLanes4(decoded.map, s + 4 * half, t + 4 * half, four);
                            for (int l = 0; l < 4; ++l)
                                ASSERT_EQ(byPixel[4 * half + l], four[l])
                                    << size[0] << " x " << size[1] << ", wrap " << wrapS << " " << wrapT
                                    << (bilinear ? ", bilinear" : ", nearest") << ", point " << 4 * half + l
                                    << " at " << s[4 * half + l] << ", " << t[4 * half + l];
                        }
                        for (int l = 0; l < 8; ++l) {
                            const f32 u = s[l] * f32(size[0]), v = t[l] * f32(size[1]);
                            finite = finite && std::isfinite(u) && std::isfinite(v);
                            const f32 x = std::floor(u - 0.5f);
                            next = next && x >= 0.0f && x + 1.0f < f32(size[0]);
                        }
                        bilinearFinite += bilinear && finite;
                        adjacent += bilinear && finite && next;
                        split += !(bilinear && finite);
                    }
                }
    // Every way is taken: eight finite bilinear points at once (their right texels next to their left ones, and
    // not), and the groups each half of which is sampled as four.
    EXPECT_GT(bilinearFinite, 3000u);
    EXPECT_GT(adjacent, 500u);
    EXPECT_GT(bilinearFinite - adjacent, 1000u);
    EXPECT_GT(split, 3000u);
}

// ---- Textured draws through the pipeline -----------------------------------------------------------------------

constexpr u32 kWidth = 320, kHeight = 240;

constexpr u32 kLogicXor = 6;   // the destination's bits changed where the source's are set

// The programs with eight-pixel forms: a texel times the rasterised colour; that times the konst colour; and any
// other whose stages each sample a map with decoded texels or none (here the lot's blend of two maps: a texel
// times register 1, plus a second map's texel times register 2, times the rasterised colour), as it is or with
// the first stage's texel and the last's rasterised colour swapped round.
// The rasterised colour alone has its eight-pixel rows too.
enum class Program { kModulate, kModulateKonst, kTwoMaps, kTwoMapsSwapped, kColour };
enum class Write { kSource, kMasked, kAlphaBlend, kLogic, kConstant };

struct DrawCase {
    const char* name;
    u32         format, width, height, wrapS, wrapT;
    bool        bilinear;
    Program     program;
    u32         scale;         // GX_CS_SCALE_*
    bool        textureFirst;  // the texel is input b (else c)
    bool        zTest;
    u32         zFunction;
    Write       write;
    bool        perspective;
    f32         low, high;     // the corners' texture coordinates lie in low..high
    bool        extremes;      // and now and then beyond every edge, infinite or no number
    bool        alphaTested;   // fragments of alpha 100 or less rejected by the alpha compare
};

const DrawCase kCases[] = {
    {"RGBA8, clamped, doubled", GX_TF_RGBA8, 16, 16, GX_CLAMP, GX_CLAMP, true, Program::kModulate, GX_CS_SCALE_2, true,
     true, GX_LEQUAL, Write::kMasked, false, -0.5f, 1.5f, false, false},
    {"RGB565, repeated", GX_TF_RGB565, 16, 8, GX_REPEAT, GX_REPEAT, true, Program::kModulate, GX_CS_SCALE_1, false,
     true, GX_LESS, Write::kSource, false, -1.5f, 2.5f, false, false},
    {"RGB5A3, mirrored, times konst", GX_TF_RGB5A3, 8, 8, GX_MIRROR, GX_MIRROR, true, Program::kModulateKonst,
     GX_CS_SCALE_2, true, true, GX_LEQUAL, Write::kMasked, true, -1.5f, 2.5f, false, false},
    {"I8, repeated on a size not a power of two", GX_TF_I8, 12, 20, GX_REPEAT, GX_CLAMP, true, Program::kModulate,
     GX_CS_SCALE_4, true, true, GX_GREATER, Write::kAlphaBlend, false, -1.5f, 2.5f, false, false},
    {"IA8, alpha blended, perspective", GX_TF_IA8, 32, 8, GX_CLAMP, GX_REPEAT, true, Program::kModulate,
     GX_CS_SCALE_2, false, true, GX_LEQUAL, Write::kAlphaBlend, true, -0.5f, 1.5f, false, false},
    {"I4, nearest", GX_TF_I4, 16, 16, GX_REPEAT, GX_MIRROR, false, Program::kModulate, GX_CS_SCALE_1, true, true,
     GX_LEQUAL, Write::kSource, false, -1.5f, 2.5f, false, false},
    {"IA4, no depth test", GX_TF_IA4, 8, 16, GX_CLAMP, GX_MIRROR, true, Program::kModulateKonst, GX_CS_SCALE_1, false,
     false, GX_ALWAYS, Write::kSource, false, -0.5f, 1.5f, false, false},
    {"CMPR, logic operation", GX_TF_CMPR, 16, 16, GX_REPEAT, GX_REPEAT, true, Program::kModulate, GX_CS_SCALE_2,
     true, true, GX_LEQUAL, Write::kLogic, true, -1.5f, 2.5f, false, false},
    {"C4, equal depths pass", GX_TF_C4, 8, 8, GX_CLAMP, GX_CLAMP, true, Program::kModulateKonst, GX_CS_SCALE_2, true,
     true, GX_EQUAL, Write::kMasked, false, -0.5f, 1.5f, false, false},
    {"C8, every depth passes", GX_TF_C8, 16, 4, GX_MIRROR, GX_REPEAT, true, Program::kModulate, GX_CS_SCALE_1, false,
     true, GX_ALWAYS, Write::kMasked, false, -1.5f, 2.5f, false, false},
    {"C14X2, one texel", GX_TF_C14X2, 1, 1, GX_REPEAT, GX_REPEAT, true, Program::kModulate, GX_CS_SCALE_2, true,
     true, GX_LEQUAL, Write::kSource, false, -1.5f, 2.5f, false, false},
    {"RGBA8, coordinates beyond every edge", GX_TF_RGBA8, 16, 16, GX_CLAMP, GX_REPEAT, true, Program::kModulate,
     GX_CS_SCALE_2, true, true, GX_LEQUAL, Write::kMasked, true, -1.5f, 2.5f, true, false},
    {"RGBA8 and RGB565 blended", GX_TF_RGBA8, 16, 16, GX_REPEAT, GX_REPEAT, true, Program::kTwoMaps, GX_CS_SCALE_1,
     true, true, GX_LEQUAL, Write::kAlphaBlend, true, -1.5f, 2.5f, false, false},
    {"I8 and RGB565 blended, swapped", GX_TF_I8, 8, 16, GX_CLAMP, GX_MIRROR, true, Program::kTwoMapsSwapped,
     GX_CS_SCALE_2, false, true, GX_LEQUAL, Write::kMasked, false, -0.5f, 1.5f, false, false},
    {"RGB5A3 and RGB565 blended beyond every edge", GX_TF_RGB5A3, 4, 4, GX_CLAMP, GX_REPEAT, true,
     Program::kTwoMapsSwapped, GX_CS_SCALE_1, true, true, GX_GEQUAL, Write::kSource, true, -1.5f, 2.5f, true, false},
    {"the rasterised colour alone", GX_TF_I8, 4, 4, GX_CLAMP, GX_CLAMP, true, Program::kColour, GX_CS_SCALE_1, true,
     true, GX_LEQUAL, Write::kMasked, false, 0.0f, 1.0f, false, false},
    {"the rasterised colour alone, blended, no depth test", GX_TF_I8, 4, 4, GX_CLAMP, GX_CLAMP, true, Program::kColour,
     GX_CS_SCALE_1, true, false, GX_ALWAYS, Write::kAlphaBlend, true, 0.0f, 1.0f, false, false},
    {"the rasterised colour alone, logic operation", GX_TF_I8, 4, 4, GX_CLAMP, GX_CLAMP, true, Program::kColour,
     GX_CS_SCALE_1, true, true, GX_NEQUAL, Write::kLogic, false, 0.0f, 1.0f, false, false},
    {"RGB565, a map larger than the decodings at once", GX_TF_RGB565, 128, 64, GX_REPEAT, GX_CLAMP, true,
     Program::kModulateKonst, GX_CS_SCALE_1, true, true, GX_LEQUAL, Write::kSource, true, -0.5f, 1.5f, false, false},
    {"alpha alone, one word, depth tested", GX_TF_RGBA8, 16, 16, GX_REPEAT, GX_REPEAT, true, Program::kModulate,
     GX_CS_SCALE_1, true, true, GX_LEQUAL, Write::kConstant, false, -0.5f, 1.5f, false, false},
    {"alpha alone, one word, greater depths pass", GX_TF_RGB565, 8, 8, GX_CLAMP, GX_CLAMP, true, Program::kModulate,
     GX_CS_SCALE_1, true, true, GX_GREATER, Write::kConstant, true, -0.5f, 1.5f, false, false},
    {"alpha alone, one word, no depth test", GX_TF_I8, 4, 4, GX_CLAMP, GX_CLAMP, true, Program::kColour,
     GX_CS_SCALE_1, true, false, GX_ALWAYS, Write::kConstant, false, 0.0f, 1.0f, false, false},
    {"RGBA8, the alpha compare rejecting some", GX_TF_RGBA8, 16, 16, GX_REPEAT, GX_CLAMP, true, Program::kModulate,
     GX_CS_SCALE_2, true, true, GX_LEQUAL, Write::kMasked, false, -1.5f, 2.5f, false, true},
    {"RGBA8 and RGB565 blended, the alpha compare rejecting some", GX_TF_RGBA8, 16, 16, GX_REPEAT, GX_REPEAT, true,
     Program::kTwoMaps, GX_CS_SCALE_1, true, true, GX_LEQUAL, Write::kAlphaBlend, true, -1.5f, 2.5f, false, true},
};

// The colour table the indexed maps read: as long as their widest index, so that every map is decoded.
std::vector<u8> Table(std::mt19937& random)
{
    std::vector<u8> table(2 * 16384);
    for (u8& b : table)
        b = u8(random());
    return table;
}

class CaseDrawing {
public:
    explicit CaseDrawing(const DrawCase& c) : mCase(c), mRandom(99), mTable(Table(mRandom))
    {
        mImage.resize(SubTexImageBytes(c.width, c.height, c.format));
        for (u8& b : mImage)
            b = u8(mRandom());
        mSecond.resize(SubTexImageBytes(8, 8, GX_TF_RGB565));
        for (u8& b : mSecond)
            b = u8(mRandom());
    }

    // The case drawn from a fresh GX state, then the EFB's planes; `form` the program's eight-pixel form.
    void Draw(std::vector<u32>* colour, std::vector<u32>* depth, SubTevLanes::Wide* form)
    {
        mRandom.seed(7);
        SetUp();
        // Twice over: a larger map is decoded only when a draw asks for it again.
        for (int pass = 0; pass < 2; ++pass) {
            Background();
            mCase.perspective ? PerspectiveTriangles() : Rectangles();
        }
        auto program = std::make_unique<SubTevProgram>();
        SubTevPrepare(SubGxRegisters(), program.get());
        SubTevSpecialise(program.get());
        *form = program->lanes.wide;
        struct Planes {
            std::vector<u32>*colour, *depth;
        } planes{colour, depth};
        SubGxWithEfb(
            [](const SubGxEfb& efb, void* context) {
                const Planes& out = *static_cast<const Planes*>(context);
                const size_t  n = size_t(efb.width) * efb.height;
                out.colour->assign(efb.colour, efb.colour + n);
                out.depth->assign(efb.depth, efb.depth + n);
            },
            &planes);
    }

private:
    f32 Uniform(f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(mRandom); }

    void SetUp()
    {
        GxSetPixelSpace(kWidth, kHeight);
        GxSetDirectTexturedVertices();
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
        const DrawCase& c = mCase;
        const bool indexed = c.format == GX_TF_C4 || c.format == GX_TF_C8 || c.format == GX_TF_C14X2;
        if (indexed) {
            GXTlutObj table;
            GXInitTlutObj(&table, mTable.data(), GX_TL_RGB5A3, 16384);
            GXLoadTlut(&table, 0);
            GXInitTexObjCI(&mObject, mImage.data(), u16(c.width), u16(c.height), c.format, c.wrapS, c.wrapT, GX_FALSE,
                           0, u32(mImage.size()));
        } else {
            GXInitTexObj(&mObject, mImage.data(), u16(c.width), u16(c.height), c.format, c.wrapS, c.wrapT, GX_FALSE,
                         u32(mImage.size()));
        }
        mObject.filter = c.bilinear ? GX_LINEAR : GX_NEAR;
        GXLoadTexObj(&mObject, 0);
        // A texel times the rasterised colour, either way round; for the konst form, its result times the konst
        // colour.
        GXSetNumTevStages(c.program == Program::kModulate || c.program == Program::kColour ? 1 : 2);
        GXSetTevOrder(0, 0, 0, GX_COLOR0A0);
        GXSetTevSwapMode(0, 0, 0);
        c.textureFirst ? GXSetTevColorIn(0, 15, 8, 10, 15) : GXSetTevColorIn(0, 15, 10, 8, 15);
        c.textureFirst ? GXSetTevAlphaIn(0, 7, 4, 5, 7) : GXSetTevAlphaIn(0, 7, 5, 4, 7);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, c.scale, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, c.scale, GX_TRUE, GX_TEVPREV);
        if (c.program == Program::kTwoMaps || c.program == Program::kTwoMapsSwapped) {
            GXInitTexObj(&mSecondObject, mSecond.data(), 8, 8, GX_TF_RGB565, GX_REPEAT, GX_CLAMP, GX_FALSE,
                         u32(mSecond.size()));
            GXLoadTexObj(&mSecondObject, 1);
            const bool swapped = c.program == Program::kTwoMapsSwapped;
            GXSetTevSwapModeTable(1, 2, 0, 1, 3);
            GXSetTevColor(1, GXColor{180, 60, 255, 255});
            GXSetTevColor(2, GXColor{90, 255, 30, 128});
            GXSetNumTevStages(3);
            GXSetTevSwapMode(0, 0, swapped ? 1 : 0);
            GXSetTevColorIn(0, 15, 8, 2, 15);
            GXSetTevAlphaIn(0, 7, 7, 7, 7);
            GXSetTevOrder(1, 0, 1, GX_COLOR0A0);
            GXSetTevSwapMode(1, 0, 0);
            GXSetTevColorIn(1, 15, 8, 4, 0);
            GXSetTevAlphaIn(1, 4, 7, 7, 7);
            GXSetTevColorOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevOrder(2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevSwapMode(2, swapped ? 1 : 0, 0);
            GXSetTevColorIn(2, 15, 10, 0, 15);
            GXSetTevAlphaIn(2, 7, 5, 0, 7);
            GXSetTevColorOp(2, GX_TEV_ADD, GX_TB_ZERO, c.scale, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        }
        if (c.program == Program::kColour) {
            GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevColorIn(0, 15, 15, 15, 10);
            GXSetTevAlphaIn(0, 7, 7, 7, 5);
            GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        }
        if (c.program == Program::kModulateKonst) {
            GXSetTevKColor(1, GXColor{200, 90, 255, 140});
            GXSetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevKColorSel(1, 13);
            GXSetTevKAlphaSel(1, 29);
            GXSetTevSwapMode(1, 0, 0);
            GXSetTevColorIn(1, 15, 0, 14, 15);
            GXSetTevAlphaIn(1, 7, 6, 0, 7);
            GXSetTevColorOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_FALSE, GX_TEVPREV);
            GXSetTevAlphaOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        }
        GXSetZMode(GXBool(c.zTest), GXCompare(c.zFunction), GX_TRUE);
        GXSetZCompLoc(GX_TRUE);
        c.alphaTested ? GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0)
                      : GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_TRUE);
        GXSetDstAlpha(GX_FALSE, 0);
        switch (c.write) {
        case Write::kSource: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR); break;
        case Write::kMasked:
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
            GXSetDstAlpha(GX_TRUE, 77);
            break;
        case Write::kAlphaBlend: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); break;
        case Write::kLogic: GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, kLogicXor); break;
        case Write::kConstant:
            // Alpha alone, replaced by the destination alpha: every write is one word.
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
            GXSetColorUpdate(GX_FALSE);
            GXSetDstAlpha(GX_TRUE, 77);
            break;
        }
    }

    // Colours and depths that vary from pixel to pixel, so that a blend meets different colours and the depth
    // test passes in part of most groups of four and of eight: columns of depths in stripes one to three pixels
    // wide.
    void Background()
    {
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF203040);
        for (u32 y = 0; y < kHeight; y += 16)
            SubGxFillEfb(0, y, kWidth, 8, 0x80000000u | (mRandom() & 0xFFFFFF));
        for (u32 x = 0; x < kWidth;) {
            const u32 wide = 1 + mRandom() % 3;
            SubGxFillEfbDepth(x, 0, std::min(wide, kWidth - x), kHeight, mRandom() % 0x1000000);
            x += wide;
        }
    }

    void Vertex(f32 x, f32 y, f32 z, f32 s, f32 t)
    {
        GXPosition3f32(x, y, z);
        GXColor4u8(u8(mRandom()), u8(mRandom()), u8(mRandom()), u8(mRandom()));
        GXTexCoord2f32(s, t);
    }

    f32 TexCoord()
    {
        static const f32 extremes[] = {-3e3f, 4e6f, 1e20f, -1e20f, INFINITY, -INFINITY, NAN};
        if (mCase.extremes && mRandom() % 8 == 0)
            return extremes[mRandom() % std::size(extremes)];
        return Uniform(mCase.low, mCase.high);
    }

    // Rectangles three rows high with rows of 1 to 17 pixels at starts of every alignment to four and to eight
    // pixels, then a few large triangles (long rows).
    void Rectangles()
    {
        const u32 rectangles = 17 * 8, triangles = 6;
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, u16(6 * rectangles + 3 * triangles));
        for (u32 length = 1; length <= 17; ++length)
            for (u32 start = 0; start < 8; ++start) {
                const f32 x0 = f32(start * 38 + start), y0 = f32(length * 13), x1 = x0 + f32(length), y1 = y0 + 3.0f;
                const f32 z = Uniform(0.0f, 1.0f);
                // Texture coordinates along the row: a texel a pixel from a texel's centre, or anything.
                const bool exact = length % 3 == 0;
                const f32  s0 = exact ? 0.5f / f32(mCase.width) : TexCoord(), t0 = exact ? 0.0f : TexCoord();
                const f32  s1 = exact ? s0 + f32(length) / f32(mCase.width) : TexCoord();
                const f32  t1 = exact ? 3.0f / f32(mCase.height) : TexCoord();
                Vertex(x0, y0, z, s0, t0), Vertex(x1, y0, z, s1, t0), Vertex(x1, y1, z, s1, t1);
                Vertex(x0, y0, z, s0, t0), Vertex(x1, y1, z, s1, t1), Vertex(x0, y1, z, s0, t1);
            }
        for (u32 i = 0; i < 3 * triangles; ++i)
            Vertex(Uniform(-40.0f, f32(kWidth) + 40.0f), Uniform(-40.0f, f32(kHeight) + 40.0f), Uniform(0.0f, 1.0f),
                   TexCoord(), TexCoord());
        GXEnd();
    }

    void PerspectiveTriangles()
    {
        const f32 n = 1.0f, f = 20.0f;
        GXMtx44 p = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
        GXSetProjection(p, GX_PERSPECTIVE);
        const u32 triangles = 24;
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, u16(3 * triangles));
        for (u32 i = 0; i < 3 * triangles; ++i) {
            const f32 z = -Uniform(0.8f, 22.0f);
            Vertex(Uniform(-1.3f, 1.3f) * -z, Uniform(-1.3f, 1.3f) * -z, z, TexCoord(), TexCoord());
        }
        GXEnd();
        GxSetPixelSpace(kWidth, kHeight);
    }

    const DrawCase&  mCase;
    std::mt19937     mRandom;
    std::vector<u8>  mTable, mImage, mSecond;
    GXTexObj         mObject{}, mSecondObject{};
};

TEST(RasterWide, TexturedDrawsLeaveTheSameBytesWithTheEightPixelFormsAsWithout)
{
    if (!SubRasterWideAvailable())
        GTEST_SKIP() << "the host's CPU has no AVX2: the eight-pixel forms are never taken";
    static std::vector<u8> fifo(64 * 1024);
    for (const DrawCase& c : kCases) {
        std::vector<u32> colour[2], depth[2];
        SubTevLanes::Wide form[2];
        for (int wide = 0; wide < 2; ++wide) {
            SubResetGx();
            GXInit(fifo.data(), u32(fifo.size()));
            SubRasterEnable(true);
            SubRasterSetThreads(1);
            SubRasterSetWide(wide == 1);
            CaseDrawing(c).Draw(&colour[wide], &depth[wide], &form[wide]);
            SubRasterSetWide(true);
            SubRasterSetThreads(0);
            SubRasterEnable(false);
            SubResetGx();
        }
        // The rasterised colour alone runs no texture environment: its rows are chosen by the switch alone.
        const SubTevLanes::Wide expected = c.program == Program::kModulate        ? SubTevLanes::Wide::kModulate
                                           : c.program == Program::kModulateKonst ? SubTevLanes::Wide::kModulateKonst
                                           : c.program == Program::kColour        ? SubTevLanes::Wide::kNone
                                                                                  : SubTevLanes::Wide::kLanes;
        EXPECT_EQ(form[0], SubTevLanes::Wide::kNone) << c.name << ": switched off";
        EXPECT_EQ(form[1], expected) << c.name << ": the program has no eight-pixel form";
        EXPECT_EQ(FirstPlaneDifference(colour[0], colour[1], kWidth, "colour", "four-pixel", "eight-pixel"), "")
            << c.name;
        EXPECT_EQ(FirstPlaneDifference(depth[0], depth[1], kWidth, "depth", "four-pixel", "eight-pixel"), "")
            << c.name;
        // The draws changed the picture: two untouched buffers would prove nothing.
        u32 drawn = 0;
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x)
                drawn += colour[1][y * kWidth + x] != 0xFF203040u && (y / 8) % 2 == 1;
        EXPECT_GT(drawn, kWidth * kHeight / 50) << c.name;
    }
}

#endif

} // namespace rasterwide_test
