// The UI's shapes as a picture: a movie written from its source (tests/data/movies/ui-shapes.txt) with a red
// rectangle, a 4 x 4 picture half under a movie mask and two lines, served to the player through the game's UI
// host with the shape drawing installed, drawn by the host's frame through the console frame device and the
// substitute's pixel pipeline, and compared with the generator's picture of the same source
// (tools/make_reference_pictures.py, scene "ui-shapes").
#include "../../../../../engine/ngc/gx_test_support.h"

#include <fstream>
#include <sstream>
#include <string>

#include "Jot.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "jot_movie_source.h"
#include "movie/JotLoadedFile.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui/framework/targets/uilists.h"

namespace uishapepicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

class ShapePicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
        UIInstallShapeDrawing();
        SubRasterEnable(true);
    }
    void TearDown() override
    {
        JotViewer::Destroy();
        UIRemoveShapeDrawing();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        gFlashSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // The movie of tests/data/movies/NAME.txt packed as the sample disc's generator packs a movie, resident in the
    // "flashes" set; the stage's colour in `stage`.
    static void Serve(const std::string& name, u32* stage)
    {
        std::ifstream file(TestData("movies/" + name + ".txt"));
        ASSERT_TRUE(file.good()) << name;
        std::stringstream text;
        text << file.rdbuf();
        jotsource::Parsed parsed;
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text.str(), &parsed, &problem)) << problem;
        const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
        std::vector<datatest::ArchiveEntry> entries = {{name + ".jot", files.image},
                                                       {name + ".const", files.constFile},
                                                       {name + ".geo", jotsource::Geometry(parsed.source)}};
        for (auto& [bitmap, bytes] : jotsource::BitmapFiles(parsed.source))
            entries.push_back({bitmap, bytes});
        streamtest::ByteStream stream(datatest::FlashFile(datatest::BigArchive(entries)));
        const u32 id = EResourceNameToId(name.c_str());
        EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
        ASSERT_NE(flash, nullptr);
        gFlashSet.AddResource(flash, id);
        *stage = parsed.source.background;
    }

    // The frame the host draws of the movie over its stage colour.
    static Picture DrawnFrame(JotViewer* host, u32 stage)
    {
        SubGxFillEfb(0, 0, kWidth, kHeight, stage);
        ERenderDevice* device = gRenderer->GetDevice(0);
        EXPECT_NE(device, nullptr);
        host->Render(device);
        gRenderer->ReleaseDevice(device);
        return EfbPicture(kWidth, kHeight);
    }
};

TEST_F(ShapePicture, ASolidABitmapHalfUnderAMaskAndLinesMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(Serve("ui-shapes", &stage));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    host->LoadRootMovie("ui-shapes", 0);
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked, its bitmap loaded by the host
    ASSERT_NE(JotGetLevel(0), nullptr);
    EXPECT_EQ(UIMovieLoader::BitmapsInUse(), 1u);
    const Picture frame = DrawnFrame(host, stage);
    EXPECT_TRUE(PicturesMatch(frame, ReferencePicture("ui-shapes-efb"), "ui-shapes"));
    host->UnloadRootMovie();
}

} // namespace uishapepicture_test
