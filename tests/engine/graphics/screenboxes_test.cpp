// The renderer's screen-box list: boxes added, then drawn as the device's mosaic commands (read back from the
// recorded list with the byte order named), the list emptied, a full list refusing more.
#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_screenboxes.h"
#include "heap_test_support.h"
#include "renderlist_reading.h"

namespace screenboxes_test {

using namespace ERenderCmd;

// Checks the box list by filling it, drawing it into a recorded command list and reading that list
// back. The fixture needs the main heap and a live gRenderer, because the recorded list is deleted
// through the renderer. Recording has a fixed order: BeginList, Draw, EndList, then TakeList,
// which hands the finished list to the test.
class ScreenBoxesTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        // sPlayList is static and outlives a single test, so it is cleared to start each one from
        // the same state.
        ERenderer::sPlayList = nullptr;
    }
};

TEST_F(ScreenBoxesTest, EachBoxBecomesOneMosaicCommandInOrderAndTheListEmpties)
{
    EScreenBoxList boxes;
    const f32 a0[2] = {0.1f, 0.2f}, a1[2] = {0.3f, 0.4f};
    const f32 b0[2] = {0.5f, 0.55f}, b1[2] = {0.6f, 0.7f};
    ASSERT_TRUE(boxes.Add(a0, a1, -0.25f, 0));
    ASSERT_TRUE(boxes.Add(b0, b1, -0.5f, 1));
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.At(1).mode, 1u);

    ERenderDevice device;
    device.BeginList(1);
    boxes.Draw(&device);
    device.EndList();
    ERenderList* list = device.TakeList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    // A row is the first corner, the second corner and the third argument of Add; the mode is
    // checked on the box itself above.
    const std::vector<std::vector<f32>> expected = {{0.1f, 0.2f, 0.3f, 0.4f, -0.25f}, {0.5f, 0.55f, 0.6f, 0.7f, -0.5f}};
    EXPECT_EQ(listread::Mosaics(list), expected);
    gRenderer->DeleteList(list);
}

TEST_F(ScreenBoxesTest, AFullListRefusesMoreAndDrawingWithoutADeviceEmptiesIt)
{
    EScreenBoxList boxes;
    const f32 c0[2] = {0.0f, 0.0f}, c1[2] = {0.1f, 0.1f};
    for (u32 i = 0; i < EScreenBoxList::kCapacity; ++i)
        ASSERT_TRUE(boxes.Add(c0, c1, -0.1f, 0));
    EXPECT_FALSE(boxes.Add(c0, c1, -0.1f, 0));
    EXPECT_EQ(boxes.Count(), EScreenBoxList::kCapacity);
    boxes.Draw(nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace screenboxes_test
