// OS threads on host threads: creation, suspension, priorities, ending and cancelling.
#include "sub_cpu.h"
#include "sub_hostcores.h"
#include "sub_internal.h"

#include <pthread.h>
#include <cstring>

using namespace sub;

namespace {

// Hands the mutexes an ending thread holds to their waiters.
void ReleaseHeldMutexes(Lock& lk, Thread* t)
{
    while (OSMutex* m = t->held) {
        t->held = m->next;
        if (m->next)
            m->next->prev = nullptr;
        m->next = m->prev = nullptr;
        m->thread = nullptr;
        m->count = 0;
        WakeAll(lk, &m->queue);
    }
}

// The current thread ends: hand the CPU on. Returns once another thread holds it.
void EndCurrent(Lock& lk, Thread* self, void* val)
{
    self->ended = true;
    self->record->val = val;
    self->record->state = OS_THREAD_STATE_MORIBUND;
    ReleaseHeldMutexes(lk, self);
    Dispatch(lk);
}

[[noreturn]] void Park(Lock& lk)
{
    std::condition_variable never;   // nothing wakes a parked thread
    for (;;)
        never.wait(lk);
}

void* HostEntry(void* p)
{
    Thread* t = static_cast<Thread*>(p);
    SubPinConsoleThread();
    Cpu& c = C();
    {
        Lock lk(c.m);
        SetSelf(lk, t);
        AwaitTurn(lk, t);
    }
    void* val = t->entry(t->arg);
    Lock lk(c.m);
    EndCurrent(lk, t, val);
    t->runningSlot = nullptr;
    return nullptr;   // the host thread ends (and its tRunning with it); the OS thread stays ended
}

} // namespace

void OSInitThreadQueue(OSThreadQueue* queue) { queue->head = queue->tail = nullptr; }

namespace {

// In a handler: the interrupted thread; otherwise the calling host thread's own.
[[gnu::noinline]] OSThread* CurrentThreadLocked()
{
    Cpu& c = C();
    Lock lk(c.m);
    if (c.inInterrupt) {
        Thread* current = c.current;
        return current ? current->record : nullptr;
    }
    Thread* self = Self();
    return self ? self->record : nullptr;
}

} // namespace

OSThread* OSGetCurrentThread()
{
    if (Thread* self = Running())
        return self->record;
    return CurrentThreadLocked();
}

BOOL OSCreateThread(OSThread* thread, OSThreadEntry entry, void* arg, void* stackTop, u32 stackSize, s32 priority,
                    u16 attr)
{
    if (priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX || !entry)
        return FALSE;
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* t = new Thread;
    t->id = c.nextId++;
    t->record = thread;
    t->entry = entry;
    t->arg = arg;
    t->base = t->prio = priority;
    t->suspend = 1;
    std::memset(thread, 0, sizeof *thread);
    thread->id = t->id;
    thread->attr = attr;
    thread->suspend = 1;
    thread->priority = thread->base = priority;
    thread->stackBase = stackTop;
    thread->stackSize = stackSize;
    thread->state = OS_THREAD_STATE_READY;

    // The host stack is larger than the console's: host code (the C library, sanitizers) needs more room.
    size_t hostStack = size_t(stackSize) * 8;
    if (hostStack < 512 * 1024)
        hostStack = 512 * 1024;
    pthread_attr_t pa;
    pthread_attr_init(&pa);
    pthread_attr_setstacksize(&pa, hostStack);
    pthread_attr_setdetachstate(&pa, PTHREAD_CREATE_DETACHED);
    pthread_t host;
    int err = pthread_create(&host, &pa, HostEntry, t);
    pthread_attr_destroy(&pa);
    if (err != 0) {
        thread->id = 0;
        delete t;
        return FALSE;
    }
    c.threads[t->id] = t;
    return TRUE;
}

s32 OSResumeThread(OSThread* thread)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* t = Find(thread);
    if (!t || t->ended)
        return 0;
    s32 prev = t->suspend;
    if (t->suspend > 0 && --t->suspend == 0)
        MakeReady(lk, t);
    thread->suspend = t->suspend;
    MaybePreempt(lk);
    return prev;
}

s32 OSSuspendThread(OSThread* thread)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* t = Find(thread);
    if (!t || t->ended)
        return 0;
    s32 prev = t->suspend++;
    thread->suspend = t->suspend;
    if (t == c.current && t == Self() && !c.inInterrupt) {
        Dispatch(lk);
    } else {
        RemoveReady(lk, t);
        if (t == c.current && c.inInterrupt) {
            // A handler suspends the interrupted thread: it stops when the handler returns.
            c.SetCurrent(nullptr);
            c.cv.notify_all();
        }
    }
    return prev;
}

void OSCancelThread(OSThread* thread)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* t = Find(thread);
    if (!t || t->ended)
        return;
    if (t == Self() && t == c.current) {
        EndCurrent(lk, t, nullptr);
        Park(lk);
    }
    RemoveReady(lk, t);
    CancelWait(t);
    t->ended = true;
    t->canceled = true;
    thread->state = OS_THREAD_STATE_MORIBUND;
    ReleaseHeldMutexes(lk, t);
    // Its host thread stays parked: it waits for the CPU, which it never gets again.
    MaybePreempt(lk);
}

void OSExitThread(void* val)
{
    Cpu& c = C();
    Lock lk(c.m);
    Thread* self = RequireRunning(lk, "OSExitThread");
    EndCurrent(lk, self, val);
    Park(lk);
}

BOOL OSSetThreadPriority(OSThread* thread, s32 priority)
{
    if (priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX)
        return FALSE;
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* t = Find(thread);
    if (!t || t->ended)
        return FALSE;
    t->base = priority;
    thread->base = priority;
    RecomputePriority(lk, t);
    MaybePreempt(lk);
    return TRUE;
}

s32 OSGetThreadPriority(OSThread* thread)
{
    Cpu& c = C();
    Lock lk(c.m);
    Thread* t = Find(thread);
    return t ? t->base : thread->base;
}

BOOL OSIsThreadTerminated(OSThread* thread)
{
    Cpu& c = C();
    Lock lk(c.m);
    Thread* t = Find(thread);
    return !t || t->ended;
}

void OSSleepThread(OSThreadQueue* queue)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    SleepOn(lk, queue, "a thread queue");
}

void OSWakeupThread(OSThreadQueue* queue)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    WakeAll(lk, queue);
    MaybePreempt(lk);
}

void OSYieldThread()
{
    Cpu& c = C();
    Lock lk(c.m);
    Thread* self = RequireRunning(lk, "OSYieldThread");
    c.SetCurrent(nullptr);
    MakeReady(lk, self);
    Dispatch(lk);
}
