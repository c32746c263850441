// The game's time base on the virtual clock, and the packed calendar stamp from calendar fields.
#include <gtest/gtest.h>

#include "foundation/timer.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "threads/e_timer.h"

namespace timer_test {

// The game's clock starts once a process and never stops: the cases that start it need a process of their own.
TEST(Timer, MillisecondsStartAtZeroOnTheFirstCallAndCountFromThere)
{
    ASSERT_NE(gTimer, nullptr);
    SubAdvanceTime(OSSecondsToTicks(5));   // time before the first call does not count
    EXPECT_FALSE(Timer::IsStarted());
    EXPECT_EQ(Timer::GetMilliseconds(), 0u);
    EXPECT_TRUE(Timer::IsStarted());
    SubAdvanceTime(OSMillisecondsToTicks(1234));
    EXPECT_EQ(Timer::GetMilliseconds(), 1234u);
    SubAdvanceTime(OSMicrosecondsToTicks(600));   // the engine timer counts whole milliseconds
    EXPECT_EQ(Timer::GetMilliseconds(), 1234u);
    SubAdvanceTime(OSMillisecondsToTicks(766));
    EXPECT_EQ(Timer::GetMilliseconds(), 2000u);
}

TEST(Timer, StartTwiceKeepsTheFirstStart)
{
    Timer::Start();
    SubAdvanceTime(OSMillisecondsToTicks(40));
    Timer::Start();
    SubAdvanceTime(OSMillisecondsToTicks(2));
    EXPECT_EQ(Timer::GetMilliseconds(), 42u);
}

TEST(Timer, CounterIsZeroUntilStartedThenTicksAtItsOwnScale)
{
    s64 counter = -1;
    EXPECT_EQ(Timer::GetCounter(&counter), 0);
    EXPECT_EQ(counter, 0);
    Timer::Start();
    SubAdvanceTime(OSSecondsToTicks(2));
    EXPECT_EQ(Timer::GetCounter(&counter), 1);
    EXPECT_EQ(counter, 32283);   // 2 s x 16141.872, not 2 x the reported frequency (32282)
    s64 frequency = 0;
    EXPECT_EQ(Timer::GetCounterFrequency(&frequency), 1);
    EXPECT_EQ(frequency, 16141);
}

struct StampCase {
    const char* what;
    s32         year, mon, mday, hour, min, sec;
    u32         stamp;
};

TEST(Timer, PackedStampPutsEachCalendarFieldInItsBits)
{
    const StampCase cases[] = {
        {"14 March 2005 10:20:30", 2005, 2, 14, 10, 20, 30, 0x549C916Eu},
        {"midnight, 1 January 2000", 2000, 0, 1, 0, 0, 0, (16u << 26) | (1u << 17)},
        {"the last second of a day", 2001, 11, 31, 23, 59, 59, (17u << 26) | (11u << 22) | (31u << 17) | 86399u},
        {"only the year's low six bits", 2064, 0, 0, 0, 0, 0, 16u << 26},
        {"a month beyond its four bits is cut", 2000, 17, 0, 0, 0, 0, (16u << 26) | (1u << 22)},
        {"a second count beyond 17 bits is cut", 2000, 0, 0, 40, 0, 0, (16u << 26) | (144000u & 0x1FFFFu)},
    };
    for (const StampCase& c : cases) {
        OSCalendarTime t{};
        t.year = c.year;
        t.mon = c.mon;
        t.mday = c.mday;
        t.hour = c.hour;
        t.min = c.min;
        t.sec = c.sec;
        EXPECT_EQ(Timer::PackDateTime(t), c.stamp) << c.what;
    }
}

TEST(Timer, PackedStampOfNowFollowsTheConsoleClock)
{
    const u32 before = Timer::GetPackedDateTime();
    OSCalendarTime now;
    OSTicksToCalendarTime(OSGetTime(), &now);
    EXPECT_EQ(before >> 26, u32(now.year & 63));
    EXPECT_EQ((before >> 22) & 15, u32(now.mon));
    EXPECT_EQ((before >> 17) & 31, u32(now.mday));
    SubAdvanceTime(OSSecondsToTicks(1));
    const u32 after = Timer::GetPackedDateTime();
    // One second later: the second of the day moves on by one (or wraps to the next day's 0).
    EXPECT_TRUE((after & 0x1FFFF) == (before & 0x1FFFF) + 1 || (after & 0x1FFFF) == 0) << std::hex << before << " " << after;
}

} // namespace timer_test
