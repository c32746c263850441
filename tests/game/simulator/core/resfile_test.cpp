// The resource-file base: its rules for variants, names, interfaces and flags, and its two helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/memory_resfile.h"
#include "foundation/fixedstring.h"
#include "heap_test_support.h"
#include "simulator/core/resfile.h"

namespace resfile_test {

using recontest::MemoryResFile;
// Checks the rules of the resource-file base through MemoryResFile, which keeps its entries and
// its disc in memory and records the calls made to it. Most tests make one base call and then look
// at three things: the result, the last error, and what reached the underlying operations. The log
// of calls matters most for OpenWithFlags, where the order of delete, create and open is the
// behaviour under test.
typedef std::vector<std::string> Log;

class ResFileTest : public heaptest::WithMainHeap {
protected:
    // The text is written into mPath, which belongs to the fixture so that it outlives this
    // function; a local array would be gone on return. Calls share the one buffer, so use a path
    // before asking for the next.
    FixedString Path(const char* text)
    {
        FixedString path(mPath, sizeof mPath);
        path.Assign(text);
        return path;
    }
    char mPath[260];
};

TEST_F(ResFileTest, FindResourceExTakesOnlyVariantZero)
{
    MemoryResFile file;
    ResourceBlob* blob = file.Put(MakeResType("BHAV"), 4096, {1, 2, 3});
    // A variant other than 0 is refused before any lookup: the resource exists, yet findCalls
    // stays 0.
    EXPECT_EQ(file.FindResourceEx(MakeResType("BHAV"), 4096, 3, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileNoVariants);
    EXPECT_EQ(file.findCalls, 0);

    EXPECT_EQ(file.FindResourceEx(MakeResType("BHAV"), 4096, 0, nullptr), blob);
    // The successful find also clears the error left by the refused one.
    EXPECT_EQ(file.GetLastError(), kResFileOk);
    EXPECT_EQ(file.FindResourceEx(MakeResType("BHAV"), 4097, 0, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource) << "variant 0 answers what FindResource answers";
}

TEST_F(ResFileTest, AddResourceExDropsTheNameAndTheVariant)
{
    MemoryResFile file;
    ResourceBlob* blob = NewResourceBlob(4);
    ASSERT_NE(blob, nullptr);
    // Unlike the find, adding with variant 5 is not refused. The variant is dropped and the
    // resource is added under its type and id with an empty name; only the flags, here 1, are
    // passed on.
    EXPECT_EQ(file.AddResourceEx(blob, MakeResType("STR#"), 7, Path("name"), 5, 1), kResFileOk);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].blob, blob);
    EXPECT_EQ(file.entries[0].type, MakeResType("STR#"));
    EXPECT_EQ(file.entries[0].id, 7);
    EXPECT_EQ(file.entries[0].name, "");
    EXPECT_EQ(file.lastAddFlags, 1u);
}

TEST_F(ResFileTest, OpenWithFlagsFollowsItsFlags)
{
    struct Case {
        const char* what;
        bool        exists;
        u32         flags;
        s32         result;
        Log         calls;
        bool        open;
    };
    // Creating is tried only after the first open fails, and is followed by a second open.
    // Recreate starts with a delete: when that succeeds the call ends with kResFileOk and the file
    // closed, so this result alone does not tell a caller that the file is open. When there is
    // nothing to delete, it creates and opens.
    const Case cases[] = {
        {"plain open of a file", true, 0, kResFileOk, {"Open a.iff"}, true},
        {"plain open of no file", false, 0, kResFileNoSuchFile, {"Open a.iff"}, false},
        {"create when the open fails", false, kOpenCreateIfMissing, kResFileOk,
         {"Open a.iff", "Create a.iff", "Open a.iff"}, true},
        {"an existing file is only opened", true, kOpenCreateIfMissing, kResFileOk, {"Open a.iff"}, true},
        {"recreate: a deleted file ends there", true, kOpenRecreate, kResFileOk, {"Delete a.iff"}, false},
        {"recreate: no file to delete", false, kOpenRecreate, kResFileOk,
         {"Delete a.iff", "Create a.iff", "Open a.iff"}, true},
    };
    for (const Case& c : cases) {
        MemoryResFile file;
        if (c.exists)
            file.disc.insert("a.iff");
        EXPECT_EQ(file.OpenWithFlags(Path("a.iff"), c.flags), c.result) << c.what;
        EXPECT_EQ(file.log, c.calls) << c.what;
        EXPECT_EQ(file.IsOpen(), c.open) << c.what;
    }

    // A create that fails is what the open answers; nothing is opened after it.
    MemoryResFile file;
    file.open = true;   // Open answers -47, and so would a second one
    // The file also exists on the disc, so the create fails with kResFileExists. That replaces the
    // error of the first open as the answer.
    file.disc.insert("a.iff");
    EXPECT_EQ(file.OpenWithFlags(Path("a.iff"), kOpenCreateIfMissing), kResFileExists);
    EXPECT_EQ(file.log, (Log{"Open a.iff", "Create a.iff"}));
}

TEST_F(ResFileTest, ReleaseAndFreeFreesOnlyWhatTheFileReleased)
{
    MemoryResFile file;
    ResourceBlob* held = file.Put(MakeResType("ABCD"), 1, {1, 2});
    EXPECT_EQ(file.ReleaseAndFree(held), kResFileOk);
    EXPECT_TRUE(file.entries.empty());

    // This blob was not put into the file, so the file must neither free it nor change it. The
    // test still owns it and frees it at the end.
    ResourceBlob* stranger = NewResourceBlob(2);
    ASSERT_NE(stranger, nullptr);
    stranger->data[0] = 0x5A;
    EXPECT_EQ(file.ReleaseAndFree(stranger), kResFileUnknownBlob);
    EXPECT_EQ(stranger->data[0], 0x5A) << "a blob the file does not know is left alone";
    FreeResourceBlob(stranger);
}

TEST_F(ResFileTest, BaseAnswersForInterfacesFlagsAndUnsupportedOperations)
{
    MemoryResFile file;
    EXPECT_EQ(file.GetInterface(kInterfaceResFile), &file);
    for (u32 number : {kInterfaceObjectFileSet, kInterfaceExtensionSet, kInterfaceMultiFileSet,
                       kInterfaceQuickDataFile, 0u})
        EXPECT_EQ(file.GetInterface(number), nullptr) << number;

    ResourceBlob* blob = file.Put(MakeResType("ABCD"), 1, {1});
    EXPECT_EQ(file.GetResourceFlagsHigh(blob), 0u);
    // The high flags are 0 either way, but the base still looks up the blob's id, and that lookup
    // sets the last error.
    EXPECT_EQ(file.idCalls, 1);
    EXPECT_EQ(file.GetLastError(), kResFileOk);
    ResourceBlob unknown = {0, nullptr, 0};
    EXPECT_EQ(file.GetResourceFlagsHigh(&unknown), 0u);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource) << "the id lookup's error stays";

    // The out value must keep its 77 when the operation is unsupported.
    s16 aux = 77;
    EXPECT_EQ(file.GetResourceAux(blob, aux), kResFileUnsupported);
    EXPECT_EQ(aux, 77);
    // Clears the error left by GetResourceAux, so the next check proves that UnsupportedOperation
    // sets it itself.
    file.SetLastError(0);
    EXPECT_EQ(file.UnsupportedOperation(), kResFileUnsupported);
    EXPECT_EQ(file.GetLastError(), kResFileUnsupported);
}

TEST_F(ResFileTest, ANewFileHasNoErrorAndNoData)
{
    MemoryResFile file;
    EXPECT_EQ(file.GetLastError(), kResFileOk);
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_FALSE(file.IsOpen());
    // The first character goes into the highest byte: R is 52, c is 63, o is 6F and n is 6E.
    EXPECT_EQ(MakeResType("Rcon"), 0x52636F6Eu);
}

} // namespace resfile_test
