// The thread's CPU clock that the pixel pipeline reads around every draw: it follows the kernel's count of the
// thread's own time whether the thread works, sleeps or shares its processor with another, and never goes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include "sub_raster.h"

namespace threadclock_test {

u64 KernelCpuNanos()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return u64(now.tv_sec) * 1000000000u + u64(now.tv_nsec);
}

u64 WallNanos()
{
    return u64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count());
}

constexpr u64 kMs = 1000000;

// What the thread does between two readings: work, or sleep.
struct Phase {
    const char* what;
    bool        sleeps;
};

// Reads the clock after each step (a few microseconds of work, or a short sleep) for `wallNanos`, as the pipeline
// reads it between draws: returns how far it moved and how far the kernel's count of the thread's time moved,
// and checks that no reading went back.
void Follow(bool sleeps, u64 wallNanos, u64* clock, u64* kernel)
{
    const u64 clockStart = SubThreadCpuNanos(), kernelStart = KernelCpuNanos();
    const u64 end = WallNanos() + wallNanos;
    u64 last = clockStart;
    while (WallNanos() < end) {
        if (sleeps) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            volatile u32 spin = 0;
            for (u32 i = 0; i < 2000; ++i)
                spin = spin + 1;
        }
        const u64 now = SubThreadCpuNanos();
        ASSERT_GE(now, last) << "a reading went back";
        last = now;
    }
    *clock = SubThreadCpuNanos() - clockStart;
    *kernel = KernelCpuNanos() - kernelStart;
}

TEST(ThreadCpuClock, FollowsTheKernelsCountWhetherTheThreadWorksOrSleeps)
{
    const Phase phases[] = {{"working", false}, {"sleeping", true}};
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.what);
        u64 clock = 0, kernel = 0;
        Follow(p.sleeps, 40 * kMs, &clock, &kernel);
        const s64 apart = s64(clock) - s64(kernel);
        EXPECT_LT(apart < 0 ? -apart : apart, s64(kernel / 20 + 1 * kMs)) << clock << " ns against " << kernel;
        if (p.sleeps)
            EXPECT_LT(clock, 20 * kMs) << "a sleeping thread's clock stands nearly still";
        else
            EXPECT_GE(clock, 4 * kMs);
    }
}

// Two threads on one processor take turns: the monotonic clock runs on while the other one works, and the
// thread's clock must not count that.
TEST(ThreadCpuClock, CountsOnlyTheThreadsOwnTurnsOnASharedProcessor)
{
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    cpu_set_t one, before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    std::atomic<bool> stop{false};
    std::thread       other([&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    u64 clock = 0, kernel = 0;
    const u64 wall = WallNanos();
    Follow(false, 200 * kMs, &clock, &kernel);
    const u64 elapsed = WallNanos() - wall;
    stop = true;
    other.join();
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    EXPECT_LT(kernel, elapsed * 4 / 5) << "the threads did not take turns";
    const s64 apart = s64(clock) - s64(kernel);
    EXPECT_LT(apart < 0 ? -apart : apart, s64(kernel / 20 + 1 * kMs)) << clock << " ns against " << kernel;
}

} // namespace threadclock_test
