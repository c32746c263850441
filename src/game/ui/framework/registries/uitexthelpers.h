// Small texts the screens show, and the calls of the root movie's functions by name.
#pragma once

#include "base/e_types.h"

constexpr u32 kUINumberUnits = 12;   // "-2147483648" and the terminator
constexpr u32 kUIMoneyUnits = 256;   // the money text's scratch

// The value as "%d" in UTF-16, terminated; `out` holds at least 12 units. Nothing for a null output.
void UIFormatNumber(s32 value, char16_t* out);
// The amount as the game's localised money text (the registry's money format, which takes `option` as is:
// 1 with the currency symbol), cut to capacity - 1 units and terminated. Nothing for a null output.
void UIFormatMoney(s32 amount, char16_t* out, u32 capacity, u32 option);
// Calls the named function of the root movie with `count` texts (0..5) on the UI host the registry started;
// nothing while there is none.
void UICallRootFunction(const char* name, u32 count, const char* const* args);
