// The handheld's per-player inboxes and first-use bytes (see pdalists.h).
#include "pda/pdalists.h"

#include <cstring>

namespace PdaLists {
namespace {

u16 sMessages[kPlayers][kMessageSlots];
u8  sFirstUse[kPlayers][kApplications];

bool ValidPlayer(s32 player) { return player >= 0 && player < kPlayers; }

} // namespace

void AddMessage(s32 playerNumber, u16 id)
{
    // An id of 0 would be stored as an empty slot in the middle of the list, and one above 255 would carry
    // bits the entry keeps for itself (bit 15 reads as "read"): neither names a message.
    if (id == 0 || id > kMessageIdMask)
        return;
    u16* list = sMessages[playerNumber == 1 ? 0 : 1];
    for (s32 slot = 0; slot < kMessageSlots; ++slot) {
        if (list[slot] == id)
            return;
        if (list[slot] == 0) {
            list[slot] = id;
            return;
        }
    }
    std::memmove(list, list + 1, (kMessageSlots - 1) * sizeof list[0]);
    list[kMessageSlots - 1] = id;
}

u16 GetMessage(s32 player, s32 slot)
{
    return ValidPlayer(player) && slot >= 0 && slot < kMessageSlots ? sMessages[player][slot] : 0;
}

void SetMessage(s32 player, s32 slot, u16 entry)
{
    if (ValidPlayer(player) && slot >= 0 && slot < kMessageSlots)
        sMessages[player][slot] = entry;
}

s32 CountMessages(s32 player)
{
    s32 count = 0;
    for (s32 slot = 0; slot < kMessageSlots; ++slot)
        count += GetMessage(player, slot) != 0 ? 1 : 0;
    return count;
}

u8 GetFirstUseSeen(s32 player, s32 application)
{
    return ValidPlayer(player) && application >= 0 && application < kApplications ? sFirstUse[player][application] : 0;
}

void SetFirstUseSeen(s32 player, s32 application, u8 value)
{
    if (ValidPlayer(player) && application >= 0 && application < kApplications)
        sFirstUse[player][application] = value;
}

void Reset()
{
    std::memset(sMessages, 0, sizeof sMessages);
    std::memset(sFirstUse, 0, sizeof sFirstUse);
}

} // namespace PdaLists
