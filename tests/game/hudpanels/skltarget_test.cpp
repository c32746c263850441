// The skills panel through the real 2D HUD host: the movie's names and the seven values of the selected
// person, the panel's and text container's tweens, another person taken without highlights, a changed skill's
// ten-frame highlight and the mode panel's skills flag it raises while the panel is not on screen.
#include "panels_fixture.h"

#include "hudpanels/skltarget.h"

namespace skltarget_test {

using namespace panels_fixture;

// The tests play the movie's side themselves: they ask the panel for its names, report the end of
// a tween by setting its callback variable, and read back the calls the host sent to the movie.
class SKLTargetTest : public PanelWorld {
protected:
    void SetUp() override
    {
        PanelWorld::SetUp();
        MakeHud();
    }
    SKLTarget& Skills(s32 player = 0) { return *Host().GetSkillsPanel(player); }
    // Loads the panel and the mode panel as their movies do, selects the person and takes its values.
    void Ready(Person& person, s32 player = 0)
    {
        // The leading digit of a movie name is the player, so it has to match the panel it is sent
        // to.
        Load(Skills(player), player == 0 ? "0SKL_exists" : "1SKL_exists");
        Load(*Host().GetModePanel(player), player == 0 ? "0MOD_exists" : "1MOD_exists");
        // The first Refresh after a selection only takes the values as a base. Later changes are
        // measured against them, so it must run before a test alters a skill. Dropping the calls
        // lets each test count from here.
        Select(player, &person);
        Skills(player).Refresh();
        TakeMovieCalls();
    }
    static void SetSkill(Person& person, s32 slot, s16 value)
    {
        person.SetPersonData(SKLTarget::kSkillFields[slot], value);
    }
    s32 SkillsFlag() { return Host().GetModePanel(0)->GetUpState(); }
};

TEST_F(SKLTargetTest, TheSkillTextsAreTheSelectedPersonsFieldsInHundreds)
{
    Person person;
    // The odd values pin the rounding down: 99 shows 0, 101 shows 1 and 399 shows 3, so the
    // hundreds are cut, not rounded.
    const s16 fields[7] = {250, 0, 99, 1000, 101, 700, 399};
    for (s32 slot = 0; slot < 7; ++slot)
        SetSkill(person, slot, fields[slot]);
    EXPECT_EQ(Text(Skills(), "0skill0_SKL"), "") << "no selection";
    Select(0, &person);
    const char* shown[7] = {"2", "0", "0", "10", "1", "7", "3"};
    for (s32 slot = 0; slot < 7; ++slot) {
        const std::string name = "0skill" + std::to_string(slot) + "_SKL";
        EXPECT_EQ(Text(Skills(), name.c_str()), shown[slot]) << slot;
        // The panel keeps the raw value and divides only for the text. The test calls no Refresh,
        // so the value is in place once the text has been asked for.
        EXPECT_EQ(Skills().GetValue(slot), fields[slot]);
    }
    EXPECT_EQ(Ask(Skills(), "0SKL_exists"), "loaded");
    EXPECT_EQ(Ask(Skills(), "0SKL_other"), "");
    EXPECT_TRUE(Skills().IsLoaded());
}

TEST_F(SKLTargetTest, ThePanelAndItsTextTweenInAndOutOneTweenAtATime)
{
    gGameFlowFlags.twoPlayer = 1;
    // The flag is set before the host is built again, and the old host goes first, so the new one
    // is laid out for two players.
    mHud.reset();
    MakeHud();
    Person person;
    Ready(person, 1);
    SKLTarget& skills = Skills(1);
    skills.Show();
    skills.SetTextVisible(1);
    skills.Update();
    EXPECT_EQ(CallsWith({"Reflow", "<id>1SKL</id>", "<x>320</x>"}).size(), 1u) << "player 1's panel at x 320";
    EXPECT_EQ(CallsWith({"Tween", "1SKL", "SKL_show_callback"}).size(), 1u);
    EXPECT_EQ(CallsWith({"Tween", "1SKL_short_text_container", "SKL_text_show_callback"}).size(), 1u);
    // The two flags differ: the panel counts as visible as soon as its show tween starts, the text
    // only when its own callback arrives.
    EXPECT_TRUE(skills.IsVisible());
    EXPECT_FALSE(skills.IsTextVisible()) << "until its tween reports";
    TakeMovieCalls();
    // Hide arrives while both show tweens run. It is kept, not lost: the first Update after the
    // two callbacks starts the way out.
    skills.Hide();
    skills.Update();
    EXPECT_TRUE(CallsWith({"Tween"}).empty()) << "both tweens still run";
    skills.SetVariable("1SKL_show_callback", "");
    skills.SetVariable("1SKL_text_show_callback", "");
    EXPECT_TRUE(skills.IsTextVisible());
    skills.Update();
    EXPECT_EQ(CallsWith({"Tween", "1SKL", "SKL_hide_callback"}).size(), 1u);
    // Only the panel was told to hide, yet its text container goes out with it.
    EXPECT_EQ(CallsWith({"Tween", "1SKL_short_text_container", "SKL_text_hide_callback"}).size(), 1u);
    skills.SetVariable("1SKL_hide_callback", "");
    skills.SetVariable("1SKL_text_hide_callback", "");
    EXPECT_FALSE(skills.IsVisible());
    EXPECT_FALSE(skills.IsTextVisible());
    EXPECT_EQ(CallsWith({"Reflow", "<id>1SKL</id><vis>0</vis>"}).size(), 1u);
}

TEST_F(SKLTargetTest, ARiseWhileHiddenFlagsTheSkillsEntryUntilItsTenFrameHighlightEnds)
{
    Person person;
    Ready(person);
    EXPECT_EQ(SkillsFlag(), MODTarget::kIdle);
    SetSkill(person, 3, 200);
    Skills().Refresh();
    EXPECT_EQ(CallsWith({"<id>0SKL_swf3</id><swfAnim>highlight</swfAnim>"}).size(), 1u);
    // The Refresh that sees the change sets ten and counts itself, which leaves 9.
    EXPECT_EQ(Skills().GetHighlight(3), 9) << "ten frames, this one counted";
    EXPECT_EQ(SkillsFlag(), MODTarget::kAlert);
    for (s32 frame = 0; frame < 4; ++frame)
        Skills().Refresh();
    // A second change within the highlight restarts the count, not the animation.
    SetSkill(person, 3, 300);
    Skills().Refresh();
    // The calls have not been dropped since the first highlight, so a total of one shows that the
    // second change started no new animation.
    EXPECT_EQ(CallsWith({"<id>0SKL_swf3</id><swfAnim>highlight</swfAnim>"}).size(), 1u);
    EXPECT_EQ(Skills().GetHighlight(3), 9);
    // Eight of the nine remaining frames bring the count to 1 and the flag still stands; the ninth
    // ends both.
    for (s32 frame = 0; frame < 8; ++frame)
        Skills().Refresh();
    EXPECT_EQ(SkillsFlag(), MODTarget::kAlert);
    Skills().Refresh();
    EXPECT_EQ(Skills().GetHighlight(3), 0);
    EXPECT_EQ(CallsWith({"<id>0SKL_swf3</id><swfAnim>a0</swfAnim>"}).size(), 1u);
    EXPECT_EQ(SkillsFlag(), MODTarget::kIdle) << "the last highlight ended";
}

TEST_F(SKLTargetTest, ARiseWhileShownDoesNotFlagAndAnotherPersonResetsEveryHighlight)
{
    Person person;
    Person other;
    Ready(person);
    // No tween callback is sent after Show or Hide in this test, so the flag goes by the request
    // and does not wait for a finished tween.
    Skills().Show();
    SetSkill(person, 0, 100);
    Skills().Refresh();
    EXPECT_EQ(Skills().GetHighlight(0), 9);
    EXPECT_EQ(SkillsFlag(), MODTarget::kIdle);
    Skills().Hide();
    SetSkill(person, 1, 100);
    Skills().Refresh();
    EXPECT_EQ(SkillsFlag(), MODTarget::kAlert);
    TakeMovieCalls();

    // Slots 0 and 1 still have highlights running here, with 8 and 9 frames left, so the zeros
    // below come from the change of person and not from time.
    SetSkill(other, 6, 500);
    Select(0, &other);
    Skills().Refresh();
    EXPECT_EQ(Skills().GetPerson(), &other);
    EXPECT_EQ(Skills().GetValue(6), 500);
    for (s32 slot = 0; slot < 7; ++slot)
        EXPECT_EQ(Skills().GetHighlight(slot), 0) << slot;
    EXPECT_EQ(SkillsFlag(), MODTarget::kIdle);
    EXPECT_TRUE(CallsWith({"highlight"}).empty()) << "no animation for the new person's values";
    // Slot 6 had no highlight to end, but it is still sent its resting label.
    EXPECT_EQ(CallsWith({"<id>0SKL_swf6</id><swfAnim>a0</swfAnim>"}).size(), 1u);
}

} // namespace skltarget_test
