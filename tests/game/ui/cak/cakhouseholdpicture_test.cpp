// A picture of the household screen's picking marker: the household of one member in slot 3, whose preview
// stands at (4, 2, 0) with no pose to ask (so the point above its head is its place raised by 2.0), picked;
// the marker model is the lit box the test enters under the marker's id (0.4 x 0.4 x 0.5, standing on its
// origin), drawn by the screen into the console frame device through the lit shader, unturned (the frame
// time is 0), under the household's marker light of the first player. The frame is compared with the
// picture the generator computes from the same numbers (tools/reference_household_marker.py, scene
// "household-marker"); a failing comparison writes actual, reference and difference pictures.
#include <gtest/gtest.h>

#include "cak_fixture.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "lit_model_sets.h"
#include "marker/beaconmodel.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "threads/e_frameclock.h"
#include "ui/cak/caksubscreens.h"

namespace caktest {

constexpr u32 kLitShader = 0x5600;
constexpr f32 kLow[3] = {-0.2f, -0.2f, 0.0f}, kHigh[3] = {0.2f, 0.2f, 0.5f};

class CakHouseholdPicture : public CakTest {
protected:
    void SetUp() override
    {
        CakTest::SetUp();
        // The sets of one small model: far less memory than the lit sets' usual share, which this program's
        // other cases have taken by now.
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap()})
            heaptest::GiveHeap(heap, 1u << 20);
        gModelSet.Init("models");
        gShaderSet.Init("shaders");
        obliqueview::AddLitShader(kLitShader);
        ASSERT_NE(litmodels::AddLitBox(CakSubScreen::kMarkerModel, kLitShader, kLow, kHigh, modeltest::kAllFaces, true),
                  nullptr);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_TRUE(obliqueview::OpenBlackFrame());
        savedFrameTime = EFrameClock::sFrameTime;
    }
    void TearDown() override
    {
        EFrameClock::sFrameTime = savedFrameTime;
        screen.reset();
        SubRasterEnable(false);
        litmodels::CloseSets();
        CakTest::TearDown();
    }
    f32 savedFrameTime = 0.0f;
};

TEST_F(CakHouseholdPicture, ThePickingMarkerAboveSlotThreeMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    shell.record.slots[3].used = 1;
    CAKTarget& cak = Make(3);
    ASSERT_EQ(cak.flags & 0xF, 0x8u);
    cak.previews[3].position[0] = 4.0f;
    cak.previews[3].position[1] = 2.0f;
    cak.previews[3].position[2] = 0.0f;
    cak.roommate->BeginPick();
    ASSERT_EQ(cak.roommate->selectedSlot, 3);
    EFrameClock::sFrameTime = 0.0f;

    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    cak.roommate->Render(device);
    GXDrawDone();

    ASSERT_NE(cak.roommate->marker, nullptr);
    EXPECT_EQ(cak.roommate->marker->draws, 1u) << "the model was there to draw";
    EXPECT_FLOAT_EQ(cak.roommate->marker->height, 0.62f) << "the generator's marker height";
    EXPECT_FLOAT_EQ(cak.roommate->marker->position[2], 2.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("household-marker-efb"), "household-marker"));
}

} // namespace caktest
