// The handheld's relationships application: the list built from the people the selected person knows (family
// 19 left out), colour codes, pages of six, selecting an entry (its value, description and big picture),
// a person without relationships, player 1's names, and the heaps around its life.
#include "pda/relationships/reltarget.h"

#include <map>
#include <string>
#include <vector>

#include "../pda_screen_answers.h"
#include "../../registry/registry_fixture.h"
#include "../../support/recording_object.h"
#include "../../support/type_record.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "material/e_rtexture.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace reltarget_test {

using namespace registrytest;

// Runs the relationships screen over a small world built in memory: an object database, a
// neighbourhood, one registry table and a viewer who is the selected person. People are added with
// the viewer's value towards them before the screen opens, because the screen takes its list from
// that world. Tests then set movie variables and look for the outcome in four places: the screen's
// answers, its entries, the texts in the UI database and the picture ids in the shader registry.
constexpr u32 kViewer = 0x7000;
constexpr u32 kSpecial = 0x7001;   // a person of the "RelationshipTable"
constexpr u32 kDefault = RELTarget::kDefaultPicture;

// Gives person types a character description, which the people the viewer knows must have.
class Described : public DescriptionSource {
public:
    // The pointer leads to 512 zeroed bytes, not to a constructed description. It serves where a
    // person only needs a description that is not null; any field read through it would be zero.
    KinDescription* GetDescription() override { return reinterpret_cast<KinDescription*>(&storage); }
    u64 storage[64] = {};
};

// The record is found by the person id at offset 0. Offset 4 holds the icon for the list cell,
// offset 8 the big picture and offset 12 the description text.
const std::vector<Element> kTables = {
    Element{"RelationshipTable", 24,
            {{"", {Word(0, kSpecial), Word(4, 0xAAAA), Word(8, 0xBBBB), TextAt(12, u"The town's mayor")}}}},
};

class RelationshipsTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText(kTables);
        UIDB::Create();
        // The globals point at members of the fixture. They are set before any screen is opened
        // and cleared again in TearDown, since the next test has a database and a neighbourhood of
        // its own.
        gObjectDatabase = &database;
        gNeighborhood = &neighborhood;
        viewer = AddPerson(kViewer, u"Vera", u"Viewer");
        viewerObject = std::make_unique<recording::RecordingObject>(database.FindTypeById(kViewer), nullptr);
    }
    void TearDown() override
    {
        // The screen goes before the things it reads, and the selections are cleared before the
        // viewer's object is destroyed, so the registry is not left with a pointer to a dead
        // object.
        screen.reset();
        gGameRegistry->SetPlayerSelection(0, nullptr);
        gGameRegistry->SetPlayerSelection(1, nullptr);
        viewerObject.reset();
        // The member described is destroyed before database, so its types must let go of the
        // description source while both still exist.
        for (u32 id : ids)
            database.FindTypeById(id)->SetDescriptionSource(nullptr);
        gNeighborhood = nullptr;
        gObjectDatabase = nullptr;
        UIDB::Destroy();
        PDAApplication::SetCurrent(2, 0);
        RegistryFixture::TearDown();
    }
    // Builds a person type and its neighbour. AddType is handed a bare pointer to the record, so
    // the bytes are kept in records, and the id is noted so that TearDown can detach the
    // description.
    Neighbor* AddPerson(u32 id, const char16_t* first, const char16_t* last)
    {
        records.push_back(std::make_unique<std::vector<u8>>(objmtest::TypeSpec{.typeId = id, .kind = 2}.Record()));
        database.AddType(records.back()->data(), "person", "file", nullptr, 1, nullptr);
        ObjectType* type = database.FindTypeById(id);
        type->SetNameString(RefWString(first));
        type->SetAltNameString(RefWString(last));
        type->SetDescriptionSource(&described);
        ids.push_back(id);
        return neighborhood.AddNeighborForType(type);
    }
    // A person the viewer knows, with the viewer's relationship value towards them.
    Neighbor* AddKnown(u32 id, s32 value, const char16_t* first = u"First", const char16_t* last = u"Last")
    {
        Neighbor* known = AddPerson(id, first, last);
        // Family 5 is simply not the left-out number 19; the test of that rule makes one person a
        // member of family 19 afterwards.
        known->SetPersonData(Neighbor::kFieldFamily, 5);
        // The relationship goes one way: only the viewer's table is written, under the neighbour's
        // id and not the person's type id.
        viewer->GetRelationshipTable().Set(u32(known->GetId()), 0, value);
        return known;
    }
    RELTarget& Open(s32 player = 0)
    {
        // The selection has to be in place before the screen is built, because the selected person
        // decides whose relationships are listed.
        gGameRegistry->SetPlayerSelection(player, viewerObject.get());
        // The old screen is destroyed first. Assigning over it would run its destructor after the
        // new constructor, and its clean-up could then remove picture names the new screen had
        // just registered.
        screen.reset();
        screen = std::make_unique<RELTarget>(player);
        return *screen;
    }
    std::string Ask(const char* name) { return pdatest::Ask(*screen, name); }
    std::u16string Text(const char* name) { return pdatest::Text(*screen, name); }
    static std::u16string Value(const char* name) { return pdatest::DatabaseText(name); }
    static u32 Picture(const char* shape) { return UIShaderRegistry::Get()->GetShaderId(shape); }

    ObjectDatabase                              database;
    Neighborhood                                neighborhood;
    Described                                   described;
    std::vector<std::unique_ptr<std::vector<u8>>> records;
    std::vector<u32>                            ids;
    Neighbor*                                   viewer = nullptr;
    std::unique_ptr<recording::RecordingObject> viewerObject;
    std::unique_ptr<RELTarget>                  screen;
};

TEST_F(RelationshipsTest, ColourCodesSplitAt33AndMinus34)
{
    // The values sit on both sides of each limit: 34 is the lowest with code 0, 33 the highest and
    // -34 the lowest with code 1, and -35 the first with code 2.
    struct Case { s32 value, code; } cases[] = {{50, 0}, {34, 0}, {33, 1}, {0, 1}, {-34, 1}, {-35, 2}, {-90, 2}};
    for (const Case& c : cases) {
        RELTarget::Entry entry;
        entry.value = c.value;
        EXPECT_EQ(RELTarget::ColourCode(&entry), c.code) << c.value;
    }
    EXPECT_EQ(RELTarget::ColourCode(nullptr), 1) << "a missing entry";
}

TEST_F(RelationshipsTest, TheListHoldsTheKnownPeopleButFamily19AndAnswersTheirCells)
{
    AddKnown(0x7100, 50, u"Ann", u"Able");
    AddKnown(0x7101, -90);
    AddKnown(0x7102, -34);
    AddKnown(0x7103, 20);   // a member of family 19
    // Four people are known, but 0x7103 belongs to the family numbered 19, so three entries are
    // expected.
    Family* left = neighborhood.CreateFamily();
    left->SetNumber(RELTarget::kLeftOutFamily);
    left->AddMember(0x7103);
    neighborhood.SortFamilies();

    Open();
    EXPECT_EQ(Ask("0REL_exists"), "loaded");
    EXPECT_EQ(Ask("0REL_num_items"), "3");
    // Without live people the neighbours' order is the collection's own; the cells follow the list's order.
    const std::map<s32, std::string> codes = {{50, "0"}, {-34, "1"}, {-90, "2"}};
    for (s32 k = 0; k < 3; ++k) {
        const RELTarget::Entry* entry = screen->GetEntry(k);
        ASSERT_NE(entry, nullptr);
        // Checked before the lookup below, because at() throws for a value that is not in the map,
        // such as the 20 of the person left out.
        ASSERT_EQ(codes.count(entry->value), 1u) << entry->value;
        const std::string cell = std::to_string(k);
        EXPECT_EQ(Ask(("0REL_item_color_" + cell).c_str()), codes.at(entry->value)) << k;
        const std::string number = std::to_string(entry->value);
        EXPECT_EQ(Value(("Item_Count0" + cell).c_str()), std::u16string(number.begin(), number.end())) << k;
    }
    EXPECT_EQ(Ask("0REL_item_color_3"), "1") << "no entry";
    EXPECT_EQ(Ask("0REL_item_face_2"), "6");
    EXPECT_EQ(Ask("0REL_item_ctrl_0"), "0");
    // The order of the list is not fixed, so Ann's position is looked up by her person id before
    // she is made the current item.
    s32 ann = 0;
    while (screen->GetEntry(ann)->personId != 0x7100)
        ++ann;
    screen->SetVariable("0REL_current_item", std::to_string(ann).c_str());
    EXPECT_EQ(Text("0REL_first_name"), u"Ann");
    EXPECT_EQ(Text("0REL_last_name"), u"Able");
    EXPECT_EQ(PDAApplication::GetCurrent(0), RELTarget::kApplicationId);
}

TEST_F(RelationshipsTest, ThePageAfterTheFirstFillsItsCellsAndLeavesTheRestAsTheyWere)
{
    // Ten people at six to a page fill page 0 and leave four for page 1. The values 90, 80 and so
    // on down to 0 all differ, so a value tells which entry a cell shows.
    for (u32 i = 0; i < 10; ++i)
        AddKnown(0x7200 + i, 90 - 10 * s32(i));   // sorted by value: entry i has 90 - 10 i
    Open();
    ASSERT_EQ(Ask("0REL_num_items"), "10");
    auto text = [](s32 value) {
        const std::string number = std::to_string(value);
        return std::u16string(number.begin(), number.end());
    };
    // Expected values are read from the screen's own list, so the checks hold in whatever order
    // the people were collected.
    auto valueOf = [this](s32 k) { return screen->GetEntry(k)->value; };
    EXPECT_EQ(Value("Item_Count05"), text(valueOf(5)));
    // Another picture is put under the first cell's name, so finding the default there after the
    // page change proves that the cell was registered again.
    UIShaderRegistry::Get()->RegisterById("0REL_Item_0", 0x1234, "elsewhere", 0);
    screen->SetVariable("0REL_page", "1");
    EXPECT_EQ(screen->GetPage(), 1);
    // On page 1 a cell shows entry 6 + cell, so cells 0 to 3 show entries 6 to 9.
    for (s32 cell = 0; cell < 4; ++cell)
        EXPECT_EQ(Value(("Item_Count0" + std::to_string(cell)).c_str()), text(valueOf(6 + cell))) << cell;
    // Cells 4 and 5 would be entries 10 and 11, which do not exist. Their texts stay as page 0
    // wrote them, while their pictures, checked below, are the default.
    EXPECT_EQ(Value("Item_Count04"), text(valueOf(4))) << "kept from page 0";
    EXPECT_EQ(Value("Item_Count05"), text(valueOf(5)));
    for (const char* shape : {"0REL_Item_0", "0REL_Item_3", "0REL_Item_4", "0REL_Item_5"})
        EXPECT_EQ(Picture(shape), kDefault) << shape << ": no thumbnail, no record";
    EXPECT_EQ(Ask("0REL_item_color_3"), std::to_string(RELTarget::ColourCode(screen->GetEntry(9)))) << "entry 9";
    EXPECT_EQ(Ask("0REL_item_color_4"), "1") << "entry 10 does not exist";

    // A selection counts cells of the current page: cell 2 on page 1 is entry 6 + 2 = 8. These
    // people have no table record, so the description is a single space.
    screen->SetVariable("0REL_item_selected", "2");
    EXPECT_EQ(Value("Object_Value"), text(valueOf(8)));
    EXPECT_EQ(Text("0REL_description"), u" ");
    // The current item decides only whose name is answered. The selected value stays that of entry
    // 8.
    screen->SetVariable("0REL_current_item", "0");
    EXPECT_EQ(Value("Object_Value"), text(valueOf(8))) << "a current item alone selects nothing";
    EXPECT_EQ(Text("0REL_first_name"), u"First");
}

TEST_F(RelationshipsTest, APersonOfTheTableShowsItsIconDescriptionAndBigPictureOverItsThumbnail)
{
    AddKnown(kSpecial, 70, u"Mayor", u"Moss");
    // This person is not in the table, which makes the type's thumbnail the only picture there is
    // for them.
    Neighbor* plain = AddKnown(0x7300, 10);
    ERTexture* texture = new ERTexture();
    ObjectType* special = database.FindTypeById(kSpecial);
    special->SetThumbnailTexture(texture);
    ObjectType* plainType = database.FindTypeById(plain->GetPersonId());
    plainType->SetThumbnailTexture(texture);
    // The test gives up its own reference only after both types have been handed the texture.
    texture->Release();

    Open();
    // With two entries in no fixed order, the special person is in cell 0 or 1 and the plain one
    // in the other.
    const s32 specialAt = screen->GetEntry(0)->personId == kSpecial ? 0 : 1;
    const std::string specialCell = std::to_string(specialAt), plainCell = std::to_string(1 - specialAt);
    EXPECT_EQ(Picture(("0REL_Item_" + specialCell).c_str()), 0xAAAAu) << "the record's icon";
    EXPECT_EQ(Picture(("0REL_Item_" + plainCell).c_str()), plainType->PeekThumbnail()->GetId())
        << "the type's own picture";
    // The big picture follows the selection, and nothing has been selected yet.
    EXPECT_EQ(Picture("0REL_BigItem"), kDefault);
    screen->SetVariable("0REL_item_selected", specialCell.c_str());
    EXPECT_EQ(Value("Object_Value"), u"70");
    EXPECT_EQ(Text("0REL_description"), u"The town's mayor");
    EXPECT_EQ(Picture("0REL_BigItem"), 0xBBBBu) << "the record's picture wins over the thumbnail";
    screen->SetVariable("0REL_item_selected", plainCell.c_str());
    EXPECT_EQ(Picture("0REL_BigItem"), plainType->PeekThumbnail()->GetId());
    EXPECT_EQ(Text("0REL_description"), u" ");
    // The count is taken after the screen is gone and before the types release their thumbnails;
    // the 1 that remains is the type's own reference.
    screen.reset();
    EXPECT_EQ(plainType->PeekThumbnail()->GetRefCount(), 1u) << "the screen's references went with it";
    special->ReleaseThumbnail();
    plainType->ReleaseThumbnail();
}

TEST_F(RelationshipsTest, WithoutRelationshipsTheSetNamesAreIgnored)
{
    UIDB::SetString("Item_Count00", u"before");
    const u32 epoch = EHeap::GetEpoch();
    Open();
    EXPECT_EQ(EHeap::GetEpoch(), epoch) << "construction compacts five heaps without advancing the epoch";
    EXPECT_EQ(Ask("0REL_num_items"), "0");
    // With an empty list even a valid page or item number is dropped: the page and the current
    // item stay 0 and the row text set above is not touched.
    screen->SetVariable("0REL_page", "1");
    screen->SetVariable("0REL_item_selected", "3");
    screen->SetVariable("0REL_current_item", "4");
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_EQ(screen->GetCurrentItem(), 0);
    EXPECT_EQ(Value("Item_Count00"), u"before");
    for (const char* shape : {"0REL_Item_0", "0REL_Item_5", "0REL_BigItem"})
        EXPECT_EQ(Picture(shape), kDefault) << shape;
    EXPECT_EQ(Text("0REL_first_name"), u"");
    EXPECT_EQ(Text("0REL_description"), u"");
    EXPECT_EQ(Ask("0REL_unknown"), "");
    screen.reset();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1) << "destruction consolidates all thirteen and advances it";
    // The picture names must go with the screen, or a later lookup would still find the ids it
    // registered.
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0REL_BigItem"), 0u);
    EXPECT_EQ(UISoundRegistry::Get()->UnregisterGroup("RELTarget"), 0u);
}

TEST_F(RelationshipsTest, PlayerOneUsesItsOwnNamesAndVariables)
{
    AddKnown(0x7400, -50);
    // Player 1's movie names start with 1 and the database variables end in P2. Only this player's
    // screen is open, so player 0's picture name must not be registered at all.
    Open(1);
    EXPECT_EQ(Ask("1REL_num_items"), "1");
    EXPECT_EQ(Value("Item_Count00P2"), u"-50");
    screen->SetVariable("1REL_item_selected", "0");
    EXPECT_EQ(Value("Object_ValueP2"), u"-50");
    EXPECT_EQ(Picture("1REL_Item_0"), kDefault);
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0REL_Item_0"), 0u);
    EXPECT_EQ(PDAApplication::GetCurrent(1), RELTarget::kApplicationId);
}

} // namespace reltarget_test
