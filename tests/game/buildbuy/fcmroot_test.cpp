// The fire-code meter through the sample disc's root movie: the real UI host and player run the root movie
// (tools/sample_disc/movies/q7x_root.txt), which loads the meter's movie (q7x_fcm.txt) on "_level12" when the
// meter's screen opens; the meter's show and its fill tween reach the root's "cmdProc", whose reflow sizes the
// bar (its height), places it and the cap and fades the fire, as the running game shows them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Jot.h"
#include "buildbuy/fcmtarget.h"
#include "buildbuy_fixture.h"
#include "heap_test_support.h"
#include "lot/houserating.h"
#include "registry/gameregistry.h"
#include "simulator/world/lotflowstate.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui_flow_harness.h"

namespace fcmroot_test {

class FCMThroughTheRootMovie : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(flow.Start(&problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_fcm", &problem)) << problem;
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        gLotFlowState.rating = &rating;
        gGameRegistry = &gTheGameRegistry;
    }
    void TearDown() override
    {
        meter.reset();
        screens.reset();
        gLotFlowState.rating = nullptr;
        UIDB::Destroy();
        flow.Stop();
        WithMainHeap::TearDown();
    }
    void SetUsage(f32 usage) { buildbuy_fixture::SetFireCodeUsage(rating, usage); }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    HouseRating                      rating;
    std::unique_ptr<FCMTarget>       meter;
};

TEST_F(FCMThroughTheRootMovie, TheShowAndTheFillSizeTheBarInTheMeterMovie)
{
    const std::string bar = "_level12.0FCM.FCM_fullbar";
    SetUsage(0.625f);
    meter = std::make_unique<FCMTarget>();
    flow.Frames(4);   // the root loads the meter's movie and asks whether the meter exists
    ASSERT_NE(JotGetLevel(12), nullptr) << "the meter's movie is loaded";
    const std::string before = uiflow::Property(bar + "._height");
    ASSERT_NE(before, "");
    ASSERT_NE(before, "103") << "the movie's own bar is not already the height the show sends";
    meter->Show();
    flow.Frames(2);
    EXPECT_EQ(uiflow::Property("_level12.0FCM._visible"), "true");
    EXPECT_EQ(uiflow::Property(bar + "._height"), "103");
    EXPECT_EQ(uiflow::Property(bar + "._y"), "275");
    EXPECT_EQ(uiflow::Property("_level12.0FCM.FCM_cap._y"), "224");
    EXPECT_EQ(uiflow::Property("_level12.0FCM.FCM_fire._alpha"), "0");
    // Slid in; a use of a quarter takes the bar down to 41 units (the root takes a tween's end state at once).
    for (u32 frame = 0; frame < 4; ++frame) {
        meter->Update();
        flow.Frames(1);
    }
    ASSERT_EQ(meter->IsVisible(), 1u);
    SetUsage(0.25f);
    meter->UpdateFill();   // the build and buy HUD's update asks the meter to follow the use
    flow.Frames(2);
    EXPECT_EQ(uiflow::Property(bar + "._height"), "41");
    EXPECT_EQ(uiflow::Property(bar + "._y"), "306");
    EXPECT_EQ(uiflow::Property("_level12.0FCM.FCM_cap._y"), "286");
}

} // namespace fcmroot_test
