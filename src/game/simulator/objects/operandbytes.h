// The two bytes of a 16-bit operand word. Many primitives pack two small values (a mode and a flag byte, a
// local index and a scope) into one operand word; these name the halves the same way everywhere.
#pragma once

#include "base/e_types.h"

inline u8 High(s16 word) { return u8(u16(word) >> 8); }
inline u8 Low(s16 word) { return u8(u16(word)); }
