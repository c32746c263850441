// The render scheduler: the thread object "Scheduler" through which the renderer passes its per-frame calls
// to the graphics device.
//
// The frame is built and submitted on the application thread: the frame operations call the installed
// graphics device (EGraphicsDevice::Current, the console's EGXDevice) directly on the caller's thread and
// take no lock of the scheduler; without a device they do nothing. The scheduler also keeps the interface of
// a threaded scheduler so that the frame work could be moved onto its thread: a queue of ten messages, each
// the address of a 24-byte block from a pool of blocks (EPagePool, under mBlockLock because blocks are taken
// on the posting thread and given back on the scheduler thread), and the thread (priority 3, above the
// application thread), which takes each message off the queue and recycles its block. Nothing posts frame
// work to it yet. Recycled blocks stay in the pool until the scheduler is destroyed.
//
// The device counts mFramesDone up each time a frame is finished (put on screen) and mFramesTimed each time
// its frame timing takes a measurement. WaitFramesDone lets code that must wait for the display wait until
// mFramesDone has advanced by a number of frames.
//
// One object, a static of this unit, published in gRenderScheduler by its constructor. Names used by older
// callers: SubmitList is SubmitCommands, Present is EndFrame (the display copy and swap), the device's
// EndFrame is FrameTiming, WaitIdle is GetFifoState; the shown-frame counter is mFramesDone.
#pragma once

#include "base/e_types.h"
#include "memory/e_pagepool.h"
#include "sync/e_sync.h"
#include "threads/e_thread.h"

class ERenderList;
class ESemaphore;

class ERenderScheduler : public EThread {
public:
    static constexpr s32 kQueueCapacity = 10;
    static constexpr s32 kPriority = 3;
    static constexpr u32 kStackBytes = 16384;
    static constexpr u32 kBlockBytes = 24;

    ERenderScheduler();
    ~ERenderScheduler() override;

    // Forever: takes one message off the queue (waiting as long as needed) and recycles its block.
    void Run() override;
    // Sets the queue up and starts the thread: 1, or 0 when the queue or the thread cannot be made (the
    // frame operations work all the same). A second Start answers 1 and changes nothing.
    virtual int Start();

    // The frame operations, each on the caller's thread (device commands 1 to 4 and the FIFO query):
    // the frame start (resets the frame statistics);
    virtual void BeginFrame(u32 parity);
    // runs a recorded list; with `handOn` the renderer gets the list back (deletes it); 1, or 0 without a
    // device or a list;
    virtual int  SubmitCommands(ERenderList* list, u32 handOn);
    // the frame end: the display copy and buffer swap (the frame semaphore is signalled once it is shown);
    virtual void EndFrame(ESemaphore* frameSemaphore);
    // the frame timing statistics;
    virtual void FrameTiming(u32 parity, u32 frameSteps);
    // waits until the graphics processor has drained its FIFO: 1, or 0 without a device.
    virtual int  GetFifoState();

    // Sends the block's address to the queue, waiting for a free slot; 0 before Start (the block is
    // recycled then).
    int   Post(void* block);
    // A 24-byte block from the pool (a new page is carved when it is empty); null when the heap is full.
    void* AllocBlock();
    void  RecycleBlock(void* block);   // null is ignored

    // Waits (on the calling thread, one retrace at a time) until mFramesDone has advanced by `frames`.
    void WaitFramesDone(u32 frames);

    bool IsStarted() const { return mStarted; }
    s32  QueuedCount() const { return mQueue.Count(); }
    u32  FreeBlockCount() const;

    volatile u32 mFramesDone = 0;
    volatile u32 mFramesTimed = 0;

    ERenderScheduler(const ERenderScheduler&) = delete;
    ERenderScheduler& operator=(const ERenderScheduler&) = delete;

private:
    EMessageQueue mQueue;
    EPagePool     mFreeBlocks;
    EMutex        mBlockLock;
    bool          mStarted = false;
};

extern ERenderScheduler* gRenderScheduler;
