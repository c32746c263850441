// Tokens in the texts movies show: "<money>", "<p1_first_name>", "<hours24>" and the like stand for current
// game values, read from the UI variable database (ui/base/uidb.h) at the moment of substitution.
//
// `UISubstituteTokensW` walks a UTF-16 text and, at each "<", tries the tokens in a fixed order, each over
// exactly its own length ("<money2>" before "<money>"); a match is replaced by its value, anything else (a
// markup tag such as "<COLOR_...>") passes through untouched. The text is changed in place only when a
// token was replaced; the result is cut to 2047 units and to the caller's buffer. Application thread only.
#pragma once

#include "base/e_types.h"

constexpr u32 kUITokenOutputUnits = 2048;   // the substituted text: 2047 units and the terminator
constexpr u32 kUITextUnits = 4096;          // the framework's own text buffers

// 1 when at least one token was replaced (the text then holds the result), else 0 and the text untouched.
u32 UISubstituteTokensW(char16_t* text, u32 capacity = kUITextUnits);

// A screen's answer to a localizable name: the text (null reads empty) with its tokens filled, cut to the
// framework's buffer, in a new block from `JotViewer::Alloc` that the caller frees; null when none is left.
char16_t* UILocalizableAnswer(const char16_t* text);

// The name keyboard's mode, which the name-keyboard screen sets while it is open: 2 and 3 name the first
// player, 4 and 5 the second, 6 the family, 7 and 8 the family member being made.
s32& UINameKeyboardMode();
