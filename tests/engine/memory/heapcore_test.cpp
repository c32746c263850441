#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "memory/e_heapcore.h"
#include "sdk_memory.h"
#include "sdk_os.h"

using namespace heaptest;

namespace heapcore_test {

u8* ChunkOf(void* p) { return static_cast<u8*>(p) - 8; }
u32 SizeWord(void* chunk) { u32 w; std::memcpy(&w, static_cast<u8*>(chunk) + 4, 4); return w; }

class HeapCore : public ::testing::Test {
protected:
    static constexpr u32 kSize = 256 * 1024;

    void SetUp() override
    {
        core = MakeCore();
        core->SetOption(EHeapCore::kOptionGrowth, 0);
        memory = TakeCaseArena(kSize);
        ASSERT_EQ(core->AddSegment(memory, kSize), 1);
    }

    u8* Malloc(u32 n) { return static_cast<u8*>(core->Malloc(n)); }

    EHeapCore* core = nullptr;
    u8*        memory = nullptr;
};


TEST_F(HeapCore, RequestsBecomeChunksOfTheRequestPlusElevenRoundedDownToEight)
{
    struct Case { u32 request; u32 chunk; } cases[] = {
        {0, 16}, {1, 16}, {12, 16}, {13, 24}, {20, 24}, {21, 32}, {64, 72}, {100, 104}, {500, 504}, {501, 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EHeapCore::ChunkSizeOf(c.request), c.chunk) << c.request;
        u8* a = Malloc(c.request);
        u8* b = Malloc(1);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(u32(b - a), c.chunk) << c.request;          // consecutive chunks split from the top
        EXPECT_EQ(core->UsableSize(a), c.chunk - 4) << c.request;
    }
    EXPECT_EQ(core->Check(3), 0);
}

TEST(HeapCoreBins, ChunkSizesMapToSmallAndLargeBins)
{
    struct Case { u32 size; u32 bin; } cases[] = {
        {16, 2}, {504, 63}, {512, 64}, {2047, 87}, {2048, 88}, {2111, 88}, {2112, 95}, {10240, 111},
        {10752, 112}, {45056, 120}, {163840, 124}, {786432, 126}, {0x1000000, 126},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EHeapCore::BinIndexOf(c.size), c.bin) << c.size;
}

TEST_F(HeapCore, AFreed64ByteBlockWaitsInItsFastBinAndIsReusedUnchanged)
{
    u8* a = Malloc(64);
    u8* b = Malloc(200);
    Malloc(16);
    core->Free(a);
    EXPECT_EQ(core->WhereIs(ChunkOf(a)), 1);
    EXPECT_EQ(SizeWord(ChunkOf(a)) & 4, 4u);               // a fast chunk carries the internal bit
    EXPECT_EQ(Malloc(64), a);
    EXPECT_EQ(SizeWord(ChunkOf(a)) & 4, 0u);

    // A large request merges pending fast chunks with their free neighbours first.
    core->Free(a);
    core->Free(b);
    EXPECT_EQ(core->Check(2), 0);
    Malloc(600);
    EXPECT_NE(core->WhereIs(ChunkOf(a)), 1);
    EXPECT_EQ(core->FindChunk(b), ChunkOf(a));
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, WithFastBinsOffASmallBlockIsMergedAtOnce)
{
    ASSERT_EQ(core->SetOption(EHeapCore::kOptionFastBins, 0), 1);
    u8* a = Malloc(200);
    u8* b = Malloc(64);
    Malloc(16);
    core->Free(a);
    core->Free(b);
    EXPECT_EQ(core->FindChunk(b), ChunkOf(a));
    EXPECT_EQ(core->WhereIs(ChunkOf(a)), 2);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, FastLimitOptionStaysInsideTheTenFastBins)
{
    EXPECT_EQ(core->SetOption(EHeapCore::kOptionFastLimit, 81), 0);
    ASSERT_EQ(core->SetOption(EHeapCore::kOptionFastLimit, 80), 1);
    u8* big = Malloc(80);                                  // chunk 88: the last fast bin
    Malloc(16);
    core->Free(big);
    EXPECT_EQ(core->WhereIs(ChunkOf(big)), 1);

    ASSERT_EQ(core->SetOption(EHeapCore::kOptionFastLimit, 0), 1);   // no chunk is that small
    u8* small = Malloc(1);
    Malloc(16);
    core->Free(small);
    EXPECT_NE(core->WhereIs(ChunkOf(small)), 1);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, A504ByteChunkUsesItsSmallBinAnd512TheFirstLargeBin)
{
    u8* small = Malloc(493);                               // chunk 504
    Malloc(16);
    u8* large = Malloc(501);                               // chunk 512
    Malloc(16);
    core->Free(small);
    core->Free(large);
    Malloc(1000);                                          // sorts the unsorted bin, served by the top
    EXPECT_EQ(core->WhereIs(ChunkOf(small)), 2);
    EXPECT_EQ(core->WhereIs(ChunkOf(large)), 2);
    EXPECT_EQ(Malloc(493), small);
    EXPECT_EQ(Malloc(501), large);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, FreeingNextToTheTopMergesIntoItAndFreedNeighboursBecomeOneChunk)
{
    u8* a = Malloc(200);
    u8* b = Malloc(200);
    Malloc(200);
    u8* c = Malloc(200);
    core->Free(c);
    EXPECT_EQ(core->WhereIs(ChunkOf(c)), 3);               // the top now begins where c began
    core->Free(a);
    core->Free(b);
    Census s = TakeCensus(core);
    EXPECT_EQ(s.inUse, 1u);
    EXPECT_EQ(s.free, 2u);                                 // a and b as one chunk, and the top
    EXPECT_EQ(core->FindChunk(b), ChunkOf(a));
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, FreeingEverythingLeavesOneTopChunkOverTheWholeSegment)
{
    std::vector<u8*> blocks;
    for (u32 i = 0; i < 50; ++i)
        blocks.push_back(Malloc(100 + i * 37));
    u8* last = blocks.back();
    core->Free(last);
    EXPECT_EQ(core->WhereIs(ChunkOf(last)), 3);
    blocks.pop_back();
    for (size_t i = 0; i < blocks.size(); i += 2)
        core->Free(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2)
        core->Free(blocks[i]);
    core->Consolidate();
    Census c = TakeCensus(core);
    EXPECT_EQ(c.inUse, 0u);
    EXPECT_EQ(c.free, 1u);
    EXPECT_EQ(c.freeBytes, kSize - 40 - 16);
    EXPECT_EQ(core->WhereIs(memory + 40), 3);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, TheHighWaterMarkKeepsThePeakThroughFreesAndReuse)
{
    u32 start = core->GetHighWater();
    EXPECT_LT(start, 64u) << "only the segment's own records before the first block";
    u8* a = Malloc(1000);
    u8* b = Malloc(3000);
    u8* c = Malloc(16);
    u32 peak = core->GetHighWater();
    EXPECT_EQ(peak, start + 1008 + 3008 + 24);   // the three chunks
    core->Free(b);                       // a hole below the top: still counted
    EXPECT_EQ(core->GetHighWater(), peak);
    EXPECT_EQ(Malloc(2000), b);          // reused from the hole: no new peak
    EXPECT_EQ(core->GetHighWater(), peak);
    core->Free(a);
    core->Free(b);
    core->Free(c);                       // everything merges back into the top
    EXPECT_EQ(core->GetHighWater(), peak);
    Malloc(8000);
    EXPECT_EQ(core->GetHighWater(), start + 8008) << "a larger block from the merged top raises the mark";
}

TEST_F(HeapCore, MemalignPutsTheAddressPlusOffsetOnTheAlignment)
{
    struct Case { u32 size; u32 alignment; u32 offset; u32 aligned; u32 effectiveOffset; } cases[] = {
        {100, 64, 0, 64, 0}, {100, 64, 8, 64, 8}, {1000, 256, 0, 256, 0}, {24, 4096, 0, 4096, 0},
        {40, 48, 0, 64, 0}, {8, 4, 4, 16, 8}, {3000, 32, 24, 32, 24}, {1, 16, 0, 16, 0},
    };
    std::vector<u8*> blocks;
    for (const Case& c : cases) {
        u8* p = static_cast<u8*>(core->Memalign(c.size, c.alignment, c.offset));
        ASSERT_NE(p, nullptr) << c.size << "/" << c.alignment;
        EXPECT_EQ((reinterpret_cast<uintptr_t>(p) + c.effectiveOffset) % c.aligned, 0u)
            << c.size << "/" << c.alignment << "+" << c.offset;
        EXPECT_GE(core->UsableSize(p), c.size);
        std::memset(p, 0xC3, c.size);
        EXPECT_EQ(core->Check(3), 0) << c.size << "/" << c.alignment;
        blocks.push_back(p);
    }
    for (u8* p : blocks)
        core->Free(p);
    core->Consolidate();
    EXPECT_EQ(TakeCensus(core).inUse, 0u);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, ReallocKeepsTheAddressWhereItCanAndMovesTheDataOtherwise)
{
    u8* a = Malloc(400);
    for (u32 i = 0; i < 400; ++i)
        a[i] = u8(i);
    EXPECT_EQ(core->Realloc(a, 100), a);                   // shrink
    EXPECT_EQ(core->UsableSize(a), 100u);
    for (u32 i = 0; i < 100; ++i)
        ASSERT_EQ(a[i], u8(i));

    u8* b = Malloc(400);
    u8* c = Malloc(400);
    Malloc(400);
    core->Free(c);
    EXPECT_EQ(core->Realloc(b, 700), b);                   // into the free neighbour

    u8* d = Malloc(3000);                                  // larger than anything free: from the top
    EXPECT_EQ(core->WhereIs(ChunkOf(d) + core->UsableSize(d) + 4), 3);
    EXPECT_EQ(core->Realloc(d, 5000), d);                  // into the top

    u8* e = Malloc(1200);
    Malloc(1200);
    std::memset(e, 0x77, 1200);
    u8* moved = static_cast<u8*>(core->Realloc(e, 2000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, e);
    for (u32 i = 0; i < 1200; ++i)
        ASSERT_EQ(moved[i], 0x77);
    EXPECT_EQ(core->IsBlock(e, 1), 0);

    EXPECT_EQ(core->Realloc(moved, 0x100000), nullptr);   // no room: the block stays as it was
    EXPECT_EQ(moved[1199], 0x77);
    EXPECT_EQ(core->IsBlock(moved, 1), 1);

    EXPECT_EQ(core->Realloc(moved, 0), moved);             // shrinks to 16 bytes, not freed
    EXPECT_EQ(core->UsableSize(moved), 12u);
    EXPECT_NE(core->Realloc(nullptr, 10), nullptr);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, CallocZeroesTheUsableBlockAndRefusesOverflowingProducts)
{
    u8* dirty = Malloc(200);
    std::memset(dirty, 0xAA, 200);
    Malloc(16);
    core->Free(dirty);
    u8* z = static_cast<u8*>(core->Calloc(10, 20));
    ASSERT_EQ(z, dirty);
    for (u32 i = 0; i < core->UsableSize(z); ++i)
        ASSERT_EQ(z[i], 0) << i;
    EXPECT_EQ(core->Calloc(0x10000, 0x10001), nullptr);
}

// ---- Purge callback ----------------------------------------------------------------------------------


struct PurgeRecord {
    int        calls = 0;
    EHeapCore* heap = nullptr;
    u32        size = 0;
    u32        sizePlus64 = 0;
    u32        argument = 0;
    s32        lockCountInside = -1;
    void*      toFree = nullptr;
};
PurgeRecord gPurge;

int AnswerAlwaysOne(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument)
{
    ++gPurge.calls;
    gPurge.heap = heap;
    gPurge.size = size;
    gPurge.sizePlus64 = sizePlus64;
    gPurge.argument = argument;
    return 1;
}

int FreeTheHeldBlock(EHeapCore* heap, u32, u32, u32)
{
    ++gPurge.calls;
    gPurge.lockCountInside = heap->GetMutex()->count;
    if (!gPurge.toFree)
        return 0;
    heap->Free(gPurge.toFree);
    gPurge.toFree = nullptr;
    return 1;
}


TEST_F(HeapCore, APurgeCallbackThatAlwaysAnswersOneRunsExactly255Times)
{
    gPurge = {};
    core->SetPurgeCallback(AnswerAlwaysOne, 7);
    EXPECT_EQ(core->Malloc(1u << 20), nullptr);
    EXPECT_EQ(gPurge.calls, 255);
    EXPECT_EQ(gPurge.heap, core);
    EXPECT_EQ(gPurge.size, 1u << 20);
    EXPECT_EQ(gPurge.sizePlus64, (1u << 20) + 64);
    EXPECT_EQ(gPurge.argument, 7u);

    gPurge = {};
    core->SetOption(EHeapCore::kOptionPurgeLimit, 4);
    EXPECT_EQ(core->Malloc(1u << 20), nullptr);
    EXPECT_EQ(gPurge.calls, 3);
}

TEST_F(HeapCore, ThePurgeCallbackRunsWithTheLockFullyReleasedAndTheRequestIsRetried)
{
    gPurge = {};
    gPurge.toFree = Malloc(200000);
    core->SetPurgeCallback(FreeTheHeldBlock, 0);
    OSMutex* lock = core->GetMutex();
    OSLockMutex(lock);
    OSLockMutex(lock);
    void* p = core->Malloc(150000);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(gPurge.calls, 1);
    EXPECT_EQ(gPurge.lockCountInside, 0);
    EXPECT_EQ(lock->count, 2);
    EXPECT_EQ(lock->thread, OSGetCurrentThread());
    OSUnlockMutex(lock);
    OSUnlockMutex(lock);

    // A callback that frees nothing ends the request at once.
    gPurge.calls = 0;
    EXPECT_EQ(core->Malloc(200000), nullptr);
    EXPECT_EQ(gPurge.calls, 1);
}


OSSemaphore gGo;
void*       gOtherBlock;
bool        gOtherDone;
bool        gOtherDoneInsideCallback;

void* AllocateWhenSignalled(void* arg)
{
    OSWaitSemaphore(&gGo);
    gOtherBlock = static_cast<EHeapCore*>(arg)->Malloc(64);
    gOtherDone = true;
    return nullptr;
}

int LetTheOtherThreadRun(EHeapCore*, u32, u32, u32)
{
    OSSignalSemaphore(&gGo);                               // the more urgent thread runs before this returns
    gOtherDoneInsideCallback = gOtherDone;
    return 0;
}


TEST_F(HeapCore, AnotherThreadUsesTheHeapWhileThePurgeCallbackRuns)
{
    static OSThread thread;
    static u8 stack[64 * 1024];
    OSInitSemaphore(&gGo, 0);
    ASSERT_TRUE(OSCreateThread(&thread, AllocateWhenSignalled, core, stack + sizeof(stack), sizeof(stack), 10, 0));
    OSResumeThread(&thread);                               // it runs at once and waits for the signal
    core->SetPurgeCallback(LetTheOtherThreadRun, 0);
    EXPECT_EQ(core->Malloc(1u << 20), nullptr);
    EXPECT_TRUE(gOtherDoneInsideCallback);
    EXPECT_NE(gOtherBlock, nullptr);
    EXPECT_EQ(core->Check(3), 0);
}

// ---- Segments ----------------------------------------------------------------------------------------


struct ReleaseRecord {
    int        calls = 0;
    EHeapCore* heap = nullptr;
    void*      segment = nullptr;
    u32        size = 0;
    u32        argument = 0;
};
ReleaseRecord gRelease;

void* RecordRelease(EHeapCore* heap, void* segment, u32 size, u32 argument)
{
    ++gRelease.calls;
    gRelease.heap = heap;
    gRelease.segment = segment;
    gRelease.size = size;
    gRelease.argument = argument;
    return nullptr;
}


TEST_F(HeapCore, AddSegmentRefusesRegionsTooSmallForAChunk)
{
    u8* more = TakeCaseArena(0x10000);
    static u8 hostBuffer[8192];
    struct Case { u8* start; u32 size; int result; } cases[] = {
        {more, 63, 0},
        {more, 64, 0},                                     // cut down to a page: nothing left
        {hostBuffer, sizeof(hostBuffer), 0},               // not console memory
        {more, 4096, 1},
        {more + 0x2001, 8192, 1},                          // an odd start: first chunk still 8-aligned
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->AddSegment(c.start, c.size), c.result) << c.size;
    EXPECT_EQ(core->FindSegment(more + 100), more);
    u8* p = Malloc(5000);                                  // only the first segment can hold it
    EXPECT_EQ(core->FindSegment(p), memory);
    EXPECT_EQ(core->Check(3), 0);
}

TEST_F(HeapCore, ReleaseLeavesSegmentsWithoutReleaseCallbacksUntouched)
{
    u8* p = Malloc(1000);
    std::memset(p, 0x5A, 1000);
    std::vector<u8> before(memory, memory + kSize);
    core->Release();
    EXPECT_EQ(std::memcmp(before.data(), memory, kSize), 0);
    EXPECT_EQ(core->FindSegment(p), nullptr);
    EXPECT_FALSE(core->IsLockingOn());
}

TEST_F(HeapCore, ReleaseHandsReleasableSegmentsToTheirCallback)
{
    gRelease = {};
    u8* extra = TakeCaseArena(0x8000);
    ASSERT_EQ(core->AddSegment(extra, 0x8000, 1, 0, RecordRelease, 42), 1);
    core->Release();
    EXPECT_EQ(gRelease.calls, 1);
    EXPECT_EQ(gRelease.heap, core);
    EXPECT_EQ(gRelease.segment, extra);
    EXPECT_EQ(gRelease.size, 0x8000u);
    EXPECT_EQ(gRelease.argument, 42u);
}

TEST_F(HeapCore, AnEntirelyFreeReleasableSegmentGoesBackAndTheTopMoves)
{
    gRelease = {};
    u8* extra = TakeCaseArena(0x80000);
    ASSERT_EQ(core->AddSegment(extra, 0x80000, 1, 0, RecordRelease, 0), 1);
    u8* p = Malloc(300000);                                // only the new segment (the top) is that large
    EXPECT_EQ(core->FindSegment(p), extra);
    core->Free(p);
    EXPECT_EQ(gRelease.calls, 1);
    EXPECT_EQ(gRelease.segment, extra);
    EXPECT_EQ(core->FindSegment(extra + 100), nullptr);
    EXPECT_EQ(core->WhereIs(memory + 40), 3);              // the old segment's chunk is the top again
    EXPECT_NE(Malloc(1000), nullptr);
    EXPECT_EQ(core->Check(3), 0);

    // Without a release callback nothing is handed back.
    u8* kept = TakeCaseArena(0x80000);
    ASSERT_EQ(core->AddSegment(kept, 0x80000, 1, 0, nullptr, 0), 1);
    core->Free(Malloc(300000));
    EXPECT_EQ(core->FindSegment(kept + 100), kept);
    EXPECT_EQ(gRelease.calls, 1);
}

// The HeapCoreGrowth cases run only in a process of their own (SOLO): it gives MainHeap its only memory (3 MiB).
TEST(HeapCoreGrowth, ACoreWithoutACallbackGrowsFromMainHeapCutToThreeQuartersWhenShort)
{
    GiveMainHeap(3u << 20);                                // too little for the 4 MiB granularity
    EHeapCore* core = MakeCore();
    u8* p = static_cast<u8*>(core->Malloc(1000));
    ASSERT_NE(p, nullptr);
    void* segment = core->FindSegment(p);
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(segment), EHeap::GetMainHeap());
    EXPECT_LT(core->GetSegmentTotal(), 0x400000u);
    EXPECT_GE(core->GetSegmentTotal(), 0x100000u);

    EHeapCore* sized = MakeCore(2);                        // a region asked for by size alone
    EXPECT_EQ(sized->AddSegment(nullptr, 10000), 1);
    EXPECT_EQ(sized->GetSegmentTotal(), 12288u);
    EXPECT_EQ(sized->AddSegment(nullptr, 0), 0);

    EHeapCore* purged = MakeCore(1);                       // a purge callback replaces growth
    gPurge = {};
    purged->SetPurgeCallback(FreeTheHeldBlock, 0);
    EXPECT_EQ(purged->Malloc(1000), nullptr);
    EXPECT_EQ(gPurge.calls, 1);
}

// ---- Lookups, check, walker and dump ----------------------------------------------------------------

TEST_F(HeapCore, LookupsTellBlocksChunksAndWhereFreeChunksWait)
{
    u8* p = Malloc(100);
    Malloc(100);
    EXPECT_EQ(core->IsBlock(p, 1), 1);
    EXPECT_EQ(core->IsBlock(p + 1, 1), 0);
    EXPECT_EQ(core->IsBlock(p + 50, 0), 1);
    EXPECT_EQ(core->FindChunk(p + 50), ChunkOf(p));
    EXPECT_EQ(core->WhereIs(ChunkOf(p)), 0);
    int onStack = 0;
    EXPECT_EQ(core->FindChunk(&onStack), nullptr);
    EXPECT_EQ(core->FindSegment(&onStack), nullptr);
    core->Free(p);
    EXPECT_EQ(core->IsBlock(p, 1), 0);
    EXPECT_EQ(core->WhereIs(ChunkOf(p)), 2);
}

TEST_F(HeapCore, CheckCountsBrokenFootersLinksAndFastChunks)
{
    u8* a = Malloc(200);
    u8* b = Malloc(200);
    u8* f = Malloc(40);
    Malloc(16);
    core->Free(a);
    core->Free(f);
    EXPECT_EQ(core->Check(3), 0);

    u32* footer = reinterpret_cast<u32*>(ChunkOf(b));      // a's size repeated in b's first word
    *footer += 8;
    EXPECT_GT(core->Check(2), 0);
    *footer -= 8;
    EXPECT_EQ(core->Check(3), 0);

    u32* fastHead = reinterpret_cast<u32*>(ChunkOf(f) + 4);
    *fastHead &= ~4u;                                      // a fast chunk without its internal bit
    EXPECT_GT(core->Check(2), 0);
    EXPECT_EQ(core->Check(1), 0);                          // level 1 looks at the top only
    *fastHead |= 4u;
    EXPECT_EQ(core->CheckGuarded(3), 0);
}

TEST_F(HeapCore, WalksCountSegmentsAndChunksLiveOrAsASnapshot)
{
    u8* a = Malloc(100);
    Malloc(300);
    core->Free(a);
    Census c = TakeCensus(core);
    EXPECT_EQ(c.segments, 1u);
    EXPECT_EQ(c.inUse, 1u);
    EXPECT_EQ(c.free, 2u);

    // A snapshot without a buffer gets its record from the core, as an internal chunk.
    EHeapWalkRecord* snap = core->BeginWalk(nullptr, EHEAP_WALK_INUSE | EHEAP_WALK_FREE, 1, nullptr, 0);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->coreAllocated, 1u);
    EXPECT_EQ(std::memcmp(&snap->tag, "SNAP", 4), 0);
    EXPECT_EQ(snap->recordSize, 68u + 24u * (3u + 4u));
    u32 inUse = 0, free = 0;
    while (EHeapWalkItem* item = core->NextWalkItem(snap, 0))
        ++(item->kind == EHEAP_WALK_INUSE ? inUse : free);
    EXPECT_EQ(inUse + free, 4u);                           // the record's own chunk is in the snapshot
    EXPECT_EQ(TakeCensus(core).inUse, 2u);                 // the record's chunk
    core->EndWalk(snap);
    EXPECT_EQ(TakeCensus(core).inUse, 1u);

    EHeapWalkRecord foreign{};
    EXPECT_EQ(core->NextWalkItem(&foreign, 0), nullptr);
    EXPECT_EQ(core->BeginWalk(&foreign, EHEAP_WALK_FREE, 0, nullptr, 0), nullptr);
}


void CollectLine(const char* line, void* lines)
{
    static_cast<std::vector<std::string>*>(lines)->push_back(line);
}


TEST_F(HeapCore, ADumpLineShowsAddressSizeBytesAndPrintableText)
{
    u8* p = Malloc(5);                                     // chunk 16: 8 data bytes shown
    const u8 bytes[8] = {'A', 'B', '\'', '"', 0x01, 0x7F, 'z', ' '};
    std::memcpy(p, bytes, 8);
    std::vector<std::string> lines;
    core->Dump(CollectLine, &lines, nullptr, 0);
    ASSERT_EQ(lines.size(), 1u);                           // the walk record (internal) is not listed

    std::string data = "41 42 27 22 01 7f 7a 20\tAB....z ";
    data.resize(255, ' ');
    char head[64];
    std::snprintf(head, sizeof(head), "addr: 0x%08x\tsize: %10u (%8x)\tdata: ", ToAddr32(p), 8u, 8u);
    EXPECT_EQ(lines[0], std::string(head) + data + "\t");

    core->SetOption(EHeapCore::kOptionDumpInternal, 1);
    lines.clear();
    core->Dump(CollectLine, &lines, nullptr, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("attr: internal \t"), std::string::npos);
}

TEST_F(HeapCore, IndependentAllocationsCarveConsecutiveChunksFromOneBlock)
{
    u32 sizes[3] = {10, 100, 1000};
    void* given[3] = {};
    void** out = core->IndependentComalloc(3, sizes, given);
    ASSERT_EQ(out, given);
    EXPECT_EQ(static_cast<u8*>(given[1]) - static_cast<u8*>(given[0]), 16);
    EXPECT_EQ(static_cast<u8*>(given[2]) - static_cast<u8*>(given[1]), 104);
    EXPECT_GE(core->UsableSize(given[2]), 1000u);

    u8* dirty = Malloc(400);
    std::memset(dirty, 0xEE, 400);
    Malloc(16);
    core->Free(dirty);
    void** zeroed = core->IndependentCalloc(4, 50, nullptr);
    ASSERT_NE(zeroed, nullptr);
    for (u32 i = 0; i < 4; ++i) {
        if (i) {
            EXPECT_EQ(static_cast<u8*>(zeroed[i]) - static_cast<u8*>(zeroed[i - 1]), 56);
        }
        for (u32 k = 0; k < 50; ++k)
            ASSERT_EQ(static_cast<u8*>(zeroed[i])[k], 0);
    }
    EXPECT_EQ(reinterpret_cast<u8*>(zeroed), static_cast<u8*>(zeroed[3]) + 56);   // the array takes the end
    EXPECT_EQ(core->Check(3), 0);
    for (void* p : given)
        core->Free(p);
    for (u32 i = 0; i < 4; ++i)
        core->Free(zeroed[i]);
    core->Free(zeroed);
    EXPECT_EQ(core->Check(3), 0);
}

// A long random mix of operations against a record of what each block must still hold.
TEST_F(HeapCore, RandomOperationsKeepEveryBlockIntactAndTheHeapConsistent)
{
    struct Block { u8* p; u32 size; u8 fill; };
    std::vector<Block> live;
    std::mt19937 rng(12345);
    auto pick = [&](u32 lo, u32 hi) { return std::uniform_int_distribution<u32>(lo, hi)(rng); };
    auto sizeOf = [&]() { u32 k = pick(0, 9); return k < 5 ? pick(0, 80) : k < 8 ? pick(81, 700) : pick(701, 12000); };
    auto verify = [&](const Block& b) {
        for (u32 i = 0; i < b.size; ++i)
            if (b.p[i] != b.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 6000; ++step) {
        u32 op = pick(0, 9);
        if (op < 4 || live.empty()) {
            Block b{nullptr, sizeOf(), u8(pick(1, 255))};
            if (op == 0)
                b.p = static_cast<u8*>(core->Memalign(b.size, 1u << pick(3, 9), 8 * pick(0, 2)));
            else if (op == 1)
                b.p = static_cast<u8*>(core->Calloc(1, b.size));
            else
                b.p = Malloc(b.size);
            if (!b.p)
                continue;
            std::memset(b.p, b.fill, b.size);
            live.push_back(b);
        } else if (op < 8) {
            size_t i = pick(0, u32(live.size() - 1));
            ASSERT_TRUE(verify(live[i])) << "step " << step;
            core->Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        } else {
            size_t i = pick(0, u32(live.size() - 1));
            Block& b = live[i];
            u32 size = sizeOf();
            u8* q = static_cast<u8*>(core->Realloc(b.p, size));
            if (!q) {
                ASSERT_TRUE(verify(b));
                continue;
            }
            for (u32 k = 0; k < std::min(size, b.size); ++k)
                ASSERT_EQ(q[k], b.fill) << "step " << step;
            b.p = q;
            b.size = size;
            std::memset(q, b.fill, size);
        }
        if (step % 200 == 0) {
            ASSERT_EQ(core->Check(3), 0) << "step " << step;
        }
    }
    for (const Block& b : live) {
        ASSERT_TRUE(verify(b));
        core->Free(b.p);
    }
    core->Consolidate();
    EXPECT_EQ(TakeCensus(core).inUse, 0u);
    EXPECT_EQ(core->Check(3), 0);
}

TEST(HeapCoreDeath, ACoreOutsideConsoleMemoryStopsTheProgram)
{
    EXPECT_EXIT(
        {
            alignas(8) static u8 hostStorage[sizeof(EHeapCore)];
            new (hostStorage) EHeapCore();
        },
        ::testing::ExitedWithCode(134), "not in console memory");
}

} // namespace heapcore_test
