// The object database's types after load: user-defined types, deletion and its broadcasts, use counts and
// the graphics loads they drive, and the multi-tile group queries.
#include <gtest/gtest.h>

#include <vector>

#include "../../../support/heap_test_support.h"
#include "../../support/interaction_builders.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/prepared_text.h"
#include "base/e_endian.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"
#include "../../support/type_services_double.h"

using namespace objtest;

namespace typelifecycle_test {

// Places of 16-bit values in a definition, used as the first number of a halves pair. Group 0
// means no group. A position of 0xFFFF marks the group's lead; otherwise the high byte is x and
// the low byte y, so 0x0102 is x 1, y 2. A nonzero anchor mark makes that member the anchor.
constexpr u32 kGroupId = 20, kGroupPosition = 22, kGroupLevel = 112, kAnchorMark = 126;
// The type id of the template person, from which the database copies its user types. The sources
// built here define it for that reason.
constexpr u32 kPersonId = 0x7FD96B54;

// The resource id is the low seven bits of the type id, which keeps it small and positive: 0x802
// gives 2, and kPersonId, ending in 0x54, gives 84.
Definition Def(u32 typeId, std::vector<std::pair<u32, u16>> halves, bool graphics = false)
{
    Definition d;
    d.typeId = typeId;
    d.resourceId = s16(typeId & 0x7F);
    d.halves = std::move(halves);
    d.graphics = graphics;
    return d;
}

// Hears broadcasts from its construction on, so a test makes it after the setup whose messages it
// does not want. It answers 0, which leaves a message unhandled.
class Recorder : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        heard.push_back({message, argument});
        return 0;
    }
    // Pairs of message and argument in the order they arrived.
    std::vector<std::pair<u32, u32>> heard;
};

// The ids MakeUniqueId hands out in a test, in order; 0 once they run out.
std::vector<u32> gScriptedIds;
// Index of the next id to hand out, and so also the number of ids taken so far. It stops at the
// end of the list, since a call that finds the list used up answers 0 without moving it.
size_t           gScriptedNext = 0;

class TypeLifecycleTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        InstallTypeServiceStandIns();
        // The record of calls is static and would otherwise still hold those of the test before.
        RegistryTypeServices::sCharacterDataCalls.clear();
        gScriptedIds.clear();
        gScriptedNext = 0;
    }
    void TearDown() override
    {
        ObjectDataFixture::TearDown();
        SetTypeServices(TypeServices());
    }
    void ScriptIds(std::vector<u32> ids)
    {
        gScriptedIds = std::move(ids);
        gScriptedNext = 0;
        TypeServices services = GetTypeServices();
        services.makeUniqueId = [] { return gScriptedNext < gScriptedIds.size() ? gScriptedIds[gScriptedNext++] : 0u; };
        SetTypeServices(services);
    }
    // Source 0 the global file with the given objects, source 1 the template person (semi-global 0).
    ObjectDatabase* LoadWith(std::vector<Definition> objects)
    {
        Kins kins;
        Source global;
        global.definitions = std::move(objects);
        Source person;
        // The tests read these settings back from a user type: half 180 asks for four attributes,
        // kind 2 makes the type a person, and semiGlobal 0 names the global source, an index that
        // the copy reports as -1.
        person.definitions = {Def(kPersonId, {{180, 4}})};
        person.definitions[0].kind = 2;
        person.semiGlobal = 0;
        kins.sources = {global, person};
        return Load(kins);
    }
    // Looks the type up anew on each call and answers null once it is deleted, so prefer it to a
    // kept pointer after a deletion.
    ObjectType* Type(u32 id) { return gObjectDatabase->FindTypeById(id); }
};

TEST_F(TypeLifecycleTest, AUserDefinedTypeIsACopyOfTheTemplateUnderANewIdAndRefusesIdZeroAndIdsInUse)
{
    ObjectDatabase* db = LoadWith({Def(0x501, {})});
    const u32 before = db->GetTypeCount();
    // Id 0, an object's id and the template's own id are all refused, and a refused call must not
    // leave a half-made type in the table.
    EXPECT_EQ(db->CreateUserDefinedType(0, 5), nullptr);
    EXPECT_EQ(db->CreateUserDefinedType(0x501, 5), nullptr);
    EXPECT_EQ(db->CreateUserDefinedType(kPersonId, 5), nullptr);
    EXPECT_EQ(db->GetTypeCount(), before);

    ObjectType* user = db->CreateUserDefinedType(0xCAFE0001, 300);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(db->FindTypeById(0xCAFE0001), user);
    EXPECT_EQ(db->GetTypeCount(), before + 1);
    EXPECT_EQ(user->GetFlags(), 0x00800004u);
    EXPECT_EQ(user->GetTypeId(), 0xCAFE0001u);
    EXPECT_EQ(user->GetDefinition().Field16(Objd::kResourceId), 300);
    // The copy needs a record of its own, because the new type id and resource id are written into
    // it; with a shared record they would change the template too.
    EXPECT_TRUE(user->GetDefinition().OwnsRecord());
    EXPECT_NE(user->GetDefinition().GetRecord(), Type(kPersonId)->GetDefinition().GetRecord());
    EXPECT_TRUE(user->IsPerson()) << "the template's kind is copied";
    EXPECT_STREQ(user->GetName(), "UserDefined");
    EXPECT_STREQ(user->GetFileName(), "template_person");
    EXPECT_EQ(user->GetOwnIndex(), db->GetTemplatePersonIndex());
    EXPECT_EQ(user->GetSemiGlobalIndex(), -1) << "the template's semi-global file is index 0";
    // Ordinals count from 0 and the new type is added at the end, so its ordinal equals the number
    // of types there were before.
    EXPECT_EQ(user->GetOrdinal(), s32(before));
    ASSERT_NE(user->GetTreeSource(), nullptr);
    // The copy gets a tree source attached to itself and not the template's.
    EXPECT_EQ(user->GetTreeSource()->GetType(), user);
    EXPECT_EQ(user->GetAttributeCount(), 4) << "the template asks for four attributes";
    EXPECT_EQ(Type(kPersonId)->GetTypeId(), kPersonId) << "the template itself is unchanged";
}

TEST_F(TypeLifecycleTest, CreateUserTypeAsksForAnotherIdWhileTheIdIsZeroOrInUse)
{
    ObjectDatabase* db = LoadWith({Def(0x501, {})});
    // The first three are turned down: zero, an object's id and the template's id. The fourth is
    // accepted, which is why four ids have been taken afterwards.
    ScriptIds({0, 0x501, kPersonId, 0xBEEF});
    const s16 highest = db->GetHighestUserId();
    ObjectType* user = db->CreateUserType();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetTypeId(), 0xBEEFu);
    EXPECT_EQ(gScriptedNext, 4u);
    // The resource id is one above the highest user id, and that mark moves up along with it once
    // the type is made.
    EXPECT_EQ(user->GetDefinition().Field16(Objd::kResourceId), highest + 1);
    EXPECT_EQ(db->GetHighestUserId(), highest + 1);
    ASSERT_NE(user->GetDescription(), nullptr);
    // A type made this way has a description of its own, unlike one from CreateUserDefinedType.
    // RemoveUserTypes and FreeUnusedData tell user types apart by it.
    EXPECT_EQ(user->GetDescription(), user->GetOwnDescription());

    // Only ids in use: a few tries, then nothing, and the resource id is not used up.
    ScriptIds(std::vector<u32>(100, 0x501));
    EXPECT_EQ(db->CreateUserType(), nullptr);
    // The bounds show that it tries again and that it gives up, without fixing the exact number of
    // tries.
    EXPECT_GT(gScriptedNext, 1u);
    EXPECT_LT(gScriptedNext, 100u);
    EXPECT_EQ(db->GetHighestUserId(), highest + 1);

    // With no unique ids at all nothing is made either.
    SetTypeServices(TypeServices());
    EXPECT_EQ(db->CreateUserType(), nullptr);
}

TEST_F(TypeLifecycleTest, DeletingAPresentTypeBroadcasts255Then220AndAnAbsentOneNothing)
{
    ObjectDatabase* db = LoadWith({Def(0x501, {}), Def(0x601, {})});
    ObjectType* user = db->CreateUserDefinedType(0xD00D, 1);
    ASSERT_NE(user, nullptr);
    // A type the database has never held. Deleting it, or null, must change nothing and send
    // nothing.
    ObjectType stranger;
    Recorder recorder;
    EXPECT_EQ(db->DeleteType(&stranger), 0);
    EXPECT_EQ(db->DeleteType(nullptr), 0);
    EXPECT_TRUE(recorder.heard.empty());

    const u32 before = db->GetTypeCount();
    // DeleteType answers 0 here just as it does for an absent type, so success shows in the
    // broadcasts and the count. Message 255 carries the id of the deleted type; 220 follows with
    // argument 0.
    EXPECT_EQ(db->DeleteType(Type(0x501)), 0);
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0], std::make_pair(255u, 0x501u));
    EXPECT_EQ(recorder.heard[1], std::make_pair(220u, 0u));
    EXPECT_EQ(db->FindTypeById(0x501), nullptr);
    EXPECT_EQ(db->GetTypeCount(), before - 1);

    // Removing the user types takes only the types with a description, without broadcasts.
    ScriptIds({0xE001});
    ASSERT_NE(db->CreateUserType(), nullptr);
    // Forgets what was heard while the user type was made, so that anything in the list afterwards
    // comes from the removal.
    recorder.heard.clear();
    db->RemoveUserTypes();
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(db->FindTypeById(0xE001), nullptr);
    EXPECT_NE(db->FindTypeById(0xD00D), nullptr) << "made without a description";
    EXPECT_NE(db->FindTypeById(0x601), nullptr);
}

TEST_F(TypeLifecycleTest, DeletingAGroupLeadLeavesNoMemberPointingAtIt)
{
    ObjectDatabase* db = LoadWith({Def(0x701, {{kGroupId, 4}, {kGroupPosition, 0xFFFF}}),
                                   Def(0x702, {{kGroupId, 4}, {kGroupPosition, 0x0001}})});
    ObjectType* member = Type(0x702);
    // Asking for the lead before the deletion matters: if the member keeps the answer, the
    // deletion has to clear it, or the member would point at a destroyed type.
    ASSERT_EQ(member->GetGroupLead(), Type(0x701));
    db->DeleteType(Type(0x701));
    // A member without a lead answers itself, never null.
    EXPECT_EQ(member->GetGroupLead(), member) << "the group has no lead any more";
}

TEST_F(TypeLifecycleTest, TheLastUseUnloadsTheGraphicsAndTheNextUseRequestsThemAgain)
{
    ObjectDatabase* db = LoadWith({Def(0x801, {}, true), Def(0x802, {})});
    ObjectType* type = Type(0x801);
    // The first use takes the count from 0 to 1 and, as the type has graphics, asks for them once.
    db->AddTypeUse(type);
    ASSERT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 1u);
    EXPECT_TRUE(RegistryTypeServices::sCharacterDataCalls[0].request);
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls[0].type, type);
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls[0].flag, 1u);
    EXPECT_EQ(type->GetLoadQueued(), 1u);
    ASSERT_NE(type->GetOpenFile(), nullptr) << "the request opens the type's file";
    EXPECT_NE(type->GetFunctionTable(), nullptr);

    type->SetLoadState(1);   // the background load finished
    db->AddTypeUse(type);
    EXPECT_EQ(type->GetUseCount(), 2);
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 1u) << "loaded: nothing more to request";

    db->ReleaseTypeUse(type);
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 1u) << "still used";
    // The count falls from 1 to 0, and this is what triggers the unload: the load is withdrawn,
    // its queued mark cleared and the file closed.
    db->ReleaseTypeUse(type);
    EXPECT_EQ(type->GetUseCount(), 0);
    ASSERT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 2u);
    EXPECT_FALSE(RegistryTypeServices::sCharacterDataCalls[1].request) << "the queued load is withdrawn";
    EXPECT_EQ(type->GetLoadQueued(), 0u);
    EXPECT_EQ(type->GetOpenFile(), nullptr);

    // Since the unload reset the type, this use counts as a first one again. The record now reads
    // request, withdrawal, request.
    db->AddTypeUse(type);
    ASSERT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 3u);
    EXPECT_TRUE(RegistryTypeServices::sCharacterDataCalls[2].request);

    // A type without graphics is counted but never loaded.
    db->AddTypeUse(Type(0x802));
    EXPECT_EQ(Type(0x802)->GetUseCount(), 1);
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 3u);
}

TEST_F(TypeLifecycleTest, FreeUnusedDataUnloadsOnlyUnusedTypesWithoutADescription)
{
    ObjectDatabase* db = LoadWith({Def(0x901, {}, true), Def(0x902, {}, true)});
    ScriptIds({0xF001});
    ObjectType* user = db->CreateUserType();
    ASSERT_NE(user, nullptr);
    // Asking for a load does not count as a use. All three types now have a queued load and a use
    // count of 0, so what follows depends on the one use added below and on the description.
    for (ObjectType* type : {Type(0x901), Type(0x902), user})
        db->RequestTypeLoad(type, 0);
    db->AddTypeUse(Type(0x902));
    db->FreeUnusedData();
    EXPECT_EQ(Type(0x901)->GetLoadQueued(), 0u);
    EXPECT_EQ(Type(0x901)->GetOpenFile(), nullptr);
    EXPECT_EQ(Type(0x902)->GetLoadQueued(), 1u) << "in use";
    EXPECT_EQ(user->GetLoadQueued(), 1u) << "a user type keeps its graphics";
}

TEST_F(TypeLifecycleTest, LoadingAGroupAsksForEveryGraphicsMemberAndAnswersWhetherAllAreIn)
{
    // The lead 0xA01 has no graphics itself, so its group waits for 0xA02 and 0xA03 alone. 0xA04
    // has graphics but belongs to group 6 and must be left out.
    ObjectDatabase* db = LoadWith({Def(0xA01, {{kGroupId, 5}, {kGroupPosition, 0xFFFF}}),
                                   Def(0xA02, {{kGroupId, 5}, {kGroupPosition, 1}}, true),
                                   Def(0xA03, {{kGroupId, 5}, {kGroupPosition, 2}}, true),
                                   Def(0xA04, {{kGroupId, 6}, {kGroupPosition, 1}}, true)});
    // With no type there is nothing to wait for, which counts as loaded.
    EXPECT_EQ(db->LoadTypeGroup(nullptr, 0), 1);
    // The answer is 0 because this call has only queued the two loads. It turns to 1 when both
    // members are in; after the first one alone it is still 0.
    EXPECT_EQ(db->LoadTypeGroup(Type(0xA01), 0), 0);
    EXPECT_EQ(Type(0xA02)->GetLoadQueued(), 1u);
    EXPECT_EQ(Type(0xA03)->GetLoadQueued(), 1u);
    EXPECT_EQ(Type(0xA04)->GetLoadQueued(), 0u) << "another group";
    Type(0xA02)->SetLoadState(1);
    EXPECT_EQ(db->LoadTypeGroup(Type(0xA01), 0), 0);
    Type(0xA03)->SetLoadState(1);
    EXPECT_EQ(db->LoadTypeGroup(Type(0xA01), 0), 1);
    // Three calls for the group have made two requests, one for each member with graphics. The
    // count is read before the next line turns to another group.
    EXPECT_EQ(RegistryTypeServices::sCharacterDataCalls.size(), 2u) << "queued loads are not asked for again";
    EXPECT_EQ(db->LoadTypeGroup(Type(0xA04), 0), 0) << "its own graphics: whether it is loaded";
}

TEST_F(TypeLifecycleTest, LoadingAGroupOnAnEmptyTableAnswersOne)
{
    Kins kins;
    // Without the ResFile the database exists but holds no types, so the group search below runs
    // over an empty table.
    kins.withResFile = false;
    ObjectDatabase* db = Load(kins);
    ASSERT_EQ(db->GetTypeCount(), 0u);
    ObjectType loose;
    EXPECT_EQ(db->LoadTypeGroup(&loose, 1), 1);
    EXPECT_TRUE(RegistryTypeServices::sCharacterDataCalls.empty());
}

TEST_F(TypeLifecycleTest, GroupQueriesLookOnlyAtTheTypesOfTheSameSourceAndGroup)
{
    // Group 2 has a lead, a member at 0, 0 and two members at 1, 2 that differ in level. Group 3
    // has no lead but a marked member, also at 0, 0, which a search in group 2 must not find.
    // 0xB07 belongs to no group.
    ObjectDatabase* db = LoadWith({
        Def(0xB01, {{kGroupId, 2}, {kGroupPosition, 0xFFFF}}),
        Def(0xB02, {{kGroupId, 2}, {kGroupPosition, 0x0000}}),
        Def(0xB03, {{kGroupId, 2}, {kGroupPosition, 0x0102}, {kGroupLevel, 1}}),
        Def(0xB04, {{kGroupId, 2}, {kGroupPosition, 0x0102}}),
        Def(0xB05, {{kGroupId, 3}, {kGroupPosition, 0x0000}, {kAnchorMark, 1}}),
        Def(0xB06, {{kGroupId, 3}, {kGroupPosition, 0x0001}}),
        Def(0xB07, {}),
    });
    ObjectType* lead = Type(0xB01);
    // Position and level must both match: 1, 2 is 0x0102, which 0xB04 holds on level 0 and 0xB03
    // on level 1. For y the value 0x102 is cut to 2 and finds 0xB04 as well, while -2 becomes 0xFE
    // and finds nothing.
    struct Case {
        s32 x, y, level;
        u32 expected;   // 0: none
    } cases[] = {{1, 2, 0, 0xB04}, {1, 2, 1, 0xB03}, {0, 0, 0, 0xB02}, {-1, 2, 0, 0}, {1, -2, 0, 0},
                 {3, 3, 0, 0},     {1, 0x102, 0, 0xB04}};   // y keeps only its low byte
    for (const Case& c : cases) {
        ObjectType* found = db->FindGroupMemberAt(lead, c.x, c.y, c.level);
        EXPECT_EQ(found, c.expected ? Type(c.expected) : nullptr) << c.x << "," << c.y << " level " << c.level;
    }
    EXPECT_EQ(db->FindGroupMemberAt(Type(0xB07), 0, 0, 0), nullptr) << "group 0";

    EXPECT_EQ(db->GetGroupLead(Type(0xB03)), lead);
    EXPECT_EQ(db->GetGroupLead(Type(0xB07)), Type(0xB07)) << "group 0 leads itself";
    EXPECT_EQ(db->GetGroupLead(Type(0xB06)), Type(0xB06)) << "a group without a lead";
    EXPECT_EQ(db->FindGroupAnchor(Type(0xB06)), Type(0xB05)) << "the marked member";
    EXPECT_EQ(db->FindGroupAnchor(lead), Type(0xB02)) << "unmarked: the member at 0, 0 on level 0";
    EXPECT_EQ(db->FindGroupAnchor(Type(0xB07)), nullptr);

    std::vector<ObjectType*> members;
    // Members are numbered from 0 with the lead left out, and the first null ends the walk: 0xB02,
    // 0xB03 and 0xB04 make three.
    for (s32 n = 0; ObjectType* member = db->GetGroupMember(lead, n); ++n)
        members.push_back(member);
    EXPECT_EQ(members.size(), 3u) << "every member but the lead";
    for (ObjectType* member : members)
        EXPECT_NE(member, lead);
    EXPECT_EQ(db->GetGroupMember(Type(0xB07), 0), nullptr);
    EXPECT_EQ(db->GetGroupMember(lead, -1), nullptr);
}

TEST_F(TypeLifecycleTest, GroupsOfTheSameIdInAnotherSourceAreSeparate)
{
    Kins kins;
    Source a, b;
    a.definitions = {Def(0xC01, {{kGroupId, 9}, {kGroupPosition, 0xFFFF}}), Def(0xC02, {{kGroupId, 9}, {kGroupPosition, 1}})};
    // This source also defines the template person, since the test builds its sources without
    // LoadWith.
    b.definitions = {Def(kPersonId, {}), Def(0xC03, {{kGroupId, 9}, {kGroupPosition, 1}})};
    kins.sources = {a, b};
    ObjectDatabase* db = Load(kins);
    EXPECT_EQ(db->GetGroupLead(Type(0xC02)), Type(0xC01));
    // Group 9 has a lead in the first source, but a group is known by source and id together. In
    // its own source 0xC03 has no lead and so answers itself.
    EXPECT_EQ(db->GetGroupLead(Type(0xC03)), Type(0xC03));
}

} // namespace typelifecycle_test

namespace typelifecycle_test {

// A type's tables, as the release tests make them: interaction table 3, id tables 129 to 132, catalogue key 12.
void AddTypeTables(Area& image, u32 record)
{
    // Two entries give the interaction table two interactions, so that MakeTables makes more than
    // one view of it.
    EntrySpec a, b;
    a.id = 10;
    b.id = 20;
    AddInteractions(image, record, {{3, 0, 0, {a, b}}});
    // Each id table holds one value that tells it apart: 129 holds 1, 130 holds 2, 131 holds 3 and
    // 132 holds 4.
    AddIdTables(image, record, {{129, {1u}}, {130, {2u}}, {131, {3u}}, {132, {4u}}});
    AddCatalog(image, record, {{12, {u"Chair", u"Sit", u"Cheap"}}});
}

// Two more places for halves pairs. The values the definitions put there, 3 and 12, have to match
// the table id and the key that AddTypeTables writes, or the types would not find their tables.
constexpr u32 kTableId = 14, kCatalogKey = 82;

class TypeTablesTest : public TypeLifecycleTest {
protected:
    // Source 0 the global file with 0xD01 (graphics) and 0xD02, source 1 the template person; both sources
    // hold the tables, so that user types (of the template's source) find them too.
    ObjectDatabase* LoadTables()
    {
        Kins kins;
        Source global;
        global.definitions = {Def(0xD01, {{kTableId, 3}, {kCatalogKey, 12}}, true), Def(0xD02, {{kTableId, 3}})};
        global.extra = AddTypeTables;
        Source person;
        person.definitions = {Def(kPersonId, {{kTableId, 3}, {kCatalogKey, 12}})};
        person.definitions[0].kind = 2;
        person.extra = AddTypeTables;
        kins.sources = {global, person};
        ObjectDatabase* db = Load(kins);
        RegistryTypeServices::sCharacterDataCalls.reserve(64);   // the stand-in's record of calls grows outside the counts below
        return db;
    }
    // Every table the type can make, each view of the interaction table included.
    static void MakeTables(ObjectType* type)
    {
        // The assertions return from this helper alone; after a failure here the calling test goes
        // on.
        InteractionTableView* table = type->GetInteractionTable();
        ASSERT_NE(table, nullptr);
        for (s32 i = 0; i < s32(table->CountInteractions()); ++i)
            ASSERT_NE(table->GetInteraction(i), nullptr);
        for (s32 kind = 129; kind <= 132; ++kind)
            ASSERT_NE(type->GetTableView(kind), nullptr);
        ASSERT_NE(type->GetCatalogStrings(), nullptr);
        ASSERT_NE(type->GetFunctionTable(), nullptr);
    }
    // Blocks in use on the main heap (the framework's own blocks come from it too, so only around calls).
    static u32 BlocksInUse()
    {
        // Done before each count, so that two counts compare the heap in the same condition.
        EHeap::GetMainHeap()->Consolidate();
        return heaptest::TakeCensus(EHeap::GetMainHeap()).inUse;
    }
};

TEST_F(TypeTablesTest, UnloadingTheGraphicsGivesBackTheInteractionTableAndTheCatalogueTextsButKeepsTheViews)
{
    ObjectDatabase* db = LoadTables();
    ObjectType* type = Type(0xD01);
    db->AddTypeUse(type);
    InteractionTableView* table = type->GetInteractionTable();
    ASSERT_NE(table, nullptr);
    // This reference keeps the table alive through the unload. Without it the count could not be
    // read afterwards, because the table would be gone; the function table is held for the same
    // reason.
    table->AddRef();
    ObjectFunctionTable* functions = type->GetFunctionTable();
    functions->AddRef();
    TableView* view = type->GetTableView(130);
    db->ReleaseTypeUse(type);
    EXPECT_EQ(table->GetRefCount(), 1u) << "only the test's reference is left";
    EXPECT_EQ(functions->GetRefCount(), 1u);
    // Peek answers what the type holds now and loads nothing, whereas GetInteractionTable below
    // loads the table again. The order of these two checks therefore matters.
    EXPECT_EQ(type->PeekInteractionTable(), nullptr);
    EXPECT_EQ(type->GetTableView(130), view) << "the views stay";
    EXPECT_NE(type->GetInteractionTable(), nullptr) << "asked again, the table is loaded again";
    table->Release();
    functions->Release();

    db->AddTypeUse(type);
    type->ReleaseInteractionTable();   // the one loaded again above
    // With the interaction table and the views gone, the count that follows is a baseline without
    // them, and what MakeTables adds has to disappear again.
    type->ReleaseTableViews();
    const u32 before = BlocksInUse();
    MakeTables(type);
    // The views outlast the unload, as checked above, so they are released by hand; otherwise
    // their blocks would remain in the final count.
    type->ReleaseTableViews();
    db->ReleaseTypeUse(type);
    EXPECT_EQ(BlocksInUse(), before) << "the interaction table, its views, the texts and the function table went";
}

TEST_F(TypeTablesTest, ReleasingTheTypeResourcesGivesBackViewsInteractionAndFunctionTablesButNotTheTexts)
{
    ObjectDatabase* db = LoadTables();
    ObjectType* type = Type(0xD02);
    // Fetched before the baseline because the texts outlive the release: their blocks are then
    // part of both counts.
    CatalogText* texts = type->GetCatalogStrings();
    const u32 before = BlocksInUse();
    MakeTables(type);
    InteractionTableView* table = type->GetInteractionTable();
    ObjectFunctionTable* functions = type->GetFunctionTable();
    // Counted so that the test can show that MakeTables did take blocks; the equal counts at the
    // end would otherwise prove little.
    const u32 made = BlocksInUse();
    table->AddRef();
    functions->AddRef();
    db->ReleaseTypeResources();
    EXPECT_EQ(table->GetRefCount(), 1u);
    EXPECT_EQ(functions->GetRefCount(), 1u);
    EXPECT_EQ(type->PeekInteractionTable(), nullptr);
    EXPECT_EQ(type->GetCatalogStrings(), texts) << "the texts stay";
    // The test's references are the last ones, so the tables go here, and the final count has to
    // come after both releases.
    table->Release();
    functions->Release();
    EXPECT_GT(made, before);
    EXPECT_EQ(BlocksInUse(), before);
}

TEST_F(TypeTablesTest, ReleasingTheTypeTablesGivesBackTheViewsOnly)
{
    ObjectDatabase* db = LoadTables();
    ObjectType* type = Type(0xD02);
    // Made before the baseline, since ReleaseTypeTables leaves the interaction table with the
    // type.
    InteractionTableView* table = type->GetInteractionTable();
    ASSERT_NE(table, nullptr);
    const u32 before = BlocksInUse();
    for (ObjectType* t : {type, Type(0xD01), Type(kPersonId)})
        for (s32 kind = 129; kind <= 132; ++kind)
            ASSERT_NE(t->GetTableView(kind), nullptr);
    // Three types with four id tables each make 12 views, and a view takes one block.
    EXPECT_EQ(BlocksInUse(), before + 12);
    db->ReleaseTypeTables();
    EXPECT_EQ(BlocksInUse(), before) << "twelve views, all gone";
    EXPECT_EQ(type->PeekInteractionTable(), table);
    EXPECT_EQ(type->GetTableView(131)->GetAt(0), 3u) << "a view asked for again is made again";
}

TEST_F(TypeTablesTest, DestroyingATypeGivesBackEveryTableItMade)
{
    ObjectDatabase* db = LoadTables();
    // Taken before the user type exists, so the final count covers the type itself as well as its
    // tables.
    const u32 before = BlocksInUse();
    ObjectType* user = db->CreateUserDefinedType(0xCAFE, 7);
    ASSERT_NE(user, nullptr);
    MakeTables(user);
    // The copied definition still carries catalogue key 12, whose first text is the name.
    EXPECT_EQ(Units(user->GetCatalogName()), u"Chair");
    InteractionTableView* table = user->GetInteractionTable();
    table->AddRef();
    // The user pointer is dead after this call; only the table, kept by the test's reference, may
    // still be used.
    db->DeleteType(user);
    EXPECT_EQ(table->GetRefCount(), 1u);
    table->Release();
    EXPECT_EQ(BlocksInUse(), before) << "the type and everything it held";

    // Unload destroys every type the same way.
    InteractionTableView* loaded = Type(0xD01)->GetInteractionTable();
    ASSERT_NE(loaded, nullptr);
    // As above, the extra reference lets the count be read after the type is destroyed: 1 means
    // that the type gave its own back.
    loaded->AddRef();
    db->Unload();
    EXPECT_EQ(loaded->GetRefCount(), 1u);
    loaded->Release();
}

} // namespace typelifecycle_test
