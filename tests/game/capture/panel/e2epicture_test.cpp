// The camera-capture panel's picture without a camera: the panel made with no camera driver runs a frame and
// its render callback is called for the callback shape from (200, 100) to (440, 340) of the 640 x 448 stage,
// through the console frame device and the substitute's pixel pipeline over black. It draws nothing: the frame
// matches the generator's black frame (tools/reference_camera_screens.py, scene "camera-panel-none").
#include <gtest/gtest.h>

#include "capture/eyecapture.h"
#include "capture/panel/e2etarget.h"
#include "eyecapture_slots.h"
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

    u32 textures = 0;
};

TEST_F(CameraPicture, WithoutACameraThePanelDrawsNothing)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    E2ETarget panel(0);
    ASSERT_EQ(panel.IsUnplugged(), 1u);
    panel.Update();
    ASSERT_NE(EyeCapture::GetCaptureTexture(), nullptr) << "a picture exists, but the panel has no camera";
    static const f32 topLeft[3] = {200.0f, 100.0f, 0.0f}, bottomRight[3] = {440.0f, 340.0f, 0.0f};
    static const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}, add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const UIRenderCallbackBlock shape{topLeft, bottomRight, multiply, add};
    // The viewport over the stage (the back end's drawing left its picture's own).
    EViewCamera camera;
    const f32 stage[4] = {0.0f, 0.0f, f32(kWidth), f32(kHeight)};
    camera.SetTarget(nullptr, ECamera::kDefaultTargetMode);
    camera.SetTargetRect(stage);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    camera.Apply(device);
    panel.RenderCallback(device, &shape);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("camera-panel-none-efb"),
                              "camera-panel-none"));
}

} // namespace e2epicture_test
