// The player's two memory pools.
//
// Every byte the player uses comes from its host's `Alloc` callback through one of two pools of one design:
// the general pool (strings, hashes, lists, primitive cells, the player object) and the value pool (the value
// cells the collector walks). A pool serves small sizes from per-size free lists and from chunks it carves;
// larger sizes go straight to the host behind an 8-byte link header, so that teardown can hand back every
// block, also those the player never freed. The caller always passes the block's size to `Free`: blocks
// carry no size of their own.
//
// The pools keep their links as 32-bit console addresses, so the host's `Alloc` must hand out console memory,
// and it must not fail (the pools have no way to report it). One thread; no locks.
#pragma once

#include "base/e_types.h"

// Where a free block keeps its links, as 32-bit word indices into the block.
struct JotPoolLinkLayout {
    u8 next;    // the next block of its free list
    u8 size;    // the block's size, when the pool records sizes
    u8 back;    // the previous block of its free list, when the pool keeps back links
};

// Option bits of a pool.
enum : u8 {
    kJotPoolValuePool   = 0x02,   // set for the value pool; not read
    kJotPoolBackLinks   = 0x04,   // free lists are doubly linked
    kJotPoolRecordSizes = 0x08,   // a freed block records its size
    // bits 4-7: the minimum block size, in 4-byte words
};

// The value header of a cell sits behind the cell's table pointer (the host compiler puts a polymorphic
// class's table pointer first): word 2 of the cell. The value pool's walk reads the in-use bit there.
constexpr u32 kJotCellHeaderWord = 2;
constexpr u32 kJotCellInUse      = 0x80000000u;

class JotMemoryPool {
public:
    // Creates a pool whose object is itself a block from the host. The first chunk is `firstChunk` bytes (at
    // least 16), further chunks `chunkSize` bytes.
    static JotMemoryPool* Create(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links,
                                 u8 options);

    void*   Alloc(u32 n);
    int     Free(void* block, u32 n);     // 1: the block went to a free list; 0: it went back to the host
    // Returns every free-list array, chunk and direct block to the host; the deleting form also returns the
    // pool object itself (through `FreeSized` with its size).
    void    Destroy(bool deleting);

    u32     LiveBlocks() const { return mLiveBlocks; }
    u64     LiveBytes() const { return mLiveBytes; }   // the sizes of the blocks handed out and not freed
    u32     FreeListBlocks() const { return mFreeListBlocks; }
    u32     MaxSmallSize() const { return mMaxSmallSize; }
    u32     RoundedSize(u32 n) const;     // the size class of a request of n bytes

protected:
    JotMemoryPool() = default;
    void    Init(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links, u8 options);

    struct Chunk;
    void*   CarveFromChunks(u32 r);
    Chunk*  ChunkHolding(const void* p) const;
    static u8* ChunkStart(Chunk* c);
    static u8* ChunkUsedEnd(Chunk* c);

    EAddr32*    mFreeLists = nullptr;     // (max small size / 4 + 1) heads, console addresses
    Chunk*      mChunks = nullptr;
    u32         mChunkSize = 0;
    u32         mMaxSmallSize = 0;
    JotPoolLinkLayout mLinks = {0, 0, 0};
    u8          mOptions = 0;
    u8*         mDirect = nullptr;        // header of the most recent direct block
    u32         mLiveBlocks = 0;
    u64         mLiveBytes = 0;
    u32         mFreeListBlocks = 0;
};

// The pool of value cells: each cell's value header carries bit 31 while the cell is in use, which the walk
// (the collector's sweep) reads.
class JotValuePool : public JotMemoryPool {
public:
    static JotValuePool* Create(u32 firstChunk, u32 chunkSize, u32 maxSmallSize, JotPoolLinkLayout links,
                                u8 options);

    void*   Alloc(u32 n);
    int     Free(void* cell, u32 n);

    // The walk over the cells in use: first those of the chunks in chunk order, then the direct blocks from
    // the most recent to the oldest. Null at the end.
    void*   FirstCell() const;
    void*   NextCell(const void* cell) const;

private:
    void*   FirstInChunksFrom(Chunk* c) const;
    void*   FirstInRange(u8* at, u8* end) const;
    void*   FirstDirectCell() const;
};

// The player's pools (null outside JotInitMemory .. JotShutdownMemory).
extern JotMemoryPool* gJotGeneralPool;
extern JotValuePool*  gJotValuePool;

// The one-line forwarders to the host's table.
void*   JotHostAlloc(u32 n);
void    JotHostFreeSized(void* block, u32 n);

// Blocks of the general pool.
// The bytes both pools have handed out and not taken back (0 before JotInitMemory).
u64     JotPoolLiveBytes();

inline void* JotPoolAlloc(u32 n) { return gJotGeneralPool->Alloc(n); }
inline void  JotPoolFree(void* block, u32 n) { gJotGeneralPool->Free(block, n); }
