// The fixture of the picture tests of screens whose movies show the pictures the game binds to custom shapes:
// the console's frame device with the rasteriser on, the "flashes", "textures" and "shaders" sets with their
// readers, and the game's UI host with its framework and shape drawing. Pictures of one colour are entered
// under shader ids; a movie of tests/data/movies is served and loaded as the root movie; the host's frame is
// drawn over the stage's colour and read back from the frame buffer.
#pragma once

#include "../../engine/ngc/gx_test_support.h"

#include <string>

#include "Jot.h"
#include "data/e_rflash.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "sample_body.h"
#include "sdk_raster.h"
#include "served_sample_movie.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"

namespace shapepicture {

class ShapePictureFixture : public GxStateFixture {
protected:
    static constexpr u32 kWidth = 640, kHeight = 512;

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
    // The screen under test is gone before.
    void TearDown() override
    {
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

    // A picture of one colour under the shader id `shaderId`: a 4 x 4 texture (`textureId`) of `rgba` under a
    // shader that draws it unlit.
    static void EnterFlatPicture(u32 shaderId, u32 textureId, const u8 rgba[4])
    {
        streamtest::ByteStream texture(sampledisc::FlatTexture(4, 4, rgba));
        EResource* made = gTextureSet.Create(&texture, texture.GetSize(), textureId);
        ASSERT_NE(made, nullptr) << std::hex << textureId;
        gTextureSet.AddResource(made, textureId);
        mattest::RecordSpec spec;
        spec.TextureCount = 1;
        spec.MaterialFlags = 0;
        spec.Stages[0].Texture = textureId;
        streamtest::ByteStream shader(mattest::ShaderFile(mattest::Record(spec)));
        EResource* picture = gShaderSet.Create(&shader, shader.GetSize(), shaderId);
        ASSERT_NE(picture, nullptr) << std::hex << shaderId;
        gShaderSet.AddResource(picture, shaderId);
    }

    // The movie of tests/data/movies/NAME.txt, packed as the sample disc's generator packs a movie, resident in
    // the "flashes" set, started by the UI host as its root movie and linked; the stage's colour in `stage`.
    static void LoadTestMovie(const std::string& name, u32* stage)
    {
        ASSERT_NO_FATAL_FAILURE(servedmovie::Serve(TestData("movies/" + name + ".txt"), name, stage));
        JotViewer* host = UIFrameworkCalls().startHost();
        ASSERT_NE(host, nullptr);
        host->LoadRootMovie(name.c_str(), 0);
        JotUpdateLoader();   // served
        JotUpdateLoader();   // linked
        ASSERT_NE(JotGetLevel(0), nullptr);
    }

    // The host's frame drawn through the console frame device over the stage's colour, as the frame buffer holds
    // it (empty without a host or a device).
    static Picture DrawFrame(u32 stage)
    {
        JotViewer* host = JotViewer::Get();
        if (!host)
            return Picture{};
        SubGxFillEfb(0, 0, kWidth, kHeight, stage);
        ERenderDevice* device = gRenderer->GetDevice(0);
        if (!device)
            return Picture{};
        host->Render(device);
        gRenderer->ReleaseDevice(device);
        return EfbPicture(kWidth, kHeight);
    }
};

} // namespace shapepicture
