// The handheld's applications (see pda/application/pdaapplication.h).
#include "pda/application/pdaapplication.h"

#include "memory/e_heap.h"

namespace {

// Holds the process-wide state the handheld's applications share, each player's current id and the
// installed skin change, together with the heap upkeep and list lookup they have in common.
s32                        sCurrent[PDAApplication::kPlayers] = {};
PDAApplication::SkinChange sSkinChange = nullptr;

} // namespace

PDAApplication::PDAApplication(s32 player, s32 id) : mPlayer(player), mId(id) { SetCurrent(player, id); }

void PDAApplication::SetCurrent(s32 player, s32 id)
{
    // The unsigned comparison refuses negative ids as well, since -1 becomes a very large number.
    if (u32(id) > u32(kLastId))
        return;
    if (player == kBothPlayers) {
        sCurrent[0] = sCurrent[1] = id;
        return;
    }
    if (player == 0 || player == 1)
        sCurrent[player] = id;
}

s32 PDAApplication::GetCurrent(s32 player) { return sCurrent[player == 1 ? 1 : 0]; }

void PDAApplication::SetSkinChange(SkinChange change) { sSkinChange = change; }

bool PDAApplication::ChangeSkin(s32 player, s32 skin)
{
    if (!sSkinChange)
        return false;
    sSkinChange(player, skin);
    return true;
}

void PDAApplication::ConsolidateHeaps()
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
}

s32 PDAApplication::ListEntry(const u8* available, s32 count, s32 position)
{
    if (position == 0)
        return 0;
    if (position < 0)
        return kNone;
    // Counts set flags until the wanted one: with flags 1, 0, 1, 1, position 2 passes entry 2 as
    // the first and returns entry 3. Entry 0's own flag is not read.
    s32 seen = 0;
    for (s32 entry = 1; entry < count; ++entry)
        if (available[entry] && ++seen == position)
            return entry;
    return kNone;
}

s32 PDAApplication::MakeAllAvailable(u8* available, s32 count)
{
    for (s32 entry = 0; entry < count; ++entry)
        available[entry] = 1;
    return count;
}
