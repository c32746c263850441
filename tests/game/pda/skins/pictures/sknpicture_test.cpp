// Page 1 of the skins screen as a picture: a movie standing for the skins screen's (tests/data/movies/
// pda-skins.txt, twelve cells of kind "CCR2D" named "0SKN_Item_0" .. "0SKN_Item_11") served to the player
// through the game's UI host with the shape drawing installed; the skins screen of player 0 binds its cells and
// is turned to page 1, so that cells 0 to 6 show the thumbnails of skins 12 to 18 and cells 7 to 11 keep
// those of skins 7 to 11 from page 0. The thumbnails are pictures of one colour each, the skins' colours of
// tools/sample_disc/pda_skins.txt. Drawn by the host's frame through the console frame device and the
// substitute's pixel pipeline and compared with the generator's picture (tools/reference_pda_skins.py, scene
// "pda-skins-page1").
#include "../../../../engine/ngc/gx_test_support.h"

#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "data/e_rflash.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "pda/skins/skntarget.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "material_builders.h"
#include "sample_body.h"
#include "sample_movies.h"
#include "sample_pda.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "served_sample_movie.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"

namespace sknpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kTextureIds = 0x5C1A0000u;   // the thumbnails' textures, one a skin

class SkinsPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        ERFlash::InstallReader();
        ERShader::InstallReader();
        ERTexture::InstallReader();
        gFlashSet.Init("flashes");
        gTextureSet.Init("textures");
        gShaderSet.Init("shaders");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
        UIInstallShapeDrawing();
        SubRasterEnable(true);
    }
    void TearDown() override
    {
        skins.reset();
        JotViewer::Destroy();
        UIRemoveShapeDrawing();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        gShaderSet.Shutdown();
        gTextureSet.Shutdown();
        gFlashSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // Each skin's thumbnail (word 0 of its record) as a picture of one colour, the skin's of
    // tools/sample_disc/pda_skins.txt: a 4 x 4 texture of that colour under a shader that draws it unlit.
    static void EnterThumbnails()
    {
        std::vector<sampledisc::PdaSkinSource> sources;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadPdaSkins(SAMPLE_DISC_SOURCES, &sources, &problem)) << problem;
        for (const sampledisc::PdaSkinSource& source : sources) {
            u8 rgba[4] = {0, 0, 0, 255};
            sampledisc::PdaSkinPictureColour(source.colour, 0, rgba);
            const u32 textureId = kTextureIds + u32(source.skin);
            streamtest::ByteStream texture(sampledisc::FlatTexture(4, 4, rgba));
            EResource* picture = gTextureSet.Create(&texture, texture.GetSize(), textureId);
            ASSERT_NE(picture, nullptr) << source.skin;
            gTextureSet.AddResource(picture, textureId);
            mattest::RecordSpec spec;
            spec.TextureCount = 1;
            spec.MaterialFlags = 0;
            spec.Stages[0].Texture = textureId;
            streamtest::ByteStream shader(mattest::ShaderFile(mattest::Record(spec)));
            const u32 shaderId = PdaSkins::kTable[source.skin][0];
            EResource* thumbnail = gShaderSet.Create(&shader, shader.GetSize(), shaderId);
            ASSERT_NE(thumbnail, nullptr) << source.skin;
            gShaderSet.AddResource(thumbnail, shaderId);
        }
    }

    // The movie of tests/data/movies/NAME.txt packed as the sample disc's generator packs a movie, resident in the
    // "flashes" set; the stage's colour in `stage`.
    static void Serve(const std::string& name, u32* stage)
    {
        servedmovie::Serve(TestData("movies/" + name + ".txt"), name, stage);
    }

    std::unique_ptr<SKNTarget> skins;
};

TEST_F(SkinsPicture, PageOneShowsSkins12To18AndKeepsPageZerosLastFiveCellsAsTheGeneratorDrawsThem)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(EnterThumbnails());
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(Serve("pda-skins", &stage));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    host->LoadRootMovie("pda-skins", 0);
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked
    ASSERT_NE(JotGetLevel(0), nullptr);
    skins = std::make_unique<SKNTarget>(0);
    skins->SetVariable("0SKN_page", "1");

    SubGxFillEfb(0, 0, kWidth, kHeight, stage);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    host->Render(device);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("pda-skins-page1-efb"), "pda-skins-page1"));
    skins.reset();
    host->UnloadRootMovie();
}

} // namespace sknpicture_test
