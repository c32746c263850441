// A picture of the character cursor's visuals: player 1's cursor one second after it was entered (height 0.5)
// at (2, 3, 0), one trail marker left full size on tile (2, 1) and the selection marker at rest over (6, 4, 1),
// in player 1's colour. The shared record the cursor queues goes through the level's order table, whose walk
// calls the cursor visuals back; they draw into the console frame device through the lit shader, and the
// substitute's lighting, blending and pixel pipeline draw the frame. The view is the oblique one of the lit
// picture tests; the toolkit's light comes from the player's camera, looking from (0, 0, 10) at (3, 4, 10).
// Compared with the generator's picture (tools/make_reference_pictures.py with tools/reference_cursor.py, scene
// "cursor-visuals"); a failing comparison writes actual, reference and difference pictures. A second picture
// is a wall tool's strip drawn by the toolkit (scene "cursor-wall-strip"); a third, the direct control's selection
// marker alone (scene "direct-marker").
#include "livetools_fixture.h"

#include "../../support/camera_world_double.h"
#include "effects/e_particlesystem.h"
#include "flat_shader.h"
#include "graphics/e_renderer.h"
#include "interactors/cursorvisuals.h"
#include "marker/beaconmodel.h"
#include "model/e_rmodel.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "lit_model_sets.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "../support/queued_cursor_draw.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_frameclock.h"

namespace cursorpicture_test {

using namespace livetools_test;

constexpr u32 kShader = 0x5602;
// The selection marker's models (its appearance states') and the two cursor models, each a lit box.
constexpr u32 kMarkerModels[] = {Beacon::kMarkerModel, 0xCBF05EF5, 0x0CD5495D, Beacon::kKeptModel};
constexpr f32 kMarkerLow[3] = {-0.2f, -0.2f, 0.0f}, kMarkerHigh[3] = {0.2f, 0.2f, 0.5f};
constexpr f32 kCursorLow[3] = {-0.15625f, -0.15625f, 0.0f}, kCursorHigh[3] = {0.15625f, 0.15625f, 1.0f};
constexpr f32 kTrailLow[3] = {-0.375f, -0.375f, 0.0f}, kTrailHigh[3] = {0.375f, 0.375f, 0.125f};
constexpr f32 kMarkerRest[3] = {6.0f, 4.0f, 1.0f};
constexpr u32 kFacesTowardTheEye = 0x1 | 0x4 | 0x10;   // the front, the top and the right side


class CursorPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets({{&gEmitterSet, "emitters"}});
        obliqueview::AddLitShader(kShader);
        for (u32 id : kMarkerModels)
            ASSERT_NE(litmodels::AddLitBox(id, kShader, kMarkerLow, kMarkerHigh, modeltest::kAllFaces, true), nullptr);
        ASSERT_NE(litmodels::AddLitBox(KinInteractor::kCursorModel, kShader, kCursorLow, kCursorHigh), nullptr);
        // The trail marker is drawn blended: only the three faces toward the eye, so that no face behind
        // shows through.
        ASSERT_NE(litmodels::AddLitBox(TrailMarker::kModel, kShader, kTrailLow, kTrailHigh, kFacesTowardTheEye),
                  nullptr);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        savedView = EInstance::GetActiveView();
        EFrameClock::sFrameTime = 0.0f;
        gGameFlowFlags.twoPlayer = 0;

        KinCursorWorld::Install(&world);
        InteractorManagerWorld::Install(&tools);
        manager->Shutdown();
        manager->Init({1, 2});   // the cursor's set and trail take their models now
        cursor = dynamic_cast<KinInteractor*>(manager->GetTool(0, kInteractorCursor));
        ASSERT_NE(cursor, nullptr);
    }
    void TearDown() override
    {
        manager->Shutdown();
        InteractorManagerWorld::Install(nullptr);
        KinCursorWorld::Install(nullptr);
        CursorVisuals::SetSceneSink(nullptr);
        CursorVisuals::SetCurrentDevice(nullptr);
        Beacon::DestroyMarkers();
        LotCamera::sPlayerCameras[0] = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        EInstance::SetActiveView(savedView);
        SubRasterEnable(false);
        litmodels::CloseSets({&gEmitterSet});
    }
    void Frame(f32 dt) { RunFrame(cursor, &camera, dt); }
    // Player 1's camera: zoomed fully in (the marker at its own size), looking from (0, 0, 10) at (3, 4, 10).
    void LookFromPlayerOnesCamera() { cursorpicture::LookFromFirstPlayersCamera(camera); }
    // Player 1's selection marker at rest over kMarkerRest; null when it could not be made.
    static Beacon* MarkerAtRest()
    {
        Beacon::CreateMarkers();
        Beacon* marker = Beacon::ForPlayer(0);
        if (!marker || !marker->GetModel())
            return nullptr;
        marker->SetRestPosition(kMarkerRest);
        marker->SetMode(Beacon::kSnap);
        marker->ResetUpdateCounter();
        marker->Update(0);
        for (int i = 0; i < 3; ++i)
            if (marker->position[i] != kMarkerRest[i])
                return nullptr;
        return marker;
    }
    // Player 1's active tool queues its cursor for the view, then the order table's walk draws it into a black
    // frame of the oblique view.
    void DrawQueuedCursor()
    {
        ENgcRenderDevice* device = cursorpicture::DrawQueuedCursor(manager, 0);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(CursorVisuals::GetCurrentDevice(), device);
    }

    CursorWorld world;
    ToolWorld tools;
    InteractorManager* manager = InteractorManager::Instance();
    KinInteractor* cursor = nullptr;
    LotCamera camera{0};
    s32 savedView = 0;
};

TEST_F(CursorPicture, CursorTrailMarkerAndSelectionMarkerInPlayerOnesColourMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ScopedCameraWorld cameraWorld;
    LookFromPlayerOnesCamera();
    Beacon* marker = MarkerAtRest();
    ASSERT_NE(marker, nullptr);
    world.stand = {20.5f, 20.5f, 0.0f};   // the person is far from the cursor: the cursor stays on the floor

    // The cursor: entered, one second on; a step into tile (2, 1) leaves a marker there; then it is taken to
    // (2, 3).
    // Without the marker at first, so that the cursor appears at (1, 1), not on the person.
    ASSERT_TRUE(manager->RequestInteractor(0, kInteractorCursor));
    manager->Update(0.0f);
    Frame(1.0f);
    world.marker = marker;
    cursor->OnAnalog(EICMD_CURSOR_TRANSLATE_X, 1.0f);
    Frame(0.0f);
    cursor->OnCommandReleased(EICMD_CURSOR_TRANSLATE_X);
    const f32 target[3] = {2.0f, 3.0f, 0.0f};
    cursor->SetTargetPosition(target);
    Frame(0.0f);
    ASSERT_FLOAT_EQ(cursor->position[0], 2.0f);
    ASSERT_FLOAT_EQ(cursor->position[1], 3.0f);
    ASSERT_FLOAT_EQ(cursor->GetCursorHeight(), 0.5f);
    s32 shown = 0;
    for (s32 i = 0; i < KinInteractor::kTrailLength; ++i)
        shown += cursor->GetTrailMarker(i).IsVisible() ? 1 : 0;
    ASSERT_EQ(shown, 1) << "the ripple has gone, the marker of tile (2, 1) stays";
    const TrailMarker& trail = cursor->GetTrailMarker(cursor->GetTrailIndex());
    ASSERT_FLOAT_EQ(trail.GetPosition()[0], 2.5f);
    ASSERT_FLOAT_EQ(trail.DrawScale(), 1.0f);
    marker->SetRestPosition(kMarkerRest);   // the cursor's frames sent it to the person
    marker->SetMode(Beacon::kSnap);
    marker->ResetUpdateCounter();
    marker->Update(0);

    ASSERT_NO_FATAL_FAILURE(DrawQueuedCursor());
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("cursor-visuals-efb"), "cursor-visuals"));
}

// Player 1's direct control draws the selection marker over its selected person, at rest over (6, 4, 1), in
// player 1's colour (the marker's own row), and nothing of its own (scene "direct-marker").
TEST_F(CursorPicture, TheDirectControlsSelectionMarkerMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ScopedCameraWorld cameraWorld;
    LookFromPlayerOnesCamera();
    Beacon* marker = MarkerAtRest();
    ASSERT_NE(marker, nullptr);
    world.marker = marker;
    ASSERT_TRUE(manager->RequestInteractor(0, kInteractorDirect));
    manager->Update(0.0f);
    ASSERT_NE(manager->GetInteractor(0, kInteractorDirect), nullptr);
    ASSERT_NO_FATAL_FAILURE(DrawQueuedCursor());
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("direct-marker-efb"), "direct-marker"));
}

// A wall tool's strip from (2, 2) to (5, 2), 3 high, drawn by the toolkit under the flat white material
// through an unlit shader of vertex colours: a white ribbon of three tiles (scene "cursor-wall-strip").
TEST_F(CursorPicture, AWallStripUnderTheFlatMaterialMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    constexpr u32 kFlatShader = 0x5603;
    mattest::AddFlatShader(kFlatShader);
    const ERShader* shader = EStorableCast<ERShader>(gShaderSet.FindById(kFlatShader));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(obliqueview::OpenBlackFrame());
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    CursorVisuals* visuals = manager->GetCursorVisuals();
    ASSERT_NE(visuals, nullptr);
    CursorVisuals::SetCurrentDevice(device);
    visuals->SetFlatMaterial();
    shader->ApplyPass(device);
    const f32 from[2] = {2.0f, 2.0f}, to[2] = {5.0f, 2.0f};
    visuals->DrawWallStrip(from, to, 3.0f, true);
    GXDrawDone();
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("cursor-wall-strip-efb"), "cursor-wall-strip"));
}

} // namespace cursorpicture_test
