// Stand-ins for the game shell's services that the save-game layer uses and that are not built yet: the
// game application's load-suppress word, and the in-game UI's four 1024-byte records that the 'Uixx'
// user-data handler saves and loads with the neighbourhood (the HUD's handler).
//
// The game flow's other flags (scenario mode, scenario progress, pristine reset) are words of
// `GameFlowFlags` (stubs/wm_gameflow_stub.h). Each stand-in records what it was asked; tests read and reset
// it. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/core/nghresfile.h"
#include "base/e_ring.h"

// The game application's word that, while set, keeps `SaveGame::LoadHouse` from loading a house's contents.
u32  GetApplicationLoadSuppress();
void SetApplicationLoadSuppress(u32 on);

// The in-game UI's records, entry tags 'Uix1' to 'Uix4' of the user-data row 'Uixx'.
namespace UIUserData {

constexpr u32 kRecordSize  = 1024;
constexpr u32 kRecordCount = 4;
constexpr u32 kRowTag      = MakeResType("Uixx");
constexpr u32 kFirstTag    = MakeResType("Uix1");

// The handler record: save supplies a 1024-byte copy of the record of the tag (main heap), load copies at
// most 1024 bytes of what was read into it, release frees the copy. A tag outside 'Uix1'..'Uix4' supplies
// nothing and loads nothing.
NghUserDataHandler Handler();
u8*  Record(u32 index);                   // 0..3; null outside

struct Calls {
    ERing<u32>       saved;               // entry tags, in call order
    ERing<u32>       loaded;
    ERing<u32>       released;
    ERing<u32>       loadedSizes;         // the sizes handed to load
};
extern Calls gCalls;
void Reset();                             // records zeroed, calls forgotten

} // namespace UIUserData
