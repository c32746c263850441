// Small texts the screens show.
#pragma once

#include "base/e_types.h"

constexpr u32 kUINumberUnits = 12;   // "-2147483648" and the terminator

// The value as "%d" in UTF-16, terminated; `out` holds at least 12 units. Nothing for a null output.
void UIFormatNumber(s32 value, char16_t* out);
