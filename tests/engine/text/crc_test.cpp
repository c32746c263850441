#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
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

// Takes the path of a CPU without carry-less multiplication while it lives (when `tables`), and puts folding
// back after, also when a check fails.
struct FoldChoice {
    explicit FoldChoice(bool tables) { ECrc32::AllowFold(!tables); }
    ~FoldChoice() { ECrc32::AllowFold(true); }
};

std::vector<u8> Pattern(size_t size, u32 seed)
{
    std::vector<u8> bytes(size);
    for (u8& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = u8(seed >> 24);
    }
    return bytes;
}

// OfBuffer folds long buffers where the CPU can (64 bytes a step, then 16, then byte by byte) and takes the
// tables otherwise: either way, and through each path's own entry, every length from below the fold's 64
// bytes to past several 64-byte steps, from every start within a 16-byte block, gives the bitwise value, as
// do long buffers of random, zero and all-ones bytes.
TEST(Crc32, TheFoldedAndTheTablePathsAgreeWithTheBitwiseChecksum)
{
    const std::vector<u8> random = Pattern(64 * 1024 + 64, 0x9E3779B9u);
    const std::vector<u8> zeros(4096 + 64, 0x00), ones(4096 + 64, 0xFF);
    std::printf("this CPU %s\n", ECrc32::FoldAvailable() ? "folds by carry-less multiplication"
                                                          : "cannot fold: every path takes the tables");
    for (bool tables : {false, true}) {
        SCOPED_TRACE(tables ? "the path of a CPU without the instructions" : "this CPU's path");
        FoldChoice choice(tables);
        if (tables) {
            EXPECT_FALSE(ECrc32::FoldAvailable());
        }
        for (u32 start = 0; start < 16; ++start)
            for (u32 length = 0; length <= 400; ++length) {
                const u8* p = random.data() + start;
                const u32 expected = length == 0 ? 0u : ReferenceCrc(p, length);
                ASSERT_EQ(ECrc32::OfBuffer(p, length), expected) << start << " " << length;
                ASSERT_EQ(ECrc32::OfBufferFolded(p, length), expected) << start << " " << length;
                ASSERT_EQ(ECrc32::OfBufferByTables(p, length), expected) << start << " " << length;
            }
        struct Case { const std::vector<u8>* bytes; u32 start, length; };
        const Case cases[] = {
            {&random, 3, 64 * 1024}, {&random, 0, 64 * 1024 + 64}, {&random, 7, 1000}, {&random, 1, 4096 + 15},
            {&zeros, 0, 4096}, {&zeros, 5, 4096 + 33}, {&ones, 0, 4096}, {&ones, 9, 4096 + 47},
        };
        for (const Case& c : cases) {
            const u8* p = c.bytes->data() + c.start;
            const u32 expected = ReferenceCrc(p, c.length);
            EXPECT_EQ(ECrc32::OfBuffer(p, c.length), expected) << c.start << " " << c.length;
            EXPECT_EQ(ECrc32::OfBufferFolded(p, c.length), expected) << c.start << " " << c.length;
            EXPECT_EQ(ECrc32::OfBufferByTables(p, c.length), expected) << c.start << " " << c.length;
        }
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
