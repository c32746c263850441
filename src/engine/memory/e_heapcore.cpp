// Heap allocator core: construction, segments, allocation, freeing, consolidation and options.
// The consistency check, the lookups, the walker and the dump are in e_heapcheck.cpp.
#include "memory/e_heapcore.h"

#include <atomic>
#include <cstring>

#include "memory/e_heap.h"
#include "memory/e_heapchunk.h"

using namespace EChunk;

namespace {

constexpr u32 kDefaultFastLimit   = 72;
constexpr u32 kDefaultGranularity = 0x400000;
constexpr u32 kDefaultPurgeLimit  = 256;
constexpr u32 kDefaultPageSize    = 4096;
constexpr u32 kSegmentRecordSize  = 40;
constexpr u32 kMaxFastRequest     = 80;        // chunk size 88, the last of the ten fast bins
constexpr u32 kSegmentOverhead    = kSegmentRecordSize + 8 + 2 * kFencepost;

// Segment release callbacks are host function pointers; the segment record, which keeps the console's ten
// words, stores an index into this table instead.
std::atomic<EHeapSegmentCallback> gSegmentCallbacks[16];

inline u32 RoundUp(u32 value, u32 unit) { return (value + unit - 1) & ~(unit - 1); }

} // namespace

// ---- Construction -------------------------------------------------------------------------------------

EHeapCore::EHeapCore(void* start, u32 size)
{
    Init(start, size);
}

void EHeapCore::Init(void* start, u32 size)
{
    // Bin headers are linked into chunk lists by console address, so the core must sit in console memory.
    if (!SubIsConsoleMemory(this))
        OSPanic(__FILE__, __LINE__, "EHeapCore at %p is not in console memory", static_cast<void*>(this));
    if (!gBase)
        gBase = SubConsoleMemoryBase();

    mInitialised = 0;
    mFastLimit = 0;
    mFastBinsOn = 1;
    std::memset(mFastBins, 0, sizeof(mFastBins));
    std::memset(mBins, 0, sizeof(mBins));
    std::memset(mBinMap, 0, sizeof(mBinMap));
    mTop = 0;
    mLastRemainder = 0;
    std::memset(&mSegments, 0, sizeof(mSegments));
    mSegments.next = mSegments.prev = Addr(&mSegments);
    mGrowthOn = 1;
    mDumpSeparator = 9;
    mDumpLineEnd = 10;
    mCheckGuard = 0;
    mMappedCount = 0;
    mMappedLimit = 0x10000;
    mMappedThreshold = 0x20000;
    mMappedList[0] = mMappedList[1] = 0;
    mPurge = nullptr;
    mPurgeArgument = 0;
    mPurgeLimit = kDefaultPurgeLimit;
    mDumpOutput = DumpNothing;
    mDumpArgument = this;
    mTrimThreshold = 0x20000;
    mReleasePad = 0x10000;
    mInitialTop = 0;
    mPageSize = kDefaultPageSize;
    mGrowthGranularity = kDefaultGranularity;
    mDumpInternal = 0;
    mHook = HookNothing;
    mHookArgument = nullptr;
    mLock = nullptr;
    std::memset(&mMutex, 0, sizeof(mMutex));
    mTopLeast = 0xFFFFFFFFu;

    InitBins();
    if (start || size)
        AddSegment(start, size);
}

void EHeapCore::InitBins()
{
    if (mInitialised)
        return;
    mInitialised = 1;
    SetOption(kOptionLock, 1);
    std::memset(mFastBins, 0, sizeof(mFastBins));
    // Bin 0 is unused and stays zero: its second word is the size word of the unsorted bin's header, which
    // therefore reads as a chunk of size 0, the no-top state.
    mBins[0] = mBins[1] = 0;
    for (u32 i = 1; i < 128; ++i) {
        u8* bin = BinAt(i);
        Fd(bin) = Bk(bin) = Addr(bin);
    }
    std::memset(mBinMap, 0, sizeof(mBinMap));
    mFastLimit = kDefaultFastLimit;
    mTop = Addr(BinAt(1));
    mLastRemainder = 0;
    mSegments.next = mSegments.prev = Addr(&mSegments);
    mMappedLimit = 0x10000;
    mMappedThreshold = 0x20000;
    mTrimThreshold = 0x20000;
    mReleasePad = 0x10000;
    mInitialTop = mTop;
    mPageSize = kDefaultPageSize;
}

void EHeapCore::DumpNothing(const char*, void*) {}
void EHeapCore::HookNothing(EHeapCore*, u32, void*, void*) {}

// ---- Bins ----------------------------------------------------------------------------------------------

u8* EHeapCore::BinAt(u32 index)
{
    return reinterpret_cast<u8*>(&mBins[index * 2]) - 8;
}

void EHeapCore::MarkBin(u32 index)   { mBinMap[index >> 5] |= 1u << (index & 31); }
void EHeapCore::UnmarkBin(u32 index) { mBinMap[index >> 5] &= ~(1u << (index & 31)); }
bool EHeapCore::BinMarked(u32 index) const { return (mBinMap[index >> 5] & (1u << (index & 31))) != 0; }

u8*  EHeapCore::TopChunk()   { return Ptr(mTop); }
bool EHeapCore::HasRealTop() { return Size(TopChunk()) != 0; }

void EHeapCore::Unlink(u8* c)
{
    u8* fd = FdPtr(c);
    u8* bk = BkPtr(c);
    Bk(fd) = Bk(c);
    Fd(bk) = Fd(c);
}

// The front of a bin is its header's forward link; new free chunks join at the back.
void EHeapCore::InsertBack(u8* bin, u8* c)
{
    u8* back = BkPtr(bin);
    Fd(c) = Addr(bin);
    Bk(c) = Bk(bin);
    Fd(back) = Addr(c);
    Bk(bin) = Addr(c);
}

// Joins `c` right behind `at`: a bin header (the bin's front) or a chunk of the bin.
void EHeapCore::InsertAfter(u8* at, u8* c)
{
    u8* after = FdPtr(at);
    Bk(c) = Addr(at);
    Fd(c) = Fd(at);
    Bk(after) = Addr(c);
    Fd(at) = Addr(c);
}

// Files a chunk from the unsorted bin: a small chunk at the back of its bin, a large one where its bin stays
// sorted by ascending size from the front.
void EHeapCore::PlaceInBin(u8* c)
{
    u32 size = Size(c);
    u32 index = BinIndexOf(size);
    u8* bin = BinAt(index);
    if (size < kSmallEnd || FdPtr(bin) == bin) {
        InsertBack(bin, c);
    } else if (size <= Size(FdPtr(bin))) {
        InsertAfter(bin, c);
    } else {
        u8* b = BkPtr(bin);
        while (Size(b) > size)
            b = BkPtr(b);
        InsertAfter(b, c);
    }
    MarkBin(index);
}

// A free chunk becomes the top: header with bit 0, footer, links to itself.
void EHeapCore::MakeTop(u8* c, u32 size)
{
    SetHead(c, size | kPrevInUse);
    SetFoot(c, size);
    Fd(c) = Bk(c) = Addr(c);
    mTop = Addr(c);
    if (size < mTopLeast)
        mTopLeast = size;
}

// A split remainder becomes the only chunk of the (empty) unsorted bin.
void EHeapCore::ToUnsortedAlone(u8* c)
{
    u8* unsorted = BinAt(1);
    Fd(unsorted) = Bk(unsorted) = Addr(c);
    Fd(c) = Bk(c) = Addr(unsorted);
}

// Hands out free chunk `c` of `size` bytes, already out of its bin, for a request of chunk size `nb`. A rest
// too small to be a chunk stays with it; a larger one becomes the only chunk of the unsorted bin, and for a
// small request also the last remainder, where the next small request of the same size finds it first.
void* EHeapCore::TakeChunk(u8* c, u32 size, u32 nb)
{
    u32 rsize = size - nb;
    if (rsize < kMinSize) {
        SetInUseAt(c, size);
    } else {
        u8* r = c + nb;
        ToUnsortedAlone(r);
        if (nb < kSmallEnd)
            mLastRemainder = Addr(r);
        SetHead(c, nb | kPrevInUse);
        SetHead(r, rsize | kPrevInUse);
        SetFoot(r, rsize);
    }
    return ToUser(c);
}

// Cuts a chunk of size `nb` from the front of the top; null when the top would keep less than a chunk.
void* EHeapCore::SplitTop(u32 nb)
{
    u8* top = TopChunk();
    u32 tsize = Size(top);
    if (tsize < nb + kMinSize)
        return nullptr;
    MakeTop(top + nb, tsize - nb);
    SetHead(top, nb | kPrevInUse);
    return ToUser(top);
}

// ---- Allocation ----------------------------------------------------------------------------------------

void* EHeapCore::Malloc(u32 size, u32)
{
    EHeapCoreLock lock(*this);
    return MallocLocked(size);
}

void* EHeapCore::MallocLocked(u32 n)
{
    // No segment can hold 2 GiB; refusing at once also keeps every size sum below from wrapping.
    if (n >= kLargestRequest)
        return nullptr;
    const u32 nb = ChunkSizeOf(n);
    u32 attempts = 0;

    for (;;) {
        // 1. Fast bins.
        if (nb <= FastMax()) {
            u32 fi = nb / 8 - 2;
            if (mFastBins[fi]) {
                u8* v = Ptr(mFastBins[fi]);
                mFastBins[fi] = Fd(v);
                Head(v) &= ~kInternal;
                return ToUser(v);
            }
        }

        // 2. The exact small bin; a large request first merges pending fast chunks.
        u32 index;
        if (nb < kSmallEnd) {
            index = nb / 8;
            u8* bin = BinAt(index);
            if (Fd(bin) == 0) {
                // Null links: the bins were never set up.
                if (mInitialised)
                    return nullptr;
                InitBins();
                continue;
            }
            u8* v = FdPtr(bin);
            if (v != bin) {
                SetInUseAt(v, Size(v));
                Unlink(v);
                return ToUser(v);
            }
        } else {
            index = BinIndexOf(nb);
            if (FastPending())
                ConsolidateLocked();
        }

        for (;;) {
            // 3. Sort the unsorted bin, oldest first, returning an exact fit or a split last remainder.
            u8* unsorted = BinAt(1);
            u8* v;
            while ((v = FdPtr(unsorted)) != unsorted) {
                u32 size = Size(v);
                if (nb < kSmallEnd && Addr(v) == mLastRemainder && Fd(v) == Addr(unsorted) && size > nb + kMinSize)
                    return TakeChunk(v, size, nb);   // the bin's only chunk: its remainder replaces it
                Fd(unsorted) = Fd(v);
                Bk(FdPtr(v)) = Addr(unsorted);
                if (size == nb) {
                    SetInUseAt(v, size);
                    return ToUser(v);
                }
                PlaceInBin(v);
            }

            // 4. A large request: the smallest fitting chunk of its own bin.
            if (nb >= kSmallEnd) {
                u8* bin = BinAt(index);
                for (u8* c = FdPtr(bin); c != bin; c = FdPtr(c)) {
                    u32 size = Size(c);
                    if (size < nb)
                        continue;
                    Unlink(c);
                    return TakeChunk(c, size, nb);
                }
            }

            // 5. The next non-empty bin above, found through the bin map.
            u32 i = index + 1;
            u32 block = i >> 5;
            u32 map = block < 4 ? mBinMap[block] : 0;
            u32 bit = 1u << (i & 31);
            while (block < 4) {
                if (bit > map || bit == 0) {
                    do {
                        ++block;
                    } while (block < 4 && (map = mBinMap[block]) == 0);
                    if (block >= 4)
                        break;
                    i = block << 5;
                    bit = 1;
                }
                while ((bit & map) == 0) {
                    ++i;
                    bit <<= 1;
                }
                u8* bin = BinAt(i);
                u8* c = FdPtr(bin);
                if (c == bin) {
                    // The bin emptied since its bit was set.
                    map &= ~bit;
                    mBinMap[block] = map;
                    ++i;
                    bit <<= 1;
                    continue;
                }
                Unlink(c);
                return TakeChunk(c, Size(c), nb);
            }

            // 6. Split the top.
            if (void* m = SplitTop(nb))
                return m;

            // 7. Pending fast chunks may merge into something large enough.
            if (FastPending()) {
                ConsolidateLocked();
                index = BinIndexOf(nb);
                continue;
            }
            break;
        }

        // 8. Growth, for a core without a purge callback.
        if (mGrowthOn && !mPurge) {
            if (!GrowFor(nb))
                return nullptr;
            return SplitTop(nb);
        }

        // 9. Purge: the callback runs with the lock fully released, at most (limit - 1) times a request.
        if (!mPurge)
            return nullptr;
        if (++attempts >= mPurgeLimit)
            return nullptr;
        OSMutex* lock = mLock;
        s32 held = 0;
        if (lock && lock->thread && lock->thread == OSGetCurrentThread())
            held = lock->count;
        for (s32 k = 0; k < held; ++k)
            OSUnlockMutex(lock);
        int freed = mPurge(this, n, n + 64, mPurgeArgument);
        for (s32 k = 0; k < held; ++k)
            OSLockMutex(lock);
        if (!freed)
            return nullptr;
    }
}

// ---- Freeing -------------------------------------------------------------------------------------------

void EHeapCore::Free(void* p)
{
    if (!p)
        return;
    EHeapCoreLock lock(*this);
    FreeLocked(p);
}

int EHeapCore::FreeOwned(void* p)
{
    if (!p)
        return 0;
    EHeapCoreLock lock(*this);
    if (!SegmentOf(p))
        return 0;
    FreeLocked(p);
    return 1;
}

void EHeapCore::FreeLocked(void* p)
{
    if (!p)
        return;
    u8* c = FromUser(p);
    u32 size = Size(c);
    if (size >= kMinSize && size <= FastMax() && mFastBinsOn) {
        mFastLimit |= 1;
        Head(c) |= kInternal;
        u32 fi = size / 8 - 2;
        Fd(c) = mFastBins[fi];
        mFastBins[fi] = Addr(c);
        return;
    }
    if (IsMapped(c))
        return;
    MergeAndPlace(c, size);
}

// Merges a chunk being freed with free neighbours, then files the result at the back of the unsorted bin or
// makes it the top when it touches the top. Large free chunks that end a segment may release it.
void EHeapCore::MergeAndPlace(u8* c, u32 size)
{
    u8* next = c + size;
    u8* top = TopChunk();
    bool mergedTop = false;
    if (!PrevInUse(c)) {
        u32 prevSize = PrevSize(c);
        c -= prevSize;
        size += prevSize;
        if (c == top)
            mergedTop = true;
        else
            Unlink(c);
    }
    if (next == top) {
        size += Size(next);
        MakeTop(c, size);
    } else {
        u32 nextSize = Size(next);
        if (!InUse(next)) {
            Unlink(next);
            size += nextSize;
        } else {
            ClearInUseAt(next, 0);
        }
        if (mergedTop) {
            MakeTop(c, size);
        } else {
            SetHead(c, size | kPrevInUse);
            SetFoot(c, size);
            InsertBack(BinAt(1), c);
        }
    }
    if (size >= 0x10000 && Size(c + size) == kFencepost && size >= mTrimThreshold)
        ReleaseFreeSegmentsLocked();
}

void EHeapCore::Consolidate()
{
    EHeapCoreLock lock(*this);
    ConsolidateLocked();
}

void EHeapCore::ConsolidateLocked()
{
    if (mFastLimit == 0) {
        InitBins();
        return;
    }
    u32 limit = FastMax();
    if (limit >= kMinSize) {
        u32 last = limit / 8 - 2;
        for (u32 fi = 0; fi <= last && fi < 10; ++fi) {
            EAddr32 a = mFastBins[fi];
            mFastBins[fi] = 0;
            while (a) {
                u8* c = Ptr(a);
                a = Fd(c);
                Head(c) &= ~kInternal;
                MergeAndPlace(c, Size(c));
            }
        }
    }
    mFastLimit &= ~1u;
}

// ---- Aligned, resized and zeroed blocks ----------------------------------------------------------------

void* EHeapCore::Memalign(u32 size, u32 alignment, u32 offset, u32)
{
    EHeapCoreLock lock(*this);
    return MemalignLocked(size, alignment, offset);
}

void* EHeapCore::MemalignLocked(u32 n, u32 alignment, u32 offset)
{
    if (alignment <= 8 && offset == 0)
        return MallocLocked(n);
    if (alignment < 16)
        alignment = 16;
    if (alignment & (alignment - 1)) {
        if (alignment > 0x80000000u)
            return nullptr;
        u32 a = 16;
        while (a < alignment)
            a <<= 1;
        alignment = a;
    }
    offset = RoundUp(offset, 8);
    if (n >= kLargestRequest)
        return nullptr;
    const u32 nb = ChunkSizeOf(n);
    u64 request = u64(nb) + alignment + offset + kMinSize;
    if (request >= kLargestRequest)
        return nullptr;
    u8* m = static_cast<u8*>(MallocLocked(u32(request)));
    if (!m)
        return nullptr;
    u8* p = FromUser(m);

    const uintptr_t mask = uintptr_t(alignment) - 1;
    if (((reinterpret_cast<uintptr_t>(m) + offset) & mask) != 0) {
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(m) + offset + mask) & ~mask;
        u8* brk = reinterpret_cast<u8*>(aligned - 8 - offset);
        if (u32(brk - p) < kMinSize)
            brk += alignment;
        u32 lead = u32(brk - p);
        u32 newSize = Size(p) - lead;
        SetHead(brk, newSize | kPrevInUse);
        SetSizeKeepFlags(p, lead);
        PrevSize(brk) = lead;
        FreeLocked(ToUser(p));
        p = brk;
    }

    u32 size = Size(p);
    if (size > nb + kMinSize) {
        u32 rsize = size - nb;
        u8* r = p + nb;
        SetSizeKeepFlags(p, nb);
        SetHead(r, rsize | kPrevInUse);
        u8* after = r + rsize;
        if (after == TopChunk()) {
            MakeTop(r, rsize + Size(after));
        } else if (InUse(after)) {
            FreeLocked(ToUser(r));
        } else {
            Unlink(after);
            rsize += Size(after);
            SetHead(r, rsize | kPrevInUse);
            SetFoot(r, rsize);
            InsertBack(BinAt(1), r);
        }
    }
    return ToUser(p);
}

void* EHeapCore::Realloc(void* p, u32 n, u32)
{
    EHeapCoreLock lock(*this);
    if (!p)
        return MallocLocked(n);
    u8* old = FromUser(p);
    if (IsMapped(old) || n >= kLargestRequest)
        return nullptr;
    const u32 nb = ChunkSizeOf(n);
    const u32 oldSize = Size(old);
    u32 newSize = oldSize;

    if (nb > oldSize) {
        u8* next = old + oldSize;
        u8* top = TopChunk();
        if (next == top && oldSize + Size(next) >= nb + kMinSize) {
            u32 total = oldSize + Size(next);
            SetSizeKeepFlags(old, nb);
            MakeTop(old + nb, total - nb);
            return p;
        }
        if (next != top && !InUse(next) && oldSize + Size(next) >= nb) {
            newSize = oldSize + Size(next);
            Unlink(next);
        } else {
            void* fresh = MallocLocked(nb - 7);
            if (!fresh)
                return nullptr;
            u8* c = FromUser(fresh);
            if (c == next) {
                newSize = oldSize + Size(c);
            } else {
                std::memcpy(fresh, p, oldSize - 4);
                FreeLocked(p);
                return fresh;
            }
        }
    }

    u32 excess = newSize - nb;
    if (excess >= kMinSize) {
        u8* r = old + nb;
        SetSizeKeepFlags(old, nb);
        SetHead(r, excess | kPrevInUse);
        SetInUseAt(r, excess);
        FreeLocked(ToUser(r));
    } else {
        SetSizeKeepFlags(old, newSize);
        SetInUseAt(old, newSize);
    }
    return p;
}

void* EHeapCore::Calloc(u32 count, u32 size, u32)
{
    u64 bytes = u64(count) * size;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    EHeapCoreLock lock(*this);
    void* m = MallocLocked(u32(bytes));
    if (m)
        std::memset(m, 0, Size(FromUser(m)) - 4);
    return m;
}

void** EHeapCore::IndependentCalloc(u32 count, u32 elementSize, void** array, u32)
{
    EHeapCoreLock lock(*this);
    return IndependentLocked(count, &elementSize, 1, array, 1);
}

void** EHeapCore::IndependentComalloc(u32 count, const u32* sizes, void** array, u32)
{
    EHeapCoreLock lock(*this);
    return IndependentLocked(count, sizes, 0, array, 0);
}

// One allocation cut into consecutive chunks; without a caller array the pointer array takes the end.
void** EHeapCore::IndependentLocked(u32 count, const u32* sizes, int sameSize, void** array, int zero)
{
    ConsolidateLocked();
    u32 arraySize = 0;
    if (array) {
        if (count == 0)
            return array;
    } else {
        if (count == 0)
            return static_cast<void**>(MallocLocked(0));
        u64 bytes = u64(count) * sizeof(void*);
        if (bytes >= kLargestRequest)
            return nullptr;
        arraySize = ChunkSizeOf(u32(bytes));
    }

    u64 contents = 0;
    u32 elementChunk = 0;
    if (sameSize) {
        if (sizes[0] >= kLargestRequest)
            return nullptr;
        elementChunk = ChunkSizeOf(sizes[0]);
        contents = u64(count) * elementChunk;
    } else {
        for (u32 i = 0; i < count; ++i) {
            if (sizes[i] >= kLargestRequest)
                return nullptr;
            contents += ChunkSizeOf(sizes[i]);
        }
    }
    u64 total = contents + arraySize;
    if (total >= kLargestRequest)
        return nullptr;

    u32 savedLimit = mMappedLimit;
    mMappedLimit = 0;
    void* mem = MallocLocked(u32(total) - 7);
    mMappedLimit = savedLimit;
    if (!mem)
        return nullptr;

    u8* p = FromUser(mem);
    u32 remainder = Size(p);
    if (zero)
        std::memset(mem, 0, remainder - 4 - arraySize);
    void** out = array;
    if (!out) {
        u8* arrayChunk = p + u32(contents);
        out = static_cast<void**>(ToUser(arrayChunk));
        SetHead(arrayChunk, (remainder - u32(contents)) | kPrevInUse);
        remainder = u32(contents);
    }
    for (u32 i = 0;; ++i) {
        out[i] = ToUser(p);
        if (i + 1 == count) {
            SetHead(p, remainder | kPrevInUse);
            break;
        }
        u32 s = sameSize ? elementChunk : ChunkSizeOf(sizes[i]);
        remainder -= s;
        SetHead(p, s | kPrevInUse);
        p += s;
    }
    return out;
}

u32 EHeapCore::UsableSize(const void* p)
{
    if (!p)
        return 0;
    EHeapCoreLock lock(*this);
    u8* c = FromUser(p);
    if (IsMapped(c))
        return Size(c) - 8;
    return InUse(c) ? Size(c) - 4 : 0;
}

// ---- Segments ------------------------------------------------------------------------------------------

EHeapCore::Segment* EHeapCore::SegmentSentinel() { return &mSegments; }

int EHeapCore::AddSegment(void* start, u32 size, u32 releasable, u32 secondFlag, EHeapSegmentCallback release,
                          u32 releaseArgument)
{
    EHeapCoreLock lock(*this);
    return AddSegmentLocked(start, size, releasable, secondFlag, release, releaseArgument);
}

int EHeapCore::AddSegmentLocked(void* start, u32 size, u32 releasable, u32 secondFlag,
                                EHeapSegmentCallback release, u32 releaseArgument)
{
    if (!start) {
        if (size == 0 || size > 0x7FFFF000u)
            return 0;
        u32 rounded = RoundUp(size, mPageSize);
        return Grow(rounded, rounded);
    }
    if (size <= 63)
        return 0;
    u32 cut = size & ~(mPageSize - 1);
    // The record sits at the start rounded up to 8, so the first chunk is at (start + 47) & ~7; the segment
    // size counts from the record, so that the segment never reaches past the region.
    u8* record = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(start) + 7) & ~uintptr_t(7));
    u32 lead = u32(record - static_cast<u8*>(start));
    // A region smaller than a page would leave no room for a chunk and the fenceposts.
    if (cut < kSegmentOverhead + kMinSize + lead)
        return 0;
    cut -= lead;
    u8* first = record + kSegmentRecordSize;
    if (!SubIsConsoleMemory(record) || !SubIsConsoleMemory(record + cut - 1))
        return 0;
    u32 handle = 0;
    if (release && (handle = CallbackHandle(release)) == 0)
        return 0;

    Segment* seg = reinterpret_cast<Segment*>(record);
    seg->firstChunk = Addr(first);
    seg->size = cut;
    seg->sizeAgain = cut;
    seg->reserved = 0;
    seg->releasable = releasable;
    seg->secondFlag = secondFlag;
    seg->callback = handle;
    seg->argument = releaseArgument;
    Segment* sentinel = SegmentSentinel();
    seg->next = sentinel->next;
    seg->prev = Addr(sentinel);
    reinterpret_cast<Segment*>(Ptr(sentinel->next))->prev = Addr(seg);
    sentinel->next = Addr(seg);

    u32 chunkSize = u32(FenceOf(seg) - first);
    PrevSize(first) = 0;
    u8* fence = first + chunkSize;
    SetHead(fence, kFencepost);                    // bit 0 clear: the chunk before it (the top) is free
    PrevSize(fence + kFencepost) = kFencepost;
    SetHead(fence + kFencepost, kFencepost | kPrevInUse);

    if (HasRealTop())
        InsertBack(BinAt(1), TopChunk());
    MakeTop(first, chunkSize);
    return 1;
}

// A new segment from MainHeap: `wanted` bytes, cut to three quarters while MainHeap cannot supply it and the
// size stays at least `minimum`. It is releasable when other segments exist, and it becomes the top.
int EHeapCore::Grow(u32 wanted, u32 minimum)
{
    EHeap* main = EHeap::GetMainHeap();
    if (static_cast<EHeapCore*>(main) == this)
        return 0;
    u32 s = wanted;
    void* memory = nullptr;
    for (;;) {
        memory = main->Alloc(s);
        if (memory)
            break;
        s = (s / 4 * 3) & ~(mPageSize - 1);
        if (s < minimum || s == 0)
            return 0;
    }
    u32 others = HasSegments() ? 1 : 0;
    if (!AddSegmentLocked(memory, s, others, others, nullptr, 0)) {
        main->Free(memory);
        return 0;
    }
    return 1;
}

// Growth for a request of chunk size `nb`: at least the growth granularity.
int EHeapCore::GrowFor(u32 nb)
{
    u64 wanted = (u64(nb) + kSegmentOverhead + mPageSize - 1) & ~u64(mPageSize - 1);
    u64 granularity = (u64(mGrowthGranularity) + mPageSize - 1) & ~u64(mPageSize - 1);
    u64 segmentSize = wanted > granularity ? wanted : granularity;
    if (segmentSize > 0x7FFFFFFFu)
        return 0;
    return Grow(u32(segmentSize), u32(wanted));
}

bool EHeapCore::HasSegments()
{
    return mSegments.next != Addr(&mSegments);
}

u32 EHeapCore::GetSegmentTotal()
{
    EHeapCoreLock lock(*this);
    u32 total = 0;
    Segment* sentinel = SegmentSentinel();
    for (Segment* s = reinterpret_cast<Segment*>(Ptr(sentinel->next)); s != sentinel;
         s = reinterpret_cast<Segment*>(Ptr(s->next)))
        total += s->size;
    return total;
}

u32 EHeapCore::GetHighWater()
{
    EHeapCoreLock lock(*this);
    u32 total = GetSegmentTotal();
    return mTopLeast <= total ? total - mTopLeast : 0;
}

u32 EHeapCore::ReleaseFreeSegments()
{
    EHeapCoreLock lock(*this);
    return ReleaseFreeSegmentsLocked();
}

// Hands every releasable segment that is entirely free to its release callback. A segment without a
// callback stays linked, as does its chunk.
u32 EHeapCore::ReleaseFreeSegmentsLocked()
{
    u32 released = 0;
    bool topReleased = false;
    Segment* sentinel = SegmentSentinel();
    Segment* next;
    for (Segment* seg = reinterpret_cast<Segment*>(Ptr(sentinel->next)); seg != sentinel; seg = next) {
        next = reinterpret_cast<Segment*>(Ptr(seg->next));
        if (!seg->releasable)
            continue;
        EHeapSegmentCallback callback = CallbackAt(seg->callback);
        if (!callback)
            continue;
        u8* first = Ptr(seg->firstChunk);
        u8* fence = FenceOf(seg);
        u8* end = fence + 2 * kFencepost;
        if (Head(fence) & kPrevInUse)
            continue;
        u8* last = fence - PrevSize(fence);
        if (u32(last - first) >= kMinSize)
            continue;
        bool isTop = last == TopChunk();
        if (!isTop)
            Unlink(last);
        if (mLastRemainder && Ptr(mLastRemainder) >= first && Ptr(mLastRemainder) < end)
            mLastRemainder = 0;
        reinterpret_cast<Segment*>(Ptr(seg->prev))->next = seg->next;
        next->prev = seg->prev;
        u32 segSize = seg->size;
        callback(this, seg, segSize, seg->argument);
        released += segSize;
        if (isTop)
            topReleased = true;
    }
    if (topReleased)
        ChooseNewTop();
    return released;
}

// The first free chunk larger than 8192 bytes or ending its segment becomes the top; otherwise the largest
// free chunk; with none, the no-top state.
void EHeapCore::ChooseNewTop()
{
    u8* best = nullptr;
    u32 bestSize = 0;
    u8* chosen = nullptr;
    Segment* sentinel = SegmentSentinel();
    for (Segment* seg = reinterpret_cast<Segment*>(Ptr(sentinel->next)); seg != sentinel && !chosen;
         seg = reinterpret_cast<Segment*>(Ptr(seg->next))) {
        for (u8* c = Ptr(seg->firstChunk); Size(c) != kFencepost; c = Next(c)) {
            if (InUse(c))
                continue;
            u32 size = Size(c);
            if (size > 8192 || Size(Next(c)) == kFencepost) {
                chosen = c;
                break;
            }
            if (size > bestSize) {
                best = c;
                bestSize = size;
            }
        }
    }
    if (!chosen)
        chosen = best;
    if (!chosen) {
        mTop = Addr(BinAt(1));
        return;
    }
    Unlink(chosen);
    MakeTop(chosen, Size(chosen));
}

void EHeapCore::Release()
{
    OSMutex* lock = mLock;
    if (lock)
        OSLockMutex(lock);
    if (mInitialised) {
        mInitialised = 0;
        ConsolidateLocked();
        Segment* sentinel = SegmentSentinel();
        while (sentinel->prev != Addr(sentinel)) {
            Segment* oldest = reinterpret_cast<Segment*>(Ptr(sentinel->prev));
            sentinel->prev = oldest->prev;
            reinterpret_cast<Segment*>(Ptr(oldest->prev))->next = Addr(sentinel);
            EHeapSegmentCallback callback = CallbackAt(oldest->callback);
            if (oldest->releasable && callback)
                callback(this, oldest, oldest->size, oldest->argument);
        }
        mTop = Addr(BinAt(1));
    }
    mLock = nullptr;
    if (lock)
        OSUnlockMutex(lock);
}

EHeapSegmentCallback EHeapCore::CallbackAt(u32 handle)
{
    if (handle == 0 || handle > E_ARRAY_COUNT(gSegmentCallbacks))
        return nullptr;
    return gSegmentCallbacks[handle - 1].load(std::memory_order_acquire);
}

u32 EHeapCore::CallbackHandle(EHeapSegmentCallback callback)
{
    for (u32 i = 0; i < E_ARRAY_COUNT(gSegmentCallbacks); ++i) {
        EHeapSegmentCallback current = gSegmentCallbacks[i].load(std::memory_order_acquire);
        if (current == callback)
            return i + 1;
        if (!current) {
            EHeapSegmentCallback expected = nullptr;
            if (gSegmentCallbacks[i].compare_exchange_strong(expected, callback) || expected == callback)
                return i + 1;
        }
    }
    return 0;
}

void* EHeapCore::ObtainFromMainHeap(EHeapCore*, void*, u32 size, u32)
{
    return EHeap::GetMainHeap()->Alloc(size);
}

void* EHeapCore::ReleaseToMainHeap(EHeapCore*, void* segment, u32, u32)
{
    EHeap::GetMainHeap()->Free(segment);
    return nullptr;
}

// ---- Options -------------------------------------------------------------------------------------------

int EHeapCore::SetOption(int option, u32 value)
{
    EHeapCoreLock lock(*this);
    switch (option) {
    case kOptionLock:
        if (value) {
            if (!mLock) {
                OSInitMutex(&mMutex);
                mLock = &mMutex;
            }
        } else {
            mLock = nullptr;
        }
        return 1;
    case kOptionGrowth:
        mGrowthOn = value != 0;
        return 1;
    case kOptionGrowthGranularity:
        if (value == 0)
            mGrowthGranularity = kDefaultGranularity;
        else
            mGrowthGranularity = RoundUp(value > mPageSize ? value : mPageSize, mPageSize);
        return 1;
    case kOptionFastLimit:
        // Ten fast bins hold chunk sizes up to 88; a larger limit would index past them.
        if (value > kMaxFastRequest)
            return 0;
        ConsolidateLocked();
        mFastLimit = (value == 0 ? 8u : ChunkSizeOf(value)) | (mFastLimit & 1u);
        return 1;
    case kOptionFastBins:
        mFastBinsOn = value != 0;
        if (!value)
            ConsolidateLocked();
        return 1;
    case kOptionTrimThreshold:   mTrimThreshold = value;   return 1;
    case kOptionReleasePad:      mReleasePad = value;      return 1;
    case kOptionMappedThreshold: mMappedThreshold = value; return 1;
    case kOptionMappedLimit:     mMappedLimit = value;     return 1;
    case kOptionDumpInternal:    mDumpInternal = value;    return 1;
    case kOptionPurgeLimit:      mPurgeLimit = value;      return 1;
    case 1:
    case 4:
    case 11:
        return 1;        // accepted; nothing reads them
    default:
        return 0;
    }
}

void EHeapCore::SetPurgeCallback(EHeapPurgeCallback callback, u32 argument)
{
    EHeapCoreLock lock(*this);
    mPurge = callback;
    mPurgeArgument = argument;
}

void EHeapCore::SetDumpOutput(EHeapDumpOutput output, void* argument)
{
    EHeapCoreLock lock(*this);
    mDumpOutput = output ? output : DumpNothing;
    mDumpArgument = argument;
}

void EHeapCore::SetDumpCharacters(u8 separator, u8 lineEnd)
{
    EHeapCoreLock lock(*this);
    mDumpSeparator = separator;
    mDumpLineEnd = lineEnd;
}

void EHeapCore::SetHook(EHeapHook hook, void* argument)
{
    EHeapCoreLock lock(*this);
    mHook = hook ? hook : HookNothing;
    mHookArgument = argument;
}

void EHeapCore::CallHook(u32 code, void* data)
{
    mHook(this, code, data, mHookArgument);
}
