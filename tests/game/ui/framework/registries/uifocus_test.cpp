// The pad's directions move the focus between the grid-named spots of the sample disc's root movie, and its
// key listener reads each key's code and controller, through the real UI host, controller translation and
// player (the flow-test harness).
#include <gtest/gtest.h>

#include <string>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotNativeHash.h"
#include "heap_test_support.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "ui_flow_harness.h"

namespace uifocus_test {

EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

class FocusFlowTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, sizeof(gActions) / sizeof(gActions[0]), &problem)) << problem;
        uiflow::AllowDirections();
    }
    void TearDown() override
    {
        uiflow::StopWithPads(flow);
    }

    static std::string FocusName()
    {
        JotCIH* focus = JotGetPlayerObject() ? JotGetPlayerObject()->Focus() : nullptr;
        return focus ? focus->Name().c_str() : "";
    }
    static std::string RootVariable(const char* name) { return uiflow::RootVariable(name); }

    uiflow::Harness flow;
};

TEST_F(FocusFlowTest, ThePadsDirectionsMoveTheFocusBetweenTheRootMoviesSpots)
{
    EXPECT_EQ(FocusName(), "");
    struct Step {
        u16         buttons;
        const char* focus;
        const char* moves;   // the spots' roll-over count
    };
    const Step steps[] = {
        // The first direction gives the first spot the focus, then moves right to its neighbour.
        {PAD_BUTTON_RIGHT, "menu_1_0", "2"},
        {PAD_BUTTON_LEFT, "menu_0_0", "3"},
        {PAD_BUTTON_LEFT, "menu_0_0", "3"},   // nothing further left: the focus stays
        {PAD_BUTTON_DOWN, "menu_0_0", "3"},   // nor below
        {PAD_BUTTON_RIGHT, "menu_1_0", "4"},
    };
    for (const Step& step : steps) {
        const u32 f = flow.Frame();
        flow.Run({{f + 1, 0, step.buttons}, {f + 2, 0, 0}}, 2);
        EXPECT_EQ(FocusName(), step.focus) << step.buttons;
        EXPECT_EQ(RootVariable("focusMoves"), step.moves) << step.buttons;
    }
    // The spots write nothing to the game: its only write is the ready signal of the movie's load.
    EXPECT_EQ(flow.TakeWrites(), (std::vector<uiflow::Write>{{0, "q7x_root_ready", "1"}}));
}

TEST_F(FocusFlowTest, TheKeyListenerReadsEachKeysCodeAndController)
{
    struct Press {
        s32         port;
        u16         buttons;
        const char* key;
        const char* controller;
    };
    const Press presses[] = {
        {0, PAD_BUTTON_A, "300", "0"},
        {1, PAD_BUTTON_B, "301", "1"},      // the second controller arrives as source 3
        {1, PAD_BUTTON_RIGHT, "39", "1"},   // a direction reads as its key code
        {0, PAD_BUTTON_UP, "38", "0"},
    };
    for (const Press& press : presses) {
        const u32 f = flow.Frame();
        flow.Run({{f + 1, press.port, press.buttons}, {f + 2, press.port, 0}}, 2);
        EXPECT_EQ(RootVariable("lastKey"), press.key) << press.port << " " << press.buttons;
        EXPECT_EQ(RootVariable("lastController"), press.controller) << press.port << " " << press.buttons;
    }
}

} // namespace uifocus_test
