// Semaphores, mutexes, recursive mutexes and timed events over the OS semaphores and alarms.
#include "sync/e_sync.h"

// ---- ESemaphore --------------------------------------------------------------------------------------

ESemaphore::ESemaphore() : mSetup(nullptr), mMaximum(0), mSem{} {}

ESemaphore::~ESemaphore() { Invalidate(); }

int ESemaphore::Init(u32 maximum, s32 initial)
{
    if (initial == -1)
        initial = s32(maximum);
    mMaximum = maximum;
    OSInitSemaphore(&mSem, initial);
    mSetup = &mSem;
    return 1;
}

int ESemaphore::Wait(s32 timeout)
{
    if (timeout == -1) {
        OSWaitSemaphore(&mSem);
        return 1;
    }
    return OSTryWaitSemaphore(&mSem) > 0 ? 1 : 0;
}

int ESemaphore::TryWait() { return Wait(0); }

void ESemaphore::Signal()
{
    // Signals beyond the maximum are dropped; the check and the signal happen with interrupts off so that
    // an interrupt-context signal cannot slip in between.
    BOOL level = OSDisableInterrupts();
    if (OSGetSemaphoreCount(&mSem) < s32(mMaximum))
        OSSignalSemaphore(&mSem);
    OSRestoreInterrupts(level);
}

void ESemaphore::SignalFromInterrupt()
{
    if (OSGetSemaphoreCount(&mSem) < s32(mMaximum))
        OSSignalSemaphore(&mSem);
}

void ESemaphore::Invalidate() { mSetup = nullptr; }

s32 ESemaphore::GetCount() { return OSGetSemaphoreCount(&mSem); }

// ---- EMutex ------------------------------------------------------------------------------------------

EMutex::EMutex() { mSem.Init(1, 1); }

EMutex::~EMutex() { mSem.Invalidate(); }

int EMutex::Lock(s32 timeout) { return mSem.Wait(timeout); }

void EMutex::Unlock() { mSem.Signal(); }

int EMutex::TryLock() { return mSem.Wait(0); }

void EMutex::UnlockFromInterrupt() { mSem.SignalFromInterrupt(); }

// ---- ERecursiveMutex ---------------------------------------------------------------------------------
// The base EMutex guards the owner and depth; the ownership mutex is held while the depth is above 0.

ERecursiveMutex::ERecursiveMutex() : mOwner(nullptr), mDepth(0) {}

int ERecursiveMutex::Lock(s32)
{
    OSThread* self = OSGetCurrentThread();
    for (;;) {
        EMutex::Lock(-1);
        if (mDepth == 0) {
            mOwnership.Lock(-1);
            mOwner = self;
            mDepth = 1;
            EMutex::Unlock();
            return 1;
        }
        if (mOwner == self) {
            ++mDepth;
            EMutex::Unlock();
            return 1;
        }
        EMutex::Unlock();
        // Wait until the owner lets go, then try again.
        mOwnership.Lock(-1);
        mOwnership.Unlock();
    }
}

void ERecursiveMutex::Unlock()
{
    EMutex::Lock(-1);
    // An unlock at depth 0 would drive the depth negative and unlock a mutex nobody holds: ignore it.
    if (mDepth > 0) {
        if (mDepth == 1) {
            mOwnership.Unlock();
            mOwner = nullptr;
        }
        --mDepth;
    }
    EMutex::Unlock();
}

// ---- ETimedEvent -------------------------------------------------------------------------------------

ETimedEvent::ETimedEvent()
{
    Init(1, 0);
    OSCreateAlarm(&mAlarm);
    OSSetAlarmUserData(&mAlarm, this);
}

ETimedEvent::~ETimedEvent() { OSCancelAlarm(&mAlarm); }

void ETimedEvent::OnAlarm(OSAlarm* alarm, OSContext*)
{
    static_cast<ETimedEvent*>(OSGetAlarmUserData(alarm))->SignalFromInterrupt();
}

void ETimedEvent::Sleep(u32 milliseconds)
{
    OSSetAlarm(&mAlarm, OSTime(milliseconds) * (OS_BUS_CLOCK / 4000), OnAlarm);
    Wait(-1);
}
