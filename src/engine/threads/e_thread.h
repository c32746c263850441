// Threads and message queues over the console OS.
//
// `EThread` is a thread object that is its own OS thread record; every created or attached thread sits in
// one global list. `EMessageQueue` is a bounded queue of pointer-sized messages through which worker threads
// receive requests. Both take their memory from MainHeap; the synchronisation objects they are built on are
// in sync/e_sync.h.
//
// The OS runs the highest-priority ready thread (0 highest, 31 lowest) until it blocks or a more urgent one
// becomes ready. Thread-list changes are not locked: threads are created and stopped only by start-up and
// shutdown code.
#pragma once

#include "base/e_types.h"
#include "sdk_os.h"
#include "sync/e_sync.h"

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

    void        SetName(const char* name);   // also names the OS thread in the host's reports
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
