// Heap allocator core: consistency check, address lookups, the chunk walker and the text dump.
#include <cstdio>
#include <cstring>

#include "memory/e_heapchunk.h"
#include "memory/e_heapcore.h"

using namespace EChunk;

namespace {

// Answers questions about addresses in a heap, counts inconsistencies in its structures, and lists
// its chunks through a resumable walk or as lines of text. Chunk lookups find the segment first,
// then step from its first chunk, so their cost grows with the chunks before the address. Checks
// return a number of failures, zero when none were found. The dump is built on the walker:
// BeginWalk, NextWalkItem until null, then EndWalk. Some operations that take the heap's lock call
// others that take it too, so one thread must be able to hold it more than once.
constexpr u32  kListLimit = 2000000;           // longest list a check follows
constexpr char kSnapTag[4] = {'S', 'N', 'A', 'P'};
constexpr u32  kWalkHeaderSize = sizeof(EHeapWalkRecord) - sizeof(EHeapWalkItem);
constexpr u32  kDumpLineSize = 2500;
constexpr u32  kDumpDataSize = 255;
// Each byte shown takes three characters of hex and one of text, so 63 bytes fill 252 of the 255
// data characters; raising this means raising kDumpDataSize too.
constexpr u32  kDumpBytes = 63;

bool HasSnapTag(const EHeapWalkRecord* record)
{
    return record && std::memcmp(&record->tag, kSnapTag, 4) == 0;
}

} // namespace

// ---- Lookups -------------------------------------------------------------------------------------------

u8* EHeapCore::FenceOf(Segment* segment)
{
    // The end is rounded down to 8 bytes before the fenceposts are taken off: a segment at 0x1000
    // of size 0x1005 ends at 0x2005, so its fenceposts finish at 0x2000.
    uintptr_t end = (reinterpret_cast<uintptr_t>(segment) + segment->size) & ~uintptr_t(7);
    return reinterpret_cast<u8*>(end) - 2 * kFencepost;
}

// The caller holds the lock. Segments form a ring through the sentinel, so an empty heap gives
// null at once. The range covers the segment record too, so a hit does not prove that p lies in a
// chunk.
EHeapCore::Segment* EHeapCore::SegmentOf(const void* p)
{
    const u8* a = static_cast<const u8*>(p);
    Segment* sentinel = SegmentSentinel();
    for (Segment* s = reinterpret_cast<Segment*>(Ptr(sentinel->next)); s != sentinel;
         s = reinterpret_cast<Segment*>(Ptr(s->next))) {
        const u8* record = reinterpret_cast<const u8*>(s);
        if (record <= a && a < record + s->size)
            return s;
    }
    return nullptr;
}

void* EHeapCore::FindSegment(const void* p)
{
    EHeapCoreLock lock(*this);
    return SegmentOf(p);
}

// Finds the chunk whose bytes, header included, hold p. The fenceposts count as chunks here, so
// callers must rule them out by size. `previous` receives the chunk before, or null for the first
// one, and is written only on success.
u8* EHeapCore::FindChunkLocked(const void* p, u8** previous)
{
    Segment* s = SegmentOf(p);
    if (!s)
        return nullptr;
    const u8* a = static_cast<const u8*>(p);
    u8* c = Ptr(s->firstChunk);
    u8* end = FenceOf(s) + 2 * kFencepost;
    if (a < c)
        return nullptr;
    u8* before = nullptr;
    while (c + Size(c) <= a) {
        // A zero size would keep the loop on the same chunk forever.
        if (Size(c) == 0)
            return nullptr;
        before = c;
        c = Next(c);
        if (c >= end)
            return nullptr;
    }
    if (previous)
        *previous = before;
    return c;
}

void* EHeapCore::FindChunk(const void* p)
{
    EHeapCoreLock lock(*this);
    return FindChunkLocked(p, nullptr);
}

// Fast lists are singly linked and end at zero; the step limit ends the search if damaged links
// form a loop.
bool EHeapCore::FastListHas(u32 fastIndex, const u8* chunk)
{
    u32 steps = 0;
    for (EAddr32 a = mFastBins[fastIndex]; a && steps < kListLimit; a = Fd(Ptr(a)), ++steps)
        if (Ptr(a) == chunk)
            return true;
    return false;
}

bool EHeapCore::BinHas(u32 index, const u8* chunk)
{
    u8* bin = BinAt(index);
    u32 steps = 0;
    for (u8* c = FdPtr(bin); c && c != bin && steps < kListLimit; c = FdPtr(c), ++steps)
        if (c == chunk)
            return true;
    return false;
}

// InUse alone does not tell a chunk on a fast list from an allocated one, so the list itself is
// searched. Sizes 16 to 88 map to lists 0 to 9: 88 / 8 - 2 = 9.
bool EHeapCore::OnFastList(u8* chunk)
{
    u32 size = Size(chunk);
    return size >= kMinSize && size <= 88 && FastListHas(size / 8 - 2, chunk);
}

// With `exact`, only the address handed to the user counts, 8 bytes into the chunk; otherwise any
// address in the block's usable bytes does.
int EHeapCore::IsBlock(const void* p, int exact)
{
    EHeapCoreLock lock(*this);
    u8* previous = nullptr;
    u8* c = FindChunkLocked(p, &previous);
    if (!c)
        return 0;
    auto inUseBlock = [this](u8* x) { return Size(x) != kFencepost && InUse(x) && !OnFastList(x); };
    const u8* a = static_cast<const u8*>(p);
    if (exact)
        return a == c + 8 && inUseBlock(c);
    // A 24-byte chunk at 0x1000 has usable bytes 0x1008 to 0x101B. Address 0x1018 is found in the
    // next chunk, but it is that chunk's previous-size word and so still belongs to the first
    // block; 0x101C is the header and belongs to no block.
    if (a >= c + 8)
        return inUseBlock(c);
    // The previous-size word of a chunk belongs to the chunk before it while that one is in use.
    if (a < c + 4 && previous && PrevInUse(c))
        return inUseBlock(previous);
    return 0;
}

// Returns 3 for the top chunk, 1 for a fast list, 2 for a bin and 0 when the chunk is on none of
// them. The chunk's header is read, so the pointer must be readable.
int EHeapCore::WhereIs(const void* chunk)
{
    EHeapCoreLock lock(*this);
    u8* c = const_cast<u8*>(static_cast<const u8*>(chunk));
    if (!c)
        return 0;
    if (c == TopChunk() && HasRealTop())
        return 3;
    u32 size = Size(c);
    if (size >= kMinSize && size <= 88 && FastListHas(size / 8 - 2, c))
        return 1;
    if (size >= kMinSize && BinHas(BinIndexOf(size), c))
        return 2;
    // The lists that the size points to were only the likely ones. The unsorted bin takes chunks
    // of differing sizes, and a damaged size points to the wrong list, so every list is searched
    // before giving up.
    for (u32 fi = 0; fi < 10; ++fi)
        if (FastListHas(fi, c))
            return 1;
    for (u32 i = 1; i < 128; ++i)
        if (BinHas(i, c))
            return 2;
    return 0;
}

// ---- Check ---------------------------------------------------------------------------------------------

int EHeapCore::CheckChunkWellFormed(u8* c)
{
    if (reinterpret_cast<uintptr_t>(c) & 7)
        return 1;
    // The segment is established before the size is read, so that the header comes from this
    // heap's memory.
    Segment* s = SegmentOf(c);
    if (!s)
        return 1;
    u32 size = Size(c);
    if (size < kMinSize || c < Ptr(s->firstChunk) || c + size > FenceOf(s))
        return 1;
    return 0;
}

int EHeapCore::CheckFreeChunk(u8* c)
{
    // The remaining tests reach the next chunk through the size, so they run only on a well-formed
    // chunk.
    if (CheckChunkWellFormed(c))
        return 1;
    int failed = 0;
    u32 size = Size(c);
    u8* next = c + size;
    if (PrevSize(next) != size)
        ++failed;
    if (Head(next) & kPrevInUse)
        ++failed;                                  // the chunk is not free
    if (!PrevInUse(c) || !InUse(next) || IsInternal(c))
        ++failed;                                  // two free chunks side by side were not merged
    if (Bk(FdPtr(c)) != Addr(c) || Fd(BkPtr(c)) != Addr(c))
        ++failed;
    return failed;
}

int EHeapCore::Check(int level)
{
    EHeapCoreLock lock(*this);
    if (mCheckGuard)
        return 0;
    return CheckLocked(level);
}

// Holds the guard for the length of the check, so a check started on this heap from within it
// returns 0 instead of running again. Check only looks at the guard.
int EHeapCore::CheckGuarded(int level)
{
    EHeapCoreLock lock(*this);
    if (mCheckGuard)
        return 0;
    mCheckGuard = 1;
    int failed = CheckLocked(level);
    mCheckGuard = 0;
    return failed;
}

// Levels add up: 1 tests the top chunk and a few settings, 2 adds the fast lists and bins, 3 adds
// every chunk of every segment. A heap without a real top passes at any level. The caller holds
// the lock.
int EHeapCore::CheckLocked(int level)
{
    int failed = 0;
    if (level < 1)
        return 0;
    if (!HasRealTop())
        return 0;
    if (mFastLimit > 79)
        ++failed;
    u8* top = TopChunk();
    if (CheckChunkWellFormed(top))
        ++failed;
    else if (PrevSize(Next(top)) != Size(top) || (Head(Next(top)) & kPrevInUse) || !PrevInUse(top))
        ++failed;
    if (mMappedCount < 0 || u32(mMappedCount) > mMappedLimit)
        ++failed;
    if (level < 2)
        return failed;

    bool anyFast = false;
    const u32 fastMax = FastMax();
    for (u32 fi = 0; fi < 10; ++fi) {
        if (!mFastBins[fi])
            continue;
        anyFast = true;
        // The minimum-size test comes first because a fastMax of 0 would make the unsigned 0 / 8 -
        // 2 wrap to a huge index and let every list pass. With fastMax 64 the highest list allowed
        // is 6.
        if (fastMax < kMinSize || fi > fastMax / 8 - 2)
            ++failed;                              // a fast bin above the limit holds chunks
        u32 count = 0;
        for (EAddr32 a = mFastBins[fi]; a; a = Fd(Ptr(a))) {
            u8* c = Ptr(a);
            if (!SegmentOf(c) || ++count > kListLimit) {
                ++failed;
                break;
            }
            // Chunks on fast lists must carry the internal flag, while CheckFreeChunk counts it as
            // a failure on chunks in bins.
            if (!IsInternal(c))
                ++failed;
            if (Size(c) != (fi + 2) * 8)
                ++failed;
        }
    }
    // Only one direction is tested: the flag may stay set after the lists have emptied.
    if (anyFast && !FastPending())
        ++failed;
    if (mReleasePad > 99999)
        ++failed;
    if (!mInitialTop)
        ++failed;
    if (mPageSize == 0 || (mPageSize & (mPageSize - 1)))
        ++failed;

    for (u32 i = 1; i < 128; ++i) {
        u8* bin = BinAt(i);
        u8* first = FdPtr(bin);
        if (i >= 2 && first != bin && !BinMarked(i))
            ++failed;                              // the unsorted bin (1) has no map bit
        u32 previousSize = 0;
        u32 count = 0;
        for (u8* c = first; c != bin; c = FdPtr(c)) {
            if (!c || !SegmentOf(c) || ++count > kListLimit) {
                ++failed;
                break;
            }
            failed += CheckFreeChunk(c);
            u32 size = Size(c);
            if (i >= 2 && BinIndexOf(size) != i)
                ++failed;
            // Bins from 64 up must hold their chunks in ascending order of size.
            if (i >= 64 && size < previousSize)
                ++failed;
            previousSize = size;
            // Allocated chunks are on no list, so they are reached from the free chunk before
            // them, up to the next free chunk or the fencepost. Those ahead of a segment's first
            // free chunk are reached only at level 3.
            for (u8* u = Next(c); Size(u) != kFencepost && InUse(u); u = Next(u)) {
                if (CheckChunkWellFormed(u)) {
                    ++failed;
                    break;
                }
            }
        }
    }
    if (level < 3)
        return failed;

    Segment* sentinel = SegmentSentinel();
    for (Segment* s = reinterpret_cast<Segment*>(Ptr(sentinel->next)); s != sentinel;
         s = reinterpret_cast<Segment*>(Ptr(s->next))) {
        u8* fence = FenceOf(s);
        u8* c = Ptr(s->firstChunk);
        // Nothing precedes the first chunk, so its previous-in-use bit must be set.
        bool previousFree = false;
        while (c < fence) {
            if (CheckChunkWellFormed(c)) {
                ++failed;
                break;
            }
            bool free = !InUse(c);
            if (free) {
                if (previousFree || PrevSize(Next(c)) != Size(c))
                    ++failed;
            }
            if (PrevInUse(c) == previousFree)
                ++failed;                          // bit 0 disagrees with the chunk before
            previousFree = free;
            c = Next(c);
        }
        // The chunks must end exactly at the fenceposts. A walk broken off above fails here as
        // well, so one bad chunk adds two to the count.
        if (c != fence || Size(fence) != kFencepost || Head(fence + kFencepost) != (kFencepost | kPrevInUse) ||
            PrevSize(fence + kFencepost) != kFencepost)
            ++failed;
    }
    return failed;
}

// ---- Walker --------------------------------------------------------------------------------------------

void EHeapCore::StartWalk(EHeapWalkRecord* record)
{
    record->segment = SegmentSentinel()->next;
    record->chunk = 0;
}

// The next item of a walk in address order within each segment, newest segment first: the segment itself,
// then its chunks. False at the end.
bool EHeapCore::StepWalk(EHeapWalkRecord* record, EHeapWalkItem* item)
{
    Segment* sentinel = SegmentSentinel();
    for (;;) {
        Segment* s = reinterpret_cast<Segment*>(Ptr(record->segment));
        if (!s || s == sentinel)
            return false;
        // A chunk address of zero means that the segment itself has not been reported yet.
        if (record->chunk == 0) {
            item->start = s->firstChunk;
            item->size = s->size;
            item->user = 0;
            item->usable = 0;
            item->kind = EHEAP_WALK_SEGMENT;
            item->mapped = 0;
            record->chunk = s->firstChunk;
            return true;
        }
        u8* c = Ptr(record->chunk);
        // Also leaves the segment at a damaged size, which could otherwise hold the walk in place.
        if (c >= FenceOf(s) || Size(c) < kMinSize) {
            record->segment = s->next;
            record->chunk = 0;
            continue;
        }
        bool inUse = InUse(c);
        u32 size = Size(c);
        item->start = Addr(c);
        item->size = size;
        // In a free chunk the two list links come first. A 32-byte chunk at 0x1000 gives user
        // address 0x1008 and 28 usable bytes when in use, 0x1010 and 16 when free.
        item->user = Addr(c + (inUse ? 8 : 16));
        item->usable = inUse ? size - 4 : size - 16;
        item->kind = inUse ? EHEAP_WALK_INUSE : EHEAP_WALK_FREE;
        item->mapped = IsMapped(c) ? 1 : 0;
        record->chunk = Addr(Next(c));
        return true;
    }
}

// Starts a live walk, which reads the heap as it advances, or a snapshot, which copies the
// matching items now. Returns null for an untagged record or when no memory is left. A record from
// either kind of walk goes back through EndWalk.
EHeapWalkRecord* EHeapCore::BeginWalk(EHeapWalkRecord* record, u32 filter, int snapshot, void* buffer,
                                      u32 bufferSize)
{
    EHeapCoreLock lock(*this);
    // A record passed in must be one of ours; it is ended before the new walk begins.
    if (record) {
        if (!HasSnapTag(record))
            return nullptr;
        EndWalk(record);
    }

    u32 count = 0;
    if (snapshot) {
        // Chunks waiting on fast lists would otherwise be listed as in use.
        ConsolidateLocked();
        EHeapWalkRecord probe{};
        StartWalk(&probe);
        EHeapWalkItem item;
        while (StepWalk(&probe, &item))
            if (item.kind & filter)
                ++count;
    }
    // The four spare items leave room for chunks that allocating the record itself may add. The
    // record type already contains one item, so a count of 10 gives a capacity of 15 below.
    u32 needed = snapshot ? u32(sizeof(EHeapWalkRecord)) + u32(sizeof(EHeapWalkItem)) * (count + 4)
                          : u32(sizeof(EHeapWalkRecord));

    EHeapWalkRecord* r;
    u32 coreAllocated = 0;
    if (buffer && bufferSize >= needed && (reinterpret_cast<uintptr_t>(buffer) & 3) == 0) {
        r = static_cast<EHeapWalkRecord*>(buffer);
    } else {
        void* m = MallocLocked(needed);
        if (!m)
            return nullptr;
        // Marks the record's block as the heap's own, which lets Dump leave it out.
        Head(FromUser(m)) |= kInternal;
        r = static_cast<EHeapWalkRecord*>(m);
        coreAllocated = 1;
    }
    std::memcpy(&r->tag, kSnapTag, 4);
    r->recordSize = needed;
    r->filter = filter;
    r->coreAllocated = coreAllocated;
    r->walkMade = 1;
    r->live = snapshot ? 0 : 1;
    r->mappedList = 0;
    r->itemCount = 0;
    r->nextItem = 0;
    StartWalk(r);
    if (snapshot) {
        u32 capacity = (needed - kWalkHeaderSize) / u32(sizeof(EHeapWalkItem));
        EHeapWalkItem item;
        while (StepWalk(r, &item))
            if ((item.kind & filter) && r->itemCount < capacity)
                r->items[r->itemCount++] = item;
    }
    return r;
}

EHeapWalkItem* EHeapCore::NextWalkItem(EHeapWalkRecord* record, u32 mask)
{
    if (!HasSnapTag(record))
        return nullptr;
    EHeapCoreLock lock(*this);
    // The mask can only narrow the filter given to BeginWalk; zero accepts whatever that filter
    // accepts.
    u32 wanted = record->filter & (mask ? mask : ~0u);
    // A live walk has a single item slot, so each call overwrites the item returned before.
    if (record->live) {
        while (StepWalk(record, &record->items[0]))
            if (record->items[0].kind & wanted)
                return &record->items[0];
        return nullptr;
    }
    while (record->nextItem < record->itemCount) {
        EHeapWalkItem* item = &record->items[record->nextItem++];
        if (item->kind & wanted)
            return item;
    }
    return nullptr;
}

void EHeapCore::EndWalk(EHeapWalkRecord* record)
{
    if (!HasSnapTag(record))
        return;
    EHeapCoreLock lock(*this);
    // With the tag cleared, ending a walk in the caller's buffer a second time does nothing.
    record->tag = 0;
    if (record->coreAllocated) {
        Head(FromUser(record)) &= ~kInternal;
        FreeLocked(record);
    }
}

// ---- Dump ----------------------------------------------------------------------------------------------

void EHeapCore::Dump(EHeapDumpOutput output, void* argument, void* buffer, u32 bufferSize)
{
    // The lock is held across the whole walk because a live walk keeps the address of the next
    // chunk between calls, and that chunk must not be merged or split meanwhile.
    EHeapCoreLock lock(*this);
    ConsolidateLocked();
    if (!output) {
        output = mDumpOutput;
        argument = mDumpArgument;
    }
    EHeapWalkRecord* walk = BeginWalk(nullptr, EHEAP_WALK_INUSE, 0, buffer, bufferSize);
    if (!walk)
        return;
    static const char kHex[] = "0123456789abcdef";
    const char sep = char(mDumpSeparator);
    char line[kDumpLineSize];
    char data[kDumpDataSize + 1];
    while (EHeapWalkItem* item = NextWalkItem(walk, EHEAP_WALK_INUSE)) {
        u8* c = Ptr(item->start);
        bool internal = IsInternal(c);
        bool mapped = IsMapped(c);
        if (internal && !mDumpInternal)
            continue;
        u32 dataSize = Size(c) - 8;
        u32 shown = dataSize < kDumpBytes ? dataSize : kDumpBytes;
        const u8* bytes = c + 8;
        std::memset(data, ' ', kDumpDataSize);
        data[kDumpDataSize] = 0;
        u32 pos = 0;
        for (u32 i = 0; i < shown; ++i) {
            data[pos++] = kHex[bytes[i] >> 4];
            data[pos++] = kHex[bytes[i] & 15];
            data[pos++] = ' ';
        }
        // The tab replaces the space after the last hex pair, dividing hex from text.
        if (shown)
            data[pos - 1] = '\t';
        for (u32 i = 0; i < shown; ++i) {
            u8 b = bytes[i];
            data[pos++] = (b >= 32 && b <= 126 && b != '"' && b != '\'') ? char(b) : '.';
        }
        int n = std::snprintf(line, sizeof(line), "addr: 0x%08x%csize: %10u (%8x)%cdata: %s%c", Addr(bytes), sep,
                              dataSize, dataSize, sep, data, sep);
        // snprintf returns the length it wanted to write, so attributes are added only when the
        // line was not cut short.
        if ((internal || mapped) && n > 0 && u32(n) < sizeof(line))
            std::snprintf(line + n, sizeof(line) - n, "attr: %s %s%c", internal ? "internal" : "",
                          mapped ? "mapped" : "", sep);
        output(line, argument);
    }
    EndWalk(walk);
}
