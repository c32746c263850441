// UTF-8 and UTF-16 conversion (see ui/base/uiutf.h).
#include "ui/base/uiutf.h"

namespace {

constexpr u32 kReplacement = 0xFFFD;

// The next character of a UTF-8 text; `at` moves past it (one byte for a malformed sequence).
u32 NextUtf8(const u8* s, u32* at)
{
    // Callers stop at the terminator, so the lead byte read here is never zero.
    const u32 lead = s[*at];
    u32 length = 0;
    u32 value = 0;
    // `least` is the smallest value that needs a sequence of this length. It exposes overlong
    // forms: C0 80 decodes to 0, which is below 0x80, and becomes U+FFFD.
    u32 least = 0;
    if (lead < 0x80) {
        ++*at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        ++*at;
        return kReplacement;
    }
    for (u32 i = 1; i < length; ++i) {
        const u32 c = s[*at + i];   // a terminator stops the walk: it is no continuation byte
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again on
            // its own: C3 41 gives U+FFFD and then "A".
            ++*at;
            return kReplacement;
        }
        value = (value << 6) | (c & 0x3F);
    }
    *at += length;
    // The whole sequence has been passed by now, so a well-formed but forbidden value gives a
    // single U+FFFD.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

} // namespace

u32 Utf8ToUtf16(const char* source, char16_t* destination, u32 capacity)
{
    if (!destination || capacity == 0)
        return 0;
    const u8* s = reinterpret_cast<const u8*>(source ? source : "");
    u32 at = 0;
    u32 out = 0;
    while (s[at]) {
        const u32 c = NextUtf8(s, &at);
        const u32 units = c >= 0x10000 ? 2 : 1;
        // The >= keeps one unit for the terminator: with capacity 3 and one unit written, a
        // surrogate pair no longer fits.
        if (out + units >= capacity)
            break;
        if (units == 2) {
            // U+1F600 less 0x10000 is 0xF600; its top bits 0x3D give D83D and its low ten bits
            // 0x200 give DE00.
            destination[out++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            destination[out++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            destination[out++] = char16_t(c);
        }
    }
    destination[out] = 0;
    return out;
}

u32 Utf16ToUtf8(const char16_t* source, char* destination, u32 capacity)
{
    if (!destination || capacity == 0)
        return 0;
    const char16_t empty = 0;
    const char16_t* s = source ? source : &empty;
    u32 out = 0;
    for (u32 i = 0; s[i]; ++i) {
        u32 c = s[i];
        // The look-ahead stays inside the text, because s[i] is not zero and s[i + 1] is at worst
        // the terminator.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u32(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        const u32 bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (out + bytes >= capacity)
            break;
        if (bytes == 1) {
            destination[out++] = char(c);
            continue;
        }
        static constexpr u8 kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        // The lead byte takes the bits above the six-bit groups: U+20AC has three bytes, E0 | 2 =
        // E2, then 82 and AC.
        destination[out++] = char(kLead[bytes] | (c >> (6 * (bytes - 1))));
        for (u32 k = bytes - 1; k > 0; --k)
            destination[out++] = char(0x80 | ((c >> (6 * (k - 1))) & 0x3F));
    }
    destination[out] = 0;
    return out;
}
