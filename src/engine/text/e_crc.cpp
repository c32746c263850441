#include "text/e_crc.h"

#include <atomic>

#include "base/e_endian.h"
#include "text/e_crcfold.h"

namespace {

// Sixteen tables: entries[0] is the standard byte table; entries[k][i] is the CRC of byte i followed by k
// zero bytes, so that sixteen bytes fold into the CRC with sixteen independent look-ups (slicing by 16).
struct CrcTables {
    u32 entries[16][256];
};

constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t.entries[0][i] = c;
    }
    for (u32 k = 1; k < 16; ++k)
        for (u32 i = 0; i < 256; ++i) {
            u32 previous = t.entries[k - 1][i];
            t.entries[k][i] = (previous >> 8) ^ t.entries[0][previous & 0xFF];
        }
    return t;
}

constexpr CrcTables kTables = MakeTables();
static_assert(kTables.entries[0][1] == 0x77073096u && kTables.entries[0][255] == 0x2D02EF8Du,
              "the CRC table must be the standard reflected table");

inline u32 Step(u32 crc, u8 byte) { return (crc >> 8) ^ kTables.entries[0][(crc ^ byte) & 0xFF]; }

// Sixteen bytes at once. The reflected CRC takes the bytes least significant first, so the words are read
// little-endian whatever the host's order.
inline u32 Step16(u32 crc, const u8* p)
{
    const auto& t = kTables.entries;
    u32 a = crc ^ ELE::Read32(p);
    u32 b = ELE::Read32(p + 4);
    u32 c = ELE::Read32(p + 8);
    u32 d = ELE::Read32(p + 12);
    return t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
           t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
           t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
           t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
}

// Cleared by tests that take the path of a CPU without carry-less multiplication.
std::atomic<bool> sFoldAllowed{true};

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

const u32* Table() { return kTables.entries[0]; }

u32 OfBufferByTables(const void* bytes, u32 length)
{
    if (length == 0)
        return 0;
    const u8* p = static_cast<const u8*>(bytes);
    u32 crc = 0xFFFFFFFFu;
    for (; length >= 16; length -= 16, p += 16)
        crc = Step16(crc, p);
    for (; length != 0; --length)
        crc = Step(crc, *p++);
    return ~crc;
}

u32 OfBufferFolded(const void* bytes, u32 length)
{
    if (length < 64 || !FoldAvailable())
        return OfBufferByTables(bytes, length);
    const u8* p = static_cast<const u8*>(bytes);
    const u32 whole = length & ~15u;
    u32 crc = ECrc32Fold::Blocks(p, whole, 0xFFFFFFFFu);
    p += whole, length -= whole;
    for (; length != 0; --length)
        crc = Step(crc, *p++);
    return ~crc;
}

bool FoldAvailable() { return sFoldAllowed.load(std::memory_order_relaxed) && ECrc32Fold::Available(); }

void AllowFold(bool allowed) { sFoldAllowed.store(allowed, std::memory_order_relaxed); }

u32 OfBuffer(const void* bytes, u32 length) { return OfBufferFolded(bytes, length); }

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
    u32 crc = ~seed;
    const u8* p = reinterpret_cast<const u8*>(text);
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
        state ^= u64(s64(static_cast<signed char>(*p)));
    }
    return state;
}
