// The player's screen position reaching the picture: the options screen's slider at 0.875 stores the screen
// offset 19, which the registry hands to the renderer (tests/game/ui/frontend/o2ttarget_test.cpp follows the
// value that far); here the renderer holds that offset while the main menu's development hint is drawn through
// the console frame device under the whole-frame viewport the UI pass sets, and the whole picture moves 19
// pixels right: the frame matches the generator's
// "options-screen-offset" (tools/reference_menu.py), while with the slider at 0.5 (offset 0) it matches
// "menu-dev-hint" as before.
#include "../../../support/font_picture_fixture.h"

#include <memory>

#include "flow/gameflow.h"
#include "graphics/e_renderer.h"
#include "picture_compare.h"
#include "registry/gameregistry.h"
#include "sdk_picture.h"
#include "ui/frontend/mmutarget.h"
#include "ui/frontend/o2ttarget.h"

namespace screenoffsetpicture_test {

class ScreenOffsetPicture : public FontPictureFixture {
protected:
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        option = gTheGameRegistry.GetOptions().enable_development_menu;
        gTheGameRegistry.GetOptions().enable_development_menu = 1;
        GameFlow::Get().Reset();
    }
    void TearDown() override
    {
        menu.reset();
        gRenderer->SetCameraOffsets(0, 0);
        gTheGameRegistry.GetOptions().enable_development_menu = option;
        FontPictureFixture::TearDown();
    }

    // The hint drawn with the renderer holding the offset the slider value gives, under a viewport over the
    // whole frame set as a frame's passes set theirs.
    void DrawWithSlider(f32 slider)
    {
        gRenderer->SetCameraOffsets(O2TTarget::SliderToOffset(slider), 0);
        ClearFrame();
        DrawOverTheFrame([this](ERenderDevice* device) {
            const f32 frame[4] = {0.0f, 0.0f, f32(kWidth), f32(kHeight)};
            f32 transform[8];
            ERenderer::ViewportTransform(transform, frame, 0.0f, 1.0f);
            device->SetViewport(transform);
            menu->Render(device);
        });
    }

    std::unique_ptr<MMUTarget> menu;
    u32                        option = 0;
};

TEST_F(ScreenOffsetPicture, TheWholePictureMovesWithTheScreenPosition)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    EnterFont(GameRegistry::kDefaultFontId, true);
    menu = std::make_unique<MMUTarget>();
    ASSERT_EQ(O2TTarget::SliderToOffset(0.875f), 19);
    DrawWithSlider(0.875f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("options-screen-offset-efb"),
                              "options-screen-offset"));
    DrawWithSlider(0.5f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("menu-dev-hint-efb"), "screen-offset-0"));
}

} // namespace screenoffsetpicture_test
