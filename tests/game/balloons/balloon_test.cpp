// The icon balloon's simulation side: turning it on and off, the per-tick frames, display time, effects and
// alternation, and what the drawn side is told.
#include <gtest/gtest.h>

#include <vector>

#include "balloons/balloon.h"
#include "threads/e_frameclock.h"

namespace balloon_test {

// A made-up address that must never be dereferenced. It lets a test recognise the owner a balloon
// hands to the presentation without building a world object.
WorldObjectImpl* const kOwner = reinterpret_cast<WorldObjectImpl*>(0x1000);   // only compared

// Stands in for the drawn side and keeps its calls in order. The stored balloon pointers are not
// owned and may outlive their balloons, so a test may compare them only while the balloon is in
// scope.
class RecordingPresentation : public BalloonPresentation {
public:
    void OnBalloonCreated(Balloon& balloon) override { created.push_back(&balloon); }
    void OnIconChanged(WorldObjectImpl* owner) override { changed.push_back(owner); }
    std::vector<Balloon*>          created;
    std::vector<WorldObjectImpl*> changed;
};

class BalloonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is a global that a balloon calls from its constructor, so it has to be set
        // before a test body builds its first balloon.
        gBalloonPresentation = &presentation;
        savedFrameTime = EFrameClock::sFrameTime;
    }
    void TearDown() override
    {
        // The presentation is a member of this fixture. Leaving the global set would let a later
        // balloon call into a destroyed object.
        gBalloonPresentation = nullptr;
        // The frame time is shared by the whole program and the alternation test overwrites it, so
        // the saved value goes back for whatever runs next.
        EFrameClock::sFrameTime = savedFrameTime;
    }
    RecordingPresentation presentation;
    f32 savedFrameTime = 0.0f;
};

TEST_F(BalloonTest, ANewBalloonIsOffWithItsDefaultsAndTellsTheDrawnSide)
{
    Balloon balloon(kOwner);
    EXPECT_FALSE(balloon.IsShowing());
    EXPECT_EQ(balloon.alternatePeriodMs, 400);
    EXPECT_EQ(balloon.secondLayer, -1);
    EXPECT_EQ(balloon.thirdLayer, -1);
    EXPECT_EQ(balloon.peakScale, 1.0f);
    EXPECT_EQ(balloon.alpha, 1.0f);
    // An assertion and not an expectation, because the next line indexes the list.
    ASSERT_EQ(presentation.created.size(), 1u);
    EXPECT_EQ(presentation.created[0], &balloon);

    SlotRecord record;
    record.offsetX = 1.0f;
    record.offsetY = 2.0f;
    record.offsetZ = 3.0f;
    const Balloon anchored(record, kOwner);
    EXPECT_EQ(anchored.offset[0], 1.0f);
    EXPECT_EQ(anchored.offset[1], 2.0f);
    EXPECT_EQ(anchored.offset[2], 3.0f);
    // The record's Z becomes both the current height and the default height, the one that Reset
    // returns to.
    EXPECT_EQ(anchored.defaultHeight, 3.0f);
    SlotRecord back;
    anchored.WriteRecord(back);
    EXPECT_EQ(back.kind, 1);
    EXPECT_EQ(back.offsetZ, 3.0f);
}

// With three frames reversed, the start is frame 2; it counts down to 0 and then wraps to 2 again.
// Tick answers true on the tick that changes the frame, here every twelfth.
TEST_F(BalloonTest, AReversedAnimationShowsItsFramesBackwardsEveryTwelveTicks)
{
    Balloon balloon(kOwner);
    balloon.SetIconAnimation(99, 500, 3, true);
    EXPECT_EQ(balloon.icon, 500);
    EXPECT_EQ(presentation.changed, std::vector<WorldObjectImpl*>{kOwner}) << "marked for rebuilding";
    balloon.SetDurationLoops(2);
    EXPECT_EQ(balloon.remaining, 72) << "3 frames x 12 ticks x 2 loops";
    std::vector<s32> shown;
    std::vector<s32> advancedAt;
    for (s32 tick = 1; tick <= 48; ++tick) {
        // Sampled before the tick runs, at ticks 1, 13, 25 and 37, so each sample is the frame
        // held through the twelve ticks that follow.
        if (tick % 12 == 1)
            shown.push_back(balloon.frame);
        if (balloon.Tick())
            advancedAt.push_back(tick);
    }
    EXPECT_EQ(shown, (std::vector<s32>{2, 1, 0, 2}));
    EXPECT_EQ(advancedAt, (std::vector<s32>{12, 24, 36, 48}));

    s32 ticks = 0;
    // The cap turns a balloon that never ends into a failed expectation instead of a hang. The 48
    // ticks above leave 24 here.
    while (balloon.IsShowing() && ticks < 1000) {
        balloon.Tick();
        ++ticks;
    }
    EXPECT_EQ(48 + ticks, 72) << "off when its 72 ticks ran out";
    EXPECT_EQ(balloon.icon, 0) << "and reset";
}

TEST_F(BalloonTest, AForeverBalloonNeverEndsAndCountsItsTicksFromZero)
{
    Balloon balloon(kOwner);
    balloon.flags = Balloon::kGrow;
    balloon.peakScale = 7.0f;   // the grow scale is peak x t / 7 = t
    balloon.SetDuration(Balloon::kForever);
    EXPECT_EQ(balloon.elapsed, 0);
    for (s32 t = 0; t < 3; ++t) {
        balloon.Tick();
        // The first tick shows t = 0, so the scale starts at 0. A balloon with a finite duration
        // differs: its first tick already shows t = 1, as At relies on.
        EXPECT_FLOAT_EQ(balloon.scaleX, f32(t)) << t;
    }
    for (s32 i = 0; i < 5000; ++i)
        balloon.Tick();
    EXPECT_TRUE(balloon.IsShowing());
    EXPECT_EQ(balloon.remaining, Balloon::kForever);
}

// The effect values after t ticks (the last of them at t = initial - remaining = t).
struct Effects {
    f32 scale;
    f32 alpha;
    f32 height;
    bool showing;
};
// Runs a fresh balloon for t ticks and copies out the results. The duration of 1000 lies far
// beyond the largest t used, 70, so a reset seen here comes from an effect and not from the time
// running out.
Effects At(u32 flags, s32 t, f32 peak = 2.0f)
{
    Balloon balloon;
    balloon.SetIcon(5);
    balloon.flags = flags;
    balloon.peakScale = peak;
    balloon.SetDuration(1000);
    for (s32 i = 0; i < t; ++i)
        balloon.Tick();
    return {balloon.scaleX, balloon.alpha, balloon.offset[2], balloon.IsShowing()};
}

// Grow climbs to the peak over 7 ticks, then falls to 1 over the next 3: with peak 2, t = 9 gives
// 2 - 1 x 2/3. Rise adds 0.01 a tick, held back until t = 10 when combined with grow. Fade follows
// 1 - t/70 but only past t = 20, so the alpha drops from 1 straight to 0.7 at t = 21.
TEST_F(BalloonTest, GrowRiseAndFadeFollowTheTicksShown)
{
    const u32 growRise = Balloon::kGrow | Balloon::kRise;
    EXPECT_FLOAT_EQ(At(growRise, 1).scale, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(At(growRise, 7).scale, 2.0f);
    EXPECT_FLOAT_EQ(At(growRise, 9).scale, 2.0f - 1.0f * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(At(growRise, 10).scale, 1.0f);
    EXPECT_FLOAT_EQ(At(growRise, 20).scale, 1.0f);
    EXPECT_FLOAT_EQ(At(growRise, 10).height, 0.0f) << "no rise up to t = 10";
    EXPECT_FLOAT_EQ(At(growRise, 11).height, 0.01f) << "the first rise at t = 11";
    EXPECT_FLOAT_EQ(At(Balloon::kRise, 3).height, 0.03f) << "without grow it rises from the first tick";
    EXPECT_FLOAT_EQ(At(Balloon::kSink, 2).height, -0.02f);

    EXPECT_FLOAT_EQ(At(Balloon::kFade, 20).alpha, 1.0f) << "t = 20 is not past 20";
    EXPECT_FLOAT_EQ(At(Balloon::kFade, 21).alpha, 49.0f / 70.0f);
    EXPECT_FLOAT_EQ(At(Balloon::kFade, 35).alpha, 0.5f);
    EXPECT_FLOAT_EQ(At(Balloon::kFade, 70).alpha, 0.0f);
    EXPECT_TRUE(At(Balloon::kFade, 70).showing) << "without the switch-off flag it stays on";
    EXPECT_TRUE(At(Balloon::kFade | Balloon::kSwitchOffWhenFaded, 69).showing);
    // The alpha tells the two endings apart at t = 70: plain fade leaves it at 0, while switching
    // off goes through the reset and gives 1.
    const Effects off = At(Balloon::kFade | Balloon::kSwitchOffWhenFaded, 70);
    EXPECT_FALSE(off.showing) << "reset at t = 70";
    EXPECT_FLOAT_EQ(off.alpha, 1.0f) << "a reset restores the alpha";
}

TEST_F(BalloonTest, AlternationSwapsTheIconsWhenThePeriodIsReached)
{
    // 1/60 s is 16.67 ms and counts as whole milliseconds, 16. The period of 400 is therefore
    // reached at 25 x 16 = 400.
    EFrameClock::sFrameTime = 1.0f / 60.0f;   // 16 ms a tick
    Balloon balloon(kOwner);
    balloon.SetIcon(10);
    balloon.SetAlternateIcon(20, 400);
    EXPECT_EQ(balloon.flags, Balloon::kAlternate);
    balloon.SetDuration(Balloon::kForever);
    // Drops what the setup calls recorded, so the count at the end is the swap alone.
    presentation.changed.clear();
    for (s32 tick = 1; tick <= 24; ++tick)
        balloon.Tick();
    EXPECT_EQ(balloon.icon, 10) << "384 ms after 24 ticks";
    balloon.Tick();
    EXPECT_EQ(balloon.icon, 20) << "swapped on the 25th tick";
    EXPECT_EQ(balloon.alternateIcon, 10);
    EXPECT_EQ(balloon.alternateMs, 0);
    EXPECT_EQ(presentation.changed.size(), 1u) << "the drawn balloon is rebuilt";
}

TEST_F(BalloonTest, ResetTurnsItOffAndRestoresTheDefaults)
{
    Balloon balloon(kOwner);
    // Not zero, so the height checked after the reset can only have come from the default height.
    balloon.defaultHeight = 1.25f;
    balloon.SetIcon(3);
    balloon.SetAlternateIcon(4, 100);
    balloon.flags |= Balloon::kRise;
    balloon.offset[2] = 9.0f;
    balloon.scaleX = balloon.scaleY = 3.0f;
    balloon.alpha = 0.25f;
    balloon.peakScale = 1.5f;
    balloon.SetDuration(50);
    balloon.Reset();
    EXPECT_FALSE(balloon.IsShowing());
    EXPECT_EQ(balloon.icon, 0);
    EXPECT_EQ(balloon.alternateIcon, 0);
    EXPECT_EQ(balloon.flags, 0u);
    EXPECT_EQ(balloon.offset[2], 1.25f);
    EXPECT_EQ(balloon.scaleX, 1.0f);
    EXPECT_EQ(balloon.scaleY, 1.0f);
    EXPECT_EQ(balloon.alpha, 1.0f);
    EXPECT_EQ(balloon.peakScale, 1.0f);
}

TEST_F(BalloonTest, AnObjectIconIsOneFrameAndClearsTheLayers)
{
    Balloon balloon(kOwner);
    balloon.secondLayer = 7;
    balloon.thirdLayer = 8;
    ObjectType* const type = reinterpret_cast<ObjectType*>(0x2000);
    balloon.SetObjectIcon(type);
    EXPECT_EQ(balloon.icon, Balloon::kObjectIcon);
    EXPECT_EQ(balloon.objectType, type);
    EXPECT_EQ(balloon.frameCount, 1);
    EXPECT_EQ(balloon.frame, 0);
    EXPECT_EQ(balloon.frameStep, 1);
    EXPECT_EQ(balloon.secondLayer, -1);
    EXPECT_EQ(balloon.thirdLayer, -1);
}

TEST_F(BalloonTest, NoFramesMeansNoFrameStepping)
{
    Balloon balloon(kOwner);
    balloon.SetIconAnimation(0, 9, 0, false);
    // Long enough for both loops below, 60 ticks together, so no reset can hide a changed frame.
    balloon.SetDuration(100);
    bool advanced = false;
    // Tick stands on the left of the or, since the other order would stop ticking after the first
    // true answer.
    for (s32 i = 0; i < 30; ++i)
        advanced = balloon.Tick() || advanced;
    EXPECT_FALSE(advanced);
    EXPECT_EQ(balloon.frame, 0);
    // A reversed animation starts at count - 1, here -3, and stays there through 30 ticks.
    balloon.SetIconAnimation(0, 9, -2, true);   // a damaged count: no endless wrap
    for (s32 i = 0; i < 30; ++i)
        balloon.Tick();
    EXPECT_EQ(balloon.frame, -3);
}

} // namespace balloon_test
