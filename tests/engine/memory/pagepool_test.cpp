// The page pool: how pages are carved, the size limit of paged blocks, and releasing.
#include <gtest/gtest.h>

#include <vector>

#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "memory/e_pagepool.h"

using namespace heaptest;

namespace pagepool_test {

u32 FreeCount(const EPagePool& pool)
{
    u32 n = 0;
    for (void* b = pool.GetFreeList(); b; b = EPagePool::NextOf(b))
        ++n;
    return n;
}

void* LastFree(const EPagePool& pool)
{
    void* last = nullptr;
    for (void* b = pool.GetFreeList(); b; b = EPagePool::NextOf(b))
        last = b;
    return last;
}

TEST(PagePool, Block24Gives170BlocksAPageHandedOutFromTheLowest)
{
    GiveMainHeap();
    EPagePool pool;
    pool.SetBlockSize(24);
    u8* first = static_cast<u8*>(pool.AllocPage());
    ASSERT_NE(first, nullptr);
    u8* page = static_cast<u8*>(pool.GetPages());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 32, 0u);
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(page), EHeap::GetMainHeap());
    EXPECT_EQ(first, page + 16);
    EXPECT_EQ(FreeCount(pool), 169u);
    EXPECT_EQ(pool.GetFreeList(), page + 40) << "the head";
    EXPECT_EQ(LastFree(pool), page + 4072) << "the tail";
    EXPECT_EQ(EPagePool::NextOf(page), nullptr) << "the only page";

    // Blocks come off the list upwards and go back on top; a dry list means a second page at the head.
    EXPECT_EQ(pool.PopFree(), page + 40);
    EXPECT_EQ(pool.PopFree(), page + 64);
    pool.PushFree(first);
    EXPECT_EQ(pool.PopFree(), first);
    while (pool.PopFree()) {
    }
    u8* second = static_cast<u8*>(pool.AllocPage());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(pool.GetPages(), page);
    EXPECT_EQ(EPagePool::NextOf(pool.GetPages()), page);
    EXPECT_EQ(second, static_cast<u8*>(pool.GetPages()) + 16);
}

TEST(PagePool, BlockSizesAroundThePagedLimit)
{
    GiveMainHeap();
    struct Case {
        s32  asked;
        s32  blockSize;
        u32  freeAfterFirst;   // blocks of the page left on the list
        bool paged;
    } cases[] = {
        {0, 8, 510, true},        // the smallest block holds a pointer: 4088 / 8 = 511 a page
        {4, 8, 510, true},
        {2044, 2044, 1, true},    // two a page
        {2045, 2045, 0, false},   // straight from the heap
    };
    for (const Case& c : cases) {
        EPagePool pool(c.asked);
        EXPECT_EQ(pool.GetBlockSize(), c.blockSize) << c.asked;
        void* block = pool.AllocPage();
        ASSERT_NE(block, nullptr) << c.asked;
        EXPECT_EQ(FreeCount(pool), c.freeAfterFirst) << c.asked;
        EXPECT_EQ(pool.GetPages() != nullptr, c.paged) << c.asked;
        if (c.paged) {
            EXPECT_EQ(block, static_cast<u8*>(pool.GetPages()) + 4096 - (c.freeAfterFirst + 1) * c.blockSize);
        } else {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            EXPECT_NE(pool.AllocPage(), block) << "every call is a heap block of its own";
            pool.PushFree(block);
        }
    }
}

TEST(PagePool, BlocksHoldAPointerWhateverTheirAlignment)
{
    GiveMainHeap();
    EPagePool pool(12);    // blocks on 4-byte boundaries only
    std::vector<void*> taken{pool.AllocPage()};
    while (void* b = pool.PopFree())
        taken.push_back(b);
    EXPECT_EQ(taken.size(), 340u);
    for (void* b : taken)
        pool.PushFree(b);
    EXPECT_EQ(FreeCount(pool), 340u);
}

// Runs only in a process of its own (SOLO): it needs MainHeap without memory, as a process starts.
TEST(PagePool, AFailedPageAllocationChangesNothing)
{
    // MainHeap has no memory in this process.
    EPagePool pool(24);
    EXPECT_EQ(pool.AllocPage(), nullptr);
    EXPECT_EQ(pool.GetFreeList(), nullptr);
    EXPECT_EQ(pool.GetPages(), nullptr);
    EPagePool large(4000);
    EXPECT_EQ(large.AllocPage(), nullptr);
    EXPECT_EQ(large.GetFreeList(), nullptr);
    EPagePool unset;
    EXPECT_EQ(unset.AllocPage(), nullptr) << "no block size, nothing to carve";
}

// Free bytes of MainHeap once its pending small frees are merged.
u32 FreeBytes()
{
    EHeap* heap = EHeap::GetMainHeap();
    heap->Consolidate();
    return TakeCensus(heap).freeBytes;
}

TEST(PagePool, ReleaseAllGivesPagesOrFreeLargeBlocksBack)
{
    GiveMainHeap();
    const u32 before = FreeBytes();

    EPagePool paged(24);
    paged.AllocPage();
    while (paged.PopFree()) {
    }
    paged.AllocPage();
    EXPECT_GE(before - FreeBytes(), 2 * 4096u);
    paged.ReleaseAll();
    EXPECT_EQ(FreeBytes(), before) << "blocks in use go with their pages";
    EXPECT_EQ(paged.GetPages(), nullptr);
    EXPECT_EQ(paged.GetFreeList(), nullptr);

    void* held = nullptr;
    u32 oneBlock = 0;
    {
        EPagePool large(3000);
        held = large.AllocPage();
        oneBlock = before - FreeBytes();
        large.PushFree(large.AllocPage());
        large.PushFree(large.AllocPage());
        EXPECT_GE(before - FreeBytes(), 3 * 3000u);
    }
    EXPECT_EQ(before - FreeBytes(), oneBlock) << "the block still in use is the user's";
    EHeap::GetMainHeap()->Free(held);
    EXPECT_EQ(FreeBytes(), before);
}

} // namespace pagepool_test
