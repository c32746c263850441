// Engine threads (one global list) and bounded message queues.
#include "threads/e_thread.h"

#include <cstring>

#include "memory/e_heap.h"
#include "sub_host.h"

namespace {
EThread* gHead;   // constant-initialised: threads may be created from static constructors
EThread* gTail;
} // namespace

// ---- EThread -----------------------------------------------------------------------------------------

EThread::EThread()
    : mRecord{}, mOsThread(nullptr), mStack(nullptr), mStackSize(0), mOwnsStack(false), mStackFilled(false),
      mName(""), mPrev(nullptr), mNext(nullptr), mLinked(false), mAttached(false)
{
}

EThread::EThread(s32 priority, u32 stackSize, void* stackBuffer) : EThread()
{
    // The answer is dropped here; after a failed Create, GetOsThread() is null.
    Create(priority, stackSize, stackBuffer);
}

EThread::~EThread()
{
    // An attached record (the main thread's) only describes a thread it did not create: destroying it at
    // program exit must not end the thread that runs the exit.
    if (mOsThread && !mAttached)
        Stop();
    // Stop has already done both steps for a created thread, and repeating them does nothing. An
    // attached record skips Stop and leaves the list only here.
    FreeStack();
    Unlink();
}

void EThread::Run() {}

// The OS calls a plain function with one argument; Create passes the object as that argument, and
// the virtual Run is reached through it. Returning from Run ends the thread.
void* EThread::Entry(void* self)
{
    static_cast<EThread*>(self)->Run();
    return nullptr;
}

// Frees only a stack taken from MainHeap; a buffer the caller supplied is merely forgotten. May be
// called repeatedly, since the fields are cleared.
void EThread::FreeStack()
{
    if (mOwnsStack && mStack)
        EHeap::GetMainHeap()->Free(mStack);
    mStack = nullptr;
    mStackSize = 0;
    mOwnsStack = false;
    mStackFilled = false;
}

int EThread::AllocStack(u32 size, void* buffer)
{
    // A stack from an earlier Create goes first, so a failure below leaves the object holding
    // none.
    FreeStack();
    if (!buffer) {
        buffer = EHeap::GetMainHeap()->AllocAligned(size, 64);
        if (!buffer)
            return 0;
        mOwnsStack = true;
    }
    mStack = buffer;
    mStackSize = size;
    // Filled so that the stack's high-water mark can be measured later.
    std::memset(mStack, 0xDB, size);
    mStackFilled = true;
    return 1;
}

int EThread::Create(s32 priority, u32 stackSize, void* stackBuffer)
{
    if (!AllocStack(stackSize, stackBuffer))
        return 0;
    // Stacks grow downwards, so the OS gets the end of the block: a 32768-byte stack at 0x1000 is
    // passed as 0x9000. The new thread stays suspended until Start.
    if (!OSCreateThread(&mRecord, Entry, this, static_cast<u8*>(mStack) + mStackSize, mStackSize, priority,
                        OS_THREAD_ATTR_DETACH)) {
        FreeStack();
        return 0;
    }
    // Linked only once the OS has accepted the thread, so a failed Create leaves nothing new in
    // the list.
    Link();
    mOsThread = &mRecord;
    mAttached = false;
    if (*mName)
        SubNameThread(mOsThread, mName);
    return 1;
}

void EThread::SetName(const char* name)
{
    // Only the pointer is kept: the text must outlive its use here, as a string literal does.
    mName = name ? name : "";
    if (mOsThread)
        SubNameThread(mOsThread, mName);
}

void EThread::Start()
{
    if (mOsThread)
        OSResumeThread(mOsThread);
}

void EThread::Suspend()
{
    if (mOsThread)
        OSSuspendThread(mOsThread);
}

void EThread::SetPriority(s32 priority)
{
    if (mOsThread)
        OSSetThreadPriority(mOsThread, priority);
}

// The 0 given without an OS thread is also the most urgent priority, so check GetOsThread() where
// the difference matters.
s32 EThread::GetPriority() const { return mOsThread ? OSGetThreadPriority(mOsThread) : 0; }

void EThread::Attach(OSThread* osThread)
{
    // An attached thread runs on a stack this object does not know, so FindByStackAddress will not
    // find it.
    FreeStack();
    mOsThread = osThread;
    mAttached = true;
    Link();
    if (mOsThread && *mName)
        SubNameThread(mOsThread, mName);
}

bool EThread::IsCurrent() const { return mOsThread && mOsThread == OSGetCurrentThread(); }

// Ends the thread from outside or from within. The list entry goes first because the path for the
// calling thread never comes back from OSExitThread.
void EThread::Stop()
{
    Unlink();
    if (IsCurrent()) {
        // Cleared before the exit so that the destructor does not cancel a finished thread. The
        // stack is still in use here, so it is left for the next Create or the destructor to free.
        mOsThread = nullptr;
        OSExitThread(nullptr);
    }
    // Cancelled before its stack is freed, since until then the thread could still run on it.
    if (mOsThread)
        OSCancelThread(mOsThread);
    FreeStack();
    mOsThread = nullptr;
}

void EThread::Link()
{
    // Makes a repeated Create or Attach harmless: linking twice would make the list loop on
    // itself.
    if (mLinked)
        return;
    mPrev = gTail;
    mNext = nullptr;
    if (gTail)
        gTail->mNext = this;
    else
        gHead = this;
    gTail = this;
    mLinked = true;
}

void EThread::Unlink()
{
    if (!mLinked)
        return;
    // Without a neighbour on one side, the list's own end pointer moves instead.
    if (mPrev) mPrev->mNext = mNext; else gHead = mNext;
    if (mNext) mNext->mPrev = mPrev; else gTail = mPrev;
    mPrev = mNext = nullptr;
    mLinked = false;
}

bool EThread::ContainsStackAddress(const void* address) const
{
    auto a = reinterpret_cast<uintptr_t>(address);
    auto s = reinterpret_cast<uintptr_t>(mStack);
    // The end is exclusive: a stack at 0x1000 of 0x100 bytes contains 0x10FF but not 0x1100.
    return address && mStack && a >= s && a < s + mStackSize;
}

EThread* EThread::GetFirst() { return gHead; }

// Null when the running thread has no EThread in the list.
EThread* EThread::Current() { return FindByOsThread(OSGetCurrentThread()); }

EThread* EThread::FindByOsThread(const OSThread* osThread)
{
    if (!osThread)
        return nullptr;
    for (EThread* t = gHead; t; t = t->mNext)
        if (t->mOsThread == osThread)
            return t;
    return nullptr;
}

EThread* EThread::FindByStackAddress(const void* address)
{
    if (!address)
        return nullptr;
    for (EThread* t = gHead; t; t = t->mNext)
        if (t->ContainsStackAddress(address))
            return t;
    return nullptr;
}

// ---- EMessageQueue -----------------------------------------------------------------------------------

EMessageQueue::EMessageQueue()
    : mWrite(0), mRead(0), mRingLength(0), mRing(nullptr), mOwnsRing(false), mTotalSent(0), mHighWater(0)
{
}

EMessageQueue::EMessageQueue(s32 capacity) : EMessageQueue() { Init(capacity); }

EMessageQueue::~EMessageQueue()
{
    if (mRingLength)
        Destroy();
}

int EMessageQueue::Init(s32 capacity)
{
    if (capacity <= 0)
        return 0;
    // One slot more than the capacity, so that a full ring differs from an empty one: 32 messages
    // in 33 slots never bring mWrite round to mRead.
    mRing = static_cast<uintptr_t*>(EHeap::GetMainHeap()->Alloc(u32(capacity + 1) * sizeof(uintptr_t)));
    mOwnsRing = mRing != nullptr;
    // The two semaphores count free slots (all at first) and waiting messages (none). Both are set
    // up before either result is tested, so the failure path can invalidate both.
    bool freeOk = mFreeSlots.Init(u32(capacity), capacity) != 0;
    bool msgOk = mMessages.Init(u32(capacity), 0) != 0;
    if (mRing && freeOk && msgOk) {
        mRingLength = capacity + 1;
        mWrite = mRead = 0;
        return 1;
    }
    if (mRing)
        EHeap::GetMainHeap()->Free(mRing);
    mRing = nullptr;
    mOwnsRing = false;
    mFreeSlots.Invalidate();
    mMessages.Invalidate();
    return 0;
}

int EMessageQueue::Send(uintptr_t message, bool block)
{
    // The wait reserves a slot, so the ring cannot overflow. It stays outside the interrupts-off
    // section because it may block.
    if (!mFreeSlots.Wait(block ? -1 : 0))
        return 0;
    OSDisableInterrupts();
    mRing[mWrite] = message;
    ++mTotalSent;
    mWrite = (mWrite + 1) % mRingLength;
    OSEnableInterrupts();
    mMessages.Signal();
    if (u32(Count()) > mHighWater)
        mHighWater = u32(Count());
    return 1;
}

int EMessageQueue::Receive(uintptr_t* out, bool block)
{
    if (!mMessages.Wait(block ? -1 : 0))
        return 0;
    OSDisableInterrupts();
    if (out)
        *out = mRing[mRead];
    mRead = (mRead + 1) % mRingLength;
    OSEnableInterrupts();
    mFreeSlots.Signal();
    return 1;
}

// For interrupt handlers: it never blocks, and it leaves the interrupt state alone, so interrupts
// must already be off.
int EMessageQueue::SendFromInterrupt(uintptr_t message)
{
    if (!mFreeSlots.Wait(0))
        return 0;
    mRing[mWrite] = message;
    ++mTotalSent;
    mWrite = (mWrite + 1) % mRingLength;
    mMessages.SignalFromInterrupt();
    if (u32(Count()) > mHighWater)
        mHighWater = u32(Count());
    return 1;
}

int EMessageQueue::ReceiveFromInterrupt(uintptr_t* out)
{
    if (!mMessages.Wait(0))
        return 0;
    if (out)
        *out = mRing[mRead];
    mRead = (mRead + 1) % mRingLength;
    mFreeSlots.SignalFromInterrupt();
    return 1;
}

s32 EMessageQueue::Count() const
{
    if (!mRingLength)
        return 0;
    // After mWrite has wrapped, the ring length is added: write 2, read 30 and length 33 give 5.
    return mWrite >= mRead ? mWrite - mRead : mWrite + mRingLength - mRead;
}

s32 EMessageQueue::GetStats(s32* count, u32* highWater, u32* totalSent, s32* ringLength) const
{
    s32 n = Count();
    if (count) *count = n;
    if (highWater) *highWater = mHighWater;
    if (totalSent) *totalSent = mTotalSent;
    if (ringLength) *ringLength = mRingLength;
    return n;
}

// Discards the messages without touching what they point at; a queue of owned pointers must be
// received and freed by its user.
void EMessageQueue::Drain()
{
    while (Receive(nullptr, false)) {
    }
}

void EMessageQueue::Destroy()
{
    mFreeSlots.Invalidate();
    mMessages.Invalidate();
    if (mOwnsRing && mRing)
        EHeap::GetMainHeap()->Free(mRing);
    mRing = nullptr;
    mOwnsRing = false;
    // A zero length is what IsSetUp and Count test, and it allows a later Init.
    mRingLength = 0;
}
