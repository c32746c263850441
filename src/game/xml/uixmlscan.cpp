// The scanning rules of the game's XML reader (see xml/uixmlscan.h).
#include "xml/uixmlscan.h"

namespace uixml {

const char* SkipSpace(const char* p)
{
    // The terminator is not whitespace to IsSpace, so this loop stops on it by itself.
    while (IsSpace(*p))
        ++p;
    return p;
}

const char* FirstChildStart(const char* p)
{
    if (!*p)
        return p;
    for (const char* q = p + 1;; ++q) {
        if (!*q)
            return q;
        // A self-closing "<a/>" ends here, and so does a '/' in plain text ahead of the first '<'.
        if (*q == '/')
            return nullptr;
        if (*q == '<')
            return q[1] == '/' ? nullptr : q;
    }
}

const char* SkipElement(const char* p)
{
    if (*p != '<')
        return nullptr;
    const char* q;
    if (p[1] == '?') {
        q = p + 2;
        // Stops on the '?' of "?>" or on the character just before a '>', so the two steps below
        // land past the '>' either way.
        while (*q && *q != '?' && q[1] != '>')
            ++q;
        // Two characters on, but never past the end: a text ending in "?" stops at its terminator.
        for (int step = 0; step < 2 && *q; ++step)
            ++q;
    } else if (p[1] == '!') {
        // Counts nested angle brackets, so a declaration holding others, as in "<!DOCTYPE a
        // [<!ELEMENT a (b)>]>", goes from 1 to 2, back to 1, and ends at 0 on the outer '>'.
        s32 depth = 1;
        q = p + 1;
        while (depth > 0 && *q) {
            if (*q == '>')
                --depth;
            else if (*q == '<')
                ++depth;
            ++q;
        }
    } else {
        // The element's own start tag is already counted, and scanning begins inside it. In
        // "<a><b/></a>" the depth goes to 2 at "<b", back to 1 at its "/>", and to 0 at "</a>".
        s32 depth = 1;
        q = p + 1;
        while (depth > 0 && *q) {
            if (*q == '<') {
                depth += q[1] == '/' ? -1 : 1;
                while (*q && *q != '>')
                    ++q;
                if (*q)
                    q += q[-1] == '/' ? -1 : 1;   // back onto a "/>", so that it closes the element next
            } else if (*q == '/' && q[1] == '>') {
                --depth;
                q += 2;
            } else {
                ++q;
            }
        }
    }
    q = SkipSpace(q);
    // Siblings are walked by calling this repeatedly: the result may be the next sibling, loose
    // text or the parent's "</".
    return *q ? q : nullptr;
}

const char* ContentStart(const char* p)
{
    if (*p != '<')
        return nullptr;
    const char* q = p;
    while (*q && *q != '>')
        ++q;
    if (!*q)
        return q;
    // q is past the '<' here, so q[-1] stays inside the tag.
    return q[-1] == '/' ? nullptr : q + 1;
}

namespace uixmlscan {

bool StartsWith(const char* p, const char* word)
{
    for (; *word; ++p, ++word)
        if (*p != *word)
            return false;
    return true;
}

s32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

s32 CopyText(const char* from, char* buffer, s32 size)
{
    s32 n = 0;
    while (n < size - 1 && from[n]) {
        buffer[n] = from[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

} // namespace uixmlscan

// An unknown name gives '~' and consumes nothing after the '&', so "&foo;" reads as "~foo;". The
// closing ';' is optional for the known forms.
char DecodeEntity(const char* p, const char** next)
{
    struct Named {
        const char* name;
        char        c;
    };
    static constexpr Named kNamed[] = {{"amp", '&'}, {"apos", '\''}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}};
    char result = '~';
    const char* q = p;
    bool matched = false;
    // No name in the table is a prefix of another, so their order does not affect the match.
    for (const Named& named : kNamed)
        if (uixmlscan::StartsWith(p, named.name)) {
            result = named.c;
            for (const char* n = named.name; *n; ++n)   // the name's length: all of it matched
                ++q;
            matched = true;
            break;
        }
    if (!matched && *p == '#') {
        u32 number = 0;   // only the low 8 bits count; unsigned so that long digit runs wrap
        if (p[1] == 'x') {
            q = p + 2;
            for (s32 d; (d = uixmlscan::HexDigit(*q)) >= 0; ++q)
                number = number * 16 + u32(d);
        } else {
            q = p + 1;
            for (; *q >= '0' && *q <= '9'; ++q)
                number = number * 10 + u32(*q - '0');
        }
        // "#x41" gives 65, 'A', and so does "#321", as 321 & 255 is 65.
        result = char(number & 0xFF);
    }
    if (*q == ';')
        ++q;
    *next = q;
    return result;
}

s32 ReadContent(const char* p, char* buffer, s32 size, const char* fallback)
{
    if (!buffer || size <= 0)
        return -1;
    const char* c = ContentStart(p);
    // Only a null position takes the default; an empty or unclosed element reads as an empty text
    // of length 0.
    if (!c) {
        if (!fallback)
            return -1;
        return uixmlscan::CopyText(fallback, buffer, size);
    }
    c = SkipSpace(c);
    s32 n = 0;
    while (n < size - 1 && *c && *c != '<') {
        if (*c == '&')
            buffer[n++] = DecodeEntity(c + 1, &c);
        else
            buffer[n++] = *c++;
    }
    // Trims after decoding, so a final "&#32;" is dropped while a leading one stays. The u8 cast
    // keeps bytes from 128 up from counting as negative and being trimmed.
    while (n > 0 && u8(buffer[n - 1]) <= 32)
        --n;
    buffer[n] = 0;
    return n;
}

s32 CountChildren(const char* p)
{
    if (!*p)
        return 0;
    const char* s = FirstChildStart(p);
    if (s) {
        s32 count = 1;
        for (;;) {
            s = SkipElement(s);
            // Text without any '<' made FirstChildStart answer the end, where SkipElement gives
            // null: it counts as one child. Loose text after an element also counts once and ends
            // the count, since SkipElement needs a '<'.
            if (!s || (s[0] == '<' && s[1] == '/'))
                return count;
            ++count;
        }
    }
    // One character and a terminator are enough to tell whether there is text.
    char probe[2];
    return ReadContent(p, probe, sizeof probe, "") > 0 ? 1 : 0;
}

const char* SkipTagName(const char* p)
{
    const char* q = p + 1;
    // The name also ends at the tag's own '>' or '/': scanning on to the next whitespace would take the
    // attributes of whatever element comes after a tag without any ("<a><b k='1'/></a>" gave a the k of b).
    while (*q && u8(*q) > 32 && *q != '>' && *q != '/')
        ++q;
    return q;
}

const char* AttributeStart(const char* p, s32 n)
{
    if (n < 0 || *p != '<')
        return nullptr;
    const char* q = SkipTagName(p);
    const char* start = nullptr;
    // Runs n + 1 times, since a start counts only once SkipAttribute has found its '='. Each call
    // rescans from the tag name, so callers can raise n from 0 until null.
    for (s32 i = 0; i <= n; ++i) {
        q = SkipSpace(q);
        start = q;
        q = SkipAttribute(q);
        if (!q)
            return nullptr;
    }
    return start;
}

const char* SkipAttribute(const char* q)
{
    // Stopping at '>' keeps an '=' in later content from being taken for this tag's.
    while (*q && *q != '=' && *q != '>')
        ++q;
    if (*q != '=')
        return nullptr;
    q = SkipSpace(q + 1);
    if (*q == '"' || *q == '\'') {
        const char quote = *q++;
        while (*q && *q != quote)
            ++q;
        if (*q)
            ++q;
    }
    return q;
}

// The size must be at least 1, as the terminator is written regardless.
s32 ReadValue(const char* p, char* out, s32 size)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    char quote = 0;
    if (*p == '"' || *p == '\'')
        quote = *p++;
    s32 n = 0;
    while (n < size - 1 && *p && (quote ? *p != quote : *p != '>')) {
        if (*p == '&')
            out[n++] = DecodeEntity(p + 1, &p);
        else
            out[n++] = *p++;
    }
    out[n] = 0;
    return n;
}

void ReadAttribute(const char* start, char* name, char* value)
{
    u32 n = 0;
    const char* p = start;
    while (*p && *p != '=') {
        if (n < kTextBytes - 1)
            name[n++] = *p;
        // Moves on even when the name is full, so an overlong name is cut but its value is still
        // found.
        ++p;
    }
    name[n] = 0;
    value[0] = 0;
    if (*p == '=')
        ReadValue(p + 1, value, s32(kTextBytes));
}

void ReadTagName(const char* p, char* out)
{
    u32 n = 0;
    // On an empty text p itself is the terminator, so it must not be stepped over.
    for (const char* q = *p ? p + 1 : p; *q && *q != '>' && *q != '/' && *q != ' ' && n < kTextBytes - 1; ++q)
        out[n++] = *q;
    out[n] = 0;
}

void ReadRawText(const char* p, char* out)
{
    u32 n = 0;
    for (; p[n] && p[n] != '<' && n < kTextBytes - 1; ++n)
        out[n] = p[n];
    out[n] = 0;
}

} // namespace uixml
