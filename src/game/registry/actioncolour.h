// The colour markup of interaction texts: an action's advertisement class (three bits of its flag word)
// tints its menu text, and ranks the classes of a group of actions.
//
// Classes 1 to 4 have the colours (26, 175, 39), (245, 245, 0), (145, 26, 18) and (128, 124, 128) (red,
// green, blue); class 0, and the classes 5 to 7 that no colour is given for, leave the text as it is. A tinted
// text has its spaces turned into '_' (the UI text layer ends a tag's text at a space) and the tag
// "<COLOR_FFrrggbb>" (upper-case hex) in front. Ranking: 4 highest, then 0, then the larger class.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

constexpr u32 kActionClassCount = 8;

void ColourActionText(RefWString& text, u32 actionClass);
bool ActionClassRanksAbove(u32 a, u32 b);            // false when equal
