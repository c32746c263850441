// Draws that change nothing: a draw whose every fragment would leave the EFB's colour and depth as they are is
// skipped at its call. Each case draws over a varied EFB with the skip on and with it off, through the GX calls,
// and both must leave the same bytes; the draws expected to be skipped leave the EFB as it was, and the others
// are seen to change it (so that they prove something) and are not skipped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "raster_textured_fixture.h"
#include "sub_raster.h"

namespace rasterskip_test {

constexpr u32 kWidth = RasterTexturedFixture::kWidth, kHeight = RasterTexturedFixture::kHeight;
// The window the cases draw in (and a margin round it), read back after each draw.
constexpr u32 kLeft = 40, kTop = 40, kRight = 140, kBottom = 140;

struct Corner {
    f32 x, y, z;
    u8  r, g, b, a;
};

struct RasterSkip : RasterTexturedFixture {
    u8 ImageByte(size_t i) const override { return u8(i * 37 + 11); }

    // Stage 0 passes the rasterised colour: the program with no per-pixel work.
    static void PassColour()
    {
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, 5);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    }
    // Stage 0 multiplies map 0's texel by the rasterised colour, colour and alpha, with the alpha inputs given.
    static void TexelTimes(u32 a, u32 b, u32 c, u32 d)
    {
        GXSetNumTevStages(1);
        GXSetTevOrder(0, 0, 0, GX_COLOR0A0);
        GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(0, a, b, c, d);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    }

    static void Quad(const Corner (&c)[4])
    {
        const f32 st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(c[i].x, c[i].y, c[i].z);
            GXColor4u8(c[i].r, c[i].g, c[i].b, c[i].a);
            GXTexCoord2f32(st[i][0], st[i][1]);
        }
        GXEnd();
    }
    // The case's quad over (50, 50)-(130, 130), nearer than the background, its corners' colours different and
    // their alphas `alpha`.
    static void CaseQuad(u8 alpha)
    {
        Quad({{50, 50, 0.2f, 200, 30, 90, alpha},
              {130, 50, 0.25f, 20, 240, 60, alpha},
              {130, 130, 0.3f, 90, 90, 250, alpha},
              {50, 130, 0.2f, 160, 10, 10, alpha}});
    }

    // A background of every channel varying, alpha too, at depths that vary, drawn under the default state.
    void Background()
    {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        PassColour();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        Quad({{kLeft, kTop, 0.4f, 250, 10, 120, 30},
              {kRight, kTop, 0.6f, 10, 200, 40, 220},
              {kRight, kBottom, 0.8f, 130, 70, 250, 90},
              {kLeft, kBottom, 0.5f, 60, 160, 5, 180}});
    }

    // The window's colour and depth, pixel by pixel (a margin of 8 round the background).
    static std::vector<u32> Window()
    {
        GXDrawDone();
        std::vector<u32> out;
        for (u32 y = kTop - 8; y < kBottom + 8; ++y)
            for (u32 x = kLeft - 8; x < kRight + 8; ++x)
                out.push_back(SubGxEfbColour(x, y)), out.push_back(SubGxEfbDepth(x, y));
        return out;
    }
};

// The state of the case's draw (set after the background's) and the draw itself.
struct Case {
    const char*           name;
    bool                  skipped;
    std::function<void()> state;
    std::function<void()> draw = [] { RasterSkip::CaseQuad(0); };
};

void Blend(u32 source, u32 destination) { GXSetBlendMode(GX_BM_BLEND, source, destination, GX_LO_CLEAR); }
void NoDepthWrite() { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); }
void Over()
{
    Blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    NoDepthWrite();
}

TEST_F(RasterSkip, ADrawIsSkippedOnlyWhenItLeavesEveryByteOfTheEfbAsDrawingItWould)
{
    constexpr u32 kRasA = 5, kKonstA = 6, kTexA = 4, kPrevA = 0;
    const Case cases[] = {
        // The blends, at an alpha of 0 everywhere, depth tested but not written.
        {"source alpha over its inverse", true, [] { Over(); }},
        {"zero and one", true, [] { Blend(GX_BL_ZERO, GX_BL_ONE), NoDepthWrite(); }},
        {"source alpha and one", true, [] { Blend(GX_BL_SRCALPHA, GX_BL_ONE), NoDepthWrite(); }},
        {"zero and inverse source alpha", true, [] { Blend(GX_BL_ZERO, GX_BL_INVSRCALPHA), NoDepthWrite(); }},
        {"one and one adds the colour", false, [] { Blend(GX_BL_ONE, GX_BL_ONE), NoDepthWrite(); }},
        {"one over inverse source alpha", false, [] { Blend(GX_BL_ONE, GX_BL_INVSRCALPHA), NoDepthWrite(); }},
        {"destination alpha factor", false, [] { Blend(GX_BL_SRCALPHA, GX_BL_DSTALPHA), NoDepthWrite(); }},
        {"no blend", false, [] { GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR), NoDepthWrite(); }},
        {"subtract", false, [] { GXSetBlendMode(3, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR), NoDepthWrite(); }},
        // Logic operations: only the one that keeps the destination changes nothing, at any alpha.
        {"logic copy", false, [] { GXSetBlendMode(GX_BM_LOGIC, 0, 0, GX_LO_COPY), NoDepthWrite(); }},
        {"logic xor", false, [] { GXSetBlendMode(GX_BM_LOGIC, 0, 0, 6), NoDepthWrite(); }},
        {"logic no-op", true, [] { GXSetBlendMode(GX_BM_LOGIC, 0, 0, 5), NoDepthWrite(); },
         [] { RasterSkip::CaseQuad(255); }},
        // The depth.
        {"depth written", false, [] { Blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA), GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); }},
        {"depth written, no depth compare", true,
         [] { Blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA), GXSetZMode(GX_FALSE, GX_LEQUAL, GX_TRUE); }},
        {"depth written, the depth test passing nothing", true,
         [] { GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR), GXSetZMode(GX_TRUE, GX_NEVER, GX_TRUE); },
         [] { RasterSkip::CaseQuad(255); }},
        // The alpha compare: rejecting alpha 0 keeps the colour and a depth written after texturing.
        {"alpha compare rejecting, depth written after texturing", true,
         [] {
             GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR), GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
             GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0);
         }},
        {"alpha compare rejecting, depth written before texturing", false,
         [] {
             GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR), GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
             GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0);
             GXSetZCompLoc(GX_TRUE);
         }},
        {"alpha compare passing alpha 0", true,
         [] { Over(), GXSetAlphaCompare(GX_LEQUAL, 10, GX_AOP_AND, GX_ALWAYS, 0); }},
        {"alpha compare passing alpha 0, depth written", false,
         [] {
             Blend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA), GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
             GXSetAlphaCompare(GX_LEQUAL, 10, GX_AOP_AND, GX_ALWAYS, 0);
         }},
        // The write masks and the destination alpha.
        {"destination alpha written", false, [] { Over(), GXSetDstAlpha(GX_TRUE, 77); }},
        {"destination alpha, alpha not written", true,
         [] { Over(), GXSetDstAlpha(GX_TRUE, 77), GXSetAlphaUpdate(GX_FALSE); }},
        {"nothing written, opaque", true,
         [] {
             GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR), NoDepthWrite();
             GXSetColorUpdate(GX_FALSE), GXSetAlphaUpdate(GX_FALSE);
         },
         [] { RasterSkip::CaseQuad(255); }},
        {"quantised to the pixel format", false, [] { Over(), SubRasterSetQuantise(true); }},
        // Where the alpha comes from: the programs' alpha combiners.
        {"a visible alpha", false, [] { Over(); }, [] { RasterSkip::CaseQuad(40); }},
        {"one corner's alpha not 0", false, [] { Over(); },
         [] {
             RasterSkip::Quad({{50, 50, 0.2f, 200, 30, 90, 0}, {130, 50, 0.25f, 20, 240, 60, 0},
                               {130, 130, 0.3f, 90, 90, 250, 3}, {50, 130, 0.2f, 160, 10, 10, 0}});
         }},
        {"texel alpha times a rasterised alpha of 0", true, [] { Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kTexA, kRasA, GX_CA_ZERO); }},
        {"texel alpha alone", false, [] { Over(), RasterSkip::TexelTimes(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, kTexA); }},
        {"konst alpha of 0 times the rasterised alpha", true,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kKonstA, kRasA, GX_CA_ZERO);
             GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 0}), GXSetTevKAlphaSel(0, GX_TEV_KASEL_K0_A);
         },
         [] { RasterSkip::CaseQuad(255); }},
        {"konst alpha not 0", false,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kKonstA, kRasA, GX_CA_ZERO);
             GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 1}), GXSetTevKAlphaSel(0, GX_TEV_KASEL_K0_A);
         },
         [] { RasterSkip::CaseQuad(255); }},
        {"a half added", false,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kTexA, kRasA, GX_CA_ZERO);
             GXSetTevAlphaOp(0, GX_TEV_ADD, 1, GX_CS_SCALE_1, 1, GX_TEVPREV);
         }},
        {"the rasterised alpha taken from 0, clamped", true,
         [] {
             Over(), RasterSkip::TexelTimes(kRasA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
             GXSetTevAlphaOp(0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
         },
         [] { RasterSkip::CaseQuad(255); }},
        {"the rasterised alpha taken from a register of 300", false,
         [] {
             Over(), RasterSkip::TexelTimes(kRasA, GX_CA_ZERO, GX_CA_ZERO, kPrevA);
             GXSetTevAlphaOp(0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevColorS10(GX_TEVPREV, GXColorS10{0, 0, 0, 300});
         },
         [] { RasterSkip::CaseQuad(255); }},
        {"two stages: the texel's alpha, then times konst 0", true,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, kTexA);
             GXSetNumTevStages(2);
             GXSetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             GXSetTevColorIn(1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
             GXSetTevAlphaIn(1, GX_CA_ZERO, kPrevA, kKonstA, GX_CA_ZERO);
             GXSetTevColorOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevAlphaOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevKColor(GX_KCOLOR0, GXColor{9, 9, 9, 0}), GXSetTevKAlphaSel(1, GX_TEV_KASEL_K0_A);
         },
         [] { RasterSkip::CaseQuad(255); }},
        // The swap table can put a colour channel in the alpha's place.
        {"the rasterised red as alpha", false,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kTexA, kRasA, GX_CA_ZERO);
             GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED), GXSetTevSwapMode(0, 1, 0);
         }},
        {"a rasterised red of 0 as alpha", true,
         [] {
             Over(), RasterSkip::TexelTimes(GX_CA_ZERO, kTexA, kRasA, GX_CA_ZERO);
             GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED), GXSetTevSwapMode(0, 1, 0);
         },
         [] {
             RasterSkip::Quad({{50, 50, 0.2f, 0, 30, 90, 255}, {130, 50, 0.25f, 0, 240, 60, 255},
                               {130, 130, 0.3f, 0, 90, 250, 255}, {50, 130, 0.2f, 0, 10, 10, 255}});
         }},
        // Lines and points take the same test.
        {"a line at alpha 0", true, [] { Over(); },
         [] {
             GXBegin(GX_LINES, GX_VTXFMT0, 2);
             GXPosition3f32(45, 60, 0.1f), GXColor4u8(255, 255, 255, 0), GXTexCoord2f32(0, 0);
             GXPosition3f32(135, 120, 0.1f), GXColor4u8(255, 0, 255, 0), GXTexCoord2f32(1, 1);
             GXEnd();
         }},
        {"a visible line", false, [] { Over(); },
         [] {
             GXBegin(GX_LINES, GX_VTXFMT0, 2);
             GXPosition3f32(45, 60, 0.1f), GXColor4u8(255, 255, 255, 200), GXTexCoord2f32(0, 0);
             GXPosition3f32(135, 120, 0.1f), GXColor4u8(255, 0, 255, 200), GXTexCoord2f32(1, 1);
             GXEnd();
         }},
    };
    RasterThreadsBack back;
    for (const Case& c : cases)
        for (const u32 threads : {1u, 4u}) {
            SubRasterSetThreads(threads);
            std::vector<u32> before, after[2];
            u64              skipped[2] = {};
            for (int skip = 0; skip < 2; ++skip) {
                SubRasterSetQuantise(false);
                Background();
                before = Window();
                c.state();
                SubRasterSetSkipUnchanged(skip == 1);
                const u64 from = SubRasterSkippedDraws();
                c.draw();
                after[skip] = Window();
                skipped[skip] = SubRasterSkippedDraws() - from;
                // The next background under the default state.
                SubRasterSetSkipUnchanged(true);
                SubRasterSetQuantise(false);
                GXSetZCompLoc(GX_FALSE);
                GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
                GXSetDstAlpha(GX_FALSE, 0);
                GXSetColorUpdate(GX_TRUE), GXSetAlphaUpdate(GX_TRUE);
                GXSetTevSwapMode(0, 0, 0);
                GXSetTevColorS10(GX_TEVPREV, GXColorS10{0, 0, 0, 0});
            }
            EXPECT_EQ(after[0], after[1]) << c.name << " on " << threads;
            EXPECT_EQ(skipped[0], 0u) << c.name << " on " << threads;
            EXPECT_EQ(skipped[1], c.skipped ? 1u : 0u) << c.name << " on " << threads;
            if (c.skipped)
                EXPECT_EQ(after[0], before) << c.name << " on " << threads << ": drawn, it changes nothing";
            else
                EXPECT_NE(after[0], before) << c.name << " on " << threads << ": drawn, it changes the EFB";
        }
}

// The skip is on by default and at the start of each test case.
TEST_F(RasterSkip, EachTestCaseStartsWithTheSkipOnAndNothingCounted)
{
    Over();
    CaseQuad(0);
    EXPECT_EQ(SubRasterSkippedDraws(), 1u);
    SubRasterSetSkipUnchanged(false);
    SubResetForNextCase();
    EXPECT_TRUE(SubRasterSkipsUnchanged());
    EXPECT_EQ(SubRasterSkippedDraws(), 0u);
}

} // namespace rasterskip_test
