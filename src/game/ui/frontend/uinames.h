// What the front end's screens share in answering their movies: names without the player digit, and the
// newly allocated answer texts the host frees.
#pragma once

#include <cstring>

#include "base/e_types.h"

class UITarget;

namespace uinames {

constexpr u32 kAnswerBytes = 32;   // an 8-bit answer of a screen: at most 31 characters

// The name past a leading player digit ("0MMU_exists" → "MMU_exists").
inline const char* SkipPlayerDigit(const char* name)
{
    return name[0] >= '0' && name[0] <= '9' ? name + 1 : name;
}

inline bool Is(const char* name, const char* known) { return std::strcmp(name, known) == 0; }

// A localizable name and the "NewUIStrings" key of its text.
struct TextKey {
    const char* name;
    const char* key;
};

// The key of the name in the table, null when the table does not hold it.
template <size_t N> const char* KeyOf(const char* name, const TextKey (&table)[N])
{
    for (const TextKey& entry : table)
        if (Is(name, entry.name))
            return entry.key;
    return nullptr;
}

// The text cut to 31 characters in a newly allocated 8-bit answer; null when nothing could be allocated.
char* AnswerText(const char* text);
// The text, its tokens substituted, in a newly allocated UTF-16 answer; null when nothing could be allocated.
char16_t* AnswerWide(const char16_t* text);
// The "NewUIStrings" text of the key, its tokens substituted, as a newly allocated UTF-16 answer.
char16_t* AnswerUIString(const char* key);

// A screen target's end: its screen unloaded, the pictures and sounds it registered under its name dropped
// and every name it serves withdrawn.
void CloseScreenTarget(UITarget& target, s32 screen);

} // namespace uinames
