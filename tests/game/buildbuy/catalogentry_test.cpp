// The catalogue display record of an object type, read from the object data as the game loads it: the type's
// own definition first, then the other members of its multi-tile group in database order; the cell picture
// it gives a catalogue entry, and the entry's default picture without one.
#include "../support/objectdata_test_support.h"
#include "buildbuy/catalogentry.h"
#include "buildbuy/catalogueworld.h"

namespace catalogentry_test {

objtest::Definition Type(u32 id, s16 group, u16 position, bool graphics, u32 image)
{
    objtest::Definition d;
    d.typeId = id;
    d.resourceId = s16(id & 0xFF);
    d.halves = {{20, u16(group)}, {22, position}};
    d.graphics = graphics;
    d.graphicsId = image;
    if (graphics) {
        streamtest::Bytes state(32, 0);
        quicktest::WriteBE32(state, 0, 0xAAAA0001);   // the list's first word
        quicktest::WriteBE32(state, 8, 0xCCCC0003);   // its third word
        d.graphicStates = {state};
    }
    return d;
}

class DisplayRecordTest : public objtest::ObjectDataFixture {};

TEST_F(DisplayRecordTest, TheTypesOwnRecordElseTheFirstOfItsGroupElseNone)
{
    objtest::Kins kins;
    objtest::Source source;
    source.definitions = {
        Type(0x901, 0, 0xFFFF, true, 0x12345678),   // its own record
        Type(0x902, 5, 0xFFFF, false, 0),           // a group lead without one
        Type(0x903, 5, 0x0100, true, 0x55),         // a part of its group with one
        Type(0x904, 0, 0xFFFF, false, 0),           // none at all
    };
    kins.sources = {source};
    ObjectDatabase* database = Load(kins);
    ASSERT_NE(database, nullptr);

    CatalogDisplayRecord display;
    ASSERT_TRUE(CatalogEntry::GetDisplayRecord(database->FindTypeById(0x901), &display));
    EXPECT_EQ(display.imageId, 0x12345678u);
    EXPECT_EQ(display.listCount, 1u);
    EXPECT_EQ(display.viewParams[0], 0xAAAA0001u);
    EXPECT_EQ(display.viewParams[1], 0xCCCC0003u);
    ASSERT_TRUE(CatalogEntry::GetDisplayRecord(database->FindTypeById(0x902), &display));
    EXPECT_EQ(display.imageId, 0x55u) << "the group's member";
    EXPECT_FALSE(CatalogEntry::GetDisplayRecord(database->FindTypeById(0x904), &display));
    EXPECT_FALSE(CatalogEntry::GetDisplayRecord(nullptr, &display));

    EXPECT_EQ(CatalogEntry::ForObject(database->FindTypeById(0x901), nullptr).imageId, 0x12345678u);
    EXPECT_EQ(CatalogEntry::ForObject(database->FindTypeById(0x904), nullptr).imageId, CatalogEntry::kDefaultImage);
}

// The grab and place tools ask the game's world whether a turned object also takes a slot's direction: byte 7
// of the type's display record, its group's when it has none; no record, no turn.
TEST_F(DisplayRecordTest, TheTurnByteOfTheDisplayRecordTurnsAnObjectIntoASlot)
{
    objtest::Kins kins;
    objtest::Source source;
    source.definitions = {Type(0x901, 0, 0xFFFF, true, 1), Type(0x902, 5, 0xFFFF, false, 0),
                          Type(0x903, 5, 0x0100, true, 2), Type(0x904, 0, 0xFFFF, true, 3)};
    source.definitions[0].graphicsTurn = 1;
    source.definitions[2].graphicsTurn = 0x80;
    kins.sources = {source};
    ObjectDatabase* database = Load(kins);
    ASSERT_NE(database, nullptr);
    CatalogueObjectWorld& world = CatalogueObjectWorld::Get();
    EXPECT_TRUE(world.TurnsIntoSlot(database->FindTypeById(0x901)));
    EXPECT_TRUE(world.TurnsIntoSlot(database->FindTypeById(0x902))) << "the group member's record";
    EXPECT_FALSE(world.TurnsIntoSlot(database->FindTypeById(0x904))) << "a record whose byte 7 is 0";
    EXPECT_FALSE(world.TurnsIntoSlot(nullptr));
}

TEST(CatalogEntrySale, ThreeQuartersOfThePriceAtLeastOneAUnit)
{
    const struct {
        s32 price, units, value;
    } cases[] = {{300, 1, 225}, {300, 2, 450}, {1, 3, 3}, {0, 5, 0}, {10, 0, 0}, {7, 1, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(CatalogEntry::SaleValue(c.price, c.units), c.value) << c.price << " x " << c.units;
}

} // namespace catalogentry_test
