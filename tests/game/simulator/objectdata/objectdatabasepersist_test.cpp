// The object database's saves: the house's type index 'objt' and the references that use it, tree-source
// references, the attribute arrays 'TATT', the user-defined person types 'User' and their pictures 'thmb'.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/typeindex_builders.h"
#include "base/e_endian.h"
#include "foundation/refstring.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "simulator/objectdata/usertypeservices.h"
#include "../../support/type_services_double.h"
#include "gx_texture_probe.h"

using namespace objtest;
using recontest::Bytes;
using recontest::LE;
using recontest::MemoryResFile;
using recontest::PictureBlob;
using recontest::TypeIndexBlob;
using recontest::TypeIndexEntry;

namespace objectdatabasepersist_test {

constexpr u32 kPersonId = ObjectDatabase::kFallbackPersonTypeId;
constexpr u32 kMissingId = ObjectDatabase::kMissingTypeId;
// Keys of the 16-bit definition fields that a test sets through Def's halves to make a type part
// of a multi-tile group.
constexpr u32 kGroupId = 20, kGroupPosition = 22;
constexpr u32 kObjt = MakeResType("objt"), kUser = MakeResType("User"), kThmb = MakeResType("thmb"),
              kTatt = MakeResType("TATT");

// Builds a definition from just the parts a test cares about. The resource id is the low seven
// bits of the type id, so 0x203 gets 3. Kind 4 stands for an ordinary object and kind 2 for a
// person; an attribute count of 0 means no array.
Definition Def(u32 typeId, s16 kind = 4, std::vector<std::pair<u32, u16>> halves = {}, s16 attributes = 0)
{
    Definition d;
    d.typeId = typeId;
    d.resourceId = s16(typeId & 0x7F);
    d.kind = kind;
    d.attributes = attributes;
    d.halves = std::move(halves);
    return d;
}

// The stored stream of a blob (after its 12-byte header).
Bytes Payload(const ResourceBlob* blob)
{
    // A null or too short blob gives an empty payload, so a comparison fails cleanly instead of
    // reading outside the blob.
    return blob && blob->size >= 12 ? Bytes(blob->data + 12, blob->data + blob->size) : Bytes();
}

// Families of the neighbourhood as the user-type services see them: number -> {members, lot}.
struct FakeFamily {
    // The position in this list is the member number, and the picture slot is worked out from it,
    // so the order of the ids matters.
    std::vector<u32> members;
    s32              lot = 0;
};
// The map is ordered by family number, so a search for a person who is in two families stops at
// the lower number. Its nodes do not move, so a pointer to a family stays good while others are
// added.
std::map<s32, FakeFamily> gFamilies;
std::map<u32, std::pair<std::u16string, std::u16string>> gRelationshipNames;

// The functions capture nothing and read the two global maps when they are called. A test can
// therefore fill the maps after SetUp has installed the functions.
void InstallFamilies()
{
    UserTypeServices services;
    services.findFamilyOfPerson = [](u32 id, s32* number, s32* member) -> s32 {
        for (auto& [n, family] : gFamilies)
            for (size_t i = 0; i < family.members.size(); ++i)
                if (family.members[i] == id) {
                    *number = n;
                    *member = s32(i);
                    return 1;
                }
        // When no family holds the person, number and member are left as they were, so a caller
        // must look at the result before using them.
        return 0;
    };
    services.getFamilyByNumber = [](s32 number) {
        // The Family pointer handed out really points to a FakeFamily. The functions below that
        // take a Family cast it back, so it must not reach code that reads it as a real Family.
        auto found = gFamilies.find(number);
        return found != gFamilies.end() ? reinterpret_cast<Family*>(&found->second) : nullptr;
    };
    services.hasMember = [](Family* family, u32 id) -> s32 {
        const auto& members = reinterpret_cast<FakeFamily*>(family)->members;
        return std::find(members.begin(), members.end(), id) != members.end() ? 1 : 0;
    };
    services.getLot = [](Family* family) { return reinterpret_cast<FakeFamily*>(family)->lot; };
    services.getRelationshipNames = [](u32 id, RefWString& name, RefWString& second) -> s32 {
        auto found = gRelationshipNames.find(id);
        // A person without an entry gets 0 and both strings stay untouched, which leaves the names
        // from the person's description in force.
        if (found == gRelationshipNames.end())
            return 0;
        name.Assign(found->second.first.c_str());
        second.Assign(found->second.second.c_str());
        return 1;
    };
    SetUserTypeServices(services);
}

class DatabasePersistTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // The list of calls and the two maps are global and outlive a test, so what an earlier
        // test left in them is removed here.
        RegistryTypeServices::sCharacterDataCalls.clear();
        gFamilies.clear();
        gRelationshipNames.clear();
        InstallFamilies();
    }
    void TearDown() override
    {
        ObjectDataFixture::TearDown();
        // The services are shared by the whole test program, so they go back to empty ones. The
        // global file pointer is reset as well, because a test aims it at a file that lives in its
        // own body.
        SetTypeServices(TypeServices());
        SetUserTypeServices(UserTypeServices());
        gNghResFile = nullptr;
    }

    // Source 0 the objects, source 1 the template person (which is also the fallback person type).
    ObjectDatabase* LoadWith(std::vector<Definition> objects)
    {
        // The caller's definitions become source 0 and the fallback person is added as source 1,
        // so a database loaded with two definitions holds three types.
        Kins kins;
        Source global;
        global.definitions = std::move(objects);
        Source person;
        person.definitions = {Def(kPersonId, 2)};
        person.semiGlobal = 0;
        kins.sources = {global, person};
        return Load(kins);
    }
    // Looking a type up moves it to the front of its bucket. Since save indices follow table
    // order, two ids with the same low byte could be numbered differently after a lookup; the ids
    // in one test therefore mostly differ in that byte.
    ObjectType* Type(u32 id) { return gObjectDatabase->FindTypeById(id); }

    // Loads a compact (or, below version 47, full) reference of the stored bytes.
    ObjectType* LoadRef(Bytes bytes, u32 version)
    {
        // The stream is exactly as long as the bytes given: two for a compact reference, four for
        // a full id.
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        ObjectType* type = Type(0x101);   // anything: the load replaces it
        // The 1 asks for the compact form, but a version below 47 still reads a full id, so one
        // helper serves both layouts.
        gObjectDatabase->StreamTypeRef(type, recon, 1, version);
        return type;
    }
};

// ---- The type index ------------------------------------------------------------------------------------

TEST_F(DatabasePersistTest, WithNoTypeInUseTheIndexIsASingleZeroWordAndLoadsBackAsNoIndices)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    MemoryResFile empty;
    // No type has been marked as used, so no entry is written and what remains is the zero word
    // that ends the list.
    ASSERT_EQ(db->SaveTypeIndex(empty), 0);
    const ResourceBlob* blob = empty.FindResource(kObjt, 0, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(ELE::Read32(blob->data + 4), 2u) << "version";
    EXPECT_EQ(Payload(blob), (Bytes{0, 0, 0, 0}));

    // Indices given by an earlier save are all cleared by loading the empty index.
    db->AddTypeUse(Type(0x101));
    MemoryResFile used;
    // This save gives 0x101 the index 1, so that the load of the empty index has something to
    // clear.
    ASSERT_EQ(db->SaveTypeIndex(used), 0);
    ASSERT_EQ(Type(0x101)->GetSaveIndex(), 1);
    EXPECT_EQ(db->PrepareForModuleLoad(empty), 0);
    for (ObjectType* type = db->GetNextType(nullptr); type; type = db->GetNextType(type))
        EXPECT_EQ(type->GetSaveIndex(), 0) << std::hex << type->GetTypeId();
    // Entry 0 is present even in an empty table, because index 0 means that a type is not in use.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0}));
}

TEST_F(DatabasePersistTest, TypesInUseAreNumberedInTableOrderAndTheirEntriesWrittenWithKindAndName)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x203, 4, {{kGroupId, 7}, {kGroupPosition, 1}}),
                                   Def(0x104)});
    // The type 0x203 is marked twice and before 0x101, to show that neither the number of uses nor
    // their order affects the numbering.
    for (u32 id : {0x203u, 0x101u, 0x203u})
        db->AddTypeUse(Type(id));
    MemoryResFile file;
    ASSERT_EQ(db->SaveTypeIndex(file), 0);
    // Table order is bucket by bucket (the id's low byte): 0x101 before 0x203.
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 1);
    EXPECT_EQ(Type(0x203)->GetSaveIndex(), 2);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 0);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x101, 0x203}));
    // A type without a catalogue record is named "?"; a member of a multi-tile group is not named.
    const Bytes expected = LE()
                               .u32v(0x101).u32v(0).u32v(0).u16v(1).u16v(4).text("?")
                               .u32v(0x203).u32v(0).u32v(0).u16v(2).u16v(4).text("")
                               .u32v(0)
                               .bytes;
    // An entry is the type id, the two tree checks (0 here), the 16-bit save index, the 16-bit
    // kind and the name with its terminator and padding. A zero in the place of the next type id
    // ends the list.
    EXPECT_EQ(Payload(file.FindResource(kObjt, 0, nullptr)), expected);
}

TEST_F(DatabasePersistTest, ASavedIndexLoadsBackAndReferencesResolveThroughIt)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x103)});
    db->AddTypeUse(Type(0x102));
    db->AddTypeUse(Type(0x103));
    MemoryResFile file;
    ASSERT_EQ(db->SaveTypeIndex(file), 0);

    // References saved compactly are the save indices.
    Bytes saved(4, 0xEE);
    // The buffer is filled with 0xEE beforehand, so a byte the save failed to write would show.
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    ObjectType* a = Type(0x103);
    ObjectType* b = Type(0x102);
    db->StreamTypeRef(a, out, 1, 97);
    db->StreamTypeRef(b, out, 1, 97);
    // Two references of two bytes each, low byte first: 0x103 was numbered 2 and 0x102 was
    // numbered 1.
    EXPECT_EQ(saved, (Bytes{2, 0, 1, 0}));

    // Another house's save renumbers; loading this one brings the indices back.
    db->ReleaseTypeUse(Type(0x102));
    db->AddTypeUse(Type(0x101));
    MemoryResFile other;
    // Now 0x101 has index 1, 0x103 has 2 and 0x102 has none. The indices in the saved references
    // would lead to the wrong types until the first index is loaded again.
    db->SaveTypeIndex(other);
    // Emptied here so that the count below covers the load alone.
    RegistryTypeServices::sCharacterDataCalls.clear();
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 0);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 1);
    EXPECT_EQ(Type(0x103)->GetSaveIndex(), 2);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x102, 0x103}));
    ASSERT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 2u) << "each listed type's graphics are requested";
    EXPECT_EQ(LoadRef({2, 0}, 97), Type(0x103));
    EXPECT_EQ(LoadRef({1, 0}, 97), Type(0x102));
}

TEST_F(DatabasePersistTest, StoredTreeChecksThatDifferMarkTheTypeChangedAndEqualOnesClearTheMark)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x103, 2), Def(0x104)});
    // The stand-in tree source's checks are 0.
    const Bytes v2 = TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .checkA = 0, .checkB = 0, .name = ""},
                                    {.typeId = 0x102, .saveIndex = 2, .checkA = 0, .checkB = 5, .name = ""}});
    MemoryResFile file;
    file.Put(kObjt, 0, v2);
    db->PrepareForModuleLoad(file);
    // Both stored checks equal those of the type's tree source. For 0x102 below, one differing
    // check (5 against 0) is enough to set the mark.
    EXPECT_EQ(Type(0x101)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, 0u);
    EXPECT_EQ(Type(0x102)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, ObjectType::kFlagTreeChecksDiffer);

    // Version 0 stores no checks: a person type counts as changed, any other as unchanged.
    MemoryResFile old;
    old.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x102, .saveIndex = 1, .name = ""},
                                     {.typeId = 0x103, .saveIndex = 2, .name = ""}}, 0));
    db->PrepareForModuleLoad(old);
    // This type carried the mark from the load before, so the result shows that a load removes it
    // and does not just leave it unset.
    EXPECT_EQ(Type(0x102)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, 0u);
    EXPECT_EQ(Type(0x103)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, ObjectType::kFlagTreeChecksDiffer);
    // Reading the second entry's index correctly also shows that the reader skips the fields
    // version 0 lacks and stays in step with the stream.
    EXPECT_EQ(Type(0x103)->GetSaveIndex(), 2);
}

TEST_F(DatabasePersistTest, CompactReferencesOutsideTheTableOrToAbsentTypesLoadAsThePlaceholderOrTheFallbackPerson)
{
    // The placeholder type has to be among the definitions, since absent objects resolve to it.
    // The fallback person comes with LoadWith.
    ObjectDatabase* db = LoadWith({Def(0x101), Def(kMissingId)});
    MemoryResFile file;
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .name = "chair"},
                                      {.typeId = 0x777, .saveIndex = 2, .kind = 4, .name = "gone"},
                                      {.typeId = 0x888, .saveIndex = 3, .kind = 2, .name = "gone person"}}));
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    // Both 0x777 and 0x888 are absent, but just the second was stored with kind 2, and the kind
    // decides who goes on this list.
    EXPECT_EQ(db->GetMissingPersons(), (std::vector<u32>{0x888}));
    // Absent types keep their ids in the table, so that a person among them can be told apart.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x101, 0x777, 0x888}));
    struct Case {
        // The index as two bytes, low byte first. The table has entries 0 to 3, so 4 is the first
        // index beyond it; the bytes 0x40, 0 give 64 and 0xFF, 0xFF give -1.
        Bytes stored;
        u32   expected;
    } cases[] = {
        {{1, 0}, 0x101},          // the entry's type
        {{2, 0}, kMissingId},     // an absent non-person
        {{3, 0}, kPersonId},      // an absent person
        {{4, 0}, kMissingId},     // beyond the table
        {{0, 0}, kMissingId},     // entry 0 names no type
        {{0xFF, 0xFF}, kMissingId},   // negative
        {{0x40, 0x00}, kMissingId},
    };
    for (const Case& c : cases) {
        ObjectType* type = LoadRef(c.stored, 97);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetTypeId(), c.expected) << int(c.stored[0]);
    }

    // The missing-person list is made afresh by each load.
    MemoryResFile persons;
    // The entries stand in the reverse order of their indices, so their place in the table must
    // come from the stored index. The absent 0x888 now has kind 4 and is treated as an object.
    persons.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = 2, .name = ""},
                                         {.typeId = 0x888, .saveIndex = 1, .kind = 4, .name = ""}}));
    db->PrepareForModuleLoad(persons);
    EXPECT_TRUE(db->GetMissingPersons().empty());
    EXPECT_EQ(LoadRef({2, 0}, 97), Type(0x101));
    EXPECT_EQ(LoadRef({1, 0}, 97), Type(kMissingId));
}

TEST_F(DatabasePersistTest, AVersionOneIndexHasNoKindsAndPutsNoAbsentTypeOnTheMissingPersonList)
{
    ObjectDatabase* db = LoadWith({Def(0x101)});
    MemoryResFile file;
    // The kind given for 0x888 has no place in a version 1 index, so the load cannot know that it
    // was a person.
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x888, .saveIndex = 1, .kind = 2, .name = ""},
                                      {.typeId = 0x101, .saveIndex = 2, .name = "x"}}, 1));
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    EXPECT_TRUE(db->GetMissingPersons().empty());
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 2) << "the fields after the missing kinds line up";
    // Not being a known person, the absent type resolves to the placeholder, and as this database
    // has no definition for that, the result is null.
    EXPECT_EQ(LoadRef({1, 0}, 97), nullptr) << "no placeholder type in this database";
}

TEST_F(DatabasePersistTest, VersionFortySixReferencesAreFullTypeIds)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(kMissingId)});
    EXPECT_EQ(LoadRef({0x01, 0x01, 0, 0}, 46), Type(0x101));
    // The bytes give 0x999. A full id is looked up directly and does not fall back to the
    // placeholder, although this database has one.
    EXPECT_EQ(LoadRef({0x99, 0x09, 0, 0}, 46), nullptr) << "an absent id is no type";
    // A reference that is not compact uses full ids at any version.
    Bytes saved(4, 0);
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    ObjectType* type = Type(0x101);
    // With the compact argument 0 all four bytes are written even at version 97, where a compact
    // reference would fill two.
    db->StreamTypeRef(type, out, 0, 97);
    EXPECT_EQ(saved, (Bytes{0x01, 0x01, 0, 0}));
}

TEST_F(DatabasePersistTest, EntryZeroStaysEmptyAndNegativeOrOutOfRangeStoredIndicesAreIgnored)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x103), Def(kMissingId)});
    MemoryResFile file;
    // Three stored indices: one negative, one far too large, and one that leaves a gap below it.
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = -4, .name = ""},
                                      {.typeId = 0x102, .saveIndex = 30000, .name = ""},
                                      {.typeId = 0x103, .saveIndex = 3, .name = ""}}));
    db->PrepareForModuleLoad(file);
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 0);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 0);
    // The index 3 makes a table of four entries, and the unused 1 and 2 hold 0. The stored 30000
    // is dropped and does not stretch the table.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0, 0, 0x103}));
    // Here 0x101 and 0x102 both have save index 0, so a plain search for the type with index 0
    // would find one of them. Reference 0 must give the placeholder instead.
    EXPECT_EQ(LoadRef({0, 0}, 97), Type(kMissingId)) << "index 0 is not an unused type";

    // Two types stored under one number: the first in table order keeps it.
    MemoryResFile twice;
    // The entry of 0x103 comes first in the file, but 0x102 comes first in the table and wins. The
    // loser's index goes back to 0, so one number does not stand for two types.
    twice.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x103, .saveIndex = 1, .name = ""},
                                       {.typeId = 0x102, .saveIndex = 1, .name = ""}}));
    db->PrepareForModuleLoad(twice);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 1);
    EXPECT_EQ(Type(0x103)->GetSaveIndex(), 0);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x102}));
}

TEST_F(DatabasePersistTest, AShortOrDamagedIndexKeepsTheWholeEntriesBeforeTheDamage)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    Bytes blob = TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .name = ""},
                                {.typeId = 0x102, .saveIndex = 2, .name = "long name"}});
    // The header takes 12 bytes. The first entry takes 18: 16 of fields, the terminator of its
    // empty name and a pad byte. The second takes 16 + 10 = 26 and the final zero word 4, together
    // 60. The cuts below rely on these offsets.
    ASSERT_EQ(blob.size(), 60u);
    // The cuts fall right after the header, inside the first type id, before and after the first
    // entry's pad byte, inside the second name, and one byte before the end.
    for (size_t cut : {size_t(12), size_t(14), size_t(29), size_t(30), size_t(52), size_t(59)}) {
        MemoryResFile file;
        file.Put(kObjt, 0, Bytes(blob.begin(), blob.begin() + long(cut)));
        // Each cut is reported as short, even at 59 where both entries are whole, because the
        // closing zero word is part of the format. The error does not undo the entries already
        // read.
        EXPECT_EQ(db->PrepareForModuleLoad(file), kReconErrorShort) << cut;
        // The first entry ends at byte 29 (its pad byte is not read) and the second at 56; only the final zero word follows.
        EXPECT_EQ(Type(0x101)->GetSaveIndex(), cut >= 29 ? 1 : 0) << cut;   // the last pad byte is skipped
        // Of the cuts tried, 59 alone lies past byte 56, so this is the one case in which the
        // second type gets its index.
        EXPECT_EQ(Type(0x102)->GetSaveIndex(), cut >= 56 ? 2 : 0) << cut;
    }
    MemoryResFile none;
    // A file without the resource gives its own error code, but the table is still reset, so
    // indices from the last load do not linger.
    EXPECT_EQ(db->PrepareForModuleLoad(none), kResFileNoSuchResource);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0}));
}

TEST_F(DatabasePersistTest, TreeSourceReferencesNameTheOwningTypesIndexOrItsIdBeforeVersionFortySeven)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    // With 0x102 alone in use it gets index 1, and 0x101 stays at 0.
    db->AddTypeUse(Type(0x102));
    MemoryResFile file;
    db->SaveTypeIndex(file);
    TreeSource* source = Type(0x102)->GetTreeSource();
    ASSERT_NE(source, nullptr);
    TreeSource* unbound = new TreeSetSource();   // attached to no type
    // The test holds its own reference while the source is being saved and gives it back
    // afterwards.
    unbound->AddRef();
    Bytes saved(4, 0xEE);
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    db->StreamTreeSourceRef(source, out, 97);
    db->StreamTreeSourceRef(unbound, out, 97);
    // The bound source is saved as its type's index 1, the unbound one as -1, since 0 already
    // means a type that is not in use.
    EXPECT_EQ(saved, (Bytes{1, 0, 0xFF, 0xFF}));
    unbound->Release();

    struct Case {
        // Indices 0 and 2 both give null: 0 must not find the unused 0x101, and 2 is beyond the
        // table. At version 46 the four bytes are an id, 0x102 and the absent 0x103. No
        // placeholder steps in for a tree source.
        Bytes       stored;
        u32         version;
        TreeSource* expected;
    } cases[] = {
        {{1, 0}, 97, source},
        {{0xFF, 0xFF}, 97, nullptr},
        {{2, 0}, 97, nullptr},
        {{0, 0}, 97, nullptr},
        {{0x02, 0x01, 0, 0}, 46, source},
        {{0x03, 0x01, 0, 0}, 46, nullptr},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.stored;
        Recon in;
        in.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        // The variable starts out as another type's source, so a null result shows that the load
        // overwrote it.
        TreeSource* loaded = Type(0x101)->GetTreeSource();
        db->StreamTreeSourceRef(loaded, in, c.version);
        EXPECT_EQ(loaded, c.expected) << int(c.stored[0]) << " v" << c.version;
    }
}

// ---- Attribute arrays ----------------------------------------------------------------------------------

TEST_F(DatabasePersistTest, AttributeArraysSaveAndLoadBackPackedAndStoredCountsResizeOrZeroFill)
{
    ObjectDatabase* db = LoadWith({Def(0x101, 4, {}, 3), Def(0x102, 4, {}, 4)});
    ASSERT_NE(db->FindAttributeArray(0x101), nullptr);
    s16* values = db->FindAttributeArray(0x101)->GetValues();
    // A negative value and one that needs both bytes show that the sign and the full 16 bits
    // survive packing.
    values[0] = 7, values[1] = -300, values[2] = 20000;
    db->FindAttributeArray(0x102)->GetValues()[3] = 9;
    MemoryResFile file;
    ASSERT_EQ(db->SaveTypeAttributes(file), 0);
    const ResourceBlob* blob = file.FindResource(kTatt, 1, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(ELE::Read32(blob->data + 4), 0u) << "version";
    EXPECT_EQ(blob->data[12], 1) << "the packed flag";
    EXPECT_LT(blob->size, 12u + 1 + 4 + 2 * (8 + 8) + 14) << "the rest is packed";

    for (s32 i = 0; i < 3; ++i)
        values[i] = 0;
    // The arrays are zeroed before the load, so the values found afterwards can have come from the
    // file alone.
    db->FindAttributeArray(0x102)->GetValues()[3] = 0;
    ASSERT_EQ(db->LoadTypeAttributes(file), 0);
    // The pointer is fetched again because a load can resize an array, as the second half of this
    // test shows, and one taken earlier need not hold then.
    values = db->FindAttributeArray(0x101)->GetValues();
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], -300);
    EXPECT_EQ(values[2], 20000);
    EXPECT_EQ(db->FindAttributeArray(0x102)->GetValues()[3], 9);

    // Unpacked: 0x101 stored with 5 values grows, 0x999 has no array and is passed over, 0x102 with 2 values
    // keeps them and zeroes the rest.
    const Bytes unpacked = LE()
                               .u8v(0).u32v(3)
                               .u32v(0x101).u32v(5).u16v(1).u16v(2).u16v(3).u16v(4).u16v(5)
                               .u32v(0x999).u32v(2).u16v(77).u16v(78)
                               .u32v(0x102).u32v(2).u16v(10).u16v(11)
                               .bytes;
    MemoryResFile stored;
    stored.Put(kTatt, 1, recontest::ReconBlobBytes(kTatt, 0, unpacked));
    // The flag byte 0 selects the plain layout. The two values of 0x999 have to be read past, or
    // the entry of 0x102 after them would be read from the wrong place.
    ASSERT_EQ(db->LoadTypeAttributes(stored), 0);
    ASSERT_EQ(db->FindAttributeArray(0x101)->GetCount(), 5);
    EXPECT_EQ(db->FindAttributeArray(0x101)->GetValues()[4], 5);
    // The type's own count follows the array when it grows from 3 to 5, so the two stay equal.
    EXPECT_EQ(Type(0x101)->GetAttributeCount(), 5);
    const s16* second = db->FindAttributeArray(0x102)->GetValues();
    // A stored count smaller than the array does not shrink it: 0x102 keeps its 4 places, two
    // filled from the file and two set to zero.
    ASSERT_EQ(db->FindAttributeArray(0x102)->GetCount(), 4);
    EXPECT_EQ((std::vector<s16>{second[0], second[1], second[2], second[3]}), (std::vector<s16>{10, 11, 0, 0}));
}

TEST_F(DatabasePersistTest, StoredAttributeCountsAreCappedAndBoundedByTheBytesLeft)
{
    ObjectDatabase* db = LoadWith({Def(0x101, 4, {}, 2)});
    struct Case {
        const char* what;
        // Each payload promises more than it contains, such as 0x7FFFFFFF arrays with bytes for
        // one. The load must stop at the end of the data and not trust the count for a size or a
        // loop.
        Bytes       payload;
    } cases[] = {
        {"huge array count", LE().u8v(0).u32v(0x7FFFFFFF).u32v(0x101).u32v(1).u16v(5).bytes},
        {"huge value count", LE().u8v(0).u32v(1).u32v(0x101).u32v(0xFFFFFFFF).u16v(5).u16v(6).bytes},
        {"huge count, no array", LE().u8v(0).u32v(1).u32v(0x999).u32v(40000).u16v(5).bytes},
        {"packed huge counts", LE().u8v(1).u32v(0xFFFFFFFF).u32v(0xFFFFFFFF).bytes},
    };
    for (const Case& c : cases) {
        MemoryResFile file;
        file.Put(kTatt, 1, recontest::ReconBlobBytes(kTatt, 0, c.payload));
        EXPECT_EQ(db->LoadTypeAttributes(file), kReconErrorShort) << c.what;
        const ObjectAttributeArray* array = db->FindAttributeArray(0x101);
        ASSERT_NE(array, nullptr) << c.what;
        // The cases run on one database, so an earlier one may have changed the array. What is
        // checked is the limit on its size, not an exact count.
        EXPECT_LE(array->GetCount(), ObjectAttributeArray::kMaxValues) << c.what;
    }
    // A count above 31999 keeps the first 31999 values.
    LE big;
    // The stored count is 6 above the limit. The extra values are in the file and must be read
    // past, which is why this load succeeds where the cases above run short.
    big.u8v(0).u32v(1).u32v(0x101).u32v(32005);
    for (u32 i = 0; i < 32005; ++i)
        big.u16v(u16(i));
    MemoryResFile file;
    file.Put(kTatt, 1, recontest::ReconBlobBytes(kTatt, 0, big.bytes));
    EXPECT_EQ(db->LoadTypeAttributes(file), 0);
    ASSERT_EQ(db->FindAttributeArray(0x101)->GetCount(), 31999);
    // Each value equals its own position, so the last one kept, at 31998, shows that nothing was
    // shifted or dropped before it.
    EXPECT_EQ(db->FindAttributeArray(0x101)->GetValues()[31998], 31998);
}

// ---- User-defined person types and their pictures ------------------------------------------------------

u8 OpaqueAlpha(u32 entry) { return entry == 7 ? 255 : u8(entry); }

// Reads a picture from a file that is gone when the function returns. The caller owns the
// reference it gets and has to release it; null means the record was refused.
ERTexture* ReadPicture(const Bytes& blob)
{
    MemoryResFile file;
    file.Put(kThmb, 4, blob);
    return ObjectType::ReadThumbnail(file, 4);
}

class UserTypesTest : public DatabasePersistTest {
protected:
    // User types made as the game makes them: ids in order, resource ids 1, 2, 3, ...
    std::vector<ObjectType*> MakeUsers(const std::vector<u32>& ids)
    {
        // The list is static so that the function installed below can use it without capturing
        // anything. It is filled anew by each call.
        static std::vector<u32> next;
        next = ids;
        // Ids are taken from the back, so the list is turned round to hand them out in the order
        // given.
        std::reverse(next.begin(), next.end());
        TypeServices services = GetTypeServices();
        services.makeUniqueId = [] {
            const u32 id = next.empty() ? 0 : next.back();
            next.pop_back();
            return id;
        };
        SetTypeServices(services);
        std::vector<ObjectType*> made;
        // One type is created for each id, so the pairing of ids and resource ids depends on
        // CreateUserType drawing a single id per call.
        for (size_t i = 0; i < ids.size(); ++i)
            made.push_back(gObjectDatabase->CreateUserType());
        return made;
    }
    static u32 RecordTypeId(NghResFile& file, s16 id)
    {
        // The type id is the first word after the 12-byte header, so a record needs 16 bytes
        // before it can be read. Anything less gives 0.
        const ResourceBlob* blob = file.FindResource(kUser, id, nullptr);
        return blob && blob->size >= 16 ? ELE::Read32(blob->data + 12) : 0;
    }
};

TEST_F(UserTypesTest, UserRecordsAreNumberedByResourceIdAndLoadBackAsTypesWithTheirDescriptions)
{
    ObjectDatabase* db = LoadWith({Def(0x101)});
    // Table order (by the id's low byte) differs from the order of the resource ids 1, 2, 3.
    std::vector<ObjectType*> users = MakeUsers({0x0303, 0x0201, 0x0102});
    // By low byte the table order is 0x0201, 0x0102, 0x0303, while the resource ids in that order
    // are 2, 3, 1. Numbering records by table position would therefore be caught.
    ASSERT_EQ(users.size(), 3u);
    for (ObjectType* user : users)
        ASSERT_NE(user, nullptr);
    users[0]->GetOwnDescription()->SetName(0, RefWString(u"Ann"));
    users[0]->GetOwnDescription()->SetName(1, RefWString(u"Lee"));
    users[0]->GetOwnDescription()->skinColor = 7;
    users[0]->GetOwnDescription()->morphHead = 6.5f;
    users[1]->GetOwnDescription()->SetName(0, RefWString(u"Bo"));
    // A name of more than 31 units keeps its first 31 and its terminator.
    users[2]->GetOwnDescription()->SetName(0, RefWString(u"abcdefghijklmnopqrstuvwxyz0123456789"));
    // The type 0x0201 is named Bo in its description, and this entry has to win over that when the
    // types are loaded.
    gRelationshipNames[0x0201] = {u"Robin", u"Hood"};

    NghResFile ngh;
    ASSERT_EQ(db->SaveUserTypes(ngh), 0);
    EXPECT_EQ(ngh.CountResources(kUser), 3u);
    EXPECT_EQ(RecordTypeId(ngh, 1), 0x0303u);
    EXPECT_EQ(RecordTypeId(ngh, 2), 0x0201u);
    EXPECT_EQ(RecordTypeId(ngh, 3), 0x0102u);
    EXPECT_EQ(ngh.CountResources(kThmb), 0u) << "no family holds these persons";

    // The types must be gone first, because a load passes over records whose type exists.
    // Afterwards they are looked up by id, not through the pointers in users.
    db->RemoveUserTypes();
    ASSERT_EQ(db->FindTypeById(0x0303), nullptr);
    ASSERT_EQ(db->LoadUserTypes(ngh), 0);
    EXPECT_EQ(db->GetHighestUserId(), 3);
    ObjectType* ann = Type(0x0303);
    ObjectType* robin = Type(0x0201);
    ObjectType* long_ = Type(0x0102);
    ASSERT_TRUE(ann && robin && long_);
    EXPECT_EQ(ann->GetDefinition().Field16(Objd::kResourceId), 1);
    EXPECT_EQ(robin->GetDefinition().Field16(Objd::kResourceId), 2);
    EXPECT_EQ(long_->GetDefinition().Field16(Objd::kResourceId), 3);
    EXPECT_EQ(std::u16string(ann->GetNameString().CStr()), u"Ann");
    EXPECT_EQ(std::u16string(ann->GetAltNameString().CStr()), u"Lee");
    ASSERT_NE(ann->GetOwnDescription(), nullptr);
    EXPECT_EQ(ann->GetOwnDescription()->skinColor, 7) << "the type owns a copy of the description";
    EXPECT_EQ(ann->GetOwnDescription()->morphHead, 6.5f);
    // The 26 letters and the digits 0 to 4 make the 31 units that are kept.
    EXPECT_EQ(std::u16string(long_->GetNameString().CStr()), u"abcdefghijklmnopqrstuvwxyz01234");
    // A relationship record names the type and replaces the names in its description.
    EXPECT_EQ(std::u16string(robin->GetNameString().CStr()), u"Robin");
    EXPECT_EQ(std::u16string(robin->GetAltNameString().CStr()), u"Hood");
    RefWString stored;
    robin->GetOwnDescription()->GetName(0, stored);
    EXPECT_EQ(std::u16string(stored.CStr()), u"Robin");

    // Records of types that exist make nothing new.
    const u32 count = db->GetTypeCount();
    // The name is changed so that a second load, if it rebuilt or refilled the existing type,
    // would bring back Ann.
    ann->SetNameString(RefWString(u"Changed"));
    EXPECT_EQ(db->LoadUserTypes(ngh), 0);
    EXPECT_EQ(db->GetTypeCount(), count);
    EXPECT_EQ(std::u16string(ann->GetNameString().CStr()), u"Changed");
}

// A record of a person type of the object data (a non-player character's) gives that type its description;
// the type stays the object data's, and removing the user types drops the description but not the type.
TEST_F(UserTypesTest, ARecordOfAnObjectDataPersonGivesThatTypeItsDescription)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x202, 2)});
    ObjectType* npc = Type(0x202);
    ASSERT_NE(npc, nullptr);
    ASSERT_EQ(npc->GetOwnDescription(), nullptr);
    std::vector<ObjectType*> users = MakeUsers({0x0303});
    ASSERT_NE(users[0], nullptr);
    users[0]->GetOwnDescription()->skinColor = 9;

    // The user's record saved, its id then changed to the person type's and the object's: the NPC's record and
    // a record naming an ordinary object.
    NghResFile ngh;
    ASSERT_EQ(db->SaveUserTypes(ngh), 0);
    ResourceBlob* blob = ngh.FindResource(kUser, 1, nullptr);
    ASSERT_NE(blob, nullptr);
    // The bytes are copied out so that two variants can be made from one valid record, differing
    // from it in the type id alone.
    const Bytes record(blob->data, blob->data + blob->size);
    for (u32 id : {0x202u, 0x101u}) {
        Bytes bytes = record;
        ELE::Write32(bytes.data() + 12, id);
        ResourceBlob* copy = NewResourceBlob(u32(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), copy->data);
        char none[1];
        // The resource ids 2 and 3 place the new records beside the user's own record 1. The
        // one-byte buffer holds just a terminator, so the records have an empty name.
        ASSERT_EQ(ngh.AddResource(copy, kUser, s16(id == 0x202u ? 2 : 3), FixedString(none, 1), 0), kResFileOk);
    }
    db->RemoveUserTypes();
    const u32 count = db->GetTypeCount();
    ASSERT_EQ(db->LoadUserTypes(ngh), 0);
    // The load has three records: one makes a type again, one gives the person its description,
    // and the one that names an object has no effect.
    EXPECT_EQ(db->GetTypeCount(), count + 1) << "the user type comes back; no type is made for the others";
    ASSERT_NE(npc->GetOwnDescription(), nullptr);
    EXPECT_EQ(npc->GetOwnDescription()->skinColor, 9);
    EXPECT_EQ(Type(0x101)->GetOwnDescription(), nullptr) << "only a person takes a description";

    db->RemoveUserTypes();
    EXPECT_EQ(Type(0x202), npc) << "the object data's type stays";
    EXPECT_EQ(npc->GetOwnDescription(), nullptr);
    EXPECT_EQ(Type(0x0303), nullptr);
}

TEST_F(UserTypesTest, ADamagedUserRecordMakesNoType)
{
    ObjectDatabase* db = LoadWith({Def(0x101)});
    NghResFile ngh;
    // The record holds a type id and a single 16-bit unit and then ends, so the id can be read but
    // the description cannot. A half-read person must not become a type.
    const Bytes shortRecord = recontest::ReconBlobBytes(kUser, 97, LE().u32v(0x4444).u16v(0x41).bytes);
    ResourceBlob* blob = NewResourceBlob(u32(shortRecord.size()));
    std::copy(shortRecord.begin(), shortRecord.end(), blob->data);
    char none[1];
    ASSERT_EQ(ngh.AddResource(blob, kUser, 9, FixedString(none, 1), 0), kResFileOk);
    EXPECT_EQ(db->LoadUserTypes(ngh), kReconErrorShort);
    EXPECT_EQ(Type(0x4444), nullptr);
    // The highest id comes from the resource's number, so it counts even when its record could not
    // be read.
    EXPECT_EQ(db->GetHighestUserId(), 9);
}

TEST_F(UserTypesTest, PicturesGoToTheSlotOfTheFamilyThatHoldsThePersonAndTheSlotRecordsTheType)
{
    ObjectDatabase* db = LoadWith({Def(0x101)});
    std::vector<ObjectType*> users = MakeUsers({0xA1, 0xB2, 0xC3, 0xD4});
    for (ObjectType* user : users) {
        ERTexture* picture = ReadPicture(PictureBlob(&OpaqueAlpha));
        ASSERT_NE(picture, nullptr);
        user->SetThumbnailTexture(picture);
        // This gives back the reference ReadPicture returned. The type still has the picture when
        // it is saved, so it must hold a reference of its own.
        picture->Release();
    }
    gFamilies[1] = {{0xA1}, 5};          // a family with a lot: slot 1
    gFamilies[2] = {{0xB2}, 0};          // no lot: no picture, and families 20.. are not asked
    gFamilies[21] = {{0x99, 0x98, 0xC3}, 0};   // (21 - 20) x 4 + 2 + 5 = 11
    // The person 0xB2 is in family 22 as well, which would give slot (22 - 20) x 4 + 0 + 5 = 13.
    // The search stops at family 2, which has no lot, so no picture is written.
    gFamilies[22] = {{0xB2}, 0};
    NghResFile ngh;
    // The pictures go to the file passed to SaveUserTypes, while the record of which type has
    // which slot goes to this global file. Here both are the same file.
    gNghResFile = &ngh;
    ASSERT_EQ(db->SaveUserTypes(ngh), 0);
    EXPECT_EQ(ngh.CountResources(kThmb), 2u);
    const ResourceBlob* slot1 = ngh.FindResource(kThmb, 1, nullptr);
    const ResourceBlob* slot11 = ngh.FindResource(kThmb, 11, nullptr);
    ASSERT_TRUE(slot1 && slot11);
    EXPECT_EQ(ELE::Read32(slot1->data + 4), 97u);
    const Bytes picture = PictureBlob(&OpaqueAlpha);
    // The alphas made by OpaqueAlpha go above 128, so reading leaves them as they are, and saving
    // must return the very same bytes.
    EXPECT_EQ(Payload(slot1), Bytes(picture.begin() + 12, picture.end())) << "the picture as it was read";
    EXPECT_EQ(ngh.GetThumbnailTypeId(1), 0xA1u);
    EXPECT_EQ(ngh.GetThumbnailTypeId(11), 0xC3u);
    EXPECT_EQ(ngh.FindThumbnailSlot(0xB2), 0u);
    EXPECT_EQ(ngh.FindThumbnailSlot(0xD4), 0u) << "a person of no family";

    // A picture the file refuses leaves its slot unrecorded and reports the file's code.
    NghResFile fresh;
    gNghResFile = &fresh;
    // Two files are used so that the refusal and the slot records can be seen apart: pictures are
    // offered to the one that refuses, and any slot would be recorded in the other.
    MemoryResFile refusing;
    refusing.refuseAdd = kResFileNotWritable;
    EXPECT_EQ(db->SaveUserTypes(refusing), kResFileNotWritable);
    EXPECT_EQ(fresh.FindThumbnailSlot(0xA1), 0u);
    EXPECT_EQ(fresh.FindThumbnailSlot(0xC3), 0u);
}

TEST_F(DatabasePersistTest, ALoadedPictureKeepsItsBytesAndHalfScaleAlphasAreDoubledMinusOne)
{
    LoadWith({Def(0x101)});
    struct Case {
        const char* what;
        // The first case covers alphas from 0 to 128: 0 stays 0, 1 stays 1, 64 becomes 127 and 128
        // becomes 255. In the second, entry 200 has 129, and that single entry is enough to leave
        // the whole palette unscaled.
        u8 (*alpha)(u32 entry);
        u8 (*expected)(u32 entry);
    } cases[] = {
        {"all at most 128", [](u32 i) { return u8(i % 129); },
         [](u32 i) { return u8(i % 129 == 0 ? 0 : 2 * (i % 129) - 1); }},
        {"one above 128", [](u32 i) { return u8(i == 200 ? 129 : i % 129); }, [](u32 i) { return u8(i == 200 ? 129 : i % 129); }},
    };
    for (const Case& c : cases) {
        ERTexture* picture = ReadPicture(PictureBlob(c.alpha));
        ASSERT_NE(picture, nullptr) << c.what;
        ETexture* texture = picture->GetPlatformTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDesc().format, 138);
        EXPECT_EQ(texture->GetDesc().flags, 0x880u);
        EXPECT_EQ(texture->GetDesc().width, 32);
        EXPECT_EQ(texture->GetDesc().paletteEntries, 256);
        // The index bytes are the device image as it stands (8 x 4 tiles).
        for (u32 k : {0u, 7u, 8u, 255u, 1023u})
            EXPECT_EQ(ProbeTexels(texture)[k], u8(k % 251)) << c.what << " byte " << k;
        // An entry is four bytes with the alpha in the last. The first byte is checked too, to
        // show that scaling touches the alpha and not the colour. In the first case entry 200 has
        // 200 % 129 = 71 and becomes 141.
        const u8* palette = static_cast<const u8*>(texture->ReadPalette());   // 32-bit entries
        ASSERT_NE(palette, nullptr);
        for (u32 i : {0u, 1u, 64u, 128u, 200u, 255u}) {
            EXPECT_EQ(palette[4 * i], u8(i)) << c.what;
            EXPECT_EQ(palette[4 * i + 3], c.expected(i)) << c.what << " entry " << i;
        }
        picture->Release();
    }
    // A record shorter than its 2048 bytes makes no picture.
    Bytes cut = PictureBlob(&OpaqueAlpha);
    // The 1024 index bytes and 256 palette entries of four bytes fill the 2048 exactly, so one
    // byte less already cuts into the data and the whole picture is refused.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(ReadPicture(cut), nullptr);
}

} // namespace objectdatabasepersist_test
