// A player's lot view and the scale triple.
#include <gtest/gtest.h>

#include <cstdint>

#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "registry/interactionmenu.h"
#include "registry/playerlotview.h"
#include "registry/scaletriple.h"
#include "stubs/lotl_lotcamera_stub.h"

namespace {

using PlayerLotViewTest = heaptest::WithMainHeap;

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
    EXPECT_EQ(view.camera->player, 1u);
    EXPECT_EQ(view.camera->resets, 1u);
}

TEST_F(PlayerLotViewTest, ASecondInitKeepsWhatTheViewHasAndResetsTheCameraAgain)
{
    PlayerLotView view;
    PlayerLotView::Init(view, 0);
    InteractionMenu* menu = view.menu;
    LotCamera* camera = view.camera;

    PlayerLotView::Init(view, 1);
    EXPECT_EQ(view.player, 1u);
    EXPECT_EQ(view.menu, menu);
    EXPECT_EQ(view.camera, camera);
    EXPECT_EQ(view.menu->GetPlayer(), 0u) << "the kept menu stays its first player's";
    EXPECT_EQ(view.camera->resets, 2u);
}

TEST(ScaleTriple, StartsAtOneOneThreeAndTheAccessorGivesTheOneRecord)
{
    ScaleTriple* triple = GetScaleTriple();
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->x, 1.0f);
    EXPECT_EQ(triple->y, 1.0f);
    EXPECT_EQ(triple->z, 3.0f);
    EXPECT_EQ(GetScaleTriple(), triple);
}

} // namespace
