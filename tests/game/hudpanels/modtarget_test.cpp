// The mode panel: the mood meter's segments and sounds with their cooldown, the d-pad indicators, the views
// and arrows, the money and clock texts, the per-player layout, the pause and fast-forward icons, the
// aspiration text and the head shape.
#include <gtest/gtest.h>

#include "panels_fixture.h"
#include "foundation/fixedstring.h"
#include "registry/consoletext.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uirendercallbackregistry.h"

namespace modtarget_test {

using panels_fixture::Strings;

class ModTargetTest : public panels_fixture::PanelWorld {
protected:
    // The HUD's mode panel of the player, loaded and shown.
    MODTarget& Shown(s32 player = 0)
    {
        if (!mHud)
            MakeHud();
        MODTarget& mode = *Host().GetModePanel(player);
        Load(mode, player == 0 ? "0MOD_exists" : "1MOD_exists");
        mode.Show();
        mode.Update();
        mode.SetVariable(player == 0 ? "0MOD_show_callback" : "1MOD_show_callback", "1");
        TakeMovieCalls();
        TakeSounds();
        return mode;
    }
    static void Refreshes(MODTarget& mode, int count)
    {
        for (int i = 0; i < count; ++i)
            mode.Refresh();
    }
};

TEST_F(ModTargetTest, MoodValuesMapToSegments)
{
    struct Case {
        f32 value;
        s32 segment;
    };
    const Case cases[] = {{10.0f, 16}, {0.5f, 0}, {0.9f, 0}, {5.3f, 8}, {5.32f, 9}, {6.4f, 10},
                          {3.1f, 5},   {1.5f, 2}, {9.99f, 16}, {-4.0f, 0}, {12.5f, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(MODTarget::MoodSegment(c.value), c.segment) << c.value;
}

TEST_F(ModTargetTest, TheMoodMeterPlaysItsSegmentAndASoundAtMostEveryTenRefreshes)
{
    MODTarget& mode = Shown();
    struct Step {
        int         refreshesBefore;
        f32         value;
        const char* label;
        std::vector<u32> sounds;
    };
    const Step steps[] = {
        {0, 6.4f, "<swfAnim>a10</swfAnim>", {MODTarget::kSoundMoodUp}},
        {0, 3.1f, "<swfAnim>a5</swfAnim>", {}},
        {10, 1.5f, "<swfAnim>a2</swfAnim>", {MODTarget::kSoundMoodDown}},
        {10, 0.9f, "<swfAnim>a0</swfAnim>", {MODTarget::kSoundMoodLow}},
        {10, 9.99f, "<swfAnim>a16</swfAnim>", {}},
    };
    for (const Step& step : steps) {
        Refreshes(mode, step.refreshesBefore);
        TakeMovieCalls();
        mode.SetMoodMeter(step.value, true);
        EXPECT_EQ(CallsWith({"Reflow", "0MOD_meter_swf", step.label}).size(), 1u) << step.value;
        EXPECT_EQ(TakeSounds(), step.sounds) << step.value;
    }
    EXPECT_EQ(mode.GetMoodCooldown(), MODTarget::kMoodCooldown);   // segment 16 set it again, silently
    TakeMovieCalls();
    mode.SetMoodMeter(9.99f, true);   // the same segment: nothing
    EXPECT_TRUE(MovieCallsNow().empty());
    // Without animate no sound plays, whatever the cooldown.
    Refreshes(mode, 10);
    mode.SetMoodMeter(5.0f, false);
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ModTargetTest, IndicatorsAlertTheDpadClipsAndTheChest)
{
    MODTarget& mode = Shown();
    struct Case {
        s32         kind;
        s32         on;
        s32         variant;
        const char* clip;
        const char* label;
        s32         state;
    };
    const Case cases[] = {
        {3, 1, 0, "0MOD_dpad_left_swf", "<swfAnim>a0</swfAnim>", 2},
        {2, 1, 0, "0MOD_dpad_up_swf", "<swfAnim>a1</swfAnim>", 2},
        {4, 1, 1, "0MOD_dpad_right_swf", "<swfAnim>a1</swfAnim>", 2},
        {3, 0, 0, "0MOD_dpad_left_swf", "<swfAnim>appear</swfAnim>", 0},
        {2, 0, 0, "0MOD_dpad_up_swf", "<swfAnim>appear</swfAnim>", 0},
    };
    for (const Case& c : cases) {
        TakeMovieCalls();
        mode.SetIndicator(c.kind, c.on, c.variant);
        EXPECT_EQ(CallsWith({"Reflow", c.clip, c.label}).size(), 1u) << c.kind << " " << c.on;
        EXPECT_EQ(mode.GetClipState(c.kind), c.state) << c.kind;
        if (c.kind == 4) {   // player 0's chest turns to the aspiration, shown in place of the money
            EXPECT_EQ(CallsWith({"<id>0MOD_chest_swf</id><swfAnim>a1</swfAnim><id>0MOD_aspiration</id><vis>1</vis>"
                                 "<id>0MOD_money</id><vis>0</vis>"}).size(), 1u);
        }
    }
    // The wants alert of player 0 also turned the chest to the aspiration for 120 updates.
    EXPECT_EQ(mode.GetChestCountdown(), MODTarget::kChestUpdates);
    mode.Update();   // the aspiration text is read again
    EXPECT_EQ(CallsWith({"0MOD_aspiration</id><fnt>11</fnt>"}).size(), 1u);
    TakeMovieCalls();
    for (int i = 0; i < MODTarget::kChestUpdates - 2; ++i)   // the update above was the first of 120
        mode.Update();
    EXPECT_TRUE(CallsWith({"0MOD_chest_swf"}).empty());
    mode.Update();
    EXPECT_EQ(CallsWith({"<id>0MOD_chest_swf</id><swfAnim>a3</swfAnim><id>0MOD_aspiration</id><vis>0</vis>"
                         "<id>0MOD_money</id><vis>1</vis>"}).size(), 1u);
    // A selected clip ignores indicators; other kinds do nothing.
    mode.OnHudEvent(6);   // the motives view selects the left clip
    TakeMovieCalls();
    mode.SetIndicator(3, 1, 0);
    mode.SetIndicator(7, 1, 0);
    EXPECT_TRUE(MovieCallsNow().empty());
    EXPECT_EQ(mode.GetClipState(3), MODTarget::kSelected);
}

TEST_F(ModTargetTest, TheWantsAlertClearsItselfOnTheFifteenthRefresh)
{
    MODTarget& mode = Shown();
    mode.SetIndicator(4, 1, 0);
    Refreshes(mode, 14);
    EXPECT_EQ(mode.GetClipState(4), MODTarget::kAlert);
    TakeMovieCalls();
    mode.Refresh();
    EXPECT_EQ(mode.GetClipState(4), MODTarget::kIdle);
    EXPECT_EQ(CallsWith({"0MOD_dpad_right_swf", "<swfAnim>appear</swfAnim>"}).size(), 1u);
}

TEST_F(ModTargetTest, HudEventsSelectViewsAndArrows)
{
    MODTarget& mode = Shown();
    struct Case {
        s32         event;
        s32         view;
        bool        arrows;
        const char* sent;   // a piece of the command sent, or null for none
    };
    const Case cases[] = {
        {5, 2, false, "<id>0MOD_dpad_up_swf</id><swfAnim>select</swfAnim>"},
        {6, 3, false, "<id>0MOD_dpad_left_swf</id><swfAnim>select</swfAnim>"},
        {7, 4, false, "<id>0MOD_dpad_right_swf</id><swfAnim>select</swfAnim>"},
        {1, 4, true, "<id>0MOD_dpad_arrow_down_swf</id><vis>1</vis><swfAnim>appear</swfAnim>"
                     "<id>0MOD_dpad_arrow_up_swf</id><vis>1</vis><swfAnim>appear</swfAnim>"},
        {2, 4, true, "<id>0MOD_dpad_arrow_up_swf</id><swfAnim>select</swfAnim>"},
        {4, 4, false, "<id>0MOD_dpad_up_swf</id><vis>1</vis><id>0MOD_dpad_down_swf</id><vis>1</vis>"},
        {8, 5, false, "<id>0MOD_dpad_down_swf</id><swfAnim>a1</swfAnim>"},
        {4, 5, false, nullptr},   // in another view it selects the view again: nothing changes
        {0, 5, false, nullptr},   // collapse in view 5 does nothing
        {5, 2, false, "<id>0MOD_dpad_down_swf</id><swfAnim>a0</swfAnim>"},
        {2, 2, true, "<id>0MOD_dpad_arrow_up_swf</id><vis>1</vis><swfAnim>select</swfAnim>"},
        {4, 2, false, "<id>0MOD_dpad_up_swf</id><vis>1</vis>"},   // leaving the arrows in view 2 selects it again
        {9, 2, false, nullptr},
    };
    for (const Case& c : cases) {
        TakeMovieCalls();
        mode.OnHudEvent(c.event);
        EXPECT_EQ(mode.GetView(), c.view) << c.event;
        EXPECT_EQ(mode.IsArrowsMode(), c.arrows) << c.event;
        if (c.sent)
            EXPECT_EQ(CallsWith({c.sent}).size(), 1u) << c.event;
        else
            EXPECT_TRUE(MovieCallsNow().empty()) << c.event;
    }
}

TEST_F(ModTargetTest, MoneyIsWrittenWhenItChangesAndTheClockEveryFifthRefresh)
{
    MODTarget& mode = Shown();
    Person person;
    Select(0, &person);
    mGlobals->StoreFunds(12345);
    TakeMovieCalls();
    mode.Refresh();
    char16_t expected[kUIMoneyUnits] = {};
    FixedWString text(expected, s32(kUIMoneyUnits));
    FormatMoney(12345, text, 0);
    EXPECT_EQ(UIDBString("dovrelins"), Narrow(expected));
    EXPECT_EQ(MODTarget::GetSharedMoney(), 12345);
    EXPECT_EQ(CallsWith({"<id>0MOD_money</id><fnt>11</fnt>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<id>0MOD_time</id><fnt>11</fnt>"}).size(), 1u);   // refresh 0
    TakeMovieCalls();
    Refreshes(mode, 4);   // refreshes 1..4: same funds, no clock
    EXPECT_TRUE(MovieCallsNow().empty());
    mode.Refresh();       // refresh 5
    EXPECT_EQ(CallsWith({"<id>0MOD_time</id><fnt>11</fnt>"}).size(), 1u);

    // Funds of exactly 999999 on a fresh cache write nothing: the shared cache starts there.
    MODTarget::ResetSharedMoney();
    UIDB::SetString("dovrelins", u"untouched");
    mGlobals->StoreFunds(999999);
    TakeMovieCalls();
    mode.Refresh();
    EXPECT_EQ(UIDBString("dovrelins"), "untouched");
    EXPECT_TRUE(CallsWith({"MOD_money"}).empty());
    // Without a selection the money reads 0: the text stays, the movie reads it again.
    Select(0, nullptr);
    mode.Refresh();
    EXPECT_EQ(UIDBString("dovrelins"), "untouched");
    EXPECT_EQ(MODTarget::GetSharedMoney(), 0);
}

TEST_F(ModTargetTest, EachPlayersPanelHasItsPlace)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    MODTarget& one = *Host().GetModePanel(0);
    MODTarget& two = *Host().GetModePanel(1);
    TakeMovieCalls();
    // In a two-player game the movie's answer hides the head.
    Load(one, "0MOD_exists");
    EXPECT_EQ(CallsWith({"<id>0MOD_head</id><vis>0</vis>"}).size(), 1u);
    Load(two, "1MOD_exists");
    one.Show();
    two.Show();
    TakeMovieCalls();
    one.Update();
    two.Update();
    EXPECT_EQ(CallsWith({"<id>0MOD</id><vis>1</vis><id>0MOD_time_money_container</id><x>120</x><y>20</y>"
                         "<id>0MOD_chest_swf</id><x>294</x><id>0MOD_money</id><x>308</x>"
                         "<id>0MOD_aspiration</id><x>308</x>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<id>1MOD</id><vis>1</vis><x>320</x><id>1MOD_time_money_container</id><vis>0</vis>"})
                  .size(), 1u);
    EXPECT_EQ(CallsWith({"Tween", "<id>1MOD</id>", "<cb>1MOD_show_callback</cb>"}).size(), 1u);
    EXPECT_FALSE(UIRenderCallbackRegistry::Get()->Contains("0MOD_head"));

    // The pause and fast-forward icons are player 0's and hide after 6 updates.
    two.ShowPauseIcon();
    two.ShowFastForwardIcon();
    one.ShowPauseIcon();
    EXPECT_EQ(two.GetPauseCountdown(), 0);
    EXPECT_EQ(two.GetFastForwardCountdown(), 0);
    EXPECT_EQ(CallsWith({"<id>0MOD_pause_swf</id><vis>1</vis>"}).size(), 1u);
    EXPECT_TRUE(CallsWith({"1MOD_pause_swf"}).empty());
    for (int i = 0; i < MODTarget::kIconUpdates - 1; ++i)
        one.Update();
    EXPECT_TRUE(CallsWith({"<id>0MOD_pause_swf</id><vis>0</vis>"}).empty());
    one.Update();
    EXPECT_EQ(CallsWith({"<id>0MOD_pause_swf</id><vis>0</vis>"}).size(), 1u);
}

TEST_F(ModTargetTest, AHiddenPanelTweensOutAndTheCallbackHidesIt)
{
    MODTarget& mode = Shown();
    mode.Hide();
    mode.Update();
    EXPECT_EQ(CallsWith({"Tween", "<id>0MOD</id>", "<cb>0MOD_hide_callback</cb>"}).size(), 1u);
    EXPECT_TRUE(mode.IsShown());
    TakeMovieCalls();
    mode.Update();   // no second tween while one runs
    EXPECT_TRUE(MovieCallsNow().empty());
    mode.SetVariable("0MOD_hide_callback", "1");
    EXPECT_FALSE(mode.IsShown());
    EXPECT_EQ(CallsWith({"<id>0MOD</id><vis>0</vis>"}).size(), 1u);
}

TEST_F(ModTargetTest, TheAspirationTextIsTheHouseholdsPointsAsMoney)
{
    Neighborhood neighborhood;
    CakProgress* household = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
    ASSERT_NE(household, nullptr);
    household->SetAspirationPoints(4321);
    gNeighborhood = &neighborhood;
    MODTarget& mode = Shown();
    char16_t expected[kUIMoneyUnits] = {};
    UIFormatMoney(4321, expected, kUIMoneyUnits, 0);
    EXPECT_EQ(Text(mode, "0MOD_Aspiration"), Narrow(expected));
    EXPECT_EQ(Text(mode, "0MOD_other"), "");
    gNeighborhood = nullptr;
    char16_t none[kUIMoneyUnits] = {};
    UIFormatMoney(0, none, kUIMoneyUnits, 0);
    EXPECT_EQ(Text(mode, "0MOD_Aspiration"), Narrow(none));
}

TEST_F(ModTargetTest, OnePlayersHeadShapeDrawsTheSelectedHeads)
{
    MakeHud();
    UIRenderCallbackRegistry* callbacks = UIRenderCallbackRegistry::Get();
    ASSERT_TRUE(callbacks->Contains("0MOD_head"));
    // A selected person without a character draws nothing and does not stop the walk.
    Person person;
    Select(0, &person);
    const f32 corner[3] = {};
    const f32 colour[4] = {1, 1, 1, 1};
    const UIRenderCallbackBlock block = {corner, corner, colour, colour};
    EXPECT_EQ(callbacks->Invoke(nullptr, "0MOD_head", &block), nullptr);
    mHud.reset();
    EXPECT_FALSE(callbacks->Contains("0MOD_head"));
}

} // namespace modtarget_test
