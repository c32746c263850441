#include "math/e_random.h"

namespace {
u32 sRandomState = 1;
u32 sCLibRandState = 1;
}

f32 ERandomFloat()
{
    // The multiplier and increment are 1103515247 and 12347, two above the usual C library pair; the
    // sequences every caller has seen depend on them.
    sRandomState = sRandomState * 1103515247u + 12347u;
    return f32((sRandomState >> 16) & 0x7FFF) / 32768.0f;
}

f32 ERandomSignedFloat()
{
    return 2.0f * ERandomFloat() - 1.0f;
}

void ERandomFloatSeed(u32 seed)
{
    sRandomState = seed;
}

void ECLibRandSeed(u32 seed)
{
    sCLibRandState = seed;
}

u32 ECLibRand()
{
    sCLibRandState = sCLibRandState * 1103515245u + 12345u;
    return sCLibRandState & 0x7FFFFFFFu;
}
