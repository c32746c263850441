// The rendering walk drawn: a movie written in the movie source (tests/data/movies/render-scene.txt) is shown
// on level 0 and drawn by JotRender through a host that draws each shape's solid triangles through the GX
// substitute; the frame the rasteriser leaves matches the reference the generator draws from the same source
// ("jot-render-scene-efb", tools/make_reference_pictures.py) within 2 a channel. A second movie
// (tests/data/movies/properties-scene.txt) runs its first frame's script through the frame update, which
// rotates, widens and fades a clip through its properties ("jot-properties-scene-efb").
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotValue.h"
#include "gx_pixel_space.h"
#include "jot_gx_host.h"
#include "jot_movie_source.h"
#include "jot_render_host.h"
#include "jot_test_host.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace jotrenderpicture_test {

constexpr u32 kWidth = 320, kHeight = 240;

std::string ReadSource(const char* name)
{
    const char* data = std::getenv("ENGINE_TEST_DATA");
    std::ifstream in(std::string(data ? data : "tests/data") + "/movies/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RenderPicture : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        SubResetGx();
        ASSERT_NE(GXInit(mFifo.data(), u32(mFifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    }
    void TearDown() override
    {
        SubResetGx();
        SubRasterEnable(false);
        jottest::PlayerTest::TearDown();
    }
    std::vector<u8> mFifo = std::vector<u8>(64 * 1024);
};

TEST_F(RenderPicture, ABlueRectangleUnderAScaledSpriteHoldingAHalfTransparentRedOne)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const std::string source = ReadSource("render-scene.txt");
    ASSERT_FALSE(source.empty()) << "tests/data/movies/render-scene.txt cannot be read";
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(source, &parsed, &problem)) << problem;

    jotdraw::InstallDrawing();
    jotgx::Install(jotsource::Geometry(parsed.source));
    ASSERT_TRUE(jotdraw::Show(source));
    SubGxFillEfb(0, 0, kWidth, kHeight, parsed.source.background);
    JotRender();
    EXPECT_EQ(jotgx::TheState().triangles, 4u);
    EXPECT_EQ(jotgx::TheState().unreadable, 0u);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("jot-render-scene-efb"), "jot-render-scene"));
}

TEST_F(RenderPicture, AClipRotatedWidenedAndFadedByItsFrameScript)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const std::string source = ReadSource("properties-scene.txt");
    ASSERT_FALSE(source.empty()) << "tests/data/movies/properties-scene.txt cannot be read";
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(source, &parsed, &problem)) << problem;

    jotdraw::InstallDrawing();
    jotgx::Install(jotsource::Geometry(parsed.source));
    JotCIH* root = jotdraw::Show(source, 0, false);
    ASSERT_NE(root, nullptr);
    JotUpdate(40);   // one frame at 25 a second: the script the load's entry of frame 0 queued runs
    JotCIH* clip = jotdraw::Find(root, "clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetProperty(6), 45.0f);   // the stored rotation
    EXPECT_NEAR(clip->ColourTransform()[0], 0.5f, 1e-6);
    SubGxFillEfb(0, 0, kWidth, kHeight, parsed.source.background);
    JotRender();
    EXPECT_EQ(jotgx::TheState().triangles, 2u);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("jot-properties-scene-efb"), "jot-properties-scene"));
}

}   // namespace jotrenderpicture_test
