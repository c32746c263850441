// The UI clock: steps in whole milliseconds from the truncated readings, and no step across a stall or a
// reading that went back. A scripted timer gives the readings, fractions of a millisecond included.
#include <gtest/gtest.h>

#include "threads/e_timer.h"
#include "ui/framework/host/uiclock.h"

namespace uiclock_test {

// Answers every reading with the seconds the test set, and stands in for the program's timer meanwhile.
class ScriptedTimer : public ETimer {
public:
    ScriptedTimer() : mPrevious(gTimer) { gTimer = this; }
    ~ScriptedTimer() override { gTimer = mPrevious; }
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord*) override { ++resets; }
    f32  Elapsed(ETimerRecord*) override { return seconds; }
    f32  ElapsedAgain(ETimerRecord*) override { return seconds; }

    f32 seconds = 0.0f;
    int resets = 0;

private:
    ETimer* mPrevious;
};

TEST(UIClock, StepsAreTheDifferenceOfTheTruncatedReadingsAndStallsGiveNone)
{
    ScriptedTimer timer;
    ETimerRecord stamp{};
    timer.seconds = 10.0f;
    EXPECT_EQ(UIClock::Start(&stamp), 1u);
    EXPECT_EQ(timer.resets, 1) << "the stamp is started on the engine timer";
    struct Case {
        f32 reading;
        s32 step;
    } cases[] = {
        {10.009765625f, 9},
        {10.025390625f, 16},   // 10025 - 10009, not the truncated 15.625
        {10.125f, 100},
        {10.75f, 0},           // a stall of more than half a second
        {10.74f, 0},           // the time went back
        {10.76f, 20},          // the stall's reading is the new start
    };
    for (const Case& c : cases) {
        timer.seconds = c.reading;
        UIClock::Tick();
        EXPECT_EQ(UIClock::GetStepMs(), c.step) << c.reading;
    }
}

TEST(UIClock, TheFirstTickCountsTheTimeSinceTheStart)
{
    ScriptedTimer timer;
    ETimerRecord stamp{};
    timer.seconds = 2.5f;
    UIClock::Start(&stamp);
    timer.seconds = 2.53125f;
    UIClock::Tick();
    EXPECT_EQ(UIClock::GetStepMs(), 31);
    // Exactly half a second is no stall.
    timer.seconds = 3.03125f;
    UIClock::Tick();
    EXPECT_EQ(UIClock::GetStepMs(), 500);
}

} // namespace uiclock_test
