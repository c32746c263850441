// The stand-ins of the screens and HUD parts the cursor tools report to, held to the rules the tools rely on:
// the build panel's prices and funds, the action menu's permission and the
// HUD's picture slots.
#include <gtest/gtest.h>

#include "stubs/intr_panels_stub.h"

namespace tooldoubles_test {

TEST(BuildPanelDouble, SelectionsAreShownCommitsPaidAndLeavingOrFinishingSwitchesTheTool)
{
    BuildPanelListener panel;
    panel.prices = {{3, 10}, {4, 25}};
    panel.selectedPattern = 3;
    panel.funds = 1000;
    InteractorEnterParams params(5, 0, &panel, &BuildPanelListener::Receive);

    struct Case {
        const char* name;
        bool erasing;
        s32 kind;
        s32 amount;
        std::vector<InteractorUtil::CountedId> counts;
        s32 shown, funds;
        u32 switches;
    };
    const Case cases[] = {
        {"a selection of 6 tiles of pattern 3", false, InteractorEvent::kSelection, 6, {}, 60, 1000, 0},
        {"a commit of 6 tiles", false, InteractorEvent::kCommit, 6, {}, 60, 940, 0},
        {"erasing prices the counted patterns", true, InteractorEvent::kSelection, 5, {{3, 2}, {4, 3}}, 95, 940, 0},
        {"erasing commits them", true, InteractorEvent::kCommit, 5, {{3, 2}, {4, 3}}, 95, 845, 0},
        {"erasing with an empty list: amount x unit price", true, InteractorEvent::kCommit, 2, {}, 95, 825, 0},
        {"leave", false, InteractorEvent::kLeave, 0, {}, 95, 825, 1},
        {"finish", false, InteractorEvent::kFinish, 0, {}, 95, 825, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.erasing = c.erasing;
        BuildToolEvent event(c.kind, 0);
        event.amount = c.amount;
        event.counts = c.counts;
        params.listener(params.user, &event);
        EXPECT_EQ(panel.shownPrice, c.shown);
        EXPECT_EQ(panel.funds, c.funds);
        EXPECT_EQ(panel.toolSwitches, c.switches);
    }
    InteractorEvent notBuild(InteractorEvent::kCommit, 0);
    BuildPanelListener::Receive(&panel, &notBuild);
    EXPECT_EQ(panel.funds, 825) << "an event without the build tail is not priced";
    EXPECT_EQ(panel.kinds.size(), 7u);
}

}  // namespace tooldoubles_test
