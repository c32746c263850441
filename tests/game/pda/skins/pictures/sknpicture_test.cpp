// Page 1 of the skins screen as a picture: a movie standing for the skins screen's (tests/data/movies/
// pda-skins.txt, twelve cells of kind "CCR2D" named "0SKN_Item_0" .. "0SKN_Item_11") served to the player
// through the game's UI host with the shape drawing installed; the skins screen of player 0 binds its cells and
// is turned to page 1, so that cells 0 to 6 show the thumbnails of skins 12 to 18 and cells 7 to 11 keep
// those of skins 7 to 11 from page 0. The thumbnails are pictures of one colour each, the skins' colours of
// tools/sample_disc/pda_skins.txt. Drawn by the host's frame through the console frame device and the
// substitute's pixel pipeline and compared with the generator's picture (tools/reference_pda_skins.py, scene
// "pda-skins-page1").
#include "shape_picture_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "pda/skins/skntarget.h"
#include "sample_pda.h"
#include "tree_paths.h"

namespace sknpicture_test {

constexpr u32 kTextureIds = 0x5C1A0000u;   // the thumbnails' textures, one a skin

class SkinsPicture : public shapepicture::ShapePictureFixture {
protected:
    void TearDown() override
    {
        skins.reset();
        ShapePictureFixture::TearDown();
    }

    // Each skin's thumbnail (word 0 of its record) as a picture of one colour, the skin's of
    // tools/sample_disc/pda_skins.txt: a 4 x 4 texture of that colour under a shader that draws it unlit.
    static void EnterThumbnails()
    {
        std::vector<sampledisc::PdaSkinSource> sources;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadPdaSkins(treepaths::SampleDiscSources(), &sources, &problem)) << problem;
        for (const sampledisc::PdaSkinSource& source : sources) {
            u8 rgba[4] = {0, 0, 0, 255};
            sampledisc::PdaSkinPictureColour(source.colour, 0, rgba);
            const u32 thumbnail = PdaSkins::kTable[source.skin][0];
            ASSERT_NO_FATAL_FAILURE(EnterFlatPicture(thumbnail, kTextureIds + u32(source.skin), rgba)) << source.skin;
        }
    }

    std::unique_ptr<SKNTarget> skins;
};

TEST_F(SkinsPicture, PageOneShowsSkins12To18AndKeepsPageZerosLastFiveCellsAsTheGeneratorDrawsThem)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(EnterThumbnails());
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(LoadTestMovie("pda-skins", &stage));
    skins = std::make_unique<SKNTarget>(0);
    skins->SetVariable("0SKN_page", "1");

    EXPECT_TRUE(PicturesMatch(DrawFrame(stage), ReferencePicture("pda-skins-page1-efb"), "pda-skins-page1"));
    skins.reset();
    JotViewer::Get()->UnloadRootMovie();
}

} // namespace sknpicture_test
