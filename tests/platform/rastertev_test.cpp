// The texture environment's compiled four-pixel forms: the programs they are chosen for give, pixel for pixel,
// what the per-pixel texture environment gives; programs that only look like them keep the general forms.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sdk_gxregs.h"
#include "sub_rastertev.h"

namespace rastertev_test {

#if SUB_RASTER_SSE2

// One stage's combiner inputs and operations (op, bias, scale, output register), as the register model holds
// them.
struct StageSetUp {
    u32  colourIn[4], alphaIn[4];
    u32  colourScale, alphaScale;
    bool textured;
    u32  output = 0;              // the register both combiners write (0: previous)
    bool clamp = true;
    u32  bias = 0, op = 0;
    u32  swapTexture = 0;
};

struct ProgramCase {
    const char* name;
    StageSetUp  stage[2];
    u32         stages;
    SubTevRun4  expected;   // the four-pixel form the program must be given
};

// A 4 x 4 RGBA8 map (one tile) of random texels, sampled nearest.
struct Map {
    std::vector<u8> image = std::vector<u8>(64);
    SubTexMap       map;

    explicit Map(std::mt19937& random)
    {
        for (u8& b : image)
            b = u8(random());
        map.image = image.data(), map.width = 4, map.height = 4, map.format = GX_TF_RGBA8, map.bilinear = false;
    }
};

void SetUpRegisters(const ProgramCase& c, std::mt19937& random, SubGxRegisterModel* r)
{
    *r = SubGxRegisterModel{};
    r->tevStageCount = u8(c.stages);
    r->swapTable[1][0] = 2, r->swapTable[1][2] = 0;   // red and blue changed round
    for (int k = 0; k < 4; ++k) {
        r->kColour[k] = GXColor{u8(random()), u8(random()), u8(random()), u8(random())};
        r->tevColourS10[k] = GXColorS10{s16(random() % 256), s16(random() % 256), s16(random() % 256),
                                        s16(random() % 256)};
    }
    for (u32 s = 0; s < c.stages; ++s) {
        const StageSetUp& from = c.stage[s];
        SubGxTevStageRegs& t = r->tev[s];
        t.map = from.textured ? 0 : GX_TEXMAP_NULL;
        t.coordinate = from.textured ? 0 : GX_TEXCOORD_NULL;
        t.channel = GX_COLOR0A0;
        t.kColourSel = 12 + s;          // konst colour s
        t.kAlphaSel = 28 + s;           // its alpha
        t.swapTexture = from.swapTexture;
        for (int i = 0; i < 4; ++i)
            t.colourIn[i] = from.colourIn[i], t.alphaIn[i] = from.alphaIn[i];
        const u32 colourOp[4] = {from.op, from.bias, from.colourScale, from.output};
        const u32 alphaOp[4] = {from.op, from.bias, from.alphaScale, from.output};
        for (int i = 0; i < 4; ++i)
            t.colourOp[i] = colourOp[i], t.alphaOp[i] = alphaOp[i];
        t.colourClamp = t.alphaClamp = from.clamp;
    }
}

// Inputs: colour 15 zero, 0 previous, 2 register 0, 8 texel, 10 rasterised colour, 11 its alpha, 14 konst;
// alpha 7 zero, 0 previous, 1 register 0, 4 texel, 5 rasterised, 6 konst. Scales: 0 one, 1 two, 2 four.
const ProgramCase kCases[] = {
    {"colour times texel, the colour doubled", {{{15, 10, 8, 15}, {7, 5, 4, 7}, 1, 0, true}}, 1,
     SubTevRunModulate4},
    {"texel times colour", {{{15, 8, 10, 15}, {7, 4, 5, 7}, 0, 0, true}}, 1, SubTevRunModulate4},
    {"texel times colour, quadrupled, no clamp", {{{15, 8, 10, 15}, {7, 4, 5, 7}, 2, 2, true, 0, false}}, 1,
     SubTevRunModulate4},
    {"colour times texel, alpha the other way round", {{{15, 10, 8, 15}, {7, 4, 5, 7}, 0, 1, true}}, 1,
     SubTevRunModulate4},
    {"modulated, then times konst",
     {{{15, 10, 8, 15}, {7, 5, 4, 7}, 1, 0, true}, {{15, 14, 0, 15}, {7, 0, 6, 7}, 0, 0, false}}, 2,
     SubTevRunModulateKonst4},
    {"modulated into register 0 unclamped and doubled, then konst times it doubled",
     {{{15, 8, 10, 15}, {7, 4, 5, 7}, 1, 1, true, 1, false}, {{15, 2, 14, 15}, {7, 6, 1, 7}, 1, 1, false}}, 2,
     SubTevRunModulateKonst4},
    // Near misses: each keeps the general form.
    {"a is not zero", {{{10, 10, 8, 15}, {7, 5, 4, 7}, 0, 0, true}}, 1, nullptr},
    {"d is the colour", {{{15, 10, 8, 10}, {7, 5, 4, 7}, 0, 0, true}}, 1, nullptr},
    {"the colour's alpha in the colour lanes", {{{15, 11, 8, 15}, {7, 5, 4, 7}, 0, 0, true}}, 1, nullptr},
    {"a bias", {{{15, 10, 8, 15}, {7, 5, 4, 7}, 0, 0, true, 0, true, 1}}, 1, nullptr},
    {"subtracted", {{{15, 10, 8, 15}, {7, 5, 4, 7}, 0, 0, true, 0, true, 0, 1}}, 1, nullptr},
    {"halved", {{{15, 10, 8, 15}, {7, 5, 4, 7}, 3, 0, true}}, 1, nullptr},
    {"the texel swapped", {{{15, 10, 8, 15}, {7, 5, 4, 7}, 0, 0, true, 0, true, 0, 0, 1}}, 1, nullptr},
    {"then konst times the wrong register",
     {{{15, 10, 8, 15}, {7, 5, 4, 7}, 1, 0, true}, {{15, 14, 2, 15}, {7, 0, 6, 7}, 0, 0, false}}, 2, nullptr},
    {"then konst plus the result",
     {{{15, 10, 8, 15}, {7, 5, 4, 7}, 1, 0, true}, {{15, 14, 0, 0}, {7, 0, 6, 7}, 0, 0, false}}, 2, nullptr},
};

TEST(TevCompiled, TheCompiledFormsGiveThePerPixelResultsAndOnlyTheirProgramsTakeThem)
{
    std::mt19937 random(21);
    for (const ProgramCase& c : kCases) {
        Map                map(random);
        SubGxRegisterModel r;
        SetUpRegisters(c, random, &r);
        SubTevProgram program;
        program.r = &r, program.stages = c.stages, program.passThrough = false, program.maps[0] = map.map;
        program.usesCoord[0] = true;
        SubTevSetUpStages(&program);
        SubTevSpecialise(&program);
        if (c.expected) {
            EXPECT_EQ(program.lanes.run4, c.expected) << c.name;
        } else {
            EXPECT_NE(program.lanes.run4, &SubTevRunModulate4) << c.name;
            EXPECT_NE(program.lanes.run4, &SubTevRunModulateKonst4) << c.name;
        }
        // A swapped texel in one stage has no four-pixel form at all: its pixels are shaded one at a time.
        if (!program.lanes.run4)
            continue;
        u32 differentResults = 0, lastWord = 0;
        for (int round = 0; round < 2000; ++round) {
            // Four pixels: random colours (the edges of the range now and then) and sample points.
            u8  raster[4][4];
            f32 s[4], t[4];
            for (auto& pixel : raster)
                for (u8& channel : pixel)
                    channel = round % 7 == 0 ? u8(random() % 2 * 255) : u8(random());
            for (int l = 0; l < 4; ++l)
                s[l] = f32(random() % 4) / 4 + 0.125f, t[l] = f32(random() % 4) / 4 + 0.125f;
            __m128i channels[4], pairs[2], texels[GX_MAX_TEVSTAGE][2];
            for (int ch = 0; ch < 4; ++ch)
                channels[ch] = _mm_setr_epi32(raster[0][ch], raster[1][ch], raster[2][ch], raster[3][ch]);
            SubTevRasterPairs(channels, pairs);
            SubTexSampleLanes4(program.maps[0], s, t, texels[0]);
            alignas(16) u32 words[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(words), program.lanes.run4(program, pairs, texels));
            for (int l = 0; l < 4; ++l) {
                const f32 coords[GX_MAX_TEXCOORD][2] = {{s[l], t[l]}};
                u8        out[4];
                SubTevRun(program, raster[l], coords, out);
                const u32 word = u32(out[3]) << 24 | u32(out[0]) << 16 | u32(out[1]) << 8 | out[2];
                ASSERT_EQ(words[l], word) << c.name << ", round " << round << ", pixel " << l;
                differentResults += word != lastWord;
                lastWord = word;
            }
        }
        // A compiled form's results vary from pixel to pixel (a near miss may not: one subtracted from zero).
        if (c.expected) {
            EXPECT_GT(differentResults, 1000u) << c.name << ": the results hardly vary";
        }
    }
}

#endif

} // namespace rastertev_test
