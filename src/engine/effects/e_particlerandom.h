// The particle code's shared random words: a table of 128 words refilled once a frame from an additive
// lagged generator over 20 words of state, and read in order through one cursor by every particle user.
//
// Seed fills the state from a Park-Miller minimal standard sequence; Refill makes 128 new words and puts the
// cursor back to 0. A draw takes the word under the cursor (modulo 128, so more than 128 draws in one frame
// reuse the words in the same order) and advances it; Uniform turns that word into a float in [0, 1) by
// using its low 23 bits as the mantissa of a number in [1, 2) and subtracting 1.
//
// Application thread; nothing here locks.
#pragma once

#include "base/e_types.h"

class EParticleRandom {
public:
    static constexpr u32 kTableWords = 128;
    static constexpr u32 kStateWords = 20;
    static constexpr u32 kDefaultSeed = 0xDECAFBADu;

    EParticleRandom() { Seed(kDefaultSeed); }

    void Seed(u32 seed);           // fills the state; the table is left as it is
    void Refill();                 // 128 new words, cursor 0
    // Puts the given words at the start of the table (at most 128; the rest of the table stays) and the
    // cursor back to 0: a chosen run of draws, as a recorded frame replays it.
    void Fill(const u32* words, u32 count);
    u32  NextWord();               // the word under the cursor; advances the cursor
    f32  Uniform();                // [0, 1) from the next word

    static f32 ToUniform(u32 word);
    u32 GetCursor() const { return mCursor; }
    u32 GetWord(u32 i) const { return mTable[i % kTableWords]; }

private:
    u32 mState[kStateWords] = {};
    u32 mStateIndex = 0;
    u32 mTable[kTableWords] = {};
    u32 mCursor = 0;
};
