// Threads and synchronisation over the console OS.
//
// `EThread` is a thread object that is its own OS thread record; every created or attached thread sits in
// one global list. The synchronisation objects share one interface (`ESyncObject`): Wait(timeout) with -1
// blocking until taken and any other value trying once, Signal, Release. `EMessageQueue` is a bounded queue
// of pointer-sized messages through which worker threads receive requests.
//
// The OS runs the highest-priority ready thread (0 highest, 31 lowest) until it blocks or a more urgent one
// becomes ready. Thread-list changes are not locked: threads are created and stopped only by start-up and
// shutdown code.
#pragma once

#include "e_types.h"
#include "sdk_os.h"

class EThread {
public:
    EThread();
    EThread(s32 priority, u32 stackSize, void* stackBuffer);
    virtual ~EThread();                      // slot 1
    virtual void Run();                      // slot 2: the thread body; empty by default

    int     Create(s32 priority, u32 stackSize, void* stackBuffer);   // 1, or 0 with no stack held
    void    Start();
    void    Suspend();
    void    SetPriority(s32 priority);
    s32     GetPriority() const;
    void    Stop();                          // on the calling thread itself: does not return
    void    Attach(OSThread* osThread);
    bool    IsCurrent() const;

    void        SetName(const char* name) { mName = name ? name : ""; }
    const char* GetName() const { return mName; }
    void*       GetStack() const { return mStack; }
    u32         GetStackSize() const { return mStackSize; }
    OSThread*   GetOsThread() const { return mOsThread; }
    bool        ContainsStackAddress(const void* address) const;

    static EThread* Current();
    static EThread* FindByOsThread(const OSThread* osThread);
    static EThread* FindByStackAddress(const void* address);
    static EThread* GetFirst();
    EThread*        GetNext() const { return mNext; }

private:
    static void* Entry(void* self);
    int          AllocStack(u32 size, void* buffer);
    void         FreeStack();
    void         Link();
    void         Unlink();

    OSThread    mRecord;             // first: the object is what OSCreateThread initialises
    OSThread*   mOsThread;           // the record in use; another thread's for an attached one
    void*       mStack;
    u32         mStackSize;
    bool        mOwnsStack;
    bool        mStackFilled;
    const char* mName;
    EThread*    mPrev;
    EThread*    mNext;
    bool        mLinked;
    bool        mAttached;           // the OS thread was attached, not created here
};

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

class EMessageQueue {
public:
    EMessageQueue();
    explicit EMessageQueue(s32 capacity);
    ~EMessageQueue();

    int  Init(s32 capacity);                         // 1, or 0 holding nothing
    int  Send(uintptr_t message, bool block);        // 0: not blocking and the queue is full
    int  Receive(uintptr_t* out, bool block);        // 0: not blocking and the queue is empty
    int  SendFromInterrupt(uintptr_t message);
    int  ReceiveFromInterrupt(uintptr_t* out);
    s32  Count() const;
    // The message `index` places behind the oldest (0 is the oldest), index below Count(). Call with
    // interrupts off, so that no send or receive moves the ring while the caller scans it.
    uintptr_t Peek(s32 index) const { return mRing[(mRead + index) % mRingLength]; }
    s32  GetStats(s32* count, u32* highWater, u32* totalSent, s32* ringLength) const;
    void Drain();
    void Destroy();
    bool IsSetUp() const { return mRingLength != 0; }

private:
    ESemaphore mFreeSlots;
    ESemaphore mMessages;
    s32        mWrite;
    s32        mRead;
    s32        mRingLength;
    uintptr_t* mRing;
    bool       mOwnsRing;
    u32        mTotalSent;
    u32        mHighWater;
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
