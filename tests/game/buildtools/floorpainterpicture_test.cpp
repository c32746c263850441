// The floor painter's cursor drawn through the cursor visuals into the console frame device: anchored at
// (2.5, 2.5) and dragged to (0.5, 3.5), its dragged area is one quad from x 0 to 3 and y 2 to 4, 0.05 above
// the ground, drawn under the flat white material through an unlit shader of vertex colours in the oblique
// view of the lit picture tests. Compared with the generator's picture (tools/make_reference_pictures.py with
// tools/reference_floor_painter.py, scene "floor-painter-quad"); a failing comparison writes actual,
// reference and difference pictures.
#include <gtest/gtest.h>

#include <memory>

#include "buildtools/buildtoolworld.h"
#include "buildtools/floorpainter.h"
#include "flat_shader.h"
#include "graphics/e_renderer.h"
#include "interactors/cursorvisuals.h"
#include "lit_model_sets.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "wall_tool_fixture.h"

namespace floorpainterpicture_test {
namespace {

constexpr u32 kFlatShader = 0x5603;

// A lot with rooms and nothing else: the painter needs no more to lay out its cursor.
class World : public BuildToolWorld {
public:
    RoomManager* Rooms() override { return rooms.get(); }
    void PlaySound(u32) override {}
    std::unique_ptr<RoomManager> rooms;
};

TEST(FloorPainterPicture, TheDraggedQuadMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    roomtest::GridStorage storage;
    litmodels::OpenSets();
    mattest::AddFlatShader(kFlatShader);
    const ERShader* shader = EStorableCast<ERShader>(gShaderSet.FindById(kFlatShader));
    ASSERT_NE(shader, nullptr);
    World world;
    world.rooms = walltooltest::MakeInteriorLot();
    BuildToolWorld::Install(&world);

    FloorPainter painter;
    FloorPainterEnterParams params;
    params.pattern = 2;
    painter.Enter(params);
    painter.targetPosition[0] = 2.5f, painter.targetPosition[1] = 2.5f;
    painter.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    painter.targetPosition[0] = 0.5f, painter.targetPosition[1] = 3.5f;
    painter.Update(1.0f / 60.0f);
    painter.SetDrawFlag(1);

    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    ASSERT_TRUE(obliqueview::OpenBlackFrame());
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    CursorVisuals visuals;
    CursorVisuals::SetCurrentDevice(device);
    shader->ApplyPass(device);
    painter.DrawVisuals(&visuals);
    GXDrawDone();
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("floor-painter-quad-efb"), "floor-painter-quad"));
    CursorVisuals::SetCurrentDevice(nullptr);
    SubRasterEnable(false);
    BuildToolWorld::Install(nullptr);
    litmodels::CloseSets();
}

} // namespace
} // namespace floorpainterpicture_test
