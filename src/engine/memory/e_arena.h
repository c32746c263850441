// Arenas: chunked bump allocation freed all at once, and the two arenas of the frame loop.
//
// An EArena carves small allocations out of chunks of a fixed size and frees everything with Reset. An
// allocation below the chunk size with an alignment of at most 32 is cut from the current chunk while it
// ends strictly below the chunk's end; otherwise a new chunk (32-byte aligned) is opened and the rest of
// the old one is abandoned. Larger requests, and any alignment above 32, get a block of their own. The
// alignment must be a power of two: anything else (0 included) is refused with null. Out of memory is null,
// with the arena unchanged apart from an abandoned chunk tail.
//
// The arena keeps the addresses of its blocks in a table: blocks of their own at the front, chunks behind
// them, the current chunk last. The table lives on MainHeap; chunks and blocks come from the arena's heap
// (MainHeap unless SetHeap chose another before the first allocation).
//
// EFrameArenas alternates between two arenas of 4096-byte chunks: Flip (the System's frame begin, before
// any other per-frame update) switches to the other arena and resets it, so memory taken during frame N
// stays valid through frame N + 1 and is freed at the begin of frame N + 2. Arenas have no lock: the frame
// arenas belong to the Application thread.
#pragma once

#include "base/e_subsystem.h"
#include "base/e_types.h"

class EHeap;

class EArena {
public:
    static constexpr u32 kMaxChunkAlignment = 32;

    explicit EArena(u32 chunkSize);
    ~EArena();                                   // Reset

    void*   Alloc(u32 size, u32 alignment);      // null: no memory, or an alignment that is not a power of two
    void    Reset();                             // every block back to the heap; the next allocation opens a chunk
    void    SetHeap(EHeap* heap);                // null: MainHeap
    // Resets this arena and takes over the other's blocks, chunk size, fill state and heap; the other is
    // left empty.
    void    TakeFrom(EArena& other);
    // Forgets the block (the caller frees it); detaching the current chunk makes the next allocation open
    // a new one.
    void    Detach(void* block);
    // Takes over a block of the arena's heap as a block of its own (freed with the arena); false when the
    // arena's table could not grow (the caller still owns the block).
    bool    Adopt(void* block) { return block && AddBlock(block, true); }

    u32     GetBlockCount() const { return mCount; }
    void*   GetBlock(u32 index) const { return mBlocks[index]; }    // index below GetBlockCount()
    u32     GetChunkSize() const { return mChunkSize; }
    u32     GetOffset() const { return mOffset; }                   // next free byte of the current chunk

    EArena(const EArena&) = delete;
    EArena& operator=(const EArena&) = delete;

private:
    EHeap*  Heap() const;
    bool    AddBlock(void* block, bool atFront);  // false when the table could not grow
    void*   TakeBlock(u32 size, u32 alignment, bool atFront);   // allocated and listed, or null
    u32     FreshOffset() const { return mChunkSize * 2; }

    void**  mBlocks;
    u32     mCount;
    u32     mCapacity;
    EHeap*  mHeap;
    u32     mChunkSize;
    u32     mOffset;
};

class EFrameArenas : public ESubsystem {
public:
    static constexpr s32 kPriority  = 2;
    static constexpr u32 kChunkSize = 4096;

    EFrameArenas();                              // registers the subsystem
    ~EFrameArenas() override;                    // shuts the registry down unless done, then frees both arenas
    int     Init() override;                     // 1
    void    Shutdown() override;                 // resets both arenas

    void*   Alloc(u32 size, u32 alignment);      // from the current arena
    void    Flip();
    EArena& Current() { return mArenas[mCurrent]; }
    u32     CurrentIndex() const { return mCurrent; }

private:
    EArena  mArenas[2];
    u32     mCurrent;
};

extern EFrameArenas gFrameArenas;
