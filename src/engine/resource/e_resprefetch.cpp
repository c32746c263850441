// The Resource Prefetcher: the shared read-ahead buffer, the prefetch stream and the prefetcher's thread.
#include "resource/e_resprefetch.h"

#include <cstring>

#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "text/e_crc.h"

namespace {

const char* const kSourceFile = "e_resprefetch.cpp";
constexpr u32 kLookUpStart = 0xFFFFFFFFu;

// The shared buffer's state: one static object.
struct SharedBuffer {
    const char*      file = nullptr;
    u32              line = 0;
    EPrefetchBuffer* owner = nullptr;
    void*            buffer = nullptr;
    u32              size = EPrefetchBuffer::kUnallocated;
};
SharedBuffer gShared;

EResourcePrefetcher gPrefetcher;

} // namespace

EResourcePrefetcher* gResourcePrefetcher = &gPrefetcher;

u32 (*EPrefetchBuffer::sApplicationBufferSize)() = nullptr;
u32 (*EResourcePrefetcher::sApplicationStepSize)() = nullptr;

// ---- The shared buffer --------------------------------------------------------------------------------

void EPrefetchBuffer::Allocate()
{
    if (gShared.buffer)
        return;
    u32 size = sApplicationBufferSize ? sApplicationBufferSize() : 0;
    gShared.size = size;
    if (size == 0)
        return;
    gShared.buffer = EHeap::GetMainHeap()->AllocAligned(size, 16);
    // Without memory there is no buffer: a size left behind would have prefetches write through null.
    if (!gShared.buffer)
        gShared.size = 0;
}

void EPrefetchBuffer::Acquire(EPrefetchBuffer* owner, const char* file, u32 line)
{
    if (gShared.owner == owner)
        owner->OnSharedBuffer(gShared.buffer, kReacquired);
    if (gShared.owner)
        owner->OnSharedBuffer(nullptr, kWasHeld);
    gShared.file = file;
    gShared.line = line;
    gShared.owner = owner;
    owner->OnSharedBuffer(gShared.buffer, kGranted);
}

void EPrefetchBuffer::Release()
{
    EPrefetchBuffer* owner = gShared.owner;
    gShared.file = nullptr;
    gShared.line = 0;
    gShared.owner = nullptr;
    if (owner)
        owner->Reset();
}

void EPrefetchBuffer::ResetForTest()
{
    if (gShared.buffer)
        EHeap::GetMainHeap()->Free(gShared.buffer);
    gShared = SharedBuffer{};
}

void*            EPrefetchBuffer::GetBuffer() { return gShared.buffer; }
u32              EPrefetchBuffer::GetSize() { return gShared.size; }
EPrefetchBuffer* EPrefetchBuffer::GetOwner() { return gShared.owner; }
const char*      EPrefetchBuffer::GetAcquirerFile() { return gShared.file; }
u32              EPrefetchBuffer::GetAcquirerLine() { return gShared.line; }

// ---- The prefetch stream ------------------------------------------------------------------------------

EPrefetchStream::EPrefetchStream()
    : mSet(nullptr), mReadOffset(0), mBuffer(nullptr), mBufferBytes(0), mArchiveBase(0), mPosition(0)
{
}

void EPrefetchStream::Setup(EResourceSet* set, u32 id, const u8* buffer, u32 bufferBytes, u32 startPosition)
{
    mSet = set;
    mBuffer = buffer;
    mBufferBytes = buffer ? bufferBytes : 0;
    mReadOffset = 0;
    mArchiveBase = startPosition == kLookUpStart ? set->GetArchiveOffset(id) : startPosition;
    mPosition = mArchiveBase;
    // The stream ends where the resource's bytes end, so that readers that check what remains see the
    // resource as they would in the archive.
    mSize = mArchiveBase + set->GetArchiveSize(id);
}

u32 EPrefetchStream::Read(void* buffer, u32 count)
{
    if (count == 0)
        return 0;
    u8* out = static_cast<u8*>(buffer);
    u32 buffered = mBufferBytes - mReadOffset;
    if (count < buffered) {
        std::memcpy(out, mBuffer + mReadOffset, count);
        mReadOffset += count;
        mPosition += count;
        return count;
    }
    // The rest of the window, then the archive right behind it.
    if (buffered != 0) {
        std::memcpy(out, mBuffer + mReadOffset, buffered);
        mReadOffset = mBufferBytes;
        mPosition += buffered;
    }
    u32 fromArchive = 0;
    if (count > buffered)
        fromArchive = mSet->ReadArchiveBytes(out + buffered, mPosition, count - buffered);
    mPosition += fromArchive;
    return buffered + fromArchive;
}

u32 EPrefetchStream::Seek(s32 offset, s32 whence)
{
    // Every seek lands on an archive position; the buffered window serves it when it lies inside. Readers
    // seek back to where they started (the resource header does after a failed attempt), so absolute seeks
    // must move the stream too.
    mPosition = SeekTarget(mPosition, mSize, offset, whence);
    u32 inWindow = mPosition - mArchiveBase;
    mReadOffset = mPosition >= mArchiveBase && inWindow < mBufferBytes ? inWindow : mBufferBytes;
    return mPosition;
}

// ---- The prefetcher -----------------------------------------------------------------------------------

EResourcePrefetcher::EResourcePrefetcher()
    : mThread(this), mRunning(0), mSet(nullptr), mId(0), mArchivePosition(0), mResourceSize(0),
      mStartPosition(0), mResourceSteps(0), mRemainder(0), mStepSize(0), mBufferSize(0), mBufferSteps(0),
      mStepsDone(0), mWrite(nullptr), mBufferStart(nullptr), mProgress(0.0f), mActive(0)
{
}

EResourcePrefetcher::~EResourcePrefetcher()
{
    if (gResourcePrefetcher == this)
        gResourcePrefetcher = nullptr;
}

void EResourcePrefetcher::OnSharedBuffer(void* buffer, u32)
{
    mWrite = static_cast<u8*>(buffer);
    mBufferStart = static_cast<u8*>(buffer);
    mStepsDone = 0;
}

void EResourcePrefetcher::Reset()
{
    mSet = nullptr;
    mId = 0;
    mArchivePosition = 0;
    mResourceSize = 0;
    mStartPosition = 0;
    mResourceSteps = 0;
    mRemainder = 0;
    mStepsDone = 0;
    mWrite = nullptr;
    mBufferStart = nullptr;
    mProgress = 0.0f;
    mActive = 0;
}

bool EResourcePrefetcher::HasPendingRequests()
{
    return !mActive && mQueue.Count() > 0;
}

bool EResourcePrefetcher::Start()
{
    if (mRunning)
        return true;
    mBufferSize = EPrefetchBuffer::GetBuffer() ? EPrefetchBuffer::GetSize() : 0;
    mStepSize = sApplicationStepSize ? sApplicationStepSize() : 0;
    mBufferSteps = mStepSize ? mBufferSize / mStepSize : 0;
    if (!mQueue.IsSetUp() && !mQueue.Init(kQueueCapacity))
        return false;
    if (!mThread.Create(kThreadPriority, kThreadStackBytes, nullptr))
        return false;
    mThread.SetName("Resource Prefetcher");
    mThread.Start();
    mRunning = 1;
    return true;
}

void EResourcePrefetcher::Stop()
{
    if (!mRunning)
        return;
    RequestFinish();
    mThread.Suspend();
    // Start requests posted by threads that ran above the prefetcher are still the prefetcher's to free.
    uintptr_t message = 0;
    while (mQueue.Receive(&message, false))
        if (reinterpret_cast<Request*>(message)->kind == Request::kStart)
            delete reinterpret_cast<Request*>(message);
    mQueue.Destroy();
    mRunning = 0;
    // Ended rather than left suspended, so that a later Start begins with a thread of its own.
    mThread.Stop();
}

void EResourcePrefetcher::PrefetchThread::Run()
{
    mOwner->ThreadMain();
}

void EResourcePrefetcher::ThreadMain()
{
    for (;;) {
        uintptr_t message = 0;
        // Between steps of an active prefetch the queue is only looked at, so that a cancel or a finish
        // gets in after at most one step.
        if (!mQueue.Receive(&message, !mActive)) {
            Step();
            continue;
        }
        Request* request = reinterpret_cast<Request*>(message);
        switch (request->kind) {
        case Request::kStart:
            HandleRequest(request);
            break;
        case Request::kFinish:
            while (mActive)
                Step();
            request->done->Signal();
            break;
        case Request::kCancel:
            Reset();
            if (EPrefetchBuffer::GetOwner() == this)
                EPrefetchBuffer::Release();
            request->done->Signal();
            break;
        default:
            break;
        }
    }
}

void EResourcePrefetcher::HandleRequest(Request* request)
{
    // A prefetch needs a buffer, a step to read it in, and a resource the set's index lists: a step of 0
    // would divide by zero, and nothing to read would leave the prefetch active for ever.
    EResourceSet* set = request->set;
    u32 size = set ? set->GetArchiveSize(request->id) : 0;
    if (mBufferSize != 0 && mStepSize != 0 && size != 0) {
        EPrefetchBuffer::Acquire(this, kSourceFile, kAcquireLine);
        mSet = set;
        mId = request->id;
        mStartPosition = set->GetArchiveOffset(mId);
        mArchivePosition = mStartPosition;
        mResourceSize = size;
        mResourceSteps = size / mStepSize;
        mRemainder = size - mResourceSteps * mStepSize;
        mActive = 1;
        mProgress = 0.0f;
    }
    delete request;
}

bool EResourcePrefetcher::ReadAhead(u32 bytes)
{
    u32 read = mSet->ReadArchiveBytes(mWrite, mArchivePosition, bytes);
    mWrite += read;
    mArchivePosition += read;
    return read == bytes;
}

void EResourcePrefetcher::Step()
{
    if (!mActive)
        return;
    bool complete = false;
    bool readAll = true;
    if (mResourceSize > mBufferSize) {
        // Only the first buffer-full of a large resource is read ahead.
        if (mStepsDone < mBufferSteps) {
            readAll = ReadAhead(mStepSize);
            ++mStepsDone;
            mProgress = f32(mStepsDone) / f32(mBufferSteps);
        }
        complete = mStepsDone >= mBufferSteps;
    } else if (mStepsDone < mResourceSteps) {
        readAll = ReadAhead(mStepSize);
        ++mStepsDone;
        mProgress = f32(mStepsDone) / f32(mResourceSteps);
        complete = mRemainder == 0 && mStepsDone == mResourceSteps;
    } else {
        if (mRemainder != 0)
            readAll = ReadAhead(mRemainder);
        complete = true;
    }
    // A short read means the archive ends early: what was read is all the buffer will hold.
    if (complete || !readAll) {
        mProgress = 1.0f;
        mActive = 0;
    }
}

void EResourcePrefetcher::PostAndWait(u32 kind)
{
    if (!mRunning)
        return;
    ESemaphore done;
    done.Init(1, 0);
    Request request{kind, 0, 0, nullptr, &done};
    mQueue.Send(reinterpret_cast<uintptr_t>(&request), true);
    done.Wait(-1);
}

void EResourcePrefetcher::RequestCancel()
{
    PostAndWait(Request::kCancel);
}

void EResourcePrefetcher::RequestFinish()
{
    if (mActive)
        PostAndWait(Request::kFinish);
}

void EResourcePrefetcher::ResetPriority()
{
    if (mRunning)
        mThread.SetPriority(kThreadPriority);
}

void EResourcePrefetcher::Prefetch(const char* setName, u32 id)
{
    RequestCancel();
    if (!mRunning)
        return;
    Request* request = new Request{Request::kStart, id, 0, gResourceLoader->FindSet(setName), nullptr};
    if (request)
        mQueue.Send(reinterpret_cast<uintptr_t>(request), true);
}

void EResourcePrefetcher::PrefetchByName(const char* setName, const char* name)
{
    Prefetch(setName, ECrc32::OfIdentifier(name));
}

EResource* EResourcePrefetcher::GetPrefetched(const char* setName, u32 id)
{
    EResourceSet* set = gResourceLoader->FindSet(setName);
    if (set && !set->FindById(id) && EPrefetchBuffer::GetOwner() == this && mSet == set && mId == id) {
        RequestFinish();
        mStream.Setup(set, id, mBufferStart, u32(mWrite - mBufferStart), mStartPosition);
        // The resource's size goes with the stream, as a load from the archive gives it: readers that read
        // by size (binaries, data sets, particles, ...) need it.
        EResource* resource = set->GetAndWait(id, &mStream, set->GetArchiveSize(id));
        EPrefetchBuffer::Release();
        return resource;
    }
    RequestCancel();
    return set ? set->GetAndWait(id, nullptr, 0) : nullptr;
}

EResource* EResourcePrefetcher::GetPrefetchedByName(const char* setName, const char* name)
{
    return GetPrefetched(setName, ECrc32::OfIdentifier(name));
}
