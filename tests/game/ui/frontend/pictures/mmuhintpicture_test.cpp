// The main menu's development hint drawn as the menu's render callback draws it: "Press O Key for Development
// Menu" in the default font (the sample disc's UI font under the default font's id, its page drawn from
// tools/sample_disc/font.txt), white, size 15, its top-left corner at (0.02, 0.02) of the screen, through the
// console frame device and the substitute's pixel pipeline over a cleared frame; the frame matches the
// generator's picture (tools/reference_menu.py, scene "menu-dev-hint"). Without the option nothing is drawn.
#include "../../../../engine/ngc/gx_test_support.h"

#include <memory>
#include <string>

#include "flow/gameflow.h"
#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "picture_compare.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_font_sets.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "stream_test_support.h"
#include "ui/frontend/mmutarget.h"

namespace mmuhintpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

class HintPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ERShader::InstallReader();
        ERTexture::InstallReader();
        ERFont::InstallReader();
        gShaderSet.Init("shaders");
        gTextureSet.Init("textures");
        gFontSet.Init("fonts");
        ERFont::sTextScale = 1.0f;
        ERFont::sSecondTextScale = 1.0f;
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
        option = gTheGameRegistry.GetOptions().enable_development_menu;
        GameFlow::Get().Reset();
    }
    void TearDown() override
    {
        menu.reset();
        gTheGameRegistry.GetOptions().enable_development_menu = option;
        if (font)
            font->Release();
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gTextureSet)}) {
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
        gFontSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // The page's texture and shader entered in their sets, and the font entered under the default font's id.
    void LoadFont()
    {
        std::string problem;
        font = samplefont::Enter(SAMPLE_DISC_SOURCES, GameRegistry::kDefaultFontId, true, &problem);
        ASSERT_NE(font, nullptr) << problem;
    }

    // Drawn as the game draws it: the screen fractions over the 640 x 512 frame of the 50 Hz mode (the
    // fixture starts the graphics device alone, without the renderer that knows the mode).
    void Render()
    {
        ECamera camera;
        const f32 frame[4] = {0.0f, 0.0f, f32(kWidth), f32(kHeight)};
        camera.SetTargetRect(frame);
        ECamera::SetCurrent(&camera);
        ERenderDevice* device = gRenderer->GetDevice(0);
        ASSERT_NE(device, nullptr);
        menu->Render(device);
        gRenderer->ReleaseDevice(device);
        ECamera::SetCurrent(nullptr);
    }

    ERFont*                    font = nullptr;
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
