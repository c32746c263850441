// What the character code reads of the create-a-character screen's stand-in: the genetics arrangement, the
// mirror and the shown previews by focus, and the marker its sub-screens draw over a person.
#include <gtest/gtest.h>

#include "../../support/recording_render_device.h"
#include "heap_test_support.h"
#include "marker/beaconmodel.h"
#include "resource/e_resourcesets.h"
#include "stubs/jobs_caktarget_stub.h"

namespace {

// The shown previews are a bit mask. On screens 0 and 5 the mask is the bit of the current
// preview, so preview 2 gives 0x4 and preview 3 gives 0x8; on screen 3 all four bits are set
// whatever the preview. No row has both the genetics arrangement and the mirror, and on screen 3
// there is neither.
TEST(CakScreenAnswers, TheFocusDecidesTheGeneticsArrangementTheMirrorAndTheShownPreviews)
{
    struct Case {
        s32  screen, control;
        u32  preview;
        bool genetics, mirror;
        u32  shown;
    };
    const Case cases[] = {
        {0, 2, 0, true, false, 0x1},  {0, 8, 2, true, false, 0x4},  {0, 9, 1, false, true, 0x2},
        {0, 1, 3, false, true, 0x8},  {3, 5, 1, false, false, 0xF}, {3, 9, 0, false, false, 0xF},
        {5, 5, 0, false, false, 0x1}, {5, 0, 0, false, true, 0x1},
    };
    for (const Case& c : cases) {
        CAKTarget screen(0);
        screen.SetFocus(c.screen, c.control);
        screen.currentPreview = c.preview;
        EXPECT_EQ(screen.IsGeneticsArrangement(), c.genetics) << c.screen << "/" << c.control;
        EXPECT_EQ(screen.IsMirrorShown(), c.mirror) << c.screen << "/" << c.control;
        EXPECT_EQ(screen.GetShownPreviews(), c.shown) << c.screen << "/" << c.control;
    }
}

TEST(CakScreenAnswers, TheMarkerIsMadeAtItsFirstDrawSpinningAtThePlaceGiven)
{
    heaptest::GiveMainHeap();
    gModelSet.Init("models");
    {
        // The inner block makes the screen, and with it the marker, go before the models set is
        // purged and shut down.
        CAKTarget screen(0);
        EXPECT_EQ(screen.GetMarker(), nullptr) << "nothing is asked of the models set at construction";
        RecordingRenderDevice device;
        const f32 place[3] = {1.0f, 2.0f, 3.0f};
        screen.DrawMarker(&device, place);
        // The first draw both makes the marker and places it, so the position given to that very
        // call must already be in it.
        ASSERT_NE(screen.GetMarker(), nullptr);
        EXPECT_EQ(screen.GetMarker()->GetModelId(), CAKTarget::kMarkerModel);
        EXPECT_EQ(screen.GetMarker()->spinEnabled, 1u);
        EXPECT_EQ(screen.GetMarker()->position[2], 3.0f);
    }
    gModelSet.PurgeAll();
    gModelSet.Shutdown();
}

} // namespace
