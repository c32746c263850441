#include "foundation/random.h"

#include "math/e_random.h"

namespace {
u32 sSeed = 0;
}

u32 Random::Next()
{
    const u64 v = u64(sSeed) * 1103515245u + 12345u;
    sSeed = u32(v);
    return u32(v >> 16);
}

u32 Random::GetSeed()
{
    return sSeed;
}

void Random::SetSeed(u32 seed)
{
    sSeed = seed;
}

u32 Random::Below(u32 n)
{
    // A range of 0 would divide by zero; it answers 0 and draws nothing.
    if (n == 0)
        return 0;
    return ECLibRand() % n;
}
