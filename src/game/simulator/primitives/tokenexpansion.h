// Text tokens: the "$" names inside texts that trees show to the player (dialogs, interaction names, user
// events), replaced by values of the running tree (`WorldObjectImpl::ExpandTokens`, tokenexpansion.cpp).
//
// Fifteen tokens, expanded one pass each in this order: $Neighbor, $Me, $Object, $NameLocal,
// $LastNameLocal, $Local, $MoneyLocal, $PlayerFunds, $LocationName, $PlayerName, $FoodName, $JobName,
// $JobDesc, $JobTrackName, $TimeLocal. From $NameLocal on a token may carry parameters: ":" and digits (A),
// then ":" or "," and digits (B), as in "$Local:2" or "$JobName:0,1"; an absent parameter is -1. A token
// whose value cannot be found stays in the text as written.
//
// Contract:
// - Texts come from data files and hold names the player typed, so they are outside input. A replacement is
//   never searched again by its own pass: the pass resumes after the inserted text (a name holding "$Me"
//   stays as typed), while a later pass still expands its token inside an earlier replacement.
// - The text never grows beyond `kMaxExpandedUnits` units: a replacement that would take it past that is cut
//   to what fits (an empty replacement when the text was already that long). Numbers, money and times are
//   formatted into 256-unit buffers. No table text is ever used as a format.
// - Placeholder mode (used to measure the largest a text can become) puts "ABCDEFGHI" for a neighbour's
//   name, "ABCDEFGHIJKLMNOPQRST" for an object's name and 999999 for numbers and money.
// - Money, clock times, the "HouseData" location names, the UI strings and the dialog icons belong to the
//   game registry above the simulator: it installs them with `TextTokens::SetHooks` at start-up. Without a
//   hook money and times are written as plain decimal numbers and a location name is not found (the
//   token stays); a UI string is empty.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"

class ERQuickData;

struct TextTokenHooks {
    void (*formatMoney)(s32 amount, FixedWString& out, u32 withSymbol) = nullptr;
    void (*formatTime)(s32 hour, s32 minute, FixedWString& out) = nullptr;
    // The location name of row `row` of the "HouseData" table (empty when the row has none); false when the
    // table has no such row.
    bool (*locationName)(s32 row, RefWString& out) = nullptr;
    void (*uiString)(const char* key, RefWString& out) = nullptr;          // "NewUIStrings"
    const ERQuickData* (*dialogIconData)() = nullptr;                      // holds "DialogIconTable"
};

namespace TextTokens {
constexpr u32 kMaxExpandedUnits = 1024;
constexpr u32 kFormatUnits = 256;
constexpr s32 kPlaceholderNumber = 999999;
inline constexpr const char16_t* kNeighborPlaceholder = u"ABCDEFGHI";
inline constexpr const char16_t* kObjectPlaceholder = u"ABCDEFGHIJKLMNOPQRST";

void                  SetHooks(const TextTokenHooks& hooks);
const TextTokenHooks& GetHooks();
// The services through the hooks, with the fallbacks above.
void                  FormatMoney(s32 amount, FixedWString& out);   // without the currency symbol
void                  FormatTime(s32 hour, FixedWString& out);      // minute 0
void                  GetUIString(const char* key, RefWString& out);
} // namespace TextTokens

// The first occurrence of `token` at or after `start` in `text`: its index, or -1. `a` and `b` are set to
// -1, then to the parameters that follow the token; `length` to the units from the token's first unit to the
// end of what was parsed. A ":" right after the token always belongs to it (with or without digits); the
// second separator (":" or ",") only when digits follow it. Digits are "0" to "9" (no sign); a run too long
// for 32 bits saturates at 0x7FFFFFFF.
s32 FindParameterizedToken(const RefWString& text, const char16_t* token, s32 start, s32* length, s32* a, s32* b);
