// A host for the vector-UI player's tests: its `Alloc` takes console memory from an engine heap (JotHeap,
// through `EHeap::JotAlloc`), counts the live blocks and remembers each block's size, so that a test can see
// every block come back, and through which slot with which size. It never returns null: an exhausted heap
// stops the program with one line.
//
// Include it only in test programs that link the player (`external_jot`).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "Jot.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"

namespace jottest {

struct HostLedger {
    std::map<void*, u32> live;           // block -> the size asked for
    std::vector<u32>     allocSizes;     // every Alloc, in order
    std::vector<u32>     freeSizedSizes; // the size of every FreeSized, in order
    u32 frees = 0;                       // blocks that came back through Free
    u32 freesSized = 0;                  // blocks that came back through FreeSized
    u32 wrongSizes = 0;                  // FreeSized with another size than the block's
    u32 unknownBlocks = 0;               // blocks freed that the host never handed out
};

inline HostLedger& Ledger()
{
    static HostLedger ledger;
    return ledger;
}

inline void* HostAlloc(u32 bytes)
{
    void* block = EHeap::GetJotHeap()->JotAlloc(bytes ? bytes : 1);
    if (!block) {
        std::fprintf(stderr, "jot test host: JotHeap cannot give %u bytes\n", bytes);
        std::fflush(stderr);
        std::abort();
    }
    Ledger().live[block] = bytes;
    Ledger().allocSizes.push_back(bytes);
    return block;
}

inline bool HostTake(void* block)
{
    auto it = Ledger().live.find(block);
    if (it == Ledger().live.end()) {
        ++Ledger().unknownBlocks;
        return false;
    }
    Ledger().live.erase(it);
    EHeap::GetJotHeap()->JotFree(block);
    return true;
}

inline void HostFree(void* block)
{
    if (HostTake(block))
        ++Ledger().frees;
}

inline void HostFreeSized(void* block, u32 bytes)
{
    auto it = Ledger().live.find(block);
    if (it != Ledger().live.end() && it->second != bytes)
        ++Ledger().wrongSizes;
    Ledger().freeSizedSizes.push_back(bytes);
    if (HostTake(block))
        ++Ledger().freesSized;
}

// Fills the callback table with the counting host (FreeSized left null when asked) and a fresh ledger, and
// gives JotHeap its memory. The rest of the table stays zero.
inline void Install(bool withFreeSized = true)
{
    heaptest::GiveMainHeap();
    heaptest::GiveHeap(EHeap::GetJotHeap(), 4u << 20);
    Ledger() = HostLedger();
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = HostAlloc;
    gJotCallbacks.Free = HostFree;
    gJotCallbacks.FreeSized = withFreeSized ? HostFreeSized : nullptr;
}

inline void Uninstall() { gJotCallbacks = JotGameCallbacks{}; }

// A running player over the counting host with the default parameters; torn down after each case, which
// then checks that every block went back.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Install();
        JotInitMemory();
        JotInit(nullptr);
    }
    void TearDown() override
    {
        if (JotIsInitialised())
            JotShutdown(0);
        JotShutdownMemory();
        EXPECT_TRUE(Ledger().live.empty()) << Ledger().live.size() << " blocks still live";
        EXPECT_EQ(Ledger().unknownBlocks, 0u);
        EXPECT_EQ(Ledger().wrongSizes, 0u);
        JotSetScriptVersion(0);
        Uninstall();
    }
};

} // namespace jottest
