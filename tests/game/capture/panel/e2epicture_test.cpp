// The camera-capture panel's picture: its render callback called for a callback shape of the 640 x 448 stage,
// drawn through the console frame device and the substitute's pixel pipeline over the 640 x 480 frame, black.
// With a camera double delivering the back end's test frame (tile colours from the tile's column and row),
// the filtered picture (no filter, the neutral settings) fills the shape from (200, 98) to (440, 336), whose
// corners fall on whole pixels of the frame (x 200..439, y 105..359), the right way up: the frame matches the
// generator's picture (tools/reference_camera_screens.py, scene "camera-panel"). Without a camera the panel
// draws nothing: the frame matches the generator's black frame (scene "camera-panel-none").
#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "capture/eyecapture.h"
#include "capture/panel/e2etarget.h"
#include "eyecapture_backend.h"
#include "fake_camera_driver.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "ui/framework/targets/uirendercallbackregistry.h"

namespace e2epicture_test {

constexpr u32 kWidth = 640, kHeight = 448;

class CameraPicture : public testing::Test {
protected:
    void SetUp() override
    {
        textures = eyetest::StartBackEnd();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
    }
    void TearDown() override
    {
        eyetest::StopBackEnd();
        SubRasterEnable(false);
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "every picture was released";
    }

    // Calls the panel's render callback for the shape from (left, top) to (right, bottom) of the stage, over the
    // frame (the back end's drawing left its picture's viewport).
    static void DrawShape(E2ETarget& panel, f32 left, f32 top, f32 right, f32 bottom)
    {
        const f32 topLeft[3] = {left, top, 0.0f}, bottomRight[3] = {right, bottom, 0.0f};
        static const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}, add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const UIRenderCallbackBlock shape{topLeft, bottomRight, multiply, add};
        EViewCamera camera;
        camera.SetTarget(nullptr, ECamera::kDefaultTargetMode);
        ERenderDevice* device = gRenderer->GetDevice(0);
        ASSERT_NE(device, nullptr);
        camera.Apply(device);
        panel.RenderCallback(device, &shape);
        gRenderer->ReleaseDevice(device);
    }

    u32 textures = 0;
};

// The back end's test frame (tests/game/capture/eyecapture_test.cpp; tools/reference_capture.py): tile (column
// c, row r) one flat colour, red 8 + c, green 2 r + 1, blue (5 c + 3 r) mod 32.
std::vector<u8> TileFrame()
{
    std::vector<u8> frame(EyeCapture::kFrameBytes);
    for (u32 r = 0; r < 15; ++r)
        for (u32 c = 0; c < 20; ++c) {
            const u16 colour = u16(0x8000 | (8 + c) << 10 | (2 * r + 1) << 5 | (5 * c + 3 * r) % 32);
            for (u32 i = 0; i < 256; ++i)
                EBE::Write16(frame.data() + r * EyeCapture::kTileRowBytes + c * EyeCapture::kTileBytes + i * 2,
                             colour);
        }
    return frame;
}

TEST_F(CameraPicture, ThePanelDrawsTheFilteredPictureIntoItsShape)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    E2ETarget panel(0);
    ASSERT_EQ(panel.IsUnplugged(), 0u) << "the double is a camera";
    std::vector<u8> frame = TileFrame();
    driver.nextFrame = frame.data();
    CameraDevice::Tick(1.0f / 60.0f);
    panel.Update();
    DrawShape(panel, 200.0f, 98.0f, 440.0f, 336.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("camera-panel-efb"), "camera-panel"));
}

TEST_F(CameraPicture, WithoutACameraThePanelDrawsNothing)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    E2ETarget panel(0);
    ASSERT_EQ(panel.IsUnplugged(), 1u);
    panel.Update();
    ASSERT_NE(EyeCapture::GetCaptureTexture(), nullptr) << "a picture exists, but the panel has no camera";
    DrawShape(panel, 200.0f, 100.0f, 440.0f, 340.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("camera-panel-none-efb"),
                              "camera-panel-none"));
}

} // namespace e2epicture_test
