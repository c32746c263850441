// Stand-in motive service (see stubs/nbr_motives_stub.h).
#include "stubs/nbr_motives_stub.h"

// Zeroes a block's motives and changes together and counts the call; the block's extra word keeps
// its value.
u32 Motives::sResetCalls = 0;

void Motives::Reset(MotiveBlock& block)
{
    ++sResetCalls;
    for (u32 i = 0; i < MotiveBlock::kMotives; ++i) {
        block.motives[i] = 0.0f;
        block.changes[i] = 0.0f;
    }
}
