// The handheld's per-player state that lives whether or not a handheld screen is open: each player's message
// inbox and the first-use bytes of the handheld's applications.
//
// Inbox: two lists (player 0 and player 1) of 20 16-bit entries, oldest first, filled slots contiguous from
// slot 0. An entry of 0 is an empty slot; in a filled one the low 8 bits are the message id and bit 15 means
// read. `AddMessage` takes the player number the behaviour trees use: 1 is player 0's list, any other number
// player 1's. It scans from slot 0 and stops at an entry equal to the id (an unread copy: nothing is added) or
// at the first empty slot (the id goes there); a full list without the id drops slot 0, moves the rest down
// and puts the id in slot 19. A read copy of the id does not stop the scan, so a message that arrives again
// after it was read comes in as a new unread entry. Ids 0 and above 255 are no message ids and are ignored.
//
// First-use bytes: one byte per player and application id 0..13, set once that application's first-use
// message has been shown.
//
// Both are process-wide, zero at start-up, and saved with the per-player record (pdastaterecord.h). Players
// outside 0..1, slots outside 0..19 and ids outside 0..13 read 0 and change nothing. Application thread only.
#pragma once

#include "base/e_types.h"

namespace PdaLists {

constexpr s32 kPlayers       = 2;
constexpr s32 kMessageSlots  = 20;
constexpr s32 kApplications  = 14;
constexpr u16 kReadBit       = 0x8000;
constexpr u16 kMessageIdMask = 0x00FF;

void AddMessage(s32 playerNumber, u16 id);
u16  GetMessage(s32 player, s32 slot);
void SetMessage(s32 player, s32 slot, u16 entry);
s32  CountMessages(s32 player);            // the filled (non-zero) entries

u8   GetFirstUseSeen(s32 player, s32 application);
void SetFirstUseSeen(s32 player, s32 application, u8 value);

void Reset();                              // both inboxes emptied, every first-use byte cleared

} // namespace PdaLists
