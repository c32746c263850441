// Console text formatting: numbers, clock times and money amounts as UTF-16 display text, and the
// substitution of named tokens inside localised texts.
//
// A token is a name between '<' and '>' (the minutes of the time pattern are "<min>"). The localised
// patterns come from the string tables: "time format" and "time seperator" (spelled so) for the clock,
// "money_less_than_1000" and "money_greater_than_999" (each also with "_no_symbol" appended) for money; the
// currency symbol, the digit-group separator and the order of the parts all come from those patterns.
//
// Contract a caller can rely on:
// - Every writer is bounded by its output's capacity and always terminates; output that does not fit is cut.
//   Numbers are formatted into a 32-byte scratch with a bound before they are widened.
// - A token is '<', a non-empty name without '<' or '>', '>'; the name is compared unit by unit, case kept.
//   The first such token with the given name is replaced; a missing token leaves the text unchanged (result
//   0). Positions are full width: texts longer than 65535 units are handled like short ones.
// - `ReplaceAllTokens` continues after each inserted replacement, so a replacement that holds its own token
//   is inserted once per token of the text and never re-expanded.
// - The `FixedWString` form of `ReplaceToken` works on a 256-unit copy of the text (at most 255 units of it),
//   so the output may be the text itself.
// - A missing money pattern (the lookup gives the empty text) leaves the output unchanged.
// The scratch buffers are shared statics: Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"

// The token names the routines use (the game registry installs the same texts as its global tokens).
namespace ConsoleTokens {
inline constexpr const char16_t* kHour     = u"hour";
inline constexpr const char16_t* kHours24  = u"hours24";
inline constexpr const char16_t* kMinutes  = u"min";
inline constexpr const char16_t* kAmPm     = u"am-pm";
inline constexpr const char16_t* kColon    = u":";
inline constexpr const char16_t* kThousands = u"1000s";
inline constexpr const char16_t* kHundreds = u"100s";
} // namespace ConsoleTokens

constexpr u32 kConsoleTextCapacity = 256;     // the local pattern and copy buffers, in units
constexpr s32 kMaxMoney = 999999;

// "%0*d" with width when width > 0, else "%d", widened into out (capacity units); the units written.
u32 FormatInt(s32 value, char16_t* out, u32 capacity, s32 width);
// Each byte sign-extended to a unit (0x80..0xFF become 0xFF80..0xFFFF); at most capacity - 1 units, then a
// zero unit; answers the count copied (capacity 0 writes nothing).
u32 NarrowToWide(const char* text, char16_t* out, u32 capacity);
// The low byte of each unit; at most capacity - 1 bytes, then a zero byte; answers the count copied.
u32 WideToNarrow(const char16_t* text, char* out, u32 capacity);

// out = text with its first token `name` replaced by `replacement`: 1, or 0 with out an unchanged copy.
u32 ReplaceToken(const FixedWString& text, const char16_t* name, const char16_t* replacement, FixedWString& out);
u32 ReplaceToken(const RefWString& text, const char16_t* name, const char16_t* replacement, RefWString& out);
// Every token `name` replaced: 1 when at least one was.
u32 ReplaceAllTokens(const RefWString& text, const char16_t* name, const char16_t* replacement, RefWString& out);

// The localised clock time of hour (0..23) and minute; `unused` is ignored. Answers the result of the last
// replacement.
u32  FormatTime(s32 hour, s32 minute, s32 unused, FixedWString& out);
// The localised money text of amount (its magnitude capped at 999999; a negative amount is shown with "-"
// before the pattern); withSymbol 0 takes the patterns without the currency symbol.
void FormatMoney(s32 amount, FixedWString& out, u32 withSymbol);
