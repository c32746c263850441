// A picture of the floors: a 6 x 6 floor of two flat-colour patterns with tiles split along their diagonals,
// seen from above and lit by the room's ambient light alone, built by the lot level's load and drawn through
// the floors' own draw, the console render device, the graphics device and the substitute's pixel pipeline.
// It is compared with the picture the generator computes from the same lot (tools/make_reference_pictures.py,
// scene "floor-patterns"); a failing comparison writes actual, reference and difference pictures.
#include "floors_fixture.h"

#include <string>

#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace floortest {
namespace floorpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u8  kNoFloor = 255;
// The view: a tile is kTile pixels, tile unit (0, 0) lies at pixel (kLeft, kTop), column units to the right
// and row units down. The generator holds the same numbers.
constexpr f32 kTile = 64.0f, kLeft = 64.0f, kTop = 0.0f;
// The room's ambient grey and the patterns' ambient colours (the generator holds the same numbers).
constexpr f32 kGrey = 0.75f;
constexpr f32 kPattern1[3] = {1.0f, 0.5f, 0.25f};
constexpr f32 kPattern2[3] = {0.25f, 0.75f, 1.0f};

class FloorPicture : public FloorTest {
protected:
    void SetUp() override
    {
        FloorTest::SetUp();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        SubGxClearFindings();
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        FloorTest::TearDown();
    }

    // The lot: an 8 x 8 room manager whose tiles (x, y) with x and y in 1..6 are room 1's floor (the edge
    // tiles carry none), pattern 1 where y is 1..3 and pattern 2 where y is 4..6, but three tiles split by the
    // diagonal from corner (x, y) to (x + 1, y + 1), whose half towards the x + 1 edge comes first in its row:
    //  - (3, 4): pattern 2 on the half towards the x - 1 edge, pattern 1 on the first half, which continues
    //    the pattern 1 run of its row;
    //  - (5, 2): pattern 1 towards x - 1, pattern 2 on the first half, unlike the pattern 1 run it follows;
    //  - (6, 4), after tile (6, 3) without floor: pattern 2 towards x - 1, pattern 1 on the first half.
    // The floor draws x as the row and y as the column.
    void BuildLot(const f32* pattern1, const f32* pattern2)
    {
        PatternSpec p1, p2;
        for (u32 c = 0; c < 3; ++c) {
            p1.ambient[c] = p1.diffuse[c] = pattern1[c];
            p2.ambient[c] = p2.diffuse[c] = pattern2[c];
        }
        SetPatterns({{}, p1, p2});
        MakeLot(8, 8);
        for (s32 x = 0; x < 8; ++x)
            PaintRow(x, 0, 7, kNoFloor, 0);
        roomTiles.clear();
        roomTiles[0].push_back(TileLocation(0, 0, 1));
        for (s32 x = 1; x <= 6; ++x)
            for (s32 y = 1; y <= 6; ++y)
                Paint(x, y, y <= 3 ? 1 : 2, 1);
        Split(3, 4, 2, 1, 1, 1);
        Split(5, 2, 1, 1, 2, 1);
        Paint(6, 3, kNoFloor, 1);
        Split(6, 4, 2, 1, 1, 1);
        MakeRooms();
        Load();
        EIAmbLight* light = lot->GetRoomLight(1);
        ASSERT_NE(light, nullptr);
        light->intensity = 1.0f;
        light->colour[0] = light->colour[1] = light->colour[2] = kGrey;
        level->lightGrid.Rebuild(level->instanceList, level->GetRoomCount());
    }

    // Room 1's floor lit (its pre-draw) and drawn (its draw) on the frame device, the view from above in
    // pixels.
    void DrawFloor()
    {
        EIFloor* floor = EIFloor::FindFloor(1);
        ASSERT_NE(floor, nullptr);
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        SetTopDownView(device, kTile, kLeft, kTop, kWidth, kHeight);
        floor->PreDraw();
        ERenderContext context;
        context.device = device;
        floor->Draw(&context);
        GXDrawDone();
    }
};

TEST_F(FloorPicture, TwoPatternsAndSplitTilesSeenFromAboveMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildLot(kPattern1, kPattern2));
    ASSERT_NO_FATAL_FAILURE(DrawFloor());
    std::string findings;
    for (const SubGxFinding& f : SubGxFindings())
        findings += f.code + ": " + f.text + "\n";
    EXPECT_EQ(findings, "") << "the graphics state the draw left";
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("floor-patterns-efb"),
                              "floor-patterns"));
}

} // namespace floortest

} // namespace floorpicture_test
