// The create-a-character screen with the real UI host and player running the root movie (the flow-test
// harness; a movie double answers the screen commands as the create-a-character movies will): what the
// movies write reaches the screen through the root dispatcher, screen changes wait for the movie's removal
// notice, the second player's claim-all filter, and the shutdown that ends once the last screen has gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "input/e_controller.h"
#include "ui/base/uidb.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui_flow_harness.h"

namespace cakflow_test {

EControllerAction gActions[] = {{8, kButtonA}, {7, kButtonB}};

class Focus : public CakListener {
public:
    void OnChangeFocus(const CakEventChangeFocus& e) override { views.push_back(e.newFocus); }
    std::vector<s32> views;
};

class CakFlow : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, 2, &problem)) << problem;
        flow.UseDouble("CAK");
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
    }
    void TearDown() override
    {
        screen.reset();
        screens.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
        WithMainHeap::TearDown();
    }
    // A write of the movie, as the player hands it to the host.
    void Write(const char* name, const char* value) { flow.Host()->OnSetMember(name, value); }
    // Frames until the screen shows `id`, at most 5; the screens it showed on the way.
    void Until(s32 id)
    {
        for (int i = 0; i < 5 && screen->currentScreen != id; ++i)
            flow.Frames(1);
    }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    std::unique_ptr<CAKTarget>       screen;
    Focus                            focus;
};

TEST_F(CakFlow, TheMoviesWritesMoveBetweenTheMainScreenAndThePersonality)
{
    UIDB::SetInt("CAK_mode", 0);
    screen = std::make_unique<CAKTarget>(0);
    screen->dispatcher.AddListener(&focus);
    screen->RunAction(4);
    flow.Frames(2);
    ASSERT_EQ(screen->currentScreen, 4);
    Write("CAK_subnav", "0300");
    Write("CAK_nav", "option3");
    EXPECT_EQ(screen->currentScreen, 21);
    Write("CAK_nav", "prev");
    EXPECT_EQ(screen->currentScreen, 21) << "the main screen's movie is still going: the change is dropped";
    flow.Frames(2);
    Write("CAK_nav", "prev");
    EXPECT_EQ(screen->currentScreen, 4) << "the movie sends it again once the main screen has gone";
    // Opening 4 (focus 9, view 21), highlighting option 3 (focus 12), screen 21 (no focus: no event), 4 again.
    EXPECT_EQ(focus.views, (std::vector<s32>{21, 21, 21}));
    const std::vector<std::string>& reads = flow.Reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "CBA_exists"), 2) << "the main screen's movie loaded twice";
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "CPR_exists"), 1);
}

TEST_F(CakFlow, TheSecondPlayersFilterIsPushedAndPoppedAndShutdownWaitsForTheLastScreen)
{
    UIDB::SetInt("CAK_mode", 2);
    UIDB::SetInt("PlayerNumber", 1);
    flow.Host()->filtersEnabled = 1;
    screen = std::make_unique<CAKTarget>(0);
    EXPECT_NE(screen->buttonFilter[1], 0u) << "the second player's controller is the screen's";
    EXPECT_EQ(screen->buttonFilter[0], 0u);
    screen->GoToStartScreen();
    flow.Frames(2);
    ASSERT_EQ(screen->currentScreen, 3);
    screen->BeginShutdown();
    EXPECT_EQ(screen->buttonFilter[1], 0u);
    EXPECT_FALSE(screen->ContinueShutdown()) << "the first call tears down and closes the screen";
    EXPECT_EQ(screen->closingScreen, 3);
    EXPECT_FALSE(screen->ContinueShutdown());
    flow.Frames(2);
    EXPECT_TRUE(screen->ContinueShutdown());
}

} // namespace cakflow_test
