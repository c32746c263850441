// The Background worker: its thread, queue and task records.
#include "threads/e_backgroundworker.h"

#include <new>

namespace {
EBackgroundWorker gWorker;
}

EBackgroundWorker* gBackgroundWorker = &gWorker;

EBackgroundWorker::EBackgroundWorker() : mThread(this), mRunning(0) { gBackgroundWorker = this; }

EBackgroundWorker::~EBackgroundWorker()
{
    if (gBackgroundWorker == this)
        gBackgroundWorker = nullptr;
    // The thread and the queue go with their members.
}

int EBackgroundWorker::Start()
{
    if (mRunning)
        return 1;
    if (!mQueue.IsSetUp())
        mQueue.Init(kQueueCapacity);
    mThread.SetName("Background");
    int created = mThread.Create(kThreadPriority, kStackBytes, nullptr);
    if (created)
        mThread.Start();
    mRunning = 1;
    return created;
}

void EBackgroundWorker::Stop()
{
    Flush();
    PostQuit();
    mThread.Suspend();
    // The quit record is never read: whatever is left in the queue is freed with it.
    uintptr_t message;
    while (mQueue.IsSetUp() && mQueue.Receive(&message, false))
        delete reinterpret_cast<EBackgroundTask*>(message);
    mQueue.Destroy();
    // Ended, not left suspended, so that the worker can be started again.
    mThread.Stop();
    mRunning = 0;
    gBackgroundWorker = nullptr;
}

void EBackgroundWorker::Run()
{
    for (;;) {
        uintptr_t message = 0;
        mQueue.Receive(&message, true);
        EBackgroundTask* task = reinterpret_cast<EBackgroundTask*>(message);
        switch (task->kind) {
        case EBackgroundTask::kQuit:
            delete task;
            return;
        case EBackgroundTask::kMarker: {
            // Freed before the signal: the flushing thread is more urgent and runs the moment it is woken,
            // and a Stop that follows would leave this thread suspended here.
            ESemaphore* done = task->semaphore;
            delete task;
            done->Signal();
            continue;
        }
        case EBackgroundTask::kCall:
            if (task->call)
                task->call();
            break;
        case EBackgroundTask::kCall1:
            if (task->call1)
                task->call1(task->argument);
            break;
        default:
            // A record of unknown kind is not run; it is freed all the same.
            break;
        }
        delete task;
    }
}

bool EBackgroundWorker::IsWorkerThread() const { return mThread.GetOsThread() && mThread.IsCurrent(); }

int EBackgroundWorker::Post(EBackgroundTask* task)
{
    if (!task)
        return 0;
    if (!mQueue.IsSetUp()) {
        delete task;
        return 0;
    }
    return mQueue.Send(reinterpret_cast<uintptr_t>(task), true);
}

EBackgroundTask* EBackgroundWorker::NewTask(s32 kind)
{
    EBackgroundTask* task = new EBackgroundTask();
    if (task)
        task->kind = kind;
    return task;
}

int EBackgroundWorker::PostQuit() { return Post(NewTask(EBackgroundTask::kQuit)); }

void EBackgroundWorker::Flush()
{
    // On the worker itself the marker would wait behind the task that is waiting for it.
    if (IsWorkerThread() || !mQueue.IsSetUp())
        return;
    ESemaphore done;
    done.Init(1, 0);
    EBackgroundTask* task = NewTask(EBackgroundTask::kMarker);
    if (!task)
        return;
    task->semaphore = &done;
    if (Post(task))
        done.Wait(-1);
    done.Invalidate();
}

int EBackgroundWorker::PostCall(EBackgroundCall function)
{
    EBackgroundTask* task = NewTask(EBackgroundTask::kCall);
    if (task)
        task->call = function;
    return Post(task);
}

int EBackgroundWorker::PostCall1(EBackgroundCall1 function, uintptr_t argument)
{
    EBackgroundTask* task = NewTask(EBackgroundTask::kCall1);
    if (task) {
        task->call1 = function;
        task->argument = argument;
    }
    return Post(task);
}
