// The player's random numbers (see JotRandom.h).
#include "JotRandom.h"

namespace {

constexpr u32 kJotMtMiddle = 397;
constexpr u32 kJotMtMatrix = 0x9908B0DFu;
constexpr u32 kJotMtUpper = 0x80000000u;
constexpr u32 kJotMtLower = 0x7FFFFFFFu;

u32 JotMtTwist(u32 upper, u32 lower, u32 far)
{
    // Joins the top bit of one state word to the low 31 bits of the next.
    const u32 y = (upper & kJotMtUpper) | (lower & kJotMtLower);
    return far ^ (y >> 1) ^ ((y & 1u) ? kJotMtMatrix : 0u);
}

} // namespace

void JotRandom::Seed(u32 s)
{
    mState[0] = s | 1u;
    for (u32 i = 1; i < kStateWords; ++i)
        mState[i] = mState[i - 1] * 69069u;
    // Zero, not -1, so the next draw refills the state without seeding it again.
    mLeft = 0;
}

u32 JotRandom::Temper(u32 y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void JotRandom::Refill()
{
    // Works in place in three stretches. From i = 227 the far word is one already renewed (227 +
    // 397 - 624 = 0), so the order matters; the last word wraps round to word 0.
    u32 i = 0;
    for (; i < kStateWords - kJotMtMiddle; ++i)
        mState[i] = JotMtTwist(mState[i], mState[i + 1], mState[i + kJotMtMiddle]);
    for (; i < kStateWords - 1; ++i)
        mState[i] = JotMtTwist(mState[i], mState[i + 1], mState[i + kJotMtMiddle - kStateWords]);
    mState[kStateWords - 1] = JotMtTwist(mState[kStateWords - 1], mState[0], mState[kJotMtMiddle - 1]);
}

u32 JotRandom::Next()
{
    --mLeft;
    if (mLeft >= 0)
        return Temper(mState[mNext++]);
    // An unseeded generator arrives here with -2, a used-up one with -1.
    if (mLeft < -1)
        Seed(kFirstSeed);     // the first draw ever
    Refill();
    mLeft = s32(kStateWords) - 1;
    mNext = 1;
    return Temper(mState[0]);
}

JotRandom& JotPlayerRandom()
{
    static JotRandom generator;
    return generator;
}
