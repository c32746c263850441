// Semaphores, recursive mutexes with priority inheritance, and message queues.
//
// The uncontended cases of the running thread (a count to take, a semaphore or mutex nobody waits for)
// take the CPU's fast path (sub_cpu.h); everything else takes the CPU lock.
#include "sub_cpu.h"
#include "sub_internal.h"

using namespace sub;

// Touches nothing shared and does not start the emulated CPU: static objects that own semaphores (the
// resource sets) are set up before main has read the host options that the CPU takes when it starts.
void OSInitSemaphore(OSSemaphore* sem, s32 count)
{
    sem->count = count;
    OSInitThreadQueue(&sem->queue);
}

namespace {

// The locked paths, out of line so that the fast paths stay small leaf functions.

[[gnu::noinline]] s32 WaitSemaphoreLocked(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    s32 count;
    while ((count = sem->count) <= 0)
        SleepOn(lk, &sem->queue, "a semaphore");
    --sem->count;
    return count;
}

s32 TakeIfAny(OSSemaphore* sem)
{
    s32 count = sem->count;
    if (count > 0)
        --sem->count;
    return count;
}

[[gnu::noinline]] s32 TryWaitSemaphoreLocked(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    return TakeIfAny(sem);
}

[[gnu::noinline]] s32 SignalSemaphoreLocked(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    s32 count = sem->count++;
    // Every waiter wakes and tries again; the most urgent one runs first and takes the count.
    WakeAll(lk, &sem->queue);
    MaybePreempt(lk);
    return count;
}

[[gnu::noinline]] s32 SemaphoreCountLocked(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    return sem->count;
}

} // namespace

s32 OSWaitSemaphore(OSSemaphore* sem)
{
    if (Thread* self = Running())
        if (!MustEnter(self) && sem->count > 0)
            return sem->count--;
    return WaitSemaphoreLocked(sem);
}

s32 OSTryWaitSemaphore(OSSemaphore* sem)
{
    if (Thread* self = Running())
        if (!MustEnter(self))
            return TakeIfAny(sem);
    return TryWaitSemaphoreLocked(sem);
}

s32 OSSignalSemaphore(OSSemaphore* sem)
{
    // Nobody waits: nothing becomes ready, so nothing can preempt the caller.
    if (Thread* self = Running())
        if (!MustEnter(self) && !sem->queue.head)
            return sem->count++;
    return SignalSemaphoreLocked(sem);
}

s32 OSGetSemaphoreCount(OSSemaphore* sem)
{
    if (Running())
        return sem->count;
    return SemaphoreCountLocked(sem);
}

namespace {

// Takes `mutex` off the held list of the thread that lists it, if any. The mutex's own fields may be
// uninitialised memory here, so only the lists are walked and the mutex is compared by address.
void ForgetHolder(Cpu& c, OSMutex* mutex)
{
    for (auto& [id, t] : c.threads) {
        for (OSMutex* m = t->held; m; m = m->next) {
            if (m != mutex)
                continue;
            if (m->prev) m->prev->next = m->next; else t->held = m->next;
            if (m->next) m->next->prev = m->prev;
            return;
        }
    }
}

} // namespace

void OSInitMutex(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    // A mutex initialised again while a thread still holds it is free afterwards: it leaves that thread's
    // list of held mutexes first. Left there, its links were rewritten by the next holder, and the first
    // thread's list ran in a circle (a priority change then never returned).
    ForgetHolder(c, mutex);
    OSInitThreadQueue(&mutex->queue);
    mutex->thread = nullptr;
    mutex->count = 0;
    mutex->next = mutex->prev = nullptr;
}

namespace {

void Acquire(Thread* self, OSMutex* mutex)
{
    mutex->thread = self->record;
    mutex->count = 1;
    mutex->prev = nullptr;
    mutex->next = self->held;
    if (self->held)
        self->held->prev = mutex;
    self->held = mutex;
}

// Takes the mutex when it is free or already the caller's; false when another thread holds it.
bool TryTake(Thread* self, OSMutex* mutex)
{
    if (!mutex->thread) {
        Acquire(self, mutex);
        return true;
    }
    if (mutex->thread == self->record) {
        ++mutex->count;
        return true;
    }
    return false;
}

// Takes the mutex off its owner's list of held mutexes and marks it free.
void Release(Thread* self, OSMutex* mutex)
{
    mutex->thread = nullptr;
    mutex->count = 0;
    if (mutex->prev) mutex->prev->next = mutex->next; else self->held = mutex->next;
    if (mutex->next) mutex->next->prev = mutex->prev;
    mutex->next = mutex->prev = nullptr;
}

[[gnu::noinline]] void LockMutexLocked(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* self = RequireRunning(lk, "OSLockMutex");
    while (!TryTake(self, mutex)) {
        // Priority inheritance: once this thread waits on the queue, the owner runs at least at its
        // priority until it lets go.
        self->waitMutex = mutex;
        Enqueue(lk, &mutex->queue, "a mutex");
        if (Thread* owner = Find(mutex->thread))
            RecomputePriority(lk, owner);
        Dispatch(lk);
        self->waitMutex = nullptr;
    }
}

[[gnu::noinline]] BOOL TryLockMutexLocked(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    return TryTake(RequireRunning(lk, "OSTryLockMutex"), mutex) ? TRUE : FALSE;
}

[[gnu::noinline]] void UnlockMutexLocked(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* self = Self();
    if (!self || mutex->thread != self->record)
        return;
    if (--mutex->count > 0)
        return;
    Release(self, mutex);
    WakeAll(lk, &mutex->queue);
    RecomputePriority(lk, self);
    MaybePreempt(lk);
}

} // namespace

void OSLockMutex(OSMutex* mutex)
{
    if (Thread* self = Running())
        if (!MustEnter(self) && TryTake(self, mutex))
            return;
    LockMutexLocked(mutex);
}

BOOL OSTryLockMutex(OSMutex* mutex)
{
    if (Thread* self = Running())
        if (!MustEnter(self))
            return TryTake(self, mutex) ? TRUE : FALSE;
    return TryLockMutexLocked(mutex);
}

void OSUnlockMutex(OSMutex* mutex)
{
    if (Thread* self = Running()) {
        if (!MustEnter(self) && mutex->thread == self->record) {
            if (mutex->count > 1) {
                --mutex->count;
                return;
            }
            // Nobody waits and the owner runs at its own priority (so no waiter boosts it): letting go
            // readies nobody and changes no priority.
            if (!mutex->queue.head && self->prio == self->base) {
                Release(self, mutex);
                return;
            }
        }
    }
    UnlockMutexLocked(mutex);
}

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount)
{
    Cpu& c = C();
    Lock lk(c.m);
    OSInitThreadQueue(&mq->queueSend);
    OSInitThreadQueue(&mq->queueReceive);
    mq->msgArray = msgArray;
    mq->msgCount = msgCount;
    mq->firstIndex = 0;
    mq->usedCount = 0;
}

namespace {

// Waits while the queue is full; false when the caller does not block and there is no room.
bool WaitForRoom(Lock& lk, OSMessageQueue* mq, s32 flags)
{
    while (mq->usedCount >= mq->msgCount) {
        if (!(flags & OS_MESSAGE_BLOCK))
            return false;
        SleepOn(lk, &mq->queueSend, "a full message queue");
    }
    return true;
}

} // namespace

BOOL OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    if (!WaitForRoom(lk, mq, flags))
        return FALSE;
    mq->msgArray[(mq->firstIndex + mq->usedCount) % mq->msgCount] = msg;
    ++mq->usedCount;
    WakeAll(lk, &mq->queueReceive);
    MaybePreempt(lk);
    return TRUE;
}

BOOL OSJamMessage(OSMessageQueue* mq, OSMessage msg, s32 flags)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    if (!WaitForRoom(lk, mq, flags))
        return FALSE;
    mq->firstIndex = (mq->firstIndex + mq->msgCount - 1) % mq->msgCount;
    mq->msgArray[mq->firstIndex] = msg;
    ++mq->usedCount;
    WakeAll(lk, &mq->queueReceive);
    MaybePreempt(lk);
    return TRUE;
}

BOOL OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    while (mq->usedCount == 0) {
        if (!(flags & OS_MESSAGE_BLOCK))
            return FALSE;
        SleepOn(lk, &mq->queueReceive, "an empty message queue");
    }
    if (msg)
        *msg = mq->msgArray[mq->firstIndex];
    mq->firstIndex = (mq->firstIndex + 1) % mq->msgCount;
    --mq->usedCount;
    WakeAll(lk, &mq->queueSend);
    MaybePreempt(lk);
    return TRUE;
}
