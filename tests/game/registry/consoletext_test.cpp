// Console text formatting: numbers, narrow/wide copies and token substitution (both forms), with the
// bounds of every writer.
#include <gtest/gtest.h>

#include <string>

#include "heap_test_support.h"

#include "registry/consoletext.h"

namespace consoletext_test {

// The four suites add nothing to the shared heap fixture and keep no state of their own. They
// differ only in name, so a failing case shows which group of functions it belongs to.
class TokenReplace : public heaptest::WithMainHeap {};
class TokenReplaceAll : public heaptest::WithMainHeap {};
class IntFormat : public heaptest::WithMainHeap {};
class NarrowWide : public heaptest::WithMainHeap {};

// The counted form takes the string's own length, so a wrong Length() fails the comparison even
// when the characters are right. The fixed form below stops at the first zero unit instead.
std::u16string Str(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }
std::u16string Str(const FixedWString& text) { return std::u16string(text.CStr()); }

// The result is what ReplaceToken returns: 1 when a token was replaced, 0 when the text was copied
// over unchanged. The expected text is checked in both cases.
struct TokenCase {
    const char16_t* text;
    const char16_t* name;
    const char16_t* replacement;
    const char16_t* expected;
    u32             result;
};

// A token runs from a '<' to the first '>' after it, and its whole content must equal the name. In
// "<mi>n>" the pair closes at index 3 and gives "mi"; the rest, "n>", has no '<' left, so nothing
// is replaced.
const TokenCase kTokenCases[] = {
    {u"a<min>b", u"min", u"05", u"a05b", 1},
    {u"a<min>b", u"hour", u"05", u"a<min>b", 0},
    {u"<>x", u"", u"05", u"<>x", 0},                  // an empty name never matches
    {u"<a><min>", u"min", u"05", u"<a>05", 1},        // the second token is found
    {u"<min><min>", u"min", u"05", u"05<min>", 1},    // only the first
    {u"<min>", u"min", u"", u"", 1},
    {u"<MIN>", u"min", u"05", u"<MIN>", 0},           // case kept
    {u"<mi>n>", u"min", u"05", u"<mi>n>", 0},
    {u"<min", u"min", u"05", u"<min", 0},
    {u"min>", u"min", u"05", u"min>", 0},
    {u"><min>", u"min", u"05", u"><min>", 0},         // the first '>' comes before the first '<': none
    {u"<x<min>", u"min", u"05", u"<x<min>", 0},       // the first '<' pairs with the first '>'
    {u"<x>y<min>", u"min", u"05", u"<x>y05", 1},      // after a pair that is not the token, the next pair
    {u"<minute>", u"min", u"05", u"<minute>", 0},
};

TEST_F(TokenReplace, BothFormsReplaceTheFirstMatchingTokenOnly)
{
    for (const TokenCase& c : kTokenCases) {
        // Each unit is narrowed to a char for the trace, which loses nothing because the case
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // The old content must be gone afterwards even when no token matches, so a result of 0
        // still has to write the output.
        RefWString out(u"stale");
        EXPECT_EQ(ReplaceToken(RefWString(c.text), c.name, c.replacement, out), c.result);
        EXPECT_EQ(Str(out), c.expected);

        // 64 units are more than any case needs, so the fixed form is never cut here and must
        // agree with the counted one.
        char16_t textUnits[64], outUnits[64];
        FixedWString text(textUnits, 64), fixedOut(outUnits, 64);
        text.Assign(c.text);
        fixedOut.Assign(u"stale");
        EXPECT_EQ(ReplaceToken(text, c.name, c.replacement, fixedOut), c.result);
        EXPECT_EQ(Str(fixedOut), c.expected);
    }
}

TEST_F(TokenReplace, FixedFormMayWriteIntoItsOwnTextAndCutsAtTheCapacity)
{
    char16_t units[16];
    FixedWString text(units, 16);
    text.Assign(u"x<min>y");
    // The text is source and output at once, so it has to be read from a copy. The full result
    // would be 1 + 16 + 1 = 18 units; 15 fit, which leaves 'x' and the first 14 units of the
    // replacement. The call still returns 1, so the result does not tell that the text was cut.
    EXPECT_EQ(ReplaceToken(text, u"min", u"0123456789abcdef", text), 1u);
    EXPECT_EQ(Str(text), u"x0123456789abcd") << "15 units and the terminator";
}

TEST_F(TokenReplace, FixedFormWorksOnTheFirst255UnitsOfTheText)
{
    std::u16string longText(300, u'.');
    longText.replace(250, 5, u"<min>");                     // ends at 254: inside the copy
    longText.replace(270, 6, u"<hour>");                    // beyond it
    // Both buffers hold more than the 300 units of the text, so a cut at 255 can only come from
    // the replacement itself.
    std::vector<char16_t> in(400), out(400);
    FixedWString text(in.data(), 400), result(out.data(), 400);
    text.Assign(longText.c_str());
    EXPECT_EQ(ReplaceToken(text, u"min", u"M", result), 1u);
    // The token covers units 250 to 254, the last ones of the 255 that are read. Nothing follows
    // it, so the 45 units after it are dropped and the result is 250 dots and the "M".
    EXPECT_EQ(Str(result), std::u16string(250, u'.') + u"M");
    EXPECT_EQ(ReplaceToken(text, u"hour", u"H", result), 0u);
    EXPECT_EQ(result.Length(), 255);
}

TEST_F(TokenReplace, PositionsBeyond65535UnitsAreFound)
{
    // With 16-bit positions the token after 65535 units would be missed or a wrong span replaced.
    std::u16string longText(70000, u'x');
    // The token starts at unit 70000; kept in 16 bits that position would become 70000 - 65536 =
    // 4464, in the middle of the filling.
    longText += u"<min>tail";
    RefWString out;
    ASSERT_EQ(ReplaceToken(RefWString(longText.c_str()), u"min", u"05", out), 1u);
    EXPECT_EQ(out.Length(), 70000u + 2 + 4);
    // Starting two units before the token shows that the text in front of it was kept right up to
    // the replacement.
    EXPECT_EQ(Str(out).substr(69998), u"xx05tail");
}

TEST_F(TokenReplaceAll, ReplacesEveryTokenAndNeverReExpandsTheReplacement)
{
    RefWString out;
    // Two tokens are replaced and the result is still 1: it says whether anything was replaced,
    // not how many times.
    EXPECT_EQ(ReplaceAllTokens(RefWString(u"<min><min>"), u"min", u"05", out), 1u);
    EXPECT_EQ(Str(out), u"0505");
    EXPECT_EQ(ReplaceAllTokens(RefWString(u"a<min>b<hour>c<min>"), u"min", u"m", out), 1u);
    EXPECT_EQ(Str(out), u"amb<hour>cm");
    EXPECT_EQ(ReplaceAllTokens(RefWString(u"none"), u"min", u"05", out), 0u);
    EXPECT_EQ(Str(out), u"none");

    // A replacement holding its own token would loop for ever if the search started over.
    EXPECT_EQ(ReplaceAllTokens(RefWString(u"<min>-<min>"), u"min", u"<min>!", out), 1u);
    EXPECT_EQ(Str(out), u"<min>!-<min>!");
}

TEST_F(IntFormat, WidthPadsWithZerosAndNoWidthIsPlain)
{
    // The width is a least number of digits: 1234 with width 2 is not cut, and 0 or a negative
    // width adds no zeros. The smallest s32 is written as -2147483647 - 1 because 2147483648 does
    // not fit an int, and its magnitude does not fit an s32 either.
    struct Case {
        s32 value;
        s32 width;
        const char16_t* expected;
    } cases[] = {
        {7, 2, u"07"}, {-3, 0, u"-3"}, {5, 3, u"005"}, {1234, 2, u"1234"}, {0, 0, u"0"},
        {-2147483647 - 1, 0, u"-2147483648"}, {42, -4, u"42"},
    };
    for (const Case& c : cases) {
        char16_t out[32];
        // The returned count leaves out the terminator.
        const u32 n = FormatInt(c.value, out, 32, c.width);
        EXPECT_EQ(std::u16string(out), c.expected);
        EXPECT_EQ(n, std::char_traits<char16_t>::length(c.expected));
    }
}

TEST_F(IntFormat, StaysWithinTheScratchAndTheOutput)
{
    char16_t out[64];
    EXPECT_EQ(FormatInt(1, out, 64, 1000), 31u) << "a field wider than the 32-byte scratch is cut to it";
    EXPECT_EQ(std::u16string(out), std::u16string(30, u'0') + u"1");
    // The array has four units but the call is told of three, so two digits and the terminator are
    // written. The leading digits are the ones kept.
    char16_t small[4] = {u'a', u'a', u'a', u'a'};
    EXPECT_EQ(FormatInt(123456, small, 3, 0), 2u);
    EXPECT_EQ(std::u16string(small), u"12");
}

TEST_F(NarrowWide, HighBytesAreSignExtendedAndComeBack)
{
    // Read as a signed char, 0xE9 is -23, which widens to 0xFFE9 rather than 0x00E9. Narrowing
    // keeps the low byte, so the way back gives 0xE9 again.
    const char narrow[] = {'a', char(0xE9), char(0x80), 'z', 0};
    char16_t wide[8];
    EXPECT_EQ(NarrowToWide(narrow, wide, 8), 4u);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], char16_t(0xFFE9));
    EXPECT_EQ(wide[2], char16_t(0xFF80));
    EXPECT_EQ(wide[4], 0);

    char back[8];
    EXPECT_EQ(WideToNarrow(wide, back, 8), 4u);
    EXPECT_EQ(std::string(back), std::string(narrow));
}

TEST_F(NarrowWide, CopiesStopAtCapacityMinusOne)
{
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(NarrowToWide("abcdef", wide, 3), 2u);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(NarrowToWide("abcdef", wide, 1), 0u);
    EXPECT_EQ(wide[0], 0) << "capacity 1 writes only the zero unit";
    wide[0] = u'q';
    EXPECT_EQ(NarrowToWide("abc", wide, 0), 0u);
    EXPECT_EQ(wide[0], u'q') << "capacity 0 writes nothing";

    char narrow[4] = {'x', 'x', 'x', 'x'};
    // The units 0x0141 and 0x0142 have the low bytes 0x41 and 0x42, 'A' and 'B'. The letters after
    // them must not be hex digits, or they would become part of the second escape.
    EXPECT_EQ(WideToNarrow(u"\x0141\x0142zz", narrow, 3), 2u);
    EXPECT_EQ(std::string(narrow), "AB") << "the low byte of each unit";
    EXPECT_EQ(WideToNarrow(u"abc", narrow, 1), 0u);
    EXPECT_EQ(narrow[0], 0);
}

} // namespace consoletext_test
