// The fire-code meter: the bar's geometry for a use, the show laid out at once off to the right, the slide in
// and out waiting for the movie, the fill tweens with their durations and the wait for a running one, the
// fire fading in above 96 % and out again, and the show that does not clamp a use above the limit.
#include "buildbuy_fixture.h"
#include "buildbuy/fcmtarget.h"

namespace fcmtarget_test {

using buildbuy_fixture::BuildBuyWorld;
using buildbuy_fixture::Calls;

// The meter is made after the base SetUp has created the UI database and the screen manager, and
// destroyed before the base TearDown removes them.
class FCMTest : public BuildBuyWorld {
protected:
    void SetUp() override
    {
        BuildBuyWorld::SetUp();
        meter = std::make_unique<FCMTarget>();
    }
    void TearDown() override
    {
        meter.reset();
        BuildBuyWorld::TearDown();
    }
    // The meter loaded, shown at the use now and slid in.
    void ShowIn(f32 usage)
    {
        // The order matters: Show lays the bar out for the use already set, the movie's question
        // marks the meter as loaded, and only then does Update start the slide in. The callback
        // ends the slide, without which UpdateFill would send nothing, and Take drops these calls
        // so that a test sees just its own.
        SetUsage(usage);
        Ask(*meter, "0FCM_exists");
        meter->Show();
        meter->Update();
        meter->SetVariable("0show_callback_FCM", "");
        Take();
    }
    std::unique_ptr<FCMTarget> meter;
};

TEST(FCMGeometry, TheBarIsOddAndGrowsUpFromTheBase)
{
    // The expected places follow from the height. With h / 2 rounded down, barY is 326 - h / 2 and
    // capY is barY - h / 2. At 62 percent the height is 103 and its half 51, so barY is 326 - 51 =
    // 275 and capY is 275 - 51 = 224. At 0 percent a bar of height 1 remains, with both at 326.
    struct Case {
        s32 percent, height, barY, capY;
    } cases[] = {
        {62, 103, 275, 224}, {25, 41, 306, 286}, {50, 83, 285, 244}, {0, 1, 326, 326},
        {100, 167, 243, 160}, {120, 199, 227, 128},
    };
    for (const Case& c : cases) {
        const FCMTarget::Geometry g = FCMTarget::GeometryFor(c.percent);
        EXPECT_EQ(g.height, c.height) << c.percent;
        EXPECT_EQ(g.barY, c.barY) << c.percent;
        EXPECT_EQ(g.capY, c.capY) << c.percent;
    }
}

TEST_F(FCMTest, ShowLaysTheBarOutAtOnceOffToTheRight)
{
    // A use of 0.625 becomes 313 of 500 models, or 62.6 percent; the fraction is dropped, so the
    // bar gets the height for 62. The x of 64 is the place off to the right from which the slide
    // in starts.
    struct Case {
        f32         usage;
        const char* layout;
        u32         fire;
    } cases[] = {
        {0.625f, "<id>0FCM</id><vis>1</vis><x>64</x><id>0FCM_fullbar</id><h>103</h><y>275</y><id>0FCM_cap</id>"
                 "<y>224</y><id>0FCM_bottom</id><y>330</y><id>0FCM_fire</id><alpha>0</alpha>", 0},
        {0.25f, "<id>0FCM_fullbar</id><h>41</h><y>306</y><id>0FCM_cap</id><y>286</y>", 0},
        {0.98f, "<id>0FCM_fire</id><alpha>100</alpha>", 1},
        {1.2f, "<id>0FCM_fullbar</id><h>199</h>", 1},   // not clamped
    };
    // One meter serves all the cases, so a repeated Show without a Hide must lay the bar out
    // afresh. Each layout has to lie whole inside a single Reflow call.
    for (const Case& c : cases) {
        SetUsage(c.usage);
        Take();
        meter->Show();
        const Calls calls = Take();
        EXPECT_EQ(CallsWith(calls, {"Reflow", c.layout}).size(), 1u) << c.usage << testing::PrintToString(calls);
        EXPECT_EQ(meter->IsFireShown(), c.fire) << c.usage;
        EXPECT_EQ(meter->IsWanted(), 1u);
    }
    EXPECT_TRUE(screens->IsScreenOpen(FCMTarget::kScreen));
}

TEST_F(FCMTest, TheMeterSlidesInAndOutOnlyOnceLoadedAndBetweenCallbacks)
{
    SetUsage(0.5f);
    meter->Show();
    meter->Update();
    EXPECT_EQ(meter->IsVisible(), 0u) << "nothing before the movie asked";
    // This question is what marks the meter as loaded; another name gets an empty answer.
    EXPECT_EQ(Ask(*meter, "0FCM_exists"), "loaded");
    EXPECT_EQ(Ask(*meter, "0FCM_other"), "");
    Take();
    meter->Update();
    EXPECT_EQ(CallsWith(Take(), {"Tween", "<id>0FCM</id><dur>250</dur>", "0show_callback_FCM", "<x>0</x><alpha>100</alpha>"})
                  .size(),
              1u);
    // A Hide during the slide in is remembered, not lost: the slide out starts with the first
    // Update after the show callback.
    meter->Hide();
    meter->Update();
    EXPECT_TRUE(Take().empty()) << "the slide in runs";
    meter->SetVariable("0show_callback_FCM", "");
    meter->Update();
    EXPECT_EQ(CallsWith(Take(), {"Tween", "0hide_callback_FCM", "<x>64</x><alpha>0</alpha>"}).size(), 1u);
    // The hide callback itself makes the meter invisible, with no further Update needed.
    meter->SetVariable("0hide_callback_FCM", "");
    EXPECT_EQ(CallsWith(Take(), {"Reflow", "<id>0FCM</id><vis>0</vis>"}).size(), 1u);
    EXPECT_EQ(meter->IsVisible(), 0u);
    meter->Update();
    EXPECT_TRUE(Take().empty());
}

TEST_F(FCMTest, AChangeTweensBarAndCapAndLaterChangesWaitForTheZenith)
{
    ShowIn(0.25f);
    SetUsage(0.625f);
    meter->UpdateFill();
    Calls calls = Take();
    // The duration is 6 per percent moved plus 33: from 25 to 62 is 37 x 6 + 33 = 255. Only the
    // bar's tween carries the zenith callback; the cap's runs equally long and names none, so one
    // callback ends the pair.
    EXPECT_EQ(CallsWith(calls, {"Tween", "<id>0FCM_fullbar</id><dur>255</dur>", "0tween_zenith_FCM",
                                "<h>103</h><y>275</y>"}).size(), 1u) << testing::PrintToString(calls);
    EXPECT_EQ(CallsWith(calls, {"Tween", "<id>0FCM_cap</id><dur>255</dur>", "NO_CALLBACK", "<y>224</y>"}).size(), 1u);
    // The shown percent takes the new value when the tween is sent, before its callback arrives.
    EXPECT_EQ(meter->GetShownPercent(), 62);
    // 40 then 45 while the tween runs: nothing until the zenith, then one tween from 62 to the newest.
    SetUsage(0.40f);
    meter->UpdateFill();
    SetUsage(0.45f);
    meter->UpdateFill();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(meter->GetTargetPercent(), 45);
    meter->SetVariable("0tween_zenith_FCM", "");
    meter->UpdateFill();
    calls = Take();
    ASSERT_EQ(CallsWith(calls, {"Tween", "0FCM_fullbar"}).size(), 1u);
    // Two calls match because bar and cap are tweened with the same duration.
    EXPECT_EQ(CallsWith(calls, {"Tween", "<dur>135</dur>"}).size(), 2u) << "|62 - 45| x 6 + 33";
    meter->SetVariable("0tween_zenith_FCM", "");
    meter->UpdateFill();
    EXPECT_TRUE(Take().empty()) << "no change, nothing sent";
}

TEST_F(FCMTest, FillDurationsFollowTheDistance)
{
    struct Case {
        f32 from, to;
        const char* duration;
    } cases[] = {{0.40f, 0.45f, "<dur>63</dur>"}, {0.0f, 1.0f, "<dur>633</dur>"}};
    for (const Case& c : cases) {
        ShowIn(c.from);
        SetUsage(c.to);
        meter->UpdateFill();
        EXPECT_EQ(CallsWith(Take(), {"Tween", "0FCM_fullbar", c.duration}).size(), 1u) << c.from << " " << c.to;
        // Ends the running tween, so that the next case's fill is not held back by it.
        meter->SetVariable("0tween_zenith_FCM", "");
    }
}

TEST_F(FCMTest, TheFireFadesInAboveNinetySixAndOutAgain)
{
    ShowIn(0.90f);
    // The fraction is dropped, so this counts as 96, and the fire needs more than 96.
    SetUsage(0.965f);   // 96 %
    meter->UpdateFill();
    meter->SetVariable("0tween_zenith_FCM", "");
    EXPECT_TRUE(CallsWith(Take(), {"FCM_fire"}).empty());
    SetUsage(0.98f);
    meter->UpdateFill();
    EXPECT_EQ(CallsWith(Take(), {"Tween", "<id>0FCM_fire</id><dur>250</dur>", "0show_fire_tween_FCM",
                                 "<alpha>100</alpha>"}).size(), 1u);
    // The use has not changed and the fade's callback has not come, so a second fade must not
    // start.
    meter->UpdateFill();
    EXPECT_TRUE(CallsWith(Take(), {"FCM_fire"}).empty()) << "one fade at a time";
    meter->SetVariable("0show_fire_tween_FCM", "");
    EXPECT_EQ(meter->IsFireShown(), 1u);
    // The bar's own tween to 98 is still open; it is ended separately from the fire's fade, before
    // the use changes again.
    meter->SetVariable("0tween_zenith_FCM", "");
    SetUsage(0.5f);
    meter->UpdateFill();
    EXPECT_EQ(CallsWith(Take(), {"Tween", "0hide_fire_tween_FCM", "<alpha>0</alpha>"}).size(), 1u);
    meter->SetVariable("0hide_fire_tween_FCM", "");
    EXPECT_EQ(meter->IsFireShown(), 0u);
}

TEST_F(FCMTest, AShowAboveTheLimitIsClampedByTheNextFill)
{
    ShowIn(1.2f);
    EXPECT_EQ(meter->GetShownPercent(), 120);
    // The use is still 1.2, yet the clamp alone makes a change: the bar goes from 120 to 100,
    // which takes 20 x 6 + 33 = 153 and ends at height 167.
    meter->UpdateFill();
    EXPECT_EQ(meter->GetTargetPercent(), 100);
    EXPECT_EQ(meter->GetShownPercent(), 100);
    EXPECT_EQ(CallsWith(Take(), {"Tween", "<id>0FCM_fullbar</id><dur>153</dur>", "<h>167</h>"}).size(), 1u);
}

TEST_F(FCMTest, NothingFillsWhileTheMeterIsOffScreen)
{
    // Without the movie's question, Update and the show callback that ShowIn goes through, the
    // meter is wanted but not yet visible, so the shown percent stays at the 30 that Show laid
    // out.
    SetUsage(0.3f);
    meter->Show();
    Take();
    SetUsage(0.8f);
    meter->UpdateFill();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(meter->GetShownPercent(), 30);
}

} // namespace fcmtarget_test
