// What the front end's screens share in answering their movies: names without the player digit, and the
// newly allocated answer texts the host frees.
#pragma once

#include "base/e_types.h"

namespace uinames {

constexpr u32 kAnswerBytes = 32;   // an 8-bit answer of a screen: at most 31 characters

// The name past a leading player digit ("0MMU_exists" → "MMU_exists").
inline const char* SkipPlayerDigit(const char* name)
{
    return name[0] >= '0' && name[0] <= '9' ? name + 1 : name;
}

// The text cut to 31 characters in a newly allocated 8-bit answer; null when nothing could be allocated.
char* AnswerText(const char* text);
// The text, its tokens substituted, in a newly allocated UTF-16 answer; null when nothing could be allocated.
char16_t* AnswerWide(const char16_t* text);

} // namespace uinames
