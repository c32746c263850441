// Multi-file resource sets: lookups where the first member wins, counts and positions across members, the
// union of types, type filters that route writes, and member records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/iff_device.h"
#include "../../support/memory_resfile.h"
#include "../../support/scratch_disc.h"
#include "foundation/fixedstring.h"
#include "simulator/core/iffresfile.h"
#include "simulator/core/multiresfile.h"

namespace multiresfile_test {

using ifftest::Bytes;
using ifftest::IffBytes;
using ifftest::IffDevice;
using recontest::MemoryResFile;

constexpr u32 kBhav = MakeResType("BHAV");
constexpr u32 kObjd = MakeResType("OBJD");
constexpr u32 kGlob = MakeResType("GLOB");
constexpr u32 kStr  = MakeResType("STR#");

// A FixedString laid over its own array. Members are built in declaration order, so buffer must
// stay ahead of value. A temporary Text lives to the end of the full expression, which is why
// Text(path).value can be passed straight into a call.
struct Text {
    explicit Text(const char* text) : value(buffer, kPathCapacity) { value.Assign(text); }
    char        buffer[kPathCapacity];
    FixedString value;
};

// The set's own operations only: the file operations a derived set class supplies are not needed here.
class Set : public MultiResFile {
public:
    s32 Create(const FixedString&) override { return UnsupportedOperation(); }
    s32 Delete(const FixedString&) override { return UnsupportedOperation(); }
    s32 Open(const FixedString&) override { return UnsupportedOperation(); }
    s32 GetPath(FixedString&) override { return UnsupportedOperation(); }
};

// Stores resources just as MemoryResFile does and differs in one answer, so a refused add can be
// traced to writability and not to a type filter.
class ReadOnlyFile : public MemoryResFile {
public:
    bool IsWritable() override { return false; }
};

// A null blob becomes an empty byte vector, so a failed lookup shows up as a failed comparison
// instead of a null dereference.
Bytes BlobBytes(const ResourceBlob* blob)
{
    return blob ? Bytes(blob->data, blob->data + blob->size) : Bytes();
}

// The caller owns the result until a set accepts it: the tests free a blob themselves when
// AddResource refuses it and leave it alone after kResFileOk.
ResourceBlob* MakeBlob(const Bytes& data)
{
    ResourceBlob* blob = NewResourceBlob(u32(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        blob->data[i] = data[i];
    return blob;
}

class MultiResFileTest : public gametest::ScratchDisc {
protected:
    void SetUp() override
    {
        ScratchDisc::SetUp();
        // The file map is reached through a static call and outlives a single test, so it is
        // emptied before the next test adds its own images.
        IffDevice::Files().clear();
        InsertDisc();
        IffDevice::Attach();
    }
    // Opens an IFF member over the given chunks: {type, id, first data byte}.
    struct Chunk {
        const char* type;
        s16         id;
        u8          mark;
        const char* name;
    };
    // Builds an image in memory, stores it under path and then opens it, since Open looks the path
    // up on the attached device. ASSERT_EQ returns from this helper alone, so after a failed open
    // the calling test still runs on.
    void OpenIff(IffResFile& file, const char* path, const std::vector<Chunk>& chunks)
    {
        IffBytes bytes;
        bytes.Header();
        for (const Chunk& c : chunks) {
            // Copies exactly four characters and adds the terminator, so a chunk's type string
            // must have at least four characters.
            const char code[5] = {c.type[0], c.type[1], c.type[2], c.type[3], 0};
            bytes.Chunk(code, c.id, 0, c.name, {c.mark});
        }
        IffDevice::Files()[path] = bytes.Get();
        ASSERT_EQ(file.Open(Text(path).value), kResFileOk);
    }
};

TEST_F(MultiResFileTest, EmptySetFindsNothingAndTakesNothing)
{
    Set set;
    EXPECT_EQ(set.CountTypes(), 0);
    EXPECT_EQ(set.CountResources(kObjd), 0);
    EXPECT_EQ(set.FindResource(kObjd, 1, nullptr), nullptr);
    EXPECT_EQ(set.GetLastError(), kResFileNoSuchResource);
    Text name("x");
    // A blob that belongs to no member; calls that start from a blob report kResFileUnknownBlob
    // for it, while lookups by type and id report kResFileNoSuchResource.
    ResourceBlob blob = {0, nullptr, 0};
    set.GetResourceName(&blob, name.value);
    EXPECT_EQ(set.GetLastError(), kResFileUnknownBlob);
    EXPECT_EQ(set.AddResourceEx(&blob, kObjd, 1, name.value, 0, 0), kResFileNoWritableMember);
    EXPECT_EQ(set.GetUnusedId(kObjd), 0);
    EXPECT_FALSE(set.IsOpen());
    EXPECT_FALSE(set.IsWritable());
    EXPECT_EQ(set.GetResourceAt(kObjd, 1, nullptr), nullptr);
    EXPECT_EQ(set.GetLastError(), kResFileNoSuchResource);
    EXPECT_FALSE(set.IsByteSwapped(&blob));
    EXPECT_EQ(set.GetLastError(), kResFileUnknownBlob);
    EXPECT_EQ(set.UnsupportedOperation(), kResFileUnsupported);
    // The set answers to both its own interface and the plain resource file interface with the
    // same object, and gives null for an interface it doesn't offer.
    EXPECT_EQ(set.GetInterface(kInterfaceMultiFileSet), &set);
    EXPECT_EQ(set.GetInterface(kInterfaceResFile), &set);
    EXPECT_EQ(set.GetInterface(kInterfaceExtensionSet), nullptr);
}

TEST_F(MultiResFileTest, FirstMemberWinsAndBothCopiesAreCounted)
{
    MemoryResFile first, second;
    ResourceBlob* mine = first.Put(kBhav, 4096, {1});
    second.Put(kBhav, 4096, {2});
    ResourceBlob* only = second.Put(kBhav, 17, {3});
    Set set;
    set.AddFile(&first);
    set.AddFile(&second);
    EXPECT_EQ(set.FindResource(kBhav, 4096, nullptr), mine);
    EXPECT_EQ(set.GetLastError(), kResFileOk);
    EXPECT_EQ(set.FindResource(kBhav, 17, nullptr), only);
    // One BHAV in the first member plus two in the second make 3: id 4096 counts twice, although a
    // lookup by id reaches just the first copy.
    EXPECT_EQ(set.CountResources(kBhav), 3);
    EXPECT_EQ(set.FindResource(kBhav, 5, nullptr), nullptr);
    EXPECT_EQ(set.GetLastError(), kResFileNoSuchResource);

    // The member that holds a blob answers for it.
    s16 id = 0;
    // From here the set is given a blob pointer and no type or id, so it has to find the member
    // that holds it. The new id 18 is then read from the second member's own entry.
    EXPECT_EQ(set.GetResourceId(only, id), kResFileOk);
    EXPECT_EQ(id, 17);
    EXPECT_EQ(set.GetResourceType(only), kBhav);
    EXPECT_EQ(set.ChangeResourceId(only, 18), kResFileOk);
    EXPECT_EQ(second.EntryOf(only)->id, 18);
}

TEST_F(MultiResFileTest, PositionsRunThroughTheMembersInOrder)
{
    IffResFile a, b;
    OpenIff(a, "a.iff", {{"OBJD", 1, 10, ""}, {"OBJD", 2, 11, ""}});
    OpenIff(b, "b.iff", {{"OBJD", 2, 20, ""}, {"OBJD", 3, 21, ""}});
    Set set;
    set.AddFile(&a);
    set.AddFile(&b);
    EXPECT_EQ(set.CountResources(kObjd), 4);
    // Id 2 exists in both files, and the lookup returns mark 11 from a. The copy in b, mark 20,
    // can still be reached by position.
    EXPECT_EQ(BlobBytes(set.FindResource(kObjd, 2, nullptr)), Bytes{11});
    const u8 expected[] = {10, 11, 20, 21};
    // Positions count from 1 and carry over from member to member: 1 and 2 fall in a, and 3 is the
    // first OBJD of b, so it yields mark 20.
    for (s32 position = 1; position <= 4; ++position) {
        EXPECT_EQ(BlobBytes(set.GetResourceAt(kObjd, position, nullptr)), Bytes{expected[position - 1]}) << position;
        EXPECT_EQ(set.GetLastError(), kResFileOk);
    }
    for (s32 position : {0, 5, -1}) {
        EXPECT_EQ(set.GetResourceAt(kObjd, position, nullptr), nullptr) << position;
        EXPECT_EQ(set.GetLastError(), kResFileNoSuchResource) << position;
    }
}

TEST_F(MultiResFileTest, UnionOfTypesFollowsMembersAndEachMembersTypesFromLast)
{
    IffResFile a, b;
    OpenIff(a, "a.iff", {{"OBJD", 1, 0, ""}, {"GLOB", 1, 0, ""}});
    OpenIff(b, "b.iff", {{"GLOB", 1, 0, ""}, {"STR#", 1, 0, ""}});
    Set set;
    set.AddFile(&a);
    set.AddFile(&b);
    EXPECT_EQ(set.CountTypes(), 3);
    // Member a is read from its last type, giving GLOB and then OBJD. Member b adds STR#, and its
    // GLOB is already in the union, so the total is 3 and not 4.
    EXPECT_EQ(set.GetTypeAt(1), kGlob);
    EXPECT_EQ(set.GetTypeAt(2), kObjd);
    EXPECT_EQ(set.GetTypeAt(3), kStr);
    // Type positions also start at 1; outside 1 to 3 the answer is type 0.
    EXPECT_EQ(set.GetTypeAt(0), 0u);
    EXPECT_EQ(set.GetTypeAt(4), 0u);
    EXPECT_TRUE(set.IsOpen());
    EXPECT_TRUE(set.IsWritable());
}

TEST_F(MultiResFileTest, TypeFiltersKeepTheirFirstModeAndRouteWrites)
{
    MemoryResFile first, second;
    Set set;
    set.AddFile(&first);
    set.ExcludeType(&first, kBhav);
    set.IncludeOnlyType(&first, kObjd);   // the list is in exclude mode: nothing changes
    EXPECT_FALSE(set.CanWriteType(kBhav));
    EXPECT_TRUE(set.CanWriteType(kObjd));
    EXPECT_TRUE(set.CanWriteType(kGlob));
    ResourceBlob* tree = MakeBlob({1});
    // The member is writable but its filter excludes BHAV, which gives a different error from the
    // one for a set whose members are read-only.
    EXPECT_EQ(set.AddResource(tree, kBhav, 1, Text("").value, 0), kResFileMemberRefused);
    FreeResourceBlob(tree);

    set.AddFile(&second);
    set.IncludeOnlyType(&second, kBhav);
    set.ExcludeType(&second, kBhav);      // include-only stays
    EXPECT_TRUE(set.CanWriteType(kBhav));
    ResourceBlob* routed = MakeBlob({2});
    // The first member excludes BHAV, so the add passes over it and lands in the second, although
    // the first comes earlier in the set.
    EXPECT_EQ(set.AddResource(routed, kBhav, 1, Text("t").value, 0), kResFileOk);
    EXPECT_EQ(second.EntryOf(routed)->type, kBhav);
    EXPECT_EQ(first.EntryOf(routed), nullptr);
    ResourceBlob* plain = MakeBlob({3});
    EXPECT_EQ(set.AddResource(plain, kObjd, 1, Text("o").value, 0), kResFileOk);
    EXPECT_NE(first.EntryOf(plain), nullptr);

    // Only read-only members accept the type: -94.
    ReadOnlyFile locked;
    Set readOnly;
    readOnly.AddFile(&locked);
    ResourceBlob* refused = MakeBlob({4});
    EXPECT_EQ(readOnly.AddResource(refused, kObjd, 1, Text("").value, 0), kResFileNoWritableMember);
    // No filter stands in the way here: a type counts as writable when a member both accepts it
    // and can be written.
    EXPECT_FALSE(readOnly.CanWriteType(kObjd));
    FreeResourceBlob(refused);
}

TEST_F(MultiResFileTest, AddingReplacesTheResourceOfThatTypeAndId)
{
    MemoryResFile member;
    member.Put(kObjd, 5, {1});
    Set set;
    set.AddFile(&member);
    ResourceBlob* fresh = MakeBlob({9});
    EXPECT_EQ(set.AddResource(fresh, kObjd, 5, Text("n").value, 0), kResFileOk);
    // One entry, holding the new pointer, shows that the old blob was replaced and not joined by a
    // second resource with the same id.
    ASSERT_EQ(member.entries.size(), 1u);
    EXPECT_EQ(member.entries[0].blob, fresh);
}

TEST_F(MultiResFileTest, AddingTheStoredBlobAgainReleasesItBeforeTheOldCopyIsRemoved)
{
    {
        IffResFile file;
        OpenIff(file, "r.iff", {{"OBJD", 5, 1, "five"}});
        Set set;
        set.AddFile(&file);
        ResourceBlob* stored = set.FindResource(kObjd, 5, nullptr);
        ASSERT_NE(stored, nullptr);
        // Changes the bytes inside the member's own blob, so the add below receives the very
        // pointer that the member already stores under OBJD 5.
        stored->data[0] = 42;
        EXPECT_EQ(set.AddResource(stored, kObjd, 5, Text("five").value, 0), kResFileOk);
        EXPECT_EQ(set.FindResource(kObjd, 5, nullptr), stored);
        EXPECT_EQ(set.WriteResource(stored), kResFileOk);
        EXPECT_EQ(set.Close(), kResFileOk);
    }
    // A second file object reads the image back from the device, so the 42 must have been written
    // out and can't come from the first object's memory.
    IffResFile again;
    ASSERT_EQ(again.Open(Text("r.iff").value), kResFileOk);
    EXPECT_EQ(BlobBytes(again.FindResource(kObjd, 5, nullptr)), Bytes{42});
    EXPECT_EQ(again.CountResources(kObjd), 1);
}

TEST_F(MultiResFileTest, RemoveFileDropsEveryRecordOfTheFileAndKeepsTheOthersInOrder)
{
    MemoryResFile a, c;
    ReadOnlyFile b;
    Set set;
    set.AddFile(&a);
    set.AddFile(&b);
    set.AddFile(&a);
    set.AddFile(&c);
    set.IncludeOnlyType(&c, kObjd);
    EXPECT_EQ(set.CountFiles(), 4);
    // Member a was added twice, at 0 and 2; one call drops both records, and b and c close up to
    // indices 0 and 1.
    set.RemoveFile(&a);
    EXPECT_EQ(set.CountFiles(), 2);
    EXPECT_EQ(set.GetFile(0), &b);
    EXPECT_EQ(set.GetFile(1), &c);
    EXPECT_EQ(set.GetFile(2), nullptr);
    // The filter moved with its member: c still takes only OBJD.
    EXPECT_TRUE(set.CanWriteType(kObjd));
    // Member b has no filter but is read-only, so the answer for GLOB rests on c's filter alone.
    EXPECT_FALSE(set.CanWriteType(kGlob));
    // Removing a file that is no longer in the set changes nothing.
    set.RemoveFile(&a);
    EXPECT_EQ(set.CountFiles(), 2);

    MemoryResFile many[9];
    Set full;
    for (MemoryResFile& file : many)
        full.AddFile(&file);
    // The set holds eight members and the ninth add is ignored. File indices start at 0, unlike
    // resource and type positions, so 7 is the last valid one.
    EXPECT_EQ(full.CountFiles(), 8);
    EXPECT_EQ(full.GetFile(7), &many[7]);
    EXPECT_EQ(full.GetFile(8), nullptr);
    EXPECT_EQ(full.GetFile(-1), nullptr);
}

TEST_F(MultiResFileTest, UniqueNamesStartFromAnonymousAndEveryMemberRefinesThem)
{
    Set none;
    Text name("");
    EXPECT_EQ(none.MakeUniqueName(kObjd, name.value), kResFileOk);
    EXPECT_STREQ(name.value.CStr(), "anonymous 0");

    IffResFile a, b;
    OpenIff(a, "a.iff", {{"OBJD", 1, 0, "anonymous 0"}});
    OpenIff(b, "b.iff", {{"OBJD", 1, 0, "anonymous 00"}});
    Set set;
    set.AddFile(&a);
    set.AddFile(&b);
    Text taken("");
    set.MakeUniqueName(kObjd, taken.value);
    // The name starts as "anonymous 0", which a already holds, so it grows to "anonymous 00"; b
    // holds that one, and another 0 is added.
    EXPECT_STREQ(taken.value.CStr(), "anonymous 000");
    // Id 1 is taken in both members, and the answer is 129; a set without members answers 0.
    EXPECT_EQ(set.GetUnusedId(kObjd), 129);
}

TEST_F(MultiResFileTest, ByteOrderAndWritesGoToTheMemberHoldingTheBlob)
{
    IffResFile a, b;
    OpenIff(a, "a.iff", {{"OBJD", 1, 0, ""}});
    IffBytes swapped;
    swapped.Header().Chunk("GLOB", 1, kIffFlagOtherOrder, "", {1, 2});
    IffDevice::Files()["b.iff"] = swapped.Get();
    ASSERT_EQ(b.Open(Text("b.iff").value), kResFileOk);
    Set set;
    set.AddFile(&a);
    set.AddFile(&b);
    ResourceBlob* glob = set.FindResource(kGlob, 1, nullptr);
    ASSERT_NE(glob, nullptr);
    EXPECT_TRUE(set.IsByteSwapped(glob));
    EXPECT_EQ(set.GetLastError(), kResFileOk);
    ResourceBlob* objd = set.FindResource(kObjd, 1, nullptr);
    EXPECT_FALSE(set.IsByteSwapped(objd));

    EXPECT_EQ(set.SetResourceInfo(glob, 7, Text("g").value, 0), kResFileOk);
    // Asking b directly shows that the id change from 1 to 7 reached the member itself and kept
    // the same blob.
    EXPECT_EQ(b.FindResource(kGlob, 7, nullptr), glob);
    EXPECT_EQ(set.RemoveResource(glob), kResFileOk);
    EXPECT_EQ(b.CountResources(kGlob), 0);
    EXPECT_EQ(set.Flush(), kResFileOk);

    ResourceBlob stranger = {0, nullptr, 0};
    EXPECT_EQ(set.WriteResource(&stranger), kResFileUnknownBlob);
    EXPECT_EQ(set.ReleaseResource(&stranger), kResFileUnknownBlob);

    EXPECT_EQ(set.Close(), kResFileOk);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(b.IsOpen());
    // With its members closed already, the set reports kResFileNotOpen through the return value
    // alone; GetLastError still reads kResFileOk.
    EXPECT_EQ(set.Close(), kResFileNotOpen);
    EXPECT_EQ(set.GetLastError(), kResFileOk);
}

} // namespace multiresfile_test
