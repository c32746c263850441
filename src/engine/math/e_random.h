// The engine's random number generators: one linear congruential state word each for the whole program.
//
// ERandomFloat's state starts at 1 and nothing but the generator and ERandomFloatSeed changes it, so a run
// draws the same sequence every time (the first value is 16838 / 32768).
//
// ECLibRand is the console C library's rand, built here because the host's differs: the state becomes
// state x 1103515245 + 12345 (modulo 2^32) and the answer is its low 31 bits. Its state starts at 1, as
// rand's does before any srand; ECLibRandSeed is srand. The glyph effects and the game's random helpers
// share this one state, as they share the library's on the console.
//
// Neither state is locked: two threads drawing at once may get the same number.
#pragma once

#include "base/e_types.h"

f32     ERandomFloat();          // in [0, 1), in steps of 1/32768
f32     ERandomSignedFloat();    // 2 x ERandomFloat() - 1, in [-1, 1)
void    ERandomFloatSeed(u32 seed);   // sets the float generator's state (1 is the one a run starts with)

void    ECLibRandSeed(u32 seed);
u32     ECLibRand();             // 0 to 0x7FFFFFFF
