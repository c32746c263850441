// The render scheduler over the console graphics device: its thread and message blocks, the frame
// operations that reach the device on the caller's thread, and the finished-frame count the device keeps.
#include "gx_test_support.h"

#include <vector>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderscheduler.h"
#include "sdk_os.h"
#include "sync/e_sync.h"
#include "threads/e_thread.h"

namespace renderscheduler_test {

// One display field at 50 Hz: 1000 ms / 50 = 20 ms, in OS ticks.
constexpr OSTime kRetrace = OSMillisecondsToTicks(20);

// Starts the one global scheduler for each test and keeps the test thread's priority across it.
// The tests steer who runs by that priority, where a lower number is more urgent: at 2 the caller
// holds off the scheduler thread (3), at 24 it gives way to it.
class RenderScheduler : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        // Read before the assertions below, because TearDown runs even when one of them fails and
        // puts this value back.
        mCallerPriority = OSGetThreadPriority(OSGetCurrentThread());
        ASSERT_NE(gRenderScheduler, nullptr);
        ASSERT_EQ(scheduler.Start(), 1);
        frames.Init(2, 0);
    }
    void TearDown() override
    {
        // A fatal assertion can leave a test while its thread is still at priority 2; restoring it
        // first lets the scheduler thread run during the teardown and the next test.
        OSSetThreadPriority(OSGetCurrentThread(), mCallerPriority);
        GxStateFixture::TearDown();
    }
    static void Retraces(u32 n) { SubAdvanceTime(kRetrace * n); }

    static constexpr s32 kApplicationPriority = 24;
    s32               mCallerPriority = kApplicationPriority;
    ERenderScheduler& scheduler = *gRenderScheduler;
    // Handed to EndFrame; its count goes up when the frame has been shown, not when EndFrame
    // returns.
    ESemaphore        frames;
};

TEST_F(RenderScheduler, StartMakesTheSchedulerThreadOnce)
{
    EXPECT_STREQ(scheduler.GetName(), "Scheduler");
    EXPECT_EQ(scheduler.GetPriority(), 3);
    EXPECT_EQ(scheduler.GetStackSize(), 16384u);
    EXPECT_TRUE(scheduler.IsStarted());
    OSThread* thread = scheduler.GetOsThread();
    // SetUp has already started the thread, so this is the second start, and it still reports
    // success.
    EXPECT_EQ(scheduler.Start(), 1);
    EXPECT_EQ(scheduler.GetOsThread(), thread) << "a second start makes no second thread";
}

TEST_F(RenderScheduler, TheEleventhPostWaitsForTheThreadToTakeOne)
{
    // While the posting thread is the more urgent one the scheduler thread cannot run: ten posts fill the
    // queue, the eleventh blocks until the scheduler has taken one message off it.
    void* blocks[11];
    for (void*& b : blocks) {
        b = scheduler.AllocBlock();
        ASSERT_NE(b, nullptr);
    }
    // Counted with all eleven blocks already taken, so the full return at the end is exactly 11
    // more.
    const u32 freeBefore = scheduler.FreeBlockCount();
    OSSetThreadPriority(OSGetCurrentThread(), 2);
    for (u32 i = 0; i < 10; ++i)
        ASSERT_EQ(scheduler.Post(blocks[i]), 1);
    EXPECT_EQ(scheduler.QueuedCount(), 10);
    EXPECT_EQ(scheduler.FreeBlockCount(), freeBefore) << "nothing consumed yet";

    // The queue is full, so the caller sleeps and the thread at 3 gets the CPU. Taking one message
    // wakes the caller, which at 2 preempts it before it takes another: 10 - 1 + 1 = 10.
    EXPECT_EQ(scheduler.Post(blocks[10]), 1);
    EXPECT_EQ(scheduler.QueuedCount(), 10) << "one taken by the thread, the eleventh added";

    // At 24 the caller is less urgent than the thread at 3, so the queue is emptied before this
    // call returns.
    OSSetThreadPriority(OSGetCurrentThread(), kApplicationPriority);   // the scheduler drains the queue
    EXPECT_EQ(scheduler.QueuedCount(), 0);
    EXPECT_EQ(scheduler.FreeBlockCount(), freeBefore + 11) << "every block recycled";
}

TEST_F(RenderScheduler, BlocksAreRecycledAndANullBlockIsIgnored)
{
    void* block = scheduler.AllocBlock();
    ASSERT_NE(block, nullptr);
    const u32 freeBefore = scheduler.FreeBlockCount();
    scheduler.RecycleBlock(nullptr);
    EXPECT_EQ(scheduler.FreeBlockCount(), freeBefore);
    scheduler.RecycleBlock(block);
    EXPECT_EQ(scheduler.FreeBlockCount(), freeBefore + 1);
    EXPECT_EQ(scheduler.AllocBlock(), block) << "the recycled block is the next one handed out";
    void* other = scheduler.AllocBlock();
    EXPECT_NE(other, block);
    // Subtracting the lower address from the higher keeps the distance positive. Only a multiple
    // of the block size is required, so blocks that are not neighbours pass too: 72 % 24 = 0.
    EXPECT_EQ((static_cast<u8*>(other) > static_cast<u8*>(block) ? static_cast<u8*>(other) - static_cast<u8*>(block)
                                                                 : static_cast<u8*>(block) - static_cast<u8*>(other)) %
                  ERenderScheduler::kBlockBytes,
              0) << "blocks are 24 bytes apart";
    // The scheduler outlives the test, so both blocks go back to its pool.
    scheduler.RecycleBlock(other);
    scheduler.RecycleBlock(block);
}

TEST_F(RenderScheduler, FrameOperationsReachTheDeviceOnTheCallersThread)
{
    // The caller is more urgent than the scheduler thread: whatever the operations do happens before it
    // could run.
    OSSetThreadPriority(OSGetCurrentThread(), 2);
    OSThread* caller = OSGetCurrentThread();

    // Values other than zero, so that the reset by BeginFrame shows.
    device.mFrameCounter = 7;
    device.mStateChanges = 9;
    scheduler.BeginFrame(0);
    EXPECT_EQ(device.mFrameCounter, 0u) << "command 1 resets the frame statistics";
    EXPECT_EQ(device.mStateChanges, 0u);

    ERenderDevice* recording = gRenderer->GetDevice(1);
    ASSERT_NE(recording, nullptr);
    // Three vertices of four position floats and two texture coordinates: 3 x 4 = 12 and 3 x 2 =
    // 6. The loop below sets x and w, giving (0, 0, 0, 1), (1, 0, 0, 1) and (2, 0, 0, 1).
    std::vector<f32> positions(12, 0.0f), uvs(6, 0.0f);
    std::vector<u32> colours(3, 0xFFFFFFFFu);
    for (u32 i = 0; i < 3; ++i)
        positions[4 * i] = f32(i), positions[4 * i + 3] = 1.0f;
    recording->DrawStrip(3, positions.data(), uvs.data(), colours.data(), nullptr, nullptr, 0);
    ERenderList* list = gRenderer->ReleaseDevice(recording);
    ASSERT_NE(list, nullptr);
    // Cleared after the recording, so the one primitive counted below can only come from playing
    // the list.
    SubGxClearPrimitives();
    EXPECT_EQ(scheduler.SubmitCommands(list, 1), 1);
    EXPECT_EQ(SubGxPrimitives().size(), 1u) << "command 2 plays the list";
    EXPECT_EQ(scheduler.SubmitCommands(nullptr, 0), 0);

    const u32 done = scheduler.mFramesDone;
    const u32 ended = device.mFrame;
    SubGxMark();
    scheduler.EndFrame(&frames);
    EXPECT_EQ(CountCalls("GXCopyDisp"), 1u) << "command 3 copies the frame for display";
    scheduler.FrameTiming(0, 1);
    EXPECT_EQ(device.mFrame, ended + 1) << "command 4";
    EXPECT_EQ(scheduler.GetFifoState(), 1);
    EXPECT_EQ(OSGetCurrentThread(), caller);
    EXPECT_EQ(scheduler.mFramesDone, done) << "not finished before it is shown";

    // From here the scheduler thread may run, and the retraces can finish the frame.
    OSSetThreadPriority(OSGetCurrentThread(), kApplicationPriority);
    Retraces(2);
    EXPECT_EQ(scheduler.mFramesDone, done + 1) << "one finished frame";
    EXPECT_EQ(frames.GetCount(), 1);
    Retraces(3);
    EXPECT_EQ(scheduler.mFramesDone, done + 1) << "retraces without a frame finish nothing";
}

// A thread that waits, as the world data does before it goes on, for two more finished frames.
struct FrameWaiter : EThread {
    bool done = false;
    void Run() override
    {
        // The wait is for two frames beyond those already finished, so earlier tests' frames do
        // not shorten it.
        gRenderScheduler->WaitFramesDone(2);
        done = true;
    }
};

TEST_F(RenderScheduler, AWaitForTwoMoreFramesEndsWhenTheSecondFrameIsShown)
{
    FrameWaiter waiter;
    // Priority 10 lies between the scheduler thread (3) and the test (24): the waiter runs as soon
    // as it is started or woken, without holding up the scheduler.
    ASSERT_EQ(waiter.Create(10, 8192, nullptr), 1);
    waiter.Start();                               // blocks until the next retrace
    EXPECT_FALSE(waiter.done);

    // A baseline, since the count carries on from frames timed before this test.
    const u32 timed = scheduler.mFramesTimed;
    scheduler.BeginFrame(0);
    scheduler.EndFrame(&frames);
    scheduler.FrameTiming(0, 1);
    Retraces(2);
    EXPECT_FALSE(waiter.done) << "one frame finished";
    // With the two before, six retraces have passed for one frame; a wait that counted retraces
    // would have ended by now.
    Retraces(4);
    EXPECT_FALSE(waiter.done) << "retraces alone do not count";

    scheduler.BeginFrame(1);
    scheduler.EndFrame(&frames);
    scheduler.FrameTiming(1, 1);
    Retraces(2);
    EXPECT_TRUE(waiter.done);
    EXPECT_EQ(scheduler.mFramesTimed, timed + 2) << "the device timed each shown frame";
    // The waiter is a local object, so its thread is stopped before the object goes away.
    waiter.Stop();
}

} // namespace renderscheduler_test
