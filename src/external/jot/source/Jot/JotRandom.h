// The player's random numbers: one Mersenne Twister (MT19937) that scripts draw 32-bit words from, through
// the RandomNumber action and Math.random.
//
// The generator seeds itself with 4357 at its first draw and nothing else seeds it, so every run of the
// program draws the same sequence; player reset and shutdown leave it alone. The state is refilled 624 words
// at a time. One thread; no locks.
#pragma once

#include "base/e_types.h"

class JotRandom {
public:
    static constexpr u32 kStateWords = 624;
    static constexpr u32 kFirstSeed = 4357;

    JotRandom() = default;                // never seeded: the first draw seeds with 4357

    // Word 0 = s | 1 (an even seed gives the same state as the next odd one), each further word the one
    // before times 69069; the next draw refills.
    void    Seed(u32 s);
    u32     Next();

private:
    void    Refill();
    static u32 Temper(u32 y);

    u32     mState[kStateWords] = {};
    u32     mNext = 0;                    // index of the next word to hand out
    s32     mLeft = -1;                   // words left; -1: never seeded
};

// The generator the player's scripts draw from.
JotRandom& JotPlayerRandom();
