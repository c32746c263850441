// Quick-data resource files: no resources, and the texts of a source's string lists.
#include <gtest/gtest.h>

#include "../../support/objectdata_test_support.h"
#include "simulator/objectdata/quickdataresfile.h"

using namespace objtest;

namespace {

class QuickDataResFileTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        // The string keeps its characters in the fixture's array, so results are limited to its 64
        // bytes.
        text.Attach(buffer, sizeof(buffer));
    }
    char         buffer[64];
    EFixedString text;
};

TEST_F(QuickDataResFileTest, AFileWithoutATableIsClosedAndHasNoPath)
{
    QuickDataResFile file;
    EXPECT_EQ(file.GetInterface(16), &file);
    EXPECT_EQ(file.GetInterface(17), &file);
    EXPECT_EQ(file.GetInterface(15), nullptr);
    EXPECT_EQ(file.IsOpen(), 0);
    // The old text shows that a failed call empties the output instead of leaving it untouched.
    // The id preset to 5 further down serves the same purpose.
    text.Assign("stale");
    EXPECT_EQ(file.GetPath(text), 0);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(file.CountTypes(), 0);
    EXPECT_EQ(file.FindResource(0x4F424A44, 1, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), 0);
    EXPECT_EQ(file.Create("x"), -95);
    EXPECT_EQ(file.Delete("x"), -95);
    EXPECT_EQ(file.OpenWithFlags(nullptr, 0), 0);
    s16 id = 5;
    file.GetResourceId(nullptr, &id);
    EXPECT_EQ(id, 0);
    text.Assign("x");
    EXPECT_EQ(file.GetString(text, 1, 1), 0);
    EXPECT_STREQ(text.CStr(), "");
}

TEST_F(QuickDataResFileTest, GetStringReadsOnlyTextsThatExist)
{
    Kins kins;
    kins.sources.resize(2);
    // Lists are found by id and texts are counted from 1. Source 0 keeps no lists at all.
    kins.sources[1].strings = {{3, {"three"}}, {10, {"ten one", "", "ten three"}}, {40, {"forty"}}};
    ObjectDatabase* db = Load(kins);
    QuickDataResFile* file = db->GetResFile(1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->IsOpen(), 1);
    file->GetPath(text);
    EXPECT_STREQ(text.CStr(), "src11") << "the record's name in the ResFile element";
    EXPECT_EQ(file->CountTypes(), 0);
    EXPECT_EQ(file->FindResource(0x4F424A44, 1, nullptr), nullptr);
    EXPECT_EQ(file->GetLastError(), 0);
    // For list 10, index 0 lies before the first text, 4 lies past the last, and 2 is a text that
    // exists but is empty. List 11 falls between the ids present.
    struct Case {
        u16         id;
        u32         index;
        const char* expected;
    } cases[] = {{10, 1, "ten one"}, {10, 3, "ten three"}, {3, 1, "three"}, {40, 1, "forty"},
                 {10, 0, ""},        {10, 4, ""},          {10, 2, ""},     {11, 1, ""},      {0, 1, ""}};
    for (const Case& c : cases) {
        text.Assign("stale");
        // The result is 0 whether or not a text was found, so a caller has to look at the text
        // itself.
        EXPECT_EQ(file->GetString(text, c.id, c.index), 0);
        EXPECT_STREQ(text.CStr(), c.expected) << c.id << " " << c.index;
    }
    text.Assign("");
    db->GetResFile(0)->GetString(text, 10, 1);
    EXPECT_STREQ(text.CStr(), "") << "a source without string lists";
}

} // namespace
