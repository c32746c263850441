// The LZSS codec: the stream format, overflow, truncated input and round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "io/e_lzss.h"

namespace lzss_test {

typedef std::vector<u8> Bytes;
using Lzss = heaptest::WithMainHeap;

Bytes Pack(const Bytes& in, s32* result = nullptr)
{
    Bytes out(in.size() * 9 / 8 + 16);
    s32 n = ELzss::Compress(in.data(), u32(in.size()), out.data(), u32(out.size()));
    if (result)
        *result = n;
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

Bytes Unpack(const Bytes& in, size_t capacity, s32* result = nullptr)
{
    Bytes out(capacity);
    s32 n = ELzss::Decompress(in.data(), u32(in.size()), out.data(), u32(out.size()));
    if (result)
        *result = n;
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Deterministic noise that defeats matching for long stretches.
Bytes Noise(size_t n, u32 seed)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = u8(seed >> 24);
    }
    return v;
}

TEST_F(Lzss, ThreeLettersBecomeOneFlagByteAndThreeLiterals)
{
    EXPECT_EQ(Pack(Text("abc")), (Bytes{0x07, 'a', 'b', 'c'}));
}

TEST_F(Lzss, AnEmptySourceAnswersZeroBothWays)
{
    u8 out[8] = {};
    EXPECT_EQ(ELzss::Compress(out, 0, out, sizeof out), 0);
    EXPECT_EQ(ELzss::Decompress(out, 0, out, sizeof out), 0);
}

TEST_F(Lzss, MatchesCopyFromTheZeroFilledRingAndRepeatOverlappingText)
{
    struct Case {
        const char* what;
        Bytes       stream;
        Bytes       expected;
    } cases[] = {
        // Flags 0: a match at 0xF00 (3840) of 3 bytes, all zero before anything was written.
        {"match from the starting ring", {0x00, 0x00, 0xF0}, {0, 0, 0}},
        // A literal 'a' at 4078, then a match at 4078 of 5 bytes: each copied byte feeds the copy.
        {"overlapping copy", {0x01, 'a', 0xEE, 0xF2}, Text("aaaaaa")},
        // Two literals at 4078 and 4079, then a match of 3 from 4078.
        {"literals then a match back to them", {0x03, 'x', 'y', 0xEE, 0xF0}, Text("xyxyx")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unpack(c.stream, 64), c.expected) << c.what;
}

TEST_F(Lzss, ZerosMatchTheRingAtOnceAndComeBackExactly)
{
    Bytes zeros(100, 0);
    Bytes packed = Pack(zeros);
    ASSERT_GE(packed.size(), 3u);
    EXPECT_EQ(packed[0] & 1, 0) << "the first item is a match";
    EXPECT_EQ(packed[2] & 0x0F, 15) << "of 18 bytes";
    EXPECT_LT(packed.size(), 20u);
    EXPECT_EQ(Unpack(packed, 100), zeros);
}

TEST_F(Lzss, ADestinationOneByteShortAnswersMinusOneWithWhatFitted)
{
    Bytes text = Text("the quick brown fox jumps over the lazy dog, the quick brown fox");
    Bytes packed = Pack(text);
    ASSERT_FALSE(packed.empty());

    Bytes out(packed.size() - 1, 0xAA);
    EXPECT_EQ(ELzss::Compress(text.data(), u32(text.size()), out.data(), u32(out.size())), -1);
    EXPECT_EQ(out, Bytes(packed.begin(), packed.end() - 1));

    Bytes back(text.size() - 1);
    EXPECT_EQ(ELzss::Decompress(packed.data(), u32(packed.size()), back.data(), u32(back.size())), -1);
    EXPECT_EQ(back, Bytes(text.begin(), text.end() - 1));
}

TEST_F(Lzss, ATruncatedStreamStopsAtTheLastCompleteItem)
{
    // Flags 0x01: literal 'q', then a match whose second byte is missing.
    EXPECT_EQ(Unpack({0x01, 'q', 0x00}, 16), Text("q"));
    EXPECT_EQ(Unpack({0x00}, 16), Bytes{});
    // Flags 0xFF promise eight literals; only two follow.
    EXPECT_EQ(Unpack({0xFF, 'a', 'b'}, 16), Text("ab"));
}

TEST_F(Lzss, EveryInputComesBackAfterARoundTrip)
{
    std::string words;
    for (int i = 0; i < 400; ++i)
        words += "wall" + std::to_string(i % 17) + " floor ";
    struct Case {
        const char* what;
        Bytes       data;
    } cases[] = {
        {"one byte", {0x42}},
        {"seventeen", Bytes(17, 'z')},
        {"eighteen", Bytes(18, 'z')},
        {"nineteen", Bytes(19, 'z')},
        {"repeated words across the ring", Text(words)},
        {"noise longer than the ring", Noise(9000, 7)},
        {"runs and noise mixed", [] {
             Bytes v = Noise(3000, 1);
             v.insert(v.end(), 5000, 0xFF);
             Bytes tail = Noise(2000, 2);
             v.insert(v.end(), tail.begin(), tail.end());
             v.insert(v.end(), tail.begin(), tail.end());
             return v;
         }()},
    };
    for (const Case& c : cases) {
        s32 n = 0;
        Bytes packed = Pack(c.data, &n);
        ASSERT_GT(n, 0) << c.what;
        EXPECT_EQ(Unpack(packed, c.data.size()), c.data) << c.what;
    }
}

TEST_F(Lzss, EachCallStartsFromAFreshRing)
{
    // A call that leaves non-zero bytes everywhere in the ring must not change what the next call makes.
    Bytes probe = Text("0000000000000000000000abcabcabc");
    Bytes first = Pack(probe);
    Pack(Bytes(10000, 'x'));
    Unpack(Pack(Noise(5000, 3)), 5000);
    EXPECT_EQ(Pack(probe), first);
    EXPECT_EQ(Unpack(first, probe.size()), probe);
}

} // namespace lzss_test
