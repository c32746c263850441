// The handheld camera's picture: its render callback, called for any shape of the stage, draws the back end's
// shown picture at its fixed rectangle, (0.4, 0.257143) to (0.6, 0.542857) of the screen, the right way up,
// through the console frame device and the substitute's pixel pipeline over the 640 x 480 frame, black. With a
// camera double delivering the back end's test frame the frame matches the generator's picture
// (tools/reference_camera_pictures.py, scene "pda-camera"): the rectangle's top and bottom (y 123.43 and
// 260.57) fall between pixels, where the generator follows the rasteriser's coverage and texture coordinates.
// Before a frame has come the application draws nothing.
#include <gtest/gtest.h>

#include "camera_picture_support.h"
#include "capture/eyecapture.h"
#include "pda/application/pdaapplication.h"
#include "pda/camera/eyetarget.h"
#include "picture_compare.h"
#include "sdk_picture.h"

namespace eyepicture_test {

class PdaCameraPicture : public eyetest::CameraPictureTest {
protected:
    void SetUp() override
    {
        eyetest::CameraPictureTest::SetUp();
        PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 0);
    }
    void TearDown() override
    {
        PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 0);
        eyetest::CameraPictureTest::TearDown();
    }
};

TEST_F(PdaCameraPicture, TheCameraDrawsTheShownPictureAtItsFixedRectangle)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    EYETarget app(0);
    ASSERT_TRUE(EyeCapture::IsOpen()) << "the double is a camera";
    DeliverTileFrame(driver);
    app.Update();
    // The shape the movie gives is not where the picture goes.
    DrawShape(app, 10.0f, 20.0f, 50.0f, 60.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("pda-camera-efb"), "pda-camera"));
}

TEST_F(PdaCameraPicture, BeforeItsFirstUpdateTheCameraDrawsNothing)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    EYETarget app(0);
    DrawShape(app, 10.0f, 20.0f, 50.0f, 60.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("camera-panel-none-efb"), "pda-camera-none"));
}

} // namespace eyepicture_test
