// The save-game layer: what the memory-card flows and the load and save screens call to inspect a card,
// load a saved game and save the game.
//
// It sits between those flows and three lower layers: the memory-card manager (`gMemoryCard`), the
// neighbourhood file with its save cache (`gNghResFile`, simulator/core/nghresfile.h) and the settings block
// (registry/settingsblock.h). There is one save file a card, "Kins 2 Save", of 1204224 bytes (147 card blocks
// of 8192): the save header, the settings file, the save-complete marker, the neighbourhood parts, 36
// thumbnail entries, 16 house blocks and the user-data rows (simulator/core/nghlayout.h).
//
// Contract a caller can rely on:
// - Every operation takes a card slot, 0 or 1. The card codes of io/e_memorycard.h (1 success, 0 failure,
//   -1 no card, -3 no space, -4 broken, -5 cancelled, -6 encoding, -7 no file, -8 input/output error, -9
//   wrong device) are passed up unchanged; the flows choose the message. The inspections answer through
//   their out value and return 1, or the manager's result where said.
// - A failure is never reported as success: a card failure inside a load or a write answers the card's
//   code (0 when the card said nothing more precise), a refused settings file -4, a failed neighbourhood
//   save 0.
// - Only the card write of `SaveAll` changes the card; `SaveToCache` and the rest of `SaveAll` change the
//   save cache only. A load replaces the cache whole or not at all, and takes the card's settings only when
//   they passed their checks and the neighbourhood opened; otherwise the current settings stay.
// - Without the card manager, the file object or the neighbourhood (before start-up), operations answer 0.
// The game shell's flags it reads are those of `GameFlowFlags` (scenario mode, scenario progress, pristine
// reset) and the application's load-suppress word.
// Application thread only; card operations block it.
#pragma once

#include "base/e_types.h"

class NghResFile;

// The game application's load-suppress word: while it is set, `SaveGame::LoadHouse` does not load a house's
// contents. The application sets it; the save-game layer reads it. Application thread only.
u32  GetApplicationLoadSuppress();
void SetApplicationLoadSuppress(u32 on);

namespace SaveGame {

constexpr u32 kSaveSize      = 1204224;
constexpr u32 kCardBlockSize = 8192;
constexpr u32 kSettingsSize  = 8192;
constexpr s32 kSettingsRefused = -4;   // LoadAll: the card's settings file failed its checks
constexpr s32 kLastLotScenarioValue = 9; // SaveToCache: the neighbourhood's last-lot value before saving

// ---- Card inspection ----
s32  IsCardInserted(s32 slot, u32* inserted);        // a card, or a device of the wrong kind
s32  IsWrongDevice(s32 slot, u32* wrong);
s32  ProbeBothSlots();                               // slots 0 and 1 in turn; 1
s32  CheckCard(s32 slot);                            // the manager's result of mounting and checking
s32  IsCardBroken(s32 slot, u32* broken);            // CheckCard gave -4
s32  HasCardIoError(s32 slot, u32* ioError);         // CheckCard gave -8
s32  SaveFileExists(s32 slot, u32* exists);          // the manager's result
s32  CheckSaveFile(s32 slot, u32* damaged);          // damaged: the last write did not finish or the marker is unreadable
s32  HasRoomForSave(s32 slot, u32* room, u32* second);   // a free file entry and kSaveSize free bytes; second 0
s32  CheckForeignSave(s32 slot, u32* differs);       // differs 1 unless the card holds this game's save
u32  GetSaveSize();
void PrintSaveGameSize();                            // logs the size in bytes and in card blocks

// ---- Card maintenance ----
s32  FormatCard(s32 slot);
s32  DeleteSaveFile(s32 slot);

// ---- Loading and saving ----
s32  LoadSettings(s32 slot);                         // the current settings from the cache (the card when not cached)
s32  SaveSettings(s32 slot);                         // the current settings into the cache
s32  LoadAll(s32 slot);                              // the card image, the settings and the neighbourhood's parts
s32  SaveAll(s32 slot, u32 writeToCard, u32 resetFirst);
s32  SaveToCache(s32 slot);                          // SaveAll without the card
s32  LoadHouse(s32 house);                           // houses 1..16; the load's result, 0 when suppressed

// The user-data rows: registers the handheld's per-player 'Uixx' handler with the file object (the game's start-up
// calls it once it has made the file object). 1, or 0 when the row has a handler already.
s32  InstallUserDataHandlers(NghResFile& file);

} // namespace SaveGame
