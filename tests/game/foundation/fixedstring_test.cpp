/*
 * Exercises the bounded string wrappers for 8-bit and UTF-16 text, plus the path helpers built on
 * them. Each case lends a local array to a string object, which writes into that array and keeps
 * one unit of its capacity for the terminator, so capacity 4 holds three characters. Text that
 * doesn't fit is cut without an error, and the expected values pin down exactly where. Many cases
 * repeat the same steps in both widths, because the two differ in the signedness of their units.
 * Tables of cases drive the comparisons, searches and path splitting, with a trace naming the row
 * that failed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "foundation/fixedstring.h"
#include "heap_test_support.h"

namespace fixedstring_test {

// A buffer with guard units behind the capacity, to catch writes past it.
template <typename Unit, s32 kCapacity>
struct Guarded {
    // The array is eight units longer than the capacity the string is told about, so a small
    // overrun lands in memory the test owns and can inspect.
    Unit units[kCapacity + 8];
    Guarded() { std::fill(units, units + kCapacity + 8, Unit('#')); }
    bool GuardIntact() const
    {
        // The scan starts at the capacity itself, so even a terminator written one unit too far is
        // noticed.
        for (s32 i = kCapacity; i < kCapacity + 8; ++i)
            if (units[i] != Unit('#'))
                return false;
        return true;
    }
};

// Widens a table's narrow literal so that one row can serve both widths. The cast through u8 makes
// byte 0xE9 the unit 0x00E9; where char is signed, a direct conversion would give 0xFFE9.
std::u16string W(const char* s)
{
    std::u16string t;
    for (; *s != 0; ++s)
        t.push_back(char16_t(u8(*s)));
    return t;
}

// Keeps the low byte of each unit, which loses nothing for the ASCII digits it is used on, and
// lets a failure print as readable text.
std::string Narrowed(const char16_t* s)
{
    std::string out;
    for (; *s != 0; ++s)
        out.push_back(char(*s));
    return out;
}

TEST(FixedStrings, TextThatDoesNotFitIsCutAndStaysTerminated)
{
    Guarded<char, 4> buffer;
    FixedString s(buffer.units, 4);
    EXPECT_EQ(0, s.Length());
    s.Assign("abcdef");
    EXPECT_STREQ("abc", s.CStr());
    // The three usable places are already taken, so both appends must be dropped whole and the
    // length must stay 3.
    s.Append("x");
    s.AppendChar('y');
    EXPECT_STREQ("abc", s.CStr());
    EXPECT_EQ(3, s.Length());
    EXPECT_EQ(4, s.Capacity());
    EXPECT_TRUE(buffer.GuardIntact());

    Guarded<char16_t, 4> wide;
    FixedWString w(wide.units, 4);
    w.Assign(u"abcdef");
    EXPECT_EQ(u"abc", std::u16string(w.CStr()));
    w.Append(u"x");
    EXPECT_EQ(3, w.Length());
    EXPECT_TRUE(wide.GuardIntact());
}

TEST(FixedStrings, AppendTakesAtMostNCharactersAndANullTextIsNothing)
{
    char buffer[32];
    FixedString s(buffer, 32);
    s.Append("abcdef", 2);
    EXPECT_STREQ("ab", s.CStr());
    // The count is an upper limit, not a length: 10 exceeds the six characters available, and
    // copying has to stop at the source's terminator.
    s.Append("abcdef", 10);
    EXPECT_STREQ("ababcdef", s.CStr());
    s.Append(nullptr);
    s.Append("zz", 0);
    EXPECT_STREQ("ababcdef", s.CStr());
    s.Clear();
    EXPECT_STREQ("", s.CStr());
    // The string hands back the caller's own array, so the array must outlive the string object.
    EXPECT_EQ(buffer, s.Data());

    char otherBuffer[8];
    FixedString other(otherBuffer, 8);
    other.Assign("12345");
    s.AssignFixed(other);
    s.AppendFixed(other, 2);
    EXPECT_STREQ("1234512", s.CStr());
    // Source and destination are one buffer here, and the first copied character replaces the
    // terminator that ended the source. Five characters plus the first two again fill the seven
    // places.
    other.AppendFixed(other);
    EXPECT_STREQ("1234512", other.CStr());        // cut to seven characters
}

TEST(FixedStrings, NumbersAreFormattedIntoTheBufferAndCutAtItsCapacity)
{
    char buffer[32];
    FixedString s(buffer, 32);
    // The second argument is a minimum width filled with leading zeros: 7 at width 3 gives 007,
    // while 1234 at width 2 keeps all its digits.
    s.AppendPadded(7, 3);
    EXPECT_STREQ("007", s.CStr());
    s.AppendInt(-12);
    EXPECT_STREQ("007-12", s.CStr());
    s.Clear();
    s.AppendPadded(1234, 2);
    EXPECT_STREQ("1234", s.CStr());

    Guarded<char, 4> small;
    FixedString cut(small.units, 4);
    // The full text would be 0000000005. The cut keeps its front, so the digit 5 itself is lost
    // and three zeros remain.
    cut.AppendPadded(5, 10);
    EXPECT_STREQ("000", cut.CStr());
    cut.Clear();
    // The smallest 32-bit integer is written as a subtraction because 2147483648 doesn't fit an
    // int. It also can't be negated, so the formatter needs care with it; its text -2147483648 is
    // cut to -21.
    cut.AppendInt(-2147483647 - 1);
    EXPECT_STREQ("-21", cut.CStr());
    EXPECT_TRUE(small.GuardIntact());

    // A width far beyond any buffer the formatter takes is still bounded.
    Guarded<char, 260> path;
    FixedString wide(path.units, 260);
    // Width 500 is larger than the 260-unit buffer, so the zeros must run up to the last usable
    // place, giving 259 characters.
    wide.AppendPadded(9, 500);
    EXPECT_EQ(259, wide.Length());
    EXPECT_EQ('0', wide.CharAt(0));
    EXPECT_TRUE(path.GuardIntact());
    wide.Clear();
    // Only the upper limit is checked for this width; how many zeros are produced is left open.
    wide.AppendPadded(9, 100000);
    EXPECT_LT(wide.Length(), 260);
    EXPECT_TRUE(path.GuardIntact());

    Guarded<char16_t, 8> units;
    FixedWString w(units.units, 8);
    w.AppendPadded(7, 3);
    w.AppendInt(-12);
    EXPECT_EQ(u"007-12", std::u16string(w.CStr()));
    // Six of the seven usable places hold 007-12, so only the first zero of 000042 still fits.
    w.AppendPadded(42, 6);
    EXPECT_EQ(u"007-120", std::u16string(w.CStr()));
    EXPECT_TRUE(units.GuardIntact());
}

TEST(FixedStrings, CompareNoCaseFoldsAsciiLettersAndEndsOnTheLengthDifference)
{
    struct Case {
        const char* a;
        const char* b;
        int narrow;    // exact result for 8-bit text
        int wide;      // exact result for UTF-16 text
    };
    // When one text is a prefix of the other, the result is the difference in length: ab against
    // abc gives 2 - 3 = -1, not the terminator minus the letter c. Otherwise it is the difference
    // of the first unequal folded units, so d against C gives 1. The last row uses the neighbours
    // of the capital letters, '@' just before A and '[' just after Z, to catch a folding range
    // that is one too wide.
    const Case cases[] = {
        {"Hello", "hELLO", 0, 0},
        {"ab", "abc", -1, -1},
        {"abcd", "AB", 2, 2},
        {"abd", "ABC", 1, 1},
        {"", "", 0, 0},
        // Bytes compare as signed values, UTF-16 units as unsigned ones.
        {"\xE9", "a", -23 - 97, 0xE9 - 'a'},
        {"a@", "A[", '@' - '[', '@' - '['},          // only letters are folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        char ab[16], bb[16];
        FixedString a(ab, 16), b(bb, 16);
        a.Assign(c.a);
        b.Assign(c.b);
        EXPECT_EQ(c.narrow, a.CompareNoCase(b));
        // The overload taking a pointer and a count must agree with the one taking a string when
        // the count is the other text's full length.
        EXPECT_EQ(c.narrow, a.CompareNoCase(c.b, b.Length()));
        char16_t aw[16], bw[16];
        FixedWString wa(aw, 16), wb(bw, 16);
        wa.Assign(W(c.a).c_str());
        wb.Assign(W(c.b).c_str());
        EXPECT_EQ(c.wide, wa.CompareNoCase(wb));
    }
    char ab[16];
    FixedString a(ab, 16);
    a.Assign("abcdef");
    EXPECT_EQ(3, a.CompareNoCase("ABCxyz", 3));   // equal over three, then 6 - 3
    EXPECT_GT(a.CompareNoCase("AB", 5), 0);       // the shorter text differs at its terminator
}

TEST(FixedStrings, CompareIsTheByteOrder)
{
    char ab[8], bb[8];
    FixedString a(ab, 8), b(bb, 8);
    a.Assign("abc");
    b.Assign("abd");
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    b.Assign("abc");
    EXPECT_EQ(0, a.Compare(b));
    // Here byte 0xE9 sorts after the letter a, so bytes count as unsigned. CompareNoCase orders
    // the same pair the other way round, so the two can't be swapped in sorted data.
    b.Assign("\xE9");
    EXPECT_LT(a.Compare(b), 0);

    char16_t aw[8], bw[8];
    FixedWString wa(aw, 8), wb(bw, 8);
    wa.Assign(u"abc");
    // The unit 0x0100 has a zero low byte but is still greater than the letter c, 0x63. Comparing
    // low bytes first, as a plain memory comparison on a little-endian machine does, would reverse
    // the order.
    wb.Assign(u"ab\u0100");
    EXPECT_LT(wa.Compare(wb), 0);
}

TEST(FixedStrings, CharactersOutsideTheTextReadAsZero)
{
    char buffer[8];
    FixedString s(buffer, 8);
    s.Assign("a\xE9");
    EXPECT_EQ('a', s.CharAt(0));
    EXPECT_EQ(-23, s.CharAt(1));
    // Index 2 is the terminator, -1 lies before the buffer and 100 beyond its eight units; all
    // three must answer 0.
    EXPECT_EQ(0, s.CharAt(2));
    EXPECT_EQ(0, s.CharAt(-1));
    EXPECT_EQ(0, s.CharAt(100));

    char16_t units[8];
    FixedWString w(units, 8);
    w.Assign(u"a\u00E9");
    EXPECT_EQ(char16_t(0xE9), w.CharAt(1));
    EXPECT_EQ(0, w.CharAt(2));
    EXPECT_EQ(units + 1, w.CharPtrAt(1));
    // The position of the terminator gives null and not a pointer to it, so callers can't use this
    // to obtain the end of the text.
    EXPECT_EQ(nullptr, w.CharPtrAt(2));
    EXPECT_EQ(nullptr, w.CharPtrAt(-1));
    const FixedWString& constant = w;
    EXPECT_EQ(units, constant.CharPtrAt(0));
}

TEST(FixedStrings, ToLowerFoldsOnlyAsciiCapitals)
{
    char buffer[16];
    FixedString s(buffer, 16);
    s.Assign("AbC-Z\xC9[");
    // The result is the length of the text, not the number of letters changed: seven characters,
    // of which only A, C and Z are folded.
    EXPECT_EQ(7, s.ToLower());
    EXPECT_STREQ("abc-z\xC9[", s.CStr());
    char16_t units[16];
    FixedWString w(units, 16);
    w.Assign(u"QR\u00C9");
    EXPECT_EQ(3, w.ToLower());
    EXPECT_EQ(u"qr\u00C9", std::u16string(w.CStr()));
}

TEST(FixedStrings, Searches)
{
    struct Case {
        const char* text;
        const char* pattern;
        s32 start;
        s32 exact;
        s32 noCase;
    };
    // Positions count from the start of the text, not from the start offset: ab in abab from 1 is
    // found at 2. An empty pattern matches at the offset itself up to and including the length, so
    // 3 works in abc and 4 gives -1.
    const Case cases[] = {
        {"hello", "lo", 0, 3, 3},
        {"hello", "lo", 4, -1, -1},
        {"hello", "LO", 0, -1, 3},
        {"HeLLo", "ell", 0, -1, 1},
        {"abc", "", 2, 2, 2},
        {"abc", "", 3, 3, 3},
        {"abc", "", 4, -1, -1},
        {"abc", "abcd", 0, -1, -1},
        {"abab", "ab", 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        char buffer[16];
        FixedString s(buffer, 16);
        s.Assign(c.text);
        EXPECT_EQ(c.exact, s.Find(c.pattern, c.start));
        EXPECT_EQ(c.noCase, s.FindNoCase(c.pattern, c.start));
        char16_t units[16];
        FixedWString w(units, 16);
        w.Assign(W(c.text).c_str());
        EXPECT_EQ(c.exact, w.Find(W(c.pattern).c_str(), c.start));
        EXPECT_EQ(c.noCase, w.FindNoCase(W(c.pattern).c_str(), c.start));
    }
}

using FixedStringWidths = heaptest::WithMainHeap;

TEST_F(FixedStringWidths, CrossWidthAssignmentsNarrowByLowByteAndWidenByZeroExtension)
{
    char buffer[8];
    FixedString s(buffer, 8);
    s.Assign("old");
    // The unit 0x0100 narrows to a zero byte, which ends the text, so the B behind it is no longer
    // visible.
    s.AssignWide(u"A\u00E9\u0100B");
    EXPECT_STREQ("A\xE9", s.CStr());
    s.AssignWide(u"0123456789");
    EXPECT_STREQ("0123456", s.CStr());
    // Assigning null empties the string, whereas appending null leaves it as it was.
    s.AssignWide(nullptr);
    EXPECT_STREQ("", s.CStr());

    char16_t units[8];
    FixedWString w(units, 8);
    w.AssignNarrow("a\xE9z");
    EXPECT_EQ(u"a\u00E9z", std::u16string(w.CStr()));
    s.Assign("key");
    w.AssignNarrow(s);
    EXPECT_EQ(u"key", std::u16string(w.CStr()));
    w.AssignNarrow("0123456789");
    EXPECT_EQ("0123456", Narrowed(w.CStr()));
}

TEST(FixedStrings, SplitPathTakesTheLastSeparatorAndADotAfterIt)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* base;
        const char* extension;
    };
    // Both slash kinds separate, and the directory keeps its final one, so the three parts joined
    // give the path again. The dot in dir.old/file comes before the last separator and starts no
    // extension. A name that begins with its only dot is all extension, with an empty base.
    const Case cases[] = {
        {"data\\objects/chair.iff", "data\\objects/", "chair", ".iff"},
        {"readme", "", "readme", ""},
        {"dir.old/file", "dir.old/", "file", ""},
        {"a.b/c.d.e", "a.b/", "c.d", ".e"},
        {".profile", "", "", ".profile"},
        {"dir\\", "dir\\", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char p[kPathCapacity], d[kPathCapacity], b[kPathCapacity], e[kPathCapacity];
        FixedString path(p, kPathCapacity), directory(d, kPathCapacity), base(b, kPathCapacity),
            extension(e, kPathCapacity);
        path.Assign(c.path);
        // The outputs start with old text so that a part the path lacks must be actively emptied,
        // not merely left alone.
        directory.Assign("stale");
        base.Assign("stale");
        extension.Assign("stale");
        SplitPath(path, directory, base, extension);
        EXPECT_STREQ(c.directory, directory.CStr());
        EXPECT_STREQ(c.base, base.CStr());
        EXPECT_STREQ(c.extension, extension.CStr());
    }
}

TEST(FixedStrings, FileNameAndPathWithoutExtension)
{
    char p[kPathCapacity], o[kPathCapacity], e[16];
    FixedString path(p, kPathCapacity), out(o, kPathCapacity), extension(e, 16);
    path.Assign("a/b.txt");
    PathFileName(path, out);
    EXPECT_STREQ("b.txt", out.CStr());
    PathWithoutExtension(path, out, extension);
    EXPECT_STREQ("a/b", out.CStr());
    EXPECT_STREQ(".txt", extension.CStr());

    // The path may also be the output.
    path.Assign("x\\y\\z.iff");
    // The extension has to be taken out before the path is shortened in place, since both come
    // from the same buffer.
    PathWithoutExtension(path, path, extension);
    EXPECT_STREQ("x\\y\\z", path.CStr());
    PathFileName(path, path);
    EXPECT_STREQ("z", path.CStr());

    char s[4];
    FixedString small(s, 4);
    path.Assign("dir/long.name");
    // The output's own capacity decides the cut: long.name becomes lon in four units, although the
    // path buffer is far larger.
    PathFileName(path, small);
    EXPECT_STREQ("lon", small.CStr());
}

} // namespace fixedstring_test
