#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_critical.h"

using namespace heaptest;

namespace heap_test {

// The address of a block as a plain number, to ask about the block after it was handed to operator delete.
void* Address(const void* p)
{
    volatile uintptr_t number = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<void*>(number);
}

typedef EHeap* (*Accessor)();

struct HeapRow {
    Accessor    get;
    const char* name;
    Accessor    first;
    Accessor    second;
};

const HeapRow kTable[] = {
    {EHeap::GetRootHeap,      "RootHeap",      nullptr,                  nullptr},
    {EHeap::GetMainHeap,      "MainHeap",      EHeap::GetRootHeap,       nullptr},
    {EHeap::GetResourceHeap,  "ResourceHeap",  EHeap::GetMainHeap,       nullptr},
    {EHeap::GetVMHeap,        "VMHeap",        EHeap::GetMainHeap,       nullptr},
    {EHeap::GetDebugHeap,     "DebugHeap",     nullptr,                  nullptr},
    {EHeap::GetCUIHeap,       "CUIHeap",       EHeap::GetMainHeap,       nullptr},
    {EHeap::GetAudioHeap,     "AudioHeap",     EHeap::GetResourceHeap,   EHeap::GetShaderHeap},
    {EHeap::GetShaderHeap,    "ShaderHeap",    EHeap::GetResourceHeap,   EHeap::GetTextureHeap},
    {EHeap::GetTextureHeap,   "TextureHeap",   EHeap::GetResourceHeap,   EHeap::GetAnimationHeap},
    {EHeap::GetAnimationHeap, "AnimationHeap", EHeap::GetResourceHeap,   EHeap::GetModelHeap},
    {EHeap::GetModelHeap,     "ModelHeap",     EHeap::GetResourceHeap,   EHeap::GetFlashesHeap},
    {EHeap::GetFlashesHeap,   "FlashesHeap",   EHeap::GetResourceHeap,   nullptr},
    {EHeap::GetJotHeap,       "JotHeap",       EHeap::GetFlashesHeap,    nullptr},
};

// MainHeap and RootHeap with memory, and the main small-object pools. The heaps are the process's and never
// give memory back: each is given its memory once, however many cases ask.
void SetUpHeaps()
{
    GiveMainHeap();
    GiveHeap(EHeap::GetRootHeap(), 409600);
    EHeap::InitSmallObjectAllocator();
}

// Gives `heap` at least `size` bytes in all, once a process (GiveHeap).
void GiveMemory(EHeap* heap, u32 size)
{
    GiveHeap(heap, size);
    ASSERT_GE(heap->GetSegmentTotal(), size) << heap->GetName();
}

u32 PoolClassOf(const void* p)
{
    ELockedPool* pool = gSmallObjectAllocator->FindPool(p);
    return pool ? pool->GetBlockSize() : 0;
}


// Runs only in a process of its own (SOLO): it checks the heaps as their first construction leaves them.
TEST(NamedHeaps, EachAccessorBuildsItsHeapWithItsNameAndFallbacksInConsoleMemory)
{
    for (const HeapRow& row : kTable) {
        EHeap* heap = row.get();
        EXPECT_STREQ(heap->GetName(), row.name);
        EXPECT_EQ(heap->GetFirstFallback(), row.first ? row.first() : nullptr) << row.name;
        EXPECT_EQ(heap->GetSecondFallback(), row.second ? row.second() : nullptr) << row.name;
        EXPECT_EQ(row.get(), heap) << row.name;
        EAddr32 at = ToAddr32(heap);
        EXPECT_GE(at, 0x8D000000u);
        EXPECT_LT(at, 0x8D100000u);
        EXPECT_FALSE(heap->HasSegments()) << row.name;
    }
}

TEST(NamedHeaps, ZeroBytesAndEveryDebugHeapRequestGiveNull)
{
    SetUpHeaps();
    for (const HeapRow& row : kTable)
        EXPECT_EQ(row.get()->Alloc(0, 0), nullptr) << row.name;
    EHeap* debug = EHeap::GetDebugHeap();
    EXPECT_EQ(debug->Alloc(8), nullptr);
    EXPECT_EQ(debug->Alloc(1000), nullptr);
    EXPECT_EQ(debug->AllocAligned(24, 16), nullptr);
    EXPECT_EQ(debug->AllocZeroed(4, 4), nullptr);
    EXPECT_EQ(EHeap::GetMainHeap()->AllocAligned(0, 16), nullptr);
}

TEST(NamedHeaps, AddMemoryWithoutARegionSucceedsAndChangesNothing)
{
    EHeap* heap = EHeap::GetAudioHeap();
    const u32 total = heap->GetSegmentTotal();   // what earlier cases of the process gave it
    EXPECT_EQ(heap->AddMemory(nullptr, 16384), 1);
    EXPECT_EQ(heap->AddMemory(TakeCaseArena(16384), 0), 1);
    EXPECT_EQ(heap->GetSegmentTotal(), total);
    u8* region = TakeArena(16384);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(heap->AddMemory(region, 16384), 1);
    EXPECT_EQ(heap->GetSegmentTotal(), total + 16384u);
}

TEST(NamedHeaps, CheckPassesAHeapWithoutMemoryAtOnceAndFindsCorruptionOtherwise)
{
    EHeap* heap = EHeap::GetModelHeap();
    // Earlier cases of the process may have given the heap memory: a fresh run of this program (a death test
    // re-runs this case alone) shows the heap without any.
    EXPECT_EXIT(
        {
            EHeap* fresh = EHeap::GetModelHeap();
            std::fprintf(stderr, "segments %d check %d\n", int(fresh->HasSegments()), fresh->Check(3));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "segments 0 check 1\n");
    GiveMemory(heap, 0x10000);
    u8* a = static_cast<u8*>(heap->Alloc(200));
    u8* b = static_cast<u8*>(heap->Alloc(200));
    heap->Free(a);
    EXPECT_EQ(heap->Check(3), 1);
    reinterpret_cast<u32*>(b - 8)[0] ^= 0x100;             // a's footer
    EXPECT_EQ(heap->Check(3), 0);
    reinterpret_cast<u32*>(b - 8)[0] ^= 0x100;             // mended, for the cases after this one
    EXPECT_EQ(heap->Check(3), 1);
    heap->Free(b);
}

TEST(NamedHeaps, TheEpochStartsAtZeroAndAdvancesByOne)
{
    // The epoch is the process's: it starts at zero in a fresh run of this program (a death test re-runs this
    // case alone) and advances by one from wherever earlier cases left it here.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "epoch %u\n", unsigned(EHeap::GetEpoch()));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "epoch 0\n");
    const u32 epoch = EHeap::GetEpoch();
    EXPECT_EQ(EHeap::AdvanceEpoch(), epoch + 1);
    EXPECT_EQ(EHeap::AdvanceEpoch(), epoch + 2);
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
}

// Runs only in a process of its own (SOLO): it counts the main small-object pools' blocks from their first
// set-up.
TEST(NamedHeaps, SmallRequestsComeFromTheirPoolThenTheNextLargerOnesThenTheHeap)
{
    SetUpHeaps();
    EHeap* texture = EHeap::GetTextureHeap();               // no memory of its own
    void* first = texture->Alloc(40);
    EXPECT_EQ(PoolClassOf(first), 40u);
    texture->Free(first);
    EXPECT_EQ(texture->Alloc(40), first);                   // a freed block is handed out again first

    u32 served[65] = {};
    void* last = nullptr;
    for (u32 i = 0; i < 4974 + 2000 + 675 + 3000; ++i) {
        last = texture->Alloc(40);
        ++served[PoolClassOf(last)];
    }
    EXPECT_EQ(served[40], 4974u);
    EXPECT_EQ(served[48], 2000u);
    EXPECT_EQ(served[56], 675u);
    EXPECT_EQ(served[64], 3000u);
    void* fromHeap = texture->Alloc(40);                    // every pool from 40 up is empty
    EXPECT_EQ(PoolClassOf(fromHeap), 0u);
    EXPECT_EQ(EHeap::FindAnyOwner(fromHeap), EHeap::GetMainHeap());
    EXPECT_EQ(PoolClassOf(texture->Alloc(8)), 8u);          // smaller classes still serve
}

TEST(NamedHeaps, AlignedRequestsRoundTheSizeAndUseOnlyPoolsAlignedEnough)
{
    SetUpHeaps();
    EHeap* main = EHeap::GetMainHeap();
    struct Case { u32 size; u32 alignment; u32 pool; } cases[] = {
        {24, 16, 32}, {24, 8, 24}, {24, 4, 24}, {48, 32, 64}, {8, 16, 16}, {40, 64, 64}, {65, 16, 0},
    };
    for (const Case& c : cases) {
        void* p = main->AllocAligned(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolClassOf(p), c.pool) << c.size << "/" << c.alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
    }
    void* big = main->AllocAligned(100, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 256, 0u);
    EXPECT_EQ(main->FindOwner(big), main);
}


std::vector<std::string> gPurges;

int RecordPurge(EHeapCore* heap, u32, u32, u32)
{
    gPurges.push_back(static_cast<EHeap*>(heap)->GetName());
    return 0;
}


TEST(NamedHeaps, AnExhaustedShaderHeapPurgesThenFollowsEveryFallbackPath)
{
    SetUpHeaps();
    for (const HeapRow& row : kTable)
        row.get()->SetPurgeCallback(RecordPurge, 0);
    gPurges.clear();
    EXPECT_EQ(EHeap::GetShaderHeap()->Alloc(16u << 20), nullptr);
    const std::vector<std::string> expected = {
        "ShaderHeap",
        "ResourceHeap", "MainHeap", "RootHeap",
        "TextureHeap", "ResourceHeap", "MainHeap", "RootHeap",
        "AnimationHeap", "ResourceHeap", "MainHeap", "RootHeap",
        "ModelHeap", "ResourceHeap", "MainHeap", "RootHeap",
        "FlashesHeap", "ResourceHeap", "MainHeap", "RootHeap",
    };
    EXPECT_EQ(gPurges, expected);

    GiveMemory(EHeap::GetResourceHeap(), 0x100000);
    gPurges.clear();
    void* p = EHeap::GetShaderHeap()->Alloc(1000);
    EXPECT_EQ(EHeap::FindAnyOwner(p), EHeap::GetResourceHeap());
    EXPECT_EQ(gPurges, std::vector<std::string>{"ShaderHeap"});
}

TEST(NamedHeaps, FreeFindsBlocksOfTheHeapAndItsFallbacksOnly)
{
    SetUpHeaps();
    EHeap* main = EHeap::GetMainHeap();
    EHeap* root = EHeap::GetRootHeap();
    EHeap* resource = EHeap::GetResourceHeap();
    GiveMemory(resource, 0x100000);
    void* r = root->Alloc(1000);
    void* m = main->Alloc(1000);
    void* x = resource->Alloc(1000);
    EXPECT_EQ(main->FindOwner(r), root);
    EXPECT_EQ(main->FindOwner(x), nullptr);
    EXPECT_EQ(resource->FindOwner(m), main);

    main->Free(x);                                          // not MainHeap's: ignored
    EXPECT_EQ(resource->IsBlock(x, 1), 1);
    main->Free(r);
    EXPECT_EQ(root->IsBlock(r, 1), 0);
    resource->Free(m);
    EXPECT_EQ(main->IsBlock(m, 1), 0);
    int onStack = 0;
    main->Free(&onStack);                                   // owned by nobody: ignored
    main->Free(nullptr);
}

TEST(NamedHeaps, AllocZeroedClearsPoolAndHeapBlocksAndRefusesOverflow)
{
    SetUpHeaps();
    EHeap* main = EHeap::GetMainHeap();
    u8* dirty = static_cast<u8*>(main->Alloc(40));
    std::memset(dirty, 0xFF, 40);
    main->Free(dirty);
    u8* z = static_cast<u8*>(main->AllocZeroed(5, 8));
    ASSERT_EQ(z, dirty);
    for (u32 i = 0; i < 40; ++i)
        ASSERT_EQ(z[i], 0);
    u8* big = static_cast<u8*>(main->AllocZeroed(10, 100));
    ASSERT_NE(big, nullptr);
    for (u32 i = 0; i < 1000; ++i)
        ASSERT_EQ(big[i], 0);
    EXPECT_EQ(main->AllocZeroed(0x10000, 0x10001), nullptr);
    EXPECT_EQ(main->AllocZeroed(0, 10), nullptr);
}

TEST(NamedHeaps, SmallObjectSetUpSwitchesFastBinsOffForResourceAndModelHeaps)
{
    SetUpHeaps();
    struct Case { EHeap* heap; bool fast; } cases[] = {
        {EHeap::GetResourceHeap(), false}, {EHeap::GetModelHeap(), false}, {EHeap::GetTextureHeap(), true},
    };
    for (const Case& c : cases) {
        GiveMemory(c.heap, 0x10000);
        void* p = c.heap->Malloc(40);                       // the core itself, past the pools
        c.heap->Malloc(40);
        c.heap->EHeapCore::Free(p);
        EXPECT_EQ(c.heap->WhereIs(static_cast<u8*>(p) - 8) == 1, c.fast) << c.heap->GetName();
    }
}

// Runs only in a process of its own (SOLO): it sets up the jot pools, which are built once a process, and counts
// their blocks from empty.
TEST(NamedHeaps, JotBlocksComeFromTheJotPoolsAndGoBackThroughJotFree)
{
    SetUpHeaps();
    EHeap::InitJotSmallObjectAllocator();
    EHeap* jot = EHeap::GetJotHeap();
    void* small = jot->JotAlloc(8);
    EXPECT_EQ(gJotSmallObjectAllocator->FindPool(small), &gJotSmallObjectAllocator->GetPool(0));
    EXPECT_EQ(gSmallObjectAllocator->FindPool(small), nullptr);
    jot->JotFree(small);
    EXPECT_EQ(jot->JotAlloc(8), small);
    EXPECT_EQ(jot->JotAlloc(0), nullptr);

    void* large = jot->JotAlloc(500);                       // JotHeap has no memory: its fallbacks serve
    EXPECT_EQ(EHeap::FindAnyOwner(large), EHeap::GetMainHeap());
    jot->JotFree(large);
    EXPECT_EQ(EHeap::GetMainHeap()->IsBlock(large, 1), 0);
    EXPECT_EQ(EHeap::CheckJotSmallObjectPools(), 1);
    EXPECT_EQ(EHeap::CheckSmallObjectPools(), 1);
}

// The CAllocation cases run only in a process of their own (SOLO): they check MainHeap and RootHeap as their
// first memory leaves them.
TEST(CAllocation, ReallocMovesPoolBlocksAndResizesOtherHeapsBlocksInTheirOwnHeap)
{
    SetUpHeaps();
    u8* small = static_cast<u8*>(EMalloc(40));
    ASSERT_EQ(PoolClassOf(small), 40u);
    for (u32 i = 0; i < 40; ++i)
        small[i] = u8(i + 1);
    u8* grown = static_cast<u8*>(ERealloc(small, 100));
    ASSERT_NE(grown, nullptr);
    for (u32 i = 0; i < 40; ++i)
        ASSERT_EQ(grown[i], u8(i + 1));
    EXPECT_EQ(EMalloc(40), small);                          // the pool block went back to its pool
    u8* shrunk = static_cast<u8*>(ERealloc(EMalloc(64), 16));
    EXPECT_EQ(PoolClassOf(shrunk), 16u);

    EHeap* resource = EHeap::GetResourceHeap();
    GiveMemory(resource, 0x100000);
    u8* r = static_cast<u8*>(resource->Alloc(1000));
    std::memset(r, 0x3C, 1000);
    u8* r2 = static_cast<u8*>(ERealloc(r, 5000));
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(EHeap::FindAnyOwner(r2), resource);
    for (u32 i = 0; i < 1000; ++i)
        ASSERT_EQ(r2[i], 0x3C);
    EXPECT_EQ(resource->Check(3), 1);

    void* fresh = ERealloc(nullptr, 200);
    EXPECT_EQ(EHeap::FindAnyOwner(fresh), EHeap::GetMainHeap());
    int onStack = 0;
    EXPECT_EQ(ERealloc(&onStack, 10), nullptr);
}

TEST(CAllocation, CallocMemalignAndTheRootFirstAllocation)
{
    SetUpHeaps();
    u8* z = static_cast<u8*>(ECalloc(30, 10));
    ASSERT_NE(z, nullptr);
    for (u32 i = 0; i < 300; ++i)
        ASSERT_EQ(z[i], 0);
    EXPECT_EQ(ECalloc(0x10000, 0x10000), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(EMemalign(256, 100)) % 256, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(EMalloc16(100)) % 16, 0u);

    void* fromRoot = EMallocRootThenMain(100000);
    EXPECT_EQ(EHeap::FindAnyOwner(fromRoot), EHeap::GetRootHeap());
    void* fromMain = EMallocRootThenMain(400000);           // more than RootHeap has left
    EXPECT_EQ(EHeap::FindAnyOwner(fromMain), EHeap::GetMainHeap());
    EFree(fromRoot);
    EXPECT_EQ(EHeap::GetRootHeap()->IsBlock(fromRoot, 1), 0);
}

// ---- operator new and delete -------------------------------------------------------------------------

// Runs only in a process of its own (SOLO): it needs MainHeap without memory, as a process starts.
TEST(OperatorNew, ServesFromTheHostUntilMainHeapHasMemoryThenFromMainHeap)
{
    int* before = new int(1);
    EXPECT_FALSE(SubIsConsoleMemory(before));
    SetUpHeaps();
    int* after = new int(2);
    EXPECT_TRUE(SubIsConsoleMemory(after));
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(after) != nullptr || EHeap::IsSmallObjectBlock(after), true);
    delete before;
    delete after;

    char* zero1 = new char[0];
    char* zero2 = new char[0];
    EXPECT_NE(zero1, nullptr);
    EXPECT_NE(zero1, zero2);
    delete[] zero1;
    delete[] zero2;

    struct alignas(64) Wide { u8 bytes[64]; };
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_TRUE(SubIsConsoleMemory(wide));
    delete wide;
}

TEST(OperatorNew, HostThreadsUseTheHostAndTheirFreesOfHeapBlocksAreDeferred)
{
    SetUpHeaps();
    struct Big { u8 bytes[200]; };
    Big* onHeap = new Big;                                 // a MainHeap chunk, past the pools
    void* address = Address(onHeap);
    ASSERT_EQ(EHeap::GetMainHeap()->IsBlock(address, 1), 1);
    bool hostMemory = false;
    std::thread host([&] {                                 // its state is deleted on the host thread too
        int* p = new int(3);
        hostMemory = !SubIsConsoleMemory(p);
        delete p;
        delete onHeap;                                     // no heap lock may be taken here
    });
    host.join();
    EXPECT_TRUE(hostMemory);
    EXPECT_EQ(EHeap::GetMainHeap()->IsBlock(address, 1), 1);
    delete new int(4);                                     // the next delete on an OS thread frees it
    EXPECT_EQ(EHeap::GetMainHeap()->IsBlock(address, 1), 0);
}

// How many blocks the pool has free, counted by taking them all; they go back in the order they were taken.
u32 FreeBlocks(ELockedPool& pool)
{
    std::vector<void*> taken;
    taken.reserve(pool.GetBlockCount());
    while (void* block = pool.Alloc())
        taken.push_back(block);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        pool.Free(*it);
    return u32(taken.size());
}

// The thread that holds the CPU quietly uses the pools without a lock, and a thread that may not (an
// interrupt waiting behind disabled interrupts) takes the locked way: both hand out the block freed last, and
// the waiting interrupt stays where it was.
TEST(OperatorNew, SmallBlocksComeFromTheirPoolWhetherTheCpuIsHeldQuietlyOrNot)
{
    SetUpHeaps();
    ASSERT_TRUE(SubIsVirtualClock());
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "held quietly" : "an interrupt waiting");
        static int delivered;
        delivered = 0;
        OSAlarm    alarm;
        OSCreateAlarm(&alarm);
        const BOOL level = OSDisableInterrupts();
        if (!quiet) {
            OSSetAlarm(&alarm, 1, [](OSAlarm*, OSContext*) { ++delivered; });
            SubAdvanceTime(2);
        }
        ASSERT_EQ(SubCpuHeldQuietly(), quiet);
        void* first = ::operator new(32);
        ASSERT_EQ(PoolClassOf(first), 32u);
        ::operator delete(first);
        void* again = ::operator new(25);
        EXPECT_EQ(again, first) << "the block freed last, from the size's own pool";
        ::operator delete(again);
        EXPECT_EQ(delivered, 0);
        OSRestoreInterrupts(level);
        EXPECT_EQ(delivered, quiet ? 0 : 1);
        EXPECT_EQ(gSmallObjectAllocator->GetPool(3).Check(), 1);
    }
}

// The pixel pipeline's workers, the real clock's watch and the window's event thread are host threads that are
// no OS threads. What they ask of operator new comes from the host, and the pool blocks they delete
// wait for an OS thread, so that they never touch a pool while the CPU's thread uses it without a lock.
TEST(OperatorNew, HostThreadsNeverTouchThePoolsWhileTheCpuThreadUsesThem)
{
    SetUpHeaps();
    ASSERT_TRUE(SubCpuHeldQuietly());
    constexpr int kThreads = 4, kHanded = 64, kRounds = 4000, kLive = 16;
    std::vector<std::thread> hosts;
    hosts.reserve(kThreads);                                  // a 32-byte block, held to the end
    ELockedPool& pool = gSmallObjectAllocator->GetPool(3);   // 32-byte blocks
    const u32    freeBefore = FreeBlocks(pool);
    std::vector<void*> handed[kThreads];
    for (auto& blocks : handed)
        for (int i = 0; i < kHanded; ++i) {
            blocks.push_back(::operator new(32));
            ASSERT_TRUE(pool.Contains(blocks.back()));
        }
    std::atomic<bool> go{false};
    std::atomic<int>  consoleBlocks{0};
    for (auto& blocks : handed)
        hosts.emplace_back([&go, &consoleBlocks, &blocks] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                void* own = ::operator new(32);
                if (SubIsConsoleMemory(own))
                    ++consoleBlocks;
                std::memset(own, 0xA5, 32);
                ::operator delete(own);
                if (round % (kRounds / kHanded) == 0 && !blocks.empty()) {
                    ::operator delete(blocks.back());
                    blocks.pop_back();
                }
            }
        });
    // The CPU's thread keeps a ring of live blocks, each filled with its own byte: a block handed out twice,
    // or written by another thread, shows in its bytes.
    void* live[kLive] = {};
    bool  intact = true;
    go.store(true);
    for (int round = 0; round < 10 * kRounds; ++round) {
        const int slot = round % kLive;
        if (u8* old = static_cast<u8*>(live[slot])) {
            for (int i = 0; i < 32; ++i)
                intact = intact && old[i] == u8(round - kLive);
            ::operator delete(old);
        }
        live[slot] = ::operator new(32);
        std::memset(live[slot], u8(round), 32);
    }
    for (std::thread& host : hosts)
        host.join();
    for (void* block : live)
        ::operator delete(block);
    EXPECT_TRUE(intact);
    EXPECT_EQ(consoleBlocks.load(), 0);
    for (const auto& blocks : handed)
        EXPECT_TRUE(blocks.empty());
    ::operator delete(::operator new(32));   // the OS thread's next call frees what the host threads queued
    EXPECT_EQ(pool.Check(), 1);
    EXPECT_EQ(FreeBlocks(pool), freeBefore);
}

// Runs only in a process of its own (SOLO): it gives MainHeap its only memory (2 MiB) and counts the first host
// fallbacks of the process.
TEST(OperatorNew, FallsBackToTheHostWhenMainHeapIsExhaustedLoggingOnce)
{
    GiveMainHeap(2u << 20);
    LogCapture log;
    EXPECT_EQ(EHeapHostFallbackCount(), 0u);
    char* a = new char[4u << 20];
    char* b = new char[4u << 20];
    EXPECT_FALSE(SubIsConsoleMemory(a));
    EXPECT_EQ(EHeapHostFallbackCount(), 2u);
    size_t first = log.Text().find("operator new");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.Text().find("operator new", first + 1), std::string::npos);
    delete[] a;
    delete[] b;
    EXPECT_EQ(EHeap::GetMainHeap()->Alloc(4u << 20), nullptr);   // the engine entry still answers null
}

TEST(OperatorNew, DeleteOfAnotherHeapsBlockFreesNothing)
{
    SetUpHeaps();
    EHeap* resource = EHeap::GetResourceHeap();
    GiveMemory(resource, 0x100000);
    void* p = resource->Alloc(1000);
    void* address = Address(p);
    LogCapture log;
    ::operator delete(p);
    EXPECT_EQ(resource->IsBlock(address, 1), 1);
#ifndef NDEBUG
    EXPECT_TRUE(log.Contains("operator delete"));
#else
    EXPECT_FALSE(log.Contains("operator delete"));
#endif
    void* r = EHeap::GetRootHeap()->Alloc(1000);
    void* rootAddress = Address(r);
    ::operator delete(r);                                  // RootHeap is MainHeap's fallback: freed
    EXPECT_EQ(EHeap::GetRootHeap()->IsBlock(rootAddress, 1), 0);
}

} // namespace heap_test
