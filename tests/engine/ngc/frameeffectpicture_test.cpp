// Picture tests of the frame effects: a depth of field (blur 1.0, tint 0.7), a motion blur (blend 0.7) and a
// tuned bloom shown through their effect objects, drawn by the GX device's passes and the substitute's pixel
// pipeline over frames of rectangles, the camera's viewport x 0..511 of the 640 x 512 frame, against the
// generator's pictures (tools/make_reference_pictures.py, scenes "depth-of-field", "motion-blur" and "bloom").
#include "gx_test_support.h"

#include <initializer_list>

#include "graphics/e_camera.h"
#include "graphics/e_effectgroup.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace frameeffectpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

struct Rect {
    u32 left, top, right, bottom;   // inclusive
    u32 rgb;
};

void Fill(u32 background, std::initializer_list<Rect> rects)
{
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u | background);
    for (const Rect& r : rects)
        SubGxFillEfb(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 0xFF000000u | r.rgb);
}

// Rectangles and a checker over blue, the frame both the depth of field and the bloom are drawn over.
void FillPatternFrame()
{
    Fill(0x4282C6, {{32, 32, 223, 159, 0xFFFFFF}, {160, 240, 351, 431, 0xC64100}, {400, 0, 415, 511, 0x000000},
                    {560, 96, 607, 399, 0xFFFF00}, {480, 448, 591, 479, 0x84FF42}});
    for (u32 cy = 0; cy < 8; ++cy)
        for (u32 cx = 0; cx < 8; ++cx)
            SubGxFillEfb(256 + 16 * cx, 32 + 16 * cy, 16, 16, (cx + cy) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u);
}

class FrameEffectPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        const f32 viewport[4] = {0.0f, 0.0f, 0.8f, 1.0f};
        camera.SetViewport(viewport);
        EViewCamera::SetCurrentView(&camera);
    }
    void TearDown() override
    {
        EViewCamera::SetCurrentView(nullptr);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }
    // Shown at once (no fade), stepped one frame: the step draws it.
    static void ShowAndStep(EEffectObject* effect)
    {
        effect->SetFadeTimes(0.0f, 0.0f);
        effect->SetVisible(true);
        effect->Update(nullptr, 1.0f / 60.0f);
    }

    EViewCamera  camera;
    EEffectGroup group;
};

TEST_F(FrameEffectPicture, DepthOfFieldAtFullBlurAndGreyTintMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FillPatternFrame();
    EDepthOfFieldEffect* dof = group.GetThird();
    ASSERT_EQ(dof->target.blurFactor, 1.0f);
    ASSERT_EQ(dof->target.tint[0], 0.7f);
    ShowAndStep(dof);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("depth-of-field-efb"), "depth-of-field"));
}

TEST_F(FrameEffectPicture, MotionBlurOverThePreviousFrameMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    Fill(0x000000, {{64, 64, 191, 191, 0xFFFFFF}, {300, 300, 459, 419, 0x0082FF}});
    device.KeepPreviousFrame();
    Fill(0x424142, {{128, 64, 255, 191, 0xFFFFFF}, {340, 300, 499, 419, 0x0082FF}, {540, 100, 619, 179, 0xFF0000}});
    EMotionBlurEffect* blur = group.GetFirst();
    ASSERT_EQ(blur->target.previousFrameBlendAmount, 0.7f);
    ShowAndStep(blur);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("motion-blur-efb"), "motion-blur"));
}

// A bloom tuned so that every factor shows: the bright pass (frame amplification 0.75, threshold 0.375, bloom
// amplification 0.875) keeps the part of each channel above the threshold, and the composite adds the reduced
// bright picture at blend "10" 1.0 to the frame at blend "11" 0.75. The factors are exact in binary, so no
// byte sits on a rounding tie.
TEST_F(FrameEffectPicture, TunedBloomOverThePatternMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FillPatternFrame();
    EBloomEffect* bloom = group.GetSecond();
    // Record order: frame amplification, threshold, bloom amplification, frame blends 00 01 10 11 20 21 30 31.
    const f32 tuning[11] = {0.75f, 0.375f, 0.875f, 0.5f, 1.0f, 1.0f, 0.75f, 0.5f, 1.0f, 0.5f, 1.0f};
    bloom->SetTuning(tuning, 11);
    ShowAndStep(bloom);
    const EFrameEffectPass pass = bloom->Pass();
    ASSERT_EQ(pass.reduction, 128u);
    ASSERT_EQ(pass.constant0[0], 191);
    ASSERT_EQ(pass.constant1[0], 63);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("bloom-efb"), "bloom"));
}

} // namespace frameeffectpicture_test
