// The player's memory pools (see JotMemoryPool.h).
#include "JotMemoryPool.h"

#include <cstring>
#include <new>

#include "Jot.h"

JotMemoryPool* gJotGeneralPool = nullptr;
JotValuePool*  gJotValuePool = nullptr;

void* JotHostAlloc(u32 n) { return gJotCallbacks.Alloc(n); }

u64 JotPoolLiveBytes()
{
    return (gJotGeneralPool ? gJotGeneralPool->LiveBytes() : 0) + (gJotValuePool ? gJotValuePool->LiveBytes() : 0);
}

// Before JotInit has installed its forwarder, a host without `FreeSized` gets its blocks back through `Free`.
void JotHostFreeSized(void* block, u32 n)
{
    if (gJotCallbacks.FreeSized)
        gJotCallbacks.FreeSized(block, n);
    else
        gJotCallbacks.Free(block);
}

// A chunk: a 12-byte header of console words, then `capacity` bytes carved from the front. A chunk requested
// with S bytes has capacity S - 15.
struct JotMemoryPool::Chunk {
    EAddr32 next;
    u32     capacity;
    u32     free;
};

namespace {

constexpr u32 kJotDirectHeader = 8;   // {next, previous}: two console addresses in front of a direct block

u32* JotWord(void* block, u32 index) { return static_cast<u32*>(block) + index; }

// A request near 4 GB must not wrap to a small block: the sum saturates, and the host, which cannot give that
// much, stops.
u32 JotSaturatingAdd(u32 a, u32 b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

EAddr32 JotDirectNext(const u8* header) { u32 w; std::memcpy(&w, header, 4); return w; }
EAddr32 JotDirectPrev(const u8* header) { u32 w; std::memcpy(&w, header + 4, 4); return w; }
void JotSetDirectNext(u8* header, EAddr32 a) { std::memcpy(header, &a, 4); }
void JotSetDirectPrev(u8* header, EAddr32 a) { std::memcpy(header + 4, &a, 4); }

} // namespace

u8* JotMemoryPool::ChunkStart(Chunk* c) { return reinterpret_cast<u8*>(c) + sizeof(Chunk); }
u8* JotMemoryPool::ChunkUsedEnd(Chunk* c) { return ChunkStart(c) + (c->capacity - c->free); }

JotMemoryPool* JotMemoryPool::Create(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links,
                                     u8 options)
{
    JotMemoryPool* pool = new (JotHostAlloc(sizeof(JotMemoryPool))) JotMemoryPool();
    pool->Init(firstChunk, chunkSize, maxSmallSize, links, options);
    return pool;
}

void JotMemoryPool::Init(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links, u8 options)
{
    mChunkSize = chunkSize;
    mMaxSmallSize = maxSmallSize;
    mLinks = links;
    mOptions = options;
    const u32 listBytes = maxSmallSize + 4;
    mFreeLists = static_cast<EAddr32*>(JotHostAlloc(listBytes));
    std::memset(mFreeLists, 0, listBytes);
    static_assert(sizeof(Chunk) == 12);
    const u32 request = firstChunk < 16 ? 16 : firstChunk;
    mChunks = static_cast<Chunk*>(JotHostAlloc(request));
    mChunks->next = 0;
    mChunks->capacity = request - 15;
    mChunks->free = request - 15;
}

u32 JotMemoryPool::RoundedSize(u32 n) const
{
    const u32 r = n > 0xFFFFFFFCu ? 0xFFFFFFFCu : (n + 3) & ~3u;
    const u32 minimum = u32(mOptions >> 4) * 4;
    return r < minimum ? minimum : r;
}

void* JotMemoryPool::Alloc(u32 n)
{
    ++mLiveBlocks;
    mLiveBytes += n;
    const u32 r = RoundedSize(n);
    if (r > mMaxSmallSize) {
        u8* header = static_cast<u8*>(JotHostAlloc(JotSaturatingAdd(n, kJotDirectHeader)));
        JotSetDirectNext(header, ToAddr32(mDirect));
        JotSetDirectPrev(header, 0);
        if (mDirect)
            JotSetDirectPrev(mDirect, ToAddr32(header));
        mDirect = header;
        return header + kJotDirectHeader;
    }
    EAddr32& head = mFreeLists[r / 4];
    if (head) {
        void* block = FromAddr32(head);
        head = *JotWord(block, mLinks.next);
        if ((mOptions & kJotPoolBackLinks) && head)
            *JotWord(FromAddr32(head), mLinks.back) = 0;
        --mFreeListBlocks;
        return block;
    }
    return CarveFromChunks(r);
}

void* JotMemoryPool::CarveFromChunks(u32 r)
{
    for (Chunk* c = mChunks; c; c = FromAddr32As<Chunk>(c->next)) {
        if (c->free >= r) {
            u8* block = ChunkUsedEnd(c);
            c->free -= r;
            return block;
        }
    }
    // A pool whose chunk size cannot hold the block would loop for ever asking for chunks; the pools the
    // player configures never come here (their max small size is 0).
    const u32 request = mChunkSize < JotSaturatingAdd(r, 15) ? JotSaturatingAdd(r, 15) : mChunkSize;
    Chunk* c = static_cast<Chunk*>(JotHostAlloc(request));
    c->capacity = request - 15;
    c->free = c->capacity - r;
    c->next = ToAddr32(mChunks);
    mChunks = c;
    return ChunkStart(c);
}

int JotMemoryPool::Free(void* block, u32 n)
{
    --mLiveBlocks;
    mLiveBytes = mLiveBytes >= n ? mLiveBytes - n : 0;
    const u32 r = RoundedSize(n);
    if (r > mMaxSmallSize) {
        u8* header = static_cast<u8*>(block) - kJotDirectHeader;
        const EAddr32 next = JotDirectNext(header);
        const EAddr32 prev = JotDirectPrev(header);
        if (prev)
            JotSetDirectNext(static_cast<u8*>(FromAddr32(prev)), next);
        if (next)
            JotSetDirectPrev(static_cast<u8*>(FromAddr32(next)), prev);
        if (mDirect == header)
            mDirect = static_cast<u8*>(FromAddr32(next));
        JotHostFreeSized(header, n + kJotDirectHeader);
        return 0;
    }
    // A block too small to hold its links (a request of 0 bytes takes none of its chunk) stays where it is
    // rather than have its links written over its neighbours; its chunk goes back at teardown.
    u32 linkWords = u32(mLinks.next) + 1;
    if ((mOptions & kJotPoolRecordSizes) && mLinks.size + 1u > linkWords)
        linkWords = mLinks.size + 1u;
    if ((mOptions & kJotPoolBackLinks) && mLinks.back + 1u > linkWords)
        linkWords = mLinks.back + 1u;
    if (r < linkWords * 4)
        return 1;
    EAddr32& head = mFreeLists[r / 4];
    ++mFreeListBlocks;
    *JotWord(block, mLinks.next) = head;
    if (mOptions & kJotPoolRecordSizes)
        *JotWord(block, mLinks.size) = r;
    if (mOptions & kJotPoolBackLinks) {
        if (head)
            *JotWord(FromAddr32(head), mLinks.back) = ToAddr32(block);
        *JotWord(block, mLinks.back) = 0;
    }
    head = ToAddr32(block);
    return 1;
}

void JotMemoryPool::Destroy(bool deleting)
{
    JotHostFreeSized(mFreeLists, mMaxSmallSize + 4);
    mFreeLists = nullptr;
    for (Chunk* c = mChunks; c;) {
        Chunk* next = FromAddr32As<Chunk>(c->next);
        gJotCallbacks.Free(c);
        c = next;
    }
    mChunks = nullptr;
    for (u8* header = mDirect; header;) {
        u8* next = static_cast<u8*>(FromAddr32(JotDirectNext(header)));
        gJotCallbacks.Free(header);
        header = next;
    }
    mDirect = nullptr;
    mLiveBlocks = 0;
    mFreeListBlocks = 0;
    if (deleting)
        JotHostFreeSized(this, sizeof(JotMemoryPool));
}

JotMemoryPool::Chunk* JotMemoryPool::ChunkHolding(const void* p) const
{
    const u8* at = static_cast<const u8*>(p);
    for (Chunk* c = mChunks; c; c = FromAddr32As<Chunk>(c->next))
        if (at >= ChunkStart(c) && at < ChunkUsedEnd(c))
            return c;
    return nullptr;
}

// ---- The value pool ----------------------------------------------------------------------------------------

JotValuePool* JotValuePool::Create(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links,
                                   u8 options)
{
    JotValuePool* pool = new (JotHostAlloc(sizeof(JotValuePool))) JotValuePool();
    pool->Init(firstChunk, chunkSize, maxSmallSize, links, options);
    return pool;
}

void* JotValuePool::Alloc(u32 n)
{
    void* cell = JotMemoryPool::Alloc(n);
    if (RoundedSize(n) >= (kJotCellHeaderWord + 1) * 4)
        *JotWord(cell, kJotCellHeaderWord) |= kJotCellInUse;
    return cell;
}

int JotValuePool::Free(void* cell, u32 n)
{
    const int listed = JotMemoryPool::Free(cell, n);
    if (listed && RoundedSize(n) >= (kJotCellHeaderWord + 1) * 4)
        *JotWord(cell, kJotCellHeaderWord) &= ~kJotCellInUse;
    return listed;
}

// The first cell in use in [at, end) of a chunk's used region, stepping over free cells by their recorded
// size and over cells in use by their type's cell size. A step of 0 or past the end ends the search.
void* JotValuePool::FirstInRange(u8* at, u8* end) const
{
    while (at + (kJotCellHeaderWord + 1) * 4 <= end) {
        const u32 header = *JotWord(at, kJotCellHeaderWord);
        if (header & kJotCellInUse)
            return at;
        if (header == 0 || header > u32(end - at))
            return nullptr;
        at += header;
    }
    return nullptr;
}

void* JotValuePool::FirstInChunksFrom(Chunk* c) const
{
    for (; c; c = FromAddr32As<Chunk>(c->next))
        if (void* cell = FirstInRange(ChunkStart(c), ChunkUsedEnd(c)))
            return cell;
    return nullptr;
}

void* JotValuePool::FirstDirectCell() const
{
    return mDirect ? mDirect + kJotDirectHeader : nullptr;
}

void* JotValuePool::FirstCell() const
{
    if (void* cell = FirstInChunksFrom(mChunks))
        return cell;
    return FirstDirectCell();
}

void* JotValuePool::NextCell(const void* cell) const
{
    Chunk* c = ChunkHolding(cell);
    if (!c) {
        const u8* header = static_cast<const u8*>(cell) - kJotDirectHeader;
        void* next = FromAddr32(JotDirectNext(header));
        return next ? static_cast<u8*>(next) + kJotDirectHeader : nullptr;
    }
    u8* at = const_cast<u8*>(static_cast<const u8*>(cell));
    const u32 header = *JotWord(at, kJotCellHeaderWord);
    const u32 step = (header & kJotCellInUse) ? JotValueCellSizeOfType(header & 0x7F) : header;
    if (step != 0 && step <= u32(ChunkUsedEnd(c) - at))
        if (void* found = FirstInRange(at + step, ChunkUsedEnd(c)))
            return found;
    if (void* found = FirstInChunksFrom(FromAddr32As<Chunk>(c->next)))
        return found;
    return FirstDirectCell();
}
