// The PDA screens' message lists and ringtone flags (see stubs/pda_screens_stub.h).
#include "stubs/pda_screens_stub.h"

PdaMessageList   gPdaMessages;
PdaRingtoneFlags gPdaRingtones;

namespace {

// Rejects negative values as well as those of N and above, so a signed index can be checked in one
// call.
template <s32 N> bool IndexBelow(s32 value) { return value >= 0 && value < N; }

} // namespace

void PdaMessageList::Add(s32 player, s16 id)
{
    if (!IndexBelow<kPlayers>(player) || id == 0)
        return;
    s16* ids = mIds[player];
    // The whole list is searched before anything is written; an id already there keeps its place
    // and does not become the newest.
    for (s32 i = 0; i < kMessages; ++i)
        if (ids[i] == id)
            return;
    for (s32 i = 0; i < kMessages; ++i) {
        if (ids[i] == 0) {
            ids[i] = id;
            return;
        }
    }
    // Reached only when no place is empty. With ids 1 to 20 stored, adding 21 shifts out 1 and
    // leaves 2 to 21.
    for (s32 i = 1; i < kMessages; ++i)
        ids[i - 1] = ids[i];
    ids[kMessages - 1] = id;
}

s16 PdaMessageList::Get(s32 player, s32 index) const
{
    return IndexBelow<kPlayers>(player) && IndexBelow<kMessages>(index) ? mIds[player][index] : 0;
}

void PdaMessageList::Clear()
{
    for (auto& row : mIds)
        for (s16& id : row)
            id = 0;
}

bool PdaRingtoneFlags::IsSet(s32 player, s32 index) const
{
    // The range checks come first, so a bad player or index reads as not set without touching the
    // table.
    return IndexBelow<kPlayers>(player) && IndexBelow<kFlags>(index) && mFlags[player][index] != 0;
}

void PdaRingtoneFlags::Set(s32 player, s32 index, bool on)
{
    if (IndexBelow<kPlayers>(player) && IndexBelow<kFlags>(index))
        mFlags[player][index] = on ? 1 : 0;
}

void PdaRingtoneFlags::Clear()
{
    for (auto& row : mFlags)
        for (u8& flag : row)
            flag = 0;
}
