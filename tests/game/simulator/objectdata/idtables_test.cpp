// Id tables: table views over a source's directory, the animation id lookups by table kind and by person
// category, references through frame arguments, catalogue texts, tree references and wall edge patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/fake_person.h"
#include "../../support/interaction_builders.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/prepared_text.h"
#include "base/e_endian.h"
#include "simulator/objectdata/dialogicontable.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objecttype.h"

using namespace objtest;

namespace idtables_test {

// Item i of a table is id * 10 + i unless named absent.
IdTableSpec Table(s16 id, u32 count, std::vector<u32> absent = {})
{
    // Item values name their own origin: Table(128, 4, {2}) holds 1280, 1281, nothing and 1283, so
    // 1283 can come from nowhere but table 128, item 3.
    IdTableSpec spec{id, {}};
    for (u32 i = 0; i < count; ++i) {
        bool gone = false;
        for (u32 a : absent)
            gone = gone || a == i;
        spec.items.push_back(gone ? std::nullopt : std::optional<u32>(u32(id) * 10 + i));
    }
    return spec;
}

// The gaps steer the tests: item 2 is missing from both 152 and 179, which pushes a lookup on to
// table 150, and item 1 is missing from 156 for a miss in the middle of a table.
std::vector<IdTableSpec> GlobalTables()
{
    return {Table(128, 4, {2}), Table(130, 4), Table(150, 4), Table(151, 1), Table(152, 4, {2}), Table(153, 4),
            Table(154, 4), Table(155, 4), Table(156, 8, {1}), Table(157, 1), Table(158, 4), Table(159, 4),
            Table(160, 4), Table(179, 4, {1, 2}), Table(180, 4), Table(181, 4)};
}

// Source 1 is the global source with the animation tables (position 0 never is); source 2 a type's source
// with its own tables and catalogue records.
Kins WithIdTables()
{
    // The global source sits at position 1 behind one without tables, so code that takes position
    // 0 for the global source finds nothing.
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    global.extra = [](Area& image, u32 record) { AddIdTables(image, record, GlobalTables()); };
    Source own;
    own.definitions = {{0x7FD96B54, 128, 2}};
    own.extra = [](Area& image, u32 record) {
        // Table 131 exists but has no items, which is a different case from a table that is
        // missing.
        AddIdTables(image, record, {Table(129, 3, {0}), {131, {}}});
        AddCatalog(image, record, {{-4, {u"Minus", u"", u"x"}}, {12, {u"Chair", u"Sit on it", u"Cheap"}}});
    };
    Source first;
    first.definitions = {{0x22220006, 2, 4}};
    kins.sources = {first, global, own};
    kins.global = 1;
    kins.templatePerson = 2;
    return kins;
}

// One recorded call of the lookup error report. The table's name is copied into a string, so tests
// compare its text and not a pointer.
struct Report {
    WorldObjectImpl* object;
    std::string      table;
    s32              index;
};
// The report is a plain function pointer and cannot carry a test's state, so the calls are
// collected here. SetUp empties the list.
std::vector<Report> gReports;

void RecordReport(WorldObjectImpl* object, const char* table, s32 index) { gReports.push_back({object, table, index}); }


// Stands for a simulation object: the lookups only pass it on.
WorldObjectImpl* AnObject()
{
    // A static gives the same address on every call, so a report can be compared with AnObject()
    // later.
    static int object;
    return reinterpret_cast<WorldObjectImpl*>(&object);
}

// The animation tables and their report and query functions are static and outlive a test.
// TearDown therefore shuts the tables down and removes the functions before the database fixture
// is taken apart.
class IdTablesTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        gReports.clear();
        AnimationIdTable::SetLookupErrorReport(&RecordReport);
    }
    void TearDown() override
    {
        AnimationIdTable::Shutdown();
        AnimationIdTable::SetLookupErrorReport(nullptr);
        AnimationIdTable::SetTypeTableQuery(nullptr);
        AnimationIdTable::SetActorLookupErrorReport(nullptr);
        ObjectDataFixture::TearDown();
    }
};

// Load answers 0 on success and -1 on failure. Reading is bounded: a null item, an index equal to
// the count and a negative index give the value 0 and no record, so a caller cannot tell them
// apart by the value.
TEST_F(IdTablesTest, ATableViewReadsItemsInsideItsTableOnly)
{
    Load(WithIdTables());
    TableView* view = TableView::Create();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsLoaded());
    EXPECT_EQ(view->GetId(), 0);
    EXPECT_EQ(view->Count(), 0u);
    EXPECT_EQ(view->GetAt(0), 0u);

    EXPECT_EQ(view->Load(1, 128), 0);
    EXPECT_EQ(view->GetId(), 128);
    EXPECT_EQ(view->Count(), 4u);
    EXPECT_EQ(view->GetAt(0), 1280u);
    EXPECT_EQ(view->GetAt(3), 1283u);
    EXPECT_EQ(view->GetAt(2), 0u) << "a null item";
    EXPECT_EQ(view->GetAt(4), 0u) << "an index equal to the count";
    EXPECT_EQ(view->GetAt(-1), 0u);
    EXPECT_EQ(view->Reserved(), 0);
    // The items themselves, whose first word is the value.
    ASSERT_NE(view->GetRecordAt(3), nullptr);
    // The item is stored big-endian, so its first word is read with the matching helper.
    EXPECT_EQ(EBE::Read32(view->GetRecordAt(3)), 1283u);
    for (s32 index : {2, 4, -1})
        EXPECT_EQ(view->GetRecordAt(index), nullptr) << index;

    EXPECT_EQ(view->Load(1, 129), -1) << "the global source has no table 129";
    EXPECT_EQ(view->Load(7, 128), -1) << "no source 7";
    EXPECT_EQ(view->Load(-1, 128), -1);
    EXPECT_EQ(view->GetId(), 128) << "a failed load keeps the view";
    // An empty table loads successfully and then has nothing to read, unlike the missing table 129
    // above.
    EXPECT_EQ(view->Load(2, 131), 0);
    EXPECT_EQ(view->Count(), 0u) << "a table without items";
    EXPECT_EQ(view->GetAt(0), 0u);
    for (s16 id : {150, 181, 156})
        EXPECT_EQ(view->Load(1, id), 0) << id;
    // The loop ended on table 156, which has eight items, so index 7 is its last: 1560 + 7.
    EXPECT_EQ(view->GetAt(7), 1567u);
    TableView::Destroy(view);
    TableView::Destroy(nullptr);
}

// A named lookup answers 1 with the item's value, or -1 with 0 and a report. Without an object
// there is no failure to blame on anyone: the answer stays 1, the value is 0 and nothing is
// reported, so such a caller has to check the value.
TEST_F(IdTablesTest, NamedLookupsReportAMissOnTheObjectOnly)
{
    Load(WithIdTables());
    u32 out = 99;
    // Loading the database has already started the tables, so they are shut down first to see a
    // lookup without them. That miss is reported too.
    AnimationIdTable::Shutdown();
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 1, &out), -1) << "without the tables every lookup misses";
    EXPECT_EQ(out, 0u);
    AnimationIdTable::Init();
    ASSERT_NE(AnimationIdTable::Instance(), nullptr);
    ASSERT_EQ(gReports.size(), 1u);
    gReports.clear();

    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 1, &out), 1);
    EXPECT_EQ(out, 1281u);
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 2, &out), -1) << "a null item";
    EXPECT_EQ(out, 0u);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].object, AnObject());
    EXPECT_EQ(gReports[0].table, "glob");
    EXPECT_EQ(gReports[0].index, 2);
    out = 99;
    EXPECT_EQ(AnimationIdTable::FindGlob(nullptr, 2, &out), 1) << "without an object a miss is no failure";
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(gReports.size(), 1u) << "nothing reported without an object";

    EXPECT_EQ(AnimationIdTable::FindPers(AnObject(), 3, &out), 1);
    EXPECT_EQ(out, 1303u);
    EXPECT_EQ(AnimationIdTable::FindMisc(AnObject(), 5, &out), 1);
    EXPECT_EQ(out, 1565u);
    // Indices come from tree operands: outside the table they miss like a null item.
    EXPECT_EQ(AnimationIdTable::FindMisc(AnObject(), 8, &out), -1);
    EXPECT_EQ(AnimationIdTable::FindPers(AnObject(), -3, &out), -1);
    // The largest positive index checks that the bound holds for operands far outside the table,
    // not just one past its end.
    EXPECT_EQ(AnimationIdTable::FindMisc(AnObject(), 0x7FFFFFFF, &out), -1);
    // The four are the earlier miss of \"glob\" 2 and the three out-of-range ones: \"misc\" 8,
    // \"pers\" -3 and \"misc\" with the largest index.
    ASSERT_EQ(gReports.size(), 4u);
    EXPECT_EQ(gReports[1].table, "misc");
    EXPECT_EQ(gReports[1].index, 8);
    EXPECT_EQ(gReports[2].table, "pers");
    EXPECT_EQ(gReports[2].index, -3);

    AnimationIdTable::SetLookupErrorReport(nullptr);
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 2, &out), -1) << "a miss fails without a report too";

    AnimationIdTable::Shutdown();
    EXPECT_EQ(AnimationIdTable::Instance(), nullptr);
    EXPECT_EQ(AnimationIdTable::FindGlob(nullptr, 1, &out), 1);
    EXPECT_EQ(out, 0u) << "after Shutdown no table answers";
}

// The category and field 64 choose a first table, the second bit chooses between the tables of a
// pair, and table 150 is the last resort. A missing item counts as 0 and sends the lookup on to
// the next table.
TEST_F(IdTablesTest, PersonLookupsFollowTheCategoryTablesThenFallBack)
{
    Load(WithIdTables());
    AnimationIdTable::Init();
    struct Case {
        s32 category;
        // Chooses between tables 152 and 153, and with field 64 set between 158 and 159.
        u32 secondBit;
        s16 field64;
        s32 index;
        u32 expected;
        const char* why;
    };
    // Take category 2 with field 64 at index 1: table 158 has 1581, but category 2's own table 179
    // replaces it with its missing item, 0. The lookup then falls to table 152 and gives 1521. At
    // index 2 table 152 is empty as well, so the value is 1502 from table 150.
    const Case cases[] = {
        {1, 0, 0, 1, 1521, "152 by the second bit"},
        {1, 1, 0, 1, 1531, "153 by the second bit"},
        {1, 0, 1, 1, 1601, "field 64 and category 1: 160"},
        {3, 1, 1, 1, 1801, "category 3's table 180 replaces 159"},
        {3, 0, 1, 0, 1800, "category 3 at index 0"},
        {2, 0, 1, 1, 1521, "179 has 0: the 158 value is dropped, then 152"},
        {2, 0, 0, 2, 1502, "179 and 152 have 0: then 150"},
        {2, 1, 0, 2, 1532, "179 has 0, 153 has a value"},
        {4, 0, 0, 3, 1813, "category 4: 181"},
        {1, 1, 1, 3, 1603, "category 1 with field 64 ignores the second bit"},
        {5, 1, 1, 1, 1591, "another category with field 64: 159 by the second bit"},
        {1, 0, 0, 4, 0, "past every table"},
        {1, 0, 0, -1, 0, "a negative index"},
    };
    InstallFakePersonQueries();
    for (const Case& c : cases) {
        FakePerson person;
        person.category = c.category;
        person.secondBit = c.secondBit != 0;
        person.field64 = c.field64;
        u32 out = 99;
        // The answer is 1 even when no table has a value, so a miss shows only as 0 in out.
        EXPECT_EQ(AnimationIdTable::FindForPerson(person.AsPerson(), c.index, &out), 1) << c.why;
        EXPECT_EQ(out, c.expected) << c.why;
    }
    u32 out = 99;
    // No person is treated like a miss and still answers 1.
    EXPECT_EQ(AnimationIdTable::FindForPerson(nullptr, 1, &out), 1);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(gReports.empty()) << "the person lookups never report";
}

// What the query below answers, set by the test. It is a global because the query is a plain
// function pointer.
TableView* gTypeTableView = nullptr;
// Remembers which table number was last asked for, so the test can check that kind 0 asks for 129.
s32        gTypeTableKind = 0;

TableView* TypeTable(WorldObjectImpl*, s32 kind)
{
    gTypeTableKind = kind;
    return gTypeTableView;
}

// A reference is a value, a kind and flags. Kinds 1, 2 and 3 name the glob, pers and misc tables,
// kind 0 the table of the object's type. Flag 4 turns the value into the number of a frame
// argument, whose content is then the index.
TEST_F(IdTablesTest, ReferencesReadTheirValueOrAFrameArgumentAndLookInTheirKindsTable)
{
    Load(WithIdTables());
    AnimationIdTable::Init();
    const s16 frame[] = {7, 0, 5};   // the calling frame's arguments
    u32 out = 99;
    // {value 2, kind 3 "misc", flags 4}: the value is argument 2 of the frame, 5, looked up in table 156.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {2, 3, 4}, &out), 1);
    EXPECT_EQ(out, 1565u);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {2, 3, 0}, &out), 1) << "without the flag";
    EXPECT_EQ(out, 1562u);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {0, 1, 4}, &out), 1);
    EXPECT_EQ(out, 0u) << "argument 0 is 7, past \"glob\": 0, answered 1 without an object";
    // Kind 2 is the pers table, so item 3 of table 130 is expected: 1303.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {3, 2, 0}, &out), 1);
    EXPECT_EQ(out, 1303u);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {1, 3, 4}, &out), 1);
    EXPECT_EQ(out, 1560u) << "argument 1 is 0";
    // An argument number the frame does not have reads 0, as does any argument without a frame.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {3, 3, 4}, &out), 1);
    EXPECT_EQ(out, 1560u);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {-1, 3, 4}, &out), 1);
    EXPECT_EQ(out, 1560u);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), nullptr, 0, {2, 3, 4}, &out), 1);
    EXPECT_EQ(out, 1560u);
    // Item 1 of table 156 is one of the gaps, and the lookup still answers 1.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {1, 3, 0}, &out), 1) << "a miss of misc";
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(gReports.empty()) << "references look up without the object";
    out = 99;
    // An unknown kind behaves like a miss, with 0 written over the 99.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {1, 9, 0}, &out), 1) << "an unknown kind";
    EXPECT_EQ(out, 0u);

    // Kind 0: the object's type's first table, 129, through what the objects answer.
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {1, 0, 0}, &out), -1) << "no type table";
    TableView* own = TableView::Create();
    ASSERT_EQ(own->Load(2, 129), 0);
    gTypeTableView = own;
    AnimationIdTable::SetTypeTableQuery(&TypeTable);
    EXPECT_EQ(AnimationIdTable::FindByReference(AnObject(), frame, 3, {1, 0, 0}, &out), 1);
    EXPECT_EQ(out, 1291u);
    EXPECT_EQ(gTypeTableKind, 129);
    EXPECT_EQ(AnimationIdTable::FindInTypeTable(AnObject(), 0, &out), -1) << "a null item";
    EXPECT_EQ(AnimationIdTable::FindInTypeTable(nullptr, 1, &out), -1) << "no object, no type";
    EXPECT_TRUE(gReports.empty()) << "the type table never reports";
    // The global still points to the view, so it is cleared before the view is destroyed.
    gTypeTableView = nullptr;
    TableView::Destroy(own);
}

// The tables follow the database's life: Init starts them, Unload drops them, and a second Init on
// the same database starts them again. After Unload a lookup must miss and not read tables of a
// source that is gone.
TEST_F(IdTablesTest, InitialisingTheDatabaseStartsTheAnimationTablesAndUnloadingDropsThem)
{
    EXPECT_EQ(AnimationIdTable::Instance(), nullptr);
    ObjectDatabase* db = Load(WithIdTables());
    ASSERT_NE(AnimationIdTable::Instance(), nullptr);
    // Loaded from the global source (position 1), not from position 0.
    const TableView* glob = AnimationIdTable::Instance()->GetTable(128);
    ASSERT_NE(glob, nullptr);
    EXPECT_EQ(glob->GetId(), 128);
    for (s16 id : AnimationIdTable::kTableIds)
        EXPECT_TRUE(AnimationIdTable::Instance()->GetTable(id)->IsLoaded()) << id;
    u32 out = 0;
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 3, &out), 1);
    EXPECT_EQ(out, 1283u);

    db->Unload();
    EXPECT_EQ(AnimationIdTable::Instance(), nullptr);
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 3, &out), -1) << "no tables after Unload";
    EXPECT_EQ(out, 0u);
    db->Init("./", 1);
    ASSERT_NE(AnimationIdTable::Instance(), nullptr) << "a later Init starts them again";
    EXPECT_EQ(AnimationIdTable::FindGlob(AnObject(), 3, &out), 1);
    EXPECT_EQ(out, 1283u);
}

// A type whose source holds its four tables: item i of table t is t * 10 + i; table 132 has no item 2 and
// every table lacks item 0.
Kins WithTypeTables()
{
    // The new function replaces the one set by WithIdTables, so source 2 loses its catalogue
    // records and its empty table 131 here.
    Kins kins = WithIdTables();
    kins.sources[2].extra = [](Area& image, u32 record) {
        AddIdTables(image, record, {Table(129, 3, {0}), Table(130, 3, {0}), Table(131, 3, {0}), Table(132, 3, {0, 2})});
    };
    return kins;
}

ObjectType* gActorTestType = nullptr;

TableView* TypeTableOfTestType(WorldObjectImpl*, s32 kind)
{
    // Answers like the game's objects would, but from one type chosen by the test; without a type
    // it answers no table.
    return gActorTestType ? gActorTestType->GetTableView(kind) : nullptr;
}

// One recorded miss of the object and actor lookup. It has its own report, which gives the table
// by number and the actor as well.
struct ActorReport {
    WorldObjectImpl* object;
    const Person*    actor;
    s32              table;
    s32              index;
};
std::vector<ActorReport> gActorReports;

void RecordActorReport(WorldObjectImpl* object, const Person* actor, s32 table, s32 index)
{
    gActorReports.push_back({object, actor, table, index});
}

// Two questions pick the table: is the actor category 1, and is the person of its current action?
// Both yes gives 130, the actor alone 132, the action's person alone 131, neither 129. The person
// counts only when the caller asks for it, the action is about this object and its icon object is
// a person; otherwise the actor's category decides alone, with 130 or 129.
TEST_F(IdTablesTest, TheObjectAndActorLookupPicksTheTypeTableByTheCategoriesOfTheActorAndItsActionsPerson)
{
    ObjectDatabase* db = Load(WithTypeTables());
    gActorTestType = db->FindTypeById(0x7FD96B54);
    ASSERT_NE(gActorTestType, nullptr);
    AnimationIdTable::SetTypeTableQuery(&TypeTableOfTestType);
    AnimationIdTable::SetActorLookupErrorReport(&RecordActorReport);
    gActorReports.clear();
    // A second static has an address different from AnObject(), which makes it another object for
    // the lookup.
    static int otherObject;
    WorldObjectImpl* elsewhere = reinterpret_cast<WorldObjectImpl*>(&otherObject);

    InstallFakePersonQueries();
    FakePerson first, third;
    first.category = 1;
    third.category = 3;
    struct Case {
        s32              actorCategory;
        u32              useTarget;
        WorldObjectImpl* target;
        // In these cases 2 stands for an icon object that is a person and 4 for one that is not.
        s16              iconKind;
        const FakePerson* iconPerson;
        u32              expected;
        const char*      why;
    };
    const Case cases[] = {
        {1, 0, nullptr, 0, nullptr, 1301, "a category-1 actor alone: 130"},
        {2, 0, nullptr, 0, nullptr, 1291, "another actor alone: 129"},
        {1, 1, AnObject(), 2, &third, 1321, "the action's person is not category 1: 132"},
        {2, 1, AnObject(), 2, &first, 1311, "only the action's person is category 1: 131"},
        {1, 1, AnObject(), 2, &first, 1301, "both: 130"},
        {2, 0, AnObject(), 2, &first, 1291, "the action's person counts only when asked"},
        {2, 1, elsewhere, 2, &first, 1291, "the action is about another object"},
        {2, 1, AnObject(), 4, &first, 1291, "the icon object is not a person"},
        {1, 1, AnObject(), 2, nullptr, 1301, "a person without a person facet: as the actor"},
        {4, 1, nullptr, 2, &first, 1291, "no current action"},
    };
    for (const Case& c : cases) {
        FakePerson actor;
        actor.category = c.actorCategory;
        actor.SetCurrentAction(c.target, c.iconKind, c.iconPerson);
        // Index 1 is used throughout because all four tables have it, so the value shows the
        // chosen table: 1321 is table 132.
        u32 out = 99;
        EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(AnObject(), actor.AsPerson(), 1, c.useTarget, &out), 1) << c.why;
        EXPECT_EQ(out, c.expected) << c.why;
    }
    EXPECT_TRUE(gActorReports.empty());

    // A miss reports the object, the actor, the chosen table and the index, and fails.
    FakePerson actor;
    actor.category = 1;
    // An actor of category 1 with an action's person of category 3 leads to table 132, whose item
    // 2 is missing. The second call does not ask for the person and so uses table 130, where index
    // 7 is past the end.
    actor.SetCurrentAction(AnObject(), 2, &third);
    u32 out = 99;
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(AnObject(), actor.AsPerson(), 2, 1, &out), -1) << "table 132 lacks item 2";
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(AnObject(), actor.AsPerson(), 7, 0, &out), -1) << "past table 130";
    ASSERT_EQ(gActorReports.size(), 2u);
    EXPECT_EQ(gActorReports[0].object, AnObject());
    EXPECT_EQ(gActorReports[0].actor, actor.AsPerson());
    EXPECT_EQ(gActorReports[0].table, 132);
    EXPECT_EQ(gActorReports[0].index, 2);
    EXPECT_EQ(gActorReports[1].table, 130);
    EXPECT_EQ(gActorReports[1].index, 7);
    EXPECT_TRUE(gReports.empty()) << "not the named tables' report";

    AnimationIdTable::SetActorLookupErrorReport(nullptr);
    // Item 0 is missing from every type table, so this misses whichever table is chosen.
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(AnObject(), actor.AsPerson(), 0, 0, &out), -1) << "unreported, still -1";
    gActorTestType = nullptr;
}

// Before a successful load the three texts show a question mark. A failed load changes nothing, so
// the object keeps either the question marks or the texts of the last record found.
TEST_F(IdTablesTest, CatalogTextsAreFoundByKeyAndShowQuestionMarksOtherwise)
{
    ObjectDatabase* db = Load(WithIdTables());
    ObjectType* type = db->FindTypeById(0x7FD96B54);
    ObjectType* global = db->FindTypeById(0x11110005);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(global, nullptr);

    CatalogText* text = new CatalogText();
    for (const PreparedWideText& t : {text->GetName(), text->GetText(), text->GetExtraText()})
        EXPECT_EQ(Units(t), u"?");
    EXPECT_EQ(text->Load(type, 13, 0), -1) << "no record 13";
    EXPECT_EQ(text->Load(global, 12, 0), -1) << "the global source has no catalogue records";
    EXPECT_EQ(text->Load(nullptr, 12, 0), -1);
    for (const PreparedWideText& t : {text->GetName(), text->GetText(), text->GetExtraText()})
        EXPECT_EQ(Units(t), u"?");

    EXPECT_EQ(text->Load(type, 12, 1), 0);
    EXPECT_EQ(Units(text->GetName()), u"Chair");
    EXPECT_EQ(Units(text->GetText()), u"Sit on it");
    EXPECT_EQ(Units(text->GetExtraText()), u"Cheap");
    // Record 5 does not exist, and the texts of record 12 stay in place.
    EXPECT_EQ(text->Load(type, 5, 0), -1);
    EXPECT_EQ(Units(text->GetName()), u"Chair") << "a miss keeps the texts";
    EXPECT_EQ(text->Load(type, -4, 0), 0) << "keys compare as signed numbers";
    EXPECT_EQ(Units(text->GetName()), u"Minus");
    // An empty text in the catalogue is a real text of length 0; it is neither null nor replaced
    // by a question mark.
    EXPECT_FALSE(text->GetText().IsNull());
    EXPECT_EQ(text->GetText().length, 0u);
    CatalogText::Destroy(text);
    CatalogText::Destroy(nullptr);
}

// The scope picks a base, 4096, 8192 or 256 for scopes 0, 1 and 2, and the offset is added to it.
// The other scopes tried answer 0.
TEST(TreeReferenceTest, ScopesGiveTheirBaseAndInvalidScopesAnswerZero)
{
    struct Case {
        u32 scope, offset, index;
        s32 answer;
        s16 tree;
    };
    const Case cases[] = {{0, 0, 0, 1, 4096}, {0, 63, 127, 1, 4159}, {1, 5, 9, 1, 8197},
                          {2, 1, 5, 1, 257},  {2, 0, 0, 1, 256},     {3, 1, 5, 0, -1},
                          {5, 0, 0, 0, -1},   {7, 1, 5, 0, -1}};
    for (const Case& c : cases) {
        // The scope takes the top 3 bits, the offset the next 6 and the index the low 7. Scope 1,
        // offset 5, index 9 packs to 8192 + 640 + 9 = 8841 and decodes to tree 8192 + 5 = 8197.
        // Offset 63 and index 127 are the largest that fit.
        const u16 reference = u16((c.scope << 13) | (c.offset << 7) | c.index);
        // Both start at -1 and must still hold it after an invalid scope.
        s16 tree = -1;
        s32 index = -1;
        EXPECT_EQ(DecodeTreeReference(reference, &tree, &index), c.answer) << reference;
        EXPECT_EQ(tree, c.tree) << reference;
        EXPECT_EQ(index, c.answer ? s32(c.index) : -1) << reference;
    }
}

// The range runs from below zero to well past 23, so negative numbers and the neighbours of the
// five patterns are tried as well.
TEST(EdgePatternTest, OnlyTheFiveSpecialPatternsAnswerOne)
{
    for (s32 pattern = -2; pattern < 40; ++pattern) {
        const bool special = pattern == 3 || pattern == 5 || pattern == 6 || pattern == 15 || pattern == 23;
        EXPECT_EQ(IsSpecialEdgePattern(pattern), special ? 1u : 0u) << pattern;
    }
}

TEST(DialogIconTableTest, KeepsItsTypeAndItsOperationsDoNothing)
{
    int placeholder;
    // Just an address to store: there is no ObjectType behind it, so the table must keep the
    // pointer without reading through it.
    ObjectType* type = reinterpret_cast<ObjectType*>(&placeholder);
    DialogIconTableBase* table = new DialogIconTable(type);
    table->Reset();
    table->Prepare(4);
    table->Refresh();
    EXPECT_EQ(table->GetIcon(1), 0);
    EXPECT_EQ(table->CountIcons(), 0);
    EXPECT_EQ(table->FindIcon(2), 0);
    EXPECT_EQ(static_cast<DialogIconTable*>(table)->GetType(), type);
    // Deleting through the base pointer relies on the base class having a virtual destructor.
    delete table;
}

} // namespace idtables_test
