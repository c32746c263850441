// The vector-UI player's memory for the fuzz targets that run it: blocks from JotHeap, as the game's host hands
// them out; a heap that runs dry ends the run as a finding of the target's set-up, not of its input.
#pragma once

#include "fuzz_target.h"
#include "memory/e_heap.h"

namespace fuzz {

inline void* JotHostAlloc(u32 bytes)
{
    void* block = EHeap::GetJotHeap()->JotAlloc(bytes ? bytes : 1);
    if (!block)
        Fail("JotHeap is exhausted");
    return block;
}

inline void JotHostFree(void* block) { EHeap::GetJotHeap()->JotFree(block); }

} // namespace fuzz
