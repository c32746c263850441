// The UTF-8 texts movies exchange with the game and the UTF-16 texts the UI shows.
//
// Both conversions write at most capacity - 1 units (bytes) and always terminate (nothing for a capacity of
// 0); a character that does not fit whole is left out with everything after it. A null source gives the
// empty text. Malformed UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a surrogate or a
// value beyond U+10FFFF) and unpaired UTF-16 surrogates become U+FFFD. Both answer the units written.
#pragma once

#include "base/e_types.h"

u32 Utf8ToUtf16(const char* source, char16_t* destination, u32 capacity);
u32 Utf16ToUtf8(const char16_t* source, char* destination, u32 capacity);
