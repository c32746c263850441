#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>
#include "text/e_format.h"

namespace format_test {

// Formats through the va_list form, so the extension conversions ("%b", "I64", "%a") compile cleanly.
std::string F(const char* format, ...)
{
    // Formatting takes two passes: one with no buffer to learn the length, one to write. A va_list
    // cannot be read again once a call has consumed it, so the first pass works on a copy. The
    // string gets one extra byte because the capacity includes the terminator, and the last resize
    // drops that byte again.
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    s32 length = EVsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(size_t(length) + 1, '\0');
    EVsnprintf(text.data(), u32(text.size()), format, args);
    va_end(args);
    text.resize(size_t(length));
    return text;
}

// F has already run when a Case is built, so got holds a finished result and a failure is reported
// by its position in the list.
struct Case {
    std::string got;
    const char* want;
};

void ExpectAll(const std::vector<Case>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, IntegersHonourFlagsWidthPrecisionAndBase)
{
    // Width counts the sign and the prefix: "%#010x" of 255 is "0x" plus eight digits, ten
    // characters in all. A minus flag beats the zero flag in either order, and plus beats space. A
    // negative "*" width means left alignment with its absolute value, so -4 gives "1   |", while
    // a negative "*" precision counts as none given.
    ExpectAll({
        {F("%d", 12345), "12345"},
        {F("%05d", -42), "-0042"},
        {F("%05d", 42), "00042"},
        {F("%-5d|", 42), "42   |"},
        {F("%+d", 5), "+5"},
        {F("% d", 5), " 5"},
        {F("%+ d", 5), "+5"},
        {F("% +d", 5), "+5"},
        {F("%0-5d|", 7), "7    |"},
        {F("%-05d|", 7), "7    |"},
        {F("%.3d", 7), "007"},
        {F("%08.3d", 7), "     007"},          // an explicit precision drops the zero flag
        {F("%.0d", 0), ""},
        {F("%#.0o", 0), "0"},
        {F("%#x", 255), "0xff"},
        {F("%#X", 255), "0XFF"},
        {F("%#o", 8), "010"},
        {F("%#o", 0), "0"},
        {F("%b", 5), "101"},
        {F("%#b", 5), "0b101"},
        {F("%#010x", 255), "0x000000ff"},
        {F("%+#x", 255), "+ff"},               // a sign replaces the "#" prefix
        {F("%u", 0xFFFFFFFFu), "4294967295"},
        {F("%d", INT32_MIN), "-2147483648"},
        {F("%x", -1), "ffffffff"},
        {F("%*d|", 4, 1), "   1|"},
        {F("%*d|", -4, 1), "1   |"},
        {F("%.*d", -3, 5), "5"},
        {F("%hhd", 300), "300"},               // "hh" and "h" read a whole int and keep it
        {F("%lld", -5000000000LL), "-5000000000"},
        {F("%I64x", 0x123456789ABCULL), "123456789abc"},
        {F("%ld", -5000000000L), "-5000000000"},
        {F("%zu", size_t(1) << 40), "1099511627776"},
        {F("%td", ptrdiff_t(-1) << 40), "-1099511627776"},
        {F("%jd", intmax_t(1) << 50), "1125899906842624"},
        {F("%I128x", 1ULL, 0xABCULL), "abc"},  // skips one 64-bit word
        {F("%I8d|%I16d|%I32d|%hd", -1, 2, 3, 4), "-1|2|3|4"},
        {F("%I12d|%I6d", 7), "%I12d|%I6d"},     // no such size: the conversion is copied as it stands
        {F("%d %s", 1, "x"), "1 x"},
    });
}

TEST(Format, PointersPrintAsLowerCaseHexWithPrefix)
{
    int object = 0;
    char expected[32];
    // The expected text is built from the address as an integer, because what the host's own "%p"
    // prints depends on its C library.
    std::snprintf(expected, sizeof expected, "0x%llx", (unsigned long long)uintptr_t(&object));
    EXPECT_EQ(F("%p", static_cast<void*>(&object)), expected);
    EXPECT_EQ(F("%p", nullptr), "0x0");
}

TEST(Format, FloatsAreSinglePrecisionInFixedNotation)
{
    // Arguments are narrowed to float first: 16777217 is 2^24 + 1, which a float cannot hold, so
    // it prints as 16777216.0. "%e" gives fixed notation too, and "%.0f" keeps the point, so 2.7
    // becomes "3.". Zero padding goes between sign and digits: "-0003.14" fills eight places.
    ExpectAll({
        {F("%.1f", 16777217.0), "16777216.0"},
        {F("%.0f", 2.7), "3."},
        {F("%f", 0.5), "0.500000"},
        {F("%.2f", -0.001), "0.00"},           // rounds to zero digits: no minus sign
        {F("%.2f", -1.25), "-1.25"},
        {F("%e", 1.5), "1.500000"},
        {F("%E", 1.5), "1.500000"},
        {F("%g", 1.5), "1.5"},
        {F("%.1f", 9.96), "10.0"},             // carry out of the first digit
        {F("%.2f", 0.999), "1.00"},
        {F("%f", 123456.0), "123456.000000"},
        {F("%8.2f|", 3.14159), "    3.14|"},
        {F("%-8.2f|", 3.14159), "3.14    |"},
        {F("%08.2f", -3.14159), "-0003.14"},
        {F("%+.1f", 2.0), "+2.0"},
        {F("%f", 16777216.0), "16777216.000000"},
        {F("%.3f", 0.0), "0.000"},
        {F("%f", HUGE_VAL), "inf"},
        {F("%F", -HUGE_VAL), "-INF"},
        {F("%f", std::nan("")), "nan"},
        {F("%G", std::nan("")), "NAN"},
    });
}

TEST(Format, StringsAndCharacters)
{
    // "%S" and "%ls" read ordinary char strings here, not wide ones, so the arguments are narrow
    // literals.
    ExpectAll({
        {F("%s", (const char*)nullptr), "(null)"},
        {F("%.3s", "abcdef"), "abc"},
        {F("%5s|", "ab"), "   ab|"},
        {F("%-5s|", "ab"), "ab   |"},
        {F("%S", "wide"), "wide"},
        {F("%ls", "wide"), "wide"},
        {F("%c", 0x141), "A"},                 // the low byte
        {F("%3c|", 'z'), "  z|"},
        {F("100%%"), "100%"},
    });
}

TEST(Format, InvalidSpecificationsAreEchoedAndFormattingGoesOn)
{
    // A width of 512 is accepted and gives 514 characters with the two brackets, while width 600
    // and precision 513 are echoed. Only the size is compared there, to keep the expected text
    // short.
    ExpectAll({
        {F("%a", 1.0), "%a"},
        {F("%A|%d", 2), "%A|2"},               // an echoed specification consumes no argument
        {F("%C", 'x'), "%C"},
        {F("%600d", 5), "%600d"},
        {F("%.513f", 1.0), "%.513f"},
        {F("[%512d]", 1).size() == 514 ? std::string("ok") : std::string("bad"), "ok"},
        {F("%q and %d", 3), "%q and 3"},
        {F("ends in %"), "ends in %"},
        {F("ends in %-5"), "ends in %-5"},
    });
}

TEST(Format, PercentNStoresTheCountAtTheRequestedWidth)
{
    // The variables start at -1, a value no count can have, so a store that did not happen would
    // show.
    int count = -1;
    signed char small = -1;
    long long wide = -1;
    short half = -1;
    EXPECT_EQ(F("abc%n", &count), "abc");
    EXPECT_EQ(count, 3);
    F("abcd%hhn%hn%lln", &small, &half, &wide);
    EXPECT_EQ(small, 4);
    EXPECT_EQ(half, 4);
    EXPECT_EQ(wide, 4);
}

TEST(Format, BufferWritersTruncateTerminateAndReturnTheWholeLength)
{
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // The return value is the length the whole text needs, 5, although only three characters and
    // the terminator fit in four bytes. A caller can detect truncation by a result not below the
    // capacity.
    EXPECT_EQ(ESnprintf(buffer, 4, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(buffer[4], 'X');                // nothing past the capacity

    // A null buffer with capacity 0 only measures; F relies on this for its first pass.
    EXPECT_EQ(ESnprintf(nullptr, 0, "%s-%d", "abc", 42), 6);
    EXPECT_EQ(ESnprintf(buffer, 1, "%s", "abc"), 3);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ESnprintf(buffer, 4, "abc"), 3);
    EXPECT_STREQ(buffer, "abc");

    char big[64];
    EXPECT_EQ(ESprintf(big, "%s=%d", "key", 7), 5);
    EXPECT_STREQ(big, "key=7");
}

TEST(Format, ACoreOutputFailureGivesMinusOne)
{
    // A callback returns 0 to report failure and nonzero to go on. Count adds up the lengths it is
    // given, so its total can be compared with the core's return value: four characters of "abc "
    // and five for the padded number make 9.
    struct Sink {
        static int Refuse(const char*, u32, void*) { return 0; }
        static int Count(const char*, u32 n, void* arg) { *static_cast<u32*>(arg) += n; return 1; }
    };
    // EFormatCore takes a va_list, so this wrapper turns plain arguments into one.
    auto core = [](EFormatOutput out, void* arg, const char* format, ...) {
        va_list args;
        va_start(args, format);
        s32 r = EFormatCore(out, arg, format, args);
        va_end(args);
        return r;
    };
    EXPECT_EQ(core(Sink::Refuse, nullptr, "abc %d", 1), -1);
    u32 seen = 0;
    EXPECT_EQ(core(Sink::Count, &seen, "abc %5d", 1), 9);
    EXPECT_EQ(seen, 9u);
}

} // namespace format_test
