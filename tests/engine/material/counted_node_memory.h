// Node memory for the quantizer tests, from the host and counted, so that the tests can see it come and go
// and can refuse it.
#pragma once

#include <cstdlib>

#include "base/e_types.h"

namespace nodememory {

inline int  gLiveBlocks = 0;
inline bool gFailAllocation = false;

inline void* CountedAlloc(u32 size)
{
    if (gFailAllocation)
        return nullptr;
    ++gLiveBlocks;
    return std::malloc(size);
}

inline void CountedFree(void* memory)
{
    --gLiveBlocks;
    std::free(memory);
}

} // namespace nodememory
