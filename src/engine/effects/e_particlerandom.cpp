// The particle code's random word table.
#include "effects/e_particlerandom.h"

#include <cstring>

namespace {

// One step of the minimal standard generator, x * 16807 mod (2^31 - 1), in 16-bit halves so that no product
// needs more than 32 bits.
u32 ParkMiller(u32 x)
{
    const u32 lo = (x & 0xFFFFu) * 16807u;
    const u32 hi = (x >> 16) * 16807u;
    u32 next = lo + ((hi & 0x7FFFu) << 16) + (hi >> 15);
    if (s32(next) < 0)
        next += 0x80000001u;
    return next;
}

} // namespace

void EParticleRandom::Seed(u32 seed)
{
    u32 x = seed;
    for (u32 i = 0; i < kStateWords; ++i) {
        x = ParkMiller(x);
        mState[i] = x;
    }
    mStateIndex = kStateWords;
}

// Additive lagged generator: each word is the sum of two state words three apart, walked downwards.
void EParticleRandom::Refill()
{
    for (u32 n = 0; n < kTableWords; ++n) {
        const u32 i = mStateIndex == 0 ? kStateWords - 1 : mStateIndex - 1;
        const u32 j = (i + 3) % kStateWords;
        mState[i] += mState[j];
        mStateIndex = i;
        mTable[n] = mState[i];
    }
    mCursor = 0;
}

void EParticleRandom::Fill(const u32* words, u32 count)
{
    for (u32 i = 0; words && i < count && i < kTableWords; ++i)
        mTable[i] = words[i];
    mCursor = 0;
}

u32 EParticleRandom::NextWord()
{
    const u32 at = mCursor % kTableWords;
    mCursor = at + 1;
    return mTable[at];
}

f32 EParticleRandom::ToUniform(u32 word)
{
    const u32 bits = (word & 0x007FFFFFu) | 0x3F800000u;   // sign and exponent of 1.0
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

f32 EParticleRandom::Uniform() { return ToUniform(NextWord()); }
