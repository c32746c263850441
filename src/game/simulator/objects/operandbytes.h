// The two bytes of a 16-bit operand word. Many primitives pack two small values (a mode and a flag byte, a
// local index and a scope) into one operand word; these name the halves the same way everywhere.
#pragma once

#include "base/e_types.h"

inline u8 High(s16 word) { return u8(u16(word) >> 8); }
inline u8 Low(s16 word) { return u8(u16(word)); }

// Operand byte n (0 to 7) of a primitive's four words: the high byte of word n / 2 for even n, its low byte for
// odd n.
inline u8 OperandByte(const s16 operands[4], u32 n)
{
    return n % 2 == 0 ? High(operands[n / 2]) : Low(operands[n / 2]);
}
