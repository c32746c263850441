/*
 * Checks the reference-counted strings RefString and RefWString: when they share a representation,
 * when they take one of their own, and how large its buffer then is. The typed suite runs each
 * rule over both widths; its fixture turns char literals into units of the width under test and
 * turns results back into std::string. Many cases watch the text, the representation's address and
 * its reference count together. Later cases fill MainHeap to see what a string keeps when an
 * allocation fails. The last case needs MainHeap to have no memory yet, so it uses no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include "foundation/refstring.h"
#include "heap_test_support.h"
#include "main_heap_filled.h"

namespace refstring_test {

// One suite runs over both widths: the two classes share their design and every rule below.
template <typename S>
class RefStrings : public heaptest::WithMainHeap {
protected:
    typedef typename S::UnitType Unit;
    typedef std::basic_string<Unit> Text;

    // An ASCII (or Latin-1) literal in this width's units.
    static Text T(const char* s)
    {
        Text t;
        // Goes through u8 because char may be signed: '\xE9' converted straight to a 16-bit unit
        // could become 0xFFE9 instead of 0x00E9.
        for (; *s != 0; ++s)
            t.push_back(Unit(u8(*s)));
        return t;
    }
    // The temporary text is gone when this returns, so the string must hold its own copy of the
    // units.
    static S Make(const char* s) { return S(T(s).c_str()); }
    // The string's content, one char a unit, for readable expectations.
    static std::string N(const S& s)
    {
        // Walks by Length() and not to a terminator, so zero units inside the text would show.
        // Only the low byte of a wide unit survives, so this suits content up to 0xFF.
        std::string out;
        for (u32 i = 0; i < s.Length(); ++i)
            out.push_back(char(s[i]));
        return out;
    }
    // Reads through CStr() on purpose: operator[] gives 0 for any position past the text and would
    // hide a missing terminator.
    static bool Terminated(const S& s) { return s.CStr()[s.Length()] == 0; }
};

typedef ::testing::Types<RefString, RefWString> Widths;
TYPED_TEST_SUITE(RefStrings, Widths);

// One constant serves both widths, so RefWString has to use the same value for "not found" and "to
// the end".
constexpr u32 npos = RefString::npos;

TYPED_TEST(RefStrings, DefaultStringsShareTheStaticEmptyRepresentationAndGiveItBack)
{
    typedef TypeParam S;
    // The count is measured, not assumed to be 0: other strings, such as the global
    // RefWString::Empty, may hold the shared representation as well.
    s32 before = S::EmptyRepresentation()->references;
    {
        S ten[10];
        EXPECT_EQ(before + 10, S::EmptyRepresentation()->references);
        for (const S& s : ten) {
            EXPECT_EQ(S::EmptyRepresentation(), s.Representation());
            EXPECT_EQ(0u, s.Length());
            // The shared representation has a null text, as the last check shows, so CStr() must
            // still come up with a readable terminator.
            ASSERT_NE(nullptr, s.CStr());
            EXPECT_EQ(0, s.CStr()[0]);
        }
    }
    EXPECT_EQ(before, S::EmptyRepresentation()->references);
    EXPECT_EQ(nullptr, S::EmptyRepresentation()->text);
}

TYPED_TEST(RefStrings, ACopySharesUntilItChangesThenOwnsAnExactFitCopy)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    struct Case {
        const char* name;
        void (*change)(S&);
        const char* expected;
        u32 capacity;
    };
    // Capacity counts the terminator, so "abcde" needs 6. Shortening changes differ: Resize(1)
    // gets room for just the kept unit, 2, while erasing and replacing with nothing keep the 4 of
    // the full "abc".
    const Case cases[] = {
        {"append", [](S& s) { s.Append(TestFixture::T("de").c_str()); }, "abcde", 6},
        {"push back", [](S& s) { s.PushBack(Unit('d')); }, "abcd", 5},
        {"insert", [](S& s) { s.Insert(1, 2, Unit('-')); }, "a--bc", 6},
        {"replace", [](S& s) { s.Replace(1, 1, 3, Unit('x')); }, "axxxc", 6},
        {"replace with nothing", [](S& s) { s.Replace(1, 1, 0, Unit('x')); }, "ac", 4},
        {"erase", [](S& s) { s.Erase(1, 1); }, "ac", 4},      // copied whole before the units go
        {"set at", [](S& s) { s.SetAt(0, Unit('z')); }, "zbc", 4},
        {"modifiable at", [](S& s) { s.At(2) = Unit('q'); }, "abq", 4},
        {"resize", [](S& s) { s.Resize(1); }, "a", 2},
        {"assign", [](S& s) { s.Assign(TestFixture::T("xy").c_str()); }, "xy", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S source = TestFixture::Make("abc");
        S copy(source);
        // Without this starting point the later check for different representations would prove
        // nothing.
        ASSERT_EQ(source.Representation(), copy.Representation());
        EXPECT_EQ(2, source.Representation()->references);
        c.change(copy);
        EXPECT_NE(source.Representation(), copy.Representation());
        EXPECT_EQ(c.expected, TestFixture::N(copy));
        EXPECT_EQ(c.capacity, copy.Capacity());
        EXPECT_TRUE(TestFixture::Terminated(copy));
        EXPECT_EQ(1, copy.Representation()->references);
        // The change must not show through to the other holder, and the copy must have given up
        // its reference, which takes the count from 2 back to 1.
        EXPECT_EQ("abc", TestFixture::N(source));
        EXPECT_EQ(1, source.Representation()->references);
    }
}

TYPED_TEST(RefStrings, AssignmentAndWholeSubstringsShareButPartsCopy)
{
    typedef TypeParam S;
    S a = TestFixture::Make("hello");
    S b;
    b = a;
    EXPECT_EQ(a.Representation(), b.Representation());
    S c;
    // Position 0 with an npos count covers the whole source, so the representation is shared
    // instead of copied.
    c.Assign(a, 0, npos);
    EXPECT_EQ(a.Representation(), c.Representation());
    S whole(a, 0);
    EXPECT_EQ(a.Representation(), whole.Representation());
    // The four holders are a, b, c and whole.
    EXPECT_EQ(4, a.Representation()->references);

    // Three units from position 1 are "ell"; a part can't share, so it gets its own buffer of 3 +
    // 1 units.
    S part(a, 1, 3);
    EXPECT_NE(a.Representation(), part.Representation());
    EXPECT_EQ("ell", TestFixture::N(part));
    EXPECT_EQ(4u, part.Capacity());
    c.Assign(a, 3);
    EXPECT_EQ("lo", TestFixture::N(c));

    // Self-assignment must not release the representation before it is taken again. The count is 3
    // here, for a, b and whole, because c left when it was assigned the part "lo".
    S& same = b;
    b = same;
    EXPECT_EQ("hello", TestFixture::N(b));
    EXPECT_EQ(3, a.Representation()->references);
}

TYPED_TEST(RefStrings, ConstructionFormsAndExactCapacities)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S text = TestFixture::Make("abc");
    EXPECT_EQ(4u, text.Capacity());
    // The count cuts the text before its terminator, so the string has to add its own; the
    // capacity follows the count, 2 + 1, not the length of the source.
    S counted(TestFixture::T("abcdef").c_str(), 2);
    EXPECT_EQ("ab", TestFixture::N(counted));
    EXPECT_EQ(3u, counted.Capacity());
    EXPECT_TRUE(TestFixture::Terminated(counted));
    S copies(3, Unit('z'));
    EXPECT_EQ("zzz", TestFixture::N(copies));
    EXPECT_EQ(4u, copies.Capacity());

    // An empty text gets a representation of its own without a buffer.
    S empty(TestFixture::T("").c_str());
    EXPECT_NE(S::EmptyRepresentation(), empty.Representation());
    EXPECT_EQ(0u, empty.Capacity());
    EXPECT_EQ(nullptr, empty.Representation()->text);
    // The cast gives the null the type of a text pointer; a null text reads as an empty one.
    S null(static_cast<const Unit*>(nullptr));
    EXPECT_EQ(0u, null.Length());
}

TYPED_TEST(RefStrings, TheModeConstructorReservesOrZeroFillsAndAnyOtherModeIsEmpty)
{
    typedef TypeParam S;
    // The mode constructor takes the full buffer size, terminator included: 8 gives 8. Reserve()
    // counts units without the terminator, so there 10 gives 11.
    S reserved(8, RefStringMode::Reserved);
    EXPECT_EQ(0u, reserved.Length());
    EXPECT_EQ(8u, reserved.Capacity());
    // A buffer of 4 zeros is 3 units of text and the terminator, which is why the loop below runs
    // up to and including index 3.
    S zeros(4, RefStringMode::ZeroFilled);
    EXPECT_EQ(3u, zeros.Length());
    EXPECT_EQ(4u, zeros.Capacity());
    for (u32 i = 0; i <= 3; ++i)
        EXPECT_EQ(0, zeros.CStr()[i]);
    // With no room even for a terminator the length must stay 0; taking 1 from 0 would wrap to
    // npos.
    S none(0, RefStringMode::ZeroFilled);
    EXPECT_EQ(0u, none.Length());
    EXPECT_EQ(0u, none.Capacity());

    // A value that is no named mode ends up on the shared empty representation and ignores the
    // size of 5.
    S other(5, static_cast<RefStringMode>(7));
    EXPECT_EQ(0u, other.Length());
    EXPECT_EQ(0u, other.Capacity());
    EXPECT_EQ(S::EmptyRepresentation(), other.Representation());
    // A size of npos leaves the string without a buffer.
    S huge(npos, RefStringMode::Reserved);
    EXPECT_EQ(0u, huge.Capacity());
    // Both are ordinary strings afterwards.
    other.Append(TestFixture::T("ok").c_str());
    EXPECT_EQ("ok", TestFixture::N(other));
}

TYPED_TEST(RefStrings, ConcatenationOwnsAnExactFitResult)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S ab = TestFixture::Make("ab");
    S cd = TestFixture::Make("cd");
    S sum = ab + cd;
    EXPECT_EQ("abcd", TestFixture::N(sum));
    EXPECT_EQ(5u, sum.Capacity());
    // The result comes back with a single owner: no reference of a temporary is left behind.
    EXPECT_EQ(1, sum.Representation()->references);
    EXPECT_EQ("xab", TestFixture::N(TestFixture::T("x").c_str() + ab));
    EXPECT_EQ("abx", TestFixture::N(ab + TestFixture::T("x").c_str()));
    EXPECT_EQ("yab", TestFixture::N(Unit('y') + ab));
    EXPECT_EQ("aby", TestFixture::N(ab + Unit('y')));
    // None of the sums above may have changed its operand, although ab took part in all of them.
    EXPECT_EQ("ab", TestFixture::N(ab));
}

TYPED_TEST(RefStrings, ASourceInsideTheStringGivesWhatACopyOfItWould)
{
    typedef TypeParam S;
    // Runs each edit twice because the hazards differ: when reallocating, the old buffer must
    // outlive the copy, and when working in place, moving the tail can overwrite the units still
    // to be read.
    for (bool roomy : {false, true}) {
        SCOPED_TRACE(roomy ? "in place" : "reallocating");
        S s = TestFixture::Make("ab");
        if (roomy)
            s.Reserve(32);
        s.Append(s);
        EXPECT_EQ("abab", TestFixture::N(s));
        s += s;
        EXPECT_EQ("abababab", TestFixture::N(s));

        S t = TestFixture::Make("abc");
        if (roomy)
            t.Reserve(32);
        // Gives "a" + "abc" + "bc". In place, the tail "bc" moves before the gap is filled, so
        // part of the source is no longer where it was.
        t.Insert(1, t);
        EXPECT_EQ("aabcbc", TestFixture::N(t));
        // Units 3 to 5 of "aabcbc" are "cbc"; they take the place of the leading "aa" in front of
        // "bcbc", giving "cbcbcbc".
        t.Replace(0, 2, t, 3, 3);
        EXPECT_EQ("cbcbcbc", TestFixture::N(t));
        // Here the source is a bare pointer into the string's own buffer, so nothing but its
        // address tells that the two overlap. From index 4 on, the text is "cbc".
        t.Assign(t.CStr() + 4);
        EXPECT_EQ("cbc", TestFixture::N(t));
        EXPECT_TRUE(TestFixture::Terminated(t));
    }
}

TYPED_TEST(RefStrings, EditsInPlaceKeepTheBuffer)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s = TestFixture::Make("abc");
    s.Erase(1, 1);
    EXPECT_EQ("ac", TestFixture::N(s));
    EXPECT_EQ(4u, s.Capacity());
    // Without arguments everything goes, but the buffer stays for later use.
    s.Erase();
    EXPECT_EQ(0u, s.Length());
    EXPECT_EQ(4u, s.Capacity());
    EXPECT_EQ(0, s.CStr()[0]);
    s.Assign(TestFixture::T("xyz").c_str());
    EXPECT_EQ(4u, s.Capacity());
    // Assigning an empty text also keeps the buffer, whereas constructing from one gives capacity
    // 0.
    s.Assign(TestFixture::T("").c_str());
    EXPECT_EQ(4u, s.Capacity());

    S r = TestFixture::Make("abc");
    r.Replace(1, 1, 0, Unit('x'));
    EXPECT_EQ("ac", TestFixture::N(r));
    r.Replace(0, 2, TestFixture::T("q").c_str());
    EXPECT_EQ("q", TestFixture::N(r));
    EXPECT_EQ(4u, r.Capacity());
    // Two units in front of "q" make 3, and with the terminator they fill the 4 exactly, so no new
    // buffer is needed.
    r.Insert(0, TestFixture::T("pp").c_str(), 2);
    EXPECT_EQ("ppq", TestFixture::N(r));
    EXPECT_EQ(4u, r.Capacity());
    EXPECT_TRUE(TestFixture::Terminated(r));
}

TYPED_TEST(RefStrings, GrowthHasNoSpareCapacity)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s;
    // The capacity is the length plus 1 after each step, so every push needs a new buffer. Code
    // that appends many units should call Reserve() first.
    for (u32 i = 1; i <= 5; ++i) {
        s.PushBack(Unit('a' + i));
        EXPECT_EQ(i, s.Length());
        EXPECT_EQ(i + 1, s.Capacity());
    }
    S r = TestFixture::Make("abc");
    // One unit goes and three come: 3 - 1 + 3 = 5 units, plus the terminator.
    r.Replace(1, 1, 3, Unit('x'));
    EXPECT_EQ("axxxc", TestFixture::N(r));
    EXPECT_EQ(6u, r.Capacity());
}

TYPED_TEST(RefStrings, ResizeAndReserve)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s = TestFixture::Make("ab");
    s.Resize(5, Unit('.'));
    EXPECT_EQ("ab...", TestFixture::N(s));
    EXPECT_TRUE(TestFixture::Terminated(s));
    s.Resize(1);
    EXPECT_EQ("a", TestFixture::N(s));
    EXPECT_TRUE(TestFixture::Terminated(s));
    // Without a fill unit the new places are zeros. They count as text: the length is 3 although
    // CStr() read as a C string ends after "a".
    s.Resize(3);
    EXPECT_EQ(3u, s.Length());
    EXPECT_EQ(0, s[1]);

    S r = TestFixture::Make("ab");
    r.Reserve(10);
    EXPECT_EQ(11u, r.Capacity());
    EXPECT_EQ("ab", TestFixture::N(r));
    EXPECT_TRUE(TestFixture::Terminated(r));
    // Reserve() never shrinks: a smaller request must leave both the representation and the 11
    // units alone.
    const void* before = r.Representation();
    r.Reserve(1);
    EXPECT_EQ(before, r.Representation());
    EXPECT_EQ(11u, r.Capacity());
}

TYPED_TEST(RefStrings, AccessTextAndCopies)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s = TestFixture::Make("ab");
    // Position 2 is the length, one past the last unit; setting it appends instead of failing.
    s.SetAt(2, Unit('z'));
    EXPECT_EQ("abz", TestFixture::N(s));
    EXPECT_TRUE(TestFixture::Terminated(s));
    // The cast selects the const At(), which only reads; the other overload hands out a writable
    // reference and has to unshare the string for it.
    EXPECT_EQ(Unit('b'), static_cast<const S&>(s).At(1));
    EXPECT_EQ(Unit('z'), s[2]);
    // Reading at the length or anywhere beyond it gives 0.
    EXPECT_EQ(0, s[3]);
    EXPECT_EQ(0, s[npos]);

    S word = TestFixture::Make("abcdef");
    Unit out[8] = {};
    // The arguments are the destination, the count and the position: 3 units from 2 are "cde". The
    // return value tells how many were copied, so the comparison below needs no terminator.
    EXPECT_EQ(3u, word.Copy(out, 3, 2));
    EXPECT_EQ(TestFixture::T("cde"), typename TestFixture::Text(out, 3));
    // Ten are asked for, but only "ef" is left from position 4 on.
    EXPECT_EQ(2u, word.Copy(out, 10, 4));
    EXPECT_EQ(Unit('e'), out[0]);
    EXPECT_EQ("cd", TestFixture::N(word.Substr(2, 2)));
    EXPECT_EQ("def", TestFixture::N(word.Substr(3)));
}

TYPED_TEST(RefStrings, SubstringSearches)
{
    typedef TypeParam S;
    // For Find, pos is the first start tried; for RFind it is the last start allowed, not the end
    // of the match. So "abc" in "abcabc" backward from 2 is found at 0.
    struct Case {
        const char* text;
        bool backward;
        const char* pattern;
        u32 pos;
        u32 expected;
    };
    // An empty pattern is never found, in either direction. "aab" in "aaab" needs a fresh try at 1
    // after the partial match at 0. "xa" in "yax" must fail: the x is the last unit, and the match
    // may not run on past the end.
    const Case cases[] = {
        {"abc", false, "", 0, npos},
        {"abc", false, "c", 0, 2},
        {"abc", false, "bc", 2, npos},
        {"abc", false, "a", 4, npos},
        {"abc", false, "abcd", 0, npos},
        {"", false, "a", 0, npos},
        {"abcabc", false, "cab", 0, 2},
        {"abcabc", false, "bc", 2, 4},
        {"aaab", false, "aab", 0, 1},
        {"abc", true, "c", npos, 2},
        {"abc", true, "abc", npos, 0},
        {"abc", true, "", npos, npos},
        {"abcabc", true, "abc", npos, 3},
        {"abcabc", true, "abc", 2, 0},
        {"abcabc", true, "bc", 0, npos},
        {"yax", true, "xa", npos, npos},
        {"baaa", true, "baa", npos, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backward ? "RFind " : "Find ") + c.pattern + " in " + c.text);
        S s = TestFixture::Make(c.text);
        auto p = TestFixture::T(c.pattern);
        S pattern = TestFixture::Make(c.pattern);
        u32 viaText = c.backward ? s.RFind(p.c_str(), c.pos) : s.Find(p.c_str(), c.pos);
        u32 viaString = c.backward ? s.RFind(pattern, c.pos) : s.Find(pattern, c.pos);
        EXPECT_EQ(c.expected, viaText);
        EXPECT_EQ(c.expected, viaString);
    }
}

TYPED_TEST(RefStrings, UnitAndSetSearches)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s = TestFixture::Make("abcabc");
    EXPECT_EQ(2u, s.Find(Unit('c')));
    EXPECT_EQ(5u, s.Find(Unit('c'), 3));
    EXPECT_EQ(5u, s.RFind(Unit('c')));
    // Position 4 itself may match but holds 'b', so the search goes back to the 'c' at 2.
    EXPECT_EQ(2u, s.RFind(Unit('c'), 4));
    EXPECT_EQ(npos, s.Find(Unit('z')));
    // An empty string has no last unit to start from; a length of 0 minus 1 would wrap.
    EXPECT_EQ(npos, S().RFind(Unit('a')));

    auto set = TestFixture::T("cb");
    auto none = TestFixture::T("");
    EXPECT_EQ(1u, s.FindFirstOf(set.c_str()));
    EXPECT_EQ(4u, s.FindFirstOf(set.c_str(), 3));
    EXPECT_EQ(5u, s.FindLastOf(set.c_str()));
    // Searching back from 3 skips the 'a' there and stops at the 'c' at 2.
    EXPECT_EQ(2u, s.FindLastOf(set.c_str(), 3));
    EXPECT_EQ(0u, s.FindFirstNotOf(set.c_str()));
    EXPECT_EQ(3u, s.FindFirstNotOf(set.c_str(), 1));
    EXPECT_EQ(3u, s.FindLastNotOf(set.c_str()));
    // Every unit is in the set, so no place is left to report.
    EXPECT_EQ(npos, TestFixture::Make("bcb").FindFirstNotOf(set.c_str()));
    EXPECT_EQ(2u, s.FindFirstOf(TestFixture::Make("xc")));
    EXPECT_EQ(2u, s.FindFirstOf(set.c_str(), 0, 1));       // the set "cb" cut to its first unit
    EXPECT_EQ(2u, s.FindFirstOf(Unit('c')));
    EXPECT_EQ(4u, s.FindLastOf(Unit('b')));
    EXPECT_EQ(1u, s.FindFirstNotOf(Unit('a')));
    EXPECT_EQ(4u, s.FindLastNotOf(Unit('c')));

    // An empty set is never matched: the "of" searches fail, the "not of" ones take the first place.
    EXPECT_EQ(npos, s.FindFirstOf(none.c_str()));
    EXPECT_EQ(npos, s.FindLastOf(none.c_str()));
    EXPECT_EQ(2u, s.FindFirstNotOf(none.c_str(), 2));
    EXPECT_EQ(5u, s.FindLastNotOf(none.c_str()));
    EXPECT_EQ(3u, s.FindLastNotOf(none.c_str(), 3));
}

TYPED_TEST(RefStrings, ComparisonsOrderUnitsAsUnsignedThenShorterFirst)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // As signed chars \xE9 would be negative and sort before 'a'; as unsigned units it is 233
    // against 97. A text that is the start of another sorts before it.
    const Case cases[] = {
        {"", "", 0}, {"", "a", -1}, {"a", "ab", -1}, {"b", "ab", 1}, {"abc", "abc", 0},
        {"\xE9", "a", 1}, {"\xE9", "", 1}, {"a\xE9", "az", 1},
    };
    // Reduces results to -1, 0 or 1, so the cases rest on the sign of Compare() and not on its
    // size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        S a = TestFixture::Make(c.a);
        S b = TestFixture::Make(c.b);
        auto bText = TestFixture::T(c.b);
        EXPECT_EQ(c.sign, sign(a.Compare(b)));
        EXPECT_EQ(c.sign, sign(a.Compare(bText.c_str())));
        // With a text the count is the length of that text, not of a part of this string: "\xE9"
        // against "" passes 0 and still compares greater.
        EXPECT_EQ(c.sign, sign(a.Compare(bText.c_str(), 0, u32(bText.size()))));
        EXPECT_EQ(c.sign == 0, a == b);
        EXPECT_EQ(c.sign != 0, a != bText.c_str());
        EXPECT_EQ(c.sign < 0, a < b);
        EXPECT_EQ(c.sign > 0, a > bText.c_str());
        EXPECT_EQ(c.sign <= 0, a <= b);
        EXPECT_EQ(c.sign >= 0, a >= b);
        // The text on the left mirrors the comparison: "text less than a" must hold exactly when a
        // is greater.
        EXPECT_EQ(c.sign > 0, bText.c_str() < a);
        EXPECT_EQ(c.sign == 0, bText.c_str() == a);
    }
    S abc = TestFixture::Make("abcde");
    // With a string argument, position and count pick the part of this string: "bc" out of
    // "abcde". Without the count in the next line, "bcde" is compared and is the longer one.
    EXPECT_EQ(0, abc.Compare(TestFixture::Make("bc"), 1, 2));
    EXPECT_GT(abc.Compare(TestFixture::Make("bc"), 1), 0);
    EXPECT_EQ(0, abc.Compare(TestFixture::T("cde").c_str(), 2));
    // With a unit the count is a number of copies to compare against, so "xx" against three copies
    // of 'x' is the shorter text and sorts first.
    EXPECT_EQ(0, TestFixture::Make("xxx").Compare(Unit('x'), 0, 3));
    EXPECT_LT(TestFixture::Make("xx").Compare(Unit('x'), 0, 3), 0);
    EXPECT_EQ(0, TestFixture::Make("axx").Compare(Unit('x'), 1, 2));
    EXPECT_TRUE(TestFixture::Make("a") == Unit('a'));
    EXPECT_FALSE(TestFixture::Make("ab") == Unit('a'));
    EXPECT_TRUE(Unit('a') < TestFixture::Make("ab"));
    EXPECT_TRUE(TestFixture::Make("b") > Unit('a'));
}

TYPED_TEST(RefStrings, OutOfRangePositionsAreClampedToTheLength)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    S s = TestFixture::Make("abc");
    // A position past the end becomes the length, where nothing is left to erase. For Insert,
    // Replace and SetAt the same rule turns the call into an append.
    s.Erase(10, 1);
    EXPECT_EQ("abc", TestFixture::N(s));
    s.Insert(10, TestFixture::T("x").c_str());
    EXPECT_EQ("abcx", TestFixture::N(s));
    s.Replace(10, 2, TestFixture::T("y").c_str());
    EXPECT_EQ("abcxy", TestFixture::N(s));
    s.SetAt(10, Unit('z'));
    EXPECT_EQ("abcxyz", TestFixture::N(s));
    EXPECT_TRUE(TestFixture::Terminated(s));

    EXPECT_EQ(0, static_cast<const S&>(s).At(6));
    // Unlike SetAt(), a writable At() beyond the text doesn't append: it still returns a reference
    // that may be written to, and the write must not reach the string.
    Unit& nowhere = s.At(100);
    nowhere = Unit('!');
    EXPECT_EQ("abcxyz", TestFixture::N(s));
    EXPECT_EQ(0u, s.Substr(10).Length());
    Unit out[4] = {};
    EXPECT_EQ(0u, s.Copy(out, 4, 10));
    // The part from the clamped position is empty and so equals the empty text.
    EXPECT_EQ(0, s.Compare(TestFixture::T("").c_str(), 10));

    S other = TestFixture::Make("pq");
    S part(other, 5);
    EXPECT_EQ(0u, part.Length());
    // The clamping applies to the source position as well: 5 is past the end of "pq", so there is
    // nothing to append.
    s.Append(other, 5, 1);
    EXPECT_EQ("abcxyz", TestFixture::N(s));
    s.Insert(0, other, 9);
    EXPECT_EQ("abcxyz", TestFixture::N(s));
    S t = TestFixture::Make("abc");
    // Assigning an empty part empties the target; it doesn't leave the old "abc" in place.
    t.Assign(other, 3);
    EXPECT_EQ(0u, t.Length());
}

TYPED_TEST(RefStrings, AnNposCountReadsAsToTheEnd)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    auto text = TestFixture::T("abc");
    S s;
    s.Assign(text.c_str(), npos);
    EXPECT_EQ("abc", TestFixture::N(s));
    s.Append(text.c_str(), npos);
    EXPECT_EQ("abcabc", TestFixture::N(s));
    S counted(text.c_str(), npos);
    EXPECT_EQ("abc", TestFixture::N(counted));

    // Copies of a unit have no end to go to: none are made.
    s.Append(npos, Unit('x'));
    s.Insert(0, npos, Unit('x'));
    EXPECT_EQ("abcabc", TestFixture::N(s));
    S copies(npos, Unit('x'));
    EXPECT_EQ(0u, copies.Length());
    s.Assign(npos, Unit('x'));
    EXPECT_EQ(0u, s.Length());

    S t = TestFixture::Make("aaa");
    // Room for npos units and a terminator would wrap to 0, so both calls must leave the text and
    // the capacity of 4 as they were.
    t.Resize(npos);
    t.Reserve(npos);
    EXPECT_EQ("aaa", TestFixture::N(t));
    EXPECT_EQ(4u, t.Capacity());
    // Here an npos count means as many copies as there are units from the position on: three for
    // position 0, two for position 1. Append() and Insert() take it as none.
    EXPECT_EQ(0, t.Compare(Unit('a'), 0, npos));
    EXPECT_EQ(0, t.Compare(Unit('a'), 1, npos));
}

// With MainHeap full, what needs a new representation fails soundly: a new string is the empty string, and a
// string that was to change keeps its text and representation (and shares it as before); what works in place
// still works. Once the heap has room again the same strings change as usual.
TYPED_TEST(RefStrings, AFullHeapGivesEmptyNewStrings)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    const auto text = TestFixture::T("abc");
    // Both operands must exist before the heap is filled; built afterwards they would be empty
    // themselves, and the sums would be empty for the wrong reason.
    const S ab = TestFixture::Make("ab");
    const S cd = TestFixture::Make("cd");
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the operands are passed
        // as arguments.
        S (*make)(const Unit* text, const S& ab, const S& cd);
    };
    const Case cases[] = {
        {"text", [](const Unit* t, const S&, const S&) { return S(t); }},
        {"counted text", [](const Unit* t, const S&, const S&) { return S(t, 2); }},
        {"empty text", [](const Unit*, const S&, const S&) { return S(TestFixture::T("").c_str()); }},
        {"copies of a unit", [](const Unit*, const S&, const S&) { return S(3, Unit('z')); }},
        {"reserved", [](const Unit*, const S&, const S&) { return S(8, RefStringMode::Reserved); }},
        {"zero-filled", [](const Unit*, const S&, const S&) { return S(4, RefStringMode::ZeroFilled); }},
        {"part of a string", [](const Unit*, const S& a, const S&) { return S(a, 1, 1); }},
        {"substring", [](const Unit*, const S& a, const S&) { return a.Substr(1); }},
        {"string + string", [](const Unit*, const S& a, const S& b) { return a + b; }},
        {"text + string", [](const Unit* t, const S&, const S& b) { return t + b; }},
        {"string + unit", [](const Unit*, const S& a, const S&) { return a + Unit('x'); }},
    };
    heaptest::MainHeapFilled full;
    // Makes sure that not even one byte can be had; otherwise a case could get its memory and test
    // nothing.
    ASSERT_EQ(nullptr, EHeap::GetMainHeap()->Alloc(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const S made = c.make(text.c_str(), ab, cd);
        // A failed construction falls back to the shared empty representation. That holds for the
        // empty text too, which gets a representation of its own when there is room.
        EXPECT_EQ(S::EmptyRepresentation(), made.Representation());
        EXPECT_EQ(0u, made.Length());
        ASSERT_NE(nullptr, made.CStr());
        EXPECT_EQ(0, made.CStr()[0]);
    }
    // A whole copy needs nothing new: it shares.
    const S copy(ab);
    EXPECT_EQ(ab.Representation(), copy.Representation());
    EXPECT_EQ("ab", TestFixture::N(ab));
    EXPECT_EQ("cd", TestFixture::N(cd));
}

TYPED_TEST(RefStrings, AFullHeapLeavesAStringThatMustGrowOrUnshareAsItWas)
{
    typedef TypeParam S;
    typedef typename S::UnitType Unit;
    struct Case {
        const char* name;
        void (*change)(S& s, const S& hello);
        const char* inPlace;   // what a sole owner with an exact-fit buffer gets; null: it must grow too
    };
    // "abc" has a buffer of 4, so for a sole owner any result of up to 3 units fits, such as "yy"
    // or "ell". Setting the unit at position 3 makes four units and needs 5, so it counts as
    // growth.
    const Case cases[] = {
        {"append", [](S& s, const S&) { s.Append(TestFixture::T("de").c_str()); }, nullptr},
        {"append itself", [](S& s, const S&) { s.Append(s); }, nullptr},
        {"push back", [](S& s, const S&) { s.PushBack(Unit('d')); }, nullptr},
        {"+= text", [](S& s, const S&) { s += TestFixture::T("x").c_str(); }, nullptr},
        {"insert", [](S& s, const S&) { s.Insert(1, 2, Unit('-')); }, nullptr},
        {"replace", [](S& s, const S&) { s.Replace(1, 1, 3, Unit('x')); }, nullptr},
        {"replace with nothing", [](S& s, const S&) { s.Replace(1, 1, 0, Unit('x')); }, "ac"},
        {"replace by one", [](S& s, const S&) { s.Replace(0, 1, TestFixture::T("q").c_str()); }, "qbc"},
        {"erase", [](S& s, const S&) { s.Erase(1, 1); }, "ac"},
        {"set at", [](S& s, const S&) { s.SetAt(0, Unit('z')); }, "zbc"},
        {"set at the end", [](S& s, const S&) { s.SetAt(3, Unit('z')); }, nullptr},
        {"modifiable at", [](S& s, const S&) { s.At(2) = Unit('q'); }, "abq"},
        {"resize down", [](S& s, const S&) { s.Resize(1); }, "a"},
        {"resize up", [](S& s, const S&) { s.Resize(5, Unit('.')); }, nullptr},
        {"reserve", [](S& s, const S&) { s.Reserve(10); }, nullptr},
        {"assign longer", [](S& s, const S&) { s.Assign(TestFixture::T("wxyz").c_str()); }, nullptr},
        {"assign copies", [](S& s, const S&) { s.Assign(2, Unit('y')); }, "yy"},
        {"assign a part", [](S& s, const S& hello) { s.Assign(hello, 1, 3); }, "ell"},
    };
    const S hello = TestFixture::Make("hello");
    // A shared string needs a new representation for every one of these changes, even a shortening
    // one, so with a full heap it must refuse them all. A sole owner fails only where the result
    // outgrows its buffer.
    for (bool shared : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shared ? ", shared" : ", sole owner"));
            // What the change gives with room, for the same string shared the same way.
            S expected = TestFixture::Make("abc");
            // The model string must be shared like the tested one, because the capacity depends on
            // it: Resize(1) gives a shared string a new buffer of 2, while a sole owner keeps its
            // 4.
            S expectedOther = shared ? expected : S();
            c.change(expected, hello);

            S source = TestFixture::Make("abc");
            S other = shared ? source : S();
            // A bare pointer that adds no reference of its own, so the counts below stay those of
            // source and other. It is not used after the retry, which may release the
            // representation.
            const auto* rep = source.Representation();
            {
                // The inner block limits the full heap to this one change, so there is room again
                // for the retry below.
                heaptest::MainHeapFilled full;
                ASSERT_EQ(nullptr, EHeap::GetMainHeap()->Alloc(1));
                c.change(source, hello);
            }
            const bool changed = !shared && c.inPlace != nullptr;
            EXPECT_EQ(changed ? c.inPlace : "abc", TestFixture::N(source));
            EXPECT_TRUE(TestFixture::Terminated(source));
            EXPECT_EQ(rep, source.Representation());
            // Holds for both outcomes: an untouched "abc" has 3 + 1 units, and a change in place
            // keeps the buffer.
            EXPECT_EQ(4u, source.Capacity());
            EXPECT_EQ(shared ? 2 : 1, rep->references);
            EXPECT_EQ(shared ? "abc" : "", TestFixture::N(other));
            // Only a refused change is tried again. Repeating one that worked would edit twice: a
            // second Erase(1, 1) would turn "ac" into "a".
            if (!changed) {
                // With room again, the same change gives what it gives to an untouched string.
                c.change(source, hello);
                EXPECT_EQ(TestFixture::N(expected), TestFixture::N(source));
                EXPECT_EQ(expected.Capacity(), source.Capacity());
                EXPECT_EQ(shared ? "abc" : "", TestFixture::N(other));
            }
        }
    }
}

using RefStringWidths = heaptest::WithMainHeap;

TEST_F(RefStringWidths, AssignWideKeepsTheLowBytesAndStopsAtAZeroByte)
{
    RefString s("old");
    s.AssignWide(u"A\u0100B");
    EXPECT_STREQ("A", s.CStr());
    EXPECT_EQ(1u, s.Length());
    s.AssignWide(u"x\u00E9\u0141y");
    EXPECT_STREQ("x\xE9" "Ay", s.CStr());
    s.AssignWide(nullptr);
    EXPECT_EQ(0u, s.Length());
}

TEST_F(RefStringWidths, AssignNarrowZeroExtendsEveryByte)
{
    RefWString w(u"old");
    w.AssignNarrow("a\xE9z");
    // The byte 0xE9 must become 0x00E9; widened as a signed char it would be 0xFFE9.
    EXPECT_EQ(std::u16string(u"a\u00E9z"), std::u16string(w.CStr()));
    EXPECT_GT(w.Compare(u"az"), 0);
    w.AssignNarrow(nullptr);
    EXPECT_EQ(0u, w.Length());
}

TEST_F(RefStringWidths, DataIsNullForAnEmptyStringButCStrNever)
{
    RefString s;
    EXPECT_EQ(nullptr, s.Data());
    EXPECT_STREQ("", s.CStr());
    s = "ab";
    EXPECT_EQ(s.CStr(), s.Data());
    // Data() goes by the length, not by the buffer: Erase() keeps the buffer, yet Data() is null
    // again.
    s.Erase();
    EXPECT_EQ(nullptr, s.Data());
    EXPECT_STREQ("", s.CStr());
    s = 'q';
    EXPECT_STREQ("q", s.CStr());
}

TEST_F(RefStringWidths, TheGlobalEmptyWideStringIsEmpty)
{
    EXPECT_EQ(0u, RefWString::Empty.Length());
    ASSERT_NE(nullptr, RefWString::Empty.CStr());
    EXPECT_EQ(0, RefWString::Empty.CStr()[0]);
    // The global is one more holder of the shared representation and counts among its references.
    EXPECT_EQ(RefWString::EmptyRepresentation(), RefWString::Empty.Representation());
}

TEST_F(RefStringWidths, WidthsHaveSeparateEmptyRepresentations)
{
    // As const void* the two addresses can be compared whatever the types of the two
    // representations.
    const void* narrow = RefString::EmptyRepresentation();
    const void* wide = RefWString::EmptyRepresentation();
    EXPECT_NE(narrow, wide);
}

// No fixture: MainHeap has no memory yet, as during the console's static initialisation. MainHeap is given
// memory once a process and keeps it: this case needs a process of its own.
TEST(RefStringsBeforeTheHeap, AWideStringDestroyedBeforeMainHeapHasMemoryKeepsItsReference)
{
    // Stops the case if something in this process has already given MainHeap memory, since the
    // counts below would then mean something else.
    ASSERT_FALSE(EHeap::IsMainHeapReady());
    s32 wide = RefWString::EmptyRepresentation()->references;
    s32 narrow = RefString::EmptyRepresentation()->references;
    {
        // The two widths part ways at the end of this block: the narrow string gives its reference
        // back, while the wide one leaves its own behind, so the wide count stays one higher.
        RefWString w;
        RefString n;
    }
    EXPECT_EQ(wide + 1, RefWString::EmptyRepresentation()->references);
    EXPECT_EQ(narrow, RefString::EmptyRepresentation()->references);
}

} // namespace refstring_test
