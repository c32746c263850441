// The GX device's draws through the substitute's pixel pipeline: what the EFB holds after clears, rectangles,
// depth-tested, culled, scissored and lit geometry (exact 8-bit EFB, 50 Hz mode of 640 x 512).
#include "gx_test_support.h"

#include <algorithm>
#include <cmath>

#include "graphics/e_rendercommand.h"
#include "efb_coverage.h"
#include "graphics/e_shaderpass.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace gxraster_test {

constexpr u32 kWidth = 640, kHeight = 512;

class GxRaster : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        ASSERT_EQ(device.mRenderMode.fbWidth, kWidth);
        ASSERT_EQ(device.mRenderMode.efbHeight, kHeight);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A triangle strip of vertex records in clip space (the default view, model and camera projection are
    // identities): x, y in -1..1 with y up, z in -1 (near) .. 0 (far).
    void Strip(std::initializer_list<std::array<f32, 3>> corners, u32 rgba, s32 normalZ = 127)
    {
        std::vector<ERenderVertex> v(corners.size());
        size_t i = 0;
        for (const auto& c : corners) {
            v[i] = ERenderVertex{};
            v[i].position[0] = c[0], v[i].position[1] = c[1], v[i].position[2] = c[2], v[i].position[3] = 1;
            v[i].normal[2] = normalZ;
            v[i].colour[0] = rgba >> 24, v[i].colour[1] = rgba >> 16 & 0xFF, v[i].colour[2] = rgba >> 8 & 0xFF;
            v[i].colour[3] = rgba & 0xFF;
            ++i;
        }
        device.DrawVertexStrip(v.data(), u32(v.size()));
    }
    // White pass colours, zero ambient and one directional light of colour (c, c, c) shining into the screen.
    void OneLight(f32 c)
    {
        EShaderPass pass;
        device.ApplyPass(&pass, -1);
        ELightBlock block{};
        const f32 light[6] = {c, c, c, 0, 0, -1};
        std::memcpy(block.lights + 16, light, sizeof light);
        device.SetLights(Block(block, 1, 0).data());
        device.EnableStates(Cmd(0, 0, 0, EGXStateBlock::kStateLit).data());
    }
    using Coverage = EfbCoverage;
    static Coverage Cover(u32 argb) { return CoverageOf(argb, kWidth, kHeight); }
};

// A whole-screen clear fills every pixel of the frame, the last column too, and touches no depth.
TEST_F(GxRaster, ClearRectFillsItsPixelsAndLeavesDepth)
{
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0x123456);
    f32 rect[4] = {0, 0, f32(kWidth), f32(kHeight)};
    const f32 red[4] = {1, 0, 0, 1};
    device.ClearRect(rect, red);
    const Coverage c = Cover(0xFFFF0000);
    EXPECT_EQ(c.count, kWidth * kHeight);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, 639);
    EXPECT_EQ(c.bottom, 511);
    for (u32 y = 0; y < kHeight; y += 17)
        for (u32 x = 0; x < kWidth; x += 13)
            ASSERT_EQ(SubGxEfbDepth(x, y), 0x123456u) << x << "," << y;
}

TEST_F(GxRaster, DrawRectWritesItsHalvedColourToExactlyItsPixels)
{
    const f32 orange[4] = {1, 0.5f, 0, 1};
    device.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, orange, 0.5f);
    const Coverage c = Cover(0xFF7F3F00);
    EXPECT_EQ(c.left, 160);
    EXPECT_EQ(c.top, 128);
    EXPECT_EQ(c.right, 479);
    EXPECT_EQ(c.bottom, 383);
    EXPECT_EQ(c.count, 320u * 256u) << "nothing else in the rectangle";
    EXPECT_EQ(Cover(0xFF000000).count, kWidth * kHeight - 320u * 256u) << "nothing outside";
}

TEST_F(GxRaster, TheDepthStateKeepsTheNearerTriangleInEitherOrder)
{
    device.SetDepthState(Cmd(1, 2, 0).data());   // on, less or equal, written
    for (int order = 0; order < 2; ++order) {
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        auto nearRed = [&] { Strip({{-0.8f, -0.8f, -0.75f}, {-0.8f, 0.4f, -0.75f}, {0.4f, -0.8f, -0.75f}}, 0xFF0000FF); };
        auto farBlue = [&] { Strip({{-0.4f, -0.4f, -0.25f}, {-0.4f, 0.8f, -0.25f}, {0.8f, -0.4f, -0.25f}}, 0x0000FFFF); };
        if (order == 0)
            nearRed(), farBlue();
        else
            farBlue(), nearRed();
        // (-0.3, -0.3) is inside both (pixel 224, 332); (0.3, 0) only inside the far one (pixel 416, 256).
        EXPECT_EQ(SubGxEfbColour(224, 332), 0xFFFF0000u) << order;
        EXPECT_EQ(SubGxEfbColour(416, 256), 0xFF0000FFu) << order;
        EXPECT_NEAR(double(SubGxEfbDepth(224, 332)), 0.25 * 16777215.0, 2.0) << order;
    }
}

TEST_F(GxRaster, TheShadowScissorKeepsEveryWriteInside)
{
    state.Scissor[0] = 100, state.Scissor[1] = 100, state.Scissor[2] = 50, state.Scissor[3] = 50;
    state.Mark(EGXStateBlock::kScissor);
    const f32 white[4] = {1, 1, 1, 1};
    device.DrawRect(0, 0, 1, 1, 0, 0, 1, 1, white, 0.5f);
    const Coverage c = Cover(0xFF7F7F7F);
    EXPECT_EQ(c.count, 2500u);
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 100);
    EXPECT_EQ(c.right, 149);
    EXPECT_EQ(c.bottom, 149);
}

TEST_F(GxRaster, CullingBackFacesDropsCounterClockwiseTrianglesOnScreen)
{
    device.SetStates(Cmd(0, 0, 0, EGXStateBlock::kStateCullBack).data());
    ASSERT_EQ(state.CullMode, u32(GX_CULL_BACK));
    // Clip space has y up: (-0.5, 0.5) -> (0.5, 0.5) -> (-0.5, -0.5) runs right, then down-left on screen.
    Strip({{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}}, 0xFFFFFFFF);
    EXPECT_GT(Cover(0xFFFFFFFF).count, 1000u) << "clockwise is front";
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    Strip({{-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}}, 0xFFFFFFFF);
    EXPECT_EQ(Cover(0xFFFFFFFF).count, 0u) << "counter-clockwise is back";
}

// The back-face bit culls the same faces whether it was enabled or set: a clockwise (front) triangle is drawn
// and its counter-clockwise twin is not.
TEST_F(GxRaster, TheBackFaceBitDropsBackFacesWhetherEnabledOrSet)
{
    for (const bool enable : {true, false}) {
        device.SetStates(Cmd(0, 0, 0, 0).data());
        const Record bits = Cmd(0, 0, 0, EGXStateBlock::kStateCullBack);
        if (enable)
            device.EnableStates(bits.data());
        else
            device.SetStates(bits.data());
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        Strip({{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}}, 0xFFFFFFFF);
        EXPECT_EQ(SubGxEfbColour(240, 200), 0xFFFFFFFFu) << (enable ? "enabled" : "set") << ": the front face";
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        Strip({{-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}}, 0xFFFFFFFF);
        EXPECT_EQ(Cover(0xFFFFFFFF).count, 0u) << (enable ? "enabled" : "set") << ": the back face";
    }
}

TEST_F(GxRaster, ALitStripUnderOneDirectionalLightShowsTheHalvedLightColour)
{
    OneLight(1.0f);
    Strip({{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}, 0xFFFFFFFF);
    ASSERT_EQ(SubGxRegisters().channels[0].enable, 1);
    for (const auto& p : {std::array<u32, 2>{200, 150}, {320, 256}, {470, 370}}) {
        const u32 c = SubGxEfbColour(p[0], p[1]);
        EXPECT_NEAR(double(c >> 16 & 0xFF), 127.0, 1.0) << p[0];
        EXPECT_NEAR(double(c >> 8 & 0xFF), 127.0, 1.0) << p[0];
        EXPECT_NEAR(double(c & 0xFF), 127.0, 1.0) << p[0];
    }
    // Turned away from the light the face gets only the (zero) ambient.
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    Strip({{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}, 0xFFFFFFFF, -127);
    EXPECT_EQ(SubGxEfbColour(320, 256) & 0xFFFFFF, 0u);
}

// One point light and a small face under it, through the device's light set-up (the light's position taken into
// view space by the view matrix, its range giving the distance attenuation) into the pipeline's vertex
// lighting. The face's colour at its centre is the halved light colour x the cosine between the face's normal
// and the direction to the light / (0.8 + 2 d^2 / range^2) at distance d: no cut-off at the range, nothing
// from a light behind the face. Each case runs under an identity view and under a view that turns and moves
// the world, where a light left in world space would stand elsewhere.
TEST_F(GxRaster, APointLightShadesAFaceByItsCosineOverTheRangesDistanceFalloff)
{
    struct Case {
        f32 offset[3];   // the light from the face's centre, world space
        f32 range;
    };
    const Case cases[] = {
        {{0, 0, 0.5f}, 3.5f}, {{0, 0, 1}, 3.5f}, {{0, 0, 2}, 3.5f}, {{0, 0, 3}, 3.5f},
        {{1.5f, 0, 1.5f}, 3.5f},    // at 45 degrees
        {{0, -2, 0.5f}, 3.5f},      // low and to the side
        {{0, 0, 5}, 3.5f},          // beyond the range: dimmer, not dark
        {{0, 0, 1}, 1.75f},         // a shorter range falls off faster
        {{0, 0, -1}, 3.5f},         // behind the face
    };
    // Column-major 4 x 4 views: the identity, and a quarter turn about z with a move, (x, y, z) -> (-y + 0.3,
    // x - 0.2, z). `centre` is the world point each puts at the view's (0, 0, -0.5), the middle of the screen.
    struct View {
        f32 m[16];
        f32 centre[3];
    };
    const View views[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, -0.5f}},
        {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.3f, -0.2f, 0, 1}, {0.2f, 0.3f, -0.5f}},
    };
    for (const View& view : views) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "view " << (&view - views) << ", light at (" << c.offset[0] << ", "
                                            << c.offset[1] << ", " << c.offset[2] << "), range " << c.range);
            EShaderPass pass;
            device.ApplyPass(&pass, -1);
            device.SetViewMatrix(Block(view.m).data());
            ELightBlock block{};
            const f32 light[7] = {view.centre[0] + c.offset[0], view.centre[1] + c.offset[1],
                                  view.centre[2] + c.offset[2], c.range, 1, 1, 1};
            std::memcpy(block.lights + 112, light, sizeof light);
            device.SetLights(Block(block, 0, 1).data());
            device.EnableStates(Cmd(0, 0, 0, EGXStateBlock::kStateLit).data());
            SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
            SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
            const f32 x = view.centre[0], y = view.centre[1], z = view.centre[2], e = 0.01f;
            Strip({{x - e, y + e, z}, {x + e, y + e, z}, {x - e, y - e, z}, {x + e, y - e, z}}, 0xFFFFFFFF);

            const f64 d = std::sqrt(f64(c.offset[0]) * c.offset[0] + f64(c.offset[1]) * c.offset[1] +
                                    f64(c.offset[2]) * c.offset[2]);
            const f64 cosine = std::max(0.0, f64(c.offset[2]) / d);
            const f64 expected = 127.0 * cosine / (0.8 + 2.0 * d * d / (f64(c.range) * c.range));
            const u32 got = SubGxEfbColour(kWidth / 2, kHeight / 2);
            EXPECT_NEAR(f64(got >> 16 & 0xFF), expected, 1.0);
            EXPECT_NEAR(f64(got & 0xFF), expected, 1.0);
        }
    }
}

// The picture test: the reference generator's scene drawn through the device, its EFB and its display copy
// against the generator's pictures within 2 a channel.
TEST_F(GxRaster, TheReferenceSceneMatchesTheGeneratorsPictures)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    f32 rect[4] = {0, 0, f32(kWidth), f32(kHeight)};
    const f32 clear[4] = {0, 0, 0.2f, 1};
    device.ClearRect(rect, clear);
    const f32 orange[4] = {1, 0.5f, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    device.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, orange, 0.5f);
    device.DrawRect(0.0625f, 0.0625f, 0.1875f, 0.3125f, 0, 0, 1, 1, green, 0.5f);
    device.DrawRect(0.8125f, 0.5f, 0.9375f, 0.75f, 0, 0, 1, 1, blue, 0.5f);
    // Lit geometry in clip space: pixel x = 320 (1 + x), y = 256 (1 - y).
    OneLight(1.0f);
    Strip({{-0.875f, -0.625f, -0.5f}, {-0.125f, -0.625f, -0.5f}, {-0.875f, -0.75f, -0.5f}, {-0.125f, -0.75f, -0.5f}},
          0xFFFFFFFF);
    Strip({{0, -0.5625f, -0.5f}, {0.875f, -0.5625f, -0.5f}, {0.875f, -0.9375f, -0.5f}}, 0xFFFFFFFF);
    OneLight(0.5f);
    Strip({{0, -0.5625f, -0.5f}, {0.875f, -0.9375f, -0.5f}, {0, -0.9375f, -0.5f}}, 0xFFFFFFFF);

    Picture efb;
    efb.width = kWidth, efb.height = kHeight;
    efb.rgb.resize(size_t(kWidth) * kHeight * 3);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) {
            const u32 c = SubGxEfbColour(x, y);
            u8* p = efb.At(x, y);
            p[0] = u8(c >> 16), p[1] = u8(c >> 8), p[2] = u8(c);
        }
    EXPECT_TRUE(PicturesMatch(efb, ReferencePicture("raster-scene-efb"), "raster-scene-efb"));

    const u8 taps[7] = {4, 4, 16, 16, 16, 4, 4};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, taps);
    GXSetDispCopySrc(0, 0, u16(kWidth), u16(kHeight));
    GXSetDispCopyDst(u16(kWidth), u16(kHeight));
    GXSetDispCopyYScale(1.0f);
    std::vector<u8> xfb(size_t(kWidth) * kHeight * 2);
    GXCopyDisp(xfb.data(), GX_FALSE);
    const Picture shown = FromSubPicture(SubDecodeFrameBuffer(xfb.data(), kWidth, kHeight));
    EXPECT_TRUE(PicturesMatch(shown, ReferencePicture("raster-scene-shown"), "raster-scene-shown"));
}

} // namespace gxraster_test
