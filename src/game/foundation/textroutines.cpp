/*
 * Walks zero-terminated texts unit by unit, copies them between 8-bit and 16-bit widths, and
 * reverses the bytes of values in place. The searches and the append are built on the length,
 * compare and copy loops, so a change to how those treat a terminator reaches them too. No state
 * is kept between calls.
 */
#include "foundation/textroutines.h"

u32 WStrLen(const char16_t* s)
{
    u32 n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

s32 WStrCmp(const char16_t* a, const char16_t* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // Both units widen to s32 before subtracting, so the result cannot wrap. A prefix sorts first
    // because its terminator takes part: "ab" against "abc" gives 0 - 99 = -99.
    return s32(*a) - s32(*b);
}

s32 WStrNCmp(const char16_t* a, const char16_t* b, u32 n)
{
    // No units to compare are equal texts; the loop below would otherwise look at the first pair.
    if (n == 0)
        return 0;
    // Decrementing first stops on the nth pair without stepping past it, leaving that pair for the
    // subtraction: "ab" and "ac" with n 2 advance once and give 98 - 99 = -1.
    while (--n > 0 && *a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return s32(*a) - s32(*b);
}

char16_t* WStrCpy(char16_t* destination, const char16_t* source)
{
    char16_t* d = destination;
    while ((*d++ = *source++) != 0) {
    }
    return destination;
}

char16_t* WStrNCpy(char16_t* destination, const char16_t* source, u32 n)
{
    u32 i = 0;
    for (; i < n && source[i] != 0; ++i)
        destination[i] = source[i];
    // Continues from where the copy stopped. A source of n or more units leaves nothing to fill,
    // and the destination then has no terminator.
    for (; i < n; ++i)
        destination[i] = 0;
    return destination;
}

const char16_t* WStrChr(const char16_t* s, char16_t c)
{
    if (c == 0)
        return nullptr;
    for (; *s != 0; ++s)
        if (*s == c)
            return s;
    return nullptr;
}

char16_t* WStrChr(char16_t* s, char16_t c)
{
    return const_cast<char16_t*>(WStrChr(static_cast<const char16_t*>(s), c));
}

const char16_t* WStrStr(const char16_t* s, const char16_t* pattern)
{
    u32 n = WStrLen(pattern);
    if (n == 0)
        return nullptr;
    // A match is never the terminator, so at + 1 is still inside the text.
    for (const char16_t* at = WStrChr(s, pattern[0]); at != nullptr; at = WStrChr(at + 1, pattern[0]))
        if (WStrNCmp(at, pattern, n) == 0)
            return at;
    return nullptr;
}

char16_t* WStrStr(char16_t* s, const char16_t* pattern)
{
    return const_cast<char16_t*>(WStrStr(static_cast<const char16_t*>(s), pattern));
}

char16_t* WStrCat(char16_t* destination, const char16_t* source)
{
    // The first unit copied replaces the destination's terminator, so source must not be the
    // destination itself: the copy would never meet its end.
    WStrCpy(destination + WStrLen(destination), source);
    return destination;
}

void NarrowCopy(char* destination, const char16_t* source)
{
    while ((*destination++ = char(*source++ & 0xFF)) != 0) {
    }
}

void WidenCopy(char16_t* destination, const char* source)
{
    // Going through u8 prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    while ((*destination++ = char16_t(u8(*source++))) != 0) {
    }
}

void WideToUtf8(const char16_t* source, char* destination, u32 capacity)
{
    if (!destination || capacity == 0)
        return;
    u32 i = 0;
    // Testing i + 1 keeps the last slot for the terminator.
    for (; source && i + 1 < capacity && source[i] != 0; ++i)
        destination[i] = char(source[i] & 0xFF);
    destination[i] = 0;
}

void Utf8ToWide(const char* source, char16_t* destination, u32 capacity)
{
    if (!destination || capacity == 0)
        return;
    u32 i = 0;
    for (; source && i + 1 < capacity && source[i] != 0; ++i)
        destination[i] = char16_t(u8(source[i]));
    destination[i] = 0;
}

namespace {

void ReverseBytes(void* value, u32 size)
{
    u8* b = static_cast<u8*>(value);
    // size must be at least 1, or size - 1 wraps.
    for (u32 i = 0, j = size - 1; i < j; ++i, --j) {
        u8 t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

} // namespace

void ByteSwap16(void* value)
{
    ReverseBytes(value, 2);
}

void ByteSwap32(void* value)
{
    ReverseBytes(value, 4);
}

void ByteSwap64(void* value)
{
    // Reversing each 32-bit half and exchanging the halves reverses all eight bytes.
    ReverseBytes(value, 8);
}
