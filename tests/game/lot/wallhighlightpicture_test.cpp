// A picture of a room's wall highlight: a 2 x 2-tile walled room on an 8 x 8 lot, built by the lot level's
// load, its 16 wall faces drawn by their own draws in wall mode 0 (the test models' flat strips lie on the
// floor), then the wall set's highlight of room 1 (four translucent quads, 3.0 high, in front of the room's
// inner faces) over them, through the console frame device, the graphics device and the substitute's pixel
// pipeline, seen through the oblique view of the lit pictures. The picture is
// compared with the one the generator computes from the same walls (tools/make_reference_pictures.py, scene
// "wall-room-highlight"); a failing comparison writes actual, reference and difference pictures.
#include "wall_picture_fixture.h"

#include <string>

#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace walltest {
namespace wallhighlightpicture_test {

using obliqueview::kHeight;
using obliqueview::kWidth;

class WallHighlightPicture : public WallRasterTest {};

TEST_F(WallHighlightPicture, ARoomsHighlightOverItsWallsMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    AddPartShaders();
    AddPlainModels();
    MakeLot(8, 8);
    WalledRoom(1, 2, 1);
    MakeRooms();
    Load();
    ASSERT_NE(lot->GetWalls(), nullptr);
    ASSERT_EQ(Faces(*lot->GetWalls()).size(), 16u);

    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    lot->SetWallMode(0);
    // The device the renderer hands out for a frame: its list holds the highlight's scratch vertices.
    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
    ASSERT_NE(device, nullptr);
    const u32 dropped = device->GetDroppedCommands();
    obliqueview::SetView(device);
    ERenderContext context;
    context.device = device;
    for (EIWallPart* face : Faces(*lot->GetWalls())) {
        ASSERT_NE(face->GetModel(), nullptr);
        face->Draw(&context);
    }
    EXPECT_EQ(lot->GetWalls()->DrawRoomHighlight(device, 1, 0), 8u) << "four runs of two segments";
    EXPECT_EQ(device->GetDroppedCommands(), dropped);
    gRenderer->ReleaseDevice(device);
    GXDrawDone();

    std::string findings;
    for (const SubGxFinding& f : SubGxFindings())
        findings += f.code + ": " + f.text + "\n";
    EXPECT_EQ(findings, "") << "the graphics state the draw left";
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("wall-room-highlight-efb"),
                              "wall-room-highlight"));
}

} // namespace walltest

} // namespace wallhighlightpicture_test
