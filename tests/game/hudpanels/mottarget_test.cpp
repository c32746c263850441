// The motives panel: the levels of motive values, the rows' reads, steps, snaps and frames, the alert and the
// mood it gives the mode panel, the person change, the layout and the hidden panel.
#include <gtest/gtest.h>

#include "panels_fixture.h"

namespace mottarget_test {

using panels_fixture::Strings;

class MotTargetTest : public panels_fixture::PanelWorld {
protected:
    // The HUD's panels of the player with both loaded and shown; the person selected and read once.
    MOTTarget& Shown(Person& person, s32 player = 0)
    {
        if (!mHud)
            MakeHud();
        MODTarget& mode = *Host().GetModePanel(player);
        Load(mode, player == 0 ? "0MOD_exists" : "1MOD_exists");
        MOTTarget& motives = *Host().GetMotivesPanel(player);
        Load(motives, player == 0 ? "0MOT_exists" : "1MOT_exists");
        motives.Show();
        motives.Update();
        Select(player, &person);
        TakeMovieCalls();
        return motives;
    }
    Strings BarFrames(s32 row)
    {
        char id[24];
        std::snprintf(id, sizeof id, "<id>0MOT_bar%d</id>", int(row));
        Strings frames;
        for (const std::string& call : CallsWith({id})) {
            const size_t at = call.find(id) + std::strlen(id) + std::strlen("<swfAnim>");
            frames.push_back(call.substr(at, call.find('<', at) - at));
        }
        return frames;
    }
    Person person;
};

TEST_F(MotTargetTest, MotiveValuesMapToLevels)
{
    struct Case {
        s32 motive;
        s32 level;
    };
    const Case cases[] = {{11, 6}, {10, 5}, {-90, 0}, {100, 10}, {-100, 0}, {0, 5}, {30, 6}, {-81, 1},
                          {-150, 0}, {180, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(MOTTarget::LevelOfMotive(c.motive), c.level) << c.motive;
}

TEST_F(MotTargetTest, ASteadyRowIsReadEveryRefreshAndAChangeStepsThenWaits)
{
    SetAllRows(person, 0.0f);
    MOTTarget& motives = Shown(person);
    motives.RefreshBars();   // the person check: every row snaps to level 5, steady frame 27
    EXPECT_EQ(BarFrames(0), (Strings{"a27"}));
    TakeMovieCalls();
    motives.RefreshBars();
    EXPECT_TRUE(BarFrames(0).empty());   // sent once
    EXPECT_EQ(motives.GetHold(0), 0);    // steady: read again next refresh

    SetMotive(person, MOTTarget::kRowMotives[0], 30.0f);   // level 6, rising
    motives.RefreshBars();
    EXPECT_EQ(BarFrames(0), (Strings{"a6"}));
    EXPECT_EQ(motives.GetShownLevel(0), 6);
    EXPECT_EQ(motives.GetTrend(0), MOTTarget::kRising);
    // Held four refreshes, read on the fifth: the row steady at 30 shows frame 28.
    TakeMovieCalls();
    for (int i = 0; i < 4; ++i)
        motives.RefreshBars();
    EXPECT_TRUE(BarFrames(0).empty());
    motives.RefreshBars();
    EXPECT_EQ(BarFrames(0), (Strings{"a28"}));

    TakeMovieCalls();
    SetMotive(person, MOTTarget::kRowMotives[0], 100.0f);   // more than 3 levels: snaps
    motives.RefreshBars();
    EXPECT_EQ(BarFrames(0), (Strings{"a32"}));
    EXPECT_EQ(motives.GetShownLevel(0), 10);
}

TEST_F(MotTargetTest, ALowRowRaisesTheModeAlertAndTheMoodReachesTheMeterUnrounded)
{
    SetAllRows(person, 50.0f);
    SetMotive(person, MOTTarget::kRowMotives[3], -81.0f);   // hunger: level 1
    SetMotive(person, MOTTarget::kMoodMotive, -3.0f);      // 4.85: segment 8 (rounded to 5 it would be 8 too,
                                                            // truncated to 4 it would be 6)
    MOTTarget& motives = Shown(person);
    MODTarget& mode = *Host().GetModePanel(0);
    motives.RefreshBars();
    EXPECT_EQ(CallsWith({"<id>0MOT_icon3</id><swfAnim>a1</swfAnim>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<id>0MOT_icon0</id><swfAnim>a0</swfAnim>"}).size(), 1u);
    EXPECT_EQ(mode.GetClipState(3), MODTarget::kAlert);
    EXPECT_EQ(CallsWith({"<id>0MOD_dpad_left_swf</id><swfAnim>a0</swfAnim>"}).size(), 1u);
    EXPECT_EQ(mode.GetLastMoodSegment(), 8);
    EXPECT_TRUE(TakeSounds().empty());   // the person changed: no mood sound

    // Mood 24 gives 6.2, segment 10, now with its sound.
    SetMotive(person, MOTTarget::kMoodMotive, 24.0f);
    motives.RefreshBars();
    EXPECT_EQ(mode.GetLastMoodSegment(), MODTarget::MoodSegment(6.2f));
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{MODTarget::kSoundMoodUp}));
    // Every row above 1 again: the alert goes.
    SetMotive(person, MOTTarget::kRowMotives[3], 50.0f);
    for (int i = 0; i < 5; ++i)
        motives.RefreshBars();
    EXPECT_EQ(mode.GetClipState(3), MODTarget::kIdle);
}

TEST_F(MotTargetTest, OnlyMarkDirtyTakesTheNewSelection)
{
    // A panel of its own: the registry tells the host's panels of every selection change.
    SetAllRows(person, 0.0f);
    MakeHud();
    MOTTarget motives(0);
    Load(motives, "0MOT_exists");
    motives.Show();
    motives.Update();
    Select(0, &person);
    motives.RefreshBars();
    EXPECT_EQ(motives.GetPerson(), &person);
    Person other;
    SetAllRows(other, 20.0f);   // level 6, one step away
    Select(0, &other);
    motives.RefreshBars();
    EXPECT_EQ(motives.GetPerson(), &person);   // without MarkDirty the stored person stays
    EXPECT_EQ(motives.GetShownLevel(2), 5);
    motives.MarkDirty();
    TakeMovieCalls();
    motives.RefreshBars();
    EXPECT_EQ(motives.GetPerson(), &other);
    for (s32 row = 0; row < MOTTarget::kRows; ++row) {
        EXPECT_EQ(motives.GetShownLevel(row), 6) << row;   // snapped, not stepped
        EXPECT_EQ(motives.GetTrend(row), MOTTarget::kSteady) << row;
    }
    EXPECT_EQ(BarFrames(5), (Strings{"a28"}));
}

TEST_F(MotTargetTest, AHiddenPanelTracksLevelsAndSendsNothing)
{
    SetAllRows(person, 0.0f);
    MakeHud();
    MOTTarget& motives = *Host().GetMotivesPanel(0);
    Load(motives, "0MOT_exists");
    Select(0, &person);
    TakeMovieCalls();
    motives.RefreshBars();
    SetAllRows(person, -40.0f);   // level 3
    motives.RefreshBars();
    EXPECT_EQ(motives.GetCurrentLevel(0), 3);
    EXPECT_TRUE(CallsWith({"MOT_bar"}).empty());
    // Shown: the first refresh sends the rows whose frame differs from the last sent (22 at start).
    motives.Show();
    motives.Update();
    EXPECT_EQ(CallsWith({"<id>0MOT</id><vis>1</vis></reflow>"}).size(), 1u);
    for (int i = 0; i < 5; ++i)   // within five refreshes every row is read again
        motives.RefreshBars();
    EXPECT_FALSE(CallsWith({"MOT_bar0"}).empty());
}

TEST_F(MotTargetTest, PlayerTwosPanelShowsAtX320)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    Select(1, &person);
    MOTTarget& motives = *Host().GetMotivesPanel(1);
    Load(motives, "1MOT_exists");
    TakeMovieCalls();
    motives.Show();
    motives.Update();
    EXPECT_EQ(CallsWith({"<id>1MOT</id><vis>1</vis><x>320</x>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"Tween", "<cb>1MOT_show_callback</cb>"}).size(), 1u);
    MOTTarget& first = *Host().GetMotivesPanel(0);
    Load(first, "0MOT_exists");
    first.Show();
    first.Update();
    EXPECT_EQ(CallsWith({"<id>0MOT</id><vis>1</vis></reflow>"}).size(), 1u);
    // Names column and hiding, each after its tween's callback.
    motives.SetVariable("1MOT_show_callback", "1");
    motives.SetNamesVisible(1);
    motives.Update();
    EXPECT_EQ(CallsWith({"<cb>1MOT_text_show_callback</cb>"}).size(), 1u);
    motives.SetVariable("1MOT_text_show_callback", "1");
    motives.Hide();
    motives.Update();
    EXPECT_EQ(CallsWith({"<cb>1MOT_hide_callback</cb>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<cb>1MOT_text_hide_callback</cb>"}).size(), 1u);
    EXPECT_EQ(Ask(motives, "1MOT_other"), "");
}

} // namespace mottarget_test
