// What the generic person call (kGenericKinCall, see worldobjectimpl.h) keeps between runs besides the
// modal-screen result word of the dialog (dialog.h): the hold flag of the inventory and ingredient screens,
// set while a screen that a node opened is up, and the state of the developer's dialog walk (the object and
// dialog it is at, its pass and the identifiers of the dialogs it showed). Both start clear; nothing of them
// is saved. Application thread only.
#pragma once

#include "base/e_types.h"

namespace GenericKinCall {
constexpr u32 kDefaultRingtone = 0x457536C3;   // played for a player without a ringtone of its own

// How call 39 opens a screen: the game flow above installs its request, which writes the screens' UI
// variables, stores the ingredient screen's level limit and asks for the flow (false: refused). Without one
// the call opens nothing and answers at once.
using ScreenRequest = bool (*)(s32 player, s32 mode, s32 number, s32 levelLimit);
void SetScreenRequest(ScreenRequest request);   // null: none

bool IsScreenHeld();
void ResetScreenHold();
void ResetDialogWalk();                        // back to the first object of the first pass, list emptied
} // namespace GenericKinCall
