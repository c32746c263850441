// Picture tests of the GX device with the substitute's pixel pipeline on: a scene of rectangles and lit
// strips drawn through the device, compared with the reference pictures the generator draws from the same
// shapes (tools/make_reference_pictures.py), both in the frame buffer and as the frame the screen shows.
#include "gx_test_support.h"

#include <filesystem>

#include "graphics/e_rendercommand.h"
#include "graphics/e_shaderpass.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sync/e_sync.h"

namespace gxpicture_test {

constexpr OSTime kRetrace = OSMillisecondsToTicks(20);

class GxPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        EGXDevice::sBrightness = 1.0f;   // the copy filter's taps as the mode gives them
        SubRasterEnable(true);
        frames.Init(2, 0);
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        SubSetFrameDump("", SubPictureFormat::Ppm);
        GxStateFixture::TearDown();
    }

    // A light block with no ambient light and one directional light of `level` (each channel) shining
    // along -z, onto faces whose normal is +z.
    void OneLight(f32 level)
    {
        ELightBlock block{};
        const f32 light[6] = {level, level, level, 0.0f, 0.0f, -1.0f};
        std::memcpy(block.lights + 16, light, sizeof light);
        block.count = 1;
        device.SetLights(Block(block, 1, 0).data());
    }

    // A strip of white vertices facing +z, in pixels at depth 0.5 (the pixel projection, identity view and
    // model).
    void LitStrip(std::initializer_list<std::pair<f32, f32>> corners)
    {
        state.ProjectionKind = 1;
        state.Mark(EGXStateBlock::kProjection);
        std::vector<ERenderVertex> v;
        for (const auto& [x, y] : corners) {
            ERenderVertex r{};
            r.position[0] = x;
            r.position[1] = y;
            r.position[2] = 0.5f;
            r.position[3] = 1.0f;
            r.normal[2] = 64;   // 1.0 in the device's normal format (six fraction bits)
            r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 255;
            v.push_back(r);
        }
        device.DrawVertexStrip(v.data(), u32(v.size()));
    }

    // The scene the generator draws as "raster-scene" (see tools/make_reference_pictures.py).
    void DrawScene()
    {
        SubGxFillEfb(0, 0, 640, 528, 0xFF000000u);
        f32 whole[4] = {0, 0, 640, 512};
        const f32 clear[4] = {0.0f, 0.0f, 0.2f, 1.0f};
        device.ClearRect(whole, clear);
        const f32 orange[4] = {1.0f, 0.5f, 0.0f, 1.0f}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
        device.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, orange, 0.0f);
        device.DrawRect(0.0625f, 0.0625f, 0.1875f, 0.3125f, 0, 0, 1, 1, green, 0.0f);
        device.DrawRect(0.8125f, 0.5f, 0.9375f, 0.75f, 0, 0, 1, 1, blue, 0.0f);

        EShaderPass pass;   // lit with the pass's colours (white)
        device.ApplyPass(&pass, -1);
        device.SetStates(Cmd(0, 0, 0, EGXStateBlock::kStateLit).data());
        OneLight(1.0f);
        LitStrip({{40, 416}, {280, 416}, {40, 448}, {280, 448}});
        LitStrip({{320, 400}, {600, 400}, {600, 496}});
        OneLight(0.5f);
        LitStrip({{320, 400}, {600, 496}, {320, 496}});
        device.SetStates(Cmd(0, 0, 0, 0).data());
    }

    ESemaphore frames;   // stands for the System's frame semaphore
};

TEST_F(GxPicture, TheSceneOfRectanglesAndLitStripsMatchesTheGeneratorsPictures)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const std::string dir = PictureOutputDir() + "/gxpicture-frames";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
    SubSetFrameDump(dir, SubPictureFormat::Png);

    DrawScene();
    EXPECT_TRUE(PicturesMatch(EfbPicture(640, 512), ReferencePicture("raster-scene-efb"), "gxpicture-efb"));

    // The frame the screen shows: the device's display copy (its vertical filter), handed to the video
    // interface two retraces after the last frame and shown from the retrace after that.
    device.Present(&frames);
    SubAdvanceTime(kRetrace * 3);
    ASSERT_GE(SubFrameDumpCount(), 1u);
    EXPECT_TRUE(PicturesMatch(ReadPicture(SubFrameDumpPath(SubFrameDumpCount() - 1)),
                              ReferencePicture("raster-scene-shown"), "gxpicture-shown"));
}

} // namespace gxpicture_test
