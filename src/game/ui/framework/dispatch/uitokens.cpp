// Tokens in the texts movies show (see ui/framework/dispatch/uitokens.h).
#include "ui/framework/dispatch/uitokens.h"

#include <cstdio>
#include <cstring>

#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"

namespace uitokens {

// Replaces tokens such as "<hours24>" in UTF-16 text with current values from the UI variable
// database. UISubstituteTokensW scans the text, matches each "<" against kTokens, and lets Replace
// write the value into a separate Output buffer, which is copied back at the end.
// UILocalizableAnswer does the same on a copy and returns a block of exact size. This mode decides
// which name variables the two keyboard tokens read.
s32 gNameKeyboardMode = 0;

// Where replacements go: the output buffer, cut at its last unit.
struct Output {
    char16_t* units;
    u32       limit;   // units that may hold text
    u32       length = 0;

    void Put(char16_t c)
    {
        // Units beyond the limit are dropped silently, so an overlong result is cut instead of
        // overrunning the buffer.
        if (length < limit)
            units[length++] = c;
    }
    void Put(const char16_t* text)
    {
        // Null text writes nothing, so a token whose variable has no string simply disappears.
        for (; text && *text; ++text)
            Put(*text);
    }
    void PutNumber(s32 value, const char* format)
    {
        // Enough for a 32-bit number: "-2147483648" takes 11 characters and the terminator.
        char digits[16];
        std::snprintf(digits, sizeof(digits), format, int(value));
        for (const char* c = digits; *c; ++c)
            Put(char16_t(u8(*c)));
    }
};

const char* KeyboardName(bool first)
{
    switch (gNameKeyboardMode) {
    case 2:
    case 3: return first ? "Player1FirstName" : "Player1LastName";
    case 4:
    case 5: return first ? "Player2FirstName" : "Player2LastName";
    case 6: return "FamilyName";
    case 7:
    case 8: return first ? "FamilyFirstName" : "FamilyLastName";
    default: return nullptr;
    }
}

// PlayerNumber 0 picks the first name; any other value picks the second.
const char* ByPlayer(const char* first, const char* second) { return UIDB::GetInt("PlayerNumber") ? second : first; }

// Replaces one token; the tokens in the order they are tried.
void Replace(u32 token, Output& out)
{
    // The case numbers are indexes into kTokens, so an entry added or moved there must be matched
    // here. Index 19 is "<hours24>", for example, and writes 7 as "07".
    switch (token) {
    case 0: out.Put(UIDB::GetString("dovrelinsP2")); break;
    case 1: out.Put(UIDB::GetString("dovrelins")); break;
    case 2: out.Put(UIDB::GetInt("SelectedMemoryCard") ? u'B' : u'A'); break;
    case 3: out.PutNumber(UIDB::GetInt("MemoryCardRecordSize"), "%d"); break;
    case 4: out.Put(UIDB::GetString("Player1FirstName")); break;
    case 5: out.Put(UIDB::GetString("Player2FirstName")); break;
    case 6: out.Put(UIDB::GetString("Player1LastName")); break;
    case 7: out.Put(UIDB::GetString("Player2LastName")); break;
    case 8: out.Put(UIDB::GetString(ByPlayer("Player1FirstName", "Player2FirstName"))); break;
    case 9: out.Put(UIDB::GetString(ByPlayer("Player1LastName", "Player2LastName"))); break;
    case 10:
    case 11: {
        // Index 10 is "<kb_first_name>" and 11 "<kb_last_name>". A mode without a variable gives
        // null, and the token becomes a single space.
        const char* name = KeyboardName(token == 10);
        if (name)
            out.Put(UIDB::GetString(name));
        else
            out.Put(u' ');
        break;
    }
    case 12: out.Put(UIDB::GetString("Motive_Name")); break;
    case 13: out.Put(UIDB::GetString("Motive_NameP2")); break;
    case 14: out.Put(UIDB::GetString("Motive_Value")); break;
    case 15: out.Put(UIDB::GetString("Motive_ValueP2")); break;
    case 16: out.Put(UIDB::GetString("Object_Value")); break;
    case 17: out.Put(UIDB::GetString("Object_ValueP2")); break;
    case 18: out.PutNumber(UIDB::GetInt("hours"), "%d"); break;
    case 19: out.PutNumber(UIDB::GetInt("hours24"), "%02d"); break;
    case 20: out.PutNumber(UIDB::GetInt("mins"), "%02d"); break;
    case 21: out.PutNumber(UIDB::GetInt("secs"), "%02d"); break;
    case 22: out.Put(UIDB::GetString("meridian")); break;
    case 23: out.Put(UIDB::GetString("unlock_aspiration_points")); break;
    default: break;
    }
}

// The closing ">" is part of each token, so none is the beginning of another: "<money>" cannot
// match inside "<money2>".
const char* const kTokens[] = {
    "<money2>",        "<money>",         "<#>",              "<size>",           "<p1_first_name>",
    "<p2_first_name>", "<p1_last_name>",  "<p2_last_name>",   "<first_name>",     "<last_name>",
    "<kb_first_name>", "<kb_last_name>",  "<motive_name>",    "<motive_name2>",   "<motive_value>",
    "<motive_value2>", "<object_value>",  "<object_value2>",  "<hour>",           "<hours24>",
    "<minutes>",       "<seconds>",       "<meridian>",       "<unlock_aspiration_points>",
};

// The length of the token at `at`, or 0; the compare reads at most the `remaining` units of the text.
u32 Matches(const char16_t* at, u32 remaining, const char* token)
{
    u32 n = 0;
    // The bound is tested before the unit is read, so a token cut off by the end of the text is no
    // match.
    for (; token[n]; ++n)
        if (n >= remaining || at[n] != char16_t(u8(token[n])))
            return 0;
    return n;
}

} // namespace uitokens

using namespace uitokens;

s32& UINameKeyboardMode() { return gNameKeyboardMode; }

u32 UISubstituteTokensW(char16_t* text, u32 capacity)
{
    if (!text || capacity == 0)
        return 0;
    u32 length = 0;
    bool marked = false;
    // Also stops at `capacity`, so text without a terminator is not read past its end.
    while (length < capacity && text[length]) {
        marked = marked || text[length] == u'<';
        ++length;
    }
    // Text without "<" cannot hold a token, so it returns before the buffer is allocated.
    if (!marked)
        return 0;
    // A replacement can be longer than its token, and writing it straight into `text` would
    // overwrite units not yet scanned.
    char16_t* buffer = new char16_t[kUITokenOutputUnits];
    if (!buffer)
        return 0;
    Output out{buffer, kUITokenOutputUnits - 1};
    bool replaced = false;
    // Scans the source text and not the output, so a "<" inside an inserted value is not expanded
    // again.
    for (u32 i = 0; i < length;) {
        if (text[i] != u'<') {
            out.Put(text[i++]);
            continue;
        }
        u32 skip = 0;
        for (u32 t = 0; t < sizeof(kTokens) / sizeof(kTokens[0]) && !skip; ++t) {
            skip = Matches(text + i, length - i, kTokens[t]);
            if (skip)
                Replace(t, out);
        }
        if (skip) {
            replaced = true;
            i += skip;
        } else {
            // A "<" that starts no known token is kept as ordinary text, and the scan goes on with
            // the next unit.
            out.Put(text[i++]);
        }
    }
    if (replaced) {
        // Cuts the result to the caller's buffer: with a capacity of 8 and 10 units of output, 7
        // are copied and the terminator follows. The capacity is at least 1 here, so the
        // subtraction cannot wrap.
        const u32 n = out.length < capacity - 1 ? out.length : capacity - 1;
        for (u32 k = 0; k < n; ++k)
            text[k] = buffer[k];
        text[n] = 0;
    }
    delete[] buffer;
    // The result tells whether something was replaced, not how many tokens were.
    return replaced ? 1 : 0;
}

char16_t* UILocalizableAnswer(const char16_t* text)
{
    // The full-size scratch gives replacements room to grow; the block returned below is sized
    // after they are done.
    char16_t* scratch = static_cast<char16_t*>(JotViewer::Alloc(kUITextUnits * sizeof(char16_t)));
    if (!scratch)
        return nullptr;
    u32 n = 0;
    // Null text skips the loop and gives an empty answer. Longer text is cut one unit short of the
    // block, leaving room for the terminator.
    for (; text && text[n] && n + 1 < kUITextUnits; ++n)
        scratch[n] = text[n];
    scratch[n] = 0;
    UISubstituteTokensW(scratch, kUITextUnits);
    u32 length = 0;
    while (scratch[length])
        ++length;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc((length + 1) * u32(sizeof(char16_t))));
    // The extra unit carries the terminator across.
    if (out)
        std::memcpy(out, scratch, (length + 1) * sizeof(char16_t));
    JotViewer::Free(scratch);
    return out;
}
