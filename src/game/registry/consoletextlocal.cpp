// Clock times and money amounts from the localised patterns of the string tables.
#include "registry/consoletext.h"

#include "registry/gameregistry.h"
#include "text/e_format.h"

namespace {

constexpr u32 kNumberUnits = 32;
constexpr u32 kKeyBytes = 64;
constexpr s32 kHoursOnClock = 12;
constexpr s32 kThousand = 1000;

// The UTF-16 form of a number inserted by the time and money routines, shared and emptied before and after.
char16_t gNumberUnits[kNumberUnits];

void UIText(const char* key, RefWString& out)
{
    CurrentGameRegistry().GetUIString(out, key);
}

// Formats value into the shared number units and replaces the token `name` of text with it.
u32 ReplaceWithNumber(const FixedWString& text, const char16_t* name, s32 value, s32 width, FixedWString& out)
{
    gNumberUnits[0] = 0;
    FormatInt(value, gNumberUnits, kNumberUnits, width);
    const u32 result = ReplaceToken(text, name, gNumberUnits, out);
    gNumberUnits[0] = 0;
    return result;
}

} // namespace

u32 FormatTime(s32 hour, s32 minute, s32 /*unused*/, FixedWString& out)
{
    RefWString text;
    UIText("time format", text);
    char16_t patternUnits[kConsoleTextCapacity];
    FixedWString pattern(patternUnits, s32(kConsoleTextCapacity));
    pattern.Assign(text.CStr());

    const bool twelveHour = pattern.Find(ConsoleTokens::kAmPm) >= 0;
    const bool pm = hour >= kHoursOnClock;
    s32 shownHour = hour % kHoursOnClock;
    if (shownHour == 0)
        shownHour = kHoursOnClock;

    out.Clear();
    u32 result = ReplaceWithNumber(pattern, ConsoleTokens::kMinutes, minute, 2, out);
    if (twelveHour)
        result = ReplaceWithNumber(out, ConsoleTokens::kHour, shownHour, 0, out);
    else
        result = ReplaceWithNumber(out, ConsoleTokens::kHours24, hour, 2, out);

    RefWString separator;
    UIText("time seperator", separator);
    result = ReplaceToken(out, ConsoleTokens::kColon, separator.CStr(), out);
    if (twelveHour)
        result = ReplaceToken(out, ConsoleTokens::kAmPm, pm ? u"pm" : u"am", out);
    return result;
}

void FormatMoney(s32 amount, FixedWString& out, u32 withSymbol)
{
    const bool negative = amount < 0;
    if (negative)
        amount = amount == -2147483647 - 1 ? 0 : -amount;
    if (amount > kMaxMoney)
        amount = kMaxMoney;

    const char* key = amount <= kThousand - 1 ? "money_less_than_1000" : "money_greater_than_999";
    RefWString pattern;
    UIText(key, pattern);
    // The lookup never fails; an absent pattern is the empty text, and then out is left as it is.
    if (pattern.IsEmpty())
        return;
    if (!withSymbol) {
        char plainKey[kKeyBytes];
        ESnprintf(plainKey, kKeyBytes, "%s_no_symbol", key);
        UIText(plainKey, pattern);
        if (pattern.IsEmpty())
            return;
    }

    const s32 thousands = amount / kThousand;
    const s32 rest = amount % kThousand;
    char16_t textUnits[kConsoleTextCapacity];
    FixedWString text(textUnits, s32(kConsoleTextCapacity));
    if (negative)
        text.Append(u"-");
    text.Append(pattern.CStr());

    ReplaceWithNumber(text, ConsoleTokens::kThousands, thousands, 0, out);
    const s32 restWidth = (thousands != 0 || rest >= 100) ? 3 : (rest >= 10 ? 2 : 1);
    ReplaceWithNumber(out, ConsoleTokens::kHundreds, rest, restWidth, out);
}
