/*
 * Covers EWString, the 16-bit counterpart of the narrow string, with most weight on where it
 * behaves in its own way. Narrow text is widened with its sign, splitting leaves an extra empty
 * string at the end, and paths keep their backslashes. A failed allocation can turn the string
 * into a shared error text, and the last test follows that state until an assignment ends it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "heap_test_support.h"
#include "text/e_wstring.h"

namespace wstring_test {

using WString = heaptest::WithMainHeap;

std::u16string U(const EWString& s) { return std::u16string(s.CStr()); }

std::vector<std::u16string> Texts(const EWStringVector& v)
{
    std::vector<std::u16string> texts;
    for (const EWString& s : v)
        texts.push_back(U(s));
    return texts;
}

TEST_F(WString, NarrowTextIsSignExtended)
{
    EWString w;
    w.InitFromNarrow("A\xE9");
    // The byte 0xE9 is negative as a signed character, so widening gives 0xFFE9 and not 0x00E9.
    // ToNarrow keeps the low byte, which brings the original text back.
    ASSERT_EQ(w.Length(), 2u);
    EXPECT_EQ(w.CStr()[0], 0x0041);
    EXPECT_EQ(w.CStr()[1], 0xFFE9);
    EXPECT_STREQ(w.ToNarrow().CStr(), "A\xE9");
    EXPECT_EQ(w.CompareCase("A\xE9"), 0);
    EXPECT_EQ(w.CompareCase(u"A\u00E9"), 1);         // 0xFFE9 is above 0x00E9
    w.Append("b");
    w.Append(EString("c"));
    // The literal is split because 'b' and 'c' are hexadecimal digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(U(w), std::u16string(u"A\xFFE9" u"bc"));
    EXPECT_EQ(U(EWString::FromInt(12)), u"12");
}

TEST_F(WString, ComparisonsAndSearches)
{
    EWString s(u"Hello");
    EXPECT_EQ(s.Compare(u"hELLO"), 0);
    // 'H' is 0x48 and 'h' is 0x68, so the first character already decides once case counts.
    EXPECT_EQ(s.CompareCase(u"hELLO"), -1);
    EXPECT_EQ(s.Compare(u"Hellp"), -1);
    EXPECT_EQ(s.Compare(u"Hell"), 1);
    EXPECT_EQ(s.Compare(nullptr), 1);
    EXPECT_EQ(s.Find(u"ll"), 2);
    EXPECT_EQ(s.Find(u'l'), 2);
    EXPECT_EQ(s.ReverseFind(u'l'), 3);
    EXPECT_EQ(EWString().Find(u"a"), -1);
    EXPECT_EQ(U(s.Mid(1, 3)), u"ell");
    EXPECT_EQ(U(s.Right(9)), u"Hello");
}

TEST_F(WString, Edits)
{
    EWString s(u"a-b-c");
    EXPECT_EQ(s.Replace(u"-b", u"+B"), 1);
    EXPECT_EQ(U(s), u"a+B-c");
    s.Remove(u'-');
    EXPECT_EQ(U(s), u"a+Bc");
    s.InsertString(1, u"xy");
    EXPECT_EQ(U(s), u"axy+Bc");
    s.ToUpper();
    EXPECT_EQ(U(s), u"AXY+BC");
    s.ToLower();
    EXPECT_EQ(U(s), u"axy+bc");
    EWString t(u"..x..");
    t.TrimRight(u'.');
    EXPECT_EQ(U(t), u"..x");
    t.Trim(u'.');
    EXPECT_EQ(U(t), u"x");
}

TEST_F(WString, SplitEndsWithOneEmptyString)
{
    EWStringVector tokens;
    // The result counts the real tokens, while the vector also receives a closing empty string: 2
    // is returned and 3 are stored. Code that loops over the vector must allow for that extra
    // entry. An empty source stores nothing, not even the closing string.
    EXPECT_EQ(EWString(u"ab,,cd").Split(u',', tokens), 2u);
    EXPECT_EQ(Texts(tokens), (std::vector<std::u16string>{u"ab", u"cd", u""}));
    EWStringVector lead;
    EXPECT_EQ(EWString(u",x,").Split(u',', lead), 1u);
    EXPECT_EQ(Texts(lead), (std::vector<std::u16string>{u"x", u""}));
    EWStringVector none;
    EXPECT_EQ(EWString().Split(u',', none), 0u);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(WString, BackslashPaths)
{
    struct Case { const char16_t* path; const char16_t* file; const char16_t* base; const char16_t* dir; const char16_t* ext; };
    const Case cases[] = {
        {u"c:\\dir\\file.txt", u"file.txt", u"file", u"c:\\dir\\", u"txt"},
        {u"name", u"name", u"name", u".\\", u""},
        {u"a.b\\c", u"c", u"a", u"a.b\\", u""},
        {u"dev:x", u"x", u"x", u"dev:", u""},
    };
    for (const Case& c : cases) {
        EWString p(c.path);
        EXPECT_EQ(U(p.FileName()), c.file);
        EXPECT_EQ(U(p.BaseName()), c.base);
        EXPECT_EQ(U(p.Directory()), c.dir);
        EXPECT_EQ(U(p.Extension()), c.ext);
    }
    // The backslash after a drive is part of the root, so it stays. After "c:\a" it is removed.
    EWString d(u"c:\\");
    d.StripTrailingBackslash();
    EXPECT_EQ(U(d), u"c:\\");
    d = u"c:\\a\\";
    d.StripTrailingBackslash();
    EXPECT_EQ(U(d), u"c:\\a");
    d.AppendBackslash();
    // The second call changes nothing, because the text already ends with a backslash.
    d.AppendBackslash();
    EXPECT_EQ(U(d), u"c:\\a\\");
}

TEST_F(WString, ReadLineTakesOneByteACharacter)
{
    // Hands out a single byte for each call, whatever size is asked for, so ReadLine has to cope
    // with short reads. It returns 0 at the terminator, and that ends the last line, which has no
    // newline.
    struct Reader {
        const char* p;
        static u32 Read(void* source, void* buffer, u32 size)
        {
            Reader* r = static_cast<Reader*>(source);
            if (*r->p == 0 || size == 0)
                return 0;
            *static_cast<char*>(buffer) = *r->p++;
            return 1;
        }
    } r{"ab\r\ncd"};
    EWString line;
    EXPECT_EQ(line.ReadLine(Reader::Read, &r), 2);
    EXPECT_EQ(U(line), u"ab");
    EXPECT_EQ(line.ReadLine(Reader::Read, &r), 2);
    EXPECT_EQ(U(line), u"cd");
}

TEST_F(WString, AFailedAllocationReadsError)
{
    EWString s(u"text");
    // The second argument chooses what a failure does: false keeps the old text, and true replaces
    // it with the error text.
    EXPECT_EQ(s.Reserve(0x7FFFFFF0u, false), 0);
    EXPECT_EQ(U(s), u"text");
    EXPECT_EQ(s.Reserve(0x7FFFFFF0u, true), 0);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(U(s), u"<error>");
    EXPECT_STREQ(s.ToNarrow().CStr(), "<error>");
    // Strings in the error state use one common text, so changing its case here would show up in
    // all of them. The copy on the next line would then read "<ERROR>".
    s.ToUpper();                                      // the shared error text is never written
    EXPECT_EQ(U(EWString(s)), u"<error>");
    // Assigning new text ends the error state, and the string can be used normally again.
    s = u"fine";
    EXPECT_FALSE(s.IsError());
    EXPECT_EQ(s.Reserve(0), 1);
    EXPECT_TRUE(s.IsEmpty());
}

} // namespace wstring_test
