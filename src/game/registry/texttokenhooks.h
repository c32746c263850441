// The registry's text services for the behaviour trees' text tokens and dialogs (money and clock formats,
// the "HouseData" location names, the UI strings, the "DialogIconTable" rows) and for the wants and fears
// (the "WantCategory" names), installed into the simulator at start-up (`TextTokens::SetHooks`,
// simulator/primitives/tokenexpansion.h; `WantFear::SetHooks`, simulator/people/wantfear.h).
//
// Location name of row r: the "HouseData" element of the UI text image, 44-byte rows; the row's sixth word
// is its name, a text word like the row's others (null, or one that leaves the image: the empty name). A row at or beyond the count, or rows
// that do not fit the image, are not found. The dialog icons are read from the same UI text image.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class ERQuickData;
class GameRegistry;

// The services answer from that registry (its UI text image and strings) until it forgets them, which its
// destructor does; the simulator's hooks are then cleared.
void InstallTextTokenHooks(const GameRegistry* registry);
void ForgetTextTokenHooks(const GameRegistry* registry);
// The location name of a "HouseData" row of that image into out; false when there is no such row.
bool ReadLocationName(const ERQuickData* data, s32 row, RefWString& out);
