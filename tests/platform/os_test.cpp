// The emulated CPU: strict priorities, hand-over at wake-ups, interrupts, alarms and the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_reset.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_host.h"

namespace os_test {

// A created thread with its own record and a recorded trace of what ran.
struct TestThread {
    OSThread record{};
    u8       stack[4096];

    void Create(OSThreadEntry entry, void* arg, s32 priority)
    {
        ASSERT_TRUE(OSCreateThread(&record, entry, arg, stack + sizeof stack, sizeof stack, priority,
                                   OS_THREAD_ATTR_DETACH));
    }
    void Start() { OSResumeThread(&record); }
};

std::vector<std::string> gTrace;

OSMessageQueue gQueue;
OSMessage      gSlots[4];

void* Receiver(void*)
{
    OSMessage m;
    OSReceiveMessage(&gQueue, &m, OS_MESSAGE_BLOCK);
    gTrace.push_back("received " + std::to_string(reinterpret_cast<uintptr_t>(m)));
    return nullptr;
}

void* Sender(void*)
{
    OSSendMessage(&gQueue, reinterpret_cast<OSMessage>(uintptr_t(7)), OS_MESSAGE_BLOCK);
    gTrace.push_back("send returned");
    return nullptr;
}

TEST(Scheduler, AMoreUrgentReceiverRunsBeforeTheSendReturns)
{
    OSInitMessageQueue(&gQueue, gSlots, 4);
    TestThread receiver, sender;
    receiver.Create(Receiver, nullptr, 17);
    sender.Create(Sender, nullptr, 24);
    receiver.Start();
    sender.Start();
    EXPECT_TRUE(gTrace.empty()) << "the main thread (16) keeps the CPU while it is ready";
    OSSetThreadPriority(OSGetCurrentThread(), 30);   // lets both run
    ASSERT_EQ(gTrace.size(), 2u);
    EXPECT_EQ(gTrace[0], "received 7");
    EXPECT_EQ(gTrace[1], "send returned");
}

void* Recorder(void* arg)
{
    gTrace.push_back(static_cast<const char*>(arg));
    return nullptr;
}

TEST(Scheduler, EqualPrioritiesNeverPreemptAndAPreemptedThreadQueuesLast)
{
    TestThread a, b, c;
    a.Create(Recorder, const_cast<char*>("a"), 20);
    b.Create(Recorder, const_cast<char*>("b"), 20);
    c.Create(Recorder, const_cast<char*>("c"), 18);
    a.Start();
    b.Start();
    OSSetThreadPriority(OSGetCurrentThread(), 20);   // equal to a and b: main keeps the CPU
    EXPECT_TRUE(gTrace.empty());
    c.Start();   // c preempts main, which goes behind a and b in the priority-20 queue
    EXPECT_EQ(gTrace, (std::vector<std::string>{"c", "a", "b"}));
}

TEST(Scheduler, YieldLetsEqualPrioritiesRunInArrivalOrder)
{
    TestThread a, b;
    a.Create(Recorder, const_cast<char*>("a"), 16);
    b.Create(Recorder, const_cast<char*>("b"), 16);
    b.Start();
    a.Start();
    EXPECT_TRUE(gTrace.empty());
    OSYieldThread();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"b", "a"}));
}

TEST(Scheduler, ResumingAMoreUrgentThreadHandsTheCpuOverAtOnce)
{
    TestThread t;
    t.Create(Recorder, const_cast<char*>("urgent"), 5);
    gTrace.push_back("before");
    t.Start();
    gTrace.push_back("after");
    EXPECT_EQ(gTrace, (std::vector<std::string>{"before", "urgent", "after"}));
    EXPECT_TRUE(OSIsThreadTerminated(&t.record));
}

// A ring of threads that pass one token round: each waits on its own semaphore, notes its letter and signals
// the next one's.
struct RingMember {
    OSSemaphore* own;
    OSSemaphore* next;
    char         letter;
    int          rounds;
    std::string* log;
};

void* PassToken(void* arg)
{
    RingMember& m = *static_cast<RingMember*>(arg);
    for (int i = 0; i < m.rounds; ++i) {
        OSWaitSemaphore(m.own);
        m.log->push_back(m.letter);
        OSSignalSemaphore(m.next);
    }
    return nullptr;
}

TEST(Scheduler, ThousandsOfHandOversBetweenHostThreadsKeepTheirOrder)
{
    // Each pass hands the CPU to another host thread, some while it still watches for its turn and some once
    // it has gone to sleep; a turn lost or given twice shows as a letter missing or out of order, or a hang.
    constexpr int kRounds = 3000;
    OSSemaphore   sems[3];
    for (OSSemaphore& sem : sems)
        OSInitSemaphore(&sem, 0);
    std::string log;
    RingMember  members[3] = {{&sems[0], &sems[1], 'a', kRounds, &log},
                              {&sems[1], &sems[2], 'b', kRounds, &log},
                              {&sems[2], &sems[0], 'c', kRounds, &log}};
    TestThread  threads[3];
    const s32   priorities[3] = {12, 14, 13};
    for (int i = 0; i < 3; ++i) {
        threads[i].Create(PassToken, &members[i], priorities[i]);
        threads[i].Start();
    }
    EXPECT_TRUE(log.empty()) << "each waits for the token";
    OSSignalSemaphore(&sems[0]);
    ASSERT_EQ(log.size(), size_t(3 * kRounds)) << "the main thread (16) runs again once the ring has ended";
    for (size_t i = 0; i < log.size(); ++i)
        ASSERT_EQ(log[i], "abc"[i % 3]) << "pass " << i;
    for (TestThread& t : threads)
        EXPECT_TRUE(OSIsThreadTerminated(&t.record));
}

OSSemaphore gSem;

void* Taker(void* arg)
{
    OSWaitSemaphore(&gSem);
    gTrace.push_back(static_cast<const char*>(arg));
    return nullptr;
}

TEST(Scheduler, TheMostUrgentWaiterTakesASignalledCount)
{
    OSInitSemaphore(&gSem, 0);
    TestThread low, high;
    low.Create(Taker, const_cast<char*>("low"), 12);
    high.Create(Taker, const_cast<char*>("high"), 8);
    low.Start();    // both block on the semaphore at once
    high.Start();
    EXPECT_EQ(OSSignalSemaphore(&gSem), 0);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"high"}));
    EXPECT_EQ(OSGetSemaphoreCount(&gSem), 0);
    OSSignalSemaphore(&gSem);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(OSTryWaitSemaphore(&gSem), 0) << "nothing left to take";
}

OSMutex gMutex;

void* LowHolder(void*)
{
    OSLockMutex(&gMutex);
    OSLockMutex(&gMutex);          // recursive
    gTrace.push_back("low holds");
    OSSuspendThread(OSGetCurrentThread());   // woken by the main thread with the mutex still held
    gTrace.push_back("low releases");
    OSUnlockMutex(&gMutex);
    OSUnlockMutex(&gMutex);
    gTrace.push_back("low done");
    return nullptr;
}

void* HighWaiter(void*)
{
    OSLockMutex(&gMutex);
    gTrace.push_back("high locked");
    OSUnlockMutex(&gMutex);
    return nullptr;
}

void* Middle(void*)
{
    gTrace.push_back("middle");
    return nullptr;
}

TEST(Scheduler, AMutexOwnerInheritsTheWaitersPriority)
{
    OSInitMutex(&gMutex);
    TestThread low, high, middle;
    low.Create(LowHolder, nullptr, 20);
    high.Create(HighWaiter, nullptr, 5);
    middle.Create(Middle, nullptr, 12);
    OSSetThreadPriority(OSGetCurrentThread(), 25);
    low.Start();                          // runs, takes the mutex twice and suspends itself
    EXPECT_EQ(gMutex.count, 2);
    EXPECT_EQ(gMutex.thread, &low.record);
    high.Start();                         // blocks on the mutex: low now runs at 5
    EXPECT_EQ(OSGetThreadPriority(&low.record), 20) << "the priority as set is unchanged";
    EXPECT_EQ(low.record.priority, 5);
    low.Start();                          // resumed: runs ahead of the ready middle thread
    middle.Start();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"low holds", "low releases", "high locked", "low done", "middle"}));
    EXPECT_EQ(low.record.priority, 20);
}

void* Blocker(void*)
{
    OSLockMutex(&gMutex);
    OSSleepThread(reinterpret_cast<OSThreadQueue*>(&gQueue.queueSend));   // never woken
    return nullptr;
}

TEST(Scheduler, CancellingAThreadReleasesItsMutexes)
{
    OSInitMutex(&gMutex);
    OSInitThreadQueue(&gQueue.queueSend);
    TestThread t;
    t.Create(Blocker, nullptr, 10);
    t.Start();
    EXPECT_EQ(gMutex.thread, &t.record);
    OSCancelThread(&t.record);
    EXPECT_EQ(gMutex.thread, nullptr);
    EXPECT_TRUE(OSTryLockMutex(&gMutex));
    EXPECT_TRUE(OSIsThreadTerminated(&t.record));
    OSUnlockMutex(&gMutex);
}

// A mutex initialised again while its holder still holds it is free afterwards, and the holder's list of
// held mutexes stays sound: taking the mutex again and a priority change return (the list once ran in a
// circle, and the priority change never came back).
TEST(Scheduler, AMutexInitialisedAgainWhileHeldIsFreeAndItsHolderKeepsASoundList)
{
    OSMutex other;
    OSInitMutex(&other);
    OSInitMutex(&gMutex);
    OSLockMutex(&other);
    OSLockMutex(&gMutex);
    OSInitMutex(&gMutex);
    EXPECT_EQ(gMutex.thread, nullptr);
    EXPECT_TRUE(OSTryLockMutex(&gMutex));
    OSSetThreadPriority(OSGetCurrentThread(), 20);
    EXPECT_EQ(OSGetThreadPriority(OSGetCurrentThread()), 20);
    OSUnlockMutex(&gMutex);
    EXPECT_EQ(gMutex.thread, nullptr);
    EXPECT_EQ(other.thread, OSGetCurrentThread()) << "the other mutex it holds stays held";
    OSUnlockMutex(&other);
    EXPECT_EQ(other.thread, nullptr);
}

OSAlarm gAlarm;
OSTime  gFiredAt;
int     gFired;

// The hold thread's case.
OSSemaphore gGameTick;
OSSemaphore gMainWake;
OSThread*   gUrgent;
OSThread*   gHold;
int         gGameProgress;
int         gUrgentRounds;
int         gStopHoldAt = -1;

// What the cases record, emptied after each case.
void ForgetRecords()
{
    gTrace.clear();
    gFired = 0;
    gFiredAt = 0;
    gUrgent = gHold = nullptr;
    gGameProgress = gUrgentRounds = 0;
    gStopHoldAt = -1;
}
const bool kRecordsReset = casereset::AfterEachCase(&ForgetRecords);

void OnAlarm(OSAlarm*, OSContext*)
{
    ++gFired;
    gFiredAt = OSGetTime();
}

TEST(Interrupts, AnAlarmDueWhileInterruptsAreOffRunsWhenTheyAreRestored)
{
    OSCreateAlarm(&gAlarm);
    OSSetAlarm(&gAlarm, OSMillisecondsToTicks(1), OnAlarm);
    BOOL level = OSDisableInterrupts();
    SubAdvanceTime(OSMillisecondsToTicks(5));
    (void)OSGetTime();           // an OS call with interrupts off delivers nothing
    EXPECT_EQ(gFired, 0);
    OSRestoreInterrupts(level);
    EXPECT_EQ(gFired, 1);
}

TEST(Interrupts, WaitForInterruptAdvancesTheVirtualClockToTheNextEvent)
{
    OSTime start = OSGetTime();
    OSCreateAlarm(&gAlarm);
    OSSetAlarm(&gAlarm, OSMillisecondsToTicks(10), OnAlarm);
    while (!gFired)
        OSWaitForInterrupt();
    EXPECT_EQ(gFiredAt - start, OSMillisecondsToTicks(10));
}

TEST(Interrupts, PeriodicAlarmsFireEveryPeriodUntilCancelled)
{
    OSTime start = OSGetTime();
    OSCreateAlarm(&gAlarm);
    OSSetPeriodicAlarm(&gAlarm, start, OSMillisecondsToTicks(10), OnAlarm);
    SubAdvanceTime(OSMillisecondsToTicks(35));
    EXPECT_EQ(gFired, 3);
    EXPECT_EQ(gFiredAt - start, OSMillisecondsToTicks(30));
    OSCancelAlarm(&gAlarm);
    SubAdvanceTime(OSMillisecondsToTicks(100));
    EXPECT_EQ(gFired, 3);
}

OSThread* gSleeper;

void WakeSleeper(OSAlarm*, OSContext*) { OSResumeThread(gSleeper); }

void* SleepyWorker(void*)
{
    gTrace.push_back("worker starts");
    OSSuspendThread(OSGetCurrentThread());
    gTrace.push_back("worker woken at " + std::to_string(OSTicksToMilliseconds(OSGetTime())));
    return nullptr;
}

TEST(Interrupts, AThreadReadiedByAHandlerRunsWhenTheHandlerReturns)
{
    TestThread t;
    gSleeper = &t.record;
    t.Create(SleepyWorker, nullptr, 10);
    t.Start();
    OSCreateAlarm(&gAlarm);
    OSSetAlarm(&gAlarm, OSMillisecondsToTicks(7), WakeSleeper);
    OSTime before = OSGetTime();
    SubAdvanceTime(OSMillisecondsToTicks(20));   // the handler readies the worker, which preempts main
    ASSERT_EQ(gTrace.size(), 2u);
    EXPECT_EQ(gTrace[1], "worker woken at " + std::to_string(OSTicksToMilliseconds(before) + 7));
}

// The hold thread freezes everything below priority 1 while interrupts and the priority-0 thread still run.

void* HoldLoop(void*)
{
    for (;;)
        OSWaitForInterrupt();
}

void* UrgentLoop(void*)
{
    for (;;) {
        ++gUrgentRounds;
        if (gUrgentRounds == gStopHoldAt)
            OSSuspendThread(gHold);
        OSSuspendThread(OSGetCurrentThread());
    }
}

void* GameLoop(void*)
{
    for (;;) {
        OSWaitSemaphore(&gGameTick);
        ++gGameProgress;
    }
}

void EveryTenMs(OSAlarm*, OSContext*)
{
    OSSignalSemaphore(&gGameTick);
    OSResumeThread(gUrgent);
}

void WakeMain(OSAlarm*, OSContext*) { OSSignalSemaphore(&gMainWake); }

void SleepMain(int ms)
{
    static OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarm(&alarm, OSMillisecondsToTicks(ms), WakeMain);
    OSWaitSemaphore(&gMainWake);
}

TEST(Interrupts, AResumedHoldThreadStopsTheGameButNotTheMonitor)
{
    OSInitSemaphore(&gGameTick, 0);
    OSInitSemaphore(&gMainWake, 0);
    TestThread hold, urgent, game;
    hold.Create(HoldLoop, nullptr, 1);
    urgent.Create(UrgentLoop, nullptr, 0);
    game.Create(GameLoop, nullptr, 24);
    gUrgent = &urgent.record;
    gHold = &hold.record;
    game.Start();
    urgent.Start();
    EXPECT_EQ(gUrgentRounds, 1);
    OSCreateAlarm(&gAlarm);
    OSSetPeriodicAlarm(&gAlarm, OSGetTime(), OSMillisecondsToTicks(10), EveryTenMs);

    SleepMain(95);
    EXPECT_EQ(gGameProgress, 9);
    EXPECT_EQ(gUrgentRounds, 10);

    gStopHoldAt = gUrgentRounds + 5;
    hold.Start();                      // main is frozen too until the urgent thread suspends the hold thread
    EXPECT_EQ(gUrgentRounds, 15) << "the priority-0 thread kept running";
    EXPECT_EQ(gGameProgress, 9) << "the priority-24 thread made no progress while held";

    SleepMain(1);                      // the ticks signalled meanwhile are taken now
    EXPECT_EQ(gGameProgress, 14);
    OSCancelAlarm(&gAlarm);
    for (TestThread* t : {&hold, &urgent, &game})   // they never end, and their records go with the case
        OSCancelThread(&t->record);
}

TEST(InterruptsDeath, AnIdleCpuWithNothingTimedIsADeadlock)
{
    EXPECT_DEATH(
        {
            OSSemaphore sem;
            OSInitSemaphore(&sem, 0);
            OSWaitSemaphore(&sem);
        },
        "deadlock");
}

// A wait nothing can end while events still fall due, as when the game waits for a thread that waits for it
// and only the disc monitor's alarm, the retrace and the audio go round: every thread blocked, the periodic
// events wake none of them. The virtual clock reports it, naming the threads, rather than spinning through
// console time for ever.
void GoRound(OSAlarm*, OSContext*) {}

void* WaitForNothing(void*)
{
    OSSemaphore never;
    OSInitSemaphore(&never, 0);
    OSWaitSemaphore(&never);
    return nullptr;
}

TEST(InterruptsDeath, WaitsThatOnlyPeriodicEventsGoRoundAreADeadlockNamingEveryThread)
{
    EXPECT_DEATH(
        {
            static TestThread waiter;
            waiter.Create(WaitForNothing, nullptr, 20);
            SubNameThread(&waiter.record, "Waiter");
            waiter.Start();
            SubNameThread(OSGetCurrentThread(), "Main");
            OSCreateAlarm(&gAlarm);
            OSSetPeriodicAlarm(&gAlarm, OSGetTime(), OSMillisecondsToTicks(10), GoRound);
            WaitForNothing(nullptr);
        },
        "deadlock: no thread is ready, and for 10.0 s of console time no waiting thread was woken(.|\n)*"
        "\"Main\" priority 16 \\(base 16\\) waiting on a semaphore\n(.|\n)*"
        "\"Waiter\" priority 20 \\(base 20\\) waiting on a semaphore\n");
}

// What the deadlock watch must not take for one: a wait a later alarm ends, however far ahead, and waits that
// a periodic event ends each time round, however long they go on.
OSSemaphore gWoken;

void WakeWaiter(OSAlarm*, OSContext*) { OSSignalSemaphore(&gWoken); }

TEST(Interrupts, WaitsThatAnAlarmEndsAreNoDeadlockHoweverLongTheyLast)
{
    OSInitSemaphore(&gWoken, 0);
    static OSAlarm far;
    OSCreateAlarm(&gAlarm);
    OSSetPeriodicAlarm(&gAlarm, OSGetTime(), OSMillisecondsToTicks(10), GoRound);
    OSCreateAlarm(&far);
    const OSTime start = OSGetTime();
    OSSetAlarm(&far, OSSecondsToTicks(60), WakeWaiter);
    OSWaitSemaphore(&gWoken);
    EXPECT_EQ(OSGetTime() - start, OSSecondsToTicks(60));

    OSCancelAlarm(&gAlarm);
    OSSetPeriodicAlarm(&gAlarm, OSGetTime(), OSMillisecondsToTicks(10), WakeWaiter);
    for (int round = 0; round < 3000; ++round)   // 30 s of console time
        OSWaitSemaphore(&gWoken);
    OSCancelAlarm(&gAlarm);
    OSCancelAlarm(&far);
}

void BlockInHandler(OSAlarm*, OSContext*)
{
    OSSemaphore sem;
    OSInitSemaphore(&sem, 0);
    OSWaitSemaphore(&sem);
}

TEST(InterruptsDeath, ABlockingCallInsideAHandlerStopsTheProgram)
{
    EXPECT_DEATH(
        {
            OSCreateAlarm(&gAlarm);
            OSSetAlarm(&gAlarm, 10, BlockInHandler);
            SubAdvanceTime(100);
        },
        "inside an interrupt handler");
}

TEST(Time, ConversionsAreExactAndTruncateTowardZero)
{
    // 40.5 ticks a microsecond: a conversion through a pre-divided constant lost the half.
    struct Case { s64 us; OSTime ticks; } cases[] = {
        {1, 40}, {2, 81}, {3, 121}, {-3, -121}, {999, 40459}, {1000, 40500}, {1000000, 40500000},
        {360000000000LL, 14580000000000LL},   // a hundred hours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OSMicrosecondsToTicks(c.us), c.ticks) << c.us;
        if (c.us % 2 == 0) {
            EXPECT_EQ(OSTicksToMicroseconds(c.ticks), c.us) << "round trip of " << c.us;
        }
    }
    EXPECT_EQ(OSMicrosecondsToTicks(1000), OSMillisecondsToTicks(1));
    EXPECT_EQ(OSTicksToMicroseconds(40), 0);
    EXPECT_EQ(OSTicksToMicroseconds(121), 2);
    EXPECT_EQ(OSTicksToMilliseconds(40499), 0);
    EXPECT_EQ(OSTicksToMilliseconds(-40500), -1);
    EXPECT_EQ(OSMillisecondsToTicks(3600000LL * 1000), OSSecondsToTicks(3600000));   // a thousand hours
}

TEST(Time, TicksAndCalendar)
{
    EXPECT_EQ(OSMillisecondsToTicks(1), 40500);
    EXPECT_EQ(OSSecondsToTicks(1), 40500000);
    OSCalendarTime ct;
    // 2004-02-29 13:14:15.250 is 1520 days after 2000-01-01.
    OSTime t = OSSecondsToTicks(1520LL * 86400 + 13 * 3600 + 14 * 60 + 15) + OSMillisecondsToTicks(250);
    OSTicksToCalendarTime(t, &ct);
    EXPECT_EQ(ct.year, 2004);
    EXPECT_EQ(ct.mon, 1);
    EXPECT_EQ(ct.mday, 29);
    EXPECT_EQ(ct.hour, 13);
    EXPECT_EQ(ct.min, 14);
    EXPECT_EQ(ct.sec, 15);
    EXPECT_EQ(ct.msec, 250);
    EXPECT_EQ(ct.wday, 0);   // a Sunday
    EXPECT_EQ(ct.yday, 59);
}

} // namespace os_test
