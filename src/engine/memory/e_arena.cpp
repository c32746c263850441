// Arenas and the frame arenas.
#include "memory/e_arena.h"

#include <cstring>

#include "memory/e_heap.h"

EFrameArenas gFrameArenas;

// ---- EArena -------------------------------------------------------------------------------------------

EArena::EArena(u32 chunkSize)
    : mBlocks(nullptr), mCount(0), mCapacity(0), mHeap(nullptr), mChunkSize(chunkSize), mOffset(chunkSize * 2)
{
}

EArena::~EArena()
{
    // Reset reads the table, so the table is freed after it, and to the main heap whatever heap
    // the blocks use.
    Reset();
    EHeap::GetMainHeap()->Free(mBlocks);
}

// Resolved on use: the frame arenas are constructed before the heaps are set up.
EHeap* EArena::Heap() const { return mHeap ? mHeap : EHeap::GetMainHeap(); }

// Reset frees through the heap set at that moment, so changing it while blocks are held would
// return them to the wrong heap.
void EArena::SetHeap(EHeap* heap) { mHeap = heap; }

bool EArena::AddBlock(void* block, bool atFront)
{
    // Capacity goes 8, 16, 32 and so on. The old table is released only once the new one exists,
    // so a failure leaves the list intact.
    if (mCount == mCapacity) {
        u32 capacity = mCapacity ? mCapacity * 2 : 8;
        void** table = static_cast<void**>(EHeap::GetMainHeap()->Alloc(capacity * u32(sizeof(void*))));
        if (!table)
            return false;
        if (mCount)
            std::memcpy(table, mBlocks, mCount * sizeof(void*));
        EHeap::GetMainHeap()->Free(mBlocks);
        mBlocks = table;
        mCapacity = capacity;
    }
    // Inserting at the front keeps the current chunk last, where Alloc looks for it.
    if (atFront) {
        std::memmove(mBlocks + 1, mBlocks, mCount * sizeof(void*));
        mBlocks[0] = block;
    } else {
        mBlocks[mCount] = block;
    }
    ++mCount;
    return true;
}

void* EArena::Alloc(u32 size, u32 alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    // With no chunk open mOffset is twice the chunk size, so the fit test fails before mBlocks is
    // indexed. In a 4096-byte chunk, offset 100 with alignment 16 starts at 112, and 40 bytes move
    // the offset to 152. The 64-bit sum cannot wrap.
    if (size < mChunkSize && alignment <= kMaxChunkAlignment) {
        const u64 aligned = (u64(mOffset) + alignment - 1) & ~u64(alignment - 1);
        if (aligned + size < mChunkSize) {
            mOffset = u32(aligned + size);
            return static_cast<u8*>(mBlocks[mCount - 1]) + aligned;
        }
        void* chunk = TakeBlock(mChunkSize, kMaxChunkAlignment, false);
        // The request sits at the start of the new chunk. On failure the offset stays, so the old
        // chunk can still serve smaller requests.
        if (chunk)
            mOffset = size;
        return chunk;
    }
    return TakeBlock(size, alignment, true);
}

void* EArena::TakeBlock(u32 size, u32 alignment, bool atFront)
{
    EHeap* heap = Heap();
    void* block = heap->AllocAligned(size, alignment);
    // An unlisted block would never be found by Reset, so it goes straight back to the heap.
    if (block && !AddBlock(block, atFront)) {
        heap->Free(block);
        block = nullptr;
    }
    return block;
}

void EArena::Reset()
{
    EHeap* heap = Heap();
    for (u32 i = 0; i < mCount; ++i)
        heap->Free(mBlocks[i]);
    // The table and its capacity are kept for the next fill.
    mCount = 0;
    mOffset = FreshOffset();
}

void EArena::TakeFrom(EArena& other)
{
    // Taking from itself would free the very blocks it should keep.
    if (&other == this)
        return;
    Reset();
    EHeap::GetMainHeap()->Free(mBlocks);
    mBlocks = other.mBlocks;
    mCount = other.mCount;
    mCapacity = other.mCapacity;
    // The blocks go back to the heap they came from.
    mHeap = other.mHeap;
    mChunkSize = other.mChunkSize;
    mOffset = other.mOffset;
    // Clearing the table pointer and counts leaves one owner, so the other arena's destructor
    // cannot free these blocks again.
    other.mBlocks = nullptr;
    other.mCount = other.mCapacity = 0;
    other.mOffset = other.FreshOffset();
}

void EArena::Detach(void* block)
{
    for (u32 i = 0; i < mCount; ++i) {
        if (mBlocks[i] != block)
            continue;
        // An offset below the fresh value means a chunk is open, and it is the last entry.
        // Otherwise the last entry may be a block of its own.
        const bool current = i == mCount - 1 && mOffset < FreshOffset();
        std::memmove(mBlocks + i, mBlocks + i + 1, (mCount - i - 1) * sizeof(void*));
        --mCount;
        // Whatever is last now is not a chunk with this fill state.
        if (current)
            mOffset = FreshOffset();
        return;
    }
}

// ---- EFrameArenas -------------------------------------------------------------------------------------

EFrameArenas::EFrameArenas() : mArenas{EArena(kChunkSize), EArena(kChunkSize)}, mCurrent(0)
{
    Register(this, kPriority);
}

EFrameArenas::~EFrameArenas()
{
    // While this is still a frame-arenas object, so that its own Shutdown is the one the registry runs.
    if (!ESubsystem::IsShutDown())
        ESubsystem::ShutdownAll();
}

int EFrameArenas::Init() { return 1; }

void EFrameArenas::Shutdown()
{
    mArenas[0].Reset();
    mArenas[1].Reset();
}

void* EFrameArenas::Alloc(u32 size, u32 alignment) { return Current().Alloc(size, alignment); }

void EFrameArenas::Flip()
{
    // The index alternates 0, 1, 0; only the arena being entered is emptied, so the one just left
    // keeps its memory until the next flip.
    mCurrent = 1 - mCurrent;
    Current().Reset();
}
