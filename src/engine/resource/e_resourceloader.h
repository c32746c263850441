// The Resource Loader: the one object that reads resources from the disc.
//
// It owns the two disc index files, the list of registered resource sets and a thread, "Resource Loader"
// (priority 17, above the Application's 24), that executes requests from a queue one at a time, strictly in
// posting order. Any thread may ask it for work:
// - on the loader thread itself every operation runs at once, so a resource reader may load its
//   dependencies recursively; a load of a resource whose own read is under way, or whose dependencies
//   are being taken again (a data set that holds itself, a switch shader that names itself, or a longer
//   cycle), answers null;
// - on any other thread the request is queued; a caller that asks to wait is then flushed: it blocks until
//   every request posted before it has been executed. Posting blocks while the queue is full.
// All disc reads of resource data, raw reads for other parts included, go through this thread, so disc
// access is serialised. Pause holds the thread before the next request (never in the middle of one) until
// Resume; posts are accepted meanwhile.
//
// The index files are read by Start, before the thread runs, and are read-only afterwards. A set gets its
// table when it registers (EResourceSet::Init). Before Start and after Stop nothing can be queued: requests
// from other threads answer as if nothing was loaded or read.
//
// Locks: the set-list lock, then a set's own lock, then its purge list's. The list lock is not recursive:
// operations that hold it search the list directly. Scans of the queue (IsLoadPending, CancelPendingLoad)
// run with interrupts off, as the queue's posting and taking do, so a request is seen either queued or
// taken, never in between.
#pragma once

#include "base/e_types.h"
#include "threads/e_thread.h"

class EResource;
class EResourceSet;
class EStream;

// Completion record a request fills when it has been executed.
struct EResourceLoadResult {
    u32 done;
    u32 id;
    u32 size;
};

// One request, allocated with operator new by its poster and freed by the loader thread, except a waiting
// read or write, which its poster frees after the flush.
struct EResourceLoadRequest {
    enum Kind : u32 {
        kCancelled    = 0,
        kFlush        = 1,
        kWake         = 2,
        kLoad         = 3,
        kUnload       = 4,
        kRead         = 5,
        kWrite        = 6,
        kCloseArchive = 7,
        kFree         = 8,
    };

    EResourceLoadRequest()
        : kind(kCancelled), set(nullptr), id(0), stream(nullptr), position(0), size(0), result(nullptr),
          buffer(nullptr), wait(1), repeat(1)
    {
    }

    u32                  kind;
    EResourceSet*        set;        // load, unload, close archive; a read of a set's archive
    u32                  id;         // load, unload
    EStream*             stream;     // load (optional), read, write
    u32                  position;   // read, write; a load passes it to LoadResource
    u32                  size;       // load: payload size in the caller's stream; read, write: byte count,
                                     // replaced by the count transferred
    EResourceLoadResult* result;
    void*                buffer;     // read, write: the bytes; flush: the ESemaphore to signal
    u32                  wait;       // the poster waits for the request
    u32                  repeat;     // load: references still to deliver
};

class EResourceLoader {
public:
    static constexpr s32 kThreadPriority = 17;
    static constexpr u32 kThreadStackBytes = 32768;
    static constexpr s32 kQueueCapacity = 1500;
    static constexpr u32 kIndexFileCount = 2;
    static constexpr u32 kIndexHeaderBytes = 256;   // the count word, the directory and the size word
    static constexpr u32 kIndexOpenAttempts = 10;
    static constexpr u32 kIndexProblemBytes = 160;
    static constexpr u32 kRefusalBytes = 256;

    EResourceLoader();

    // Virtual slots: 1 destructor, 2 Start, 3 Stop, 4 PostWake, 5 IsLoaderThread, 6 FrameHook, 7 Flush,
    // 8 RegisterSet, 9 UnregisterSet, 10 RequestLoad, 11 CancelPendingLoad, 12 RequestUnload,
    // 13 IsLoadPending, 14 ReadStream, 15 ReadSetArchive, 16 WriteStream, 17 GetQueueStats, 18 GetQueueCount,
    // 19 IsBusy, 20 FindSet, 21 OpenAllArchives, 22 CloseArchive, 23 LoadAndUnloadAllSets,
    // 24 ReportAllSets, 25 ReportAllSetsDetailed, 26 ReportSet, 27 ReportSetDetailed, 28 PurgeAllSets,
    // 29 PurgeSetByName, 30 CountUnused, 31 CountUnusedByName, 32 SetClientWord, 33 Pause, 34 Resume,
    // 35 IsPaused.
    virtual ~EResourceLoader();
    virtual bool       Start();                 // reads the index, starts the thread; the thread's result
    virtual void       Stop();                  // flushes, then ends the thread and frees the index
    virtual void       PostWake();
    virtual bool       IsLoaderThread() const;
    virtual void       FrameHook() {}           // called by the System every frame; nothing to do
    virtual void       Flush();                 // returns once every request posted before has run
    virtual const u8*  RegisterSet(EResourceSet* set);       // appends it unless listed; its index table
    virtual void       UnregisterSet(EResourceSet* set);
    // Loads at once on the loader thread; elsewhere queues, then with wait flushes and answers FindById.
    virtual EResource* RequestLoad(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size,
                                   bool wait);
    // Takes one repetition off the oldest queued load of (set, id); a load left with none is cancelled.
    virtual bool       CancelPendingLoad(EResourceSet* set, u32 id);
    virtual void       RequestUnload(EResourceSet* set, u32 id);
    virtual bool       IsLoadPending(EResourceSet* set, u32 id);
    // Raw transfers on the loader thread; without wait they answer 0 and fill `result` when done.
    virtual u32        ReadStream(EStream* stream, void* buffer, u32 position, u32 count, bool wait,
                                  EResourceLoadResult* result);
    virtual u32        ReadSetArchive(EResourceSet* set, void* buffer, u32 position, u32 count, bool wait,
                                      EResourceLoadResult* result);
    virtual u32        WriteStream(EStream* stream, const void* buffer, u32 position, u32 count, bool wait,
                                   EResourceLoadResult* result);
    virtual void       GetQueueStats(s32* count, u32* highWater, u32* totalPosted, s32* capacity) const;
    virtual s32        GetQueueCount() const;
    virtual bool       IsBusy() const;          // requests waiting (while not paused) or one executing
    virtual EResourceSet* FindSet(const char* name);         // registered set, name without regard to case
    virtual void       OpenAllArchives();
    virtual void       CloseArchive(EResourceSet* set);      // nothing for a set that keeps its archive open
    virtual void       LoadAndUnloadAllSets();               // every set but "datasets", left cached, purged
    virtual void       ReportAllSets();                      // statistics reports: none in this system
    virtual void       ReportAllSetsDetailed();
    virtual void       ReportSet(const char* name);
    virtual void       ReportSetDetailed(const char* name);
    virtual bool       PurgeAllSets();                       // true when any set purged something
    virtual bool       PurgeSetByName(const char* name);
    virtual u32        CountUnused();                        // cached resources of every set
    virtual u32        CountUnusedByName(const char* name);
    virtual void       SetClientWord(u32 value) { mClientWord = value; }
    virtual void       Pause();
    virtual void       Resume();
    virtual bool       IsPaused() const { return mPaused != 0; }

    // ---- The disc index ----
    void       ReadIndexFiles();                             // frees what was held, reads both files
    const u8*  FindSetIndexTable(const char* name) const;   // INDEX.IND first; null when in neither
    void       FreeIndexFiles();                             // and clears every registered set's table
    // Why index file `number` was refused by the last read ("DATA/INDEX.IND: ..."); null when it was read
    // or is not on the disc.
    const char* IndexProblem(u32 number) const;

    // Creates one resource of the set, from the caller's stream or from the set's archive, and enters it;
    // null when it cannot, or when it is being read already or its dependencies are being taken again (a
    // reader led back to it). A resource of the archive that its reader refuses is kept as the last refusal,
    // logged and told to the refused-resource hook.
    EResource* LoadResource(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size);
    void       Execute(EResourceLoadRequest* request);

    // Told of every resource asked of the disc that the set's index does not list (the set's name, the id);
    // null by default, when such a load simply yields no resource. A host program installs one to end a
    // run whose disc lacks what the game asks for.
    using MissingResourceHook = void (*)(const char* setName, u32 id);
    static MissingResourceHook sMissingResource;
    // Told of every resource the set's index lists that its reader refused (the set's name, the id, why: the
    // reason the reader noted, io/e_refusal.h, or that it refused so many bytes); null by default, when such
    // a load yields no resource and only the log and LastRefusal say so.
    using RefusedResourceHook = void (*)(const char* setName, u32 id, const char* reason);
    static RefusedResourceHook sRefusedResource;
    // The last resource of an archive that its reader refused ("resource XXXXXXXX of set "NAME": why"); null
    // before any was since Start.
    const char* LastRefusal() const { return mRefusal[0] ? mRefusal : nullptr; }

    bool          IsRunning() const { return mRunning != 0; }
    u32           GetClientWord() const { return mClientWord; }
    EResourceSet* GetFirstSet() const { return mFirstSet; }  // registered sets in order, by mNextSet
    const EThread& GetThread() const { return mThread; }

    EResourceLoader(const EResourceLoader&) = delete;
    EResourceLoader& operator=(const EResourceLoader&) = delete;

private:
    // A load under way on the loader thread; the innermost one is mLoading.
    struct LoadInProgress {
        EResourceSet*         set;
        u32                   id;
        const LoadInProgress* outer;
    };

    class LoaderThread : public EThread {
    public:
        explicit LoaderThread(EResourceLoader* loader) : mLoader(loader) {}
        void Run() override;

    private:
        EResourceLoader* mLoader;
    };

    [[noreturn]] void ThreadMain();
    bool          Post(EResourceLoadRequest* request);      // false (request freed) before Start or after Stop
    // Posts a read or write; with wait, flushes and answers the count transferred, else answers 0.
    u32           Transfer(u32 kind, EStream* stream, EResourceSet* set, void* buffer, u32 position, u32 count,
                           bool wait, EResourceLoadResult* result);
    EResourceSet* FindSetLocked(const char* name) const;
    bool          IsListedLocked(const EResourceSet* set) const;
    bool          ReadIndexFile(u32 number);
    void          NoteRefused(EResourceSet* set, u32 id, u32 size, const char* reason);
    // The index block is whole and every directory entry in it names a set and a table inside it; the
    // problem with it otherwise.
    static bool   CheckIndexDirectory(const u8* block, u32 size, char* problem, u32 problemBytes);
    static void   OnProcessExit();

    LoaderThread  mThread;
    EResourceSet* mFirstSet;
    EResourceSet* mLastSet;
    u32           mRunning;
    u8*           mIndex[kIndexFileCount];
    u32           mIndexSize[kIndexFileCount];
    char          mIndexProblem[kIndexFileCount][kIndexProblemBytes];
    char          mRefusal[kRefusalBytes];
    EMutex        mListLock;
    EMessageQueue mQueue;
    u32           mClientWord;
    u32           mBusy;
    u32           mPaused;
    ESemaphore    mResume;
    const LoadInProgress* mLoading;
};

extern EResourceLoader* gResourceLoader;
