#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "math/e_bitarray.h"

namespace bitarray_test {

class BitArray : public heaptest::WithMainHeap {};
class BitReader : public heaptest::WithMainHeap {};

// An array of `size` bits over the given words.
void SetWords(EBitArray& bits, std::initializer_list<u32> words, u32 size)
{
    ASSERT_TRUE(bits.Resize(size, u32(words.size()) * 32));
    u32 i = 0;
    for (u32 w : words)
        bits.Words()[i++] = w;
}

// Bits from a string, character i being bit i ("1011" has bit 0 set).
void SetBits(EBitArray& bits, const char* text)
{
    bits.Clear();
    for (const char* c = text; *c; ++c)
        ASSERT_TRUE(bits.PushBack(*c == '1'));
}

std::string BitsOf(const EBitArray& bits)
{
    std::string s;
    for (u32 i = 0; i < bits.Size(); ++i)
        s += bits.Get(i) ? '1' : '0';
    return s;
}

// Counts the words a subclass hands out and takes back, like an array kept in another heap.
class CountingBitArray : public EBitArray {
public:
    ~CountingBitArray() override { Release(); }
    int allocs = 0;
    int frees = 0;

protected:
    u32* AllocWords(u32 bytes) override
    {
        ++allocs;
        return EBitArray::AllocWords(bytes);
    }
    void FreeWords(u32* words) override
    {
        if (words)
            ++frees;
        EBitArray::FreeWords(words);
    }
};


TEST_F(BitReader, FieldsAcrossWordsAndSignExtension)
{
    EBitArray bits;
    SetWords(bits, { 0xF0000000u, 0x0000000Au }, 64);
    EXPECT_EQ(EBitReader::ReadBits(bits, 28, 8), 0xAFu);
    EXPECT_EQ(EBitReader::ReadBits(bits, 28, 4), 0xFu);
    EXPECT_EQ(EBitReader::ReadBits(bits, 0, 32), 0xF0000000u);
    EXPECT_EQ(EBitReader::ReadBits(bits, 32, 32), 0x0000000Au);
    EXPECT_EQ(EBitReader::ReadBits(bits, 16, 32), 0x000AF000u);
    EXPECT_EQ(EBitReader::ReadBits(bits, 5, 0), 0u);

    struct Case { u32 word; u32 n; s32 value; } cases[] = {
        { 0x13u, 5, -13 },        // 0b10011
        { 0x03u, 5, 3 },          // 0b00011
        { 0x1u, 1, -1 },
        { 0x0u, 1, 0 },
        { 0x80000000u, 32, s32(0x80000000u) },
        { 0x7FFFFFFFu, 32, 0x7FFFFFFF },
    };
    for (const Case& c : cases) {
        EBitArray field;
        SetWords(field, { c.word }, 32);
        EXPECT_EQ(EBitReader::ReadSigned(field, 0, c.n), c.value) << c.word;
    }

    EBitArray f;
    ASSERT_TRUE(f.AppendBits(3, 3));
    ASSERT_TRUE(f.AppendFloat(-1.75f));
    EXPECT_EQ(EBitReader::ReadFloat(f, 3), -1.75f);
}

TEST_F(BitReader, ReadsStopAtTheArraySize)
{
    // Stale ones fill the words past the size; none of them may be read.
    EBitArray bits;
    SetWords(bits, { 0xFFFFFFFFu, 0xFFFFFFFFu }, 36);
    EXPECT_EQ(bits.Get(35), 1);
    EXPECT_EQ(bits.Get(36), 0);
    EXPECT_EQ(bits.Get(63), 0);
    EXPECT_EQ(EBitReader::ReadBits(bits, 30, 8), 0x3Fu);    // six bits remain
    EXPECT_EQ(EBitReader::ReadBits(bits, 36, 8), 0u);
    EXPECT_EQ(EBitReader::ReadBits(bits, 0xFFFFFFF0u, 32), 0u);
    EXPECT_EQ(EBitReader::ReadSigned(bits, 33, 5), 7);      // the sign bit lies past the size
    EXPECT_EQ(EBitReader::ReadSigned(bits, 31, 5), -1);

    EBitArray empty;
    EXPECT_EQ(EBitReader::ReadBits(empty, 0, 32), 0u);
    EXPECT_EQ(EBitReader::ReadSigned(empty, 0, 8), 0);
}

TEST(BitQuantize, RoundsHalvesAwayAndClamps)
{
    struct Signed { u32 n; f32 v; s32 q; } signedCases[] = {
        { 8, 1.0f, 127 }, { 8, -1.0f, -127 }, { 8, 0.5f, 64 }, { 8, -0.5f, -64 }, { 8, 2.0f, 127 },
        { 8, -2.0f, -127 }, { 2, 0.4f, 0 }, { 32, 1.0f, 0x7FFFFFFF }, { 32, -3.0f, -0x7FFFFFFF },
        { 8, std::numeric_limits<f32>::quiet_NaN(), 0 },
    };
    for (const Signed& c : signedCases)
        EXPECT_EQ(EBitReader::QuantizeSigned(c.n, c.v), c.q) << c.n << " " << c.v;

    struct Unsigned { u32 n; f32 v; u32 q; } unsignedCases[] = {
        { 4, 0.5f, 8 }, { 4, -0.2f, 0 }, { 4, 1.0f, 15 }, { 4, 3.0f, 15 }, { 32, 2.0f, 0xFFFFFFFFu },
        { 8, std::numeric_limits<f32>::quiet_NaN(), 0 },
    };
    for (const Unsigned& c : unsignedCases)
        EXPECT_EQ(EBitReader::QuantizeUnsigned(c.n, c.v), c.q) << c.n << " " << c.v;

    EXPECT_EQ(EBitReader::SignedStep(8), 1.0f / 127.0f);
    EXPECT_EQ(EBitReader::UnsignedStep(4), 1.0f / 15.0f);
}

TEST(BitQuantize, WidthForAPrecision)
{
    struct Case { f32 step; u32 signedBits; u32 unsignedBits; } cases[] = {
        { 0.01f, 8, 7 },
        { 1.0f, 2, 2 },
        { 0.34f, 3, 2 },
        { 1e-12f, 32, 32 },
        { std::numeric_limits<f32>::quiet_NaN(), 2, 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EBitReader::SignedBitsForStep(c.step), c.signedBits) << c.step;
        EXPECT_EQ(EBitReader::UnsignedBitsForStep(c.step), c.unsignedBits) << c.step;
    }
}

TEST_F(BitArray, InsertingAndRemovingMoveTheBitsAbove)
{
    EBitArray bits;
    SetBits(bits, "101");
    ASSERT_TRUE(bits.InsertBit(1, 0));
    EXPECT_EQ(BitsOf(bits), "1101");   // 0b101 became 0b1011
    EXPECT_EQ(EBitReader::ReadBits(bits, 0, 4), 0xBu);

    EBitArray src;
    SetBits(src, "0110");
    ASSERT_TRUE(bits.InsertBits(src, 1, 2, 3));
    EXPECT_EQ(BitsOf(bits), "11110" "01");
    ASSERT_TRUE(bits.Append(src));
    ASSERT_TRUE(bits.InsertAll(src, 0));
    EXPECT_EQ(BitsOf(bits), "0110" "1111001" "0110");

    bits.RemoveBits(4, 7);
    EXPECT_EQ(BitsOf(bits), "01100110");
    bits.RemoveBits(6, 100);           // a range past the size is cut to it
    EXPECT_EQ(BitsOf(bits), "011001");
    EXPECT_EQ(bits.Capacity(), EBitArray::kDefaultGrowBy);   // the first push reserved one growth step

    ASSERT_TRUE(bits.AppendBits(0xA5, 8));
    EXPECT_EQ(EBitReader::ReadBits(bits, 6, 8), 0xA5u);
}

TEST_F(BitArray, GrowthStepsAndStorage)
{
    EBitArray bits;
    ASSERT_TRUE(bits.Resize(32));
    EXPECT_EQ(bits.Capacity(), 32u);
    ASSERT_TRUE(bits.PushBack(1));
    EXPECT_EQ(bits.Capacity(), 32u + 4096u);
    EXPECT_EQ(bits.Size(), 33u);

    bits.SetGrowBy(100);
    EXPECT_EQ(bits.GrowBy(), 128u);
    ASSERT_TRUE(bits.Compact());
    EXPECT_EQ(bits.Capacity(), 64u);
    EXPECT_EQ(bits.Get(32), 1);
    ASSERT_TRUE(bits.Resize(40, 70));
    EXPECT_EQ(bits.Capacity(), 96u);

    bits.Clear();
    EXPECT_EQ(bits.Words(), nullptr);
    EXPECT_EQ(bits.Capacity(), 0u);
    EBitArray other;
    EXPECT_TRUE(bits.Equals(other));

    // A subclass's words are allocated and given back through its own operations, old blocks included.
    {
        CountingBitArray counted;
        ASSERT_TRUE(counted.Resize(10));
        ASSERT_TRUE(counted.Resize(100));
        EXPECT_EQ(counted.allocs, 2);
        EXPECT_EQ(counted.frees, 1);
        counted.Release();
        EXPECT_EQ(counted.frees, 2);
        ASSERT_TRUE(counted.Resize(1));
    }
}

TEST_F(BitArray, WholeArrayOperations)
{
    EBitArray a, b;
    SetWords(a, { 0x0000FF00u, 0x1u }, 40);
    SetWords(b, { 0x00FF0000u, 0x3u }, 40);
    EXPECT_TRUE(a.Intersects(b));      // word 1 shares bit 0
    b.Words()[1] = 0x2u;
    EXPECT_FALSE(a.Intersects(b));

    EBitArray c(a);
    EXPECT_TRUE(c.Equals(a));
    EXPECT_EQ(c.OrWith(b), 2u);
    EXPECT_EQ(c.Words()[0], 0x00FFFF00u);
    EXPECT_EQ(c.Words()[1], 0x3u);
    c.AndWith(b);
    EXPECT_EQ(c.Words()[0], 0x00FF0000u);
    c.XorWith(a);
    EXPECT_EQ(c.Words()[0], 0x00FFFF00u);
    EXPECT_TRUE(c.NotEquals(a));

    // Single bits through the proxy.
    c[2] = 1;
    c[8] ^= 1;
    c[9] &= 0;
    c[3] |= 1;
    EXPECT_EQ(c.Words()[0], 0x00FFFC0Cu);
    EXPECT_EQ(int(c[39]), 0);
    c.ClearBit(2);
    EXPECT_EQ(c.Test(2), 0);

    c.Fill(1);
    EXPECT_EQ(c.Words()[1], 0xFFFFFFFFu);
    c.Invert();
    EXPECT_EQ(c.Words()[0], 0u);
    EXPECT_EQ(c.Words()[1], 0u);

    // Equal bits but different sizes are not equal; a shorter operand is never read past its storage.
    EBitArray shorter;
    SetWords(shorter, { 0x0000FF00u }, 8);
    EXPECT_FALSE(shorter.Equals(a));
    EXPECT_EQ(a.OrWith(shorter), 1u);
}

TEST_F(BitArray, TransposeReordersABitMatrix)
{
    EBitArray bits;
    // a b c d e f stored column by column for 2 rows x 3 columns, with a guard bit either side.
    SetBits(bits, "1" "100110" "1");
    ASSERT_TRUE(bits.TransposeToRows(1, 2, 3));
    // a c e b d f
    EXPECT_EQ(BitsOf(bits), "1" "101010" "1");
    ASSERT_TRUE(bits.TransposeToColumns(1, 2, 3));
    EXPECT_EQ(BitsOf(bits), "1" "100110" "1");
}

TEST_F(BitArray, StreamFormIsTheSizeThenBigEndianWords)
{
    EBitArray bits;
    SetWords(bits, { 0x01020304u, 0x000000A5u }, 40);
    EMemoryStream out;
    EBitArray::Write(out, bits);
    ASSERT_EQ(out.GetSize(), 12u);
    const u8 expected[12] = { 0, 0, 0, 40, 1, 2, 3, 4, 0, 0, 0, 0xA5 };
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(out.ByteAt(i), expected[i]) << i;

    EMemoryReadStream in(expected, sizeof(expected));
    EBitArray back;
    EBitArray::Read(in, back);
    EXPECT_TRUE(back.Equals(bits));
    EXPECT_EQ(back.Size(), 40u);

    // A size whose words are not all there leaves the array empty.
    EMemoryReadStream shortIn(expected, 11);
    EBitArray::Read(shortIn, back);
    EXPECT_EQ(back.Size(), 0u);
    EXPECT_EQ(back.Words(), nullptr);
}

} // namespace bitarray_test
