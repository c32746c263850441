// Stand-in for the parts of the game shell the lot-load state uses besides its state machine and the
// loading screen: the lot-loaded event of the game flow and the main machine's acknowledgement of the last
// menu result.
//
// The real ones come with the game shell. Until then every call writes one line to the stand-ins' trace
// (EStubTrace: "DispatchLotLoadedEvent", "AckMenuResult"), so that the order of a state's steps can be
// checked; the lot-loaded word of the game registry that the event clears is kept
// here. Application thread only.
#pragma once

#include "base/e_types.h"

namespace MainGameStateMachine {
void AckMenuResult();
} // namespace MainGameStateMachine

// Clears the registry's lot-loaded word, then dispatches event key 1 through the game flow's event list.
void DispatchLotLoadedEvent();

// Stand-in only: the registry word the live-mode and change-house flows set and read, and the event keys
// dispatched, in order.
extern u32 gLotLoadedWord;
