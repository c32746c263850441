// The render scheduler (see e_renderscheduler.h).
#include "graphics/e_renderscheduler.h"

#include "graphics/e_graphicsdevice.h"
#include "sdk_vi.h"

// Recycles memory blocks on a thread of its own, and passes frame requests to the current graphics
// device directly on the caller's thread. Post queues a block, Run takes it off and puts it on the
// free list, and AllocBlock hands it out again; mBlockLock guards the list in both of those steps.
ERenderScheduler* gRenderScheduler;

namespace {
ERenderScheduler gScheduler;
}

ERenderScheduler::ERenderScheduler() : mFreeBlocks(s32(kBlockBytes)) { gRenderScheduler = this; }

ERenderScheduler::~ERenderScheduler()
{
    // A scheduler constructed later has taken the pointer over, and keeps it.
    if (gRenderScheduler == this)
        gRenderScheduler = nullptr;
    // The mutex, the block pool (its pages) and the queue go with their members; the thread with EThread.
}

int ERenderScheduler::Start()
{
    if (mStarted)
        return 1;
    // A retry after Create failed finds the queue already set up and keeps it.
    if (!mQueue.IsSetUp() && !mQueue.Init(kQueueCapacity))
        return 0;
    SetName("Scheduler");
    if (!Create(kPriority, kStackBytes, nullptr))
        return 0;
    mStarted = true;
    EThread::Start();
    return 1;
}

void ERenderScheduler::Run()
{
    for (;;) {
        uintptr_t message = 0;
        if (mQueue.Receive(&message, true))
            RecycleBlock(reinterpret_cast<void*>(message));
    }
}

int ERenderScheduler::Post(void* block)
{
    // Before Start nothing drains the queue, so the block is recycled here; 0 still means the
    // block was taken.
    if (!mStarted) {
        RecycleBlock(block);
        return 0;
    }
    return mQueue.Send(reinterpret_cast<uintptr_t>(block), true);
}

void* ERenderScheduler::AllocBlock()
{
    EScopedLock<EMutex> hold(mBlockLock);
    void* block = mFreeBlocks.PopFree();
    return block ? block : mFreeBlocks.AllocPage();
}

void ERenderScheduler::RecycleBlock(void* block)
{
    if (!block)
        return;
    EScopedLock<EMutex> hold(mBlockLock);
    mFreeBlocks.PushFree(block);
}

u32 ERenderScheduler::FreeBlockCount() const
{
    u32 count = 0;
    for (void* block = mFreeBlocks.GetFreeList(); block; block = EPagePool::NextOf(block))
        ++count;
    return count;
}

void ERenderScheduler::BeginFrame(u32 parity)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->BeginFrame(parity);
}

int ERenderScheduler::SubmitCommands(ERenderList* list, u32 handOn)
{
    EGraphicsDevice* device = EGraphicsDevice::Current();
    if (!device || !list)
        return 0;
    device->PlayListRequest(list, handOn);
    return 1;
}

void ERenderScheduler::EndFrame(ESemaphore* frameSemaphore)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->Present(frameSemaphore);
}

void ERenderScheduler::FrameTiming(u32 parity, u32 frameSteps)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->EndFrame(parity, frameSteps);
}

int ERenderScheduler::GetFifoState()
{
    EGraphicsDevice* device = EGraphicsDevice::Current();
    if (!device)
        return 0;
    // Callers block here: 1 is returned only once the wait ends, 0 at once without a device.
    device->WaitIdle();
    return 1;
}

void ERenderScheduler::WaitFramesDone(u32 frames)
{
    const u32 start = mFramesDone;
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 counts as 3
    // frames. Zero frames returns at once.
    while (mFramesDone - start < frames)
        VIWaitForRetrace();
}
