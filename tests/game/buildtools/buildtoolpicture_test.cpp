// The build tools' cursors drawn through the cursor visuals into the console frame device, in the oblique view of
// the lit picture tests, their models (the sample disc's, from cursor_shapes.txt) lit across player 1's camera,
// which looks from (0, 0, 10) at (3, 4, 10). The floor painter anchored at (2.5, 2.5) and dragged to (0.5, 3.5):
// its anchor and cursor models turned a quarter turn at (2.625, 2.375, 0.1) and (0.375, 3.625, 0.1), then its
// dragged area, one quad from x 0 to 3 and y 2 to 4, 0.05 above the ground (tools/reference_build_tools.py,
// scene "floor-painter-quad"). The wall manipulator's valid build run from (2, 2) to (5, 2): its run-end model at
// (2, 2), its run cursor in green at (5, 2), then its strip, three tiles long and 3 high (scene
// "wall-build-strip"). These two take the view made for corners on 32nds of a tile. The wall painter anchored at
// (2, 2) with its cursor at (5, 2) along a wall, under the flat white material through an unlit shader of vertex
// colours, without its models: its face preview under its strip, 3.5 high (scene "wall-painter-run"). Compared
// with the generator's pictures (tools/make_reference_pictures.py); a failing comparison writes actual, reference
// and difference pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../../support/camera_world_double.h"
#include "../support/queued_cursor_draw.h"
#include "buildtools/buildtoolworld.h"
#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "buildtools/wallpainter.h"
#include "camera/lotcamera.h"
#include "flat_shader.h"
#include "graphics/e_renderer.h"
#include "interactors/cursorvisuals.h"
#include "lit_model_sets.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "sample_cursor_models.h"
#include "scene/e_instance.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "stream_test_support.h"
#include "wall_tool_fixture.h"
#include "tree_paths.h"

namespace buildtoolpicture_test {
namespace {

constexpr u32 kFlatShader = 0x5603;

// A lot with rooms and nothing else: the painter needs no more to lay out its cursor.
class World : public BuildToolWorld {
public:
    RoomManager* Rooms() override { return rooms.get(); }
    void PlaySound(u32) override {}
    std::unique_ptr<RoomManager> rooms;
};

class BuildToolPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets();
        mattest::AddFlatShader(kFlatShader);
        shader = EStorableCast<ERShader>(gShaderSet.FindById(kFlatShader));
        ASSERT_NE(shader, nullptr);
        world.rooms = walltooltest::MakeInteriorLot();
        BuildToolWorld::Install(&world);
        savedView = EInstance::GetActiveView();
    }
    void TearDown() override
    {
        LotCamera::sPlayerCameras[0] = nullptr;
        EInstance::SetActiveView(savedView);
        CursorVisuals::SetCurrentDevice(nullptr);
        SubRasterEnable(false);
        BuildToolWorld::Install(nullptr);
        litmodels::CloseSets();
    }
    // The cursor tools' models `ids` as the sample disc's generator writes them from cursor_shapes.txt, with
    // their shaders, entered in the models and shaders sets through their readers.
    static void LoadCursorModels(std::initializer_list<u32> ids)
    {
        ERModel::InstallReader();
        ERShader::InstallReader();
        std::vector<sampledisc::CursorModelSource> sources;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadCursorModels(treepaths::SampleDiscSources(), &sources, &problem)) << problem;
        std::vector<sampledisc::Resource> resources;
        sampledisc::AddCursorModels(sources, &resources);
        for (const sampledisc::Resource& resource : resources) {
            const std::string set = resource.set;
            if (set == "models" && std::find(ids.begin(), ids.end(), resource.id) == ids.end())
                continue;
            EResourceSet* into = set == "models"    ? static_cast<EResourceSet*>(&gModelSet)
                                 : set == "shaders" ? static_cast<EResourceSet*>(&gShaderSet)
                                                    : nullptr;
            ASSERT_NE(into, nullptr) << set;
            streamtest::ByteStream stream(resource.bytes);
            EResource* made = into->Create(&stream, 0, resource.id);
            ASSERT_NE(made, nullptr) << std::hex << resource.id;
            into->AddResource(made, resource.id);
        }
    }
    // Player 1's camera, looking from (0, 0, 10) at (3, 4, 10): the tools light their models across it.
    void LookFromPlayerOnesCamera() { cursorpicture::LookFromFirstPlayersCamera(camera); }
    // The tool's cursor drawn over black, its models (`models`) in its set; whether the frame matches the
    // reference.
    testing::AssertionResult Draws(Interactor& tool, std::initializer_list<u32> models, const char* reference)
    {
        EXPECT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        if (!obliqueview::OpenBlackFrame())
            return testing::AssertionFailure() << "no black frame";
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        if (!device)
            return testing::AssertionFailure() << "no frame device";
        // The cursor models' corners lie on 32nds of a tile: their pictures take the view made for them.
        if (models.size() != 0)
            obliqueview::SetView(device, obliqueview::kFineLeft, obliqueview::kFineBottom);
        else
            obliqueview::SetView(device);
        if (models.size() != 0)
            LoadCursorModels(models);
        if (HasFatalFailure())
            return testing::AssertionFailure() << "the cursor models were not loaded";
        CursorVisuals visuals;
        if (!visuals.AddSet(&tool))
            return testing::AssertionFailure() << "no model set for the tool";
        for (u32 id : models)
            EXPECT_TRUE(visuals.AddModelTo(&tool, id)) << std::hex << id;
        CursorVisuals::SetCurrentDevice(device);
        shader->ApplyPass(device);
        tool.DrawVisuals(&visuals);
        GXDrawDone();
        return PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                             ReferencePicture(std::string(reference) + "-efb"), reference);
    }

    roomtest::GridStorage storage;
    const ERShader* shader = nullptr;
    World world;
    ScopedCameraWorld cameraWorld;
    LotCamera camera{0};
    s32 savedView = 0;
};

TEST_F(BuildToolPicture, TheFloorPaintersDraggedQuadMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    LookFromPlayerOnesCamera();
    FloorPainter painter;
    FloorPainterEnterParams params;
    params.pattern = 2;
    painter.Enter(params);
    painter.targetPosition[0] = 2.5f, painter.targetPosition[1] = 2.5f;
    painter.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    painter.targetPosition[0] = 0.5f, painter.targetPosition[1] = 3.5f;
    painter.Update(1.0f / 60.0f);
    painter.SetDrawFlag(1);
    EXPECT_TRUE(Draws(painter, {FloorPainter::kAnchorModel, FloorPainter::kCursorModel}, "floor-painter-quad"));
}

TEST_F(BuildToolPicture, AValidWallBuildStripMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    LookFromPlayerOnesCamera();
    WallManipulator tool;
    tool.Enter(WallManipulatorEnterParams());
    tool.targetPosition[0] = 2.0f, tool.targetPosition[1] = 2.0f;
    tool.Update(1.0f / 60.0f);
    tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    tool.targetPosition[0] = 5.0f;
    tool.Update(1.0f / 60.0f);
    ASSERT_TRUE(tool.IsValidBuild());
    EXPECT_TRUE(Draws(tool, {WallManipulator::kRunEndModel, WallManipulator::kFreeCursorModel, WallManipulator::kRunCursorModel},
                      "wall-build-strip"));
}

TEST_F(BuildToolPicture, TheWallPaintersRunWithItsFacePreviewMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    for (s32 y = 2; y <= 4; ++y) {
        TileWalls walls;
        walls.AddEdge(TileWalls::kEdge1);
        walls.SetEdgePattern(1, TileWalls::kEdge1);
        world.rooms->SetTileWalls(walltooltest::Tile(2, y), walls);
    }
    WallPainter painter;
    WallPainterEnterParams params;
    params.covering = 4;
    painter.Enter(params);
    painter.targetPosition[0] = 2.0f, painter.targetPosition[1] = 2.0f;
    painter.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    painter.targetPosition[0] = 5.0f;
    painter.Update(1.0f / 60.0f);
    ASSERT_EQ(painter.GetFaceCount(), 3);
    ASSERT_NE(painter.GetFlags() & WallPainter::kValid, 0u);
    EXPECT_TRUE(Draws(painter, {}, "wall-painter-run"));
}

} // namespace
} // namespace buildtoolpicture_test
