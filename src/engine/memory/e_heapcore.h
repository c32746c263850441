// Heap allocator core.
//
// `EHeapCore` is the boundary-tag allocator inside every named heap: it serves blocks from memory regions
// ("segments") handed to it, keeping free chunks in ten fast bins (LIFO, merged only on consolidation), an
// unsorted bin, 62 exact-size small bins and sorted large bins, plus a top chunk that is split last. It never
// asks the host for memory: when its segments are exhausted it calls its purge callback (with the heap lock
// fully released, so the callback may free into this heap) and retries, at most `purge-attempt limit − 1`
// times for one request, then answers null.
//
// Chunk format, all 32-bit words: previous size, size | flags (bit 0 previous in use, bit 1 mapped, bit 2
// internal), and for a free chunk a forward and a backward bin link held as console addresses. The user
// pointer is chunk + 8; the usable size of an in-use chunk is its size − 4. The core object itself must live
// in console memory, because its bin headers are linked into the chunk lists like chunks.
//
// Every public operation takes the core's recursive lock (an OS mutex) when locking is on (option 0).
#pragma once

#include "base/e_types.h"
#include "sdk_os.h"

class EHeapCore;

// Called when the core is exhausted: (core, requested size, requested size + 64, argument); nonzero when it
// freed anything, which makes the core try again.
typedef int   (*EHeapPurgeCallback)(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
// Release callback of a segment: (core, segment region, segment size, argument). The result is unused by
// release; the ready-made obtain function returns the region it allocated.
typedef void* (*EHeapSegmentCallback)(EHeapCore* heap, void* segment, u32 size, u32 argument);
// Receives one dump line at a time.
typedef void  (*EHeapDumpOutput)(const char* line, void* argument);
// Debugging hook called by CallHook.
typedef void  (*EHeapHook)(EHeapCore* heap, u32 code, void* data, void* argument);

// Kinds of walk items; also the filter bits of BeginWalk.
constexpr u32 EHEAP_WALK_INUSE   = 2;
constexpr u32 EHEAP_WALK_FREE    = 4;
constexpr u32 EHEAP_WALK_SEGMENT = 8;

struct EHeapWalkItem {
    EAddr32 start;      // the chunk, or a segment's first chunk
    u32     size;       // chunk size, or segment size
    EAddr32 user;       // chunk + 8 (chunk + 16 for a free chunk)
    u32     usable;     // in use: size − 4; free: size − 16
    u32     kind;       // EHEAP_WALK_*
    u32     mapped;
};

// A walk record: 44 bytes of state followed by its items (one for a live walk, count + 4 for a snapshot).
struct EHeapWalkRecord {
    u32           tag;            // "SNAP"
    u32           recordSize;
    u32           filter;
    u32           coreAllocated;  // the core allocated the record (EndWalk frees it)
    u32           walkMade;
    u32           live;           // 1: live walk; 0: snapshot
    EAddr32       segment;        // live walk position
    EAddr32       chunk;
    EAddr32       mappedList;
    u32           itemCount;      // snapshot
    u32           nextItem;
    EHeapWalkItem items[1];
};
static_assert(sizeof(EHeapWalkItem) == 24, "walk items are six words");
static_assert(sizeof(EHeapWalkRecord) == 68, "a live walk record is 68 bytes");

class EHeapCore {
public:
    // Option numbers of SetOption.
    enum {
        kOptionLock             = 0,    // nonzero: create the lock; 0: destroy it
        kOptionGrowth           = 2,
        kOptionGrowthGranularity = 3,
        kOptionFastLimit        = 5,
        kOptionFastBins         = 6,
        kOptionTrimThreshold    = 7,
        kOptionReleasePad       = 8,
        kOptionMappedThreshold  = 9,
        kOptionMappedLimit      = 10,
        kOptionDumpInternal     = 12,
        kOptionPurgeLimit       = 13,
    };

    explicit EHeapCore(void* start = nullptr, u32 size = 0);   // Init
    EHeapCore(const EHeapCore&) = delete;
    EHeapCore& operator=(const EHeapCore&) = delete;

    void    Init(void* start, u32 size);     // defaults, InitBins, then AddSegment unless both are 0
    void    InitBins();                      // first call only (or after Release)
    int     AddSegment(void* start, u32 size, u32 releasable = 0, u32 secondFlag = 0,
                       EHeapSegmentCallback release = nullptr, u32 releaseArgument = 0);   // 1 or 0

    void*   Malloc(u32 size, u32 flags = 0);
    void    Free(void* p);
    int     FreeOwned(void* p);              // frees p when a segment of this core holds it: 1, else 0 (one lock)
    void*   Memalign(u32 size, u32 alignment, u32 offset = 0, u32 flags = 0);   // (p + offset) aligned
    void*   Realloc(void* p, u32 size, u32 flags = 0);  // null leaves the old block valid
    void*   Calloc(u32 count, u32 size, u32 flags = 0); // null when count × size overflows 32 bits
    void**  IndependentCalloc(u32 count, u32 elementSize, void** array, u32 flags = 0);
    void**  IndependentComalloc(u32 count, const u32* sizes, void** array, u32 flags = 0);
    void    Consolidate();
    u32     UsableSize(const void* p);
    u32     ReleaseFreeSegments();           // bytes handed to release callbacks
    void    Release();                       // destruction: segments unlinked, lock destroyed

    int     SetOption(int option, u32 value);   // 1, or 0 for a value the core cannot take
    void    SetPurgeCallback(EHeapPurgeCallback callback, u32 argument);
    void    SetDumpOutput(EHeapDumpOutput output, void* argument);
    void    SetDumpCharacters(u8 separator, u8 lineEnd);
    void    SetHook(EHeapHook hook, void* argument);
    void    CallHook(u32 code, void* data);

    void*   FindSegment(const void* p);     // the segment region holding p, newest first, or null
    int     IsBlock(const void* p, int exact);
    void*   FindChunk(const void* p);       // chunk of p's segment that begins at or before p and reaches past it
    int     WhereIs(const void* chunk);     // 3 top, 1 fast list, 2 bin, 0 elsewhere
    int     Check(int level);               // failed conditions; 0 when sound
    int     CheckGuarded(int level);        // Check with the guard set while it runs

    EHeapWalkRecord* BeginWalk(EHeapWalkRecord* record, u32 filter, int snapshot, void* buffer, u32 bufferSize);
    EHeapWalkItem*   NextWalkItem(EHeapWalkRecord* record, u32 mask);
    void             EndWalk(EHeapWalkRecord* record);
    void             Dump(EHeapDumpOutput output, void* argument, void* buffer, u32 bufferSize);

    // Ready-made segment functions backed by MainHeap: one allocates a region of `size` bytes and returns it,
    // the other gives `segment` back. Nothing installs them by default.
    static void* ObtainFromMainHeap(EHeapCore* heap, void* segment, u32 size, u32 argument);
    static void* ReleaseToMainHeap(EHeapCore* heap, void* segment, u32 size, u32 argument);

    u32     GetSegmentTotal();               // sum of the segment sizes
    // The most of its memory the heap has had in use at once, freed blocks below the top included: the
    // segment total less the least the top chunk has held (0 before the first top). Exact for one segment.
    u32     GetHighWater();
    bool    HasSegments();
    bool    IsLockingOn() const { return mLock != nullptr; }
    OSMutex* GetMutex() { return &mMutex; }

    // Request size to chunk size: 16 when request + 11 ≤ 16, else (request + 11) & ~7.
    static constexpr u32 ChunkSizeOf(u32 request) { return request + 11 <= 16 ? 16 : (request + 11) & ~7u; }
    // Bin index of a chunk size: size / 8 below 512, else the large-bin index (64 to 126).
    static constexpr u32 BinIndexOf(u32 size)
    {
        return size < 512 ? size / 8
             : size / 64 <= 32     ? size / 64 + 56
             : size / 512 <= 20    ? size / 512 + 91
             : size / 4096 <= 10   ? size / 4096 + 110
             : size / 32768 <= 4   ? size / 32768 + 119
             : size / 262144 <= 2  ? size / 262144 + 124
             : 126;
    }

private:
    friend class EHeapCoreLock;

    // Segment record: the first 40 bytes of a segment, console words only.
    struct Segment {
        EAddr32 firstChunk;
        u32     size;
        u32     sizeAgain;
        u32     reserved;
        u32     releasable;
        u32     secondFlag;
        u32     callback;      // index + 1 into the segment-callback table; 0 for none
        u32     argument;
        EAddr32 next;
        EAddr32 prev;
    };
    static_assert(sizeof(Segment) == 40, "the segment record is ten words");

    u8*     BinAt(u32 index);
    void    MarkBin(u32 index);
    void    UnmarkBin(u32 index);
    bool    BinMarked(u32 index) const;
    void    Unlink(u8* chunk);
    void    InsertBack(u8* bin, u8* chunk);
    void    InsertAfter(u8* at, u8* chunk);
    void    PlaceInBin(u8* chunk);
    void    MakeTop(u8* chunk, u32 size);
    void    ToUnsortedAlone(u8* chunk);
    void*   TakeChunk(u8* chunk, u32 size, u32 chunkSize);
    void*   SplitTop(u32 chunkSize);
    bool    HasRealTop();
    u8*     TopChunk();
    u32     FastMax() const { return mFastLimit & ~7u; }
    bool    FastPending() const { return (mFastLimit & 1u) != 0; }

    void*   MallocLocked(u32 size);
    void    FreeLocked(void* p);
    void    MergeAndPlace(u8* chunk, u32 size);
    void    ConsolidateLocked();
    void*   MemalignLocked(u32 size, u32 alignment, u32 offset);
    void**  IndependentLocked(u32 count, const u32* sizes, int sameSize, void** array, int zero);
    int     AddSegmentLocked(void* start, u32 size, u32 releasable, u32 secondFlag,
                             EHeapSegmentCallback release, u32 releaseArgument);
    int     Grow(u32 wanted, u32 minimum);
    int     GrowFor(u32 chunkSize);
    void    ChooseNewTop();
    u32     ReleaseFreeSegmentsLocked();
    Segment* SegmentSentinel();
    Segment* SegmentOf(const void* p);
    static u8* FenceOf(Segment* segment);   // the first of the segment's two closing fenceposts
    u8*     FindChunkLocked(const void* p, u8** previous);
    bool    OnFastList(u8* chunk);
    bool    FastListHas(u32 fastIndex, const u8* chunk);
    bool    BinHas(u32 index, const u8* chunk);
    int     CheckLocked(int level);
    int     CheckChunkWellFormed(u8* chunk);
    int     CheckFreeChunk(u8* chunk);
    void    StartWalk(EHeapWalkRecord* record);
    bool    StepWalk(EHeapWalkRecord* record, EHeapWalkItem* item);

    static EHeapSegmentCallback CallbackAt(u32 handle);
    static u32                  CallbackHandle(EHeapSegmentCallback callback);
    static void                 DumpNothing(const char* line, void* argument);
    static void                 HookNothing(EHeapCore* heap, u32 code, void* data, void* argument);

    u32                 mInitialised;
    u32                 mFastLimit;          // largest fast chunk size; bit 0: fast chunks pending; 0: no bins yet
    u32                 mFastBinsOn;
    EAddr32             mFastBins[10];       // chunk sizes 16 to 88
    EAddr32             mBins[128 * 2];      // forward and backward link of each bin header
    u32                 mBinMap[4];
    EAddr32             mTop;
    EAddr32             mLastRemainder;
    Segment             mSegments;           // sentinel of the circular segment list
    u32                 mGrowthOn;
    u8                  mDumpSeparator;
    u8                  mDumpLineEnd;
    u32                 mCheckGuard;
    s32                 mMappedCount;
    u32                 mMappedLimit;
    u32                 mMappedThreshold;
    EAddr32             mMappedList[2];
    EHeapPurgeCallback  mPurge;
    u32                 mPurgeArgument;
    u32                 mPurgeLimit;
    EHeapDumpOutput     mDumpOutput;
    void*               mDumpArgument;
    u32                 mTrimThreshold;
    u32                 mReleasePad;
    EAddr32             mInitialTop;
    u32                 mPageSize;
    u32                 mGrowthGranularity;
    u32                 mDumpInternal;
    EHeapHook           mHook;
    void*               mHookArgument;
    OSMutex*            mLock;
    OSMutex             mMutex;
    u32                 mTopLeast;           // the smallest top chunk so far, for GetHighWater
};
