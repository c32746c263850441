// Routines on terminated texts of either character width.
//
// EString, EWString, EFixedString and the path helpers scan, compare and rewrite texts by the same rules;
// each rule is written here once as a template over the character type (char or EWChar) and each class
// keeps only what is its own: where the result goes and what a failed allocation means. Nothing here
// allocates. Lengths and indexes count characters, not bytes; a text is read up to its terminator or the
// length given.
#pragma once

#include <cstring>
#include "base/e_types.h"

namespace ETextOps {

inline const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

template <typename Char>
bool IsAsciiLetter(Char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
template <typename Char>
bool IsAsciiDigit(Char c) { return c >= '0' && c <= '9'; }

template <typename Char>
Char UpperAscii(Char c) { return (c >= 'a' && c <= 'z') ? Char(c - 'a' + 'A') : c; }
template <typename Char>
Char LowerAscii(Char c) { return (c >= 'A' && c <= 'Z') ? Char(c - 'A' + 'a') : c; }

// -1, 0 or 1: the first pair of characters that differ once mapped (mapA(*a), mapB(*b)), compared as
// unsigned numbers. Both maps must keep 0 as 0, which ends the texts.
template <typename A, typename B, typename MapA, typename MapB>
int CompareMapped(const A* a, const B* b, MapA mapA, MapB mapB)
{
    for (;; ++a, ++b) {
        u32 x = u32(mapA(*a));
        u32 y = u32(mapB(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

// Index of the first place where `sub` matches `text` once both are mapped, or -1; -1 also for an empty
// text and for a sub longer than the text.
template <typename Char, typename Map>
s32 FindMapped(const Char* text, u32 length, const Char* sub, u32 subLength, Map map)
{
    if (length == 0 || subLength > length)
        return -1;
    for (u32 start = 0; start + subLength <= length; ++start) {
        u32 i = 0;
        while (i < subLength && map(text[start + i]) == map(sub[i]))
            ++i;
        if (i == subLength)
            return s32(start);
    }
    return -1;
}

// Index of the first `c` at or after `start` (negative: 0), or -1; -1 for the terminator.
template <typename Char>
s32 FindUnit(const Char* text, s32 length, Char c, s32 start)
{
    if (c == 0 || start >= length)
        return -1;
    for (s32 i = start > 0 ? start : 0; i < length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

// Index of the last `c`, or -1; -1 for the terminator.
template <typename Char>
s32 ReverseFindUnit(const Char* text, u32 length, Char c)
{
    if (c == 0)
        return -1;
    for (s32 i = s32(length) - 1; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

// The part of a text of `length` characters that starts at `start` and runs for `count` (-1: to the
// end): *start is clamped to the length and the answer, the part's length, to what follows it.
inline u32 ClampPart(u32 length, u32* start, s32 count)
{
    if (*start > length)
        *start = length;
    u32 rest = length - *start;
    return (count < 0 || u32(count) > rest) ? rest : u32(count);
}

// How many characters at the front of `text` satisfy `pred`.
template <typename Char, typename Pred>
u32 LeadingRun(const Char* text, Pred pred)
{
    u32 n = 0;
    while (text[n] != 0 && pred(text[n]))
        ++n;
    return n;
}

// `length` less the run of characters at the end of `text` that satisfy `pred`.
template <typename Char, typename Pred>
u32 LengthBeforeTrailingRun(const Char* text, u32 length, Pred pred)
{
    while (length > 0 && pred(text[length - 1]))
        --length;
    return length;
}

// Replaces every character in place by map(character). Only characters that change are written.
template <typename Char, typename Map>
void MapUnits(Char* text, Map map)
{
    for (Char* p = text; *p != 0; ++p) {
        Char mapped = map(*p);
        if (mapped != *p)
            *p = mapped;
    }
}

// Drops every `c` in place.
template <typename Char>
void RemoveUnits(Char* text, Char c)
{
    Char* out = text;
    for (const Char* p = text; *p != 0; ++p)
        if (*p != c)
            *out++ = *p;
    *out = 0;
}

// Copies `length` characters of `text` (which may overlap the destination) to `destination`, cut to the
// capacity (terminator included; 0 writes nothing), and terminates.
template <typename Char>
void CopyCut(Char* destination, u32 capacity, const Char* text, size_t length)
{
    if (capacity == 0)
        return;
    if (length > capacity - 1)
        length = capacity - 1;
    std::memmove(destination, text, length * sizeof(Char));
    destination[length] = 0;
}

// Reads one line byte by byte through read(source, &byte, 1) into `line`, one character a byte, and
// answers its length. The line feed ends it and is dropped, and so is a carriage return before it; a
// line of `capacity` or more characters keeps its first capacity - 1 (the rest is read and skipped, a
// carriage return included). The line is not terminated.
template <typename Char, typename Read>
u32 ReadLineUnits(Read read, void* source, Char* line, u32 capacity)
{
    u32 length = 0;
    bool cut = false;
    u8 byte;
    while (read(source, &byte, 1) != 0 && byte != 10) {
        if (length < capacity - 1)
            line[length++] = Char(byte);
        else
            cut = true;
    }
    if (!cut && length > 0 && line[length - 1] == 13)
        --length;
    return length;
}

// Where the file name of a path starts: just past its last separator, else past its last ":" (the end
// of a drive or device), else 0. Only the first `length` characters are looked at.
template <typename Char, typename IsSeparator>
u32 NameStart(const Char* path, u32 length, IsSeparator isSeparator)
{
    u32 separator = 0, colon = 0;
    for (u32 i = 0; i < length; ++i) {
        if (isSeparator(path[i]))
            separator = i + 1;
        else if (path[i] == ':')
            colon = i + 1;
    }
    return separator != 0 ? separator : colon;
}

// Where the extension of a path starts: just past its last ".", unless a separator follows that dot;
// `length` when there is none.
template <typename Char, typename IsSeparator>
u32 ExtensionStart(const Char* path, u32 length, IsSeparator isSeparator)
{
    for (u32 i = length; i > 0; --i) {
        if (isSeparator(path[i - 1]))
            return length;
        if (path[i - 1] == '.')
            return i;
    }
    return length;
}

} // namespace ETextOps
