// The console timer on the virtual clock: whole milliseconds only, the fraction dropped at every reading.
#include <gtest/gtest.h>

#include <vector>

#include "sdk_os.h"
#include "sdk_test.h"
#include "threads/e_timer.h"

namespace timer_test {

// Moves a virtual clock by known steps and compares what gTimer reports for a record. Reset has to
// come first, since it stamps the record and zeroes its seconds. Each Elapsed then adds the whole
// milliseconds since the stamp and stamps again, so two steps of 1500 microseconds give 2 ms and
// not 3.
TEST(Timer, ElapsedCountsWholeMillisecondsAndDropsTheRest)
{
    struct Case { const char* what; std::vector<s64> steps; f32 seconds; } cases[] = {
        {"999 microseconds add nothing", {999}, 0.0f},
        {"1.5 ms add one millisecond", {1500}, 0.001f},
        {"each reading drops its fraction", {1500, 1500}, 0.002f},
        {"fractions never add up", {750, 750, 750, 750}, 0.0f},
        {"a second and a bit", {1000999}, 1.0f},
    };
    ASSERT_NE(gTimer, nullptr);
    for (const Case& c : cases) {
        ETimerRecord record;
        gTimer->Reset(&record);
        EXPECT_EQ(record.seconds, 0.0f);
        f32 seconds = 0.0f;
        for (s64 us : c.steps) {
            SubAdvanceTime(OSMicrosecondsToTicks(us));
            seconds = gTimer->Elapsed(&record);
        }
        EXPECT_FLOAT_EQ(seconds, c.seconds) << c.what;
        EXPECT_EQ(record.seconds, seconds);
    }
}

TEST(Timer, ResetStampsNowAndClearsTheSeconds)
{
    ETimerRecord record;
    gTimer->Reset(&record);
    SubAdvanceTime(OSMillisecondsToTicks(25));
    EXPECT_FLOAT_EQ(gTimer->ElapsedAgain(&record), 0.025f);
    gTimer->Reset(&record);
    EXPECT_EQ(record.seconds, 0.0f);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    u64 stamp = (u64(record.stampHigh) << 32) | record.stampLow;
    EXPECT_EQ(stamp, u64(OSGetTime()));
    SubAdvanceTime(OSMillisecondsToTicks(3));
    // Had the stamp stayed at the first Reset, this would read 28 ms.
    EXPECT_FLOAT_EQ(gTimer->Elapsed(&record), 0.003f);
}

} // namespace timer_test
