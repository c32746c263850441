// Typed readers over raw XML text: paths, contents and attributes as integers, codes, bytes and dates.
#include "xml/uixmlqueries.h"

#include <gtest/gtest.h>

#include <string>

namespace uixmlqueries_test {

using namespace uixml;

// Checks free functions that answer questions directly from raw XML text, with no document built
// first. FindByPath and NextSameName return pointers into the text, and the Content and Attribute
// readers take such a pointer to an element's start tag and convert what they find there. The
// readers share one convention: the caller's default comes back when the content or attribute is
// absent, while content that is present but not numeric reads as 0. DateSeconds turns a date into
// seconds and CalendarFields turns seconds into fields.
TEST(UIXmlQueries, DatesBecomeSecondsSince1970)
{
    struct Case {
        const char* text;
        u32         seconds;
    };
    // Neither 0 nor a result expected of a valid date here, so the two kinds of failure can be
    // told apart. A field out of its range gives this default; a date that passes the range checks
    // but matches no real second gives 0, which is also the proper answer for the first second of
    // 1970.
    constexpr u32 kDefault = 77;
    // The values reach past 2147483647, so the result has to stay unsigned. The last second of
    // 2099 is the highest date accepted.
    const Case cases[] = {
        {"2000-01-01 00:00:00", 946684800u},
        {"2038-01-19 03:14:08", 2147483648u},
        {"1970-01-01 00:00:10", 10u},
        {"1970-01-01 00:00:00", 0u},
        {"2005-09-16 12:00:00", 1126872000u},
        {"2004.02.29 23:59:59", 1078099199u},   // '.' separators, a leap day
        {"2099-12-31 23:59:59", 4102444799u},
        {"1969-12-31 23:59:59", kDefault},       // before the range
        {"2100-01-01 00:00:00", kDefault},
        {"2001-13-01 00:00:00", kDefault},
        {"2001-01-01 24:00:00", kDefault},
        {"2001-02-30 00:00:00", 0u},             // no such day
        {"2001-02-29 00:00:00", 0u},
        {"2001-01-01 00:00:60", 0u},             // accepted, but no second has it
        {"2001-01-01", 978307200u},              // missing fields read 0
        {"", kDefault},                          // year 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateSeconds(c.text, kDefault), c.seconds) << c.text;
}

TEST(UIXmlQueries, CalendarFieldsOfSeconds)
{
    struct Case {
        u32 seconds;
        s32 f[6];
    };
    // The fields are years since 1900, month from 0, day from 1, then hour, minute and second. So
    // 951782400 gives 100, 1, 29, which is 29 February 2000. Unlike DateSeconds, this direction
    // covers the whole u32 range, up to 7 February 2106.
    const Case cases[] = {
        {0, {70, 0, 1, 0, 0, 0}},
        {951782400u, {100, 1, 29, 0, 0, 0}},   // 2000 is a leap year
        {4107542399u, {100 + 100, 1, 28, 23, 59, 59}},   // 2100-02-28: a century without a leap day
        {4294967295u, {206, 1, 7, 6, 28, 15}},
    };
    for (const Case& c : cases) {
        // Filled with -1, a value none of the cases expects, so a field left unwritten shows.
        s32 f[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(CalendarFields(c.seconds, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f[i], c.f[i]) << c.seconds << " field " << i;
    }
    // A caller may pass null for the fields it does not want.
    EXPECT_EQ(CalendarFields(10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(UIXmlQueries, PathsFindElementsLevelByLevel)
{
    const char* text = "<?xml version='1.0'?><!-- c --><cfg><a>1</a><b><c n='2'>x</c></b></cfg>";
    struct Case {
        const char* path;
        const char* found;   // the text from the result, or null
    };
    // A path starts at the top level, after the declaration and the comment, so "b" alone is not
    // found although cfg holds one. A trailing dot asks for the element's content: "cfg.a" points
    // at "<a>1", "cfg.a." at "1</a>".
    const Case cases[] = {
        {"cfg", "<cfg>"}, {"cfg.a", "<a>1"}, {"cfg.b.c", "<c n="}, {"cfg.b.c.", "x</c>"}, {"cfg.d", nullptr},
        {"b", nullptr}, {"cfg.a.", "1</a>"},
    };
    for (const Case& c : cases) {
        const char* p = FindByPath(text, c.path);
        if (!c.found) {
            EXPECT_EQ(p, nullptr) << c.path;
        } else {
            // The result runs on to the end of the whole text, so only as many characters as
            // expected are compared.
            EXPECT_EQ(std::string(p ? p : "(none)").substr(0, std::string(c.found).size()), c.found) << c.path;
        }
    }
    const char* list = "<i v='1'/> <i v='2'/><j/><i v='3'/>";
    const char* second = NextSameName(list);
    ASSERT_TRUE(second);
    EXPECT_EQ(AttributeAsInteger(second, "v", -1), 2);
    EXPECT_EQ(NextSameName("<i/></x><i/>"), nullptr) << "the level ends first";
}

TEST(UIXmlQueries, ContentsReadAsIntegersCodesAndBytes)
{
    EXPECT_EQ(ContentAsInteger("<n> 42</n>", -1), 42);
    // A run of signs is accepted and the minus counts.
    EXPECT_EQ(ContentAsInteger("<n>+-7</n>", -1), -7);
    EXPECT_EQ(ContentAsInteger("<n>x</n>", -1), 0);
    EXPECT_EQ(ContentAsInteger("<n/>", -1), -1);
    // Characters are shifted in from the right over four spaces, so "ab" becomes 0x20, 0x20, 0x61,
    // 0x62.
    EXPECT_EQ(ContentAsFourCC("<c>ab</c>", 0), 0x20206162u);
    EXPECT_EQ(ContentAsFourCC("<c> abcdef</c>", 0), 0x63646566u);   // the last four count
    EXPECT_EQ(ContentAsFourCC("<c/>", 9), 9u);
    EXPECT_EQ(ContentAsDate("<d>2000-01-01 00:00:00</d>", 5), 946684800u);
    EXPECT_EQ(ContentAsDate("<d/>", 5), 5u);
    u8 bytes[3] = {};
    // Two hex digits of either case make a byte, and the buffer's size caps the count: four pairs,
    // three stored.
    EXPECT_EQ(ContentAsBytes("<b>0aFF7c99</b>", bytes, 3), 3);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7C);
    // Without a buffer the pairs are only counted, which lets a caller find the size first. A
    // negative size gives -1.
    EXPECT_EQ(ContentAsBytes("<b>0aFF7c99</b>", nullptr, 0), 4);
    EXPECT_EQ(ContentAsBytes("<b>0aF</b>", nullptr, 0), 1) << "a lone digit is no pair";
    EXPECT_EQ(ContentAsBytes("<b>0a</b>", bytes, -1), -1);
    EXPECT_EQ(ContentAsBytes("<b/>", bytes, 3), 0);
}

TEST(UIXmlQueries, AttributesReadByName)
{
    const char* e = "<e id='12' on=\"TRUE\" off='False' code='wxyz' when='2000-01-01 00:00:10' t='a&amp;b'>";
    EXPECT_EQ(AttributeAsInteger(e, "id", -1), 12);
    // "TRUE" and "False" read as 1 and 0 whatever their case.
    EXPECT_EQ(AttributeAsInteger(e, "on", -1), 1);
    EXPECT_EQ(AttributeAsInteger(e, "off", -1), 0);
    EXPECT_EQ(AttributeAsInteger(e, "none", -1), -1);
    EXPECT_EQ(AttributeAsInteger(e, "i", -1), -1) << "a prefix of a name is not the name";
    EXPECT_EQ(AttributeAsFourCC(e, "code", 0), 0x7778797Au);
    EXPECT_EQ(AttributeAsDate(e, "when", 0), 946684810u);
    char buffer[8];
    // The result is the length after decoding, without the terminator: "a&amp;b" becomes three
    // characters.
    EXPECT_EQ(AttributeAsText(e, "t", buffer, sizeof buffer, nullptr), 3);
    EXPECT_STREQ(buffer, "a&b");
    // A buffer of 3 holds two characters and the terminator.
    EXPECT_EQ(AttributeAsText(e, "code", buffer, 3, nullptr), 2) << "cut to the buffer";
    EXPECT_STREQ(buffer, "wx");
    // The default is copied like a value and its length returned. With no default, no buffer or no
    // room the answer is -1.
    EXPECT_EQ(AttributeAsText(e, "none", buffer, sizeof buffer, "dflt"), 4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(AttributeAsText(e, "none", buffer, sizeof buffer, nullptr), -1);
    EXPECT_EQ(AttributeAsText(e, "t", nullptr, 8, "x"), -1);
    EXPECT_EQ(AttributeAsText(e, "t", buffer, 0, "x"), -1);
    EXPECT_EQ(AttributeAsInteger("<e a = '5'>", "a", -1), 5) << "whitespace before the '='";
    EXPECT_EQ(AttributeAsInteger("<e><f a='5'/></e>", "a", -1), -1) << "only the element's own tag";
}

} // namespace uixmlqueries_test
