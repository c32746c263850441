// The player's memory pools: direct blocks behind an 8-byte link header, small blocks carved from chunks and
// recycled through per-size free lists, the value pool's walk, and teardown handing every block back.
#include "JotMemoryPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "Jot.h"
#include "jot_test_host.h"

namespace jotmemorypool_test {

using jottest::Ledger;

// The fields are word indexes inside a free block: next link, recorded size, back link, as
// BackLinksAreKeptWhenAsked shows. All three may share word 0 here because the pools made with
// this layout ask for neither sizes nor back links.
constexpr JotPoolLinkLayout kPlainLinks = {0, 0, 0};
// Puts the recorded size of a free cell into the cell's header word, where a used cell has its
// in-use bit and type. The walk can therefore tell the two apart by that one word.
constexpr JotPoolLinkLayout kValueLinks = {kJotCellHeaderWord + 1, kJotCellHeaderWord, kJotCellHeaderWord + 2};

// The host block of the given size that was handed out last.
u8* LastHostBlockOfSize(u32 size)
{
    // Stays null when no live block has the size. The tests ask right after Create, before an
    // Alloc can add a second block of the same size.
    u8* found = nullptr;
    for (const auto& [block, bytes] : Ledger().live)
        if (bytes == size)
            found = static_cast<u8*>(block);
    return found;
}

// Every test ends with the ledger check in TearDown, so each must destroy its pool before it
// returns.
class MemoryPool : public ::testing::Test {
protected:
    void SetUp() override { jottest::Install(); }
    void TearDown() override
    {
        // A block still listed here was taken from the host and not given back.
        EXPECT_TRUE(Ledger().live.empty());
        EXPECT_EQ(Ledger().wrongSizes, 0u);
        EXPECT_EQ(Ledger().unknownBlocks, 0u);
        jottest::Uninstall();
    }
};

TEST_F(MemoryPool, GeneralPoolServesEveryBlockDirectlyBehindAnEightByteHeader)
{
    // With 0 as second and third argument no size is carved from a chunk, so even 20 bytes go to
    // the host on their own.
    JotMemoryPool* pool = JotMemoryPool::Create(16, 0, 0, kPlainLinks, kJotPoolValuePool);
    // Leaves out what Create itself requested, so that the next line counts the one request of
    // Alloc.
    const size_t before = Ledger().allocSizes.size();
    u8* block = static_cast<u8*>(pool->Alloc(20));
    ASSERT_EQ(Ledger().allocSizes.size(), before + 1);
    EXPECT_EQ(Ledger().allocSizes.back(), 28u);
    ASSERT_EQ(Ledger().live.count(block - 8), 1u);
    EXPECT_EQ(pool->LiveBlocks(), 1u);

    // Free answers 0 for a block that went back to the host and 1 for one kept on a free list, as
    // the size-class test shows. The size passed must be the one allocated: the pool adds the 8
    // header bytes to it and hands 28 to the host.
    EXPECT_EQ(pool->Free(block, 20), 0);
    ASSERT_FALSE(Ledger().freeSizedSizes.empty());
    EXPECT_EQ(Ledger().freeSizedSizes.back(), 28u);
    EXPECT_EQ(Ledger().live.count(block - 8), 0u);
    EXPECT_EQ(pool->LiveBlocks(), 0u);
    pool->Destroy(true);
}

// New blocks are linked in at the head, so the order is 3, 2, 1, 0. Freeing 1, then 3, then 0
// unlinks from the middle, the front and the end, and leaves block 2.
TEST_F(MemoryPool, DirectBlocksUnlinkFromAnyPlaceOfTheList)
{
    JotMemoryPool* pool = JotMemoryPool::Create(16, 0, 0, kPlainLinks, 0);
    std::vector<void*> blocks;
    for (u32 i = 0; i < 4; ++i)
        blocks.push_back(pool->Alloc(40 + i));
    pool->Free(blocks[1], 41);   // middle
    pool->Free(blocks[3], 43);   // the head
    pool->Free(blocks[0], 40);   // the tail
    EXPECT_EQ(pool->LiveBlocks(), 1u);
    pool->Destroy(true);         // the one left still goes back
}

// A request of 4 bytes is raised to 16. The chunk's first 12 bytes are its own header, so blocks
// start at chunk + 12, and a block of 0 bytes does not move that position: both calls give the
// same address.
TEST_F(MemoryPool, SizeZeroComesFromTheFirstChunkWithoutUsingIt)
{
    JotMemoryPool* pool = JotMemoryPool::Create(4, 0, 0, kPlainLinks, 0);   // asks for 16 at least
    u8* chunk = LastHostBlockOfSize(16);
    ASSERT_NE(chunk, nullptr);
    const size_t before = Ledger().allocSizes.size();
    EXPECT_EQ(pool->Alloc(0), chunk + 12);
    EXPECT_EQ(pool->Alloc(0), chunk + 12);
    EXPECT_EQ(Ledger().allocSizes.size(), before);
    pool->Destroy(true);
}

TEST_F(MemoryPool, SmallBlocksAreCarvedFromTheFirstChunkAndReusedBySizeClass)
{
    JotMemoryPool* pool = JotMemoryPool::Create(256, 256, 64, kPlainLinks, 0);
    u8* chunk = LastHostBlockOfSize(256);
    ASSERT_NE(chunk, nullptr);
    u8* first = static_cast<u8*>(pool->Alloc(5));
    EXPECT_EQ(first, chunk + 12);
    EXPECT_EQ(pool->Alloc(5), chunk + 20);   // 5 bytes took 8
    // Sizes 6 and 8 round up to the same 8-byte class as 5, so each takes back the block just
    // freed. Freeing with 5 is right in the second round as well, since any size of the class
    // names the same list.
    for (u32 size : {6u, 8u}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(pool->Free(first, 5), 1);
        EXPECT_EQ(pool->FreeListBlocks(), 1u);
        EXPECT_EQ(pool->Alloc(size), first);
        EXPECT_EQ(pool->FreeListBlocks(), 0u);
    }
    pool->Destroy(true);   // also the blocks never freed
}

TEST_F(MemoryPool, AChunkRequestedWith1024BytesHolds1009Bytes)
{
    struct Case {
        u32  size;
        bool fits;
    };
    // By plain arithmetic 1012 bytes and the 12-byte header would fill 1024 exactly, yet the
    // chunk's capacity is 1009. So 1008 fits with one byte left, and 1012 makes the pool ask the
    // host again.
    for (const Case c : {Case{1008, true}, Case{1012, false}}) {
        SCOPED_TRACE(c.size);
        JotMemoryPool* pool = JotMemoryPool::Create(1024, 2048, 1024, kPlainLinks, 0);
        u8* chunk = LastHostBlockOfSize(1024);
        const size_t before = Ledger().allocSizes.size();
        void* block = pool->Alloc(c.size);
        EXPECT_EQ(block == chunk + 12, c.fits);
        EXPECT_EQ(Ledger().allocSizes.size(), before + (c.fits ? 0u : 1u));
        if (c.fits) {   // what is left is one byte: a block of 0 bytes still fits behind it
            EXPECT_EQ(pool->Alloc(0), chunk + 12 + 1008);
        }
        pool->Destroy(true);
    }
}

TEST_F(MemoryPool, BackLinksAreKeptWhenAsked)
{
    JotMemoryPool* pool = JotMemoryPool::Create(256, 256, 64, {0, 1, 2}, kJotPoolBackLinks | kJotPoolRecordSizes);
    // The links live in the freed block's own bytes, so three words need at least 12. Freeing a
    // and then b makes b the head, and the blocks stay readable because their chunk is still held.
    u32* a = static_cast<u32*>(pool->Alloc(12));
    u32* b = static_cast<u32*>(pool->Alloc(12));
    pool->Free(a, 12);
    pool->Free(b, 12);
    EXPECT_EQ(b[0], ToAddr32(a));        // next
    EXPECT_EQ(b[1], 12u);                // recorded size
    EXPECT_EQ(b[2], 0u);                 // the head has no back link
    EXPECT_EQ(a[2], ToAddr32(b));
    EXPECT_EQ(pool->Alloc(12), b);
    EXPECT_EQ(a[2], 0u);                 // the new head's back link is cleared
    pool->Destroy(true);
}

TEST_F(MemoryPool, DestroyReturnsEveryChunkAndDirectBlockAlsoThoseNeverFreed)
{
    JotMemoryPool* pool = JotMemoryPool::Create(64, 64, 32, kPlainLinks, 0);
    for (u32 i = 0; i < 20; ++i)
        pool->Alloc(i * 7);      // small ones fill several chunks, larger ones go direct
    // Makes sure Destroy has several host blocks to return, not just the first chunk. The sizes
    // run from 0 to 133 in steps of 7, on both sides of the limit of 32.
    EXPECT_GT(Ledger().live.size(), 5u);
    pool->Destroy(true);
    EXPECT_TRUE(Ledger().live.empty());
}

TEST_F(MemoryPool, WithoutFreeSizedEveryBlockGoesBackThroughFree)
{
    // Installs the host again, this time without its sized free, in place of the one from SetUp.
    jottest::Install(false);
    JotMemoryPool* pool = JotMemoryPool::Create(16, 0, 0, kPlainLinks, 0);
    void* kept = pool->Alloc(100);
    (void)kept;
    pool->Free(pool->Alloc(30), 30);
    pool->Destroy(true);
    EXPECT_EQ(Ledger().freesSized, 0u);
    // One free for each request ever made, so the block in `kept` is counted as well as the freed
    // one.
    EXPECT_EQ(Ledger().frees, Ledger().allocSizes.size());
}

// ---- The value pool's walk ----

void WriteHeader(void* cell, u32 type)
{
    // A test must write a type into each chunk cell before it walks the pool, since the walk finds
    // the next cell through the size that belongs to the type.
    static_cast<u32*>(cell)[kJotCellHeaderWord] = kJotCellInUse | type;
}

std::vector<void*> Walk(const JotValuePool* pool)
{
    std::vector<void*> cells;
    // The limit of 100 ends a walk that runs in circles; the comparison then fails instead of the
    // test hanging.
    for (void* c = pool->FirstCell(); c && cells.size() < 100; c = pool->NextCell(c))
        cells.push_back(c);
    return cells;
}

TEST_F(MemoryPool, ValueWalkOverDirectBlocksGoesFromTheNewestToTheOldestOnce)
{
    JotValuePool* pool = JotValuePool::Create(16, 0, 0, kValueLinks, kJotPoolRecordSizes | kJotPoolValuePool);
    EXPECT_EQ(pool->FirstCell(), nullptr);
    std::vector<void*> made;
    for (u32 i = 0; i < 4; ++i) {
        made.push_back(pool->Alloc(24));
        // Alloc sets the in-use bit itself, before any type has been written.
        EXPECT_NE(static_cast<u32*>(made.back())[kJotCellHeaderWord] & kJotCellInUse, 0u);
    }
    EXPECT_EQ(Walk(pool), (std::vector<void*>{made[3], made[2], made[1], made[0]}));
    pool->Free(made[2], 24);
    EXPECT_EQ(Walk(pool), (std::vector<void*>{made[3], made[1], made[0]}));
    pool->Destroy(true);
}

TEST_F(MemoryPool, ValueWalkVisitsChunkCellsInUseThenTheDirectBlocks)
{
    JotValuePool* pool = JotValuePool::Create(256, 256, 64, kValueLinks, kJotPoolRecordSizes | kJotPoolValuePool);
    std::vector<void*> small;
    for (u32 i = 0; i < 3; ++i) {
        small.push_back(pool->Alloc(16));
        WriteHeader(small.back(), 6);   // a number's cell: 16 bytes by the cell-size table
    }
    // 100 bytes are above the limit of 64, so this cell is a direct block and comes after the
    // chunk cells, although a walk over direct blocks alone goes newest first.
    void* large = pool->Alloc(100);
    WriteHeader(large, 29);
    EXPECT_EQ(Walk(pool), (std::vector<void*>{small[0], small[1], small[2], large}));

    pool->Free(small[1], 16);   // a free cell records its size with the in-use bit clear
    // The recorded 16 tells the walk how far to step over the free cell; without it small[2] could
    // not be reached.
    EXPECT_EQ(static_cast<u32*>(small[1])[kJotCellHeaderWord], 16u);
    EXPECT_EQ(Walk(pool), (std::vector<void*>{small[0], small[2], large}));
    // Now the chunk begins with two free cells, so FirstCell has to skip them rather than answer
    // the chunk's start.
    pool->Free(small[0], 16);
    EXPECT_EQ(Walk(pool), (std::vector<void*>{small[2], large}));
    pool->Destroy(true);
}

} // namespace jotmemorypool_test
