// The create-a-character targets' answers to the movies: newly allocated texts from the UI host's allocator,
// which the host frees. Variables are 8-bit texts of at most 31 characters; localizable texts are UTF-16,
// looked up in the UI string table and passed through the token substitution before they are copied.
#pragma once

#include "base/e_types.h"

class RefWString;

namespace CakAnswers {
constexpr u32 kTextBytes = 32;
constexpr u32 kLocalizedUnits = 512;   // the substitution's working buffer

const char* SkipDigit(const char* name);   // a leading player digit "0".."9" skipped
char*       Text(const char* text);        // cut to 31 characters
char*       Number(s32 value);             // decimal
char16_t*   Wide(const char16_t* text);    // substituted and copied
char16_t*   Localized(const char* key);
void        UIText(const char* key, RefWString& out);   // the UI string (left empty without a registry)    // the UI string of the key (empty without a registry), as `Wide`
} // namespace CakAnswers
