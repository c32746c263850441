/*
 * Exercises EString from construction through comparison, search, editing, formatting, splitting,
 * line reading and path handling. The fixture supplies the main heap that the strings allocate
 * from. Two themes run through the tests: positions and lengths beyond the text are clamped, and a
 * string may be given its own text as an argument. Results are mostly checked as C strings, but
 * the tests on empty strings compare buffer addresses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "heap_test_support.h"
#include "text/e_string.h"

namespace string_test {

using String = heaptest::WithMainHeap;

// Copies the tokens into standard strings so that a whole vector can be compared in one
// expectation.
std::vector<std::string> Texts(const EStringVector& v)
{
    std::vector<std::string> texts;
    for (const EString& s : v)
        texts.push_back(s.CStr());
    return texts;
}

// Stands in for a file: it hands out bytes from memory, gives fewer than asked for near the end
// and 0 once it is used up. The position lives in the object, so successive ReadLine calls on one
// reader continue where the last one stopped.
struct MemoryReader {
    const char* data;
    size_t size;
    size_t at = 0;
    static u32 Read(void* source, void* buffer, u32 size)
    {
        MemoryReader* r = static_cast<MemoryReader*>(source);
        u32 n = 0;
        while (n < size && r->at < r->size)
            static_cast<char*>(buffer)[n++] = r->data[r->at++];
        return n;
    }
};

TEST_F(String, EmptyStringsShareOneBuffer)
{
    // Null, "", a zero character and no argument at all must end in the same buffer, which is why
    // the pointers are compared and not the text.
    EString a(nullptr), b(""), c('\0'), d;
    EXPECT_EQ(a.CStr(), b.CStr());
    EXPECT_EQ(a.CStr(), c.CStr());
    EXPECT_EQ(a.CStr(), d.CStr());
    EString e("x");
    EXPECT_NE(e.CStr(), a.CStr());
    e.Clear();
    EXPECT_EQ(e.CStr(), a.CStr());
    EString f("abc");
    // Reserving nothing succeeds, and it also drops the old text "abc" in favour of the shared
    // empty buffer.
    EXPECT_EQ(f.Reserve(0), 1);
    EXPECT_EQ(f.CStr(), a.CStr());
    EString g = EString("ab").Left(0) + "";
    EXPECT_EQ(g.CStr(), a.CStr());
    // Copies own their text.
    EString h("text");
    EString i(h);
    EXPECT_NE(h.CStr(), i.CStr());
    EXPECT_STREQ(i.CStr(), "text");
}

TEST_F(String, Comparisons)
{
    struct Case { const char* self; const char* other; int compare; int compareCase; int identifier; };
    // Results are exactly -1, 0 or 1, and a null argument compares like "". Compare puts "_x"
    // before "ax", as folding to lower case does ('_' is 0x5F, 'a' is 0x61); CompareIdentifier
    // puts it after, as folding to upper case does ('A' is 0x41). CompareIdentifier also treats
    // '-', '.' and '_' as equal and ignores the underscore before a leading digit, so "1x" matches
    // "_1x".
    const Case cases[] = {
        {"", nullptr, 0, 0, 0},
        {"a", nullptr, 1, 1, 1},
        {"", "a", -1, -1, -1},
        {"Hello", "hELLO", 0, -1, 0},
        {"abc", "abd", -1, -1, -1},
        {"_x", "ax", -1, -1, 1},             // "_" sorts before a-z, after A-Z
        {"1x", "_1x", -1, -1, 0},
        {"_1x", "1x", 1, 1, 0},
        {"a-b", "A_B", -1, 1, 0},
        {"a.b", "a-b", 1, 1, 0},
        {"ab", "abc", -1, -1, -1},
    };
    for (const Case& c : cases) {
        EString s(c.self);
        EXPECT_EQ(s.Compare(c.other), c.compare) << c.self << " / " << (c.other ? c.other : "null");
        EXPECT_EQ(s.CompareCase(c.other), c.compareCase) << c.self << " / " << (c.other ? c.other : "null");
        EXPECT_EQ(s.CompareIdentifier(c.other), c.identifier) << c.self << " / " << (c.other ? c.other : "null");
    }
}

TEST_F(String, Searches)
{
    // The text has 19 characters, with "llo" at 2 and 16 and 'o' at 4, 8 and 18. A search that
    // starts at 3 therefore has to pass over the first "llo", and a search that starts at the
    // length finds nothing.
    EString s("Hello, World, hello");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find('o', s32(s.Length())), -1);
    EXPECT_EQ(s.Find("llo", 3), 16);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.FindNoCase("HELLO"), 0);
    EXPECT_EQ(s.FindNoCase("world"), 7);
    EXPECT_EQ(s.FindNoCase('W'), 7);
    EXPECT_EQ(s.ReverseFind('o'), 18);
    EXPECT_EQ(s.Find('z'), -1);
    EString empty;
    EXPECT_EQ(empty.Find('a'), -1);
    EXPECT_EQ(empty.Find("a"), -1);
    EXPECT_EQ(empty.FindNoCase("a"), -1);
    EXPECT_EQ(empty.ReverseFind('a'), -1);
}

TEST_F(String, PartsAreClampedToTheText)
{
    EString s("abcdef");
    struct Case { EString got; const char* want; };
    // Counts past the end give what is there, and a start past the end gives an empty string.
    // Every entry is a new string, and the check after the loop confirms that s itself did not
    // change.
    const Case cases[] = {
        {s.Left(2), "ab"}, {s.Left(99), "abcdef"},
        {s.Right(2), "ef"}, {s.Right(99), "abcdef"},
        {s.Mid(2), "cdef"}, {s.Mid(2, 3), "cde"}, {s.Mid(4, 99), "ef"}, {s.Mid(99, 1), ""},
        {s + 'g', "abcdefg"}, {'z' + s, "zabcdef"}, {s + "gh", "abcdefgh"}, {"<" + s, "<abcdef"},
        {EString::FromInt(-42), "-42"}, {EString::FromFloat(0.5f), "0.500000"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got.CStr(), c.want);
    EXPECT_STREQ(s.CStr(), "abcdef");
}

TEST_F(String, EditsInPlace)
{
    EString s("one two two");
    // Only the first match is replaced, and the result tells whether there was one.
    EXPECT_EQ(s.Replace("two", "2"), 1);
    EXPECT_STREQ(s.CStr(), "one 2 two");
    EXPECT_EQ(s.Replace("nope", "x"), 0);
    s.ReplaceChar('o', '0');
    EXPECT_STREQ(s.CStr(), "0ne 2 tw0");
    s.Remove('0');
    EXPECT_STREQ(s.CStr(), "ne 2 tw");
    // The insert functions return the new length: "ne 2 tw" has 7 characters, so the first
    // insertion gives 8. An index past the end, such as 100, appends.
    EXPECT_EQ(s.InsertChar(0, '['), 8u);
    EXPECT_EQ(s.InsertChar(100, ']'), 9u);
    EXPECT_STREQ(s.CStr(), "[ne 2 tw]");
    EXPECT_EQ(s.InsertString(1, "o"), 10u);
    EXPECT_EQ(s.InsertString(3, ""), 10u);
    EXPECT_STREQ(s.CStr(), "[one 2 tw]");
    // The argument points into the buffer that has to grow, so the old text must stay readable
    // until it has been copied.
    s.Append(s.CStr());                      // its own text
    EXPECT_STREQ(s.CStr(), "[one 2 tw][one 2 tw]");
    // Offset 10 is the start of the second copy, so source and destination lie in the same buffer.
    s.Assign(s.CStr() + 10);
    EXPECT_STREQ(s.CStr(), "[one 2 tw]");
    // Offset 5 is the "2", so "2 tw]" goes in front of text that has to move while it is also the
    // source.
    s.InsertString(0, s.CStr() + 5);
    EXPECT_STREQ(s.CStr(), "2 tw][one 2 tw]");

    EString t("xxabxx");
    t.TrimLeft('x');
    EXPECT_STREQ(t.CStr(), "abxx");
    t.TrimRight('x');
    EXPECT_STREQ(t.CStr(), "ab");
    t = " \t a-b.c \r\n";
    // Here the argument is a set of characters, removed from both ends only; the text between them
    // is not searched.
    t.Trim(" \t\r\n");
    EXPECT_STREQ(t.CStr(), "a-b.c");
    // Changes case as well as punctuation: letters become upper case, and '-' and '.' become
    // underscores.
    t.MakeIdentifier();
    EXPECT_STREQ(t.CStr(), "A_B_C");
    t.ToLower();
    EXPECT_STREQ(t.CStr(), "a_b_c");
    t.ToUpper();
    EXPECT_STREQ(t.CStr(), "A_B_C");
    t = "aaa";
    t.Trim('a');
    EXPECT_TRUE(t.IsEmpty());
}

TEST_F(String, FormatReplacesTheContents)
{
    EString s("old");
    EXPECT_EQ(s.Format("%s-%03d", "id", 7), 6);
    EXPECT_STREQ(s.CStr(), "id-007");
    // The argument is the string's current buffer, so it may not be overwritten or released before
    // the formatting is done.
    EXPECT_EQ(s.Format("[%s]", s.CStr()), 8);   // its own text as an argument
    EXPECT_STREQ(s.CStr(), "[id-007]");
    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_TRUE(s.IsEmpty());
    s.AssignInt(-5);
    EXPECT_STREQ(s.CStr(), "-5");
}

TEST_F(String, SplitSkipsEmptyFields)
{
    EStringVector tokens;
    EXPECT_EQ(EString("a,,b;c,").Split(",;", tokens), 3u);
    EXPECT_EQ(Texts(tokens), (std::vector<std::string>{"a", "b", "c"}));
    // Split appends to the vector without clearing it. Three tokens are already there, so one more
    // gives 4.
    EXPECT_EQ(EString("d").Split(",", tokens), 4u);           // the vector's count
    EStringVector none;
    EXPECT_EQ(EString("").Split(",", none), 0u);
    EXPECT_EQ(EString(",;,").Split(",;", none), 0u);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(String, SplitIsReentrant)
{
    // Two splits interleaved token by token keep their own positions.
    const char* a = "1 2 3";
    const char* b = "x,y";
    // The caller holds the scan position, one for each text, and NextToken reports a token as an
    // offset and a length without copying it. Both calls can share start and length because each
    // token is used before the next call.
    u32 pa = 0, pb = 0, start, length;
    std::string seen;
    // The first text has three tokens and the second has two, so the third pass adds only "3".
    while (EString::NextToken(a, " ", &pa, &start, &length)) {
        seen += std::string(a + start, length);
        if (EString::NextToken(b, ",", &pb, &start, &length))
            seen += std::string(b + start, length);
    }
    EXPECT_EQ(seen, "1x2y3");
}

TEST_F(String, ReadLine)
{
    const char text[] = "first\r\nsecond\n\nlast\r";
    // The array's own terminator is left out so that the reader ends right after the final
    // carriage return.
    MemoryReader r{text, sizeof text - 1};
    EString line;
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &r), 5);
    EXPECT_STREQ(line.CStr(), "first");
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &r), 6);
    // This 0 is the blank line, while the 0 after "last" is the end of the input. The return value
    // alone does not tell the two apart.
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &r), 0);
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &r), 4);
    EXPECT_STREQ(line.CStr(), "last");
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &r), 0);

    std::string longLine(3000, 'q');
    longLine += "\nnext\n";
    MemoryReader l{longLine.data(), longLine.size()};
    // The line keeps what fits beside the terminator, and the same call reads on to the newline.
    // Otherwise the next call would return more of the q's.
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &l), s32(kStringLineBytes - 1));
    EXPECT_EQ(line.ReadLine(MemoryReader::Read, &l), 4);      // the rest of the long line was skipped
    EXPECT_STREQ(line.CStr(), "next");
}

TEST_F(String, Paths)
{
    struct Case { const char* path; const char* file; const char* base; const char* dir; const char* ext; };
    const Case cases[] = {
        {"a\\b\\c.txt", "c.txt", "c", "a/b/", "txt"},
        {"name.txt", "name.txt", "name", "./", "txt"},
        {"dev:x/y.z/w", "w", "w", "dev:x/y.z/", ""},
        {"dev:file", "file", "file", "dev:", ""},
    };
    for (const Case& c : cases) {
        EString p(c.path);
        EXPECT_STREQ(p.FileName().CStr(), c.file) << c.path;
        EXPECT_STREQ(p.BaseName().CStr(), c.base) << c.path;
        EXPECT_STREQ(p.Directory().CStr(), c.dir) << c.path;
        EXPECT_STREQ(p.Extension().CStr(), c.ext) << c.path;
    }
    // These operations take no argument and change the string itself, so the table can hold them
    // as member pointers.
    struct Edit { void (EString::*op)(); const char* in; const char* out; };
    const Edit edits[] = {
        {&EString::MakeDirectory, "a\\b", "a/b/"},
        {&EString::MakeDirectory, "", ""},
        {&EString::StripTrailingSlash, "a/b/", "a/b"},
        {&EString::StripTrailingSlash, "/", "/"},
        {&EString::StripTrailingSlash, "c:/", "c:/"},
        {&EString::StripDrive, "c:\\a", "/a"},
        {&EString::CollapseDots, "a/b/../c", "a/c"},
        {&EString::MakeSafeFileName, "a:b?c", "a_b_c"},
        {&EString::ToBackslashes, "a/b", "a\\b"},
        {&EString::ToSlashes, "a\\b", "a/b"},
    };
    for (const Edit& e : edits) {
        EString s(e.in);
        (s.*e.op)();
        EXPECT_STREQ(s.CStr(), e.out) << e.in;
    }
    EString s;
    s.AssignFileName("dir\\file.bin");
    EXPECT_STREQ(s.CStr(), "file.bin");

    std::string longPath(400, 'p');
    EXPECT_EQ(EString(longPath.c_str()).FileName().Length(), kStringPathBytes - 1);   // cut, not overrun
}

TEST_F(String, FailedReservationLeavesTheStringUnchanged)
{
    EString s("keep");
    // Adding a terminator to 0xFFFFFFFF would wrap a 32-bit size to 0. The next request does not
    // wrap but is still refused, so both ways of failing are covered.
    EXPECT_EQ(s.Reserve(0xFFFFFFFFu), 0);
    EXPECT_EQ(s.Reserve(0x7FFFFFF0u), 0);
    EXPECT_STREQ(s.CStr(), "keep");
    EXPECT_EQ(s.GetBuffer(0x7FFFFFF0u), nullptr);
    // Ten characters may be written here together with their terminator, which makes 11 bytes in
    // all.
    char* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    std::strcpy(buffer, "0123456789");
    s.Shrink();
    EXPECT_STREQ(s.CStr(), "0123456789");
}

} // namespace string_test
