// A picture of the grab tool's plain cursor: player 0's grab tool, with nothing in hand, its cursor at
// (3, 2) with height 0.75; the foot model on the floor under it and the pointer model half a tile above the
// cursor's height, both in the marker tint. The shared record the tool queues goes through the level's order
// table, whose walk calls the cursor visuals back; they draw into the console frame device through the lit
// shader. The view is the oblique one of the lit picture tests; the toolkit's light comes from the player's
// camera, looking from (0, 0, 10) at (3, 4, 10). Compared with the generator's picture (scene "grab-cursor",
// tools/reference_grab_cursor.py); a failing comparison writes actual, reference and difference pictures. With
// an object in hand the tool draws nothing of its own: the frame stays black.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/camera_world_double.h"
#include "camera/lotcamera.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "lit_model_sets.h"
#include "model/e_rmodel.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "objecttools/grabplaceinteractor.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "../support/queued_cursor_draw.h"
#include "scene/e_instance.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "recording_tool.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_frameclock.h"

namespace grabcursorpicture_test {
namespace {

constexpr u32 kShader = 0x5702;
constexpr f32 kFootLow[3] = {-0.40625f, -0.40625f, 0.0f}, kFootHigh[3] = {0.40625f, 0.40625f, 0.03125f};
constexpr f32 kPointerLow[3] = {-0.125f, -0.125f, 0.0f}, kPointerHigh[3] = {0.125f, 0.125f, 0.3125f};


// The manager's world: the game's object tools for kinds 2 and 6, recording tools otherwise.
class ToolWorld : public InteractorManagerWorld {
public:
    Interactor* MakeInteractor(s32 kind) override
    {
        Interactor* tool = MakeObjectTool(kind);
        return tool ? tool : MakeRecordingTool(kind);
    }
};

class GrabCursorPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        litmodels::OpenSets({});
        obliqueview::AddLitShader(kShader);
        ASSERT_NE(litmodels::AddLitBox(GrabPlaceInteractor::kFootModel, kShader, kFootLow, kFootHigh), nullptr);
        ASSERT_NE(litmodels::AddLitBox(GrabPlaceInteractor::kPointerModel, kShader, kPointerLow, kPointerHigh),
                  nullptr);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        savedView = EInstance::GetActiveView();
        EFrameClock::sFrameTime = 0.0f;
        gGameFlowFlags.twoPlayer = 0;
        InteractorManagerWorld::Install(&tools);
        manager->Shutdown();
        manager->Init({1, 2});   // the grab tool's set takes its two models now
        grab = dynamic_cast<GrabModeInteractor*>(manager->GetTool(0, kInteractorGrab));
        ASSERT_NE(grab, nullptr);
    }
    void TearDown() override
    {
        manager->Shutdown();
        InteractorManagerWorld::Install(nullptr);
        CursorVisuals::SetSceneSink(nullptr);
        CursorVisuals::SetCurrentDevice(nullptr);
        LotCamera::sPlayerCameras[0] = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        EInstance::SetActiveView(savedView);
        SubRasterEnable(false);
        litmodels::CloseSets({});
    }

    // The tool's record queued for the view and drawn by the order table's walk into a black frame.
    void DrawQueued() { ASSERT_NE(cursorpicture::DrawQueuedCursor(manager, 0), nullptr); }

    ToolWorld tools;
    InteractorManager* manager = InteractorManager::Instance();
    GrabModeInteractor* grab = nullptr;
    LotCamera camera{0};
    s32 savedView = 0;
};

TEST_F(GrabCursorPicture, ThePlainCursorsTwoModelsInTheMarkerTintMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ScopedCameraWorld cameraWorld;
    // Player 0's camera: looking from (0, 0, 10) at (3, 4, 10).
    cursorpicture::LookFromFirstPlayersCamera(camera);

    ASSERT_TRUE(manager->RequestInteractor(0, kInteractorGrab));
    manager->Update(0.0f);
    ASSERT_EQ(manager->GetInteractor(0, kInteractorGrab), grab);
    grab->position[0] = 3.0f, grab->position[1] = 2.0f, grab->position[2] = 0.75f;
    ASSERT_EQ(grab->GetShowCursor(), 1u);
    DrawQueued();
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("grab-cursor-efb"), "grab-cursor"));

    // With an object in hand the plain cursor is not drawn.
    grab->SetShowCursor(0);
    DrawQueued();
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              Picture::Solid(obliqueview::kWidth, obliqueview::kHeight, 0, 0, 0), "grab-cursor-held"))
        << "a black frame";
}

} // namespace
} // namespace grabcursorpicture_test
