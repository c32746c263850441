// The registry's text services for the behaviour trees' text tokens and dialogs (money and clock formats,
// the "HouseData" location names, the UI strings, the "DialogIconTable" rows), installed into the simulator
// at start-up (`TextTokens::SetHooks`, simulator/primitives/tokenexpansion.h).
//
// Location name of row r: the "HouseData" element of the UI text image, 44-byte rows; the row's sixth word
// addresses its zero-terminated UTF-16 name (null: the empty name). A row at or beyond the count, or rows
// that do not fit the image, are not found. The dialog icons are read from the same UI text image.
// Application thread only.
#pragma once

void InstallTextTokenHooks();
