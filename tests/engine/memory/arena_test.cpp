// Arenas and the frame arenas: chunk carving, separate blocks, alignment, reset, hand-over and the flip.
#include <gtest/gtest.h>

#include <cstdint>

#include "heap_test_support.h"
#include "memory/e_arena.h"

namespace arena_test {

using Arena = heaptest::WithMainHeap;
using FrameArenas = heaptest::WithMainHeap;

// Asks MainHeap about the address without reading through it, so it can be used on blocks already
// freed. It knows only MainHeap's blocks, which is where the arenas' memory comes from.
bool IsLive(void* p) { return EHeap::GetMainHeap()->IsBlock(p, 1) != 0; }

TEST_F(Arena, TheFirstAllocationOpensAChunkEvenForZeroBytes)
{
    EArena arena(4096);
    void* p = arena.Alloc(0, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    // The first allocation starts at the block's own address, with nothing of the arena's in front
    // of it.
    EXPECT_EQ(arena.GetBlock(0), p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << "chunks are 32-byte aligned";
    EXPECT_EQ(arena.GetOffset(), 0u);
}

TEST_F(Arena, AllocationsEndStrictlyBelowTheChunkEndOrOpenANewChunk)
{
    struct Case {
        const char* what;
        u32         first;      // carved from a fresh chunk
        u32         second;
        u32         alignment;
        bool        newChunk;
    } cases[] = {
        {"4000 + 95 fits", 4000, 95, 1, false},
        {"4000 + 96 would end exactly at 4096", 4000, 96, 1, true},
        {"4000 + 100", 4000, 100, 1, true},
        {"alignment pushes past the end", 4001, 88, 32, true},   // 4032 + 88; unaligned 4089 would fit
        {"alignment rounds up inside the chunk", 10, 20, 16, false},
    };
    for (const Case& c : cases) {
        EArena arena(4096);
        // With alignment 1 in a fresh arena, the first allocation is also the start of the chunk,
        // which the offsets below are measured from.
        u8* chunk = static_cast<u8*>(arena.Alloc(c.first, 1));
        ASSERT_NE(chunk, nullptr) << c.what;
        u8* p = static_cast<u8*>(arena.Alloc(c.second, c.alignment));
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(arena.GetBlockCount(), c.newChunk ? 2u : 1u) << c.what;
        if (c.newChunk) {
            EXPECT_EQ(arena.GetBlock(1), p) << c.what << ": the new chunk is last and starts the allocation";
            EXPECT_EQ(arena.GetOffset(), c.second) << c.what;
        } else {
            // Rounds up to the next multiple of a power of two: 10 with alignment 16 gives (10 +
            // 15) & ~15 = 16, so the 20 bytes end at offset 36.
            const u32 aligned = (c.first + c.alignment - 1) & ~(c.alignment - 1);
            EXPECT_EQ(p, chunk + aligned) << c.what;
            EXPECT_EQ(arena.GetOffset(), aligned + c.second) << c.what;
        }
    }
}

TEST_F(Arena, LargeRequestsAndWideAlignmentsGetBlocksOfTheirOwnAtTheFront)
{
    EArena arena(4096);
    void* small = arena.Alloc(16, 8);
    // A request as large as the chunk can never end strictly below its end, so it gets its own
    // block.
    void* whole = arena.Alloc(4096, 4);
    // Only 8 bytes, but chunks promise no more than 32-byte alignment, so 64 also needs its own
    // block.
    void* wide = arena.Alloc(8, 64);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    ASSERT_EQ(arena.GetBlockCount(), 3u);
    // Each separate block goes in at the front, so the latest one comes first.
    EXPECT_EQ(arena.GetBlock(0), wide);
    EXPECT_EQ(arena.GetBlock(1), whole);
    EXPECT_EQ(arena.GetBlock(2), small) << "the current chunk stays last";
    u8* next = static_cast<u8*>(arena.Alloc(16, 8));
    EXPECT_EQ(next, static_cast<u8*>(small) + 16) << "carving goes on in the chunk";
}

TEST_F(Arena, AnAlignmentThatIsNotAPowerOfTwoIsRefused)
{
    EArena arena(4096);
    // 48 and 96 are multiples of 16 but not powers of two, so the usual mask would round wrongly.
    for (u32 alignment : {0u, 3u, 12u, 48u, 96u}) {
        EXPECT_EQ(arena.Alloc(16, alignment), nullptr) << alignment;
        // 8192 exceeds the chunk size, so the path for separate blocks has to refuse too.
        EXPECT_EQ(arena.Alloc(8192, alignment), nullptr) << alignment;
    }
    // A refused request must not leave an opened chunk behind.
    EXPECT_EQ(arena.GetBlockCount(), 0u);
}

TEST_F(Arena, ResetFreesEveryBlockAndDetachLeavesOneToTheCaller)
{
    EArena arena(4096);
    void* chunk = arena.Alloc(100, 4);
    void* big = arena.Alloc(10000, 4);
    void* kept = arena.Alloc(5000, 4);
    // Takes the block off the arena's list without freeing it, so the count falls from three to
    // two.
    arena.Detach(kept);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    arena.Reset();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_FALSE(IsLive(chunk));
    EXPECT_FALSE(IsLive(big));
    EXPECT_TRUE(IsLive(kept)) << "a detached block is the caller's";
    EHeap::GetMainHeap()->Free(kept);
    // An empty arena's offset is twice its chunk size, 2 * 4096, so no request can seem to fit a
    // chunk that is gone.
    EXPECT_EQ(arena.GetOffset(), 8192u) << "the next allocation opens a chunk";
}

TEST_F(Arena, DetachingTheCurrentChunkMakesTheNextAllocationOpenAnother)
{
    EArena arena(4096);
    void* chunk = arena.Alloc(100, 4);
    // The chunk being carved is given away here, so the fill state has to go with it; otherwise
    // the next request would land at its byte 100.
    arena.Detach(chunk);
    void* p = arena.Alloc(100, 4);
    EXPECT_NE(p, static_cast<u8*>(chunk) + 100) << "nothing is carved from a chunk the arena gave away";
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EHeap::GetMainHeap()->Free(chunk);
}

TEST_F(Arena, TakeFromMovesTheBlocksAndTheFillState)
{
    EArena from(1024);
    EArena to(4096);
    void* old = to.Alloc(10, 4);
    u8* chunk = static_cast<u8*>(from.Alloc(100, 4));
    void* big = from.Alloc(2000, 4);
    to.TakeFrom(from);
    EXPECT_FALSE(IsLive(old)) << "the destination was reset first";
    EXPECT_EQ(from.GetBlockCount(), 0u);
    EXPECT_EQ(from.GetOffset(), 2048u);
    // The chunk size moves along with the blocks, because the offset taken over only makes sense
    // against a 1024-byte chunk.
    EXPECT_EQ(to.GetChunkSize(), 1024u);
    ASSERT_EQ(to.GetBlockCount(), 2u);
    EXPECT_EQ(to.Alloc(10, 4), chunk + 100) << "carving goes on where the other arena stopped";
    // The emptied source no longer owns anything, so resetting it must not free what was moved.
    from.Reset();
    EXPECT_TRUE(IsLive(big)) << "the blocks live as long as the destination";
    to.Reset();
    EXPECT_FALSE(IsLive(big));
}

TEST_F(FrameArenas, MemoryOfFrameNIsFreedByTheFlipOfFrameNPlusTwo)
{
    EFrameArenas arenas;
    arenas.Flip();                       // frame N begins
    void* p = arenas.Alloc(64, 8);
    ASSERT_NE(p, nullptr);
    arenas.Flip();                       // frame N + 1
    EXPECT_TRUE(IsLive(p));
    void* q = arenas.Alloc(64, 8);
    EXPECT_NE(q, static_cast<u8*>(p) + 64) << "the other arena serves frame N + 1";
    // Comes back to the arena that served frame N and resets it; q, in the other arena, lives one
    // frame more.
    arenas.Flip();                       // frame N + 2
    EXPECT_FALSE(IsLive(p));
    EXPECT_TRUE(IsLive(q));
    // Frees what is still held without waiting for further flips.
    arenas.Shutdown();
    EXPECT_FALSE(IsLive(q));
}

TEST(FrameArenasRegistry, TheFrameArenasAreTheSubsystemOfPriorityTwo)
{
    bool found = false;
    for (s32 i = 0; i < ESubsystem::GetCount(); ++i)
        if (ESubsystem::GetEntry(i) == &gFrameArenas) {
            // The entry is found by address, so its place in the registry does not matter; the
            // flag makes the case fail if it is not registered at all.
            found = true;
            EXPECT_EQ(ESubsystem::GetEntryPriority(i), 2);
        }
    EXPECT_TRUE(found);
}

} // namespace arena_test
