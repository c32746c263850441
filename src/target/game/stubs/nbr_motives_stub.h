// Stand-in for the motive service of the people subsystem, as far as neighbour records use it: the motive
// block of a person (16 motives, 16 motive changes and one more word) and its reset.
//
// The real `Motives::Reset` loads the motive tuning first when it is not loaded; until the people subsystem
// comes, this one zeroes the 32 values and counts its calls so that tests see when a block was reset.
// Application thread only.
#pragma once

#include "base/e_types.h"

struct MotiveBlock {
    static constexpr u32 kMotives = 16;
    f32 motives[kMotives] = {};
    f32 changes[kMotives] = {};
    u32 extra = 0;             // the block's last word: kept with the block, never saved by a neighbour
};

class Motives {
public:
    static void Reset(MotiveBlock& block);   // the 16 motives and 16 changes := 0

    // Stand-in only: how often a block was reset.
    static u32  sResetCalls;
};
