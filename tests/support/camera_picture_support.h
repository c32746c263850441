// What the camera screens' picture tests share: the back end's test frame of flat tiles (the generator's
// scenes "capture-raw", "capture-filter-1", "camera-panel" and "pda-camera" draw the same colours,
// tools/reference_capture.py), and a fixture that draws a screen's render callback through the console frame
// device and the substitute's pixel pipeline over the 640 x 480 frame, black, of which the pictures keep the top
// 640 x 448.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "capture/eyecapture.h"
#include "eyecapture_backend.h"
#include "fake_camera_driver.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "ui/framework/targets/uirendercallbackregistry.h"

namespace eyetest {

// Tile (column c, row r)'s flat colour: red 8 + c, green 2 r + 1, blue (5 c + 3 r) mod 32, opaque.
inline u16 TileColour(u32 c, u32 r)
{
    return u16(0x8000 | (8 + c) << 10 | (2 * r + 1) << 5 | (5 * c + 3 * r) % 32);
}

// A frame whose every tile is a flat colour made from its column and row.
inline std::vector<u8> TileFrame()
{
    std::vector<u8> frame(EyeCapture::kFrameBytes);
    for (u32 r = 0; r < 15; ++r)
        for (u32 c = 0; c < 20; ++c) {
            const u16 colour = TileColour(c, r);
            for (u32 i = 0; i < 256; ++i)
                EBE::Write16(frame.data() + r * EyeCapture::kTileRowBytes + c * EyeCapture::kTileBytes + i * 2,
                             colour);
        }
    return frame;
}

// The back end started, the frame device up with the rasteriser on and the frame black.
class CameraPictureTest : public testing::Test {
protected:
    static constexpr u32 kWidth = 640, kHeight = 448;

    void SetUp() override
    {
        textures = StartBackEnd();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
    }
    void TearDown() override
    {
        StopBackEnd();
        SubRasterEnable(false);
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "every picture was released";
    }

    // Calls a screen's render callback for the shape from (left, top) to (right, bottom) of the stage, over
    // the whole frame (the back end's drawing left its picture's viewport).
    template <class Screen>
    static void DrawShape(Screen& screen, f32 left, f32 top, f32 right, f32 bottom)
    {
        const f32 topLeft[3] = {left, top, 0.0f}, bottomRight[3] = {right, bottom, 0.0f};
        static const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}, add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const UIRenderCallbackBlock shape{topLeft, bottomRight, multiply, add};
        EViewCamera camera;
        camera.SetTarget(nullptr, ECamera::kDefaultTargetMode);
        ERenderDevice* device = gRenderer->GetDevice(0);
        ASSERT_NE(device, nullptr);
        camera.Apply(device);
        screen.RenderCallback(device, &shape);
        gRenderer->ReleaseDevice(device);
    }

    // Hands the camera double the test frame and lets a frame pass: the screen's next update shows it.
    void DeliverTileFrame(FakeCameraDriver& driver)
    {
        frame = TileFrame();
        driver.nextFrame = frame.data();
        CameraDevice::Tick(1.0f / 60.0f);
    }

    u32             textures = 0;
    std::vector<u8> frame;
};

} // namespace eyetest
