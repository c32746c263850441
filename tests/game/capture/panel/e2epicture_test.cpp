// The camera-capture panel's picture: its render callback called for a callback shape of the 640 x 448 stage,
// drawn through the console frame device and the substitute's pixel pipeline over the 640 x 480 frame, black.
// With a camera double delivering the back end's test frame (tile colours from the tile's column and row),
// the filtered picture (no filter, the neutral settings) fills the shape from (200, 100) to (440, 340), the
// right way up. The stage's rows map onto the frame's 480, so the shape's top and bottom fall between pixels
// (y 107.14 and 364.29): the frame matches the generator's picture, which follows the rasteriser's coverage
// and texture coordinates there (tools/reference_camera_pictures.py, scene "camera-panel"). Without a camera
// the panel draws nothing: the frame matches the generator's black frame (scene "camera-panel-none").
#include <gtest/gtest.h>

#include "camera_picture_support.h"
#include "capture/eyecapture.h"
#include "capture/panel/e2etarget.h"
#include "picture_compare.h"
#include "sdk_picture.h"

namespace e2epicture_test {

using CameraPicture = eyetest::CameraPictureTest;

TEST_F(CameraPicture, ThePanelDrawsTheFilteredPictureIntoItsShape)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    E2ETarget panel(0);
    ASSERT_EQ(panel.IsUnplugged(), 0u) << "the double is a camera";
    DeliverTileFrame(driver);
    panel.Update();
    DrawShape(panel, 200.0f, 100.0f, 440.0f, 340.0f);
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
