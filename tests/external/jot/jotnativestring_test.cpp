// Native strings: block sizes, the name hash, shared copy-on-write blocks, the byte and UTF-8 operations,
// formatting and the 16-bit length limit.
#include "JotNativeString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jot_test_host.h"

namespace jotnativestring_test {

using jottest::Ledger;
using NativeString = jottest::PlayerTest;

// The tests check a reference-counted, copy-on-write string by its text and by the block behind
// it: capacity, share count, cached hash, and whether two strings use one block. Text builds its
// result from the stored length and not from the terminator, so a wrong length shows in a
// comparison. The sharing tests copy a string, change one holder and then look at the other. Edits
// that cannot be carried out are expected to leave the old text whole.
std::string Text(const JotNativeString& s) { return std::string(s.c_str(), s.Length()); }

TEST_F(NativeString, ExactAndGrownBlocksHaveTheirCapacitiesAndTakeCapacityPlusNineBytes)
{
    struct Case {
        u32 length;
        u32 capacity;
    };
    // The capacity is the length plus its terminator, rounded up to a multiple of four, less one:
    // length 4 needs 5 bytes, rounds to 8 and gives 7, while length 3 fits exactly.
    for (const Case c : {Case{1, 3}, Case{3, 3}, Case{4, 7}, Case{7, 7}, Case{8, 11}, Case{16, 19}}) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        JotNativeString s(text.c_str());
        EXPECT_EQ(s.Capacity(), c.capacity);
        // For length 4 this is 7 + 9 + 8 = 24 bytes.
        EXPECT_EQ(Ledger().allocSizes.back(), c.capacity + 9 + 8);   // the block behind the pool's header
        EXPECT_EQ(Text(s), text);
    }
    JotNativeString grown("a");
    // A length beyond the text only makes room and leaves the text alone. An exact block for 40
    // would hold 43; the grown one holds 47, which leaves space for later appends.
    grown.Truncate(40);
    EXPECT_EQ(grown.Capacity(), 47u);
    EXPECT_EQ(Text(grown), "a");
    EXPECT_EQ(JotNativeString::WithCapacity(8).Capacity(), 11u);
}

TEST_F(NativeString, NameHashIgnoresAsciiCaseSignExtendsHighBytesAndNeverStoresZero)
{
    struct Case {
        const char* text;
        u16         hash;
    };
    // A cached 0 means that no hash has been computed, so a result whose low 16 bits are 0 is
    // replaced, as "pwfj" shows. The byte 0xE9 counts as -23 and not as 233, so the hash must read
    // bytes as signed.
    const Case cases[] = {
        {"prototype", 0x0699}, {"__proto__", 0x6BBD}, {"onPress", 0xA587}, {"ONPRESS", 0xA587},
        {"pwfj", 0x4567},      // its 32-bit hash is 0xA22A0000
        {"\xE9", 0x8B44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JotNativeString s(c.text);
        EXPECT_EQ(s.CachedHash(), 0u);
        EXPECT_EQ(s.ComputeHash(), c.hash);
        EXPECT_EQ(s.CachedHash(), c.hash);
    }
    JotNativeString s("abc");
    s.ComputeHash();
    s.MakeUpper();                       // a change of the text forgets the hash
    EXPECT_EQ(s.CachedHash(), 0u);
    EXPECT_EQ(s.ComputeHash(), JotNativeString("abc").ComputeHash());
}

TEST_F(NativeString, SubstringsShareTheWholeBlockOrCopyTheirBytes)
{
    const JotNativeString s("abcdef");
    struct Case {
        const char*     what;
        JotNativeString result;
        const char*     text;
        bool            shares;
    };
    // A negative start uses up part of the count: Mid(-2, 5) covers -2 to 2 and yields the three
    // bytes "abc". Ranges past the end are clipped. The block is shared only when the result is
    // the whole text.
    const Case cases[] = {
        {"Mid(-2, 5)", s.Mid(-2, 5), "abc", false},  {"Mid(2, 2)", s.Mid(2, 2), "cd", false},
        {"Mid(4, 10)", s.Mid(4, 10), "ef", false},   {"Mid(1, 0)", s.Mid(1, 0), "", false},
        {"Mid(6, 1)", s.Mid(6, 1), "", false},       {"Mid(6)", s.Mid(6), "", false},
        {"Mid(-3)", s.Mid(-3), "abcdef", true},      {"Mid(2)", s.Mid(2), "cdef", false},
        {"Left(0)", s.Left(0), "", false},           {"Left(2)", s.Left(2), "ab", false},
        {"Left(6)", s.Left(6), "abcdef", true},      {"Right(-1)", s.Right(-1), "", false},
        {"Right(2)", s.Right(2), "ef", false},       {"Right(9)", s.Right(9), "abcdef", true},
        {"MidChars(2)", s.MidChars(2), "cdef", false}, {"MidChars(-1, 3)", s.MidChars(-1, 3), "ab", false},
        {"MidChars(7)", s.MidChars(7), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(c.result), c.text);
        EXPECT_EQ(c.result.SharesBlockWith(s), c.shares);
        // IsEmpty asks for more than a length of 0, since a private string truncated to 0 is not
        // empty, so a cut that yields nothing must give a truly empty string.
        EXPECT_EQ(c.result.IsEmpty(), !*c.text);
    }
}

TEST_F(NativeString, ReplaceCountsNonOverlappingMatchesInOneNewBlock)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int         count;
        const char* result;
    };
    // The search goes on behind each match: in "aaa" the match at 0 resumes at 2, where a single
    // "a" is left, giving "ba". An empty search text matches nothing.
    const Case cases[] = {
        {"abab", "ab", "xyz", 2, "xyzxyz"}, {"aaa", "aa", "b", 1, "ba"}, {"abc", "", "x", 0, "abc"},
        {"abc", "z", "x", 0, "abc"},        {"abc", "abc", "", 1, ""},   {"a.b.c", ".", "", 2, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find);
        JotNativeString s(c.text);
        EXPECT_EQ(s.Replace(c.find, c.with), c.count);
        EXPECT_EQ(Text(s), c.result);
    }
    JotNativeString s("a-b-c");
    EXPECT_EQ(s.RemoveChar('-'), 2);
    EXPECT_EQ(Text(s), "abc");
}

TEST_F(NativeString, AppendingToASharedBlockLeavesTheOtherHolderAlone)
{
    JotNativeString a("hello");
    JotNativeString b = a;
    EXPECT_EQ(a.ShareCount(), 2u);
    b.Append(" world");
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "hello world");
    // The append moved b to a block of its own, which returned its share of the first one.
    EXPECT_EQ(a.ShareCount(), 1u);

    JotNativeString c = a;
    c.Append(JotNativeString());          // appending nothing keeps the shared block
    EXPECT_TRUE(c.SharesBlockWith(a));
    JotNativeString empty;
    empty.Append(a);                      // an empty left side takes the other block
    EXPECT_TRUE(empty.SharesBlockWith(a));

    JotNativeString self("ab");
    // The source lies in the block that has to grow, so its bytes must still be readable while the
    // new text is built. The text goes from "ab" to "abab", and the next call doubles it again.
    self.Append(self);
    self.Append(self.c_str());            // bytes of its own block
    EXPECT_EQ(Text(self), "abababab");
    self.AppendN("xyz", 2);
    // AppendN counts bytes but AppendChars counts characters, so 1 takes both bytes of the first
    // é.
    self.AppendChars("\xC3\xA9\xC3\xA9z", 1);
    EXPECT_EQ(Text(self), "ababababxy\xC3\xA9");
}

TEST_F(NativeString, TruncateToZeroKeepsAPrivateBlockAndDropsASharedOne)
{
    JotNativeString priv("abcdef");
    priv.Truncate(0);
    EXPECT_EQ(priv.Length(), 0u);
    // The length is 0, but the string keeps its block for reuse, so IsEmpty is false.
    EXPECT_FALSE(priv.IsEmpty());
    EXPECT_EQ(priv.Capacity(), 7u);

    JotNativeString shared("abcdef");
    JotNativeString other = shared;
    // Writing a terminator into the shared block would also cut the other holder's text, so this
    // string lets go of the block.
    shared.Truncate(0);
    EXPECT_TRUE(shared.IsEmpty());
    EXPECT_EQ(Text(other), "abcdef");

    JotNativeString s("abcdef");
    s.Truncate(3);
    EXPECT_EQ(Text(s), "abc");
}

TEST_F(NativeString, Utf8CharactersAreCountedDecodedAndFound)
{
    const JotNativeString e("\xC3\xA9");   // é
    EXPECT_EQ(e.CharCount(), 1);
    // The two bytes carry 0x03 and 0x29, and 3 * 64 + 41 = 233. Index 1 is the terminator and
    // answers 0; anything outside the text answers -1.
    EXPECT_EQ(e.CodePointAt(0), 233);
    EXPECT_EQ(e.CodePointAt(1), 0);
    EXPECT_EQ(e.CodePointAt(2), -1);
    EXPECT_EQ(e.CodePointAt(-1), -1);
    EXPECT_EQ(e.CharPointer(1), e.c_str() + 2);
    EXPECT_EQ(e.CharPointer(2), nullptr);

    const JotNativeString aeb("a\xC3\xA9" "b");
    // Positions are counted in characters: "b" is at byte 3 but is character 2.
    EXPECT_EQ(aeb.FindChars("b", 1), 2);
    EXPECT_EQ(aeb.FindChars("b", 4), -1);
    EXPECT_EQ(aeb.FindChars("z", 0), -1);
    EXPECT_EQ(Text(aeb.MidChars(1, 1)), "\xC3\xA9");

    JotNativeString up("a\xC3\xA9");
    // Only ASCII letters change; the bytes of é must pass through untouched or the sequence would
    // break.
    up.ToUpperChars();
    EXPECT_EQ(Text(up), "A\xC3\xA9");
    up.ToLowerChars();
    EXPECT_EQ(Text(up), "a\xC3\xA9");
    JotNativeString bytes("a\xC3\xA9");
    bytes.MakeUpper();
    EXPECT_EQ(Text(bytes), "A\xC3\xA9");

    // A sequence cut short by the terminator ends there rather than run past it.
    const JotNativeString cut("a\xE2\x82");
    // 0xE2 announces three bytes but only two are there, so the fragment counts as one character
    // after the "a".
    EXPECT_EQ(cut.CharCount(), 2);
    EXPECT_EQ(cut.CharPointer(2), cut.c_str() + 3);
}

TEST_F(NativeString, CodePointsEncodeInOneToFourBytes)
{
    struct Case {
        u32         code;
        const char* bytes;
    };
    // For 0x20AC the bits split into 0010, 000010 and 101100, which give the bytes E2, 82 and AC.
    for (const Case c : {Case{0x41, "A"}, Case{0xE9, "\xC3\xA9"}, Case{0x20AC, "\xE2\x82\xAC"},
                         Case{0x1F600, "\xF0\x9F\x98\x80"}}) {
        SCOPED_TRACE(c.code);
        JotNativeString s;
        s.SetFromCodePoint(c.code);
        EXPECT_EQ(Text(s), c.bytes);
        EXPECT_EQ(s.CodePointAt(0), int(c.code));
    }
}

TEST_F(NativeString, ByteEditsFindsAndTrims)
{
    JotNativeString s("  Hello, World  ");
    s.Trim(" ");
    EXPECT_EQ(Text(s), "Hello, World");
    EXPECT_EQ(s.Find("o"), 4);
    EXPECT_EQ(s.Find("o", 5), 8);
    // A negative start searches from the beginning, and an empty search text is found where the
    // search starts.
    EXPECT_EQ(s.Find("o", -4), 4);
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.Find("o", 12), -1);
    EXPECT_EQ(s.FindChar('W'), 7);
    EXPECT_TRUE(s.StartsWith("Hell"));
    EXPECT_TRUE(s.EndsWith("World"));
    // The suffix is one byte longer than the text, so the comparison must not start before the
    // first byte.
    EXPECT_FALSE(s.EndsWith("Hello, World!"));
    EXPECT_EQ(s.StripPrefix("Hello, "), 1);
    EXPECT_EQ(s.StripSuffix("x"), 0);
    EXPECT_EQ(Text(s), "World");
    s.MakeLower();
    s.Reverse();
    EXPECT_EQ(Text(s), "dlrow");
    EXPECT_EQ(s.ReplaceChar('o', '0'), 0);
    EXPECT_EQ(Text(s), "dlr0w");

    JotNativeString name("button_name");
    JotNativeString copy = name;
    // The count is clipped to the five bytes that are left, and the result is the new length.
    EXPECT_EQ(name.Erase(6, 100), 6);
    EXPECT_EQ(Text(name), "button");
    EXPECT_EQ(Text(copy), "button_name");   // the shared block was copied first

    JotNativeString hashed("Name");
    const u16 hash = hashed.ComputeHash();
    JotNativeString target;
    // CopyFrom gives the target its own block but carries the cached hash over, so it need not be
    // computed again.
    target.CopyFrom(hashed);
    EXPECT_FALSE(target.SharesBlockWith(hashed));
    EXPECT_EQ(target.CachedHash(), hash);
    EXPECT_TRUE(target == hashed);
    // Equality is case-sensitive although the name hash is not, so equal hashes do not mean equal
    // strings.
    EXPECT_FALSE(target == JotNativeString("name"));
}

TEST_F(NativeString, FormatRetriesUntilTheWholeOutputFits)
{
    const std::string hundred(100, 'q');
    JotNativeString s("old");
    s.Format("%s", hundred.c_str());           // the first room, 8 bytes, does not fit
    EXPECT_EQ(Text(s), hundred);
    EXPECT_LE(s.Length(), s.Capacity());

    s.Format("%d", 123456789);                  // the formatter answers 9 for a room of 8
    EXPECT_EQ(Text(s), "123456789");
    EXPECT_LE(s.Length(), s.Capacity());

    // The formatted part goes behind the nine bytes already there, so the room must cover old and
    // new text: 9 + 102 bytes.
    s.AppendFormat("-%s-", hundred.c_str());
    EXPECT_EQ(Text(s), "123456789-" + hundred + "-");
    EXPECT_LE(s.Length(), s.Capacity());
}

TEST_F(NativeString, AResultPastTheSixteenBitLengthLeavesTheStringAsItWas)
{
    const std::string longest(kJotStringMaxLength, 'a');
    JotNativeString s(longest.c_str());
    ASSERT_EQ(s.Length(), kJotStringMaxLength);
    s.Append("b");
    EXPECT_EQ(s.Length(), kJotStringMaxLength);
    s.AppendFormat("%s", "b");
    EXPECT_EQ(s.Length(), kJotStringMaxLength);
    // Doubling each byte would pass the limit, so nothing is replaced and the count is 0; no
    // half-done text is left behind.
    EXPECT_EQ(s.Replace("a", "bb"), 0);
    EXPECT_EQ(Text(s), longest);
    // The sum cannot hold the extra byte, so the result is the left side alone.
    EXPECT_EQ((s + "b").Length(), kJotStringMaxLength);

    JotNativeString f("short");
    f.Format("%s%s", longest.c_str(), "x");
    EXPECT_EQ(Text(f), "short");
    f.Truncate(kJotStringMaxLength + 1);
    EXPECT_EQ(Text(f), "short");

    JotNativeString grown("x");
    grown.Truncate(kJotStringMaxLength);         // the grown size would pass the 16-bit capacity
    EXPECT_EQ(grown.Capacity(), kJotStringMaxLength);
}

TEST_F(NativeString, ABlockWithTheMostHoldersGivesANewHolderACopy)
{
    JotNativeString s("shared");
    // The 0xFFFE copies and s itself bring the share count to 0xFFFF, the highest 16-bit value.
    // One more holder would wrap it to 0.
    std::vector<JotNativeString> holders(0xFFFE, s);
    EXPECT_EQ(s.ShareCount(), 0xFFFFu);
    JotNativeString extra(s);
    EXPECT_FALSE(extra.SharesBlockWith(s));
    EXPECT_TRUE(extra == s);
    holders.clear();
    EXPECT_EQ(s.ShareCount(), 1u);
}

TEST_F(NativeString, ConcatenationSharesAnEmptySidesPartner)
{
    const JotNativeString a("ab");
    const JotNativeString empty;
    EXPECT_TRUE((a + empty).SharesBlockWith(a));
    EXPECT_TRUE((empty + a).SharesBlockWith(a));
    EXPECT_TRUE((a + "").SharesBlockWith(a));
    EXPECT_TRUE(("" + a).SharesBlockWith(a));
    EXPECT_EQ(Text(a + a), "abab");
    EXPECT_EQ(Text(a + "cd"), "abcd");
    EXPECT_EQ(Text("cd" + a), "cdab");
    // A plain C string has no block to share, so this result needs one of its own.
    EXPECT_EQ(Text(empty + "cd"), "cd");
}

} // namespace jotnativestring_test
