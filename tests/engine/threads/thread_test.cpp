// Engine threads and message queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "sdk_test.h"
#include "threads/e_thread.h"

namespace thread_test {

std::vector<std::string> gTrace;

class Thread : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        gTrace.clear();
    }
};
using MessageQueue = Thread;

// The queue pointer must be set before Start, because Run uses it at once. Run handles one message
// and then ends.
struct Worker : EThread {
    EMessageQueue* queue = nullptr;
    void Run() override
    {
        uintptr_t m = 0;
        queue->Receive(&m, true);
        gTrace.push_back("received " + std::to_string(m));
    }
};

TEST_F(Thread, AMoreUrgentReceiverRunsBeforeSendReturns)
{
    EMessageQueue q(8);
    Worker w;
    w.queue = &q;
    ASSERT_EQ(w.Create(17, 8192, nullptr), 1);
    w.Start();          // blocks at once in Receive
    // Lowers the test thread to 24, so the receiver at 17 is the more urgent one. Send wakes it,
    // and it runs to its end before the sender gets the processor back, which the order of the
    // trace proves.
    OSSetThreadPriority(OSGetCurrentThread(), 24);
    EXPECT_EQ(q.Send(5, true), 1);
    gTrace.push_back("send returned");
    EXPECT_EQ(gTrace, (std::vector<std::string>{"received 5", "send returned"}));
}

TEST_F(Thread, CreateFillsTheStackAndJoinsTheList)
{
    Worker w;
    // The thread is created but never started, so its null queue is never touched and the fill
    // bytes can be checked at both ends of the stack.
    ASSERT_EQ(w.Create(20, 4096, nullptr), 1);
    const u8* stack = static_cast<const u8*>(w.GetStack());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(w.GetStackSize(), 4096u);
    EXPECT_EQ(stack[0], 0xDB);
    EXPECT_EQ(stack[4095], 0xDB);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    EXPECT_EQ(EThread::FindByOsThread(w.GetOsThread()), &w);
    // A stack covers its first byte up to, but not including, first plus size. Offset 100 belongs
    // to this thread, and offset 4096 is already outside.
    EXPECT_EQ(EThread::FindByStackAddress(stack + 100), &w);
    EXPECT_EQ(EThread::FindByStackAddress(stack + 4096), nullptr) << "the upper bound is excluded";
    EXPECT_EQ(EThread::FindByStackAddress(nullptr), nullptr);
    // Stopping takes the thread off the list and gives up its stack, so both lookups come back
    // null.
    w.Stop();
    EXPECT_EQ(EThread::FindByOsThread(w.GetOsThread()), nullptr);
    EXPECT_EQ(w.GetStack(), nullptr);
}

struct SelfStopper : EThread {
    void Run() override
    {
        gTrace.push_back("before stop");
        Stop();
        gTrace.push_back("after stop");   // never reached
    }
};

TEST_F(Thread, StopFromInsideTheThreadNeverReturns)
{
    SelfStopper t;
    ASSERT_EQ(t.Create(10, 4096, nullptr), 1);
    // The new thread runs until it stops itself before Start returns, so the trace can be read
    // without waiting.
    t.Start();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"before stop"}));
    EXPECT_FALSE(t.IsCurrent());
}

TEST_F(Thread, AttachAdoptsTheMainThreadWithoutAStack)
{
    {
        EThread main;
        // Attach wraps a thread that is already running, so there is no stack of its own to
        // report.
        main.Attach(OSGetCurrentThread());
        main.SetName("Idle");
        EXPECT_TRUE(main.IsCurrent());
        EXPECT_EQ(EThread::Current(), &main);
        EXPECT_EQ(main.GetStack(), nullptr);
        EXPECT_STREQ(main.GetName(), "Idle");
    }
    // Destroying the attached record left the thread running and took it off the list.
    EXPECT_EQ(EThread::Current(), nullptr);
    EXPECT_FALSE(OSIsThreadTerminated(OSGetCurrentThread()));
}

TEST_F(MessageQueue, AFullQueueRefusesANonBlockingSend)
{
    EMessageQueue q;
    ASSERT_EQ(q.Init(32), 1);
    for (uintptr_t i = 0; i < 32; ++i)
        EXPECT_EQ(q.Send(i, false), 1);
    // A refused message leaves no mark: the total below stays at 32, and the first message
    // received is still 0.
    EXPECT_EQ(q.Send(99, false), 0);
    s32 count, ring;
    u32 high, total;
    EXPECT_EQ(q.GetStats(&count, &high, &total, &ring), 32);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(high, 32u);
    EXPECT_EQ(total, 32u);
    // The ring has one slot more than the capacity, so a full queue does not look like an empty
    // one, where both indexes are equal.
    EXPECT_EQ(ring, 33);
    uintptr_t m;
    EXPECT_EQ(q.Receive(&m, false), 1);
    EXPECT_EQ(m, 0u) << "first in, first out";
}

TEST_F(MessageQueue, CountWrapsAroundTheRing)
{
    EMessageQueue q(32);   // ring length 33
    // Thirty pairs of send and receive move both indexes to 30 and leave the queue empty. The null
    // pointer discards the message.
    for (int i = 0; i < 30; ++i) {
        q.Send(1, false);
        q.Receive(nullptr, false);
    }
    for (int i = 0; i < 5; ++i)
        q.Send(2, false);   // write index 35 % 33 = 2, read index 30
    // The write index is now behind the read index, so the count has to add the ring length: 2 -
    // 30 + 33 = 5.
    EXPECT_EQ(q.Count(), 5);
    q.Drain();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Receive(nullptr, false), 0);
}

TEST_F(MessageQueue, DestroyLeavesNothingSetUp)
{
    EMessageQueue q(4);
    EXPECT_TRUE(q.IsSetUp());
    q.Destroy();
    EXPECT_FALSE(q.IsSetUp());
    // A destroyed queue can still be asked for its count and answers 0.
    EXPECT_EQ(q.Count(), 0);
    EMessageQueue bad;
    // A capacity of zero is refused.
    EXPECT_EQ(bad.Init(0), 0);
}

} // namespace thread_test
