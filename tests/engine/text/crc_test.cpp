#include <gtest/gtest.h>

#include <cstring>
#include "text/e_crc.h"

namespace crc_test {

// Bit-by-bit CRC-32, independent of the table.
u32 ReferenceCrc(const void* data, size_t length)
{
    const u8* p = static_cast<const u8*>(data);
    u32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

TEST(Crc32, MatchesTheStandardChecksum)
{
    EXPECT_EQ(ECrc32::OfString("EStorable"), 0xF76B628Fu);
    EXPECT_EQ(ECrc32::OfString("123456789"), 0xCBF43926u);
    EXPECT_EQ(ECrc32::OfBuffer("x", 0), 0u);
    EXPECT_EQ(ECrc32::OfString(""), 0u);
    const u8 bytes[] = {0x00, 0x80, 0xFF, 0x7F, 0x41};
    EXPECT_EQ(ECrc32::OfBuffer(bytes, sizeof bytes), ReferenceCrc(bytes, sizeof bytes));
    EXPECT_EQ(ECrc32::OfString("\xE9t\xE9"), ReferenceCrc("\xE9t\xE9", 3));   // bytes are unsigned

    const u32* table = ECrc32::Table();
    for (u32 i = 0; i < 256; ++i) {
        u32 entry = i;
        for (int k = 0; k < 8; ++k)
            entry = (entry >> 1) ^ ((entry & 1) ? 0xEDB88320u : 0);
        EXPECT_EQ(table[i], entry) << i;
    }
}

TEST(Crc32, EveryLengthAndStartOfABufferMatchesTheBitwiseChecksum)
{
    // Long buffers take sixteen bytes a step and the tail byte by byte: each length around and across
    // those steps, from starts that are not word aligned, must give the same value as the bitwise form.
    u8 bytes[80];
    u32 x = 0x12345678u;
    for (u8& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = u8(x >> 24);
    }
    for (u32 start = 0; start < 4; ++start)
        for (u32 length = 0; start + length <= sizeof bytes; ++length) {
            u32 expected = length == 0 ? 0u : ReferenceCrc(bytes + start, length);
            ASSERT_EQ(ECrc32::OfBuffer(bytes + start, length), expected) << start << " " << length;
        }
}

TEST(Crc32, IdentifierFormFoldsCaseAndPunctuation)
{
    struct Case { const char* text; const char* asStored; };
    const Case cases[] = {
        {"abc", "ABC"},
        {"a-b", "A_B"},
        {"2x", "_2X"},
        {"Model.lod 1", "MODEL_LOD_1"},
        {"\xE9", "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ECrc32::OfIdentifier(c.text), ECrc32::OfString(c.asStored)) << c.text;
    EXPECT_EQ(ECrc32::OfIdentifier(""), 0u);
}

TEST(Crc32, IdentifierSeedContinuesAnEarlierId)
{
    const char* prefixes[] = {"chair", "2x", "lamp_01"};
    for (const char* prefix : prefixes) {
        u32 seed = ECrc32::OfIdentifier(prefix);
        ASSERT_NE(seed, 0u);
        std::string whole = std::string(prefix) + "_LOD";
        EXPECT_EQ(ECrc32::OfIdentifier("_LOD", seed), ECrc32::OfIdentifier(whole.c_str())) << prefix;
    }
    // A continuation never puts "_" before a leading digit.
    u32 seed = ECrc32::OfIdentifier("A");
    EXPECT_EQ(ECrc32::OfIdentifier("1", seed), ECrc32::OfIdentifier("A1"));
    EXPECT_EQ(ECrc32::OfIdentifier("", seed), seed);
}

TEST(Crc32, StringHash64)
{
    EXPECT_EQ(EHashString64("", 42), 42u);
    u64 expected = 7;
    for (const char c : {'a', '\xFF'}) {
        expected *= 0x100000001B3ull;
        expected ^= u64(s64(static_cast<signed char>(c)));
    }
    EXPECT_EQ(EHashString64("a\xFF", 7), expected);
    EXPECT_EQ(EHashString64("b", EHashString64("a", 7)), EHashString64("ab", 7));
}

} // namespace crc_test
