#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "foundation/textroutines.h"

namespace textroutines_test {

TEST(TextRoutines, LengthsAndComparisonsOfUtf16Text)
{
    EXPECT_EQ(0u, WStrLen(u""));
    EXPECT_EQ(3u, WStrLen(u"a\u0100c"));

    EXPECT_EQ(0, WStrCmp(u"abc", u"abc"));
    EXPECT_EQ(-1, WStrCmp(u"ab", u"ac"));
    // The result is the difference of the first units that differ: here the terminator, 0, minus
    // 'c'.
    EXPECT_EQ(-'c', WStrCmp(u"ab", u"abc"));
    EXPECT_EQ(0xFFFF - 'a', WStrCmp(u"\uFFFF", u"a"));   // units are unsigned

    EXPECT_EQ(0, WStrNCmp(u"abX", u"abY", 2));
    EXPECT_EQ('X' - 'Y', WStrNCmp(u"abX", u"abY", 3));
    // The count may exceed both texts; the comparison ends at the terminator.
    EXPECT_EQ(0, WStrNCmp(u"ab", u"ab", 10));
    EXPECT_EQ('a' - 'z', WStrNCmp(u"a", u"z", 1));
    // No units compared: equal, whatever the texts.
    EXPECT_EQ(0, WStrNCmp(u"a", u"z", 0));
}

TEST(TextRoutines, CopiesAndConcatenation)
{
    char16_t buffer[8];
    std::fill(buffer, buffer + 8, u'#');
    // The rest of the count is padded with zeros: 'a', 'b', 0, 0. The fifth unit stays untouched.
    EXPECT_EQ(buffer, WStrNCpy(buffer, u"ab", 4));
    EXPECT_EQ(u'a', buffer[0]);
    EXPECT_EQ(u'b', buffer[1]);
    EXPECT_EQ(0, buffer[2]);
    EXPECT_EQ(0, buffer[3]);
    EXPECT_EQ(u'#', buffer[4]);

    std::fill(buffer, buffer + 8, u'#');
    WStrNCpy(buffer, u"abc", 0);
    EXPECT_EQ(u'#', buffer[0]);
    WStrNCpy(buffer, u"abc", 2);                          // no room for the terminator: none written
    EXPECT_EQ(u'b', buffer[1]);
    EXPECT_EQ(u'#', buffer[2]);

    EXPECT_EQ(buffer, WStrCpy(buffer, u"xy"));
    EXPECT_EQ(u"xy", std::u16string(buffer));
    EXPECT_EQ(buffer, WStrCat(buffer, u"z\u0100"));
    EXPECT_EQ(u"xyz\u0100", std::u16string(buffer));
}

TEST(TextRoutines, SearchesNeverFindTheTerminatorOrAnEmptyPattern)
{
    const char16_t* text = u"abcabd";
    EXPECT_EQ(text + 2, WStrChr(text, u'c'));
    EXPECT_EQ(nullptr, WStrChr(text, u'z'));
    // Unlike the C library's strchr, a search for 0 finds nothing, and below an empty pattern
    // finds nothing either, unlike strstr.
    EXPECT_EQ(nullptr, WStrChr(text, 0));

    EXPECT_EQ(text + 3, WStrStr(text, u"abd"));
    EXPECT_EQ(text, WStrStr(text, u"ab"));
    EXPECT_EQ(text + 5, WStrStr(text, u"d"));
    EXPECT_EQ(nullptr, WStrStr(text, u"abe"));
    // The pattern matches up to the end of the text and must fail there instead of reading on.
    EXPECT_EQ(nullptr, WStrStr(text, u"abdx"));
    EXPECT_EQ(nullptr, WStrStr(text, u""));

    char16_t writable[] = u"xyz";
    // Writable text gives a writable pointer back, so the match can be changed in place.
    char16_t* found = WStrStr(writable, u"yz");
    ASSERT_EQ(writable + 1, found);
    *WStrChr(writable, u'z') = u'!';
    EXPECT_EQ(u"xy!", std::u16string(writable));
}

TEST(TextRoutines, CrossWidthCopies)
{
    char narrow[8];
    NarrowCopy(narrow, u"a\u00E9\u0142b");
    EXPECT_STREQ("a\xE9" "Bb", narrow);
    NarrowCopy(narrow, u"a\u0100b");
    EXPECT_STREQ("a", narrow);

    char16_t wide[8];
    WidenCopy(wide, "a\xE9\xFF");
    EXPECT_EQ(u"a\u00E9\u00FF", std::u16string(wide));
}

TEST(TextRoutines, BoundedCrossWidthCopiesStopAtTheCapacityAndAlwaysTerminate)
{
    // The capacity includes the terminator: 4 leaves room for "abc", and 1 for nothing but the
    // terminator. A null source gives an empty text.
    struct Case {
        const char16_t* wide;
        u32             capacity;
        const char*     narrow;
    } narrowing[] = {
        {u"Ann", 8, "Ann"}, {u"abcdef", 4, "abc"}, {u"a\u00E9\u0142", 8, "a\xE9\x42"}, {u"xy", 1, ""}, {nullptr, 4, ""},
    };
    for (const Case& c : narrowing) {
        // Larger than the biggest capacity of 8, so out[c.capacity] is a valid guard byte.
        char out[16];
        std::memset(out, '#', sizeof out);
        WideToUtf8(c.wide, out, c.capacity);
        EXPECT_STREQ(out, c.narrow) << c.capacity;
        EXPECT_EQ(out[c.capacity], '#') << "nothing past the capacity";
    }
    // A source without a terminator is read no further than the capacity allows.
    const char16_t unterminated[4] = {u'p', u'q', u'r', u's'};
    char four[5];
    WideToUtf8(unterminated, four, sizeof four);
    EXPECT_STREQ(four, "pqrs");
    // With a capacity of 0 not even the terminator may be written.
    char untouched = '#';
    WideToUtf8(u"a", &untouched, 0);
    EXPECT_EQ(untouched, '#');

    char16_t wide[8];
    for (char16_t& unit : wide)
        unit = u'#';
    // The capacity counts units, not bytes: three units and the terminator.
    Utf8ToWide("a\xE9zzzz", wide, 4);
    EXPECT_EQ(std::u16string(wide), u"a\u00E9z");
    EXPECT_EQ(wide[4], u'#');
    Utf8ToWide(nullptr, wide, 2);
    EXPECT_EQ(wide[0], 0);
    wide[0] = u'#';
    Utf8ToWide("a", wide, 0);
    EXPECT_EQ(wide[0], u'#');
}

TEST(TextRoutines, ByteSwapsReverseTheBytesInPlace)
{
    u8 two[] = {0x11, 0x22};
    ByteSwap16(two);
    EXPECT_EQ(0x22, two[0]);
    EXPECT_EQ(0x11, two[1]);

    u8 four[] = {0x11, 0x22, 0x33, 0x44};
    ByteSwap32(four);
    const u8 fourSwapped[] = {0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(fourSwapped, four, 4));

    u8 eight[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ByteSwap64(eight);
    const u8 eightSwapped[] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(eightSwapped, eight, 8));

    // On a value: swapping twice gives it back, once gives the other order.
    u32 value = 0x11223344u;
    // Reversing the bytes in memory reverses them in the value on either byte order, so the
    // expected numbers hold on any host.
    ByteSwap32(&value);
    EXPECT_EQ(0x44332211u, value);
    u64 wide = 0x1122334455667788ull;
    ByteSwap64(&wide);
    EXPECT_EQ(0x8877665544332211ull, wide);
    u16 half = 0xABCD;
    ByteSwap16(&half);
    ByteSwap16(&half);
    EXPECT_EQ(0xABCD, half);
}

} // namespace textroutines_test
