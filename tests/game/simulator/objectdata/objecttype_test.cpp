// Object types: the definition's values read through the type, group leads, names, function tables, attribute
// arrays, the loaded test and thumbnails.
#include <gtest/gtest.h>

#include "../../support/interaction_builders.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/prepared_text.h"
#include "../../support/typeindex_builders.h"
#include "foundation/fixedstring.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "../../support/type_services_double.h"
#include "gx_texture_probe.h"
#include "resource_set_drain.h"

using namespace objtest;

namespace objecttype_test {

// Byte offsets of 16-bit values inside a definition, in the form Def takes them. A 32-bit value
// takes two such entries, high half first.
constexpr u32 kGroupId = 20, kGroupPosition = 22, kInteractionTableId = 14, kCatalogKey = 82;

EntrySpec Entry(s16 id)
{
    EntrySpec e;
    e.id = id;
    return e;
}

// The resource id is the low seven bits of the type id, so 0x401 gets 1 and 0x7FD96B54 gets 0x54.
// Ids that differ by a multiple of 0x80 share one; a case that looks something up by resource id
// sets its own afterwards.
Definition Def(u32 typeId, std::vector<std::pair<u32, u16>> halves, bool graphics = false)
{
    Definition d;
    d.typeId = typeId;
    d.resourceId = s16(typeId & 0x7F);
    d.halves = std::move(halves);
    d.graphics = graphics;
    return d;
}

class ObjectTypeTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // These containers are static and outlive a case, so without the clearing a refresh or
        // relationship from an earlier case would be counted in this one.
        RegistryTypeServices::sCharacterDataCalls.clear();
        RegistryTypeServices::sRelationships.clear();
        RegistryTypeServices::sRefreshed.clear();
    }
    void TearDown() override
    {
        ObjectDataFixture::TearDown();
        SetTypeServices(TypeServices());
        // A case may have pointed this at a file on its own stack. Clearing it here also covers a
        // case that left early through a failed ASSERT.
        gNghResFile = nullptr;
    }
    ObjectType* Type(u32 id) { return gObjectDatabase->FindTypeById(id); }
};

TEST_F(ObjectTypeTest, AnInteractionTableIdOfMinusOneIsTheGroupLeadsOwnAndOtherNegativesAreZero)
{
    Kins kins;
    Source objects;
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

    // 0x102 holds -1 and takes 12 from its lead 0x101. 0x107 also holds -1, but its lead 0x106
    // holds -1 itself, so -1 is the answer and the search goes no further. 0x104 holds 0xFFFB,
    // which is -5 as a signed half, and answers 0.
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
    EXPECT_TRUE(Type(0x101)->InSameFile(*Type(0x105)));
    EXPECT_FALSE(Type(0x101)->InSameFile(*Type(0x7FD96B54)));
}

// Value n from 0 to 6 is the half at 164 + 2n: value 3 lies at 170, where 0xFFFE reads as -2.
// Values 7 to 13 are bits 0 to 6 of the half at 178: 0x0041 has bits 0 and 6 set, so 7 and 13 are
// 1 while 8 and 12 are 0. Below 0 and from 14 on the answer is 0.
TEST_F(ObjectTypeTest, CatalogueValuesAreSevenHalvesThenSevenBitsAndNothingBeyond)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x201, {{164, 11}, {170, 0xFFFE}, {176, 0x1234}, {178, 0x0041}})};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    const ObjectType* type = Type(0x201);
    struct Case {
        s32 n;
        s16 value;
    } cases[] = {{0, 11},  {3, -2}, {6, 0x1234}, {1, 0},  {7, 1},   {8, 0},
                 {12, 0},  {13, 1}, {14, 0},     {-1, 0}, {100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(type->GetFlag(c.n), c.value) << "value " << c.n;
}

// The text getters go from the member to its lead and search the catalogue with the lead's key.
// Member 0x702 holds key 40 but shows record 12, and 0x705 shows question marks although its own
// key 12 has a record, because its lead asks for 99.
TEST_F(ObjectTypeTest, AGroupMemberShowsItsLeadsCatalogueTextsAndAnUnknownKeyShowsQuestionMarks)
{
    Kins kins;
    Source objects;
    objects.definitions = {
        Def(0x701, {{kGroupId, 7}, {kGroupPosition, 0xFFFF}, {kCatalogKey, 12}}),   // lead
        Def(0x702, {{kGroupId, 7}, {kGroupPosition, 1}, {kCatalogKey, 40}}),
        Def(0x703, {{kCatalogKey, 99}}),                                           // no record 99
        Def(0x704, {{kGroupId, 8}, {kGroupPosition, 0xFFFF}, {kCatalogKey, 99}}),
        Def(0x705, {{kGroupId, 8}, {kGroupPosition, 1}, {kCatalogKey, 12}}),
    };
    objects.extra = [](Area& image, u32 record) {
        AddCatalog(image, record, {{12, {u"Chair", u"Sit on it", u"Cheap"}}, {40, {u"Stool", u"Perch", u""}}});
    };
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);

    ObjectType* member = Type(0x702);
    EXPECT_EQ(Units(member->GetCatalogName()), u"Chair");
    EXPECT_EQ(Units(member->GetCatalogText()), u"Sit on it");
    EXPECT_EQ(Units(member->GetCatalogExtraText()), u"Cheap");
    EXPECT_EQ(Units(Type(0x701)->GetCatalogName()), u"Chair");
    // The member's own texts are made with its own key; the getters do not show them.
    ASSERT_NE(member->GetCatalogStrings(), nullptr);
    EXPECT_EQ(member->GetCatalogStrings(), member->GetCatalogStrings()) << "made once";
    EXPECT_EQ(Units(member->GetCatalogStrings()->GetName()), u"Stool");

    ObjectType* unknown = Type(0x703);
    for (const PreparedWideText& t : {unknown->GetCatalogName(), unknown->GetCatalogText(), unknown->GetCatalogExtraText()})
        EXPECT_EQ(Units(t), u"?");
    // A lead without a record shows "?" for all its members, whatever their own keys.
    EXPECT_EQ(Units(Type(0x705)->GetCatalogName()), u"?");
    EXPECT_EQ(Units(Type(0x705)->GetCatalogExtraText()), u"?");
    EXPECT_EQ(Units(Type(0x7FD96B54)->GetCatalogText()), u"?") << "a source without catalogue records";
}

// The id is settled first, with -1 going through the lead, and then looked up in the type's own
// source before the semi-global one. The type keeps one reference to what it finds, so later calls
// return the same view.
TEST_F(ObjectTypeTest, TheInteractionTableComesFromTheOwnSourceElseTheSemiGlobalOneAndIsKept)
{
    Kins kins;
    Source objects;
    objects.definitions = {
        Def(0x801, {{kGroupId, 7}, {kGroupPosition, 0xFFFF}, {kInteractionTableId, 3}}),
        Def(0x802, {{kGroupId, 7}, {kGroupPosition, 1}, {kInteractionTableId, 0xFFFF}}),
        Def(0x803, {{kInteractionTableId, 5}}),
        Def(0x804, {}),
        Def(0x805, {{kGroupId, 9}, {kGroupPosition, 1}, {kInteractionTableId, 0xFFFF}}),
        Def(0x806, {{kInteractionTableId, 8}}),
    };
    objects.semiGlobal = 1;
    // Table 3 exists in both sources, with two entries here and one in the shared source, so the
    // interaction count tells which was taken. The table numbered -1 is for the type whose group
    // has no lead.
    objects.extra = [](Area& image, u32 record) {
        AddInteractions(image, record, {{-1, 0, 0, {Entry(1)}}, {3, 0, 0, {Entry(10), Entry(20)}}});
    };
    Source shared;
    shared.definitions = {Def(0x901, {})};
    shared.extra = [](Area& image, u32 record) {
        AddInteractions(image, record, {{3, 0, 0, {Entry(30)}}, {5, 0, 0, {Entry(50), Entry(60), Entry(70)}}});
    };
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    // The numbers given to semiGlobal, global and templatePerson are positions in this list, and
    // so is the first part of the keys checked below: objects are 0, shared is 1, person is 2.
    kins.sources = {objects, shared, person};
    kins.global = 1;
    kins.templatePerson = 2;
    Load(kins);
    MotiveAdView* empty = MotiveAdView::SharedEmpty();
    // Taken before a table is asked for. Empty motives share this one object, so the rise in its
    // count shows how many views have been made.
    const u32 emptyBefore = empty->GetRefCount();

    InteractionTableView* own = Type(0x801)->GetInteractionTable();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKey(), (ResourceKey{0, 3})) << "the own source has table 3";
    EXPECT_EQ(own->CountInteractions(), 2u);
    EXPECT_EQ(own->GetRefCount(), 1u) << "the type's reference only: the factory's went";
    EXPECT_EQ(Type(0x801)->GetInteractionTable(), own) << "kept";
    EXPECT_EQ(empty->GetRefCount(), emptyBefore) << "a table of the own source makes its views when asked";

    InteractionTableView* lead = Type(0x802)->GetInteractionTable();
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->GetKey(), (ResourceKey{0, 3})) << "-1: the lead's id";
    EXPECT_NE(lead, own) << "each type holds a table of its own";

    InteractionTableView* shared5 = Type(0x803)->GetInteractionTable();
    ASSERT_NE(shared5, nullptr);
    EXPECT_EQ(shared5->GetKey(), (ResourceKey{1, 5})) << "not in the own source: the semi-global one";
    EXPECT_EQ(shared5->GetRefCount(), 1u);
    // Every view of a semi-global table is made at once: three interactions, sixteen empty motives each.
    EXPECT_EQ(empty->GetRefCount(), emptyBefore + 3 * 16);

    EXPECT_EQ(Type(0x804)->GetInteractionTable(), nullptr) << "id 0: no table";
    InteractionTableView* minusOne = Type(0x805)->GetInteractionTable();
    ASSERT_NE(minusOne, nullptr) << "-1 without a lead is looked for as table 0xFFFF";
    EXPECT_EQ(minusOne->GetTableId(), -1);
    EXPECT_EQ(Type(0x806)->GetInteractionTable(), nullptr) << "neither source has table 8";
    EXPECT_EQ(Type(0x806)->PeekInteractionTable(), nullptr);
}

// A view is made on the first request for its kind and kept, even when the source has no such
// table; then it reports not loaded and its entries read as 0. Kinds outside 129 to 132 give no
// view at all.
TEST_F(ObjectTypeTest, TableViewsOfKinds129To132AreMadeOnceFromTheOwnSource)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0xA01, {})};
    objects.extra = [](Area& image, u32 record) {
        // Kind 133 has a table in the source, so the null answer for it below comes from the range
        // of kinds and not from missing data.
        AddIdTables(image, record, {{129, {5u, 6u}}, {132, {std::nullopt, 8u}}, {133, {9u}}});
    };
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    ObjectType* type = Type(0xA01);

    TableView* first = type->GetTableView(129);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(type->GetTableView(129), first) << "made once";
    EXPECT_EQ(first->GetId(), 129);
    EXPECT_EQ(first->GetAt(1), 6u);
    ASSERT_NE(type->GetTableView(132), nullptr);
    EXPECT_EQ(type->GetTableView(132)->GetAt(1), 8u);
    TableView* absent = type->GetTableView(130);
    ASSERT_NE(absent, nullptr) << "made even where the source has no such table";
    EXPECT_FALSE(absent->IsLoaded());
    EXPECT_EQ(absent->GetAt(0), 0u);
    for (s32 kind : {128, 133, 0, -129})
        EXPECT_EQ(type->GetTableView(kind), nullptr) << kind;
    EXPECT_TRUE(Type(0x7FD96B54)->GetTableView(129) != nullptr);
    EXPECT_FALSE(Type(0x7FD96B54)->GetTableView(129)->IsLoaded()) << "another source's tables are not its";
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
    type->SetNameString(RefWString(u"Floor lamp"));
    EXPECT_TRUE(type->GetNameString() == u"Floor lamp");
    EXPECT_TRUE(type->GetAltNameString() == u"Lamps");

    char buffer[kPathCapacity];
    FixedString base(buffer, kPathCapacity);
    type->GetFileBaseName(base);
    EXPECT_STREQ(base.CStr(), "src10") << "a name without directory stays whole";
}

// The type asks its source for the record whose id equals the definition's resource id. If there
// is none it still returns a table, filled with a fresh record.
TEST_F(ObjectTypeTest, TheFunctionTableIsTheSourcesRecordOrAFreshOne)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x401, {}), Def(0x402, {})};
    // Def would have given 1 and 2. With 5 the first type meets the only record, and with 6 the
    // second one misses it.
    objects.definitions[0].resourceId = 5;
    objects.definitions[1].resourceId = 6;
    objects.functions = {{5, {40, 41}}};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);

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

// The halves at 184 and 186 join into the owner's type id: 0 and 0x0501 make 0x501. With no owner
// named the type answers with its own array, and with no attributes the count is 0 and the pointer
// null.
TEST_F(ObjectTypeTest, AttributesBelongToTheOwnerNamedByTheDefinitionOrToTheTypeItself)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x501, {}), Def(0x502, {{184, 0}, {186, 0x0501}}), Def(0x503, {})};
    objects.definitions[0].attributes = 3;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    EXPECT_EQ(Type(0x501)->GetAttributeCount(), 3);
    EXPECT_EQ(Type(0x502)->GetAttributeCount(), 3) << "owner 0x501";
    EXPECT_EQ(Type(0x502)->GetAttributes(), Type(0x501)->GetAttributes());
    EXPECT_NE(Type(0x501)->GetAttributes(), nullptr);
    EXPECT_EQ(Type(0x503)->GetAttributeCount(), 0);
    EXPECT_EQ(Type(0x503)->GetAttributes(), nullptr);
}

// A type with graphics goes by its own load state. One without looks at the members of its group
// that have graphics: if there are none the answer is yes, and a single unloaded one makes it no.
TEST_F(ObjectTypeTest, ATypeWithoutGraphicsIsLoadedOnlyWhenEveryGraphicsMemberOfItsGroupIs)
{
    Kins kins;
    Source objects;
    objects.definitions = {Def(0x601, {{kGroupId, 3}, {kGroupPosition, 0xFFFF}}),
                           Def(0x602, {{kGroupId, 3}, {kGroupPosition, 1}}, true),
                           Def(0x603, {{kGroupId, 3}, {kGroupPosition, 2}}, true)};
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {objects, person};
    Load(kins);
    EXPECT_FALSE(Type(0x601)->IsLoaded());
    EXPECT_FALSE(Type(0x602)->IsLoaded());
    Type(0x602)->SetLoadState(1);
    EXPECT_TRUE(Type(0x602)->IsLoaded());
    EXPECT_FALSE(Type(0x601)->IsLoaded()) << "0x603 is not loaded yet";
    Type(0x603)->SetLoadState(1);
    EXPECT_TRUE(Type(0x601)->IsLoaded());
    EXPECT_TRUE(Type(0x7FD96B54)->IsLoaded()) << "no graphics anywhere in its group";
}

// The thumbnail is a shader made when a texture is first set and kept from then on. Setting
// another texture swaps what its stage 0 holds, and the counts show that the shader returns its
// reference to the old one.
TEST_F(ObjectTypeTest, SettingTheTextureTheThumbnailShowsChangesNothing)
{
    Kins kins;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {person};
    kins.templatePerson = 0;
    Load(kins);
    ObjectType* type = Type(0x7FD96B54);
    // Both textures start with one reference, the test's own, given back in the last two lines. A
    // count of 2 therefore means the thumbnail holds the texture too.
    ERTexture* first = new ERTexture();
    ERTexture* second = new ERTexture();

    EXPECT_EQ(type->GetThumbnail(nullptr), 0) << "neither an NPC record nor a description";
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

    type->SetThumbnailTexture(second);
    EXPECT_EQ(type->PeekThumbnail(), thumbnail) << "the thumbnail is kept, its texture replaced";
    EXPECT_EQ(thumbnail->GetStageTexture(0), second);
    EXPECT_EQ(first->GetRefCount(), 1u);

    ERShader* out = nullptr;
    EXPECT_EQ(type->GetThumbnail(&out), 1);
    EXPECT_EQ(out, thumbnail);
    EXPECT_EQ(thumbnail->GetRefCount(), 2u);
    // The caller's reference has to go before ReleaseThumbnail. While it was held the shader would
    // live on and keep the second texture at a count of 2.
    out->Release();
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
    u32 ids[] = {0x1111, 0x2222, 0x3333};
    // The lambda has no captures and so reads its position from a static. The static keeps its
    // value between runs while the array does not, so it is set again each time.
    static u32* next;
    next = ids;
    services.makeUniqueId = [] { return *next++; };
    SetTypeServices(services);
    // Creation order hands out the ids: 0x1111, 0x2222, 0x3333. There are only three, so a fourth
    // user type would read past the array.
    ObjectType* pictured = gObjectDatabase->CreateUserType();
    ObjectType* unpictured = gObjectDatabase->CreateUserType();
    ObjectType* slotWithoutPicture = gObjectDatabase->CreateUserType();
    ASSERT_NE(pictured, nullptr);
    ASSERT_NE(unpictured, nullptr);
    ASSERT_NE(slotWithoutPicture, nullptr);

    // Slot 1 holds another person, slot 2 the pictured one with its 'thmb'; slot 3 names a type but has no
    // picture.
    NghResFile ngh;
    gNghResFile = &ngh;
    ngh.SetThumbnailTypeId(1, 0x9999);
    ngh.SetThumbnailTypeId(2, 0x1111);
    ngh.SetThumbnailTypeId(3, 0x3333);
    for (s16 slot : {s16(1), s16(2)}) {
        const std::vector<u8> bytes = recontest::PictureBlob([](u32 entry) { return u8(entry == 7 ? 255 : entry); });
        ResourceBlob* blob = NewResourceBlob(u32(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), blob->data);
        // Byte 12 is where the indices begin. Slot 1 gets 0xEE there and slot 2 keeps 0, so texel
        // 0 is enough to tell which slot was read.
        if (slot == 1)
            blob->data[12] = 0xEE;   // another picture: its first index byte differs
        char none[1];
        ASSERT_EQ(ngh.AddResource(blob, MakeResType("thmb"), slot, FixedString(none, 1), 0), kResFileOk);
    }
    ERShader* out = nullptr;
    EXPECT_EQ(pictured->GetThumbnail(&out), 1);
    ASSERT_NE(out, nullptr);
    ERTexture* picture = out->GetStageTexture(0);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetPlatformTexture(), nullptr);
    EXPECT_EQ(ProbeTexels(picture->GetPlatformTexture())[0], 0) << "slot 2's picture, not slot 1's";
    EXPECT_EQ(ProbeTexels(picture->GetPlatformTexture())[300], u8(300 % 251));
    // Holds the texture past the release of the shader, so that its count can be checked once the
    // user types are gone.
    picture->AddRef();
    out->Release();
    EXPECT_TRUE(RegistryTypeServices::sRefreshed.empty());

    EXPECT_EQ(unpictured->GetThumbnail(&out), 0);
    ASSERT_EQ(RegistryTypeServices::sRefreshed.size(), 1u);
    EXPECT_EQ(RegistryTypeServices::sRefreshed[0], unpictured) << "a live person of the type is asked to draw one";
    EXPECT_EQ(slotWithoutPicture->GetThumbnail(&out), 0);
    ASSERT_EQ(RegistryTypeServices::sRefreshed.size(), 2u);
    EXPECT_EQ(RegistryTypeServices::sRefreshed[1], slotWithoutPicture) << "a slot without its 'thmb' gives none";
    // Without a neighbourhood file no slot is found.
    gNghResFile = nullptr;
    // The same type is asked a second time and requests again: the earlier request does not
    // suppress a new one.
    EXPECT_EQ(Type(0x2222)->GetThumbnail(&out), 0);
    EXPECT_EQ(RegistryTypeServices::sRefreshed.size(), 3u);
    // The portrait without a large image is the thumbnail.
    EXPECT_EQ(pictured->GetPortrait(&out), 1);
    EXPECT_EQ(out, pictured->PeekThumbnail());
    out->Release();
    gObjectDatabase->RemoveUserTypes();
    EXPECT_EQ(picture->GetRefCount(), 1u);
    picture->Release();
}

// Builds a 24-byte record with the small image id in bytes 4 to 7 and the large one in bytes 8 to
// 11, high byte first: 0x5151 becomes 00 00 51 51. An id of 0 stands for no image.
std::vector<u8> RelationshipRecord(u32 small, u32 large)
{
    std::vector<u8> r(24, 0);
    for (int i = 0; i < 4; ++i) {
        r[4 + i] = u8(small >> (24 - 8 * i));
        r[8 + i] = u8(large >> (24 - 8 * i));
    }
    return r;
}

// The relationship is found under the user type's id, and its image ids name shaders in
// gShaderSet. No neighbourhood file is needed on this path and no refresh is requested.
TEST_F(ObjectTypeTest, AUserTypeWithARelationshipShowsTheShadersOfItsImages)
{
    Kins kins;
    Source person;
    person.definitions = {Def(0x7FD96B54, {})};
    kins.sources = {person};
    kins.templatePerson = 0;
    Load(kins);
    gShaderSet.Init("shaders");
    // The shaders set is the program's and keeps an unused shader in its table: the case takes its shader
    // out again, or the next one would find it under the same id.
    struct ShadersEmptied {
        // A destructor runs even when a failed ASSERT leaves the case early. On the normal path it
        // runs after the last Release, when the shader is unused but still in the table.
        ~ShadersEmptied() { DestroyTableResources(gShaderSet); }
    } emptied;
    DestroyTableResources(gShaderSet);
    ERShader* small = new ERShader();
    // Adding the shader to the set counts no reference, which is why the 3 below is made up of the
    // test, the type and the caller.
    gShaderSet.AddResource(small, 0x5151);
    TypeServices services = GetTypeServices();
    services.makeUniqueId = [] { return 0x3333u; };
    SetTypeServices(services);
    ObjectType* user = gObjectDatabase->CreateUserType();
    ASSERT_NE(user, nullptr);
    RegistryTypeServices::sRelationships[0x3333] = RelationshipRecord(0x5151, 0x6262);

    ERShader* out = nullptr;
    EXPECT_EQ(user->GetThumbnail(&out), 1);
    EXPECT_EQ(out, small);
    EXPECT_EQ(small->GetRefCount(), 3u) << "the test's, the type's and the caller's";
    out->Release();
    EXPECT_TRUE(RegistryTypeServices::sRefreshed.empty());
    // The large image is not in the set: still answered, with no shader.
    out = small;
    EXPECT_EQ(user->GetPortrait(&out), 1);
    EXPECT_EQ(out, nullptr);
    RegistryTypeServices::sRelationships[0x3333] = RelationshipRecord(0x5151, 0);
    EXPECT_EQ(user->GetPortrait(&out), 1);
    EXPECT_EQ(out, small) << "no large image: the small one";
    out->Release();
    gObjectDatabase->RemoveUserTypes();
    EXPECT_EQ(small->GetRefCount(), 1u) << "the type gave its reference back";
    small->Release();
}

// The second argument asks for the large image. 0x10 has both and answers 0xBB, 0x20 has no large
// one and falls back to 0xAA, and 0x30 has no record, which gives 0.
TEST_F(ObjectTypeTest, RelationshipImageIdsPreferTheLargeImageOnlyWhenAskedAndPresent)
{
    const auto record = RelationshipRecord;
    RegistryTypeServices::sRelationships[0x10] = record(0xAA, 0xBB);
    RegistryTypeServices::sRelationships[0x20] = record(0xAA, 0);
    EXPECT_EQ(GetRelationshipImageId(0x10, 0), 0xAAu);
    EXPECT_EQ(GetRelationshipImageId(0x10, 1), 0xBBu);
    EXPECT_EQ(GetRelationshipImageId(0x20, 1), 0xAAu);
    EXPECT_EQ(GetRelationshipImageId(0x30, 0), 0u);
}

} // namespace objecttype_test
