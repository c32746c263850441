// The simulation's random generator written out for the tests that predict its draws: the product of the
// seed and 1103515245, plus 12345, taken on 64 bits; its low 32 bits are the next seed, bits 16 to 47 the draw.
#pragma once

#include "base/e_types.h"

namespace drawtest {

inline u32 Draw(u32& seed)
{
    const u64 product = u64(seed) * 1103515245ull + 12345ull;
    seed = u32(product);
    return u32(product >> 16);
}

} // namespace drawtest
