// The running thread's uncontended OS calls skip the CPU lock; these tests pin that they still mean what the
// locked forms mean: interrupts are delivered at them, a blocked or boosted state is never skipped over, and
// under the real clock an alarm falls due while the thread never blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "case_reset.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_critical.h"
#include "sub_host.h"
#include "sub_internal.h"

namespace fastpath_test {

int gDelivered;

// Posts an interrupt from a host thread that is no OS thread, as a device does, and waits until it is posted.
void PostFromDevice()
{
    std::thread device([] { SubPostInterrupt([] { ++gDelivered; }); });
    device.join();
}

OSSemaphore gSem;
OSMutex     gMutex;

TEST(FastPaths, APendingInterruptIsDeliveredAtTheNextUncontendedCall)
{
    struct Case {
        const char*           call;
        std::function<void()> run;
    } cases[] = {
        {"OSWaitSemaphore with a count", [] { OSWaitSemaphore(&gSem); }},
        {"OSTryWaitSemaphore", [] { OSTryWaitSemaphore(&gSem); }},
        {"OSSignalSemaphore without waiters", [] { OSSignalSemaphore(&gSem); }},
        {"OSLockMutex on a free mutex", [] { OSLockMutex(&gMutex); }},
        {"OSLockMutex again by its owner", [] { OSLockMutex(&gMutex); }},
        {"OSTryLockMutex by its owner", [] { OSTryLockMutex(&gMutex); }},
        {"OSUnlockMutex of a nested hold", [] { OSUnlockMutex(&gMutex); }},
        {"OSUnlockMutex of another nested hold", [] { OSUnlockMutex(&gMutex); }},
        {"OSUnlockMutex of the last hold", [] { OSUnlockMutex(&gMutex); }},
        {"OSGetTime", [] { (void)OSGetTime(); }},
        {"OSRestoreInterrupts on", [] { OSRestoreInterrupts(TRUE); }},
    };
    OSInitSemaphore(&gSem, 1);
    OSInitMutex(&gMutex);
    for (const Case& c : cases) {
        int before = gDelivered;
        PostFromDevice();
        EXPECT_EQ(gDelivered, before) << "nothing runs before an OS call";
        c.run();
        EXPECT_EQ(gDelivered, before + 1) << c.call;
    }
    EXPECT_EQ(gMutex.thread, nullptr) << "the table locks and unlocks the mutex evenly";
}

TEST(FastPaths, WithInterruptsOffAPendingInterruptWaitsForTheRestore)
{
    OSInitSemaphore(&gSem, 2);
    BOOL level = OSDisableInterrupts();
    PostFromDevice();
    OSWaitSemaphore(&gSem);
    OSSignalSemaphore(&gSem);
    OSInitMutex(&gMutex);
    OSLockMutex(&gMutex);
    OSUnlockMutex(&gMutex);
    EXPECT_EQ(gDelivered, 0);
    EXPECT_EQ(OSRestoreInterrupts(level), FALSE);
    EXPECT_EQ(gDelivered, 1);
}

// The running thread holds the CPU quietly only while no interrupt waits and outside handlers: a critical
// section that skips disabling interrupts then misses nothing the restore would have delivered.
TEST(FastPaths, TheCpuIsHeldQuietlyOnlyWhileNoInterruptWaitsAndOutsideHandlers)
{
    OSInit();   // attaches this thread, which then holds the CPU
    EXPECT_TRUE(SubCpuHeldQuietly());
    BOOL level = OSDisableInterrupts();
    EXPECT_TRUE(SubCpuHeldQuietly()) << "interrupts off, nothing waiting";
    PostFromDevice();
    EXPECT_FALSE(SubCpuHeldQuietly()) << "an interrupt waits for the restore";
    bool quietInHandler = true;
    SubPostInterrupt([&quietInHandler] { quietInHandler = SubCpuHeldQuietly(); });
    OSRestoreInterrupts(level);
    EXPECT_EQ(gDelivered, 1);
    EXPECT_FALSE(quietInHandler) << "a handler does not hold the CPU as a thread";
    EXPECT_TRUE(SubCpuHeldQuietly()) << "everything delivered";
    std::thread host([] { EXPECT_FALSE(SubCpuHeldQuietly()) << "a host thread that is no OS thread"; });
    host.join();
}

struct TestThread {
    OSThread record{};
    u8       stack[4096];

    void Create(OSThreadEntry entry, s32 priority)
    {
        ASSERT_TRUE(OSCreateThread(&record, entry, nullptr, stack + sizeof stack, sizeof stack, priority,
                                   OS_THREAD_ATTR_DETACH));
    }
};

std::vector<std::string> gTrace;

void ForgetRecords()
{
    gDelivered = 0;
    gTrace.clear();
}
const bool kRecordsReset = casereset::AfterEachCase(&ForgetRecords);

void* TakeMutex(void*)
{
    OSLockMutex(&gMutex);
    gTrace.push_back("waiter took the mutex");
    OSUnlockMutex(&gMutex);
    return nullptr;
}

void* HoldMutexThenLetGo(void*)
{
    OSLockMutex(&gMutex);
    OSSuspendThread(OSGetCurrentThread());       // the main thread cancels the waiter meanwhile
    gTrace.push_back("priority before unlock " + std::to_string(OSGetCurrentThread()->priority));
    OSUnlockMutex(&gMutex);
    gTrace.push_back("priority after unlock " + std::to_string(OSGetCurrentThread()->priority));
    return nullptr;
}

TEST(FastPaths, UnlockingDropsABoostLeftByAWaiterThatWasCancelled)
{
    OSInitMutex(&gMutex);
    TestThread owner, waiter;
    owner.Create(HoldMutexThenLetGo, 20);
    waiter.Create(TakeMutex, 5);
    OSSetThreadPriority(OSGetCurrentThread(), 25);
    OSResumeThread(&owner.record);              // takes the mutex and suspends itself
    OSResumeThread(&waiter.record);             // blocks on the mutex: the owner runs at 5
    EXPECT_EQ(owner.record.priority, 5);
    OSCancelThread(&waiter.record);             // nobody waits any more, the boost stays until the unlock
    OSResumeThread(&owner.record);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"priority before unlock 5", "priority after unlock 20"}));
}

OSAlarm gAlarm;

// The CPU takes its clock once a process, when it starts: this case needs a process of its own.
TEST(FastPathsRealClock, AnAlarmFallsDueWhileTheThreadOnlyMakesUncontendedCalls)
{
    // This process runs the console clock in real time; nothing has started the CPU yet.
    SubConfig().virtualClock = false;
    ASSERT_FALSE(SubIsVirtualClock());
    OSInitSemaphore(&gSem, 1);
    OSCreateAlarm(&gAlarm);
    OSSetAlarm(&gAlarm, OSMillisecondsToTicks(2), [](OSAlarm*, OSContext*) { ++gDelivered; });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long calls = 0;
    while (gDelivered == 0 && std::chrono::steady_clock::now() < limit) {
        OSWaitSemaphore(&gSem);
        OSSignalSemaphore(&gSem);
        ++calls;
    }
    EXPECT_EQ(gDelivered, 1) << "after " << calls << " rounds";
}

} // namespace fastpath_test
