// A picture of the walls: a 4 x 4-tile walled room on an 8 x 8 lot, built by the lot level's load into wall
// runs and pieces, seen from above through a fixed camera and drawn by each face's own draw on the console
// frame device, the graphics device and the substitute's pixel pipeline, once in wall mode 0 (parts 0, 1, 3
// and 4 stand) and once in wall mode 2 (parts 0, 2 and 4: cut away). The test wall models put their five
// parts side by side along the face line in five flat colours. The pictures are compared with the ones the
// generator computes from the same walls (tools/make_reference_pictures.py, scenes "wall-runs-mode0" and
// "wall-runs-mode2"); a failing comparison writes actual, reference and difference pictures.
#include "wall_picture_fixture.h"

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

namespace walltest {
namespace wallpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
// The view: a world unit is kTile pixels, world (0, 0) at pixel (kLeft, kTop), world x to the right and
// world y down. The generator holds the same numbers.
constexpr f32 kTile = 64.0f, kLeft = 64.0f, kTop = 64.0f;

class WallPicture : public WallRasterTest {
protected:
    // The room: tiles (x, y) with x and y in 1..4, walls all round it (the room manager puts the far faces
    // on the neighbours outside).
    void BuildRoom()
    {
        AddPartShaders();
        AddPlainModels();
        MakeLot(8, 8);
        WalledRoom(1, 4, 1);
        MakeRooms();
        Load();
        ASSERT_NE(lot->GetWalls(), nullptr);
        ASSERT_EQ(Faces(*lot->GetWalls()).size(), 32u);
    }

    void Draw(u32 wallMode)
    {
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        lot->SetWallMode(wallMode);
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        floortest::SetTopDownView(device, kTile, kLeft, kTop, kWidth, kHeight);
        ERenderContext context;
        context.device = device;
        for (EIWallPart* face : Faces(*lot->GetWalls())) {
            ASSERT_NE(face->GetModel(), nullptr);
            face->Draw(&context);
        }
        GXDrawDone();
    }

    void Compare(const char* scene)
    {
        std::string findings;
        for (const SubGxFinding& f : SubGxFindings())
            findings += f.code + ": " + f.text + "\n";
        EXPECT_EQ(findings, "") << "the graphics state the draw left";
        EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture(std::string(scene) + "-efb"), scene));
    }
};

TEST_F(WallPicture, AWalledRoomStandingInWallModeZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    ASSERT_NO_FATAL_FAILURE(Draw(0));
    Compare("wall-runs-mode0");
}

TEST_F(WallPicture, AWalledRoomCutAwayInWallModeTwoMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    ASSERT_NO_FATAL_FAILURE(Draw(2));
    Compare("wall-runs-mode2");
}

} // namespace walltest

} // namespace wallpicture_test
