// The buy catalogue's first page as `make run INPUT=buy` shows it: a run on the virtual clock replaying the
// recorded buy input (tools/sample_disc/buy_input.txt) has opened the catalogue from the pause menu's buy tab on
// its first tab, seating, with the cheapest seat selected, and has not yet bought it; a frame dumped through
// the rasteriser then matches the picture the generator draws from the sample disc's readable sources
// (tools/reference_catalogue.py, "sample-catalogue-page-shown"): the inside of the catalogue's panel with the
// tab's name, the seat's catalogue name, its price and its description, and the grid's cells with the seats'
// thumbnails in their objects' colours (the icons' one-colour textures). The lot behind the panel is left out:
// the panel is opaque and the part compared lies inside it.
// The same run goes on until the place tool has carried the bought chair out of the living room, just before it
// puts it down: the grass east of the house, which no build has touched, draws as the lot's load built it, lit as
// the generator draws it (tools/reference_buy_grass.py, "sample-lot-buy-grass-shown").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace catalogueframe_test {

using framedump::DumpedFrame;
using programtest::Outcome;

// The recording's A opens the catalogue at its frame 770 of live play and its next A buys the seat at 800 (each
// played after the lot's arrival shot); the dump counts the frames shown from 0, one behind the game's count.
// The frame compared lies between the two.
constexpr int kOpened = gamelog::AfterShot(770);
constexpr int kPageFrame = gamelog::AfterShot(790);
constexpr int kBuyPress = gamelog::AfterShot(800);
static_assert(kOpened < kPageFrame && kPageFrame + 1 < kBuyPress, "the frame shows the page before the purchase");
// The part the generator draws (tools/reference_catalogue.py: PAGE_BOX).
constexpr u32 kLeft = 24, kTop = 348, kRight = 616, kBottom = 488;
// The chair goes down at the recording's frame 880 (buy_input.txt); the camera following the place tool has come
// to rest a few frames before. The grass the generator draws (tools/reference_buy_grass.py: FRAME, GRASS_CROP).
constexpr int kGrassFrame = gamelog::AfterShot(878);
constexpr int kPlacePress = gamelog::AfterShot(880);
constexpr u32 kGrassLeft = 500, kGrassTop = 452, kGrassRight = 640, kGrassBottom = 512;
constexpr int kRunFrames = kGrassFrame + 2;
static_assert(kGrassFrame + 1 < kPlacePress, "the frame shows the grass before the chair is put down");

class CatalogueFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            return framedump::RasterRunArgs(dump, cards, kRunFrames, framedump::FrameList({kPageFrame, kGrassFrame}),
                                            gamelog::Replaying("buy"));
        });
    }
    static std::string Dump() { return sRun.Dump(); }

    // The part (left, top, right, bottom) of dumped frame `index` against the generator's picture `scene`.
    static void ExpectPartMatches(int index, u32 left, u32 top, u32 right, u32 bottom, const std::string& scene)
    {
        const Picture frame = ReadPicture(DumpedFrame(Dump(), index));
        ASSERT_FALSE(frame.Empty()) << "frame " << index << " was not dumped";
        const Picture part = frame.Crop(left, top, right, bottom);
        ASSERT_FALSE(part.Empty()) << "the frame does not hold the part";
        EXPECT_TRUE(PicturesMatch(part, ReferencePicture(scene + "-shown"), scene));
    }

    static inline framedump::SharedRun sRun{"/tmp/catalogue-frame-test-XXXXXX"};
};

TEST_F(CatalogueFrame, TheFirstPageOfSeatingMatchesTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("game: screen PCTTarget made at frame " + std::to_string(kOpened)), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("game: screen PCTTarget destroyed"), std::string::npos) << "still open" << run.out;
    ExpectPartMatches(kPageFrame, kLeft, kTop, kRight, kBottom, "sample-catalogue-page");
}

TEST_F(CatalogueFrame, TheGrassBesideTheHouseBeforeAnyBuildIsLitAsTheGeneratorDrawsIt)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    // The place tool holds the chair, and nothing has rebuilt the lot's floors since its load.
    EXPECT_NE(run.out.find("Interactors: player 0 tool 6 "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Interactors: player 0 tool 3 "), std::string::npos) << "no wall tool" << run.out;
    EXPECT_EQ(run.out.find("Interactors: player 0 tool 5 "), std::string::npos) << "no floor tool" << run.out;
    ExpectPartMatches(kGrassFrame, kGrassLeft, kGrassTop, kGrassRight, kGrassBottom, "sample-lot-buy-grass");
}

} // namespace catalogueframe_test
