// Stand-in for the UI framework's money text: `UIFormatMoney` writes an amount as the game's localised
// money text. Until the UI framework comes it goes to the registry's money format that the simulator's
// text tokens already reach (`TextTokenHooks::formatMoney`); without that hook the amount is written as a
// plain decimal number. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"

// withSymbol 1: with the currency symbol.
void UIFormatMoney(s32 amount, FixedWString& out, u32 withSymbol);
