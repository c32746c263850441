// Quick-data resource files: no resources, and the texts of a source's string lists.
#include <gtest/gtest.h>

#include "../../support/objectdata_test_support.h"
#include "foundation/fixedstring.h"
#include "simulator/objectdata/quickdataresfile.h"

using namespace objtest;

namespace quickdataresfile_test {

// The string writes into buffer, so buffer is declared first and text second; the cases share text
// for what they read back.
class QuickDataResFileTest : public ObjectDataFixture {
protected:
    char        buffer[64];
    FixedString text{buffer, sizeof(buffer)};
};

TEST_F(QuickDataResFileTest, AFileWithoutATableIsClosedAndHasNoPath)
{
    QuickDataResFile quick;
    ResFile& file = quick;   // every operation as a caller of the resource-file interface sees it
    // Two interface numbers lead to the same object; a number it does not serve gives null.
    EXPECT_EQ(file.GetInterface(16), &file);
    EXPECT_EQ(file.GetInterface(17), &file);
    EXPECT_EQ(file.GetInterface(15), nullptr);
    EXPECT_FALSE(file.IsOpen());
    // Old text is put in first because an empty result alone would not show that the call had
    // cleared the string.
    text.Assign("stale");
    EXPECT_EQ(file.GetPath(text), 0);
    EXPECT_STREQ(text.CStr(), "");
    text.Assign("x");
    EXPECT_EQ(quick.GetString(text, 1, 1), 0);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(file.GetLastError(), 0);
}

// Only Create, Delete and an open that recreates are refused, with -95. The other operations
// accept their arguments, do nothing and answer 0, false or null, and the ids and names they hand
// back are cleared.
TEST_F(QuickDataResFileTest, EveryResourceOperationAnswersNothingAndLeavesTheErrorAtZero)
{
    QuickDataResFile quick;
    ResFile& file = quick;
    char nameBuffer[16];
    FixedString name(nameBuffer, sizeof(nameBuffer));
    name.Assign("a name");
    // The test owns this blob throughout. The file takes no ownership in AddResource and frees
    // nothing in ReleaseResource or RemoveResource, so the free at the end is the only one.
    ResourceBlob* blob = NewResourceBlob(196);
    ASSERT_NE(blob, nullptr);
    file.SetLastError(0);

    EXPECT_EQ(file.Create(name), -95);
    EXPECT_EQ(file.Delete(name), -95);
    EXPECT_EQ(file.Open(name), 0) << "the path is not used";
    EXPECT_EQ(file.OpenWithFlags(name, 0), 0);
    EXPECT_EQ(file.OpenWithFlags(name, kOpenRecreate), -95) << "the delete it starts with is refused";
    EXPECT_EQ(file.Suspend(), 0);
    EXPECT_EQ(file.Resume(), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_FALSE(file.IsWritable());
    EXPECT_EQ(file.CountTypes(), 0);
    EXPECT_EQ(file.GetTypeAt(1), 0u);
    EXPECT_EQ(file.CountResources(0x4F424A44), 0);
    EXPECT_EQ(file.FindResource(0x4F424A44, 1, nullptr), nullptr);
    EXPECT_EQ(file.FindResourceByName(0x4F424A44, name, nullptr), nullptr);
    EXPECT_EQ(file.GetResourceAt(0x4F424A44, 1, nullptr), nullptr);
    EXPECT_EQ(file.FindResourceEx(0x4F424A44, 1, 3, nullptr), nullptr);
    EXPECT_EQ(file.GetResourceType(blob), 0u);
    s16 id = 5, aux = 6;
    EXPECT_EQ(file.GetResourceId(blob, id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(file.GetResourceAux(blob, aux), 0);
    EXPECT_EQ(aux, 0);
    EXPECT_EQ(file.GetResourceFlagsHigh(blob), 0u);
    EXPECT_EQ(file.GetResourceName(blob, name), 0);
    EXPECT_STREQ(name.CStr(), "");
    // Filled again, since GetResourceName has just emptied it and MakeUniqueName must be seen to
    // do so too.
    name.Assign("b name");
    EXPECT_EQ(file.MakeUniqueName(0x4F424A44, name), 0);
    EXPECT_STREQ(name.CStr(), "");
    EXPECT_EQ(file.GetUnusedId(0x4F424A44), 0);
    EXPECT_EQ(file.UnsupportedOperation(), 0);
    EXPECT_FALSE(file.IsByteSwapped(blob));
    EXPECT_EQ(file.ChangeResourceId(blob, 9), 0);
    EXPECT_EQ(file.AddResource(blob, 0x4F424A44, 1, name, 0), 0);
    EXPECT_EQ(file.AddResourceEx(blob, 0x4F424A44, 1, name, 2, 0), 0);
    EXPECT_EQ(file.WriteResource(blob), 0);
    EXPECT_EQ(file.SetResourceInfo(blob, 2, name, 0), 0);
    EXPECT_EQ(file.ReleaseResource(blob), 0);
    EXPECT_EQ(file.RemoveResource(blob), 0);
    EXPECT_EQ(file.CountResources(0x4F424A44), 0) << "nothing added was kept";
    EXPECT_EQ(file.GetLastError(), 0) << "no operation sets the error, not even a variant lookup";
    EXPECT_EQ(blob->size, 196u) << "the file left the blob alone";
    FreeResourceBlob(blob);
}

TEST_F(QuickDataResFileTest, GetStringReadsOnlyTextsThatExist)
{
    Kins kins;
    // Source 0 stays without string lists for the last check; source 1 holds lists 3, 10 and 40.
    kins.sources.resize(2);
    kins.sources[1].strings = {{3, {"three"}}, {10, {"ten one", "", "ten three"}}, {40, {"forty"}}};
    ObjectDatabase* db = Load(kins);
    QuickDataResFile* file = db->GetResFile(1);
    ASSERT_NE(file, nullptr);
    // With a table behind it the file reports open and has a path, yet it still offers no types or
    // resources.
    EXPECT_EQ(file->IsOpen(), 1);
    file->GetPath(text);
    EXPECT_STREQ(text.CStr(), "src11") << "the record's name in the ResFile element";
    EXPECT_EQ(file->CountTypes(), 0);
    EXPECT_EQ(file->FindResource(0x4F424A44, 1, nullptr), nullptr);
    EXPECT_EQ(file->GetLastError(), 0);
    // Texts count from 1: list 10 has three, so 0 and 4 are outside and 2 is a real but empty
    // text. Lists 11 and 0 do not exist. These all give an empty string and 0, so the return value
    // does not tell a missing text from an empty one.
    struct Case {
        u16         id;
        u32         index;
        const char* expected;
    } cases[] = {{10, 1, "ten one"}, {10, 3, "ten three"}, {3, 1, "three"}, {40, 1, "forty"},
                 {10, 0, ""},        {10, 4, ""},          {10, 2, ""},     {11, 1, ""},      {0, 1, ""}};
    for (const Case& c : cases) {
        text.Assign("stale");
        EXPECT_EQ(file->GetString(text, c.id, c.index), 0);
        EXPECT_STREQ(text.CStr(), c.expected) << c.id << " " << c.index;
    }
    text.Assign("");
    db->GetResFile(0)->GetString(text, 10, 1);
    EXPECT_STREQ(text.CStr(), "") << "a source without string lists";
}

} // namespace quickdataresfile_test
