// The render device's thin forms for the vector UI on the console device: the state words, the UI's drawing
// state, viewports over screen fractions, and sprite quads drawn through the substitute's pixel pipeline and
// compared with the generator's picture ("ui-sprite-quads", tools/make_reference_pictures.py).
#include "gx_test_support.h"

#include "graphics/e_renderer.h"
#include "ngc/e_ngcrenderdevice.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace uideviceforms_test {

class UIDeviceForms : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        mDevice = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
        ASSERT_NE(mDevice, nullptr);
    }
    void TearDown() override
    {
        gRenderer->ReleaseDevice(mDevice);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }
    ENgcRenderDevice* mDevice = nullptr;
};

TEST_F(UIDeviceForms, ResetFrameStateSetsBothStateWordsOutright)
{
    mDevice->EnableStates(EGXStateBlock::kStateLit | EGXStateBlock::kStateShadow);
    mDevice->EnableStates2(EGXStateBlock::kStates2Blend, 0);
    mDevice->ResetFrameState(0, 0);
    EXPECT_EQ(state.States, 0u);
    EXPECT_EQ(state.States2, 0u);
    mDevice->ResetFrameState(EGXStateBlock::kStateCullBack, EGXStateBlock::kStates2Blend);
    EXPECT_EQ(state.States, EGXStateBlock::kStateCullBack);
    EXPECT_EQ(state.States2, EGXStateBlock::kStates2Blend);
}

TEST_F(UIDeviceForms, BeginUITurnsTheDepthTestAndWritesOff)
{
    mDevice->SetDepthState(1, 2, 0);
    mDevice->BeginUI();
    EXPECT_EQ(mDevice->GetDepthEnable(), 0u);
    EXPECT_EQ(mDevice->GetDepthWriteDisable(), 1u);
    EXPECT_EQ(state.DepthEnable, 0u);
}

// Fractions of the display's screen once the renderer's graphics are up (a case before may have brought them
// up), of the default 640 x 448 before.
TEST_F(UIDeviceForms, ViewportsCoverTheirFractionsOfTheScreen)
{
    const bool sized = gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0;
    const f32 w = sized ? f32(gRenderer->GetWidth()) : 640.0f, h = sized ? f32(gRenderer->GetHeight()) : 448.0f;
    struct Case {
        f32 left, top, right, bottom;
        f32 pixels[4];   // left, top, width, height
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, {0.0f, 0.0f, w, h}},
        {0.5f, 0.25f, 1.0f, 0.75f, {w / 2, h / 4, w / 2, h / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom);
        mDevice->SetViewportFractions(0, c.left, c.top, c.right, c.bottom);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(state.Viewport[i], c.pixels[i]) << i;
        mDevice->SetFullViewport(0.0f, 0.0f, 0.25f, 0.25f, 1.0f);   // something else in between
        mDevice->SetFullViewport(c.left, c.top, c.right, c.bottom, 1.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(state.Viewport[i], c.pixels[i]) << i;
    }
}

// Two quads in the UI's state: the later one lies over the earlier where they overlap, whatever its depth.
TEST_F(UIDeviceForms, SpriteQuadsDrawInTheirOrderAsTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    SubRasterEnable(true);
    SubGxFillEfb(0, 0, 640, 528, 0xFF000000u);
    mDevice->BeginUI();
    const f32 under[4] = {0.25f, 0.25f, 0.75f, 0.75f}, over[4] = {0.5f, 0.5f, 0.875f, 0.875f};
    const f32 orange[4] = {1.0f, 0.5f, 0.0f, 1.0f}, green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    mDevice->DrawSpriteQuad(0.25f, 0, under, orange);
    mDevice->DrawSpriteQuad(0.75f, 0, over, green);   // farther, but no depth test
    EXPECT_TRUE(PicturesMatch(EfbPicture(640, 512), ReferencePicture("ui-sprite-quads-efb"), "ui-sprite-quads"));
}

} // namespace uideviceforms_test
