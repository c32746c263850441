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
#include "stubs/types_services_stub.h"

using namespace objtest;
using recontest::Bytes;
using recontest::LE;
using recontest::MemoryResFile;
using recontest::TypeIndexBlob;
using recontest::TypeIndexEntry;

namespace {

constexpr u32 kPersonId = ObjectDatabase::kFallbackPersonTypeId;
constexpr u32 kMissingId = ObjectDatabase::kMissingTypeId;
// Keys for the halves of a Definition. The numbering test uses them to make 0x203 a member of
// group 7 at position 1, which changes the name that is saved.
constexpr u32 kGroupId = 20, kGroupPosition = 22;
constexpr u32 kObjt = MakeResType("objt"), kUser = MakeResType("User"), kThmb = MakeResType("thmb"),
              kTatt = MakeResType("TATT");

// The resource id is the low seven bits of the type id: 0x101 gives 1 and 0x203 gives 3. Ids given
// to one database should differ in those bits, or their definitions share a resource id. Kind 2
// marks a person in these tests; the default 4 is an ordinary object.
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
    // A null blob, or one too short for its header, yields an empty payload, so a failed save
    // shows up as a failed comparison instead of a read out of bounds.
    return blob && blob->size >= 12 ? Bytes(blob->data + 12, blob->data + blob->size) : Bytes();
}

// Families of the neighbourhood as the user-type services see them: number -> {members, lot}.
struct FakeFamily {
    // The order matters: findFamilyOfPerson reports a person's position in this vector as the
    // member number.
    std::vector<u32> members;
    s32              lot = 0;
};
// Kept at namespace scope because the service lambdas capture nothing. Map nodes do not move when
// others are inserted, so a Family pointer made from an entry stays valid until that entry is
// erased.
std::map<s32, FakeFamily> gFamilies;
std::map<u32, std::pair<std::u16string, std::u16string>> gRelationshipNames;

// The lambdas read the maps at the time of each call, so a test may fill gFamilies and
// gRelationshipNames after SetUp has installed them.
void InstallFamilies()
{
    UserTypeServices services;
    // Families are searched in ascending number and the first match wins. With family 3 holding
    // {8, 9}, id 9 gives number 3 and member 1. When the id is not found, 0 is returned and both
    // outputs are left untouched.
    services.findFamilyOfPerson = [](u32 id, s32* number, s32* member) -> s32 {
        for (auto& [n, family] : gFamilies)
            for (size_t i = 0; i < family.members.size(); ++i)
                if (family.members[i] == id) {
                    *number = n;
                    *member = s32(i);
                    return 1;
                }
        return 0;
    };
    services.getFamilyByNumber = [](s32 number) {
        auto found = gFamilies.find(number);
        // The Family pointer is only a disguised FakeFamily address. It may be passed back to
        // hasMember and getLot, which cast it back, but must never be dereferenced as a real
        // Family.
        return found != gFamilies.end() ? reinterpret_cast<Family*>(&found->second) : nullptr;
    };
    services.hasMember = [](Family* family, u32 id) -> s32 {
        const auto& members = reinterpret_cast<FakeFamily*>(family)->members;
        return std::find(members.begin(), members.end(), id) != members.end() ? 1 : 0;
    };
    services.getLot = [](Family* family) { return reinterpret_cast<FakeFamily*>(family)->lot; };
    services.getRelationshipNames = [](u32 id, RefWString& name, RefWString& second) -> s32 {
        // An unknown id returns 0 before either string is assigned, so the caller's texts keep
        // what they held.
        auto found = gRelationshipNames.find(id);
        if (found == gRelationshipNames.end())
            return 0;
        name.Assign(found->second.first.c_str());
        second.Assign(found->second.second.c_str());
        return 1;
    };
    SetUserTypeServices(services);
}

// Gives each test empty family maps and installed services. A test then calls LoadWith to build
// its database, and Type and LoadRef work on that database through gObjectDatabase.
class DatabasePersistTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // The recorded calls live in a global, so those of an earlier test would otherwise be
        // counted here.
        gKinDataSet.calls.clear();
        gFamilies.clear();
        gRelationshipNames.clear();
        InstallFamilies();
    }
    void TearDown() override
    {
        // The base teardown runs first, while the services are still installed; only then do
        // default-constructed ones replace them, so the next test does not inherit these lambdas.
        ObjectDataFixture::TearDown();
        SetTypeServices(TypeServices());
        SetUserTypeServices(UserTypeServices());
        gNghResFile = nullptr;
    }

    // Source 0 the objects, source 1 the template person (which is also the fallback person type).
    ObjectDatabase* LoadWith(std::vector<Definition> objects)
    {
        // The person type is added to every database built here, so a walk over all types meets it
        // besides the objects a test lists.
        Kins kins;
        Source global;
        global.definitions = std::move(objects);
        Source person;
        person.definitions = {Def(kPersonId, 2)};
        person.semiGlobal = 0;
        kins.sources = {global, person};
        return Load(kins);
    }
    // Looks in gObjectDatabase, so it is usable only after LoadWith.
    ObjectType* Type(u32 id) { return gObjectDatabase->FindTypeById(id); }

    // Loads a compact (or, below version 47, full) reference of the stored bytes.
    ObjectType* LoadRef(Bytes bytes, u32 version)
    {
        // The bytes are taken by value because Recon::Init is given a writable pointer; the local
        // copy outlives the stream that reads it.
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        ObjectType* type = Type(0x101);   // anything: the load replaces it
        // The argument 1 asks for the compact form, but the version has the last word: at 97 two
        // bytes are read as a save index, at 46 four bytes as a type id.
        gObjectDatabase->StreamTypeRef(type, recon, 1, version);
        return type;
    }
};

// ---- The type index ------------------------------------------------------------------------------------

TEST_F(DatabasePersistTest, WithNoTypeInUseTheIndexIsASingleZeroWordAndLoadsBackAsNoIndices)
{
    // Loading definitions does not count as use; only AddTypeUse does. Both types are therefore
    // left out and the index consists of its terminating zero word.
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    MemoryResFile empty;
    ASSERT_EQ(db->SaveTypeIndex(empty), 0);
    const ResourceBlob* blob = empty.FindResource(kObjt, 0, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(ELE::Read32(blob->data + 4), 2u) << "version";
    EXPECT_EQ(Payload(blob), (Bytes{0, 0, 0, 0}));

    // Indices given by an earlier save are all cleared by loading the empty index.
    db->AddTypeUse(Type(0x101));
    MemoryResFile used;
    ASSERT_EQ(db->SaveTypeIndex(used), 0);
    ASSERT_EQ(Type(0x101)->GetSaveIndex(), 1);
    EXPECT_EQ(db->PrepareForModuleLoad(empty), 0);
    // Passing null starts the walk and a null result ends it, so this covers the person type as
    // well as the two objects.
    for (ObjectType* type = db->GetNextType(nullptr); type; type = db->GetNextType(type))
        EXPECT_EQ(type->GetSaveIndex(), 0) << std::hex << type->GetTypeId();
    // The table maps a save index to a type id. Slot 0 is present even when nothing is listed,
    // which is why real indices start at 1.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0}));
}

TEST_F(DatabasePersistTest, TypesInUseAreNumberedInTableOrderAndTheirEntriesWrittenWithKindAndName)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x203, 4, {{kGroupId, 7}, {kGroupPosition, 1}}),
                                   Def(0x104)});
    // 0x203 is used first and twice, yet gets one entry and comes second: neither the order nor
    // the number of uses affects the numbering.
    for (u32 id : {0x203u, 0x101u, 0x203u})
        db->AddTypeUse(Type(id));
    MemoryResFile file;
    ASSERT_EQ(db->SaveTypeIndex(file), 0);
    // Table order is bucket by bucket (the id's low byte): 0x101 before 0x203.
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 1);
    // 0x102 lies in the bucket between the two but is not in use, so it takes no number and 0x203
    // follows directly with 2.
    EXPECT_EQ(Type(0x203)->GetSaveIndex(), 2);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 0);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x101, 0x203}));
    // A type without a catalogue record is named "?"; a member of a multi-tile group is not named.
    const Bytes expected = LE()
                               .u32v(0x101).u32v(0).u32v(0).u16v(1).u16v(4).text("?")
                               .u32v(0x203).u32v(0).u32v(0).u16v(2).u16v(4).text("")
                               .u32v(0)
                               .bytes;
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
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    ObjectType* a = Type(0x103);
    ObjectType* b = Type(0x102);
    db->StreamTypeRef(a, out, 1, 97);
    db->StreamTypeRef(b, out, 1, 97);
    // 0x102 and 0x103 were numbered 1 and 2 in table order, so saving 0x103 and then 0x102 gives
    // the little-endian words 2 and 1.
    EXPECT_EQ(saved, (Bytes{2, 0, 1, 0}));

    // Another house's save renumbers; loading this one brings the indices back.
    db->ReleaseTypeUse(Type(0x102));
    // Now 0x101 and 0x103 are in use, so the second save gives 0x101 the index 1 that 0x102 has in
    // the first file.
    db->AddTypeUse(Type(0x101));
    MemoryResFile other;
    db->SaveTypeIndex(other);
    // Cleared so that the count below covers just the requests made by this load, one for each of
    // the two entries.
    gKinDataSet.calls.clear();
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 0);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 1);
    EXPECT_EQ(Type(0x103)->GetSaveIndex(), 2);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x102, 0x103}));
    ASSERT_EQ(gKinDataSet.calls.size(), 2u) << "each listed type's graphics are requested";
    EXPECT_EQ(LoadRef({2, 0}, 97), Type(0x103));
    EXPECT_EQ(LoadRef({1, 0}, 97), Type(0x102));
}

TEST_F(DatabasePersistTest, StoredTreeChecksThatDifferMarkTheTypeChangedAndEqualOnesClearTheMark)
{
    // 0x103 is defined as a person (kind 2) for the version 0 half of the test, where the kind
    // decides the mark.
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x103, 2), Def(0x104)});
    // The stand-in tree source's checks are 0.
    const Bytes v2 = TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .checkA = 0, .checkB = 0, .name = ""},
                                    {.typeId = 0x102, .saveIndex = 2, .checkA = 0, .checkB = 5, .name = ""}});
    MemoryResFile file;
    file.Put(kObjt, 0, v2);
    db->PrepareForModuleLoad(file);
    EXPECT_EQ(Type(0x101)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, 0u);
    // One differing check is enough: checkA matches at 0, but the stored checkB of 5 does not.
    EXPECT_EQ(Type(0x102)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, ObjectType::kFlagTreeChecksDiffer);

    // Version 0 stores no checks: a person type counts as changed, any other as unchanged.
    MemoryResFile old;
    old.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x102, .saveIndex = 1, .name = ""},
                                     {.typeId = 0x103, .saveIndex = 2, .name = ""}}, 0));
    // 0x102 still carries the mark from the load before, so finding it clear afterwards shows that
    // a load removes the mark as well as setting it.
    db->PrepareForModuleLoad(old);
    EXPECT_EQ(Type(0x102)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, 0u);
    EXPECT_EQ(Type(0x103)->GetFlags() & ObjectType::kFlagTreeChecksDiffer, ObjectType::kFlagTreeChecksDiffer);
    // The right index shows that the reader steps over no check words when the version has none.
    EXPECT_EQ(Type(0x103)->GetSaveIndex(), 2);
}

TEST_F(DatabasePersistTest, CompactReferencesOutsideTheTableOrToAbsentTypesLoadAsThePlaceholderOrTheFallbackPerson)
{
    // The placeholder type is defined here too, because a compact reference that resolves to
    // nothing has to load as a type that exists.
    ObjectDatabase* db = LoadWith({Def(0x101), Def(kMissingId)});
    MemoryResFile file;
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .name = "chair"},
                                      {.typeId = 0x777, .saveIndex = 2, .kind = 4, .name = "gone"},
                                      {.typeId = 0x888, .saveIndex = 3, .kind = 2, .name = "gone person"}}));
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    // Only the absent entry stored with kind 2 is reported; 0x777, stored with kind 4, is dropped
    // without a record.
    EXPECT_EQ(db->GetMissingPersons(), (std::vector<u32>{0x888}));
    // Absent types are skipped: the table names only what was found.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0x101}));
    struct Case {
        Bytes stored;
        u32   expected;
    } cases[] = {
        {{1, 0}, 0x101},          // the entry's type
        {{2, 0}, kMissingId},     // an absent non-person: beyond the rebuilt table
        {{3, 0}, kMissingId},     // beyond the table
        {{0, 0}, kMissingId},     // entry 0 names no type
        {{0xFF, 0xFF}, kMissingId},   // negative
        {{0x40, 0x00}, kMissingId},
    };
    for (const Case& c : cases) {
        // Indices 2 and 3 were in the file, but the rebuilt table has only slots 0 and 1, so they
        // fail the same way as 64 or -1 (0xFFFF read as signed).
        ObjectType* type = LoadRef(c.stored, 97);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetTypeId(), c.expected) << int(c.stored[0]);
    }

    // A person type absent from the database loads as the fallback person while its id stays in the table.
    MemoryResFile persons;
    // This time the absent person has the lower index. The table must reach slot 2 for 0x101, so
    // slot 1 exists but holds 0.
    persons.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = 2, .name = ""},
                                         {.typeId = 0x888, .saveIndex = 1, .kind = 2, .name = ""}}));
    db->PrepareForModuleLoad(persons);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0, 0x101}));
    EXPECT_EQ(LoadRef({2, 0}, 97), Type(0x101));
    // Index 1 passes the range check, but a slot holding 0 names no type, so the result is the
    // placeholder.
    EXPECT_EQ(LoadRef({1, 0}, 97), Type(kMissingId)) << "index 1 names no id after the rebuild";
}

TEST_F(DatabasePersistTest, AVersionOneIndexHasNoKindsAndPutsNoAbsentTypeOnTheMissingPersonList)
{
    ObjectDatabase* db = LoadWith({Def(0x101)});
    MemoryResFile file;
    // The absent type comes first, so 0x101 gets its index only if the reader steps over the
    // shorter entry by the right number of bytes. The kind 2 given here is not stored in version
    // 1, which leaves nothing to tell that 0x888 was a person.
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x888, .saveIndex = 1, .kind = 2, .name = ""},
                                      {.typeId = 0x101, .saveIndex = 2, .name = "x"}}, 1));
    ASSERT_EQ(db->PrepareForModuleLoad(file), 0);
    EXPECT_TRUE(db->GetMissingPersons().empty());
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 2) << "the fields after the missing kinds line up";
}

TEST_F(DatabasePersistTest, VersionFortySixReferencesAreFullTypeIds)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(kMissingId)});
    EXPECT_EQ(LoadRef({0x01, 0x01, 0, 0}, 46), Type(0x101));
    // With full ids an absent type gives null, even though the placeholder is loaded; the
    // replacement applies to compact references.
    EXPECT_EQ(LoadRef({0x99, 0x09, 0, 0}, 46), nullptr) << "an absent id is no type";
    // A reference that is not compact uses full ids at any version.
    Bytes saved(4, 0);
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    ObjectType* type = Type(0x101);
    // The argument 0 turns the compact form off, so all four bytes of the id are written although
    // version 97 would allow two.
    db->StreamTypeRef(type, out, 0, 97);
    EXPECT_EQ(saved, (Bytes{0x01, 0x01, 0, 0}));
}

TEST_F(DatabasePersistTest, EntryZeroStaysEmptyAndNegativeOrOutOfRangeStoredIndicesAreIgnored)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102), Def(0x103), Def(kMissingId)});
    MemoryResFile file;
    file.Put(kObjt, 0, TypeIndexBlob({{.typeId = 0x101, .saveIndex = -4, .name = ""},
                                      {.typeId = 0x102, .saveIndex = 30000, .name = ""},
                                      {.typeId = 0x103, .saveIndex = 3, .name = ""}}));
    // Neither -4 nor 30000 gets a slot or stretches the table; it ends at index 3, the highest one
    // accepted, with zeros in the gaps.
    db->PrepareForModuleLoad(file);
    EXPECT_EQ(Type(0x101)->GetSaveIndex(), 0);
    EXPECT_EQ(Type(0x102)->GetSaveIndex(), 0);
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0, 0, 0, 0x103}));
    // 0x101 and 0x102 both have save index 0 now, yet a stored 0 resolves to neither of them.
    EXPECT_EQ(LoadRef({0, 0}, 97), Type(kMissingId)) << "index 0 is not an unused type";
}

TEST_F(DatabasePersistTest, AShortOrDamagedIndexKeepsTheWholeEntriesBeforeTheDamage)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    Bytes blob = TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .name = ""},
                                {.typeId = 0x102, .saveIndex = 2, .name = "long name"}});
    // 12 bytes of header, 18 for the first entry (16 of fixed fields, 2 of name), 26 for the
    // second (16 and 10) and 4 for the final zero word.
    ASSERT_EQ(blob.size(), 60u);
    // The cuts fall after the header, inside the first type id, one byte before the first entry's
    // end, exactly between the entries, inside the second name and inside the final word.
    for (size_t cut : {size_t(12), size_t(14), size_t(29), size_t(30), size_t(52), size_t(59)}) {
        MemoryResFile file;
        file.Put(kObjt, 0, Bytes(blob.begin(), blob.begin() + long(cut)));
        // Even the cut at 59, which leaves both entries whole, is reported as short, because the
        // terminating word is incomplete. Callers can thus get an error and usable indices
        // together.
        EXPECT_EQ(db->PrepareForModuleLoad(file), kReconErrorShort) << cut;
        // The first entry ends at byte 30 and the second at 56; only the final zero word follows.
        EXPECT_EQ(Type(0x101)->GetSaveIndex(), cut >= 30 ? 1 : 0) << cut;
        EXPECT_EQ(Type(0x102)->GetSaveIndex(), cut >= 56 ? 2 : 0) << cut;
    }
    MemoryResFile none;
    EXPECT_EQ(db->PrepareForModuleLoad(none), kResFileNoSuchResource);
    // The last cut had left two types in the table, so a missing resource still resets it to the
    // lone slot 0.
    EXPECT_EQ(db->GetSavedIndexTable(), (std::vector<u32>{0}));
}

TEST_F(DatabasePersistTest, TreeSourceReferencesNameTheOwningTypesIndexOrItsIdBeforeVersionFortySeven)
{
    ObjectDatabase* db = LoadWith({Def(0x101), Def(0x102)});
    // 0x102 is the only type in use, so it gets index 1 and the saved table has slots 0 and 1.
    db->AddTypeUse(Type(0x102));
    MemoryResFile file;
    db->SaveTypeIndex(file);
    TreeSource* source = Type(0x102)->GetTreeSource();
    ASSERT_NE(source, nullptr);
    TreeSource* unbound = new TreeSource();   // bound to no type
    // The test holds its own reference until the Release below, so streaming the source cannot end
    // its life.
    unbound->AddRef();
    Bytes saved(4, 0xEE);
    Recon out;
    out.Init(saved.data(), 4, Recon::kSave);
    db->StreamTreeSourceRef(source, out, 97);
    db->StreamTreeSourceRef(unbound, out, 97);
    // A bound source is written as its type's save index, 1; one without a type is written as -1.
    EXPECT_EQ(saved, (Bytes{1, 0, 0xFF, 0xFF}));
    unbound->Release();

    struct Case {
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
        // Starts from another type's source, which the load has to overwrite, with null too.
        // Indices 0 and 2 and the absent id 0x103 give null here, where a compact type reference
        // would give the placeholder.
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
    // A negative value and one that needs both bytes show that sign and high byte survive the
    // packing.
    values[0] = 7, values[1] = -300, values[2] = 20000;
    db->FindAttributeArray(0x102)->GetValues()[3] = 9;
    MemoryResFile file;
    ASSERT_EQ(db->SaveTypeAttributes(file), 0);
    // The arrays are stored under resource id 1, while the type index uses id 0.
    const ResourceBlob* blob = file.FindResource(kTatt, 1, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(ELE::Read32(blob->data + 4), 0u) << "version";
    EXPECT_EQ(blob->data[12], 1) << "the packed flag";
    EXPECT_LT(blob->size, 12u + 1 + 4 + 2 * (8 + 8) + 14) << "the rest is packed";

    // Zeroed so that the values found after loading can only have come from the file.
    for (s32 i = 0; i < 3; ++i)
        values[i] = 0;
    db->FindAttributeArray(0x102)->GetValues()[3] = 0;
    ASSERT_EQ(db->LoadTypeAttributes(file), 0);
    // The pointer is fetched again because a load may resize an array, after which the old one
    // must not be used.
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
    // The values 77 and 78 of the unknown 0x999 have to be skipped exactly, or the entry for 0x102
    // would be read from the wrong place.
    ASSERT_EQ(db->LoadTypeAttributes(stored), 0);
    ASSERT_EQ(db->FindAttributeArray(0x101)->GetCount(), 5);
    EXPECT_EQ(db->FindAttributeArray(0x101)->GetValues()[4], 5);
    // The type's own attribute count follows its array from 3 to 5; the two must agree.
    EXPECT_EQ(Type(0x101)->GetAttributeCount(), 5);
    const s16* second = db->FindAttributeArray(0x102)->GetValues();
    // A shorter stored array does not shrink the one in memory: it keeps 4 values, and the 9
    // loaded earlier into the last slot becomes 0.
    ASSERT_EQ(db->FindAttributeArray(0x102)->GetCount(), 4);
    EXPECT_EQ((std::vector<s16>{second[0], second[1], second[2], second[3]}), (std::vector<s16>{10, 11, 0, 0}));
}

TEST_F(DatabasePersistTest, StoredAttributeCountsAreCappedAndBoundedByTheBytesLeft)
{
    ObjectDatabase* db = LoadWith({Def(0x101, 4, {}, 2)});
    struct Case {
        const char* what;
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
        // Each payload promises more than it holds, so loading must stop at the end of the bytes.
        // The array for 0x101 has to survive that, with a count inside the limit.
        EXPECT_EQ(db->LoadTypeAttributes(file), kReconErrorShort) << c.what;
        const ObjectAttributeArray* array = db->FindAttributeArray(0x101);
        ASSERT_NE(array, nullptr) << c.what;
        EXPECT_LE(array->GetCount(), ObjectAttributeArray::kMaxValues) << c.what;
    }
    // A count above 31999 keeps the first 31999 values.
    LE big;
    // 32005 is 6 above the limit. Those 6 values are present in the stream, so the load succeeds
    // and merely drops them, unlike the short payloads above.
    big.u8v(0).u32v(1).u32v(0x101).u32v(32005);
    for (u32 i = 0; i < 32005; ++i)
        big.u16v(u16(i));
    MemoryResFile file;
    file.Put(kTatt, 1, recontest::ReconBlobBytes(kTatt, 0, big.bytes));
    EXPECT_EQ(db->LoadTypeAttributes(file), 0);
    ASSERT_EQ(db->FindAttributeArray(0x101)->GetCount(), 31999);
    // Value i is i, so the last one kept, at index 31998, is 31998, which still fits a signed
    // 16-bit value.
    EXPECT_EQ(db->FindAttributeArray(0x101)->GetValues()[31998], 31998);
}

} // namespace
