// What the location search (kFindGoodLocation, primitives/locationsearch.cpp) asks of the HUD.
//
// The search's remove method takes a person out of the world; when that person is a player's selection, the
// player's action menu must close. The HUD sits above the simulator, so the registry installs the closing
// here at its start-up; until it has (and whenever no HUD exists), nothing is closed.
// Application thread only.
#pragma once

#include "base/e_types.h"

namespace LocationSearch {
using CloseActionMenuHook = void (*)(s32 player);   // player index 0 or 1
void SetCloseActionMenuHook(CloseActionMenuHook hook);
void CloseActionMenu(s32 player);                   // nothing without a hook
} // namespace LocationSearch
