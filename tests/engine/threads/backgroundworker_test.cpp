// The Background worker: order of tasks, flushing, the full queue, unknown records and stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "sdk_os.h"
#include "threads/e_backgroundworker.h"

namespace backgroundworker_test {

// Tasks are plain functions that capture nothing, so they record what they did here and reach the
// worker through the pointer below.
std::vector<std::string> gTrace;
EBackgroundWorker*       gWorker;

class BackgroundWorker : public heaptest::WithMainHeap {
protected:
    // The base class prepares the heap before the worker starts. The trace is global and outlives
    // each test, so it has to be emptied here.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        gTrace.clear();
        gWorker = &worker;
        ASSERT_EQ(worker.Start(), 1);
    }

    EBackgroundWorker worker;
};

// Blocks the calling thread for a while, which lets less urgent threads run.
void Sleep(u32 ms)
{
    ETimedEvent sleep;
    sleep.Sleep(ms);
}

void First() { gTrace.push_back("first"); }
void Second(uintptr_t argument) { gTrace.push_back("second " + std::to_string(argument)); }
void Third() { gTrace.push_back("third"); }

TEST_F(BackgroundWorker, TasksRunInPostingOrderAndFlushWaitsForThem)
{
    EXPECT_EQ(gBackgroundWorker, &worker) << "construction publishes the worker";
    EXPECT_EQ(worker.PostCall(First), 1);
    EXPECT_EQ(worker.PostCall1(Second, 7), 1);
    // A null function is accepted and returns 1, so the result says that the task was queued and
    // not that anything will run.
    EXPECT_EQ(worker.PostCall(nullptr), 1) << "a null function is skipped";
    EXPECT_EQ(worker.PostCall1(nullptr, 1), 1);
    EXPECT_EQ(worker.PostCall(Third), 1);
    EXPECT_TRUE(gTrace.empty()) << "the worker runs below this thread's priority";
    worker.Flush();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"first", "second 7", "third"}));
}

TEST_F(BackgroundWorker, TheThreadIsBackgroundAtPriority25)
{
    // A static member function converts to the plain function pointer that PostCall takes. It runs
    // on the worker, so what it records describes that thread and not the test's.
    struct Probe {
        static void Run()
        {
            OSThread* self = OSGetCurrentThread();
            gTrace.push_back(std::to_string(OSGetThreadPriority(self)));
            gTrace.push_back(gWorker->IsWorkerThread() ? "worker" : "other");
            gTrace.push_back(EThread::Current() ? EThread::Current()->GetName() : "?");
        }
    };
    EXPECT_FALSE(worker.IsWorkerThread());
    worker.PostCall(Probe::Run);
    worker.Flush();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"25", "worker", "Background"}));
}

TEST_F(BackgroundWorker, FlushFromInsideATaskReturnsAtOnce)
{
    struct Task {
        static void Run()
        {
            // Flush waits for queued work to finish. Called on the worker, it would wait for the
            // very task that is calling it, so it has to return without waiting.
            gWorker->Flush();
            gTrace.push_back("flush returned");
        }
    };
    worker.PostCall(Task::Run);
    worker.PostCall(Third);
    worker.Flush();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"flush returned", "third"}));
}

ESemaphore gStarted;
ESemaphore gGate;
bool       gPosted33;

// The flag is set only after PostCall returns, so while it is false the post has not gone through.
struct Poster : EThread {
    void Run() override
    {
        gWorker->PostCall(Third);
        gPosted33 = true;
    }
};

TEST_F(BackgroundWorker, The33rdPostBlocksUntilTheWorkerTakesATask)
{
    // Reports that it has started and then holds the worker until the test opens the gate, so no
    // queued task can be taken in the meantime.
    struct Blocker {
        static void Run()
        {
            gStarted.Signal();
            gGate.Wait(-1);
        }
    };
    gStarted.Init(1, 0);
    gGate.Init(1, 0);
    gPosted33 = false;
    worker.PostCall(Blocker::Run);
    // Without this wait the blocking task could still sit in the queue and use one of the 32
    // places, and the loop below would block on its last post.
    gStarted.Wait(-1);                         // the worker is inside the blocking task
    for (int i = 0; i < EBackgroundWorker::kQueueCapacity; ++i)
        ASSERT_EQ(worker.PostCall(First), 1);
    EXPECT_EQ(worker.GetQueueCount(), 32);

    Poster poster;
    // Priority 20 is more urgent than the worker's 25, since lower numbers go first. The poster
    // still needs the sleep below, during which this thread gives up the processor.
    ASSERT_EQ(poster.Create(20, 8192, nullptr), 1);
    poster.Start();
    Sleep(10);                                 // the poster runs and blocks in its post
    EXPECT_FALSE(gPosted33);
    EXPECT_EQ(worker.GetQueueCount(), 32);

    // Opening the gate lets the worker finish its task and take the next one. That frees one
    // place, and the waiting post can complete.
    gGate.Signal();
    Sleep(10);                                 // the worker finishes and takes the next task
    EXPECT_TRUE(gPosted33);
    worker.Flush();
    // The 32 filling tasks and the poster's one make 33; the blocking task leaves no trace entry.
    EXPECT_EQ(gTrace.size(), 33u);
    EXPECT_EQ(gTrace.back(), "third");
}

TEST_F(BackgroundWorker, ARecordOfUnknownKindIsFreedWithoutRunning)
{
    // The record is allocated with new because the worker frees it after taking it from the queue.
    // After Flush the pointer serves only as an address for the heap lookup and must not be
    // dereferenced.
    EBackgroundTask* odd = new EBackgroundTask();
    odd->kind = 9;
    odd->call = First;
    ASSERT_TRUE(EHeap::GetMainHeap()->IsBlock(odd, 1));
    EXPECT_EQ(worker.Post(odd), 1);
    worker.Flush();
    EXPECT_TRUE(gTrace.empty());
    EXPECT_FALSE(EHeap::GetMainHeap()->IsBlock(odd, 1));
}

TEST_F(BackgroundWorker, StopRunsWhatWasPostedAndClearsThePointer)
{
    worker.PostCall(First);
    // Tasks that are already queued still run before Stop returns, so the trace can be checked
    // without a Flush.
    worker.Stop();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"first"}));
    EXPECT_EQ(gBackgroundWorker, nullptr);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.PostCall(First), 0) << "nothing is queued after the stop";
    // With the worker gone, a Flush that waited for it would never return.
    worker.Flush();
    EXPECT_EQ(gTrace.size(), 1u);
}

} // namespace backgroundworker_test
