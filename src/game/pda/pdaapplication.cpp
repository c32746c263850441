// The handheld's applications' base and current application ids (see pdaapplication.h).
#include "pda/pdaapplication.h"

#include "memory/e_heap.h"

namespace {

// Remembers which application each player has current: constructing one records its id through
// SetCurrent, later calls overwrite it, and GetCurrent reads it back.
s32 sCurrentApplication[2] = {};

} // namespace

PDAApplication::PDAApplication(s32 player, s32 id) : mPlayer(player), mId(id)
{
    SetCurrent(player, id);
}

void PDAApplication::SetCurrent(s32 player, s32 id)
{
    // As unsigned, -1 becomes 0xFFFFFFFF, so one comparison turns away both ends of the range.
    if (u32(id) > kLastId)
        return;
    if (player == kBothPlayers) {
        sCurrentApplication[0] = sCurrentApplication[1] = id;
        return;
    }
    if (player == 0 || player == 1)
        sCurrentApplication[player] = id;
}

s32 PDAApplication::GetCurrent(s32 player) { return sCurrentApplication[player == 1 ? 1 : 0]; }

void PdaConsolidateHeaps()
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
}
