// The panels through the real HUD and the sample disc's movies in the flow-test harness: the root movie loads
// the HUD's movie, whose panel containers ask for the panels; the mode panel shows and hides through tweens
// whose callbacks the root movie writes back, and the relationship notice plays its clip to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../hud/hud_flow_fixture.h"

namespace panels_flow_test {

EControllerAction gActions[] = {{6, kButtonB}, {9, kButtonX}, {5, kButtonA}};

class PanelsFlowTest : public hud_fixture::HudFlowWorld {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        StartWorld(gActions, sizeof(gActions) / sizeof(gActions[0]));
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_hud", &problem)) << problem;
    }
    void TearDown() override
    {
        hud.reset();
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        MODTarget::ResetSharedMoney();
        HudFlowWorld::TearDown();
    }
    // Runs frames until the movie has written `name`, at most `limit`; the frames it took, 0 when it never did.
    u32 FramesUntilWritten(const char* name, u32 limit)
    {
        for (u32 i = 1; i <= limit; ++i) {
            flow.Frames(1);
            const std::vector<uiflow::Write> writes = flow.TakeWrites();
            if (std::any_of(writes.begin(), writes.end(), [&](const uiflow::Write& w) { return w.name == name; }))
                return i;
        }
        return 0;
    }

};

TEST_F(PanelsFlowTest, TheHudMoviesContainersLoadThePanelsAndTheModePanelShowsAndHides)
{
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    MODTarget& mode = *host.GetModePanel(0);
    // The root movie loads the HUD's movie; its containers ask for their panels, and the shown mode panel's
    // tween comes back as its callback.
    ASSERT_NE(FramesUntilWritten("0MOD_show_callback", 120), 0u);
    EXPECT_TRUE(mode.IsLoaded());
    EXPECT_TRUE(host.GetMotivesPanel(0)->IsLoaded());
    EXPECT_TRUE(host.GetNotice(0)->IsLoaded());
    EXPECT_TRUE(mode.IsShown());
    // Leaving live play's HUD hides it: the hide tween's callback comes back and the panel is hidden.
    gGameFlowFlags.liveModeHud = 0;
    ASSERT_NE(FramesUntilWritten("0MOD_hide_callback", 30), 0u);
    EXPECT_FALSE(mode.IsShown());
}

TEST_F(PanelsFlowTest, TheNoticesClipPlaysToItsEndAndTheNoticeHides)
{
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    INTTarget& notice = *host.GetNotice(0);
    ASSERT_NE(FramesUntilWritten("0MOD_show_callback", 120), 0u);
    Person person;
    person.SetPersonData(Person::kFieldSocialPartner, 2);
    gTheGameRegistry.SetPlayerSelection(0, &person);
    host.ShowRelationshipChange(0, 5, 40);
    // Shown once the host's step finds the person engaged; the show tween's callback plays "a0", whose end
    // the clip writes four frames on.
    ASSERT_NE(FramesUntilWritten("0INT_show_callback", 30), 0u);
    EXPECT_TRUE(notice.IsShown());
    EXPECT_TRUE(notice.IsAnimationRunning());
    ASSERT_NE(FramesUntilWritten("0INT_anim_end", 30), 0u);
    EXPECT_FALSE(notice.IsAnimationRunning());
    person.SetPersonData(Person::kFieldSocialPartner, 0);
    ASSERT_NE(FramesUntilWritten("0INT_hide_callback", 30), 0u);
    EXPECT_FALSE(notice.IsShown());
    EXPECT_FALSE(notice.HasData());
}

} // namespace panels_flow_test
