// A picture test of the director's letterbox bars: drawn through the renderer's device, the GX device and the
// substitute's pixel pipeline over a uniform grey frame, against the generator's picture
// (tools/make_reference_pictures.py, scene "letterbox-grey").
#include "../../../engine/ngc/gx_test_support.h"

#include "camera/cameradirectoreffects.h"
#include "graphics/e_renderer.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace letterboxpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

class LetterboxPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF808080u);
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }
};

TEST_F(LetterboxPicture, BarsOverAGreyFrameDrawAsTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    DrawLetterbox(frame, true, true);
    gRenderer->ReleaseDevice(frame);
    EXPECT_EQ(Findings(), "");
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("letterbox-grey-efb"), "letterbox-grey"));
}

TEST_F(LetterboxPicture, NoBarsWhenTheDirectorIsNotBusy)
{
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    DrawLetterbox(frame, false, true);
    gRenderer->ReleaseDevice(frame);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), Picture::Solid(kWidth, kHeight, 128, 128, 128),
                              "letterbox-idle"));
}

} // namespace letterboxpicture_test
