// The HUD's bars and job modes through its movie variables: percentages within a range, the motive view of the
// selected person outside a job, a job mode's reset, name and movie call, the job's motive icons, the job score
// of bar 5 from its curves, and the element animation.
#include "hud_fixture.h"

#include "simulator/people/person.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace hudbars_test {

// Each test starts with a constructed HUD and an empty call list, so the exact movie call lists
// compared below hold only what the test itself caused.
class HudBarsTest : public hud_fixture::HudWorld {
protected:
    void SetUp() override
    {
        HudWorldOn::SetUp();
        MakeHud();
        TakeMovieCalls();
    }
    void TearDown() override
    {
        // A selected person is a local of the test body and is gone by now, so the registry must
        // drop it before the base teardown destroys the HUD.
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        gTheGameRegistry.SetPlayerSelection(1, nullptr);
        HudWorldOn::TearDown();
    }
    // Gives 0 when there is no shader registry, so a missing registry fails the comparison instead
    // of crashing the test.
    static u32 Bound(const char* name)
    {
        UIShaderRegistry* shaders = UIShaderRegistry::Get();
        return shaders ? shaders->GetShaderId(name) : 0;
    }
};

TEST_F(HudBarsTest, ABarsPercentageIsItsValueWithinItsRangeClamped)
{
    ASSERT_EQ(mHud->SetHUDMode(2, 1, 0), 1);
    // The range is 200 wide, so 25 lies 75 above its minimum: 75 * 100 / 200 = 37.5, which is cut
    // to 37. Values outside the range give 0 or 100.
    ASSERT_EQ(mHud->SetBarRange(2, -50, 150), 1);
    const struct {
        s32 value, percent;
    } cases[] = {{25, 37}, {-70, 0}, {150, 100}, {400, 100}, {-50, 0}, {50, 50}};
    for (const auto& c : cases) {
        ASSERT_EQ(mHud->SetBarValue(2, c.value), 1);
        EXPECT_EQ(Get("0HUD_bar2"), std::to_string(c.percent)) << c.value;
        // 999 can't be a percentage, so a call that reports success without writing its result is
        // caught.
        u16 percent = 999;
        EXPECT_EQ(mHud->GetBarPercent(2, &percent), 1);
        EXPECT_EQ(percent, c.percent) << c.value;
    }
    // In order: a minimum above the maximum, bar 5 even with a valid range, a range of no width,
    // and a negative bar number.
    const struct {
        s32 bar, minimum, maximum;
    } refused[] = {{1, 5, 4}, {5, 0, 10}, {3, 7, 7}, {-1, 0, 10}};
    for (const auto& r : refused)
        EXPECT_EQ(mHud->SetBarRange(r.bar, r.minimum, r.maximum), 0) << r.bar;
    EXPECT_EQ(mHud->SetBarValue(6, 1), 0);
    EXPECT_EQ(mHud->SetBarValue(0xFFFF, 1), 0) << "bars are compared as unsigned";
    // A refused bar must leave the caller's variable as it was.
    u16 out = 7;
    EXPECT_EQ(mHud->GetBarPercent(6, &out), 0);
    EXPECT_EQ(out, 7);
}

TEST_F(HudBarsTest, AModeChangeResetsTheBarsAndTellsTheMovieTheSameModeDoesNothing)
{
    // The arguments are mode, level and player, while the movie call has the player first and then
    // the mode.
    ASSERT_EQ(mHud->SetHUDMode(3, 2, 1), 1);
    EXPECT_EQ(TakeMovieCalls(), (std::vector<std::string>{"setHUDMode 1 3"}));
    EXPECT_EQ(Get("0HUD_mode"), "fireworks");
    EXPECT_EQ(Get("1HUD_jobLevel"), "2");
    EXPECT_EQ(Get("HUD_jobPlayer"), "1");
    ASSERT_EQ(mHud->SetBarRange(0, 0, 10), 1);
    ASSERT_EQ(mHud->SetBarValue(0, 5), 1);

    // Only the player differs here, which doesn't count as a change: the job stays with player 1
    // and bar 0 keeps 5 of 10, or 50 %.
    EXPECT_EQ(mHud->SetHUDMode(3, 2, 0), 1);
    EXPECT_TRUE(TakeMovieCalls().empty()) << "the same mode and level: nothing at all";
    EXPECT_EQ(mHud->GetBarPercentOf(1, 0), 50);
    EXPECT_EQ(mHud->GetJobPlayer(), 1);

    EXPECT_EQ(mHud->RunHUDCommand(1, 2, 0), 1);   // the job ends
    EXPECT_EQ(TakeMovieCalls(), (std::vector<std::string>{"setHUDMode 0 0"}));
    EXPECT_EQ(mHud->GetBarPercentOf(1, 0), 0);
    EXPECT_EQ(mHud->GetBarRange(0).maximum, 100);
    EXPECT_EQ(Get("0HUD_mode"), "");
    // This call's movie message is not taken here; it comes first in the list checked after the
    // animations.
    EXPECT_EQ(mHud->SetHUDMode(12, 1, 0), 1);
    EXPECT_EQ(Get("0HUD_mode"), "") << "modes above 9 have no name";

    mHud->AnimateElement(4, -2);
    // The value is passed on as a signed 16-bit number: the low half of 0x1FFFF is 0xFFFF, which
    // reads as -1.
    mHud->AnimateElement(1, 0x1FFFF);
    EXPECT_EQ(TakeMovieCalls(), (std::vector<std::string>{"setHUDMode 0 12", "animateHUDElement 4 -2",
                                                          "animateHUDElement 1 -1"}));
}

TEST_F(HudBarsTest, TheJobPlayersMotiveIconsShowTheJobOnceTheMovieRebindsThem)
{
    EXPECT_EQ(Bound("mc_mi0"), 0x1B9D263Cu) << "bound at construction";
    ASSERT_EQ(mHud->SetHUDMode(4, 1, 0), 1);
    EXPECT_EQ(Bound("mc_mi0"), 0x1B9D263Cu) << "not before the movie asks";
    // Both players' movies ask, but only the names of player 0, who has the job, change. Player
    // 1's names end in h2.
    mHud->SetVariable("0HUD_playerState", "0");
    mHud->SetVariable("1HUD_playerState", "0");
    const u32 job[5] = {0x56AAC0BE, 0x6EC81F19, 0xCD511AB8, 0xFBDE5E1E, 0x85392E0A};
    const char* names[5] = {"mc_mi0", "mc_mi1", "mc_mi2", "mc_mi3", "mc_mi4"};
    for (s32 i = 0; i < 5; ++i)
        EXPECT_EQ(Bound(names[i]), job[i]) << names[i];
    EXPECT_EQ(Bound("mc_mi0h2"), 0x1B9D263Cu) << "the other player keeps the motive icons";
    EXPECT_EQ(Bound("mc_mi4h2"), 0x472475E0u);
}

TEST_F(HudBarsTest, OutsideAJobTheBarsShowTheSelectedPersonsMotivesAndMood)
{
    EXPECT_EQ(Get("0HUD_bar0"), "0") << "no selection";
    EXPECT_EQ(Get("0HUD_bar5"), "0");
    Person person;
    person.GetMotives().motives[9] = -37.8f;   // bladder
    person.GetMotives().motives[15] = 60.0f;   // fun
    gTheGameRegistry.SetPlayerSelection(0, &person);
    // Motives run from -100 to 100, so the percentage is (value + 100) / 2: -37 gives 31.5, cut to
    // 31, and 60 gives 80.
    EXPECT_EQ(Get("0HUD_bar0"), "31");
    EXPECT_EQ(mHud->GetBarRawValue(0, 0), -37) << "truncated";
    EXPECT_EQ(Get("0HUD_bar3"), "80");
    EXPECT_EQ(Get("1HUD_bar0"), "0") << "player 1 selects nobody";
    person.ComputeMood();
    EXPECT_EQ(Get("0HUD_bar5"), std::to_string((s32(person.GetMotive(3)) + 100) / 2));
}

TEST_F(HudBarsTest, BarFiveIsTheJobScoreOfTheCurvesOnceTheyAreLoaded)
{
    ASSERT_EQ(mHud->SetHUDMode(1, 2, 1), 1);
    const char* curves[] = {"(0;2) (100;2)", "(0;0) (100;1)", "(0;1)", "(50;0) (100;4)"};
    ASSERT_EQ(mHud->LoadJobScoreCurveTexts(curves, 4), 1);
    EXPECT_EQ(mHud->GetJobCurveCount(), 4);
    const s32 values[4] = {-20, 60, -80, 100};   // 40, 80, 10 and 100 %
    for (s32 bar = 0; bar < 4; ++bar)
        ASSERT_EQ(mHud->SetBarValue(bar, values[bar]), 1);
    // Each curve, read at its bar's percentage, gives that bar's weight: 2, 0.8, 1 and 4. The
    // score is the weighted mean, (80 + 64 + 10 + 400) / 7.8 = 71.03, cut to 71.
    EXPECT_EQ(Get("1HUD_bar5"), "71");
    EXPECT_EQ(mHud->SetBarValue(5, 20), 0) << "bar 5 follows its curves";
    EXPECT_EQ(Get("0HUD_bar1"), "0") << "the other player's bars stay reset";

    // The mode is the same but the level differs, which is enough for a reset that drops the four
    // curves.
    ASSERT_EQ(mHud->SetHUDMode(1, 0, 1), 1);
    EXPECT_EQ(mHud->LoadJobScoreCurves(0, 1), 0) << "job level 0 takes no curves";
    EXPECT_EQ(mHud->GetJobCurveCount(), 0);
    EXPECT_EQ(mHud->SetBarValue(5, 20), 1) << "without curves bar 5 is a plain bar";
    // 20 reads as 20 %, so bar 5 runs from 0 to 100; on the -100 to 100 range of the other bars it
    // would be 60 %.
    EXPECT_EQ(Get("1HUD_bar5"), "20");
}

} // namespace hudbars_test
