// Synchronisation objects over the console OS.
//
// The synchronisation objects share one interface (`ESyncObject`): Wait(timeout) with -1 blocking until
// taken and any other value trying once, Signal, Release. They need no memory of their own, so every layer
// above the console OS, the heaps included, can lock with them.
#pragma once

#include "base/e_types.h"
#include "sdk_os.h"

// Common interface of the synchronisation objects.
class ESyncObject {
public:
    virtual ~ESyncObject() {}                        // slot 1
    virtual int  Wait(s32 timeout) = 0;              // slot 2: 1 when taken, 0 when not
    virtual void Signal() = 0;                       // slot 3
    virtual void Release() { Signal(); }             // slot 4
};

class ESemaphore : public ESyncObject {
public:
    ESemaphore();
    ~ESemaphore() override;
    int  Init(u32 maximum, s32 initial);            // initial -1 means equal to the maximum; returns 1
    int  Wait(s32 timeout) override;
    void Signal() override;                          // dropped when the count is at the maximum
    int  TryWait();
    void SignalFromInterrupt();
    void Invalidate();
    bool IsValid() const { return mSetup != nullptr; }
    s32  GetCount();

private:
    OSSemaphore* mSetup;
    u32          mMaximum;
    OSSemaphore  mSem;
};

class EMutex : public ESyncObject {
public:
    EMutex();
    ~EMutex() override;
    int  Lock(s32 timeout = -1);                     // slot 2
    void Unlock();                                   // slot 3
    int  Wait(s32 timeout) override { return Lock(timeout); }
    void Signal() override { Unlock(); }
    int  TryLock();
    void UnlockFromInterrupt();

private:
    ESemaphore mSem;
};

class ERecursiveMutex : public EMutex {
public:
    ERecursiveMutex();
    int  Lock(s32 timeout = -1);                     // the time-out is ignored: always blocks
    void Unlock();
    int  Wait(s32 timeout) override { return Lock(timeout); }
    void Signal() override { Unlock(); }
    s32  GetDepth() const { return mDepth; }

private:
    EMutex    mOwnership;
    OSThread* mOwner;
    s32       mDepth;
};

// A one-shot event armed by an alarm; used to sleep.
class ETimedEvent : public ESemaphore {
public:
    ETimedEvent();
    ~ETimedEvent() override;
    void Sleep(u32 milliseconds);

private:
    static void OnAlarm(OSAlarm* alarm, OSContext* context);
    OSAlarm mAlarm;
};

// Scoped helpers: lock in the constructor (time-out -1), unlock in the destructor.
template <typename Lockable>
class EScopedLock {
public:
    explicit EScopedLock(Lockable& l) : mLock(l) { mLock.Lock(-1); }
    ~EScopedLock() { mLock.Unlock(); }
    EScopedLock(const EScopedLock&) = delete;
    EScopedLock& operator=(const EScopedLock&) = delete;

private:
    Lockable& mLock;
};

class EScopedSync {
public:
    explicit EScopedSync(ESyncObject& s) : mSync(s) { mSync.Wait(-1); }
    ~EScopedSync() { mSync.Signal(); }
    EScopedSync(const EScopedSync&) = delete;
    EScopedSync& operator=(const EScopedSync&) = delete;

private:
    ESyncObject& mSync;
};

// Interrupt-off section for the current thread.
class EScopedInterruptsOff {
public:
    EScopedInterruptsOff() : mLevel(OSDisableInterrupts()) {}
    ~EScopedInterruptsOff() { OSRestoreInterrupts(mLevel); }

private:
    BOOL mLevel;
};
