// A player's lot view and the scale triple.
#include <gtest/gtest.h>

#include <cstdint>

#include "camera/lotcamera.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "registry/interactionmenu.h"
#include "registry/playerlotview.h"
#include "registry/scaletriple.h"

namespace playerlotview_test {

using PlayerLotViewTest = heaptest::WithMainHeap;

// The main heap comes from the fixture, so the camera Init makes can be traced to its owner.
// Player 1 is used rather than 0 so that a player number left at zero would fail the checks.
TEST_F(PlayerLotViewTest, InitMakesTheMenuAndAnAlignedCameraForThePlayerAndResetsIt)
{
    PlayerLotView view;
    PlayerLotView::Init(view, 1);
    EXPECT_EQ(view.player, 1u);
    ASSERT_NE(view.menu, nullptr);
    EXPECT_EQ(view.menu->GetPlayer(), 1u);
    ASSERT_NE(view.camera, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(view.camera) % 16, 0u);
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(view.camera), EHeap::GetMainHeap());
    EXPECT_EQ(view.camera->GetPlayer(), 1);
    EXPECT_EQ(view.camera->GetControlMode(), 1) << "reset: direct control";
    EXPECT_EQ(view.camera->GetPreviousControlMode(), 1);
    // Init also enters the camera in the static table under its own player's slot and leaves slot
    // 0 empty.
    EXPECT_EQ(LotCamera::ForPlayer(1), view.camera);
    EXPECT_EQ(LotCamera::ForPlayer(0), nullptr);
    LotCamera::sPlayerCameras[1] = nullptr;   // the heap goes with the test
}

// Init is called twice on one view with different players. The view's player number and the camera
// table follow the second call, while the menu and camera objects are reused and still report
// player 0.
TEST_F(PlayerLotViewTest, ASecondInitKeepsWhatTheViewHasAndResetsTheCameraAgain)
{
    PlayerLotView view;
    PlayerLotView::Init(view, 0);
    InteractionMenu* menu = view.menu;
    LotCamera* camera = view.camera;
    // Mode 0 differs from the mode a reset gives, so reading 1 after the second Init proves the
    // reset ran again.
    camera->SetControlMode(0);
    ASSERT_EQ(camera->GetControlMode(), 0);

    PlayerLotView::Init(view, 1);
    EXPECT_EQ(view.player, 1u);
    EXPECT_EQ(view.menu, menu);
    EXPECT_EQ(view.camera, camera);
    EXPECT_EQ(view.menu->GetPlayer(), 0u) << "the kept menu stays its first player's";
    EXPECT_EQ(view.camera->GetControlMode(), 1) << "reset again";
    EXPECT_EQ(view.camera->GetPreviousControlMode(), 1);
    EXPECT_EQ(view.camera->GetPlayer(), 0) << "the kept camera stays its first player's";
    EXPECT_EQ(LotCamera::ForPlayer(1), camera);
    // The one camera was entered for player 0 and then for player 1, so both static slots are
    // cleared before its heap goes.
    LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
}

// The record is shared, so these starting values hold only while nothing has written to it earlier
// in the process. Comparing the pointers shows that a second call makes no new record.
TEST(ScaleTriple, StartsAtOneOneThreeAndTheAccessorGivesTheOneRecord)
{
    ScaleTriple* triple = GetScaleTriple();
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->x, 1.0f);
    EXPECT_EQ(triple->y, 1.0f);
    EXPECT_EQ(triple->z, 3.0f);
    EXPECT_EQ(GetScaleTriple(), triple);
}

} // namespace playerlotview_test
