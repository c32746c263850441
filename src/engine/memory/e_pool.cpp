// Fixed-block pools, the small-object allocators and the block list.
#include "memory/e_pool.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "memory/e_heap.h"
#include "sdk_os.h"
#include "sub_critical.h"

namespace {

constexpr char kFreeTag[4] = {'E', 'E', 'R', 'F'};

EAddr32 LinkOf(const u8* block)
{
    EAddr32 a;
    std::memcpy(&a, block + 4, 4);
    return a;
}

void SetLink(u8* block, EAddr32 a)
{
    std::memcpy(block + 4, &a, 4);
}

// True when a debugger traces this process, so that a trap lands in it instead of killing the program.
bool DebuggerAttached()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), f)) {
        int pid = 0;
        if (std::sscanf(line, "TracerPid: %d", &pid) == 1) {
            attached = pid != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

// The engine's debugger break: the pool check found a corrupted free list. It is logged; the trap is raised
// only for an attached debugger, because without one it would end the program.
void PoolCorrupted(const EPool& pool, const void* block)
{
    OSReport("EPool::Check: free block %p lies outside the pool at 0x%08X (%u blocks of %u bytes)\n", block,
             pool.GetMemoryAddress(), pool.GetBlockCount(), pool.GetBlockSize());
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

} // namespace

// ---- EPool ---------------------------------------------------------------------------------------------

EPool::EPool()
    : mMemory(0), mHostMemory(nullptr), mBytes(0), mLastFreed(nullptr), mFreeList(nullptr), mFreeListAddress(0),
      mBlockCount(0), mBlockSize(0), mNaturalAlignment(0)
{
}

EPool::EPool(const char*, void* memory, u32 blockSize, u32 count) : EPool()
{
    Init(memory, blockSize, count);
}

EPool::~EPool() {}

bool EPool::Init(void* memory, u32 blockSize, u32 count)
{
    // Cleared before the checks, so that a refused call leaves an empty pool even where an earlier
    // Init had succeeded.
    mMemory = 0;
    mHostMemory = nullptr;
    mBytes = 0;
    mLastFreed = nullptr;
    mFreeList = nullptr;
    mFreeListAddress = 0;
    mBlockCount = 0;
    mBlockSize = 0;
    mNaturalAlignment = 0;
    // Each free block gets its tag and link written into it: a shorter block would have them spill into the
    // next one, and the last block's past the pool's memory.
    if (!memory || blockSize < kLinkBytes || count == 0)
        return false;
    // Worked in 64 bits, since the product can wrap in 32. An end of exactly 0x100000000 is
    // allowed: the last block then ends at the top of the address range.
    if (u64(ToAddr32(memory)) + u64(blockSize) * count > 0x100000000ull)
        return false;
    mMemory = ToAddr32(memory);
    mHostMemory = static_cast<u8*>(memory);
    mBytes = uintptr_t(blockSize) * count;
    mBlockSize = blockSize;
    mBlockCount = count;
    mFreeList = nullptr;
    // The lowest bit set in either the block size or the start address divides every block
    // address. Blocks of 48 bytes (0x30) from an address ending in 0x40 give 0x70, so the
    // alignment is 16.
    u32 bits = blockSize | (mMemory & 0xFFFFFFu);
    mNaturalAlignment = bits & (~bits + 1);
    u8* base = static_cast<u8*>(memory);
    // Each block links to the one before it and becomes the head, so three blocks of 16 bytes are
    // handed out at offsets 32, 16 and 0. The first block's link, made from the null head, ends
    // the list.
    for (u32 i = 0; i < count; ++i) {
        u8* block = base + size_t(i) * blockSize;
        std::memcpy(block, kFreeTag, 4);
        SetLink(block, ToAddr32(mFreeList));
        mFreeList = block;
    }
    mFreeListAddress = ToAddr32(mFreeList);
    return true;
}

// A link or block inside the pool converts by the pool's own offset; anything else (a list a stray write has
// broken, a foreign block freed here) goes through the general conversion, which stops the program on an
// address outside console memory.
u8* EPool::HostOf(EAddr32 link) const
{
    const uintptr_t offset = uintptr_t(link - mMemory);
    return link >= mMemory && offset < mBytes ? mHostMemory + offset : static_cast<u8*>(FromAddr32(link));
}

EAddr32 EPool::AddressOf(const u8* block) const
{
    const uintptr_t offset = uintptr_t(block) - uintptr_t(mHostMemory);
    return block && offset < mBytes ? EAddr32(mMemory + offset) : ToAddr32(block);
}

// Moves both forms of the head together: Free writes mFreeListAddress into the next block it
// takes, and a value out of step with mFreeList would lose or repeat blocks. The list must not be
// empty.
void EPool::PopFreeList(u8* block)
{
    mFreeListAddress = LinkOf(block);
    mFreeList = HostOf(mFreeListAddress);
}

void* EPool::GetMemory() const
{
    return FromAddr32(mMemory);
}

bool EPool::Contains(const void* p) const
{
    if (!mMemory || !SubIsConsoleMemory(p))
        return false;
    EAddr32 a = ToAddr32(p);
    return a >= mMemory && u64(a) < u64(mMemory) + u64(mBlockCount) * mBlockSize;
}

int EPool::Check() const
{
    // A free list longer than the pool loops (a block freed twice); it is as corrupt as one that leaves it.
    u32 steps = 0;
    // Starting at mLastFreed covers the whole list, since that block links to mFreeList. In a pool
    // of three, a fourth block (steps is 3) proves a loop. Contains runs before the block's link
    // is read.
    for (const u8* block = mLastFreed ? mLastFreed : mFreeList; block; ++steps) {
        if (steps >= mBlockCount || !Contains(block)) {
            PoolCorrupted(*this, block);
            return 0;
        }
        block = static_cast<const u8*>(FromAddr32(LinkOf(block)));
    }
    return 1;
}

// ---- ELockedPool ---------------------------------------------------------------------------------------

ELockedPool::ELockedPool() {}

ELockedPool::ELockedPool(const char* name, void* memory, u32 blockSize, u32 count)
    : EPool(name, memory, blockSize, count)
{
}

ELockedPool::~ELockedPool() {}

void* ELockedPool::AllocLocked()
{
    const BOOL level = OSDisableInterrupts();
    // The qualified name matters: a plain Alloc would be ELockedPool's, which calls back into this
    // method. The list is looked at afresh here, so null is possible even after HasFree answered
    // true.
    void* block = EPool::Alloc();
    // Puts back the earlier state instead of enabling, so a caller that already had interrupts
    // disabled keeps them so.
    OSRestoreInterrupts(level);
    return block;
}

void ELockedPool::FreeLocked(void* block)
{
    const BOOL level = OSDisableInterrupts();
    EPool::Free(block);
    OSRestoreInterrupts(level);
}

// ---- ESmallObjectAllocator -----------------------------------------------------------------------------

const u32 kMainSmallObjectCounts[8] = {3800, 5725, 3450, 15200, 4975, 2000, 675, 3000};
const u32 kJotSmallObjectCounts[8]  = {8, 100, 1000, 10000, 5500, 5500, 3500, 2500};

EMainSmallObjectAllocator* gSmallObjectAllocator = nullptr;
EJotSmallObjectAllocator*  gJotSmallObjectAllocator = nullptr;

template <class Pool>
ESmallObjectAllocator<Pool>::ESmallObjectAllocator()
    : mStart(0), mEnd(0), mDestroyed(false), mHostStart(0), mHostEnd(0), mHostPoolStart{}, mPoolAtPosition{}
{
    for (u32 k = 0; k < kClasses; ++k)
        new (mPools[k]) Pool();
}

template <class Pool>
ESmallObjectAllocator<Pool>::~ESmallObjectAllocator()
{
    Destroy();
}

template <class Pool>
void ESmallObjectAllocator<Pool>::Destroy()
{
    if (mDestroyed)
        return;
    // Set first, so that a second call, such as the destructor's after an explicit Destroy, does
    // not end the pools twice. The memory is not returned to MainHeap.
    mDestroyed = true;
    for (u32 k = kClasses; k-- > 0;)
        PoolAt(k)->~Pool();
}

template <class Pool>
void ESmallObjectAllocator<Pool>::Init(const u32 counts[kClasses])
{
    if (mStart || mDestroyed)
        return;
    u64 total = 0;
    for (u32 k = 0; k < kClasses; ++k)
        total += u64(counts[k]) * 8 * (k + 1);
    if (total == 0 || total > 0xFFFFFFFFu)
        return;
    u8* memory = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(u32(total), 64));
    if (!memory)
        return;
    u8* at = memory;
    // Pools follow each other without padding. From a 64-byte boundary, 64-byte blocks leave the
    // next start on a multiple of 64, 32-byte blocks on a multiple of 32, and so on down, so each
    // pool keeps the full alignment its block size allows.
    for (u32 position = 0; position < kClasses; ++position) {
        u32 k = kLayout[position];
        u32 blockSize = 8 * (k + 1);
        // A count of 0 makes the pool refuse and stay empty. It shares its start with the next
        // position, and FindPool takes the last position starting at or below an address, so it
        // never picks the empty one.
        PoolAt(k)->Init(at, blockSize, counts[k]);
        mHostPoolStart[position] = uintptr_t(at);
        mPoolAtPosition[position] = PoolAt(k);
        at += size_t(counts[k]) * blockSize;
    }
    mStart = ToAddr32(memory);
    mEnd = mStart + u32(total);
    mHostStart = uintptr_t(memory);
    mHostEnd = uintptr_t(memory + total);
}

template <class Pool>
void* ESmallObjectAllocator<Pool>::AllocFromAnyClass(u32 size, u32 alignment)
{
    if (size == 0 || size > 64 || mDestroyed)
        return nullptr;
    // A size of 20 starts at class 2 (24 bytes); with an alignment of 16 that class, aligned to 8,
    // is passed over and class 3 (32 bytes) is tried.
    for (u32 k = (size - 1) / 8; k < kClasses; ++k) {
        Pool* pool = PoolAt(k);
        if (pool->GetNaturalAlignment() < alignment || !pool->HasFree())
            continue;
        if (void* block = pool->Alloc())
            return block;
    }
    return nullptr;
}

template <class Pool>
int ESmallObjectAllocator<Pool>::Check()
{
    if (mDestroyed)
        return 1;
    int ok = 1;
    for (u32 k = 0; k < kClasses; ++k)
        if (!PoolAt(k)->Check())
            ok = 0;
    return ok;
}

template class ESmallObjectAllocator<ELockedPool>;
template class ESmallObjectAllocator<EPool>;

// ---- EBlockList ----------------------------------------------------------------------------------------

EBlockList::~EBlockList() { EHeap::GetMainHeap()->Free(mMemory); }

bool EBlockList::Init(u32 blockSize, u32 count)
{
    u64 total = u64(blockSize) * count;
    // A list that has memory refuses a second Init, which would lose the only pointer to the first
    // memory block.
    if (blockSize < kLinkBytes || total == 0 || total > 0xFFFFFFFFu || mMemory)
        return false;
    mMemory = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(u32(total), 32));
    if (!mMemory)
        return false;
    EAddr32 link = ToAddr32(mFirstFree);
    // Built from the last block back, so blocks are taken in rising address order, unlike EPool's:
    // three blocks of 16 bytes come at offsets 0, 16 and 32.
    for (u32 i = count; i-- > 0;) {
        u8* block = mMemory + size_t(i) * blockSize;
        std::memcpy(block, &link, 4);
        link = ToAddr32(block);
    }
    mFirstFree = mMemory;
    return true;
}

void* EBlockList::Take()
{
    u8* block = mFirstFree;
    if (!block)
        return nullptr;
    EAddr32 next;
    std::memcpy(&next, block, 4);
    mFirstFree = static_cast<u8*>(FromAddr32(next));
    return block;
}

// Overwrites the block's first four bytes with the link. The block is not checked, and giving it
// twice in a row links it to itself.
void EBlockList::Give(void* block)
{
    if (!block)
        return;
    EAddr32 link = ToAddr32(mFirstFree);
    std::memcpy(block, &link, 4);
    mFirstFree = static_cast<u8*>(block);
}
