// Extension-set files and object-file sets: member paths from a base path, members that exist while the
// set is open, the tree types kept out of IFF members, and create and delete through temporary members.
#include <gtest/gtest.h>

#include "../../support/iff_device.h"
#include "../../support/scratch_disc.h"
#include "foundation/fixedstring.h"
#include "simulator/core/extresfile.h"
#include "simulator/core/iffresfile.h"

namespace extresfile_test {

using ifftest::Bytes;
using ifftest::IffBytes;
using ifftest::IffDevice;

constexpr u32 kObjd = MakeResType("OBJD");

// Pairs a FixedString with the storage it writes to. The buffer is part of the object, so the
// string is good for as long as the Text lives. A temporary such as Text("foo").value therefore
// lasts until the call it is passed to has returned.
struct Text {
    explicit Text(const char* text) : value(buffer, kPathCapacity) { value.Assign(text); }
    char        buffer[kPathCapacity];
    FixedString value;
};

// The caller owns the new blob until a file accepts it. After AddResource returns kResFileOk the
// tests leave it alone, and after a refusal they free it themselves.
ResourceBlob* MakeBlob(const Bytes& data)
{
    ResourceBlob* blob = NewResourceBlob(u32(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        blob->data[i] = data[i];
    return blob;
}

class ExtResFileTest : public gametest::ScratchDisc {
protected:
    void SetUp() override
    {
        ScratchDisc::SetUp();
        // The device's file table is static and outlives a test, so files put by an earlier test
        // are dropped before this one starts.
        IffDevice::Files().clear();
        InsertDisc();
        IffDevice::Attach();
    }
    // Stores a file with a single OBJD resource of id 1 whose only data byte is the mark. Reading
    // data[0] back then tells which of several files a set opened.
    static void PutIff(const char* path, u8 mark)
    {
        IffDevice::Files()[path] = IffBytes().Header().Chunk("OBJD", 1, 0, "", {mark}).Get();
    }
    // Asks the member itself for its path. That path keeps the extension, while the set's own
    // GetPath cuts it.
    static std::string MemberPath(ExtResFile& set, s32 index)
    {
        Text path("");
        set.GetFile(index)->GetPath(path.value);
        return path.value.CStr();
    }
};

TEST_F(ExtResFileTest, ObjectFileSetOpensTheIffFileOfThePath)
{
    // The two names differ only in case and are separate files on the device, so the marks 1 and 2
    // show whether the case of the asked path was kept.
    PutIff("foo.iff", 1);
    PutIff("foo.IFF", 2);
    struct Case {
        const char* path;
        s32         expected;
        const char* member;
    };
    // A bare path gets ".iff" added. A path that already ends in the extension, in either case, is
    // used as it stands. Another extension or a path without a file name matches no member, while
    // "missing" does form a member path but has no file behind it, hence the different error.
    const Case cases[] = {
        {"foo", kResFileOk, "foo.iff"},
        {"foo.IFF", kResFileOk, "foo.IFF"},
        {"foo.iff", kResFileOk, "foo.iff"},
        {"foo.bin", kResFileNoMemberForPath, nullptr},
        {"dir/", kResFileNoMemberForPath, nullptr},
        {"missing", kResFileBadPosition, nullptr},
    };
    for (const Case& c : cases) {
        ObjectResFile set;
        EXPECT_EQ(set.Open(Text(c.path).value), c.expected) << c.path;
        EXPECT_EQ(set.GetLastError(), c.expected) << c.path;
        EXPECT_EQ(set.IsOpen(), c.member != nullptr) << c.path;
        if (c.member) {
            ASSERT_EQ(set.CountFiles(), 1) << c.path;
            EXPECT_EQ(MemberPath(set, 0), c.member);
            ASSERT_NE(set.GetFile(0)->GetInterface(kInterfaceResFile), nullptr);
        } else {
            EXPECT_EQ(set.CountFiles(), 0) << c.path;
        }
    }
    // The member path alone doesn't prove which bytes were read; mark 2 does, as it is only in
    // foo.IFF.
    ObjectResFile set;
    ASSERT_EQ(set.Open(Text("foo.IFF").value), kResFileOk);
    ResourceBlob* blob = set.FindResource(kObjd, 1, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->data[0], 2);
}

TEST_F(ExtResFileTest, TreeTypesAreRefusedAndOtherTypesGoToTheIffMember)
{
    PutIff("obj/chair.iff", 1);
    {
        ObjectResFile set;
        ASSERT_EQ(set.Open(Text("obj/chair").value), kResFileOk);
        for (const char* tree : {"BHAV", "TREE", "POSI", "TPRP"}) {
            const char code[5] = {tree[0], tree[1], tree[2], tree[3], 0};
            ResourceBlob* blob = MakeBlob({1});
            EXPECT_EQ(set.AddResource(blob, MakeResType(code), 4096, Text("").value, 0), kResFileMemberRefused) << tree;
            EXPECT_FALSE(set.CanWriteType(MakeResType(code)));
            // A refused blob still belongs to the caller, so it is freed here.
            FreeResourceBlob(blob);
        }
        ResourceBlob* blob = MakeBlob({7, 7});
        EXPECT_EQ(set.AddResource(blob, kObjd, 2, Text("two").value, 0), kResFileOk);
        // Close has to write the added resource into the member file, because the plain IffResFile
        // below reads that file again and expects both the stored id 1 and the new id 2.
        EXPECT_EQ(set.Close(), kResFileOk);
        EXPECT_EQ(set.CountFiles(), 0);
        EXPECT_FALSE(set.IsOpen());
    }
    IffResFile file;
    ASSERT_EQ(file.Open(Text("obj/chair.iff").value), kResFileOk);
    EXPECT_EQ(file.CountResources(kObjd), 2);
}

TEST_F(ExtResFileTest, GetPathCutsTheMembersExtension)
{
    PutIff("dir/foo.iff", 1);
    ObjectResFile set;
    // The text starts with known content so that a failed GetPath can be shown to leave its output
    // as it was.
    Text path("untouched");
    EXPECT_EQ(set.GetPath(path.value), kResFileNotOpen);
    EXPECT_STREQ(path.value.CStr(), "untouched");
    ASSERT_EQ(set.Open(Text("dir/foo").value), kResFileOk);
    EXPECT_EQ(MemberPath(set, 0), "dir/foo.iff");
    EXPECT_EQ(set.GetPath(path.value), kResFileOk);
    EXPECT_STREQ(path.value.CStr(), "dir/foo");
}

TEST_F(ExtResFileTest, RegistrationStopsAtEightAndTakesKindsZeroToFour)
{
    PutIff("foo.iff", 1);
    ExtResFile set;
    EXPECT_EQ(set.Open(Text("foo").value), kResFileNoMemberForPath);
    // Kinds run from 0 to 4, so 5 and -1 lie just outside on either side. Both are dropped without
    // an error, and the set behaves as if nothing had been registered.
    set.RegisterExtension(5, ".iff");
    set.RegisterExtension(-1, ".iff");
    EXPECT_EQ(set.CountExtensions(), 0u);
    EXPECT_EQ(set.Open(Text("foo").value), kResFileNoMemberForPath);

    const char* kinds[] = {".a", ".b", ".c", ".d", ".e", ".f", ".g", ".h"};
    for (const char* extension : kinds)
        set.RegisterExtension(1, extension);
    // With eight extensions held, this one is dropped. The Open below shows it: "foo" would find
    // foo.iff if the ninth had been taken.
    set.RegisterExtension(2, ".iff");   // a ninth
    EXPECT_EQ(set.CountExtensions(), 8u);
    EXPECT_EQ(set.Open(Text("foo").value), kResFileNoMemberForPath);

    // Clearing makes room again, and the same registration now lets "foo" open.
    set.ClearExtensions();
    set.RegisterExtension(2, ".iff");
    EXPECT_EQ(set.Open(Text("foo").value), kResFileOk);
    // Extensions that are not a '.' and a letter or more match nothing.
    ExtResFile odd;
    odd.RegisterExtension(2, "iff");
    odd.RegisterExtension(2, ".");
    EXPECT_EQ(odd.Open(Text("foo").value), kResFileNoMemberForPath);
}

TEST_F(ExtResFileTest, CreateAndDeleteGoThroughTemporaryMembers)
{
    ExtResFile set;
    set.RegisterExtension(2, ".iff");
    // Extensions are compared without regard to case. If both made a member, Create would open the
    // device for writing twice; the counter below allows one open.
    set.RegisterExtension(2, ".IFF");   // the same extension: one file
    const int opens = IffDevice::UpdateOpens();
    EXPECT_EQ(set.Create(Text("made").value), kResFileOk);
    EXPECT_EQ(IffDevice::UpdateOpens(), opens + 1);
    EXPECT_TRUE(IffDevice::Has("made.iff"));
    // The members used by Create are gone when it returns, so the set holds no files although the
    // new file exists.
    EXPECT_EQ(set.CountFiles(), 0);
    EXPECT_EQ(set.Create(Text("made").value), kResFileExists);
    EXPECT_EQ(set.Create(Text("made.bin").value), kResFileNoMemberForPath);

    EXPECT_EQ(set.Delete(Text("made").value), kResFileOk);
    EXPECT_EQ(set.GetLastError(), kResFileOk);
    // A path that forms a member but has no file gives a different error from one that forms no
    // member at all.
    EXPECT_EQ(set.Delete(Text("never").value), kResFileNoSuchFile);
    EXPECT_EQ(set.Delete(Text("made.bin").value), kResFileNoMemberForPath);
    ExtResFile empty;
    EXPECT_EQ(empty.Delete(Text("made").value), kResFileNoMemberForPath);
    EXPECT_EQ(empty.Create(Text("made").value), kResFileNoMemberForPath);
}

TEST_F(ExtResFileTest, InterfacesOfTheSets)
{
    ExtResFile set;
    ObjectResFile objects;
    // Each set answers these three numbers with itself. Only the object-file set also answers
    // kInterfaceObjectFileSet.
    for (u32 number : {kInterfaceExtensionSet, kInterfaceMultiFileSet, kInterfaceResFile}) {
        EXPECT_EQ(set.GetInterface(number), &set) << number;
        EXPECT_EQ(objects.GetInterface(number), &objects) << number;
    }
    EXPECT_EQ(set.GetInterface(kInterfaceObjectFileSet), nullptr);
    EXPECT_EQ(objects.GetInterface(kInterfaceObjectFileSet), &objects);
    EXPECT_EQ(objects.GetInterface(kInterfaceQuickDataFile), nullptr);
    // The object-file set registers its one extension by itself; no test calls RegisterExtension
    // on it.
    EXPECT_EQ(objects.CountExtensions(), 1u);
}

TEST_F(ExtResFileTest, ReopeningReplacesTheMembers)
{
    PutIff("a.iff", 1);
    PutIff("b.iff", 2);
    ObjectResFile set;
    ASSERT_EQ(set.Open(Text("a").value), kResFileOk);
    // A second Open without a Close is allowed on a set and drops the first member, so id 1 now
    // comes from b.iff with mark 2. A single IffResFile answers kResFileAlreadyOpen in that case.
    ASSERT_EQ(set.Open(Text("b").value), kResFileOk);
    EXPECT_EQ(set.CountFiles(), 1);
    EXPECT_EQ(set.FindResource(kObjd, 1, nullptr)->data[0], 2);
}

} // namespace extresfile_test
