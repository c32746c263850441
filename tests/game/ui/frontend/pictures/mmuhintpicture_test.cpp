// The main menu's development hint drawn as the menu's render callback draws it: "Press O Key for Development
// Menu" in the default font (the sample disc's UI font under the default font's id, its page drawn from
// tools/sample_disc/font.txt), white, size 15, its top-left corner at (0.02, 0.02) of the screen, through the
// console frame device and the substitute's pixel pipeline over a cleared frame; the frame matches the
// generator's picture (tools/reference_menu.py, scene "menu-dev-hint"). Without the option nothing is drawn.
#include "../../../support/font_picture_fixture.h"

#include <memory>
#include <string>

#include "flow/gameflow.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "picture_compare.h"
#include "registry/gameregistry.h"
#include "sdk_picture.h"
#include "ui/frontend/mmutarget.h"

namespace mmuhintpicture_test {

class HintPicture : public FontPictureFixture {
protected:
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        option = gTheGameRegistry.GetOptions().enable_development_menu;
        GameFlow::Get().Reset();
    }
    void TearDown() override
    {
        menu.reset();
        gTheGameRegistry.GetOptions().enable_development_menu = option;
        FontPictureFixture::TearDown();
    }

    // The font entered under the default font's id.
    void LoadFont() { EnterFont(GameRegistry::kDefaultFontId, true); }

    // Drawn as the game draws it.
    void Render()
    {
        DrawOverTheFrame([this](ERenderDevice* device) { menu->Render(device); });
    }

    std::unique_ptr<MMUTarget> menu;
    u32                        option = 0;
};

TEST_F(HintPicture, TheDevelopmentHintMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    LoadFont();
    gTheGameRegistry.GetOptions().enable_development_menu = 1;
    menu = std::make_unique<MMUTarget>();
    Render();
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("menu-dev-hint-efb"), "menu-dev-hint"));
}

TEST_F(HintPicture, WithoutTheOptionTheFrameStaysClear)
{
    LoadFont();
    gTheGameRegistry.GetOptions().enable_development_menu = 0;
    menu = std::make_unique<MMUTarget>();
    Render();
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), Picture::Solid(kWidth, kHeight, 0, 0, 0), "menu-no-hint"));
}

} // namespace mmuhintpicture_test
