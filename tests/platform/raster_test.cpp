// The substitute's pixel pipeline: fetch, transform, lighting, rasterisation conventions and per-pixel work,
// driven through the GX calls and read back from the EFB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "efb_coverage.h"
#include "gx_pixel_space.h"
#include "raster_textured_fixture.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_raster.h"
#include "sub_yuv.h"

namespace raster_test {

constexpr u32 kWidth = 640, kHeight = 512;

struct V {
    f32 x, y, z;
    u8  r, g, b, a;
};

struct Raster : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    }
    void TearDown() override
    {
        EXPECT_TRUE(SubGxFindings().empty()) << SubGxFindings().front().code;
        SubResetGx();
        SubRasterEnable(false);
    }

    static void Draw(GXPrimitive type, std::initializer_list<V> vertices)
    {
        GXBegin(type, GX_VTXFMT0, u16(vertices.size()));
        for (const V& v : vertices) {
            GXPosition3f32(v.x, v.y, v.z);
            GXColor4u8(v.r, v.g, v.b, v.a);
        }
        GXEnd();
    }
    // A rectangle of one colour as a quad, corners in pixels.
    static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 argb)
    {
        const u8 a = u8(argb >> 24), r = u8(argb >> 16), g = u8(argb >> 8), b = u8(argb);
        Draw(GX_QUADS, {{x0, y0, z, r, g, b, a}, {x1, y0, z, r, g, b, a}, {x1, y1, z, r, g, b, a},
                        {x0, y1, z, r, g, b, a}});
    }
    // Format 3's positions as signed 16-bit with 2 fraction bits from `positions` (four, stride 8: two padding
    // bytes) and its colours RGBA8 from `colours` (two, stride 4).
    static void SetQuadArrays(const s16 (*positions)[4], const u8 (*colours)[4])
    {
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 2);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetArray(GX_VA_POS, positions, 8, 4);
        GXSetArray(GX_VA_CLR0, colours, 4, 2);
    }
    using Coverage = EfbCoverage;
    static Coverage Cover(u32 argb) { return CoverageOf(argb, kWidth, 528); }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

TEST_F(Raster, OffByDefaultTheDrawIsOnlyTracedAndChecked)
{
    SubRasterEnable(false);
    Rect(10, 10, 20, 20, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 0u);
    EXPECT_EQ(SubGxPrimitives().size(), 1u);
    EXPECT_EQ(SubGxLastCall(), "GXEnd( )");
    SubRasterEnable(true);
    Rect(10, 10, 20, 20, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 100u);
}

TEST_F(Raster, EachTestCaseStartsWithThePipelineOff)
{
    SubRasterSetQuantise(true);
    SubResetForNextCase();
    EXPECT_FALSE(SubRasterEnabled());
    EXPECT_FALSE(SubRasterQuantise());
}

// Pixel centres at +0.5 and the top-left rule: a rectangle on whole pixels covers exactly its pixels, one on
// half pixels takes the pixels whose centres are on its top or left edge and not those on its bottom or right.
TEST_F(Raster, RectanglesCoverExactlyThePixelsTheirCentresFallIn)
{
    struct Case {
        f32 x0, y0, x1, y1;
        s32 left, top, right, bottom;
    } cases[] = {
        {10, 20, 30, 25, 10, 20, 29, 24},
        {10.5f, 20.5f, 30.5f, 25.5f, 10, 20, 29, 24},          // centres exactly on every edge
        {10.6f, 20.4f, 30.4f, 25.6f, 11, 20, 29, 25},
        {0, 0, 640, 512, 0, 0, 639, 511},
    };
    for (const Case& c : cases) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        Rect(c.x0, c.y0, c.x1, c.y1, 0.5f, 0xFF00FF00);
        const Coverage got = Cover(0xFF00FF00);
        EXPECT_EQ(got.left, c.left) << c.x0;
        EXPECT_EQ(got.top, c.top) << c.y0;
        EXPECT_EQ(got.right, c.right) << c.x1;
        EXPECT_EQ(got.bottom, c.bottom) << c.y1;
        EXPECT_EQ(got.count, u32((c.right - c.left + 1) * (c.bottom - c.top + 1))) << c.x0;
    }
}

// Triangles sharing an edge never both draw a pixel and leave no gap: with additive blending each covered
// pixel is written exactly once.
TEST_F(Raster, TrianglesSharingEdgesDrawEachPixelOnce)
{
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // A fan of slanted triangles around an off-grid centre.
    const f32 cx = 100.3f, cy = 100.7f;
    const f32 ring[][2] = {{40.2f, 50.9f}, {150.5f, 40.5f}, {170.1f, 130.3f}, {90.5f, 170.5f}, {30.7f, 140.2f}};
    for (u32 i = 0; i < 5; ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % 5];
        Draw(GX_TRIANGLES, {{cx, cy, 0.5f, 10, 10, 10, 0}, {a[0], a[1], 0.5f, 10, 10, 10, 0},
                            {b[0], b[1], 0.5f, 10, 10, 10, 0}});
    }
    const u32 once = Cover(0xFF0A0A0A).count;
    EXPECT_GT(once, 10000u);
    EXPECT_EQ(Cover(0xFF141414).count, 0u) << "a pixel drawn twice";
    // The inside of the pentagon has no holes: every pixel near the centre is drawn.
    for (u32 y = 80; y < 120; ++y)
        for (u32 x = 80; x < 120; ++x)
            ASSERT_EQ(SubGxEfbColour(x, y), 0xFF0A0A0Au) << x << "," << y;
}

TEST_F(Raster, CullModesDropFacesByTheirWindingOnScreen)
{
    // Clockwise on screen (y down): right, then down-left.
    const V cw[3] = {{10, 10, 0.5f, 255, 255, 255, 255}, {50, 10, 0.5f, 255, 255, 255, 255},
                     {10, 50, 0.5f, 255, 255, 255, 255}};
    struct Case {
        GXCullMode mode;
        bool       clockwiseDrawn, counterDrawn;
    } cases[] = {{GX_CULL_NONE, true, true}, {GX_CULL_FRONT, false, true}, {GX_CULL_BACK, true, false},
                 {GX_CULL_ALL, false, false}};
    for (const Case& c : cases) {
        GXSetCullMode(c.mode);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        Draw(GX_TRIANGLES, {cw[0], cw[1], cw[2]});
        EXPECT_EQ(Cover(0xFFFFFFFF).count > 0, c.clockwiseDrawn) << c.mode;
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        Draw(GX_TRIANGLES, {cw[0], cw[2], cw[1]});
        EXPECT_EQ(Cover(0xFFFFFFFF).count > 0, c.counterDrawn) << c.mode;
    }
}

TEST_F(Raster, DepthTestKeepsTheNearerSurfaceInEitherOrder)
{
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (int order = 0; order < 2; ++order) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        if (order == 0) {
            Rect(0, 0, 100, 100, 0.25f, 0xFFFF0000);   // near
            Rect(50, 50, 150, 150, 0.75f, 0xFF0000FF);
        } else {
            Rect(50, 50, 150, 150, 0.75f, 0xFF0000FF);
            Rect(0, 0, 100, 100, 0.25f, 0xFFFF0000);
        }
        EXPECT_EQ(SubGxEfbColour(75, 75), 0xFFFF0000u) << order;
        EXPECT_EQ(SubGxEfbColour(125, 125), 0xFF0000FFu) << order;
        // depth = 0.999 z of the far value, into 24 bits.
        EXPECT_NEAR(double(SubGxEfbDepth(75, 75)), 0.25 / 1.001 * 16777215.0, 2.0) << order;
    }
}

TEST_F(Raster, DepthIsNeitherTestedNorWrittenWhileZCompareIsOff)
{
    SubGxFillEfbDepth(0, 0, kWidth, 528, 0x000010);
    GXSetZMode(GX_FALSE, GX_LESS, GX_TRUE);
    Rect(0, 0, 10, 10, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(SubGxEfbColour(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(SubGxEfbDepth(5, 5), 0x000010u);
    // Compare on, update off: tested, not written.
    GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
    Rect(20, 0, 30, 10, 0.0f, 0xFF00FF00);
    EXPECT_EQ(SubGxEfbColour(25, 5), 0xFF00FF00u);
    EXPECT_EQ(SubGxEfbDepth(25, 5), 0x000010u);
    Rect(40, 0, 50, 10, 0.5f, 0xFF00FF00);
    EXPECT_EQ(SubGxEfbColour(45, 5), 0xFF000000u) << "farther than the stored depth";
}

TEST_F(Raster, ScissorKeepsEveryWriteInside)
{
    GXSetScissor(100, 100, 50, 50);
    Rect(0, 0, 640, 512, 0.5f, 0xFFFFFFFF);
    const Coverage c = Cover(0xFFFFFFFF);
    EXPECT_EQ(c.count, 2500u);
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 100);
    EXPECT_EQ(c.right, 149);
    EXPECT_EQ(c.bottom, 149);
    // A line and points are held by the scissor too.
    Draw(GX_LINES, {{0, 120.5f, 0.5f, 0, 255, 0, 255}, {640, 120.5f, 0.5f, 0, 255, 0, 255}});
    Draw(GX_POINTS, {{10.5f, 10.5f, 0.5f, 0, 255, 0, 255}, {120.5f, 130.5f, 0.5f, 0, 255, 0, 255}});
    const Coverage green = Cover(0xFF00FF00);
    EXPECT_EQ(green.left, 100);
    EXPECT_EQ(green.right, 149);
    EXPECT_EQ(green.count, 51u);
}

TEST_F(Raster, LinesAreOnePixelWideAndPointsOnePixel)
{
    // A shallow line: one pixel a column, from its first centre up to (not including) its last.
    Draw(GX_LINES, {{10, 10.2f, 0.5f, 255, 255, 255, 255}, {30, 15.8f, 0.5f, 255, 255, 255, 255}});
    const Coverage c = Cover(0xFFFFFFFF);
    EXPECT_EQ(c.count, 20u);
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.right, 29);
    for (u32 x = 10; x < 30; ++x) {
        u32 inColumn = 0;
        for (u32 y = 0; y < 40; ++y)
            inColumn += SubGxEfbColour(x, y) == 0xFFFFFFFF;
        EXPECT_EQ(inColumn, 1u) << x;
    }
    // A steep strip of lines: one pixel a row.
    SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    Draw(GX_LINESTRIP, {{50.5f, 10, 0.5f, 255, 255, 255, 255}, {55.5f, 40, 0.5f, 255, 255, 255, 255},
                        {50.5f, 70, 0.5f, 255, 255, 255, 255}});
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 60u);
    Draw(GX_POINTS, {{200.7f, 300.2f, 0.5f, 1, 2, 3, 255}});
    EXPECT_EQ(SubGxEfbColour(200, 300), 0xFF010203u);
}

TEST_F(Raster, AlphaCompareCombinesItsTwoTests)
{
    struct Case {
        GXAlphaOp op;
        bool      drawn[3];   // alpha 40, 100, 200 against (greater 50) op (less 150)
    } cases[] = {{GX_AOP_AND, {false, true, false}},
                 {GX_AOP_OR, {true, true, true}},
                 {GXAlphaOp(2), {true, false, true}},     // xor
                 {GXAlphaOp(3), {false, true, false}}};   // xnor
    const u8 alphas[3] = {40, 100, 200};
    for (const Case& c : cases) {
        GXSetAlphaCompare(GX_GREATER, 50, c.op, GX_LESS, 150);
        for (u32 i = 0; i < 3; ++i) {
            SubGxFillEfb(0, 0, 4, 4, 0xFF000000);
            Draw(GX_POINTS, {{1.5f, 1.5f, 0.5f, 255, 255, 255, alphas[i]}});
            EXPECT_EQ(SubGxEfbColour(1, 1) != 0xFF000000u, c.drawn[i]) << c.op << " alpha " << u32(alphas[i]);
        }
    }
}

// With the depth compare before texturing a pixel the alpha test drops still writes its depth; after
// texturing it does not.
TEST_F(Raster, ZCompareLocationDecidesWhetherAlphaRejectedPixelsWriteDepth)
{
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
    for (GXBool early : {GX_TRUE, GX_FALSE}) {
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        GXSetZCompLoc(early);
        Rect(0, 0, 10, 10, 0.0f, 0x10FFFFFF);
        EXPECT_EQ(SubGxEfbColour(5, 5), 0xFF000000u);
        EXPECT_EQ(SubGxEfbDepth(5, 5), early ? 0u : 0xFFFFFFu) << u32(early);
    }
}

TEST_F(Raster, BlendingUpdateMasksAndDestinationAlpha)
{
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    SubGxFillEfb(0, 0, kWidth, 528, 0x80204060);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    Rect(0, 0, 4, 4, 0.5f, 0x80FFFFFF);   // alpha 128: about halfway
    const u32 p = SubGxEfbColour(1, 1);
    EXPECT_NEAR(double(p >> 16 & 0xFF), (255 * 128 + 0x20 * 127) / 255.0, 1.0);
    EXPECT_NEAR(double(p & 0xFF), (255 * 128 + 0x60 * 127) / 255.0, 1.0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetColorUpdate(GX_FALSE);
    Rect(10, 0, 14, 4, 0.5f, 0x11223344);
    EXPECT_EQ(SubGxEfbColour(11, 1), 0x11204060u) << "only alpha written";
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_FALSE);
    GXSetDstAlpha(GX_TRUE, 0x55);
    Rect(20, 0, 24, 4, 0.5f, 0x11223344);
    EXPECT_EQ(SubGxEfbColour(21, 1), 0x80223344u) << "alpha kept";
    GXSetAlphaUpdate(GX_TRUE);
    Rect(30, 0, 34, 4, 0.5f, 0x11223344);
    EXPECT_EQ(SubGxEfbColour(31, 1), 0x55223344u) << "destination alpha written";
}

// A draw that writes alpha alone under the destination alpha leaves the same word wherever the depth test
// passes, whatever its colour and blend: the colour channels stay, alpha becomes the destination alpha (in the
// pixel format's precision when quantising), and the depth follows the depth test. The blends that keep the
// source (none, one and zero, the copy operation) write what no blend writes.
TEST_F(Raster, AlphaOnlyWritesUnderDestinationAlphaAndBlendsThatKeepTheSource)
{
    struct Case {
        u32           mode;
        u32           source, destination;
        u32           logic;
        bool          quantise;
        u32           alphaOnly, full;   // the pixel after an alpha-only and after a whole write of 0x11223344
    };
    const Case cases[] = {
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR, false, 0x55204060u, 0x55223344u},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR, false, 0x55204060u, 0x55223344u},
        {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY, false, 0x55204060u, 0x55223344u},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR, false, 0x55204060u, 0x55203F5Eu},
        {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, 7, false, 0x55204060u, 0x55227364u},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR, true, 0x55204060u, 0x55203045u},
    };
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetDstAlpha(GX_TRUE, 0x55);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        SubRasterSetQuantise(c.quantise);
        GXSetBlendMode(c.mode, c.source, c.destination, c.logic);
        for (bool alphaOnly : {true, false}) {
            SubGxFillEfb(0, 0, kWidth, 528, 0x80204060);
            SubGxFillEfbDepth(0, 0, kWidth, 528, 0x800000);
            SubGxFillEfbDepth(0, 0, 2, 4, 0);   // nearer than the draw: its pixels stay
            GXSetColorUpdate(alphaOnly ? GX_FALSE : GX_TRUE);
            Rect(0, 0, 4, 4, 0.25f, 0x11223344);
            const u32 expected = alphaOnly ? c.alphaOnly : c.full;
            EXPECT_EQ(SubGxEfbColour(3, 1), expected) << alphaOnly;
            EXPECT_EQ(SubGxEfbColour(0, 1), 0x80204060u) << "behind the depth: kept";
            EXPECT_EQ(SubGxEfbColour(4, 1), 0x80204060u) << "outside the draw";
            EXPECT_LT(SubGxEfbDepth(3, 1), 0x800000u) << "depth written";
            EXPECT_EQ(SubGxEfbDepth(0, 1), 0u);
        }
    }
    SubRasterSetQuantise(false);
    GXSetColorUpdate(GX_TRUE);
}

TEST_F(Raster, ExactByDefaultQuantisedToThePixelFormatOnRequest)
{
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    Rect(0, 0, 4, 4, 0.5f, 0x7F7F3F01);
    EXPECT_EQ(SubGxEfbColour(1, 1), 0x7F7F3F01u);
    SubRasterSetQuantise(true);
    Rect(0, 0, 4, 4, 0.5f, 0x7F7F3F01);
    EXPECT_EQ(SubGxEfbColour(1, 1), 0x7D7D3C00u);   // six bits a channel, widened back
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    Rect(0, 0, 4, 4, 0.5f, 0x7F7F3F01);
    EXPECT_EQ(SubGxEfbColour(1, 1), 0xFF7B3C00u);
}

// Colours are interpolated in perspective: along a quad receding in depth the colour at the middle of the
// screen is the colour of the nearer part, not the screen-space average.
TEST_F(Raster, ColoursArePerspectiveCorrect)
{
    GXMtx44 p = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, -1, 0}};   // w = -z, z/w = -0.5
    GXSetProjection(p, GX_PERSPECTIVE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // A floor-like quad: the left edge at depth 1 (red 0), the right at depth 3 (red 240).
    Draw(GX_QUADS, {{-1, -1, -1, 0, 0, 0, 255}, {3, -3, -3, 240, 0, 0, 255}, {3, 3, -3, 240, 0, 0, 255},
                    {-1, 1, -1, 0, 0, 0, 255}});
    // Screen x of a point at parameter t along the quad: (-1 + 4t) / (1 + 2t). The pixel column at screen
    // x' holds t = (x' + 1) / (4 - 2 x'), colour 240 t.
    for (u32 px : {330u, 400u, 500u, 600u}) {
        const f32 xs = (f32(px) + 0.5f) / 320.0f - 1.0f;
        const f32 t = (xs + 1.0f) / (4.0f - 2.0f * xs);
        EXPECT_NEAR(double(SubGxEfbColour(px, 256) >> 16 & 0xFF), double(240.0f * t), 1.0) << px;
    }
}

// Clipping: z in [-w, 0] and x, y in [-w, w]; a triangle through the near plane keeps its visible part.
TEST_F(Raster, ClippingKeepsTheVisiblePartOfPrimitivesCrossingTheVolume)
{
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // Beyond the far value (z above 1.001): nothing.
    Rect(0, 0, 100, 100, 1.5f, 0xFFFFFFFF);
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 0u);
    // Half beyond the far value: the clipped edge lies where z reaches 1.001 (x = 50.05 of 0..100).
    Draw(GX_QUADS, {{0, 0, 0.0f, 255, 255, 255, 255}, {100, 0, 2.002f, 255, 255, 255, 255},
                    {100, 100, 2.002f, 255, 255, 255, 255}, {0, 100, 0.0f, 255, 255, 255, 255}});
    const Coverage c = Cover(0xFFFFFFFF);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, 49);
    EXPECT_EQ(c.count, 5000u);
    // Far outside the screen sideways, partly back inside: only the on-screen part, no wrap.
    SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    Rect(-100000, 500, 100000, 600, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 12u * 640u);
}

TEST_F(Raster, StripsFansAndQuadsShareOneWinding)
{
    GXSetCullMode(GX_CULL_BACK);
    // A clockwise strip zig-zag: every triangle is front-facing once every second one is turned round.
    Draw(GX_TRIANGLESTRIP, {{0, 0, 0.5f, 255, 255, 255, 255}, {10, 0, 0.5f, 255, 255, 255, 255},
                            {0, 10, 0.5f, 255, 255, 255, 255}, {10, 10, 0.5f, 255, 255, 255, 255},
                            {0, 20, 0.5f, 255, 255, 255, 255}, {10, 20, 0.5f, 255, 255, 255, 255}});
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 200u);
    SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    Draw(GX_TRIANGLEFAN, {{50, 50, 0.5f, 255, 255, 255, 255}, {40, 40, 0.5f, 255, 255, 255, 255},
                          {60, 40, 0.5f, 255, 255, 255, 255}, {60, 60, 0.5f, 255, 255, 255, 255},
                          {40, 60, 0.5f, 255, 255, 255, 255}, {40, 40, 0.5f, 255, 255, 255, 255}});
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 400u);
}

// Vertex fetch: 8- and 16-bit indices through array base and stride, fixed-point positions, per-vertex
// matrix indices and a display list.
TEST_F(Raster, IndexedAttributesAndMatrixIndicesAreFetched)
{
    // Positions as signed 16-bit with 2 fraction bits, stride 8 (two padding bytes); colours RGBA8, stride 4.
    alignas(32) static s16 positions[4][4] = {{40, 40, 2, 0}, {200, 40, 2, 0}, {200, 200, 2, 0}, {40, 200, 2, 0}};
    alignas(32) static u8  colours[2][4] = {{9, 9, 9, 9}, {10, 20, 30, 255}};
    SetQuadArrays(positions, colours);
    GXMtx34 shift = {{1, 0, 0, 100}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(shift, 3);
    GXLoadNrmMtxImm(shift, 3);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXBegin(GX_QUADS, GX_VTXFMT3, 4);
    for (u16 i = 0; i < 4; ++i) {
        GXMatrixIndex1x8(3);
        GXPosition1x16(i);
        GXColor1x8(1);
    }
    GXEnd();
    // (40..200) / 4 = 10..50, shifted 100 to the right.
    Coverage c = Cover(0xFF0A141E);
    EXPECT_EQ(c.count, 1600u);
    EXPECT_EQ(c.left, 110);
    EXPECT_EQ(c.top, 10);

    // The same quad from a display list (8-bit indices, the current matrix 0).
    SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    alignas(32) u8 list[32] = {u8(u32(GX_QUADS) | u32(GX_VTXFMT3)), 0, 4, 0, 1, 1, 1, 2, 1, 3, 1};
    GXCallDisplayList(list, sizeof list);
    c = Cover(0xFF0A141E);
    EXPECT_EQ(c.count, 1600u);
    EXPECT_EQ(c.left, 10);
}

// Lighting of colour channel 0: a light of colour 200 at 100 units above a small quad (view space), ambient
// register 50, white material: red = 255 x clamp(50 / 255 + 200 / 255 x diffuse x attenuation).
TEST_F(Raster, LightingFollowsTheDiffuseAndAttenuationFunctions)
{
    struct Case {
        const char* name;
        u32         diffuse, attenuation;
        f32         normal[3], a[3], k[3], dir[3];
        f32         expected;
    } cases[] = {
        {"clamp facing", GX_DF_CLAMP, GX_AF_NONE, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 250},
        {"clamp away", GX_DF_CLAMP, GX_AF_NONE, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 50},
        {"none away", GX_DF_NONE, GX_AF_NONE, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 250},
        {"sign away", GX_DF_SIGN, GX_AF_NONE, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0},
        {"sign tilted", GX_DF_SIGN, GX_AF_NONE, {0, 0.6f, 0.8f}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 210.4f},
        {"spot distance", GX_DF_CLAMP, GX_AF_SPOT, {0, 0, 1}, {1, 0, 0}, {0.5f, 0.01f, 0}, {0, 0, 0}, 183.3f},
        {"spot angle", GX_DF_CLAMP, GX_AF_SPOT, {0, 0, 1}, {0, 0.5f, 0}, {1, 0, 0}, {0, 0, -1}, 150},
        {"spot behind", GX_DF_CLAMP, GX_AF_SPOT, {0, 0, 1}, {0, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}, 50},
    };
    for (const auto& c : cases) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        GXLightObj light{};
        GXInitLightPos(&light, 320, 256, 100);
        GXInitLightDir(&light, c.dir[0], c.dir[1], c.dir[2]);
        GXInitLightColor(&light, GXColor{200, 200, 200, 255});
        GXInitLightAttnA(&light, c.a[0], c.a[1], c.a[2]);
        GXInitLightAttnK(&light, c.k[0], c.k[1], c.k[2]);
        GXLoadLightObjImm(&light, 1);
        GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, 1, c.diffuse, c.attenuation);
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{50, 50, 50, 255});
        GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        const s8 n[3] = {s8(std::lround(c.normal[0] * 127)), s8(std::lround(c.normal[1] * 127)),
                         s8(std::lround(c.normal[2] * 127))};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        const f32 corner[4][2] = {{319, 255}, {321, 255}, {321, 257}, {319, 257}};
        for (const auto& p : corner) {
            GXPosition3f32(p[0], p[1], 0);
            GXNormal3s8(n[0], n[1], n[2]);
        }
        GXEnd();
        EXPECT_NEAR(double(SubGxEfbColour(320, 256) >> 16 & 0xFF), double(c.expected), 1.0) << c.name;
    }
}

// The display copy of a rasterised picture decodes back within 2 a channel.
TEST_F(Raster, DisplayCopyOfARasterisedPictureDecodesBack)
{
    Rect(0, 0, 640, 512, 0.5f, 0xFF305070);
    Rect(100, 100, 300, 300, 0.4f, 0xFFE0A020);
    Draw(GX_TRIANGLES, {{400, 100, 0.3f, 255, 0, 0, 255}, {600, 100, 0.3f, 0, 255, 0, 255},
                        {500, 400, 0.3f, 0, 0, 255, 255}});
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXSetDispCopyDst(kWidth, kHeight);
    GXSetDispCopyYScale(1.0f);
    std::vector<u8> xfb(kWidth * kHeight * 2);
    GXCopyDisp(xfb.data(), GX_FALSE);
    u32 worst = 0;
    for (u32 y = 0; y < kHeight; y += 7)
        for (u32 x = 0; x < kWidth; x += 2) {
            const u8* w = &xfb[(y * kWidth + x) * 2];
            for (u32 k = 0; k < 2; ++k) {
                const u32 want = SubGxEfbColour(x + k, y), wantNext = SubGxEfbColour(x + 1 - k, y);
                if (want != wantNext)
                    continue;   // chroma is shared by the pair: compare only where the pair is one colour
                u8 rgb[3];
                SubYuvToRgb(w[2 * k], w[1], w[3], rgb);
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int(rgb[c]) - int(want >> (16 - 8 * c) & 0xFF));
                    worst = std::max(worst, u32(d));
                }
            }
        }
    EXPECT_LE(worst, 2u);
}

TEST_F(Raster, AStrictValidatorFindingStopsTheProgramBeforeTheDrawIsRasterised)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SubGxSetStrict(true);
            GXSetCurrentMtx(6);   // never loaded
            Rect(0, 0, 10, 10, 0.5f, 0xFFFFFFFF);
            std::_Exit(SubGxEfbColour(5, 5) == 0xFFFFFFFFu ? 3 : 4);
        },
        ::testing::ExitedWithCode(1), "matrix-unloaded");
}

// The pixels do not depend on how many host threads draw them: a scene of large overlapping triangles (depth
// tested, some blended), orthographic and in perspective, drawn on one thread and on several gives the same
// EFB, colour and depth, byte for byte.
TEST_F(Raster, OneThreadAndSeveralDrawTheSameEfb)
{
    struct ThreadsBack {
        ~ThreadsBack() { SubRasterSetThreads(0); }
    } back;
    auto scene = [](bool perspective) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF102030);
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        if (perspective) {
            // x and y in pixels at depth 1, seen through a frustum whose w grows with z.
            GXMtx44 p = {{2.0f / f32(kWidth), 0, -1, 0}, {0, -2.0f / f32(kHeight), 1, 0}, {0, 0, -0.5f, -0.5f},
                         {0, 0, 1, 0}};
            GXSetProjection(p, GX_PERSPECTIVE);
        } else {
            GxSetPixelSpace(kWidth, kHeight);
        }
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        u32 seed = 7;
        auto next = [&seed](u32 n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < 24; ++i) {
            if (i % 3 == 2)
                GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
            else
                GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
            V v[3];
            for (V& c : v) {
                const f32 z = perspective ? 1.0f + f32(next(100)) / 50.0f : f32(next(1000)) / 1000.0f;
                const f32 scale = perspective ? z : 1.0f;
                c = {f32(next(800)) - 80.0f, f32(next(640)) - 64.0f, z, u8(next(256)), u8(next(256)), u8(next(256)),
                     u8(next(256))};
                c.x *= scale, c.y *= scale;
            }
            Draw(GX_TRIANGLES, {v[0], v[1], v[2]});
        }
    };
    auto efb = [] {
        return EfbColourAndDepth(kWidth, kHeight);
    };
    for (const bool perspective : {false, true}) {
        SubRasterSetThreads(1);
        scene(perspective);
        const std::vector<u32> one = efb();
        SubRasterSetThreads(4);
        scene(perspective);
        const std::vector<u32> four = efb();
        EXPECT_EQ(one, four) << (perspective ? "in perspective" : "orthographic");
        size_t drawn = 0;
        for (size_t k = 0; k < one.size(); k += 2)
            drawn += one[k] != 0xFF102030u;
        EXPECT_GT(drawn, size_t(kWidth) * kHeight / 4) << "the scene covers much of the frame";
    }
}


// The bits of a float, so that a zero's sign and a NaN count.
u32 BitsOf(f32 v)
{
    u32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The inline forms the vertex path and the set-up use in place of library calls give the library's results bit
// for bit, zeros' signs, halves, NaNs and the ends of the range included.
TEST(RasterInlineForms, GiveTheLibraryCallsResultsBitForBit)
{
    const f32 values[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                          0.50000006f, 1.0f, 0.99999994f, 1.0000001f, -1.0f, 123.456f, -123.456f, 8388607.5f,
                          -8388607.5f, 8388608.0f, 16777215.0f, -16777216.0f, 1e-30f, -1e-30f, 1e-45f, -1e-45f,
                          std::ldexp(1.0f, 40) + std::ldexp(1.0f, 20), -std::ldexp(1.0f, 62)};
    // Through pointers, so that the library's own functions answer, not a folding of the compiler's.
    long (*volatile round)(float) = &lroundf;
    float (*volatile max)(float, float) = &fmaxf;
    float (*volatile min)(float, float) = &fminf;
    for (const f32 v : values) {
        EXPECT_EQ(SubRoundHalfAway(v), s64(round(v))) << v;
        EXPECT_EQ(BitsOf(SubAtLeastZero(v)), BitsOf(max(0.0f, v))) << v;
        EXPECT_EQ(BitsOf(SubAtMostOne(v)), BitsOf(min(1.0f, v))) << v;
    }
    const f32 specials[] = {std::nanf(""), -std::nanf(""), HUGE_VALF, -HUGE_VALF};
    for (const f32 v : specials) {
        EXPECT_EQ(BitsOf(SubAtLeastZero(v)), BitsOf(max(0.0f, v))) << v;
        EXPECT_EQ(BitsOf(SubAtMostOne(v)), BitsOf(min(1.0f, v))) << v;
    }
}

// Integer positions from an array take their format's fraction bits as ldexp takes them, a float position none:
// a quad whose raw corners, scaled, cover the pixels whose centres lie inside (the left and top edges in, the
// right and bottom out). A fraction deeper than a float's normal powers of two leaves the quad without area.
TEST_F(Raster, IntegerPositionsTakeTheirFractionBitsAsLdexpDoes)
{
    struct Case {
        u32 type;
        u8  fraction;
        f32 lo, hi;   // the raw corners, the same for x and y
    } cases[] = {
        {GX_U8, 2, 40, 200},     {GX_U8, 3, 85, 203},      {GX_S8, 1, 20, 100},     {GX_S8, 0, 11, 127},
        {GX_U16, 8, 2560, 12800}, {GX_U16, 130, 2560, 12800}, {GX_S16, 9, 5120, 25600}, {GX_S16, 5, 330, 2002},
        {GX_F32, 7, 10.25f, 50.75f},
    };
    for (const Case& c : cases) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        alignas(32) static u8 positions[4 * 3 * 4];
        const u32 size = c.type == GX_U8 || c.type == GX_S8 ? 1 : c.type == GX_F32 ? 4 : 2;
        const f32 corner[4][2] = {{c.lo, c.lo}, {c.hi, c.lo}, {c.hi, c.hi}, {c.lo, c.hi}};
        for (u32 v = 0; v < 4; ++v)
            for (u32 i = 0; i < 3; ++i) {
                const f32 raw = i < 2 ? corner[v][i] : 0.0f;
                u8* at = positions + (v * 3 + i) * size;
                switch (c.type) {
                case GX_U8: at[0] = u8(raw); break;
                case GX_S8: at[0] = u8(s8(raw)); break;
                case GX_U16: { const u16 w = u16(raw); std::memcpy(at, &w, 2); break; }
                case GX_S16: { const s16 w = s16(raw); std::memcpy(at, &w, 2); break; }
                default: std::memcpy(at, &raw, 4); break;
                }
            }
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, c.type, c.fraction);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetArray(GX_VA_POS, positions, u8(3 * size), 4);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        for (u8 v = 0; v < 4; ++v) {
            GXPosition1x8(v);
            GXColor4u8(10, 20, 30, 255);
        }
        GXEnd();
        const int shift = c.type == GX_F32 ? 0 : -int(c.fraction);
        const f32 lo = std::ldexp(c.lo, shift), hi = std::ldexp(c.hi, shift);
        const s32 first = s32(std::ceil(lo - 0.5f)), end = s32(std::ceil(hi - 0.5f));
        const Coverage cover = Cover(0xFF0A141E);
        EXPECT_EQ(cover.count, u32((end - first) * (end - first))) << c.type << " " << u32(c.fraction);
        if (end > first) {
            EXPECT_EQ(cover.left, first) << c.type << " " << u32(c.fraction);
            EXPECT_EQ(cover.top, first) << c.type << " " << u32(c.fraction);
        }
    }
}

// A called list reads the vertex formats and arrays in force at each call: each change between two calls of the
// same list (an array moved, a format's fraction bits, a colour array, a format the list does not use) is seen by
// the next call.
TEST_F(Raster, ACalledListReadsTheFormatsAndArraysInForceAtEachCall)
{
    alignas(32) static s16 nearQuad[4][4] = {{40, 40, 2, 0}, {200, 40, 2, 0}, {200, 200, 2, 0}, {40, 200, 2, 0}};
    alignas(32) static s16 farQuad[4][4] = {{80, 80, 2, 0}, {240, 80, 2, 0}, {240, 240, 2, 0}, {80, 240, 2, 0}};
    alignas(32) static u8  colours[2][4] = {{10, 20, 30, 255}, {90, 80, 70, 255}};
    SetQuadArrays(nearQuad, colours);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    alignas(32) const u8 list[32] = {u8(u32(GX_QUADS) | u32(GX_VTXFMT3)), 0, 4, 0, 0, 1, 0, 2, 0, 3, 0};
    struct Step {
        const char* change;
        void (*apply)();
        u32 argb;
        u32 count;
        s32 left;
    } steps[] = {
        {"as set", [] {}, 0xFF0A141E, 1600, 10},
        {"array moved", [] { GXSetArray(GX_VA_POS, farQuad, 8, 4); }, 0xFF0A141E, 1600, 20},
        {"fraction bits", [] { GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 3); }, 0xFF0A141E, 400, 10},
        {"colour array", [] { GXSetArray(GX_VA_CLR0, colours[1], 4, 1); }, 0xFF5A5046, 400, 10},
        {"another format", [] { GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 0); }, 0xFF5A5046, 400, 10},
        {"array back", [] { GXSetArray(GX_VA_POS, nearQuad, 8, 4); }, 0xFF5A5046, 400, 5},
    };
    for (const Step& step : steps) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        step.apply();
        GXCallDisplayList(list, sizeof list);
        const Coverage c = Cover(step.argb);
        EXPECT_EQ(c.count, step.count) << step.change;
        EXPECT_EQ(c.left, step.left) << step.change;
    }
}

} // namespace raster_test
