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

// B, X and A, and the d-pad both as the movies' directions (actions 1 to 4: up, down, left, right) and as the
// 2D HUD's claims (42 to 45), as the game's table maps them.
EControllerAction gActions[] = {{6, kButtonB},       {9, kButtonX},          {5, kButtonA},
                                {1, kButtonPadUp},   {2, kButtonPadDown},    {3, kButtonPadLeft},
                                {4, kButtonPadRight}, {42, kButtonPadUp},    {43, kButtonPadDown},
                                {44, kButtonPadLeft}, {45, kButtonPadRight}};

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
        JotControllerKeys::Hooks() = JotControllerKeys::Conditions{};
        gTheGameRegistry.SetPlayerSelection(1, nullptr);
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
            written.insert(written.end(), writes.begin(), writes.end());
            if (std::any_of(writes.begin(), writes.end(), [&](const uiflow::Write& w) { return w.name == name; }))
                return i;
        }
        return 0;
    }
    bool Wrote(const std::string& name, const std::string& value) const
    {
        return std::any_of(written.begin(), written.end(),
                           [&](const uiflow::Write& w) { return w.name == name && w.value == value; });
    }
    // The "cmdProc" calls so far whose arguments hold `text`.
    size_t CommandsWith(const std::vector<uiflow::Call>& calls, const std::string& text) const
    {
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const uiflow::Call& c) {
            return c.function == "cmdProc" &&
                   std::any_of(c.args.begin(), c.args.end(), [&](const std::string& a) { return a.find(text) != std::string::npos; });
        }));
    }

    std::vector<uiflow::Write> written;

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

// Two players: the pads' d-pad left reaches the HUD's movie as a key of the pad's player, which the movie's key
// listener writes as that player's "H2D_DPAD_LEFT"; the 2D HUD opens the player's motives view, whose panel
// shows (player 1's at x 320) with the selected person's bars snapped to their level and the mood on the mode
// panel's meter.
TEST_F(PanelsFlowTest, EachPadsDpadLeftOpensItsPlayersMotivesPanelThroughTheHudMovie)
{
    uiflow::AllowDirections();
    gGameFlowFlags.twoPlayer = 1;
    flow.Host()->filtersEnabled = 1;   // as live mode turns them on
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    ASSERT_NE(FramesUntilWritten("1MOD_show_callback", 120), 0u);
    ASSERT_TRUE(host.GetMotivesPanel(0)->IsLoaded());
    ASSERT_TRUE(host.GetMotivesPanel(1)->IsLoaded());
    // Every motive at 30 (level 6, the steady frame 28) and the mood at 24 (6.2 on the meter, segment 10).
    Person people[2];
    for (s32 p = 0; p < 2; ++p) {
        for (u32 motive : {5u, 6u, 7u, 8u, 9u, 13u, 14u, 15u})
            people[p].SetMotive(motive, 30.0f);
        people[p].SetMotive(3, 24.0f);
        gTheGameRegistry.SetPlayerSelection(p, &people[p]);
    }
    flow.TakeCalls();
    const u32 f = flow.Frame();
    flow.Run({{f + 1, 0, PAD_BUTTON_LEFT}, {f + 1, 1, PAD_BUTTON_LEFT}, {f + 3, 0, 0}, {f + 3, 1, 0}}, 3);
    written = flow.TakeWrites();
    EXPECT_TRUE(Wrote("0H2D_DPAD_LEFT", "0"));
    EXPECT_TRUE(Wrote("1H2D_DPAD_LEFT", "1"));
    // The root movie applies the show tweens and writes their callbacks back.
    for (const char* callback : {"0MOT_show_callback", "1MOT_show_callback"}) {
        if (!Wrote(callback, "1")) {
            ASSERT_NE(FramesUntilWritten(callback, 60), 0u) << callback;
        }
    }
    EXPECT_TRUE(host.GetMotivesPanel(0)->IsShown());
    EXPECT_TRUE(host.GetMotivesPanel(1)->IsShown());
    flow.Frames(12);   // two refreshes of the panels
    const std::vector<uiflow::Call> calls = flow.TakeCalls();
    EXPECT_EQ(CommandsWith(calls, "<id>1MOT</id><vis>1</vis><x>320</x>"), 1u);
    for (const char* bar : {"<id>0MOT_bar0</id>", "<id>1MOT_bar0</id>", "<id>0MOT_bar7</id>", "<id>1MOT_bar7</id>"})
        EXPECT_EQ(CommandsWith(calls, std::string(bar) + "<swfAnim>a28</swfAnim>"), 1u) << bar;
    EXPECT_EQ(CommandsWith(calls, "<id>0MOD_meter_swf</id><swfAnim>a10</swfAnim>"), 1u);
    EXPECT_EQ(CommandsWith(calls, "<id>1MOD_meter_swf</id><swfAnim>a10</swfAnim>"), 1u);
}

// The pad's d-pad right opens the wants and fears view: the bar's container shows, its tween's callback comes
// back, and the bar snaps to the selected person's mood (0: the bar at 70).
TEST_F(PanelsFlowTest, DpadRightShowsTheWantsBarWhichSnapsToTheMood)
{
    uiflow::AllowDirections();
    flow.Host()->filtersEnabled = 1;
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    WAFTarget& bar = *host.GetWantsPanel(0);
    ASSERT_NE(FramesUntilWritten("0MOD_show_callback", 120), 0u);
    ASSERT_TRUE(bar.IsLoaded());
    EXPECT_FALSE(bar.IsShown());
    Person person;
    person.SetMotive(Motives::kAspiration, 0.0f);
    gTheGameRegistry.SetPlayerSelection(0, &person);
    flow.TakeCalls();
    const u32 f = flow.Frame();
    flow.Run({{f + 1, 0, PAD_BUTTON_RIGHT}, {f + 3, 0, 0}}, 3);
    written = flow.TakeWrites();
    EXPECT_TRUE(Wrote("0H2D_DPAD_RIGHT", "0"));
    if (!Wrote("0WAF_show_callback", "1")) {
        ASSERT_NE(FramesUntilWritten("0WAF_show_callback", 60), 0u);
    }
    EXPECT_TRUE(bar.IsShown());
    EXPECT_TRUE(bar.IsAttached());
    EXPECT_EQ(bar.GetBarCurrent(), 70.0f);
    const std::vector<uiflow::Call> calls = flow.TakeCalls();
    EXPECT_EQ(CommandsWith(calls, "<id>0WAF</id><vis>1</vis>"), 1u);
    // Snapped by the show's callback, and again by the first step that sees the selection.
    EXPECT_GE(CommandsWith(calls, "<id>0WAF_mask_maskAdd</id><y>176</y>"), 1u);
    EXPECT_EQ(CommandsWith(calls, "0WAF_top_tween_complete"), 0u) << "no tween: the bar is where it should be";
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
