#include <gtest/gtest.h>

#include <cstring>

#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "sdk_os.h"
#include "sdk_test.h"

using namespace heaptest;

namespace pool_test {

u32 TotalBytes(const u32 counts[8])
{
    u32 total = 0;
    for (u32 k = 0; k < 8; ++k)
        total += counts[k] * 8 * (k + 1);
    return total;
}

template <class Allocator>
u32 ServingPool(Allocator& allocator, const void* p)
{
    auto* pool = allocator.FindPool(p);
    return pool ? pool->GetBlockSize() : 0;
}

EAddr32 LinkOf(const void* block)
{
    EAddr32 a;
    std::memcpy(&a, static_cast<const u8*>(block) + 4, 4);
    return a;
}


// The SmallObjectAllocator cases run only in a process of their own (SOLO): its allocators take their pools from
// MainHeap's once-a-process memory and check how they are laid out.
TEST(SmallObjectAllocator, TheTwoTablesTotal1216000And1185664Bytes)
{
    EXPECT_EQ(TotalBytes(kMainSmallObjectCounts), 1216000u);
    EXPECT_EQ(TotalBytes(kJotSmallObjectCounts), 1185664u);
    GiveMainHeap();
    EHeap::InitSmallObjectAllocator();
    EHeap::InitJotSmallObjectAllocator();
    EXPECT_EQ(gSmallObjectAllocator->GetMemoryEnd() - gSmallObjectAllocator->GetMemoryStart(), 1216000u);
    EXPECT_EQ(gJotSmallObjectAllocator->GetMemoryEnd() - gJotSmallObjectAllocator->GetMemoryStart(), 1185664u);
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(FromAddr32(gSmallObjectAllocator->GetMemoryStart())),
              EHeap::GetMainHeap());
    EAddr32 before = gSmallObjectAllocator->GetMemoryStart();
    EHeap::InitSmallObjectAllocator();                     // a second set-up keeps the pools
    EXPECT_EQ(gSmallObjectAllocator->GetMemoryStart(), before);
}

TEST(SmallObjectAllocator, PoolsAreLaidOutLargestAlignmentFirst)
{
    GiveMainHeap();
    EMainSmallObjectAllocator allocator;
    allocator.Init(kMainSmallObjectCounts);
    const u32 order[8] = {64, 32, 48, 16, 8, 24, 40, 56};
    const u32 alignment[8] = {64, 32, 16, 16, 8, 8, 8, 8};
    EAddr32 at = allocator.GetMemoryStart();
    EXPECT_EQ(at % 64, 0u);
    for (u32 i = 0; i < 8; ++i) {
        ELockedPool& pool = allocator.GetPool(order[i] / 8 - 1);
        EXPECT_EQ(pool.GetMemoryAddress(), at) << order[i];
        EXPECT_EQ(pool.GetNaturalAlignment(), alignment[i]) << order[i];
        EXPECT_EQ(pool.GetBlockSize(), order[i]);
        at += pool.GetBlockCount() * pool.GetBlockSize();
    }
    EXPECT_EQ(at, allocator.GetMemoryEnd());
}

TEST(SmallObjectAllocator, RequestsGoToTheFirstClassThatFitsAndIsAlignedEnough)
{
    GiveMainHeap();
    EMainSmallObjectAllocator allocator;
    allocator.Init(kMainSmallObjectCounts);
    struct Case { u32 size; u32 alignment; u32 pool; } cases[] = {
        {1, 8, 8}, {8, 8, 8}, {9, 8, 16}, {64, 8, 64}, {48, 32, 64}, {48, 16, 48}, {17, 16, 32}, {24, 16, 32},
        {40, 8, 40}, {56, 8, 56}, {8, 64, 64}, {65, 8, 0}, {0, 8, 0},
    };
    for (const Case& c : cases) {
        void* p = allocator.Alloc(c.size, c.alignment);
        EXPECT_EQ(p != nullptr, c.pool != 0) << c.size << "/" << c.alignment;
        if (p) {
            EXPECT_EQ(ServingPool(allocator, p), c.pool) << c.size << "/" << c.alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        }
    }
}

TEST(SmallObjectAllocator, AnExhaustedClassPassesItsRequestsToTheNextOne)
{
    GiveMainHeap();
    EJotSmallObjectAllocator allocator;                    // its 8-byte pool has only 8 blocks
    allocator.Init(kJotSmallObjectCounts);
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(ServingPool(allocator, allocator.Alloc(8, 8)), 8u);
    void* spill = allocator.Alloc(8, 8);
    EXPECT_EQ(ServingPool(allocator, spill), 16u);
    allocator.GetPool(1).Free(spill);
}

TEST(SmallObjectAllocator, FindPoolSelectsThePoolOfEveryByteAndNothingOutside)
{
    GiveMainHeap();
    EMainSmallObjectAllocator allocator;
    allocator.Init(kMainSmallObjectCounts);
    u8* start = static_cast<u8*>(FromAddr32(allocator.GetMemoryStart()));
    u8* end = static_cast<u8*>(FromAddr32(allocator.GetMemoryEnd()));
    EXPECT_EQ(allocator.FindPool(start), &allocator.GetPool(7));
    EXPECT_EQ(allocator.FindPool(end), nullptr);
    EXPECT_EQ(allocator.FindPool(start - 1), nullptr);
    int onStack = 0;
    EXPECT_EQ(allocator.FindPool(&onStack), nullptr);
    for (u32 k = 0; k < 8; ++k) {
        ELockedPool& pool = allocator.GetPool(k);
        u8* first = static_cast<u8*>(pool.GetMemory());
        u8* last = first + pool.GetBlockCount() * pool.GetBlockSize() - 1;
        EXPECT_EQ(allocator.FindPool(first), &pool) << pool.GetBlockSize();
        EXPECT_EQ(allocator.FindPool(last), &pool) << pool.GetBlockSize();
    }
}

TEST(SmallObjectAllocator, WithoutMainHeapMemoryTheAllocatorStaysEmpty)
{
    EMainSmallObjectAllocator allocator;
    allocator.Init(kMainSmallObjectCounts);
    EXPECT_EQ(allocator.GetMemoryStart(), 0u);
    EXPECT_EQ(allocator.Alloc(8, 8), nullptr);
    EXPECT_EQ(allocator.Check(), 1);
}

TEST(Pool, AFreshPoolHandsOutItsLastBlockFirstAndTagsEveryBlock)
{
    GiveMainHeap();
    u8* memory = static_cast<u8*>(EMemalign(64, 64));
    EPool pool("test", memory, 16, 4);
    EXPECT_EQ(pool.GetNaturalAlignment(), 16u);
    EXPECT_EQ(std::memcmp(memory, "EERF", 4), 0);
    EXPECT_EQ(LinkOf(memory + 16), ToAddr32(memory));       // each free block links to the one below
    EXPECT_EQ(LinkOf(memory), 0u);

    u8* a = static_cast<u8*>(pool.Alloc());
    u8* b = static_cast<u8*>(pool.Alloc());
    EXPECT_EQ(a, memory + 48);
    EXPECT_EQ(b, memory + 32);
    EXPECT_EQ(std::memcmp(a, "DESU", 4), 0);
    pool.Free(a);
    EXPECT_EQ(std::memcmp(a, "EERF", 4), 0);
    EXPECT_EQ(LinkOf(a), ToAddr32(memory + 16));
    EXPECT_EQ(pool.Alloc(), a);
    pool.Alloc();
    pool.Alloc();
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Free(nullptr);
    EXPECT_EQ(pool.Check(), 1);
}

// Frees in a row push each block in front of the last one; every free block links to the block handed out
// after it, also once the list's first blocks have been taken again.
TEST(Pool, BlocksFreedInARowAreHandedOutLastFreedFirstAndLinkToTheNext)
{
    GiveMainHeap();
    u8* memory = static_cast<u8*>(EMemalign(64, 64));
    EPool pool("test", memory, 16, 4);
    for (int i = 0; i < 4; ++i)
        pool.Alloc();
    u8* const blocks[3] = {memory + 32, memory, memory + 48};
    EAddr32 next = 0;
    for (u8* block : blocks) {
        pool.Free(block);
        EXPECT_EQ(std::memcmp(block, "EERF", 4), 0);
        EXPECT_EQ(LinkOf(block), next);
        next = ToAddr32(block);
    }
    EXPECT_EQ(pool.Check(), 1);
    EXPECT_EQ(pool.Alloc(), memory + 48);
    EXPECT_EQ(pool.Alloc(), memory);
    pool.Free(memory);                                      // the list now starts at the first freed block
    EXPECT_EQ(LinkOf(memory), ToAddr32(memory + 32));
    EXPECT_EQ(pool.Check(), 1);
    EXPECT_EQ(pool.Alloc(), memory);
    EXPECT_EQ(pool.Alloc(), memory + 32);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST(Pool, AnyZeroArgumentLeavesAnEmptyPool)
{
    GiveMainHeap();
    void* memory = EMalloc(64);
    EPool noMemory("a", nullptr, 16, 4);
    EPool noSize("b", memory, 0, 4);
    EPool noCount("c", memory, 16, 0);
    for (EPool* pool : {&noMemory, &noSize, &noCount}) {
        EXPECT_EQ(pool->Alloc(), nullptr);
        EXPECT_EQ(pool->GetMemoryAddress(), 0u);
    }
}

TEST(Pool, CheckReportsAFreeListThatLeavesThePoolOrLoops)
{
    GiveMainHeap();
    u8* memory = static_cast<u8*>(EMalloc(64));
    LogCapture log;
    EPool pool("test", memory, 16, 4);
    EXPECT_EQ(pool.Check(), 1);
    EAddr32 outside = ToAddr32(memory + 64);
    std::memcpy(memory + 4, &outside, 4);                  // the lowest free block now points past the pool
    EXPECT_EQ(pool.Check(), 0);
    EXPECT_TRUE(log.Contains("EPool::Check"));

    EPool twice("twice", memory, 16, 4);
    void* block = twice.Alloc();
    twice.Free(block);
    twice.Free(block);                                      // not detected here...
    EXPECT_EQ(twice.Check(), 0);                            // ...but the looping list is
}

// A locked pool serves and takes back with interrupts disabled around each step, and leaves them as it found
// them: on, or off (as in an interrupt handler or a thread's own critical section).
TEST(Pool, LockedPoolsServeAndTakeBackWithInterruptsAsTheyWere)
{
    GiveMainHeap();
    u8* memory = static_cast<u8*>(EMalloc(40));
    ELockedPool pool("locked", memory, 8, 5);
    for (const BOOL level : {TRUE, FALSE}) {
        const BOOL before = OSDisableInterrupts();
        OSRestoreInterrupts(level);
        void* a = pool.Alloc();
        EXPECT_EQ(a, memory + 32);
        pool.Free(a);
        EXPECT_EQ(pool.Alloc(), a);
        pool.Free(a);
        const BOOL now = OSDisableInterrupts();
        EXPECT_EQ(now, level) << "interrupts as they were";
        OSRestoreInterrupts(before);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Check(), 1);
}

// A thread holding the CPU with no interrupt waiting runs a locked pool's steps without disabling interrupts;
// an interrupt handler does not hold the CPU as a thread and takes the full path. Both serve the same pool.
TEST(Pool, ALockedPoolServesInsideAnInterruptHandlerAndOnTheThreadBetween)
{
    GiveMainHeap();
    ASSERT_TRUE(SubIsVirtualClock());
    static u8*         memory;
    static ELockedPool* pool;
    static void*       fromHandler[2];
    memory = static_cast<u8*>(EMalloc(40));
    ELockedPool locked("locked", memory, 8, 5);
    pool = &locked;
    void* first = locked.Alloc();
    EXPECT_EQ(first, memory + 32);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarm(&alarm, 1, [](OSAlarm*, OSContext*) {
        fromHandler[0] = pool->Alloc();
        fromHandler[1] = pool->Alloc();
        pool->Free(fromHandler[0]);
    });
    SubAdvanceTime(2);
    EXPECT_EQ(fromHandler[0], memory + 24);
    EXPECT_EQ(fromHandler[1], memory + 16);
    EXPECT_EQ(locked.Alloc(), memory + 24) << "the block the handler gave back";
    locked.Free(first);
    EXPECT_EQ(locked.Alloc(), first);
    EXPECT_EQ(locked.Check(), 1);
    const BOOL level = OSDisableInterrupts();
    EXPECT_EQ(level, TRUE) << "the handler left the thread's interrupts on";
    OSRestoreInterrupts(level);
}

TEST(BlockList, LinksItsBlocksInAddressOrderAndTakesBackInFront)
{
    GiveMainHeap();
    EBlockList list;
    list.Init(104, 3);
    u8* memory = static_cast<u8*>(list.GetMemory());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 32, 0u);
    EXPECT_EQ(list.Take(), memory);
    EXPECT_EQ(list.Take(), memory + 104);
    list.Give(memory);
    EXPECT_EQ(list.Take(), memory);
    EXPECT_EQ(list.Take(), memory + 208);
    EXPECT_EQ(list.Take(), nullptr);

    EBlockList none;
    none.Init(104, 0);
    EXPECT_EQ(none.Take(), nullptr);
}

// A free block holds the pool's tag and link (8 bytes): a pool of shorter blocks would write them into the
// next block, and the last block's past its memory (its free list then loops). Such a pool is refused when
// it is made and hands out nothing; from 8 bytes up the pool is made and every block is tagged inside its
// own bytes.
TEST(Pool, BlocksShorterThanTheTagAndLinkAreRefusedAtCreation)
{
    GiveMainHeap();
    constexpr u32 kCount = 4;
    constexpr u8  kGuard = 0xA5;
    for (u32 blockSize = 0; blockSize <= 12; ++blockSize) {
        const u32 poolBytes = blockSize * kCount;
        u8* memory = static_cast<u8*>(EMalloc(poolBytes + 16));
        ASSERT_NE(memory, nullptr);
        std::memset(memory, kGuard, poolBytes + 16);
        ELockedPool locked("locked", memory, blockSize, kCount);   // the constructor takes the same path
        EPool pool;
        const bool made = pool.Init(memory, blockSize, kCount);
        const bool fits = blockSize >= EPool::kLinkBytes;
        EXPECT_EQ(made, fits) << "block size " << blockSize;
        EXPECT_EQ(pool.GetMemoryAddress() != 0, fits) << "block size " << blockSize;
        EXPECT_EQ(locked.GetMemoryAddress() != 0, fits) << "block size " << blockSize;
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(memory[poolBytes + i], kGuard) << "block size " << blockSize << ": byte " << i << " past the pool";
        u32 handedOut = 0;
        for (void* block = pool.Alloc(); block && handedOut <= kCount; block = pool.Alloc()) {
            EXPECT_TRUE(pool.Contains(block)) << "block size " << blockSize;
            ++handedOut;
        }
        EXPECT_EQ(handedOut, fits ? kCount : 0u) << "block size " << blockSize;
        EXPECT_EQ(locked.Alloc() != nullptr, fits) << "block size " << blockSize;
        EFree(memory);
    }
}

TEST(Pool, APoolThatWouldRunPastTheAddressRangeIsRefused)
{
    GiveMainHeap();
    void* memory = EMalloc(64);
    EPool pool;
    EXPECT_FALSE(pool.Init(memory, 0x10000000u, 0x10));
    EXPECT_EQ(pool.GetMemoryAddress(), 0u);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EFree(memory);
}

// A block list links its free blocks through their first word (4 bytes): shorter blocks are refused.
TEST(BlockList, BlocksShorterThanTheLinkAreRefused)
{
    GiveMainHeap();
    for (u32 blockSize = 0; blockSize <= 8; ++blockSize) {
        EBlockList list;
        const bool fits = blockSize >= EBlockList::kLinkBytes;
        EXPECT_EQ(list.Init(blockSize, 3), fits) << "block size " << blockSize;
        EXPECT_EQ(list.GetMemory() != nullptr, fits) << "block size " << blockSize;
        u32 taken = 0;
        while (taken <= 3 && list.Take())
            ++taken;
        EXPECT_EQ(taken, fits ? 3u : 0u) << "block size " << blockSize;
    }
}

} // namespace pool_test
