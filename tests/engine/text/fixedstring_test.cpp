/*
 * Checks EFixedString, which keeps its text in a char array supplied by the caller together with a
 * capacity. The tests attach strings to small local arrays, run an operation and compare the
 * terminated text through CStr(). The capacity counts the terminator, so cutting shows up as text
 * one character shorter than the array. Operations that extract a part write it into a second
 * EFixedString, whose own capacity limits the result. The arrays are declared ahead of the strings
 * that use them, so they outlive them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "text/e_fixedstring.h"

namespace fixedstring_test {

// An array with guard bytes behind it, so a write past the capacity shows.
struct Buffer {
    char bytes[40];
    EFixedString text;
    // The fill has to come before Attach, so that it cannot wipe anything the string writes into
    // its array. A capacity below 40 leaves the remaining '#' bytes as the guard.
    explicit Buffer(u32 capacity) { std::memset(bytes, '#', sizeof bytes); text.Attach(bytes, capacity); }
    bool GuardIntact(u32 capacity) const
    {
        for (u32 i = capacity; i < sizeof bytes; ++i)
            if (bytes[i] != '#')
                return false;
        return true;
    }
};

TEST(FixedString, TextIsCutToTheCapacity)
{
    Buffer b(4);
    b.text.Assign("0123456789");
    EXPECT_STREQ(b.text.CStr(), "012");
    b.text.Append("x");
    EXPECT_STREQ(b.text.CStr(), "012");
    b.text.AppendChar('y');
    EXPECT_STREQ(b.text.CStr(), "012");
    // The cut applies to the joined text: "ab" fits whole and only "c" of the second part follows.
    b.text.SetConcat("ab", "cdef");
    EXPECT_STREQ(b.text.CStr(), "abc");
    b.text.SetConcat("abcdef", "x");
    EXPECT_STREQ(b.text.CStr(), "abc");
    b.text.SetConcat('q', "rs");
    EXPECT_STREQ(b.text.CStr(), "qrs");
    b.text.Assign(nullptr);
    EXPECT_STREQ(b.text.CStr(), "");
    // Numbers are cut like text, so with room for three characters -123456 leaves "-12".
    b.text.FromInt(-123456);
    EXPECT_STREQ(b.text.CStr(), "-12");
    b.text.FromFloat(2.5f);
    EXPECT_STREQ(b.text.CStr(), "2.5");
    EXPECT_TRUE(b.GuardIntact(4));
}

TEST(FixedString, SearchesAndParts)
{
    char storage[32], partStorage[32], smallStorage[3];
    EFixedString s(storage, sizeof storage), part(partStorage, sizeof partStorage);
    EFixedString small(smallStorage, sizeof smallStorage);
    s.Assign("Hello, World");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find("world"), -1);
    EXPECT_EQ(s.FindNoCase("WORLD"), 7);
    EXPECT_EQ(s.FindNoCase('w'), 7);
    EXPECT_EQ(s.Find('z'), -1);

    s.Left(part, 5);
    EXPECT_STREQ(part.CStr(), "Hello");
    // The destination's three bytes, not the requested five characters, decide the length here.
    s.Left(small, 5);
    EXPECT_STREQ(small.CStr(), "He");
    s.Right(part, 5);
    EXPECT_STREQ(part.CStr(), "World");
    s.Right(part, 100);
    EXPECT_STREQ(part.CStr(), "Hello, World");
    // A count of -1 takes the rest of the text, and a start past the end, such as 50 in twelve
    // characters, gives an empty string.
    s.Mid(part, 7, -1);
    EXPECT_STREQ(part.CStr(), "World");
    s.Mid(part, 7, 2);
    EXPECT_STREQ(part.CStr(), "Wo");
    s.Mid(part, 50, 2);
    EXPECT_STREQ(part.CStr(), "");

    // The replacement lands in s, not in part, and the return value is the number of replacements
    // made.
    EXPECT_EQ(s.Replace(part, "World", "There"), 1);
    EXPECT_STREQ(s.CStr(), "Hello, There");
    EXPECT_EQ(s.Replace(part, "nope", "x"), 0);
    s.Remove('e');
    EXPECT_STREQ(s.CStr(), "Hllo, Thr");

    EFixedString empty(partStorage, sizeof partStorage);
    EXPECT_EQ(empty.Find('a'), -1);
    EXPECT_EQ(empty.Find("a"), -1);
}

TEST(FixedString, Trimming)
{
    char storage[32];
    EFixedString s(storage, sizeof storage);
    s.Assign("xxabcxx");
    s.TrimLeft('x');
    EXPECT_STREQ(s.CStr(), "abcxx");
    s.TrimRight('x');
    EXPECT_STREQ(s.CStr(), "abc");
    s.Assign(" \t a b \n");
    // The string form trims a set of characters from both ends; the space between "a" and "b"
    // stays.
    s.Trim(" \t\n");
    EXPECT_STREQ(s.CStr(), "a b");
    s.Assign("--");
    s.Trim('-');
    EXPECT_STREQ(s.CStr(), "");
}

TEST(FixedString, BackslashPaths)
{
    char storage[64], outStorage[64];
    EFixedString s(storage, sizeof storage), out(outStorage, sizeof outStorage);
    struct Case { const char* text; const char* stripped; const char* file; const char* base; const char* dir; const char* ext; };
    const Case cases[] = {
        {"c:\\dir\\file.txt", "c:\\dir\\file.txt", "file.txt", "file", "c:\\dir\\", "txt"},
        {"c:\\dir\\", "c:\\dir", "", "", "c:\\dir\\", ""},
        {"c:\\", "c:\\", "", "", "c:\\", ""},
        {"\\", "\\", "", "", "\\", ""},
        {"name", "name", "name", "name", ".\\", ""},
        {"a.d\\name", "a.d\\name", "name", "a", "a.d\\", ""},    // the stem is cut at the last "."
        {"dev:x.y", "dev:x.y", "x.y", "x", "dev:", "y"},
    };
    for (const Case& c : cases) {
        s.Assign(c.text);
        s.StripTrailingBackslash();
        EXPECT_STREQ(s.CStr(), c.stripped) << c.text;
        // StripTrailingBackslash changes s in place, so the text is assigned again. The four calls
        // that follow write to out and leave s as it is.
        s.Assign(c.text);
        s.FileName(out);
        EXPECT_STREQ(out.CStr(), c.file) << c.text;
        s.BaseName(out);
        EXPECT_STREQ(out.CStr(), c.base) << c.text;
        s.Directory(out);
        EXPECT_STREQ(out.CStr(), c.dir) << c.text;
        s.Extension(out);
        EXPECT_STREQ(out.CStr(), c.ext) << c.text;
    }
    s.Assign("a");
    s.AppendBackslash();
    s.AppendBackslash();
    EXPECT_STREQ(s.CStr(), "a\\");
    s.Assign("c:\\x");
    s.StripDrive();
    EXPECT_STREQ(s.CStr(), "\\x");
    // A bare drive with nothing behind it is kept, unlike "c:\x", which loses its "c:".
    s.Assign("c:");
    s.StripDrive();
    EXPECT_STREQ(s.CStr(), "c:");
}

} // namespace fixedstring_test
