// The Resource Prefetcher: reads one resource's archive bytes ahead of need into the shared read-ahead
// buffer, so that a later get of that resource is served from memory instead of a long disc read.
//
// A caller starts a prefetch of (set name, id) with Prefetch and later asks for the resource with
// GetPrefetched. The prefetcher's thread, "Resource Prefetcher" (priority 23, below the Resource Loader's
// 17 and above the Application's 24), reads the resource a fixed number of bytes at a time through the
// loader, so disc access stays serialised; only the first buffer-full of a resource larger than the buffer
// is read ahead. When GetPrefetched matches the prefetch, the loader reads the resource through a stream
// that takes its bytes from the buffer and the rest from the archive; otherwise it is a plain
// EResourceSet::GetAndWait. Only one prefetch is in flight: a new Prefetch cancels the previous one first.
//
// Two application values size the mechanism: the shared buffer's size (allocated once by the System's heap
// set-up, EPrefetchBuffer::Allocate) and the bytes read per step. The application sits above the resource
// system, so the System installs the two queries (sApplicationBufferSize, sApplicationStepSize); unset they
// answer 0. With either at 0 no bytes are read ahead and every GetPrefetched is a GetAndWait.
//
// Threads: Prefetch, GetPrefetched, RequestCancel and RequestFinish may be called from any thread but the
// prefetcher's own; cancel and finish block their caller until the prefetcher has done them. The shared
// buffer has one owner at a time.
#pragma once

#include "base/e_types.h"
#include "io/e_stream.h"
#include "threads/e_thread.h"

class EResource;
class EResourceSet;

// The shared read-ahead buffer (static state) and the interface of its owner (the virtual slots): slot 1
// destructor, 2 OnSharedBuffer, 3 Reset; the base does nothing in any of them.
class EPrefetchBuffer {
public:
    static constexpr u32 kUnallocated = 0xDEADBEEFu;   // the size before Allocate ran
    // What OnSharedBuffer is told; the prefetcher does not look at it.
    enum State : u32 {
        kReacquired = 0,    // the owner asked for the buffer it already held
        kGranted    = 1,    // the owner holds the buffer from now on
        kWasHeld    = 2,    // the buffer had an owner (with a null buffer)
    };

    virtual ~EPrefetchBuffer() {}
    virtual void OnSharedBuffer(void* buffer, u32 state) { (void)buffer; (void)state; }
    virtual void Reset() {}

    // Allocates the buffer once: application buffer size bytes from MainHeap, 16-byte aligned. Size 0, or
    // memory that cannot be had, leaves no buffer and size 0.
    static void  Allocate();
    // Gives the buffer to `owner`, recording where it was asked for. A previous owner is not told.
    static void  Acquire(EPrefetchBuffer* owner, const char* file, u32 line);
    // Clears the owner and has the owner that held the buffer reset itself.
    static void  Release();
    // Back to the state before Allocate: the buffer goes back to MainHeap, no owner, size kUnallocated. The
    // program allocates once and keeps the buffer; tests that start the System again start from here.
    static void  ResetForTest();

    static void*            GetBuffer();
    static u32              GetSize();                   // kUnallocated before Allocate
    static EPrefetchBuffer* GetOwner();
    static const char*      GetAcquirerFile();
    static u32              GetAcquirerLine();

    static u32 (*sApplicationBufferSize)();
};

// A stream over a resource's prefetched bytes that falls back to the set's archive: positions are archive
// positions, starting at the resource's archive offset; bytes inside the buffered window come from the
// buffer, the others are read from the archive through the loader. Read-only; Close does nothing.
class EPrefetchStream : public EStream {
public:
    EPrefetchStream();

    // bufferBytes: the bytes of the buffer that hold the resource from its start; startPosition: the
    // resource's archive offset, or 0xFFFFFFFF to look it up.
    void  Setup(EResourceSet* set, u32 id, const u8* buffer, u32 bufferBytes, u32 startPosition);

    void  Close() override {}
    u32   Read(void* buffer, u32 count) override;
    u32   Write(const void*, u32) override { return 0; }
    u32   Seek(s32 offset, s32 whence) override;
    u32   Tell() override { return mPosition; }
    void* GetHandle() override { return nullptr; }

private:
    EResourceSet* mSet;
    u32           mReadOffset;     // next buffered byte; mBufferBytes when the window is behind
    const u8*     mBuffer;
    u32           mBufferBytes;
    u32           mArchiveBase;
    u32           mPosition;
};

class EResourcePrefetcher : public EPrefetchBuffer {
public:
    static constexpr s32 kThreadPriority   = 23;
    static constexpr u32 kThreadStackBytes = 8192;
    static constexpr s32 kQueueCapacity    = 2048;
    static constexpr u32 kAcquireLine      = 238;

    EResourcePrefetcher();

    // Virtual slots: 1 destructor, 2 OnSharedBuffer, 3 Reset, 4 HasPendingRequests.
    ~EResourcePrefetcher() override;
    void OnSharedBuffer(void* buffer, u32 state) override;   // writes from the buffer's start
    void Reset() override;                                    // forgets the prefetch
    virtual bool HasPendingRequests();                        // false while a prefetch is active

    bool       Start();     // sizes from the buffer and the application; queue and thread; false on failure
    void       Stop();      // finishes the prefetch in flight, then ends the thread
    void       Prefetch(const char* setName, u32 id);
    void       PrefetchByName(const char* setName, const char* name);
    // The resource with one reference, read through the prefetched bytes when they are this resource's.
    EResource* GetPrefetched(const char* setName, u32 id);
    EResource* GetPrefetchedByName(const char* setName, const char* name);
    void       RequestCancel();                          // returns once the prefetch is forgotten
    void       RequestFinish();                          // returns once the prefetch is complete
    // Puts the thread back to its own priority (23) while it runs, after a load phase lowered it.
    void       ResetPriority();

    bool          IsRunning() const { return mRunning != 0; }
    bool          IsActive() const { return mActive != 0; }
    f32           GetProgress() const { return mProgress; }
    u32           GetStepSize() const { return mStepSize; }
    u32           GetBufferSize() const { return mBufferSize; }
    u32           GetBufferSteps() const { return mBufferSteps; }
    EResourceSet* GetSet() const { return mSet; }
    u32           GetId() const { return mId; }
    const EThread& GetThread() const { return mThread; }

    static u32 (*sApplicationStepSize)();

    EResourcePrefetcher(const EResourcePrefetcher&) = delete;
    EResourcePrefetcher& operator=(const EResourcePrefetcher&) = delete;

private:
    struct Request {
        enum Kind : u32 { kCancel = 0, kStart = 1, kFinish = 2 };
        u32           kind;
        u32           id;
        u32           unused;
        EResourceSet* set;
        ESemaphore*   done;     // cancel and finish: signalled when done
    };

    class PrefetchThread : public EThread {
    public:
        explicit PrefetchThread(EResourcePrefetcher* owner) : mOwner(owner) {}
        void Run() override;

    private:
        EResourcePrefetcher* mOwner;
    };

    [[noreturn]] void ThreadMain();
    void HandleRequest(Request* request);
    void Step();
    bool ReadAhead(u32 bytes);                    // false when the archive gave fewer bytes
    void PostAndWait(u32 kind);

    PrefetchThread  mThread;
    EPrefetchStream mStream;
    EMessageQueue   mQueue;
    u32             mRunning;
    // The prefetch in flight.
    EResourceSet*   mSet;
    u32             mId;
    u32             mArchivePosition;     // next byte to read
    u32             mResourceSize;
    u32             mStartPosition;       // the resource's archive offset
    u32             mResourceSteps;
    u32             mRemainder;
    u32             mStepSize;
    u32             mBufferSize;
    u32             mBufferSteps;
    u32             mStepsDone;
    u8*             mWrite;
    u8*             mBufferStart;
    f32             mProgress;
    u32             mActive;
};

extern EResourcePrefetcher* gResourcePrefetcher;
