// Stand-in for the part of the game shell the lot-load state uses besides its state machine and the loading
// screen: the lot-loaded event of the game flow. (The menu-result acknowledgement goes through the state's
// owner to the main game machine.)
//
// The real event list comes with the in-game flow. Until then the call writes one line to the stand-ins'
// trace (EStubTrace: "DispatchLotLoadedEvent"), so that the order of a state's steps can be checked; the
// lot-loaded word of the game registry that the event clears is kept here. Application thread only.
#pragma once

#include "base/e_types.h"

// Clears the registry's lot-loaded word, then dispatches event key 1 through the game flow's event list.
void DispatchLotLoadedEvent();

// Stand-in only: the registry word the live-mode and change-house flows set and read, and the event keys
// dispatched, in order.
extern u32 gLotLoadedWord;
