/*
 * Pins down how ESscanf and the number readers behave, chiefly where they differ from the C
 * library. The scan tests check both the returned count and the stored values, because a
 * conversion can count without having read a digit. The reader tests also check where the end
 * pointer is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "text/e_scan.h"

namespace scan_test {

TEST(Scan, ConvertsNumbersAndWords)
{
    int i = -1;
    char word[16];
    float f = -1;
    EXPECT_EQ(ESscanf("12 abc 3.5", "%d %s %f", &i, word, &f), 3);
    EXPECT_EQ(i, 12);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(f, 3.5f);

    int hex = -1;
    // Both conversions skip leading white space by themselves, so the format needs no space
    // between them.
    EXPECT_EQ(ESscanf("  ff10 -7", "%x%d", &hex, &i), 2);
    EXPECT_EQ(hex, 0xFF10);
    EXPECT_EQ(i, -7);
}

TEST(Scan, LiteralsMustMatchAndEndTheScanOtherwise)
{
    struct Case { const char* text; const char* format; int result; int value; };
    // In the "x = %d" row the x matches, the format's space is passed over without consuming
    // anything, and "=" then meets the space in the text, which ends the scan at 0. The empty text
    // and "+5" both store 0 and count 1, so the count does not prove that a number was read.
    const Case cases[] = {
        {"x=7", "x=%d", 1, 7},
        {"y=7", "x=%d", 0, -1},
        {"", "%d", 1, 0},              // a conversion counts even without digits
        {"x = 7", "x = %d", 0, -1},    // format white space consumes no input
        {"7", "%5d", 0, -1},           // widths on other conversions end the scan
        {"7", "%ld", 0, -1},           // so do sizes
        {"7", "%c", 0, -1},
        {"+5", "%d", 1, 0},            // "+" is not accepted
    };
    for (const Case& c : cases) {
        // Starting at -1 tells a stored 0 from a variable that was left alone.
        int value = -1;
        EXPECT_EQ(ESscanf(c.text, c.format, &value), c.result) << c.text << " / " << c.format;
        EXPECT_EQ(value, c.value) << c.text << " / " << c.format;
    }
}

TEST(Scan, WordsWithAWidthStopAtTheBound)
{
    // Three characters and the terminator fill this array exactly. The next conversion goes on at
    // "d", where the first one stopped.
    char word[4];
    std::memset(word, 'X', sizeof word);
    char rest[16];
    EXPECT_EQ(ESscanf("abcdefg", "%3s%15s", word, rest), 2);
    EXPECT_STREQ(word, "abc");
    EXPECT_STREQ(rest, "defg");
}

TEST(Scan, VerticalTabIsNotWhiteSpace)
{
    char word[8];
    EXPECT_EQ(ESscanf("\va", "%7s", word), 1);
    EXPECT_STREQ(word, "\va");
}

TEST(Scan, NumberReaders)
{
    struct Case { const char* text; int value; size_t used; };
    // The last column is the number of characters consumed, with leading white space and sign
    // included: two spaces and "-12" make 5. Without digits nothing is consumed and the end
    // pointer stays at the start. 4294967297 is 2^32 + 1, so it wraps to 1 while all 10 digits are
    // consumed.
    const Case cases[] = {
        {"  -12z", -12, 5},
        {"+5", 0, 0},
        {"4294967297", 1, 10},         // wraps at 32 bits
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(EStrtol(c.text, &end), c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.used) << c.text;
        EXPECT_EQ(EAtoi(c.text), c.value);
    }
    const char* end = nullptr;
    EXPECT_FLOAT_EQ(EStrtof(" -2.25x", &end), -2.25f);
    EXPECT_EQ(*end, 'x');
    EXPECT_FLOAT_EQ(EAtof("1e5"), 1.0f);  // no exponent
    EXPECT_FLOAT_EQ(EAtof(".5"), 0.5f);
}

} // namespace scan_test
