// The relationship-change notice: the texts of a change and of a change with a bonus, the animations they
// play, the show and hide that follow the selected person's engagement, the context menu's icon, the up
// arrow and the two-player place.
#include <gtest/gtest.h>

#include "panels_fixture.h"

namespace inttarget_test {

using panels_fixture::Strings;

// The notices belong to the HUD's host, so a test borrows them by reference and must not use them
// once the HUD is gone. Tests act through the selected person's engagement, the reports and the
// movie's callbacks, and check the texts and commands that follow.
class IntTargetTest : public panels_fixture::PanelWorld {
protected:
    INTTarget& Loaded(s32 player = 0)
    {
        // Only the first call builds the HUD, so Loaded(0) and Loaded(1) return notices of the
        // same host.
        if (!mHud)
            MakeHud();
        INTTarget& notice = *Host().GetNotice(player);
        Load(notice, player == 0 ? "0INT_exists" : "1INT_exists");
        TakeMovieCalls();
        return notice;
    }
    // A non-zero partner means engaged and 0 means not; which number it is doesn't matter, as
    // another test uses 3.
    void Engage(bool on) { person.SetPersonData(Person::kFieldSocialPartner, on ? 7 : 0); }
    s32 MenuIconVisible(s32 player = 0) { return Host().GetContextMenu(player)->IsIconVisible(); }
    Person person;
};

TEST_F(IntTargetTest, ChangesAreWrittenWithTheirSign)
{
    struct Case {
        s32         change;
        const char* text;
    };
    // A plus goes before positive numbers only, so 0 has no sign. The last case is the lowest s32,
    // whose negation would overflow, so a formatter can't simply flip the sign first. It is
    // written as a subtraction because 2147483648 doesn't fit an int.
    const Case cases[] = {{12, "+12"}, {5, "+5"}, {0, "0"}, {-7, "-7"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        // The longest text, "-2147483648", has 11 characters, so with its terminator the buffer
        // needs at least 12 units.
        char16_t text[INTTarget::kTextUnits];
        INTTarget::FormatChange(c.change, text);
        EXPECT_EQ(Narrow(text), c.text) << c.change;
    }
}

TEST_F(IntTargetTest, ReportsStoreTheirTextsAndPlayTheirAnimations)
{
    INTTarget& notice = Loaded();
    notice.ShowChange(12, 63);
    EXPECT_EQ(Text(notice, "0INT_bonus"), "+12");
    EXPECT_EQ(Text(notice, "0INT_rel"), "63");
    EXPECT_TRUE(MovieCallsNow().empty());   // the first only stores
    EXPECT_TRUE(notice.HasData());
    notice.ShowChange(3, 66);   // data, no animation running: "a1"
    EXPECT_EQ(CallsWith({"<id>0INT_swf</id><swfAnim>a1</swfAnim>"}).size(), 1u);
    EXPECT_TRUE(notice.IsAnimationRunning());
    TakeMovieCalls();
    notice.ShowChange(1, 67);   // an animation runs: stored only
    EXPECT_TRUE(MovieCallsNow().empty());
    EXPECT_EQ(Text(notice, "0INT_rel"), "67");

    // The "a1" animation hasn't been ended yet, but a report with a bonus plays "a2" all the same,
    // unlike the plain report just before it. The sum is the two parts added, 4 + 3 = 7.
    notice.ShowChangeWithBonus(4, 3, 70);
    EXPECT_EQ(Text(notice, "0INT_bonus"), "+4");
    EXPECT_EQ(Text(notice, "0INT_reldata"), "3");
    EXPECT_EQ(Text(notice, "0INT_sum"), "7");
    EXPECT_EQ(Text(notice, "0INT_rel2"), "70");
    EXPECT_EQ(CallsWith({"<id>0INT_swf</id><swfAnim>a2</swfAnim>"}).size(), 1u);
    // After this 0INT_rel reads 70, the value the bonus report left in 0INT_rel2; it read 67 when
    // last checked.
    notice.SetVariable("0INT_reset_rel", "1");
    EXPECT_EQ(Text(notice, "0INT_rel"), "70");
    EXPECT_EQ(Text(notice, "0INT_other"), "");
    notice.SetVariable("0INT_anim_end", "1");
    EXPECT_FALSE(notice.IsAnimationRunning());
    notice.ShowChange(0, 70);
    EXPECT_EQ(Text(notice, "0INT_bonus"), "0");
}

TEST_F(IntTargetTest, TheNoticeShowsWhileThePersonIsEngagedAndHidesAfterTheAnimation)
{
    INTTarget& notice = Loaded();
    Select(0, &person);
    notice.ShowChange(12, 63);   // stored while nobody is engaged
    // The step takes in the person's engagement and the update acts on it, so a change made by
    // Engage needs both calls, in this order.
    notice.PeriodicStep();
    notice.Update();
    EXPECT_TRUE(MovieCallsNow().empty());

    Engage(true);
    notice.SetArrowUp(1);   // kept for the show, nothing sent while hidden
    EXPECT_TRUE(MovieCallsNow().empty());
    notice.PeriodicStep();
    notice.Update();
    const Strings calls = TakeMovieCalls();
    // The fade-in tween comes first, then one reflow that makes the notice visible, sets the clip
    // to "a00" and carries the arrow state stored while it was hidden.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("Tween"), std::string::npos);
    EXPECT_NE(calls[0].find("<id>0INT</id><dur>250</dur><method>0</method><cb>0INT_show_callback</cb>"),
              std::string::npos);
    EXPECT_NE(calls[0].find("<alpha>100</alpha>"), std::string::npos);
    EXPECT_NE(calls[1].find("<id>0INT</id><vis>1</vis><id>0INT_swf</id><swfAnim>a00</swfAnim>"
                            "<id>0INT_CXM_arrow_up</id><vis>1</vis>"), std::string::npos);
    EXPECT_EQ(MenuIconVisible(), 0);   // the context menu's icon is hidden while the notice shows
    EXPECT_TRUE(notice.IsShown());

    notice.SetVariable("0INT_show_callback", "1");   // the clip plays "a0"
    EXPECT_EQ(CallsWith({"<id>0INT_swf</id><swfAnim>a0</swfAnim>"}).size(), 1u);
    notice.SetArrowUp(0);
    EXPECT_EQ(CallsWith({"<id>0INT_CXM_arrow_up</id><vis>0</vis>"}).size(), 1u);
    TakeMovieCalls();
    Engage(false);
    notice.PeriodicStep();
    notice.Update();   // the animation still runs: it stays
    EXPECT_TRUE(MovieCallsNow().empty());
    EXPECT_TRUE(notice.IsShown());
    // No further step is needed: the end of the engagement was already taken in, and the running
    // animation was all that held the notice back.
    notice.SetVariable("0INT_anim_end", "1");
    notice.Update();
    EXPECT_EQ(CallsWith({"Tween", "<cb>0INT_hide_callback</cb>", "<alpha>0</alpha>"}).size(), 1u);
    // The data is dropped as the hide begins, before its callback, which is why a new engagement
    // at the end of the test shows nothing.
    EXPECT_FALSE(notice.HasData());
    EXPECT_EQ(MenuIconVisible(), 1);
    notice.SetVariable("0INT_hide_callback", "1");
    EXPECT_FALSE(notice.IsShown());
    EXPECT_EQ(CallsWith({"<id>0INT</id><vis>0</vis>"}).size(), 1u);
    // Engaged again without a new change: nothing shows.
    Engage(true);
    TakeMovieCalls();
    notice.PeriodicStep();
    notice.Update();
    EXPECT_TRUE(MovieCallsNow().empty());
}

// The notice that moves is that of player index 0, to x -320; index 1 is sent its visibility
// without an x.
TEST_F(IntTargetTest, PlayerOnesNoticeMovesLeftInATwoPlayerGame)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    Person second;
    second.SetPersonData(Person::kFieldSocialPartner, 3);
    Engage(true);
    Select(0, &person);
    Select(1, &second);
    INTTarget* notices[2] = {&Loaded(0), &Loaded(1)};
    for (INTTarget* notice : notices) {
        notice->ShowChange(2, 10);
        notice->PeriodicStep();
        notice->Update();
    }
    EXPECT_EQ(CallsWith({"<id>0INT</id><x>-320</x><vis>1</vis>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<id>1INT</id><vis>1</vis>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"<cb>1INT_show_callback</cb>"}).size(), 1u);
    // The second person is local to this test, so its selection is cleared before it goes out of
    // scope; the fixture's own person lives on through TearDown.
    Select(1, nullptr);
}

TEST_F(IntTargetTest, TheHostsRotationStepsTheNoticeAndItsReportsReachIt)
{
    MakeHud();
    INTTarget& notice = Loaded();
    Select(0, &person);
    Engage(true);
    // The report goes through the host, not the notice, and must arrive with its sign: -7 is
    // stored as "-7".
    Host().ShowRelationshipChange(0, -7, 40);
    EXPECT_EQ(Text(notice, "0INT_bonus"), "-7");
    // Six updates make one full round of the rotation, so the test doesn't depend on which turn
    // belongs to the notice.
    for (int i = 0; i < 6; ++i)
        Host().Update();   // one of the six is the notice's step
    EXPECT_TRUE(notice.IsEngaged());
    notice.Update();
    EXPECT_TRUE(notice.IsShown());
}

} // namespace inttarget_test
