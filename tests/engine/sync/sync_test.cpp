// Semaphores, mutexes, recursive mutexes and timed sleeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk_test.h"
#include "sync/e_sync.h"

namespace sync_test {

TEST(Semaphore, InitialCountAndMaximum)
{
    struct Case { u32 maximum; s32 initial; int takes; } cases[] = {
        {3, -1, 3},   // -1 starts full
        {3, 0, 0},
        {2, 1, 1},
    };
    for (const Case& c : cases) {
        ESemaphore s;
        EXPECT_EQ(s.Init(c.maximum, c.initial), 1);
        int taken = 0;
        // A time-out of 0 does not block, so the loop counts how many takes succeed before the
        // semaphore is empty.
        while (s.Wait(0))
            ++taken;
        EXPECT_EQ(taken, c.takes) << "maximum " << c.maximum << " initial " << c.initial;
    }
}

TEST(Semaphore, SignalsBeyondTheMaximumAreDropped)
{
    ESemaphore s;
    s.Init(2, 0);
    for (int i = 0; i < 5; ++i)
        s.Signal();
    EXPECT_EQ(s.GetCount(), 2);
    // The variant for interrupt handlers must keep to the same maximum.
    s.SignalFromInterrupt();
    EXPECT_EQ(s.GetCount(), 2);
}

TEST(Mutex, UnlockingTwiceLeavesOneCount)
{
    EMutex m;
    EXPECT_EQ(m.Lock(0), 1);
    // This mutex is not recursive: even the thread that holds it is refused a second lock.
    EXPECT_EQ(m.TryLock(), 0);
    m.Unlock();
    m.Unlock();
    EXPECT_EQ(m.Lock(0), 1);
    EXPECT_EQ(m.Lock(0), 0) << "a second unlock must not let two lockers in";
}

// Shared with the contender thread, whose argument goes unused. The test must set the pointer
// before the thread is resumed.
ERecursiveMutex*         gRecursive;
std::vector<std::string> gTrace;

void* Contender(void*)
{
    gTrace.push_back("contender waits");
    gRecursive->Lock(0);   // the time-out is ignored: it blocks
    gTrace.push_back("contender got it");
    gRecursive->Unlock();
    return nullptr;
}

TEST(RecursiveMutex, TheOwnerNeedsAsManyUnlocksAsLocks)
{
    ERecursiveMutex m;
    gRecursive = &m;
    gTrace.clear();   // a repeated run traces its own contender
    m.Lock();
    m.Lock();
    m.Lock();
    // Static, because the thread record and its stack must stay valid for as long as the operating
    // system may use them.
    static OSThread t;
    static u8 stack[4096];
    // The stack is passed by its upper end, since it grows downwards. The thread is created
    // suspended and runs only after the resume below.
    ASSERT_TRUE(OSCreateThread(&t, Contender, nullptr, stack + sizeof stack, sizeof stack, 10, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&t);   // more urgent: runs until it blocks on the mutex
    EXPECT_EQ(gTrace, (std::vector<std::string>{"contender waits"}));
    m.Unlock();
    m.Unlock();
    EXPECT_EQ(gTrace.size(), 1u);
    // The third unlock matches the third lock and frees the mutex. The contender then runs to its
    // end before the next line, giving up its own lock, so the depth is 0.
    m.Unlock();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"contender waits", "contender got it"}));
    EXPECT_EQ(m.GetDepth(), 0);
}

TEST(RecursiveMutex, UnlockAtDepthZeroDoesNothing)
{
    ERecursiveMutex m;
    // The extra unlock must not push the depth to -1, or the next lock would bring it only to 0
    // while the mutex is held.
    m.Unlock();
    EXPECT_EQ(m.GetDepth(), 0);
    m.Lock();
    EXPECT_EQ(m.GetDepth(), 1);
    m.Unlock();
    EXPECT_EQ(m.GetDepth(), 0);
}

TEST(TimedEvent, SleepReturnsAfterExactlyTheTimeOnTheVirtualClock)
{
    ASSERT_TRUE(SubIsVirtualClock());
    for (u32 ms : {10u, 1u, 250u}) {
        OSTime start = OSGetTime();
        ETimedEvent e;
        e.Sleep(ms);
        // Exact equality is possible only because virtual time moves in step with the sleep; on a
        // real clock the thread would wake somewhat late. Hence the assertion at the start.
        EXPECT_EQ(OSGetTime() - start, OSMillisecondsToTicks(ms));
    }
}

} // namespace sync_test
