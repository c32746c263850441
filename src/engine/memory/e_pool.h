// Fixed-block pools and the small-object allocators.
//
// `EPool` hands out blocks of one size from a memory area it is given, in constant time. Every block starts
// with a four-byte tag: "EERF" followed by the console address of the next free block while it is free,
// "DESU" once handed out (the caller then owns all of it). The first block handed out by a fresh pool is the
// one at the highest address. Freeing does not check the block; only `Check` finds a free list that leaves
// the pool. Pool memory must be console memory (heap memory), because the free links are console addresses.
// A free block holds its tag and its link, so a block is at least kLinkBytes (8) long: a pool asked for
// smaller blocks (or for none, or with no memory) is refused and stays empty, handing out nothing.
//
// `ELockedPool` does the same with the console's interrupts disabled around each hand-out and return: on the
// console's one CPU no other thread and no interrupt handler can run meanwhile, so that the pool is safe from
// every thread and from handlers, at the cost of two flag writes instead of a mutex's semaphore calls.
// `ESmallObjectAllocator` bundles eight pools of 8, 16 ...
// 64-byte blocks carved from one 64-byte-aligned MainHeap block; `EHeap::Alloc` asks it first for every
// request of up to 64 bytes. The main allocator has locked pools, the vector-UI player's (Jot) allocator
// unlocked ones, used only on the player's thread.
#pragma once

#include <cstring>
#include <new>

#include "base/e_types.h"
#include "sub_critical.h"
#include "sync/e_sync.h"

class EPool {
public:
    static constexpr u32 kLinkBytes = 8;    // the free tag and the link a free block holds

    EPool();
    EPool(const char* name, void* memory, u32 blockSize, u32 count);   // the name is not kept
    virtual ~EPool();
    EPool(const EPool&) = delete;
    EPool& operator=(const EPool&) = delete;

    // False, leaving the pool empty, for no memory, no blocks, blocks shorter than kLinkBytes or blocks
    // that would run past the 32-bit address range.
    bool    Init(void* memory, u32 blockSize, u32 count);
    inline void* Alloc();                // null when every block is handed out
    inline void  Free(void* block);      // null is ignored
    int     Check() const;               // 1 when every free block lies inside the pool

    void*   GetMemory() const;
    EAddr32 GetMemoryAddress() const     { return mMemory; }
    // True while a block is free. Read unguarded, which is sound with one thread running at a time (a locked
    // pool's Alloc looks again with interrupts disabled), so that an allocator passes over a used-up class at
    // once.
    bool    HasFree() const              { return mLastFreed != nullptr || mFreeList != nullptr; }
    u32     GetBlockSize() const         { return mBlockSize; }
    u32     GetBlockCount() const        { return mBlockCount; }
    u32     GetNaturalAlignment() const  { return mNaturalAlignment; }   // every block address is a multiple
    bool    Contains(const void* p) const;

private:
    u8*     HostOf(EAddr32 link) const;
    EAddr32 AddressOf(const u8* block) const;
    void    PopFreeList(u8* block);       // unlinks the list's first block

    EAddr32 mMemory;              // first block; 0 while the pool has no memory
    u8*     mHostMemory;          // the same, as a host address: links inside the pool convert without a look-up
    uintptr_t mBytes;             // the pool's extent
    // The free list is mLastFreed (when set) followed by mFreeList: the block freed last is kept apart, tagged
    // and linked to mFreeList like any free block, so that a free followed by an allocation (the common
    // pattern) touches only this one word and not the list's head.
    u8*     mLastFreed;
    u8*     mFreeList;
    EAddr32 mFreeListAddress;     // mFreeList as a console address (0 when empty): the link a free writes
    u32     mBlockCount;
    u32     mBlockSize;
    u32     mNaturalAlignment;
};

class ELockedPool : public EPool {
public:
    ELockedPool();
    ELockedPool(const char* name, void* memory, u32 blockSize, u32 count);
    ~ELockedPool() override;

    inline void* Alloc();
    inline void  Free(void* block);

private:
    void*   AllocLocked();
    void    FreeLocked(void* block);
};

// Eight pools, size class k holding blocks of 8 × (k + 1) bytes, laid out in one block in the order of block
// size 64, 32, 48, 16, 8, 24, 40, 56 so that the larger natural alignments come first.
template <class Pool>
class ESmallObjectAllocator {
public:
    static constexpr u32 kClasses = 8;
    static constexpr u32 kLayout[kClasses] = {7, 3, 5, 1, 0, 2, 4, 6};   // size classes in memory order

    ESmallObjectAllocator();
    ~ESmallObjectAllocator();
    ESmallObjectAllocator(const ESmallObjectAllocator&) = delete;
    ESmallObjectAllocator& operator=(const ESmallObjectAllocator&) = delete;

    // Takes its memory from MainHeap (64-byte aligned) on the first call; without it the allocator stays
    // empty and every request falls through to the heaps. Later calls do nothing.
    void    Init(const u32 counts[kClasses]);
    inline void*  Alloc(u32 size, u32 alignment);   // sizes 1 to 64, from the size's own class upwards
    // A block of 1 to 64 bytes from the size's own class alone, taken without the locked pools' lock: for a
    // caller that holds the CPU quietly (SubCpuHeldQuietly). Null when that class has none free or the
    // allocator is gone; Alloc then looks further.
    inline void*  AllocHeld(u32 size);
    inline Pool*  FindPool(const void* p);          // the pool whose memory holds p, or null
    bool    Holds(const void* p) const              // p lies in the allocator's memory
    {
        const uintptr_t a = uintptr_t(p);
        return mHostStart && a >= mHostStart && a < mHostEnd;
    }
    int     Check();                          // 1 when every pool passes
    void    Destroy();                        // destroys the pools, last class first; the bounds stay

    Pool&   GetPool(u32 sizeClass)            { return *PoolAt(sizeClass); }
    EAddr32 GetMemoryStart() const            { return mStart; }
    EAddr32 GetMemoryEnd() const              { return mEnd; }
    bool    IsDestroyed() const               { return mDestroyed; }

private:
    Pool*   PoolAt(u32 sizeClass) { return std::launder(reinterpret_cast<Pool*>(mPools[sizeClass])); }
    void*   AllocFromAnyClass(u32 size, u32 alignment);

    EAddr32 mStart;
    EAddr32 mEnd;
    bool    mDestroyed;
    // Host addresses of the memory bounds and of each pool's first block in memory order, so that telling
    // a block's pool takes no address conversion.
    uintptr_t mHostStart;
    uintptr_t mHostEnd;
    uintptr_t mHostPoolStart[kClasses];
    Pool*     mPoolAtPosition[kClasses];   // the pools in memory order
    alignas(Pool) unsigned char mPools[kClasses][sizeof(Pool)];
};

// ---- The hot paths, inline so that operator new and delete make no call for a small block ------------------

inline void* EPool::Alloc()
{
    u8* block = mLastFreed;
    if (block) {
        mLastFreed = nullptr;
    } else {
        block = mFreeList;
        if (!block)
            return nullptr;
        PopFreeList(block);
    }
    std::memcpy(block, "DESU", 4);
    return block;
}

inline void EPool::Free(void* p)
{
    if (!p)
        return;
    u8* block = static_cast<u8*>(p);
    std::memcpy(block, "EERF", 4);
    if (mLastFreed) {
        // The slot's block, already linked to the list's head, becomes the head.
        mFreeListAddress = AddressOf(mLastFreed);
        mFreeList = mLastFreed;
    }
    std::memcpy(block + 4, &mFreeListAddress, 4);
    mLastFreed = block;
}

// The original took a mutex (a semaphore's wait and signal) for each block; with one CPU, interrupts disabled
// exclude every other thread and handler as well, and cost far less. The thread holding the CPU with no
// interrupt waiting needs not even that: nothing can run beside it before its next OS call, and the pool
// makes none, so restoring interrupts afterwards would deliver nothing.
inline void* ELockedPool::Alloc()
{
    return SubCpuHeldQuietly() ? EPool::Alloc() : AllocLocked();
}

inline void ELockedPool::Free(void* block)
{
    if (!block)
        return;
    if (SubCpuHeldQuietly())
        EPool::Free(block);
    else
        FreeLocked(block);
}

// The size's own class first, the common case, with its lock taken only when it has a block; any other case
// (a used-up class, a stricter alignment, a bad size) goes the long way.
template <class Pool>
inline void* ESmallObjectAllocator<Pool>::Alloc(u32 size, u32 alignment)
{
    const u32 first = (size - 1) / 8;   // a size of 0 wraps to no class
    if (first < kClasses && alignment <= 8 && !mDestroyed) {
        Pool* pool = PoolAt(first);
        if (pool->HasFree())
            if (void* block = pool->Alloc())
                return block;
    }
    return AllocFromAnyClass(size, alignment);
}

template <class Pool>
inline void* ESmallObjectAllocator<Pool>::AllocHeld(u32 size)
{
    if (mDestroyed)
        return nullptr;
    return PoolAt((size - 1) / 8)->EPool::Alloc();
}

// Three comparisons against the first blocks of the pools in memory order select the pool.
template <class Pool>
inline Pool* ESmallObjectAllocator<Pool>::FindPool(const void* p)
{
    if (mDestroyed || !Holds(p))
        return nullptr;
    const uintptr_t a = uintptr_t(p);
    const uintptr_t* startOf = mHostPoolStart;
    u32 position;
    if (a < startOf[4])
        position = a < startOf[2] ? (a < startOf[1] ? 0 : 1) : (a < startOf[3] ? 2 : 3);
    else
        position = a < startOf[6] ? (a < startOf[5] ? 4 : 5) : (a < startOf[7] ? 6 : 7);
    return mPoolAtPosition[position];
}

typedef ESmallObjectAllocator<ELockedPool> EMainSmallObjectAllocator;
typedef ESmallObjectAllocator<EPool>       EJotSmallObjectAllocator;

extern template class ESmallObjectAllocator<ELockedPool>;
extern template class ESmallObjectAllocator<EPool>;

// Block counts per size class (8, 16 ... 64 bytes).
extern const u32 kMainSmallObjectCounts[8];   // 1,216,000 bytes in all
extern const u32 kJotSmallObjectCounts[8];    // 1,185,664 bytes in all

// Set by EHeap::InitSmallObjectAllocator and EHeap::InitJotSmallObjectAllocator; null before.
extern EMainSmallObjectAllocator* gSmallObjectAllocator;
extern EJotSmallObjectAllocator*  gJotSmallObjectAllocator;

// A list of equal blocks without tags or lock, over one 32-byte-aligned MainHeap block. Each free block holds
// the console address of the next one in its first word, so a block is at least kLinkBytes (4) long.
class EBlockList {
public:
    static constexpr u32 kLinkBytes = 4;

    EBlockList() : mFirstFree(nullptr), mMemory(nullptr) {}
    ~EBlockList();                            // frees the memory block to MainHeap
    EBlockList(const EBlockList&) = delete;
    EBlockList& operator=(const EBlockList&) = delete;

    // False, linking nothing, for no blocks, blocks shorter than kLinkBytes or no MainHeap block.
    bool    Init(u32 blockSize, u32 count);
    void*   Take();                           // unlinks the first free block; null when none
    void    Give(void* block);                // pushes the block in front
    void*   GetMemory() const { return mMemory; }

private:
    u8*     mFirstFree;
    u8*     mMemory;
};
