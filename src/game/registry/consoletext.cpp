// Numbers into UTF-16 text, narrow/wide copies, and token substitution.
#include "registry/consoletext.h"

#include <cstring>

#include "text/e_format.h"

namespace {

constexpr u32 kNumberScratchBytes = 32;
constexpr u32 kNotFound = 0xFFFFFFFFu;
constexpr char16_t kOpen = u'<';
constexpr char16_t kClose = u'>';

// The 8-bit result of the number formatter, shared by every caller and emptied before and after use.
char gNumberScratch[kNumberScratchBytes];

u32 UnitLength(const char16_t* text)
{
    u32 n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// The first token `name` at or after `from`: the positions of its '<' and '>'. The first '<' and the first
// '>' make a pair; when they do not name the token the search goes on after that '>'. A '>' before its '<'
// ends the search (the localised texts hold no stray delimiters).
bool FindToken(const char16_t* text, u32 length, const char16_t* name, u32 nameLength, u32 from,
               u32& open, u32& close)
{
    auto next = [&](u32 start, char16_t c) {
        for (u32 i = start; i < length; ++i)
            if (text[i] == c)
                return i;
        return kNotFound;
    };
    u32 a = next(from, kOpen);
    u32 b = next(from, kClose);
    while (a != kNotFound && b != kNotFound && b > a) {
        const u32 k = b - a - 1;
        if (k != 0 && k == nameLength && std::memcmp(text + a + 1, name, nameLength * sizeof(char16_t)) == 0) {
            open = a;
            close = b;
            return true;
        }
        a = next(b + 1, kOpen);
        b = next(b + 1, kClose);
    }
    return false;
}

} // namespace

u32 NarrowToWide(const char* text, char16_t* out, u32 capacity)
{
    if (!out || capacity == 0)
        return 0;
    u32 n = 0;
    if (text)
        for (; n + 1 < capacity && text[n]; ++n)
            out[n] = char16_t(s16(s8(text[n])));      // sign-extended, as the console's char is signed
    out[n] = 0;
    return n;
}

u32 WideToNarrow(const char16_t* text, char* out, u32 capacity)
{
    if (!out || capacity == 0)
        return 0;
    u32 n = 0;
    if (text)
        for (; n + 1 < capacity && text[n]; ++n)
            out[n] = char(text[n] & 0xFF);
    out[n] = 0;
    return n;
}

u32 FormatInt(s32 value, char16_t* out, u32 capacity, s32 width)
{
    gNumberScratch[0] = 0;
    // The scratch bounds the text: a wider field than it holds would only be cut.
    if (width > s32(kNumberScratchBytes - 1))
        width = s32(kNumberScratchBytes - 1);
    if (width > 0)
        ESnprintf(gNumberScratch, kNumberScratchBytes, "%0*d", int(width), int(value));
    else
        ESnprintf(gNumberScratch, kNumberScratchBytes, "%d", int(value));
    const u32 n = NarrowToWide(gNumberScratch, out, capacity);
    gNumberScratch[0] = 0;
    return n;
}

u32 ReplaceToken(const FixedWString& text, const char16_t* name, const char16_t* replacement, FixedWString& out)
{
    char16_t units[kConsoleTextCapacity];
    FixedWString copy(units, s32(kConsoleTextCapacity));
    copy.AssignFixed(text);                       // out may be text itself
    const u32 length = u32(copy.Length());
    out.Clear();
    u32 open, close;
    if (!FindToken(units, length, name, UnitLength(name), 0, open, close)) {
        out.AssignFixed(copy);
        return 0;
    }
    out.Append(units, s32(open));
    out.Append(replacement);
    if (close + 1 < length)
        out.Append(units + close + 1);
    return 1;
}

namespace {

// out = text with the first token at or after `from` replaced; `resume` receives the position after the
// inserted replacement.
u32 ReplaceTokenFrom(const RefWString& text, const char16_t* name, const char16_t* replacement, RefWString& out,
                     u32 from, u32& resume)
{
    u32 open, close;
    if (!FindToken(text.CStr(), text.Length(), name, UnitLength(name), from, open, close)) {
        out = text;
        return 0;
    }
    const u32 replacementLength = UnitLength(replacement);
    RefWString result(text.CStr(), open);
    result.Append(replacement ? replacement : u"", replacementLength);
    result.Append(text.CStr() + close + 1, text.Length() - close - 1);
    out = result;
    resume = open + replacementLength;
    return 1;
}

} // namespace

u32 ReplaceToken(const RefWString& text, const char16_t* name, const char16_t* replacement, RefWString& out)
{
    u32 resume = 0;
    return ReplaceTokenFrom(text, name, replacement, out, 0, resume);
}

u32 ReplaceAllTokens(const RefWString& text, const char16_t* name, const char16_t* replacement, RefWString& out)
{
    RefWString work = text;
    u32 from = 0;
    u32 any = 0;
    // Searching on after the inserted text: a replacement that holds its own token cannot loop.
    while (ReplaceTokenFrom(work, name, replacement, work, from, from))
        any = 1;
    out = work;
    return any;
}
