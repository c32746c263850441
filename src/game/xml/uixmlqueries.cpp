// Typed readers over raw XML text (see xml/uixmlqueries.h).
#include "xml/uixmlqueries.h"

#include "xml/uixmlscan.h"

namespace uixml {

namespace uixmlqueries {

// Whether the tag name at the '<' of p equals the name (ending at whitespace, '>' or '/'), whose length is n.
bool TagNameIs(const char* p, const char* name, u32 n)
{
    const char* q = p + 1;
    // A text that ends early differs from the name at its terminator, so the loop stops before
    // reading past it.
    for (u32 i = 0; i < n; ++i, ++q)
        if (*q != name[i])
            return false;
    // Without this check "item" would also match the tag "items".
    return !*q || IsSpace(*q) || *q == '>' || *q == '/';
}

u32 TagNameLength(const char* p)
{
    // Stops at the same characters TagNameIs accepts as an end, so a length measured here can be
    // handed to it.
    u32 n = 0;
    for (const char* q = p + 1; *q && !IsSpace(*q) && *q != '>' && *q != '/'; ++q)
        ++n;
    return n;
}

const char* NextOpen(const char* p)
{
    // A p already at '<' is returned unchanged, so callers must move past an element before
    // searching again.
    while (*p && *p != '<')
        ++p;
    return *p ? p : nullptr;
}

// Where the value of the named attribute starts (after its '=' and any whitespace), or null.
const char* FindAttributeValue(const char* element, const char* name)
{
    if (!element || !name || *element != '<')
        return nullptr;
    u32 n = 0;
    while (name[n])
        ++n;
    const char* q = SkipTagName(element);
    for (;;) {
        q = SkipSpace(q);
        u32 i = 0;
        while (i < n && q[i] == name[i])
            ++i;
        // A matching prefix is not enough: looking for "id" at idx="3" finds 'x' where '=' should
        // be, and the scan goes on. An empty name never matches. The answer still points at the
        // opening quote, if there is one.
        if (i == n && n > 0) {
            const char* after = SkipSpace(q + n);
            if (*after == '=')
                return SkipSpace(after + 1);
        }
        q = SkipAttribute(q);
        if (!q)
            return nullptr;
    }
}

s32 ReadInteger(const char* p)
{
    // A plus may be followed by a minus, so "+-5" reads as -5. Reading ends at the first other
    // character: "12px" gives 12, and text without digits gives 0.
    if (*p == '+')
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    u32 value = 0;   // unsigned, so that a long digit run wraps instead of overflowing
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + u32(*p - '0');
    return s32(negative ? 0u - value : value);
}

bool StartsWithNoCase(const char* p, const char* word)
{
    // The word must be given in lower case, since only the text is folded. This is a prefix test,
    // so "trueish" starts with "true".
    for (; *word; ++p, ++word) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return true;
}

// A run of digits, saturating well above every accepted range.
s32 ReadField(const char** p)
{
    s32 value = 0;
    for (; **p >= '0' && **p <= '9'; ++*p)
        if (value < 100000)
            value = value * 10 + (**p - '0');
    return value;
}

bool IsLeap(s32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr s32 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Fields {
    // Ordered from the largest unit to the smallest; Compare relies on this to make the first
    // difference decide which time is earlier.
    s32 f[6];   // year - 1900, month 0-11, day, hour, minute, second
};

Fields FieldsOf(u32 seconds)
{
    Fields out{};
    CalendarFields(seconds, &out.f[0], &out.f[1], &out.f[2], &out.f[3], &out.f[4], &out.f[5]);
    return out;
}

s32 Compare(const Fields& a, const Fields& b)
{
    for (int i = 0; i < 6; ++i)
        if (a.f[i] != b.f[i])
            return a.f[i] < b.f[i] ? -1 : 1;
    return 0;
}

} // namespace uixmlqueries

// Walks one level per dotted segment, skipping siblings whose name differs. The first match is
// final: if it lacks the next segment, a later sibling of the same name is not tried. "a.b"
// answers the '<' of b, while "a.b." answers the start of b's content.
const char* FindByPath(const char* text, const char* path)
{
    if (!text || !path)
        return nullptr;
    const char* p = text;
    const char* segment = path;
    for (;;) {
        p = uixmlqueries::NextOpen(p);
        if (!p)
            return nullptr;
        if (p[1] == '?' || p[1] == '!') {
            p = SkipElement(p);
            if (!p)
                return nullptr;
            continue;
        }
        // An end tag here closes the enclosing element, so this level has no more candidates.
        if (p[1] == '/')
            return nullptr;
        u32 n = 0;
        while (segment[n] && segment[n] != '.')
            ++n;
        if (!uixmlqueries::TagNameIs(p, segment, n)) {
            p = SkipElement(p);
            if (!p)
                return nullptr;
            continue;
        }
        if (!segment[n])
            return p;
        segment += n + 1;
        if (!*segment)
            return ContentStart(p);
        p = ContentStart(p);
        if (!p)
            return nullptr;
    }
}

const char* NextSameName(const char* text)
{
    const char* first = text ? uixmlqueries::NextOpen(text) : nullptr;
    if (!first)
        return nullptr;
    // The name is compared in place in the text. Each element is skipped whole, so one of the same
    // name nested inside it is not returned.
    const u32 n = uixmlqueries::TagNameLength(first);
    const char* q = SkipElement(first);
    while (q) {
        q = uixmlqueries::NextOpen(q);
        if (!q || q[1] == '/')
            return nullptr;
        if (uixmlqueries::TagNameIs(q, first + 1, n))
            return q;
        q = SkipElement(q);
    }
    return nullptr;
}

s32 ContentAsInteger(const char* element, s32 fallback)
{
    const char* c = element ? ContentStart(element) : nullptr;
    // The fallback stands for missing content only; content that isn't a number reads as 0.
    return c ? uixmlqueries::ReadInteger(SkipSpace(c)) : fallback;
}

u32 ContentAsFourCC(const char* element, u32 fallback)
{
    const char* c = element ? ContentStart(element) : nullptr;
    if (!c)
        return fallback;
    // Starting from four spaces pads a short code on the left: "abc" becomes 0x20616263. Each
    // character pushes out the oldest, so a longer text keeps its last four.
    u32 word = 0x20202020u;
    for (c = SkipSpace(c); u8(*c) > 32 && *c != '<'; ++c)
        word = (word << 8) | u8(*c);
    return word;
}

u32 ContentAsDate(const char* element, u32 fallback)
{
    const char* c = element ? ContentStart(element) : nullptr;
    return c ? DateSeconds(SkipSpace(c), fallback) : fallback;
}

s32 ContentAsBytes(const char* element, u8* buffer, s32 capacity)
{
    if (capacity < 0)
        return -1;
    const char* c = element ? ContentStart(element) : nullptr;
    if (!c)
        return 0;
    // A character that is no hex digit counts as 0 and does not stop the read, so "G1" gives 0x01.
    auto digit = [](char ch) -> u8 {
        if (ch >= '0' && ch <= '9')
            return u8(ch - '0');
        if (ch >= 'a' && ch <= 'f')
            return u8(ch - 'a' + 10);
        if (ch >= 'A' && ch <= 'F')
            return u8(ch - 'A' + 10);
        return 0;
    };
    s32 count = 0;
    // A pair also ends at the '<' of the end tag, which reads as no digit.
    auto inPair = [](char ch) { return u8(ch) > '/' && ch != '<'; };
    // The first character is tested before the second, so the terminator is never passed. A lone
    // last digit is dropped: "1A2" gives one byte, and "1A 2B" ends at the space after one.
    for (c = SkipSpace(c); inPair(c[0]) && inPair(c[1]); c += 2) {
        // With a null buffer the pairs are only counted and the capacity is not applied, which
        // lets a caller size its buffer first. With a buffer, a result equal to the capacity may
        // mean that more data followed.
        if (buffer) {
            if (count >= capacity)
                break;
            buffer[count] = u8(digit(c[0]) << 4 | digit(c[1]));
        }
        ++count;
    }
    return count;
}

s32 AttributeAsText(const char* element, const char* name, char* buffer, s32 size, const char* fallback)
{
    if (!buffer || size <= 0)
        return -1;
    if (const char* value = uixmlqueries::FindAttributeValue(element, name))
        return ReadValue(value, buffer, size);
    // Without a fallback a missing attribute gives -1 and the buffer is left untouched.
    if (!fallback)
        return -1;
    s32 n = 0;
    // One byte is kept for the terminator: with size 4, "hello" is stored as "hel" and 3 is
    // returned.
    while (n < size - 1 && fallback[n]) {
        buffer[n] = fallback[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

s32 AttributeAsInteger(const char* element, const char* name, s32 fallback)
{
    const char* v = uixmlqueries::FindAttributeValue(element, name);
    if (!v)
        return fallback;
    if (*v == '"' || *v == '\'')
        ++v;
    if (uixmlqueries::StartsWithNoCase(v, "true"))
        return 1;
    if (uixmlqueries::StartsWithNoCase(v, "false"))
        return 0;
    return uixmlqueries::ReadInteger(v);
}

u32 AttributeAsFourCC(const char* element, const char* name, u32 fallback)
{
    const char* v = uixmlqueries::FindAttributeValue(element, name);
    if (!v)
        return fallback;
    char quote = 0;
    // An unquoted value leaves quote at 0, and then whitespace, '>' or the end of the text closes
    // it. Whitespace ends a quoted value too.
    if (*v == '"' || *v == '\'')
        quote = *v++;
    u32 word = 0x20202020u;
    for (; *v && *v != quote && *v != '>' && !IsSpace(*v); ++v)
        word = (word << 8) | u8(*v);
    return word;
}

u32 AttributeAsDate(const char* element, const char* name, u32 fallback)
{
    const char* v = uixmlqueries::FindAttributeValue(element, name);
    if (!v)
        return fallback;
    if (*v == '"' || *v == '\'')
        ++v;
    return DateSeconds(v, fallback);
}

u32 DateSeconds(const char* p, u32 fallback)
{
    if (!p)
        return fallback;
    uixmlqueries::Fields want{};
    // Separators are optional and an absent field reads as 0, so a date without a time means
    // midnight. Digits run on without them, though: "20000102" reads as one huge year and gives
    // the fallback.
    const s32 year = uixmlqueries::ReadField(&p);
    if (*p == '-' || *p == '.')
        ++p;
    const s32 month = uixmlqueries::ReadField(&p);
    if (*p == '-' || *p == '.')
        ++p;
    const s32 day = uixmlqueries::ReadField(&p);
    if (*p == ' ')
        ++p;
    const s32 hour = uixmlqueries::ReadField(&p);
    if (*p == ':')
        ++p;
    const s32 minute = uixmlqueries::ReadField(&p);
    if (*p == ':')
        ++p;
    const s32 second = uixmlqueries::ReadField(&p);
    // Checks each field alone, not the day against its month. A date that passes but doesn't
    // exist, such as 30 February, matches nothing in the search below and gives 0 instead of the
    // fallback.
    if (year < 1970 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 61)
        return fallback;
    want = {{year - 1900, month - 1, day, hour, minute, second}};
    // Inverts CalendarFields by binary search, which works because its fields grow with the
    // seconds. "1970-01-02 00:00:01" ends at 86401.
    u32 lo = 0, hi = 0xFFFFFFFFu;
    for (;;) {
        const u32 mid = lo + (hi - lo) / 2;
        const s32 c = uixmlqueries::Compare(uixmlqueries::FieldsOf(mid), want);
        if (c == 0)
            return mid;
        if (lo == hi)
            return 0;
        if (c < 0)
            lo = mid + 1;
        else if (mid == lo)
            return 0;
        else
            hi = mid - 1;
    }
}

s32 CalendarFields(u32 seconds, s32* year, s32* month, s32* day, s32* hour, s32* minute, s32* second)
{
    // Whole years and then whole months are taken off the day count. Day 790 loses 365 twice and
    // leaves 60 in 1972; January takes 31 and the leap February 29, leaving 0, which is 1 March.
    u32 days = seconds / 86400;
    const u32 rest = seconds % 86400;
    s32 y = 1970;
    for (;;) {
        const u32 length = uixmlqueries::IsLeap(y) ? 366 : 365;
        if (days < length)
            break;
        days -= length;
        ++y;
    }
    s32 m = 0;
    // Stops at index 11, so the days left after November belong to December without a test.
    for (; m < 11; ++m) {
        const u32 length = u32(uixmlqueries::kMonthDays[m] + (m == 1 && uixmlqueries::IsLeap(y) ? 1 : 0));
        if (days < length)
            break;
        days -= length;
    }
    // Each output pointer may be null, so a caller can ask for just the fields it needs.
    if (year)
        *year = y - 1900;
    if (month)
        *month = m;
    if (day)
        *day = s32(days) + 1;
    if (hour)
        *hour = s32(rest / 3600);
    if (minute)
        *minute = s32(rest / 60 % 60);
    if (second)
        *second = s32(rest % 60);
    return 0;
}

} // namespace uixml
