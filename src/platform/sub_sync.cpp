// Semaphores, recursive mutexes with priority inheritance, and message queues.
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

s32 OSWaitSemaphore(OSSemaphore* sem)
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

s32 OSTryWaitSemaphore(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    s32 count = sem->count;
    if (count > 0)
        --sem->count;
    return count;
}

s32 OSSignalSemaphore(OSSemaphore* sem)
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

s32 OSGetSemaphoreCount(OSSemaphore* sem)
{
    Cpu& c = C();
    Lock lk(c.m);
    return sem->count;
}

void OSInitMutex(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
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

} // namespace

void OSLockMutex(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* self = RequireRunning(lk, "OSLockMutex");
    for (;;) {
        if (!mutex->thread) {
            Acquire(self, mutex);
            return;
        }
        if (mutex->thread == self->record) {
            ++mutex->count;
            return;
        }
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

BOOL OSTryLockMutex(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* self = RequireRunning(lk, "OSTryLockMutex");
    if (!mutex->thread) {
        Acquire(self, mutex);
        return TRUE;
    }
    if (mutex->thread == self->record) {
        ++mutex->count;
        return TRUE;
    }
    return FALSE;
}

void OSUnlockMutex(OSMutex* mutex)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    Thread* self = Self();
    if (!self || mutex->thread != self->record)
        return;
    if (--mutex->count > 0)
        return;
    mutex->thread = nullptr;
    mutex->count = 0;
    if (mutex->prev) mutex->prev->next = mutex->next; else self->held = mutex->next;
    if (mutex->next) mutex->next->prev = mutex->prev;
    mutex->next = mutex->prev = nullptr;
    WakeAll(lk, &mutex->queue);
    RecomputePriority(lk, self);
    MaybePreempt(lk);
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
