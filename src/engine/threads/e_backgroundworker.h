// The Background worker: a thread that runs functions handed to it, one after another, in posting order.
//
// Long jobs (the game states' load jobs, the memory-card screens' loading and saving) are posted here so
// that they do not stall the frame; the posting code learns of completion through flags the function sets.
// One worker exists, reached through gBackgroundWorker (set by its construction, cleared by Stop and by
// its destruction). The System starts it with the resource sets and stops it when it shuts them down.
//
// Requests are task records, allocated with operator new by the poster and freed by the worker, passed
// through a queue of 32 entries: posting blocks while the queue is full. The thread, "Background", runs at
// priority 25, below the Application (24), so a task runs only while the Application thread and every
// more urgent thread are blocked or waiting. Any thread may post; tasks share nothing with the poster that
// the poster does not guard itself. Flush returns once every task posted before it has finished; called
// from a task it returns at once. Before Start and after Stop posting is refused (the record is freed).
#pragma once

#include <cstdint>
#include "base/e_types.h"
#include "sync/e_sync.h"
#include "threads/e_thread.h"

typedef void (*EBackgroundCall)();
typedef void (*EBackgroundCall1)(uintptr_t argument);

struct EBackgroundTask {
    enum Kind : s32 {
        kMarker = 1,    // signal the semaphore
        kQuit   = 2,    // end the thread body
        kCall   = 3,    // call without argument
        kCall1  = 4,    // call with the argument
    };

    s32 kind;
    union {
        EBackgroundCall  call;        // kCall; may be null
        EBackgroundCall1 call1;       // kCall1; may be null
        ESemaphore*      semaphore;   // kMarker
    };
    uintptr_t argument;               // kCall1; otherwise 0
};

class EBackgroundWorker {
public:
    static constexpr s32 kThreadPriority = 25;
    static constexpr u32 kStackBytes     = 32768;
    static constexpr s32 kQueueCapacity  = 32;

    EBackgroundWorker();

    // Virtual slots: 1 destructor, 2 Start, 3 Stop, 4 PostQuit, 5 IsWorkerThread, 6 FrameHook, 7 Flush,
    // 8 PostCall, 9 PostCall1.
    virtual ~EBackgroundWorker();
    virtual int  Start();                  // the answer of starting the thread
    // Flushes, queues a quit, then holds the thread and drops the queue; clears gBackgroundWorker.
    virtual void Stop();
    virtual int  PostQuit();
    virtual bool IsWorkerThread() const;
    virtual void FrameHook() {}            // called by every frame begin of the System; nothing to do
    virtual void Flush();
    virtual int  PostCall(EBackgroundCall function);                              // 1; 0 when refused
    virtual int  PostCall1(EBackgroundCall1 function, uintptr_t argument);        // 1; 0 when refused

    // Queues the record, blocking while the queue is full: 1. Refused (0, record freed) when not started.
    int          Post(EBackgroundTask* task);
    bool         IsRunning() const { return mRunning != 0; }
    s32          GetQueueCount() const { return mQueue.IsSetUp() ? mQueue.Count() : 0; }

    EBackgroundWorker(const EBackgroundWorker&) = delete;
    EBackgroundWorker& operator=(const EBackgroundWorker&) = delete;

private:
    class WorkerThread : public EThread {
    public:
        explicit WorkerThread(EBackgroundWorker* owner) : mOwner(owner) {}
        void Run() override { mOwner->Run(); }

    private:
        EBackgroundWorker* mOwner;
    };

    void         Run();                    // the thread body
    EBackgroundTask* NewTask(s32 kind);    // null when memory ran out

    WorkerThread  mThread;
    u32           mRunning;
    EMessageQueue mQueue;
};

extern EBackgroundWorker* gBackgroundWorker;
