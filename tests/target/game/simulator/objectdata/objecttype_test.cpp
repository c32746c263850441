// Object types: the definition's values read through the type, group leads, names, function tables, attribute
// arrays, the loaded test and thumbnails.
#include <gtest/gtest.h>

#include "../../support/objectdata_test_support.h"
#include "foundation/fixedstring.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "simulator/core/nghresfile.h"
#include "stubs/types_services_stub.h"

using namespace objtest;

namespace {

// Keys into a definition's list of 16-bit halves. A negative value is written as its two's
// complement, so 0xFFFF reads back as -1 and 0xFFFB as -5.
constexpr u32 kGroupId = 20, kGroupPosition = 22, kInteractionTableId = 14;

// Builds a definition from sparse halves: a test lists the ones it needs, and the expectations
// below show an unlisted half reading as 0. The resource id is the low seven bits of the type id,
// so 0x102 gets 2 and 0x7FD96B54 gets 0x54. Ids that agree in those bits, such as 0x201 and 0x301,
// get the same resource id, so keep them apart within one source unless a test sets resourceId
// itself.
Definition Def(u32 typeId, std::vector<std::pair<u32, u16>> halves, bool graphics = false)
{
    Definition d;
    d.typeId = typeId;
    d.resourceId = s16(typeId & 0x7F);
    d.halves = std::move(halves);
    d.graphics = graphics;
    return d;
}

// Resets the state that outlives a single test: the installed type services, the recorded calls,
// the registry's relationships and refresh requests, and the neighbourhood file pointer.
class ObjectTypeTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // These records are static or global, so entries left by an earlier test would be counted
        // by the next one, for example where sRefreshed must be empty.
        gKinDataSet.calls.clear();
        GameRegistry::sRelationships.clear();
        GameRegistry::sRefreshed.clear();
    }
    void TearDown() override
    {
        ObjectDataFixture::TearDown();
        SetTypeServices(TypeServices());
        gNghResFile = nullptr;
    }
    // The tests dereference the result without a check, so an id passed here must belong to a
    // definition given to Load beforehand.
    ObjectType* Type(u32 id) { return gObjectDatabase->FindTypeById(id); }
};

TEST_F(ObjectTypeTest, AnInteractionTableIdOfMinusOneIsTheGroupLeadsOwnAndOtherNegativesAreZero)
{
    Kins kins;
    Source objects;
    // Position 0xFFFF, which is -1, marks the lead of a group. Group 7 has a lead with a table id
    // of its own, group 8 has a lead whose id is itself -1, and group 9 has no lead, so the three
    // ways a lookup through the lead can end are covered.
    objects.definitions = {
        Def(0x101, {{kGroupId, 7}, {kGroupPosition, 0xFFFF}, {kInteractionTableId, 12}}),   // lead of group 7
        Def(0x102, {{kGroupId, 7}, {kGroupPosition, 1}, {kInteractionTableId, 0xFFFF}}),
        Def(0x103, {{kGroupId, 9}, {kGroupPosition, 1}, {kInteractionTableId, 0xFFFF}}),    // group without lead
        Def(0x104, {{kInteractionTableId, 0xFFFB}}),                                         // -5
        Def(0x105, {{kInteractionTableId, 33}}),
        Def(0x106, {{kGroupId, 8}, {kGroupPosition, 0xFFFF}, {kInteractionTableId, 0xFFFF}}),
        Def(0x107, {{kGroupId, 8}, {kGroupPosition, 2}, {kInteractionTableId, 0xFFFF}}),
    };
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    person.definitions[0].kind = 2;
    kins.sources = {objects, person};
    Load(kins);

    // 0x102 holds -1 and takes 12 from its lead 0x101. 0x103 finds no lead and 0x107 finds a lead
    // that holds -1, so both stay at -1. 0x104 holds -5, which is not the marker for asking the
    // lead, and reads as 0.
    struct Case {
        u32 type;
        s16 id;
    } cases[] = {{0x102, 12}, {0x101, 12}, {0x103, -1}, {0x104, 0}, {0x105, 33}, {0x107, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.type)->GetInteractionTableId(), c.id) << std::hex << c.type;
    EXPECT_EQ(Type(0x102)->GetGroupLead(), Type(0x101));
    EXPECT_TRUE(Type(0x102)->IsGroupMember());
    EXPECT_FALSE(Type(0x101)->IsGroupMember()) << "the lead sits at position -1";
    EXPECT_FALSE(Type(0x105)->IsGroupMember()) << "group id 0";
    // Both types come from the first source, while the person's type comes from the second and so
    // counts as another file.
    EXPECT_TRUE(Type(0x101)->InSameFile(*Type(0x105)));
    EXPECT_FALSE(Type(0x101)->InSameFile(*Type(0x7FD96B54)));
}

TEST_F(ObjectTypeTest, CatalogueValuesAreSevenHalvesThenSevenBitsAndNothingBeyond)
{
    Kins kins;
    Source objects;
    // Value n from 0 to 6 is the half at 164 + 2n, so 170 is value 3 and 176 is value 6. Values 7
    // to 13 are the seven low bits of half 178: 0x0041 has bits 0 and 6 set, which makes values 7
    // and 13 one.
    objects.definitions = {Def(0x201, {{164, 11}, {170, 0xFFFE}, {176, 0x1234}, {178, 0x0041}})};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    const ObjectType* type = Type(0x201);
    // 0xFFFE comes back as -2 because the halves are signed. Value 1 belongs to half 166, which
    // the definition does not list. The numbers 14, -1 and 100 lie outside the range and must give
    // 0 rather than read a neighbouring half.
    struct Case {
        s32 n;
        s16 value;
    } cases[] = {{0, 11},  {3, -2}, {6, 0x1234}, {1, 0},  {7, 1},   {8, 0},
                 {12, 0},  {13, 1}, {14, 0},     {-1, 0}, {100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(type->GetFlag(c.n), c.value) << "value " << c.n;
}

TEST_F(ObjectTypeTest, NamesStartEmptyAndTheFileNameLosesItsDirectory)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x301, {})};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    ObjectType* type = Type(0x301);
    EXPECT_TRUE(type->GetNameString().IsEmpty());
    EXPECT_TRUE(type->GetAltNameString().IsEmpty());
    type->SetNameString(RefWString(u"Lamp"));
    type->SetAltNameString(RefWString(u"Lamps"));
    // Setting the name a second time must replace the first text and leave the alternative name as
    // it was, which shows that the two strings are stored apart.
    type->SetNameString(RefWString(u"Floor lamp"));
    EXPECT_TRUE(type->GetNameString() == u"Floor lamp");
    EXPECT_TRUE(type->GetAltNameString() == u"Lamps");

    // The FixedString writes into this caller-owned array, so the array has to outlive it.
    char buffer[kPathCapacity];
    FixedString base(buffer, kPathCapacity);
    type->GetFileBaseName(base);
    EXPECT_STREQ(base.CStr(), "src10") << "a name without directory stays whole";
}

TEST_F(ObjectTypeTest, TheFunctionTableIsTheSourcesRecordOrAFreshOne)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x401, {}), Def(0x402, {})};
    // Function records are matched by resource id and not by type id. The ids from Def would be 1
    // and 2; with 5 the first type has a record, and with 6 the second has none.
    objects.definitions[0].resourceId = 5;
    objects.definitions[1].resourceId = 6;
    objects.functions = {{5, {40, 41}}};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);

    // The first request makes the table and later ones return the same pointer, so a caller sees
    // one table per type instead of a new copy for each call.
    ObjectFunctionTable* found = Type(0x401)->GetFunctionTable();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Type(0x401)->GetFunctionTable(), found) << "made once";
    EXPECT_EQ(found->GetFirstTree(0), 40);
    EXPECT_EQ(found->GetFirstTree(1), 41);
    ObjectFunctionTable* fresh = Type(0x402)->GetFunctionTable();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetFirstTree(0), 271) << "no record with resource id 6: a fresh one";
    EXPECT_EQ(fresh->GetFirstTree(1), 391);
    // The tree source's checks are asked once and kept.
    EXPECT_EQ(Type(0x401)->GetTreeCheckA(), 0u);
    EXPECT_EQ(Type(0x401)->GetTreeCheckB(), 0u);
}

TEST_F(ObjectTypeTest, AttributesBelongToTheOwnerNamedByTheDefinitionOrToTheTypeItself)
{
    Kins kins;
    Source objects;
    // Halves 184 and 186 are the high and low parts of the owner's type id: 0x0000 and 0x0501 make
    // 0x00000501. Where both are 0, as in 0x501 and 0x503, the type owns its attributes itself.
    objects.definitions = {Def(0x501, {}), Def(0x502, {{184, 0}, {186, 0x0501}}), Def(0x503, {})};
    objects.definitions[0].attributes = 3;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    EXPECT_EQ(Type(0x501)->GetAttributeCount(), 3);
    EXPECT_EQ(Type(0x502)->GetAttributeCount(), 3) << "owner 0x501";
    // Equal pointers mean that 0x502 uses the owner's array and not a copy, so a write through
    // either type is seen by both.
    EXPECT_EQ(Type(0x502)->GetAttributes(), Type(0x501)->GetAttributes());
    EXPECT_NE(Type(0x501)->GetAttributes(), nullptr);
    EXPECT_EQ(Type(0x503)->GetAttributeCount(), 0);
    EXPECT_EQ(Type(0x503)->GetAttributes(), nullptr);
}

TEST_F(ObjectTypeTest, ATypeWithoutGraphicsIsLoadedOnlyWhenEveryGraphicsMemberOfItsGroupIs)
{
    Kins kins;
    Source objects;
    // The lead has no graphics of its own, while both members do. Its loaded state therefore has
    // to be worked out from 0x602 and 0x603.
    objects.definitions = {Def(0x601, {{kGroupId, 3}, {kGroupPosition, 0xFFFF}}),
                           Def(0x602, {{kGroupId, 3}, {kGroupPosition, 1}}, true),
                           Def(0x603, {{kGroupId, 3}, {kGroupPosition, 2}}, true)};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    EXPECT_FALSE(Type(0x601)->IsLoaded());
    EXPECT_FALSE(Type(0x602)->IsLoaded());
    // A type with graphics answers from its own load state. The lead must still say no after this
    // one, because one loaded member out of two is not enough.
    Type(0x602)->SetLoadState(1);
    EXPECT_TRUE(Type(0x602)->IsLoaded());
    EXPECT_FALSE(Type(0x601)->IsLoaded()) << "0x603 is not loaded yet";
    Type(0x603)->SetLoadState(1);
    EXPECT_TRUE(Type(0x601)->IsLoaded());
    EXPECT_TRUE(Type(0x7FD96B54)->IsLoaded()) << "no graphics anywhere in its group";
}

TEST_F(ObjectTypeTest, SettingTheTextureTheThumbnailShowsChangesNothing)
{
    Kins kins;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {person};
    kins.templatePerson = 0;
    Load(kins);
    ObjectType* type = Type(0x7FD96B54);
    // A new texture starts with one reference, held by the test. The counts below are that one
    // plus whatever the thumbnail holds.
    ERTexture* first = new ERTexture();
    ERTexture* second = new ERTexture();

    EXPECT_EQ(type->GetThumbnail(nullptr), 0) << "neither an NPC record nor a description";
    // With no thumbnail present, setting a texture makes the shader, and the shader takes its own
    // reference on the texture, hence the count of 2.
    type->SetThumbnailTexture(first);
    ERShader* thumbnail = type->PeekThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_NE(thumbnail->GetId(), 0u);
    EXPECT_EQ(thumbnail->GetStageTexture(0), first);
    EXPECT_EQ(first->GetRefCount(), 2u);

    type->SetThumbnailTexture(first);
    EXPECT_EQ(type->PeekThumbnail(), thumbnail);
    EXPECT_EQ(thumbnail->GetStageTexture(0), first);
    EXPECT_EQ(first->GetRefCount(), 2u) << "no second reference for the same texture";
    EXPECT_EQ(thumbnail->GetRefCount(), 1u);

    // Replacing the texture must give back the reference on the old one, so first drops from 2 to
    // 1. The shader object stays the same, so pointers to it that were handed out earlier now show
    // the new texture.
    type->SetThumbnailTexture(second);
    EXPECT_EQ(type->PeekThumbnail(), thumbnail) << "the thumbnail is kept, its texture replaced";
    EXPECT_EQ(thumbnail->GetStageTexture(0), second);
    EXPECT_EQ(first->GetRefCount(), 1u);

    ERShader* out = nullptr;
    // GetThumbnail adds a reference that the caller has to release, whereas PeekThumbnail adds
    // none. The count is therefore 2 here and was 1 after the peeks above.
    EXPECT_EQ(type->GetThumbnail(&out), 1);
    EXPECT_EQ(out, thumbnail);
    EXPECT_EQ(thumbnail->GetRefCount(), 2u);
    out->Release();
    // The caller's reference has already been released, so the type's is the last one. Dropping it
    // destroys the shader, which in turn releases second.
    type->ReleaseThumbnail();
    EXPECT_EQ(type->PeekThumbnail(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1u) << "the thumbnail went and gave its texture back";
    first->Release();
    second->Release();
}

TEST_F(ObjectTypeTest, AUserTypeWithoutARelationshipTakesItsThumbnailFromTheNeighbourhoodFileOrAsksForAPortrait)
{
    Kins kins;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {person};
    kins.templatePerson = 0;
    Load(kins);
    TypeServices services = GetTypeServices();
    u32 ids[] = {0x1111, 0x2222};
    // A lambda without captures cannot reach an automatic local, so the cursor into ids is static.
    // It hands out 0x1111 and then 0x2222, and a third user type would read past the array.
    static u32* next;
    next = ids;
    services.makeUniqueId = [] { return *next++; };
    SetTypeServices(services);
    // The services must be replaced before this call, since the new type takes its id from
    // makeUniqueId. The order of the two calls decides which type matches the picture stored under
    // 0x1111.
    ObjectType* pictured = gObjectDatabase->CreateUserType();
    ObjectType* unpictured = gObjectDatabase->CreateUserType();
    ASSERT_NE(pictured, nullptr);
    ASSERT_NE(unpictured, nullptr);

    // Slot 2 of the neighbourhood file holds the type's picture: a 'thmb' record of palette index 5 everywhere.
    NghResFile ngh;
    gNghResFile = &ngh;
    // Slot 1 belongs to a different type, so the picture is found only if the slots are searched
    // by type id.
    ngh.SetThumbnailTypeId(1, 0x9999);
    ngh.SetThumbnailTypeId(2, 0x1111);
    // A twelve-byte header ends in the type name with its bytes reversed, as a little-endian word.
    // The resize fills just the 2048 bytes it appends with 5 and leaves the header unchanged.
    Bytes thmb = {0, 0, 0, 0, 97, 0, 0, 0, 'b', 'm', 'h', 't'};
    thmb.resize(12 + 2048, 5);
    ResourceBlob* blob = NewResourceBlob(u32(thmb.size()));
    std::copy(thmb.begin(), thmb.end(), blob->data);
    char none[1];
    // The record's id is the slot number, 2, which ties the picture to the type id set for that
    // slot above.
    ASSERT_EQ(ngh.AddResource(blob, MakeResType("thmb"), 2, FixedString(none, 1), 0), kResFileOk);
    ERShader* out = nullptr;
    EXPECT_EQ(pictured->GetThumbnail(&out), 1);
    ASSERT_NE(out, nullptr);
    ERTexture* picture = out->GetStageTexture(0);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetPlatformTexture(), nullptr);
    EXPECT_EQ(picture->GetPlatformTexture()->ReadTexel(0, 31, 31), 5u);
    // The extra reference keeps the texture alive after the user types are removed, so that its
    // count can still be read at the end.
    picture->AddRef();
    out->Release();
    EXPECT_TRUE(GameRegistry::sRefreshed.empty());

    // No slot names 0x2222, so the call answers 0 and leaves a refresh request behind. The
    // pictured type left none.
    EXPECT_EQ(unpictured->GetThumbnail(&out), 0);
    ASSERT_EQ(GameRegistry::sRefreshed.size(), 1u);
    EXPECT_EQ(GameRegistry::sRefreshed[0], unpictured) << "a live person of the type is asked to draw one";
    // The portrait without a large image is the thumbnail.
    EXPECT_EQ(pictured->GetPortrait(&out), 1);
    EXPECT_EQ(out, pictured->PeekThumbnail());
    out->Release();
    // Removing the types releases their thumbnails and with them the texture, which leaves the
    // test's own reference.
    gObjectDatabase->RemoveUserTypes();
    EXPECT_EQ(picture->GetRefCount(), 1u);
    picture->Release();
}

// Writes the two image ids big-endian, the small one at bytes 4 to 7 and the large one at bytes 8
// to 11. For 0x5151 the four bytes are 00 00 51 51. The rest of the 24 bytes stay zero.
std::vector<u8> RelationshipRecord(u32 small, u32 large)
{
    std::vector<u8> r(24, 0);
    for (int i = 0; i < 4; ++i) {
        r[4 + i] = u8(small >> (24 - 8 * i));
        r[8 + i] = u8(large >> (24 - 8 * i));
    }
    return r;
}

TEST_F(ObjectTypeTest, AUserTypeWithARelationshipShowsTheShadersOfItsImages)
{
    Kins kins;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {person};
    kins.templatePerson = 0;
    Load(kins);
    gShaderSet.Init("shaders");
    ERShader* small = new ERShader();
    // The reference counts expected below show that putting the shader in the set adds no
    // reference of its own.
    gShaderSet.AddResource(small, 0x5151);
    TypeServices services = GetTypeServices();
    services.makeUniqueId = [] { return 0x3333u; };
    SetTypeServices(services);
    ObjectType* user = gObjectDatabase->CreateUserType();
    ASSERT_NE(user, nullptr);
    // Relationships are looked up by the user type's id, so the key must equal what makeUniqueId
    // returned.
    GameRegistry::sRelationships[0x3333] = RelationshipRecord(0x5151, 0x6262);

    ERShader* out = nullptr;
    EXPECT_EQ(user->GetThumbnail(&out), 1);
    EXPECT_EQ(out, small);
    EXPECT_EQ(small->GetRefCount(), 3u) << "the test's, the type's and the caller's";
    out->Release();
    EXPECT_TRUE(GameRegistry::sRefreshed.empty());
    // The large image is not in the set: still answered, with no shader.
    out = small;
    // Beforehand out was set to small, so finding null afterwards proves that the call wrote to
    // it.
    EXPECT_EQ(user->GetPortrait(&out), 1);
    EXPECT_EQ(out, nullptr);
    // An id of 0 means that there is no large image, and the small one stands in. That differs
    // from 0x6262 above, which is a real id whose shader is absent and gets no such fallback.
    GameRegistry::sRelationships[0x3333] = RelationshipRecord(0x5151, 0);
    EXPECT_EQ(user->GetPortrait(&out), 1);
    EXPECT_EQ(out, small) << "no large image: the small one";
    out->Release();
    gObjectDatabase->RemoveUserTypes();
    EXPECT_EQ(small->GetRefCount(), 1u) << "the type gave its reference back";
    small->Release();
}

// Needs no loaded database, because the ids are read straight from the registry's records. The
// second parameter asks for the large image: 0x10 gives 0xBB, 0x20 has none and falls back to
// 0xAA, and 0x30 has no record and gives 0.
TEST_F(ObjectTypeTest, RelationshipImageIdsPreferTheLargeImageOnlyWhenAskedAndPresent)
{
    const auto record = RelationshipRecord;
    GameRegistry::sRelationships[0x10] = record(0xAA, 0xBB);
    GameRegistry::sRelationships[0x20] = record(0xAA, 0);
    EXPECT_EQ(GetRelationshipImageId(0x10, 0), 0xAAu);
    EXPECT_EQ(GetRelationshipImageId(0x10, 1), 0xBBu);
    EXPECT_EQ(GetRelationshipImageId(0x20, 1), 0xAAu);
    EXPECT_EQ(GetRelationshipImageId(0x30, 0), 0u);
}

} // namespace
