/*
 * Builds a 256-entry CRC-32 table at compile time and hashes buffers, strings and identifiers
 * through it one byte at a time. These hashes start from an inverted register and invert the
 * result, so empty input gives 0, or the seed for an identifier. The separate 64-bit string hash
 * multiplies and then xors, without the table.
 */
#include "text/e_crc.h"

namespace {

struct CrcTable {
    u32 entries[256];
};

constexpr CrcTable MakeTable()
{
    CrcTable t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t.entries[i] = c;
    }
    return t;
}

constexpr CrcTable kComputed = MakeTable();
static_assert(kComputed.entries[1] == 0x77073096u && kComputed.entries[255] == 0x2D02EF8Du,
              "the CRC table must be the standard reflected table");

inline u32 Step(u32 crc, u8 byte) { return (crc >> 8) ^ kComputed.entries[(crc ^ byte) & 0xFF]; }

inline u8 IdentifierByte(u8 c)
{
    if (c >= 'a' && c <= 'z')
        return u8(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return c;
    return '_';
}

} // namespace

namespace ECrc32 {

const u32* Table() { return kComputed.entries; }

u32 OfBuffer(const void* bytes, u32 length)
{
    if (length == 0)
        return 0;
    const u8* p = static_cast<const u8*>(bytes);
    u32 crc = 0xFFFFFFFFu;
    for (u32 i = 0; i < length; ++i)
        crc = Step(crc, p[i]);
    return ~crc;
}

u32 OfString(const char* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    u32 crc = 0xFFFFFFFFu;
    for (const u8* p = reinterpret_cast<const u8*>(text); *p != 0; ++p)
        crc = Step(crc, *p);
    return ~crc;
}

u32 OfIdentifier(const char* text, u32 seed)
{
    if (text == nullptr || *text == 0)
        return seed;
    // Undoes the final inversion of an earlier call, so a non-zero result passed as the seed
    // continues the same CRC.
    u32 crc = ~seed;
    const u8* p = reinterpret_cast<const u8*>(text);
    // An unseeded name starting with a digit hashes as if an underscore came first: "3d" gives the
    // value of "_3D".
    if (seed == 0 && *p >= '0' && *p <= '9')
        crc = Step(crc, '_');
    for (; *p != 0; ++p)
        crc = Step(crc, IdentifierByte(*p));
    return ~crc;
}

} // namespace ECrc32

u64 EHashString64(const char* text, u64 state)
{
    for (const char* p = text; *p != 0; ++p) {
        state *= 0x100000001B3ull;
        // Bytes from 0x80 up are sign-extended and flip the upper 56 bits too.
        state ^= u64(s64(static_cast<signed char>(*p)));
    }
    return state;
}
