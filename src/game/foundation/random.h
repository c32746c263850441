// The game's random numbers: its own linear congruential generator on one global seed, and draws from the
// C library's generator.
//
// `Next` is the C standard's example generator (multiplier 1103515245, increment 12345) taken on a 64-bit
// product: the low 32 bits become the seed and bits 16..47 are the answer. The seed is 0 until something
// sets it; the simulation swaps its own seed in and out around each tick with GetSeed/SetSeed, so every
// sequence is reproducible from the seed alone.
//
// `Below` draws from the C library's generator (ECLibRand, shared with the engine) and never touches the
// seed above. Nothing is locked: the game calls these from the Application thread only.
#pragma once

#include "base/e_types.h"

class Random {
public:
    static u32  Next();                  // advances the seed
    static u32  GetSeed();
    static void SetSeed(u32 seed);
    static u32  Below(u32 n);            // in 0..n-1; 0 for n = 0
};
