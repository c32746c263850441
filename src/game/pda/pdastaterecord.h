// Each player's handheld state as the neighbourhood save keeps it: the user-data row 'Uixx' with four
// entries of exactly 1024 bytes, 'Uix1' to 'Uix4'.
//
// 'Uix1' is the record of player 0, every field a 32-bit little-endian word (narrower values zero-extended):
//   0    ringtone: UI variable "P1RingtoneSample" (player 0) or "P2RingtoneSample" (player 1)
//   4    skin: "PDA_skin" or "PDA_skinP2"
//   8    the player's 20 inbox entries, slot 0 first
//   88   the player's 14 first-use bytes, application 0 first
//   144  880 bytes that carry no meaning (written as zeros)
// 'Uix2' to 'Uix4' are opaque: the bytes last read under the tag are written back unchanged.
//
// The four read buffers come from the main heap at `Init` and live to the end of the program (`Init` again
// replaces them; they start zeroed, so a save before any load writes zeros). A read copies at most 1024 bytes
// into the tag's buffer (a shorter entry fills its front only) and never changes a player's settings: only
// `ApplyLoaded` does, loading player 0 and then player 1 from the 'Uix1' buffer, so both end with what player 0
// had when the record was written. The write buffer lives from `WriteChunk` to `OnChunkDone` of the same
// entry; the neighbourhood save never asks for the next entry before completing the one before.
//
// `Sync` moves one player's fields between the record and their owners: mode 1 stores them into the record,
// any other mode loads them from it; with `reset` a load gives every field its default instead (ringtone
// 0x457536C3, skin 0, empty inbox, clear first-use bytes) whatever the record holds, and needs no record.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/core/nghresfile.h"

namespace PDAStateRecord {

constexpr u32 kRecordSize      = 1024;
constexpr u32 kEntryCount      = 4;
constexpr u32 kRowTag          = MakeResType("Uixx");
constexpr u32 kFirstTag        = MakeResType("Uix1");
constexpr u32 kRingtoneOffset  = 0;
constexpr u32 kSkinOffset      = 4;
constexpr u32 kMessagesOffset  = 8;
constexpr u32 kFirstUseOffset  = 88;
constexpr u32 kUsedBytes       = 144;
constexpr s32 kDefaultRingtone = 0x457536C3;
constexpr s32 kStore           = 1;
constexpr s32 kLoad            = 0;

static_assert(kRowTag == 0x55697878u && kFirstTag == 0x55697831u, "the save's entry tags");

void Init();
void WriteChunk(u32 tag, NghUserDataInfo& out);
void ReadChunk(u32 tag, NghUserDataInfo& in);
void OnChunkDone(u32 tag, NghUserDataInfo& info);
void ApplyLoaded();
void Sync(s32 player, u8* record, s32 mode, s32 reset);

// The row's handler for `NghResFile::AddUserDataHandler`.
NghUserDataHandler Handler();

// The read buffer of entry 0..3 ('Uix1'..'Uix4'); null before `Init` and outside.
u8*  ReadBuffer(u32 index);

} // namespace PDAStateRecord
