// The registry and the lot cameras: the players' lot views it sets up and frees, the people's view heading
// read from the shared camera yaw, and what its camera world answers of the settings and the rooms.
#include <gtest/gtest.h>

#include <cstdint>

#include "camera/cameradirectoreffects.h"
#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "registry/registrycameraworld.h"
#include "registry/settingsblock.h"
#include "registry_fixture.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "simulator/navigation/roommanager.h"
#include "camera/cameradirector.h"
#include "simulator/people/registryview.h"

namespace registrytest {
namespace registrycameraworld_test {

// Runs a started registry over an empty quick data archive and reaches its camera world through
// the static LotCameraWorld pointer. The registry belongs to the base fixture, whose TearDown
// shuts it down if a test has not already reset it.
class RegistryCameraTest : public RegistryFixture {
protected:
    void TearDown() override
    {
        // The heading reader is static and would outlive the test, so it is removed before the
        // base fixture takes the registry down.
        RegistryView::SetHeadingReader(nullptr);
        RegistryFixture::TearDown();
    }

    // The order matters: the loader must be running on the disc before Init, and Init comes before
    // Start. The reference returned is to the fixture's registry and dangles once a test calls
    // registry.reset().
    GameRegistry& Started()
    {
        PutDisc();
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        registry->Start();
        return *registry;
    }

    // Gives null when the installed world is not the registry's, so tests assert on it before use.
    static RegistryCameraWorld* World() { return dynamic_cast<RegistryCameraWorld*>(LotCameraWorld::Get()); }
};

// Follows the views through set-up, a repeated set-up, shutdown and release. The camera pointers
// are kept in a local array so that later steps can be compared with the first set-up.
TEST_F(RegistryCameraTest, ThePlayersSetUpMakesEachPlayersCameraOnceAndReleaseFreesThem)
{
    GameRegistry& r = Started();
    EXPECT_EQ(LotCamera::ForPlayer(0), nullptr) << "no camera before the players' set-up";
    r.SetUpPlayerLotViews();
    LotCamera* cameras[2] = {};
    for (s32 player : {0, 1}) {
        const PlayerLotView& view = r.GetPlayerLotView(player);
        cameras[player] = view.camera;
        ASSERT_NE(view.camera, nullptr) << player;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(view.camera) % 16, 0u);
        EXPECT_EQ(view.camera->GetPlayer(), player);
        EXPECT_EQ(LotCamera::ForPlayer(player), view.camera);
        ASSERT_NE(view.menu, nullptr);
        EXPECT_EQ(view.menu->GetPlayer(), u32(player));
    }
    EXPECT_NE(cameras[0], cameras[1]);

    // A second set-up (another lot) keeps the cameras and resets their control.
    cameras[0]->SetControlMode(0);
    ASSERT_EQ(cameras[0]->GetControlMode(), 0);
    r.SetUpPlayerLotViews();
    EXPECT_EQ(r.GetPlayerLotView(0).camera, cameras[0]);
    EXPECT_EQ(r.GetPlayerLotView(1).camera, cameras[1]);
    EXPECT_EQ(cameras[0]->GetControlMode(), 1);

    // A shutdown keeps the views (they live as long as the game); releasing them frees both, and nothing
    // answers the freed cameras any more.
    LotCameraPair::Instance()->Set(0, cameras[0]);
    LotCameraPair::Instance()->Set(1, cameras[1]);
    r.Shutdown();
    EXPECT_EQ(LotCamera::ForPlayer(0), cameras[0]);
    // The release comes after Shutdown but before the registry is destroyed, since the views are
    // reached through it.
    r.ReleasePlayerLotViews();
    EXPECT_EQ(r.GetPlayerLotView(0).camera, nullptr);
    EXPECT_EQ(r.GetPlayerLotView(1).menu, nullptr);
    // Resetting here keeps TearDown from calling Shutdown a second time. The checks below use only
    // static lookups, because r is no longer valid.
    registry.reset();
    for (s32 player : {0, 1}) {
        EXPECT_EQ(LotCamera::ForPlayer(player), nullptr) << player;
        EXPECT_EQ(LotCameraPair::Instance()->Get(player), nullptr) << player;
    }
}

TEST_F(RegistryCameraTest, ThePeoplesViewHeadingIsTheSharedCameraYawWhileTheRegistryRuns)
{
    // A reader giving 33 is installed first, so the 271.5 read below shows that the registry put
    // its own reader in its place.
    RegistryView::SetHeadingReader([] { return 33.0f; });
    GameRegistry& r = Started();
    ASSERT_NE(World(), nullptr);
    World()->SetSharedCameraYaw(271.5f);
    EXPECT_EQ(RegistryView::GetViewHeading(), 271.5f);

    // Camera 0's update through the pair writes its target yaw as the shared yaw.
    r.SetUpPlayerLotViews();
    LotCamera* camera = LotCamera::ForPlayer(0);
    ASSERT_NE(camera, nullptr);
    camera->ResetView(LotCamera::kNoYaw);
    // The target is copied, changed in its yaw alone and set back, so the rest of the view stays
    // as ResetView left it.
    LotCamera::Block target = camera->GetTarget();
    target.yaw = 123.0f;
    camera->SetTargetBlock(target);
    LotCameraPair::Instance()->Set(0, camera);
    LotCameraPair::Instance()->Update();
    // The first check ties the heading to the camera's own target after the update; the second
    // shows that the update left that target at 123.
    EXPECT_NEAR(RegistryView::GetViewHeading(), camera->GetTarget().yaw, 1e-4f);
    EXPECT_NEAR(RegistryView::GetViewHeading(), 123.0f, 1e-3f) << "no stick input turns the camera";

    r.ReleasePlayerLotViews();
    r.Shutdown();
    registry.reset();
    // The result is 0 and not 33: the reader that was installed before the registry is not put
    // back.
    EXPECT_EQ(RegistryView::GetViewHeading(), 0.0f) << "without a running registry the heading is 0";
}

// The end of the camera's zoom transition fades the close-up blur of that player's director.
TEST_F(RegistryCameraTest, TheCloseUpBlurFadesOutThroughThePlayersDirector)
{
    GameRegistry& r = Started();
    ASSERT_NE(World(), nullptr);
    for (s32 player : {0, 1}) {
        CameraDirector* director = r.GetCameraDirector(player);
        ASSERT_NE(director, nullptr);
        EMotionBlurEffect* blur = director->GetEffects()->GetFirst();
        ShowCloseUpEffect(director->GetEffects());
        // One update of zero length is enough to bring the blur to kOn, so the fade out below
        // starts from a fully shown effect.
        blur->Update(nullptr, 0.0f);
        ASSERT_EQ(blur->state, EEffectObject::kOn);
        World()->FadeOutCloseUpEffect(player);
        EXPECT_EQ(blur->state, EEffectObject::kFadingOut) << player;
        EXPECT_EQ(blur->fadeOutTime, 0.3f) << player;
    }
}

// The end of each level draw steps the third effect of the drawing view's director.
TEST_F(RegistryCameraTest, EachLevelDrawStepsTheDrawingViewsDirectorsThirdEffect)
{
    GameRegistry& r = Started();
    // The level draw reaches the directors through this static hook, which the test calls directly
    // instead of drawing a level.
    ASSERT_NE(ERLevel::sUpdateDirectorEffect, nullptr);
    for (s32 view : {0, 1}) {
        EEffectObject* third = r.GetCameraDirector(view)->GetEffects()->GetThird();
        // With a fade-in time of 0, a single step of 0 seconds completes the fade. The move from
        // kFadingIn to kOn therefore shows that the hook stepped this effect.
        third->fadeInTime = 0.0f;
        third->SetVisible(true);
        ASSERT_EQ(third->state, EEffectObject::kFadingIn);
        // The hook is given no view or player; it picks the director by the active view, which
        // must be set before the call.
        EInstance::SetActiveView(view);
        ERLevel::sUpdateDirectorEffect(nullptr, 0.0f);
        EXPECT_EQ(third->state, EEffectObject::kOn) << view;
    }
    // The active view is static, so it is put back to 0 for later tests.
    EInstance::SetActiveView(0);
}

// Each setting governs one value of InvertTurn's second argument. With rotation 1 and second 0,
// InvertTurn(player, false) is true and InvertTurn(player, true) is false, the same for both
// players.
TEST_F(RegistryCameraTest, TheInvertOptionsComeFromTheSettingsOneForEachKindOfControl)
{
    GameRegistry& r = Started();
    SettingsBlock* settings = r.GetSettingsBlock();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(World(), nullptr);
    struct Case {
        u32  rotation, second;
        bool cursor, direct;
    } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        settings->SetInvertCameraRotation(c.rotation);
        settings->SetInvertSecondCamera(c.second);
        for (s32 player : {0, 1}) {
            EXPECT_EQ(World()->InvertTurn(player, false), c.cursor) << c.rotation << c.second;
            EXPECT_EQ(World()->InvertTurn(player, true), c.direct) << c.rotation << c.second;
        }
    }
}

TEST_F(RegistryCameraTest, TheRoomUnderATileComesFromTheRoomManagerAndNoLotFlagsNoCutaway)
{
    Started();
    ASSERT_NE(World(), nullptr);
    ASSERT_NE(gRoomManager, nullptr) << "the simulator's start made the room manager";
    // RoomAt takes no level, and it finds the room set here on level 1. Asking for (4, 3)
    // afterwards would catch swapped coordinates, as only (3, 4) was given room 7.
    gRoomManager->SetRoomId(TileLocation(3, 4, 1), 7);
    EXPECT_EQ(World()->RoomAt(3, 4), 7) << "a room without a room record is its own merged room";
    EXPECT_EQ(World()->RoomAt(4, 3), 0) << "the outdoors";
    EXPECT_EQ(World()->RoomAt(500, 500), 0) << "off the grid";
    EXPECT_FALSE(World()->RoomCutawayFlagged(7, 0)) << "no lot level, no walls";
    // The manager is destroyed while the registry still runs, so the same tile that gave 7 now
    // gives kNoRoom.
    DestroyRoomManager();
    EXPECT_EQ(World()->RoomAt(3, 4), LotCamera::kNoRoom) << "without a room manager";
}

} // namespace registrytest

} // namespace registrycameraworld_test
