// The household inventory: adding and removing object and ingredient entries, the slot order, the limits of
// a slot and of a category, entries for object types, and the stored form in both of its versions.
#include "household/inventory.h"

#include <gtest/gtest.h>

#include <vector>

#include "../support/recon_bytes.h"
#include "../support/type_record.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objecttype.h"

using recontest::Bytes;
using recontest::LE;

namespace inventory_test {

// Object types for the catalogue lookup: type id -> a definition of a kind and buy category.
struct Catalogue {
    // The type reads its definition from the bytes in record, so both are kept together and live
    // equally long.
    struct Entry {
        u32 id;
        std::vector<u8> record;
        ObjectType* type;
    };
    // The lookup is a plain function without a context argument, so it reaches the current
    // fixture's list through this pointer. SetUp must set it before any search, because Find does
    // not test it for null.
    static inline std::vector<Entry>* entries = nullptr;

    // The second argument plays no part in the search; an unknown id gives null.
    static ObjectType* Find(u32 id, u8)
    {
        for (Entry& e : *entries)
            if (e.id == id)
                return e.type;
        return nullptr;
    }
};

// Takes the record built by TypeSpec and writes the buy category over bytes 80 and 81, high byte
// first: 512 is stored as 2, 0.
std::vector<u8> Definition(u32 id, s16 kind, u16 buyCategory = 0)
{
    objmtest::TypeSpec spec;
    spec.typeId = id;
    spec.kind = kind;
    std::vector<u8> record = spec.Record();
    record[80] = u8(buyCategory >> 8);
    record[81] = u8(buyCategory);
    return record;
}

// Each test gets an empty inventory and an empty catalogue; types exist only where a test adds
// them.
class InventoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        Catalogue::entries = &entries;
        Inventory::SetTypeLookup(&Catalogue::Find);
    }
    void TearDown() override
    {
        // The lookup is withdrawn before the types are deleted, so the inventory code cannot reach
        // a deleted type.
        Inventory::SetTypeLookup(nullptr);
        for (auto& e : entries)
            delete e.type;
        Catalogue::entries = nullptr;
    }
    ObjectType* AddType(u32 id, s16 kind, u16 buyCategory = 0)
    {
        entries.push_back({id, Definition(id, kind, buyCategory), new ObjectType()});
        // The record is shared only after the entry is in the list, so the pointer is to the
        // stored bytes. Later growth of the list moves the vector objects but not their buffers,
        // so the pointer stays valid.
        entries.back().type->GetDefinition().ShareRecord(entries.back().record.data());
        return entries.back().type;
    }
    // One id per slot in slot order, with 0 for an empty slot; no entry can have that id, since
    // adding id 0 is refused.
    static std::vector<u32> Ids(const Inventory& inventory)
    {
        std::vector<u32> ids;
        for (s32 i = 0; i < inventory.GetSlotCount(); ++i)
            ids.push_back(inventory.GetSlot(i) ? inventory.GetSlot(i)->GetId() : 0);
        return ids;
    }

    std::vector<Catalogue::Entry> entries;
    Inventory inventory;
};

TEST_F(InventoryTest, AddingFillsASlotTo99AndAnswersTheCountOrThePartAbove)
{
    EXPECT_EQ(inventory.AddById(40, 60), 60);
    // 60 + 50 is 110, so the slot stops at 99 and the answer is the 11 that did not fit. When
    // everything fits, the answer is the count added.
    EXPECT_EQ(inventory.AddById(40, 50), 11);
    ASSERT_NE(inventory.FindById(40), nullptr);
    EXPECT_EQ(inventory.FindById(40)->GetCount(), 99);
    EXPECT_EQ(inventory.CountItems(), 1) << "the same entry grows";
    const InventoryItem& entry = *inventory.FindById(40);
    EXPECT_EQ(entry.GetCategory(), 1);
    EXPECT_EQ(entry.GetSubtype(), 6);

    EXPECT_EQ(inventory.AddById(0, 5), 0) << "id 0";
    EXPECT_EQ(inventory.AddById(41, 0), 0) << "count 0";
    EXPECT_EQ(inventory.AddById(41, -3), 0) << "a negative count adds nothing";
    EXPECT_EQ(inventory.CountItems(), 1);

    EXPECT_EQ(inventory.AddById(40, 4, 2), 4) << "another sub-key is another entry";
    // The entry without a sub-key holds 99 and the one with sub-key 2 holds 4, which makes 103:
    // the limit of 99 is for an entry, not for an id.
    EXPECT_EQ(inventory.CountById(40), 103) << "counted over every entry of the id";
    EXPECT_TRUE(inventory.HasId(40));
    EXPECT_FALSE(inventory.HasId(41));
}

TEST_F(InventoryTest, RemovingDownToNothingDeletesTheEntryAndAnswersItsCount)
{
    struct Case {
        s32 held, removed, answer, left;
    } cases[] = {{5, 5, 5, 0}, {5, 7, 5, 0}, {5, 4, 4, 1}, {5, 1, 1, 4}};
    // The answer is the smaller of the held and the requested count: taking 7 from 5 gives 5 and
    // deletes the entry, taking 4 leaves 1.
    for (const Case& c : cases) {
        inventory.Clear();
        inventory.AddById(40, c.held);
        EXPECT_EQ(inventory.RemoveById(40, c.removed), c.answer) << c.removed;
        EXPECT_EQ(inventory.CountById(40), c.left) << c.removed;
        EXPECT_EQ(inventory.CountItems(), c.left ? 1 : 0) << c.removed;
    }
    EXPECT_EQ(inventory.RemoveById(77, 1), 0) << "no entry";
}

TEST_F(InventoryTest, SlotsAreFullAt36AndACategoryAt12)
{
    // All 36 are object entries, so AddById itself stops only at the number of slots. The limit of
    // 12 objects is applied by CanAddById.
    for (u32 id = 1; id <= 36; ++id)
        ASSERT_EQ(inventory.AddById(id, 1), 1) << id;
    EXPECT_EQ(inventory.AddById(37, 1), 0) << "no free slot";
    EXPECT_EQ(inventory.CountItems(), 36);
    EXPECT_EQ(inventory.AddById(36, 2), 2) << "an existing entry still grows";

    Inventory cooking;
    // Ids 501 to 512 with types 1 to 12 make twelve separate entries of category 2, each holding
    // 3.
    for (s8 type = 1; type <= 12; ++type)
        ASSERT_EQ(cooking.AddIngredient(type, 500 + u32(type), 3), 3);
    EXPECT_FALSE(cooking.CanAddIngredient(1, 900, 1));
    EXPECT_EQ(cooking.AddIngredient(1, 900, 1), 0) << "the 13th ingredient, with slots free";
    EXPECT_EQ(cooking.CountCategory(2), 12);
    // The category is full, but no new entry is needed, so only the count matters: 3 + 96 is 99
    // and fits, 3 + 97 does not.
    EXPECT_TRUE(cooking.CanAddIngredient(1, 501, 96)) << "an existing entry up to 99";
    EXPECT_FALSE(cooking.CanAddIngredient(1, 501, 97));
    EXPECT_EQ(cooking.AddIngredient(1, 501, 1), 1);
    EXPECT_EQ(cooking.AddById(9, 1), 1) << "objects have a limit of their own";
    EXPECT_EQ(cooking.AddIngredient(0, 9000, 1), 0) << "subtype 0 makes no ingredient entry";
}

TEST_F(InventoryTest, RemovingASlotMovesTheLaterOnesDown)
{
    // Ids 10 to 19 take slots 0 to 9. Removing 13 from slot 3 moves the six entries behind it down
    // by one and leaves slot 9 empty.
    for (u32 id = 10; id < 20; ++id)
        inventory.AddById(id, 1);
    EXPECT_EQ(inventory.RemoveById(13, 1), 1);
    std::vector<u32> expected = {10, 11, 12, 14, 15, 16, 17, 18, 19};
    // The trailing zeros are the empty slots as Ids() reports them, up to the full 36.
    expected.resize(36, 0);
    EXPECT_EQ(Ids(inventory), expected);
    EXPECT_EQ(inventory.GetSlot(9), nullptr);
    EXPECT_EQ(inventory.GetSlot(36), nullptr);
    EXPECT_EQ(inventory.GetSlot(-1), nullptr) << "a negative index answers null";
}

TEST_F(InventoryTest, IngredientEntriesAreKeyedBySubtypeAndId)
{
    EXPECT_EQ(inventory.AddIngredient(3, 70, 2), 2);
    EXPECT_EQ(inventory.AddIngredient(4, 70, 5), 5) << "another type, another entry";
    EXPECT_EQ(inventory.FindBySubtypeAndId(4, 70)->GetCount(), 5);
    EXPECT_EQ(inventory.FindBySubtypeAndId(4, 70)->GetCategory(), 2);
    EXPECT_EQ(inventory.RemoveBySubtypeAndId(3, 70, 9), 2);
    EXPECT_EQ(inventory.FindBySubtypeAndId(3, 70), nullptr);
    ASSERT_NE(inventory.GetSlot(0), nullptr);
    EXPECT_EQ(inventory.GetSlot(0)->GetSubtype(), 4) << "moved to the front";

    // The category query copies entries by value and returns how many it wrote, so the copies do
    // not follow later changes to the inventory.
    InventoryItem copies[4];
    inventory.AddById(5, 1);
    EXPECT_EQ(inventory.GetItemsOfCategory(2, copies, 4), 1);
    EXPECT_EQ(copies[0].GetSubtype(), 4);
    EXPECT_EQ(inventory.GetItemsOfCategory(1, copies, 0), 0) << "at most the maximum";
    // The categories are 1 to 3; numbers on either side of them count as 0.
    EXPECT_EQ(inventory.CountCategory(0), 0);
    EXPECT_EQ(inventory.CountCategory(4), 0);
}

// Removing an ingredient down to nothing deletes that entry, not an object entry of the same id that its
// keys would also find.
TEST_F(InventoryTest, RemovingAnIngredientDeletesItsOwnEntry)
{
    // The object goes in first, so it stands in the slot ahead of the ingredient with the same id.
    ASSERT_EQ(inventory.AddById(80, 1), 1);
    ASSERT_EQ(inventory.AddIngredient(Inventory::kSubtypeForType, 80, 2), 2);
    // 99 is more than the 2 held, so the whole entry goes. The deletion has to hit the entry that
    // was counted down, not the first one that shares its id.
    EXPECT_EQ(inventory.RemoveBySubtypeAndId(Inventory::kSubtypeForType, 80, 99), 2);
    EXPECT_EQ(inventory.FindBySubtypeAndId(Inventory::kSubtypeForType, 80), nullptr);
    ASSERT_NE(inventory.FindById(80), nullptr) << "the object entry stays";
    EXPECT_EQ(inventory.FindById(80)->GetCategory(), Inventory::kCategoryObject);
    EXPECT_EQ(inventory.CountItems(), 1);
}

TEST_F(InventoryTest, TheCatalogueDecidesWhetherANewObjectFits)
{
    AddType(100, 4);
    AddType(101, 15);
    AddType(102, 8);
    AddType(103, 3);
    AddType(104, 3, 512);
    struct Case {
        u32 id;
        s32 category;
    } cases[] = {{100, 1}, {101, 1}, {102, 2}, {103, 0}, {104, 3}};
    // The kind decides the category: 4 and 15 give 1, and 8 gives 2. Kind 3 alone gives 0, meaning
    // it cannot be held, but with buy category 512 it gives 3.
    for (const Case& c : cases) {
        const ObjectType* type = Catalogue::Find(c.id, 0);
        EXPECT_EQ(Inventory::CategoryOfDefinition(type->GetDefinition()), c.category) << c.id;
        // The caller owns the new item, hence the delete at the end of the loop. Null comes back
        // for a type without a category.
        InventoryItem* item = Inventory::NewItemForType(type);
        if (c.category == 0) {
            EXPECT_EQ(item, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetCategory(), c.category);
        EXPECT_EQ(item->GetSubtype(), 1);
        EXPECT_EQ(item->GetId(), c.id);
        delete item;
    }
    EXPECT_EQ(Inventory::NewItemForType(nullptr), nullptr);

    // Nothing is held yet, so the type's category and the limit of 99 decide.
    EXPECT_TRUE(inventory.CanAddById(100, 99));
    EXPECT_FALSE(inventory.CanAddById(100, 100));
    EXPECT_FALSE(inventory.CanAddById(100, 0));
    EXPECT_FALSE(inventory.CanAddById(0, 1));
    EXPECT_FALSE(inventory.CanAddById(999, 1)) << "no type";
    // These ids have no type in the catalogue; AddById does not need one, so they fill the object
    // category all the same.
    for (u32 id = 1; id <= 12; ++id)
        inventory.AddById(id, 1);
    EXPECT_FALSE(inventory.CanAddById(100, 1)) << "12 objects held";
    EXPECT_TRUE(inventory.CanAddById(104, 1)) << "special items count apart";
    // Id 5 has no type, but its entry exists, and that is enough: 1 + 98 is 99. The catalogue
    // matters only for a new entry.
    EXPECT_TRUE(inventory.CanAddById(5, 98)) << "an existing entry up to 99";
    EXPECT_FALSE(inventory.CanAddById(5, 99));
}

TEST_F(InventoryTest, ItemSettersKeepTheCountAndAnswerThePreviousValue)
{
    InventoryItem item;
    u8 data[8];
    item.CopyData(data);
    EXPECT_EQ(Bytes(data, data + 8), Bytes(8, 0)) << "a new item is all zero";
    // The count is clamped to 0 to 99 as it is stored, and the setter returns the former value:
    // 150 is kept as 99, which the next call returns while it turns -4 into 0.
    EXPECT_EQ(item.SetCount(150), 0);
    EXPECT_EQ(item.SetCount(-4), 99);
    EXPECT_EQ(item.GetCount(), 0);
    EXPECT_EQ(item.SetId(0x01020304), 0u);
    EXPECT_EQ(item.SetId(7), 0x01020304u);
    EXPECT_EQ(item.SetCategory(2), 0);
    EXPECT_EQ(item.SetSubKey(9), 0);
    EXPECT_EQ(item.SetSubtype(5), 0);
    item.SetCount(12);
    item.CopyData(data);
    // The eight bytes are category, count, sub-key, subtype and then the id with its low byte
    // first.
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{2, 12, 9, 5, 7, 0, 0, 0}));
}

// ---- The stored form ----------------------------------------------------------------------------------------

TEST_F(InventoryTest, SavingWritesTheMarkerAndAPresenceBytePerSlot)
{
    inventory.AddById(0x01020304, 5, 7);
    inventory.AddIngredient(3, 90, 2);
    recontest::StreamResult saved{};
    const Bytes bytes = recontest::SaveByStream(inventory, 10, false, &saved);
    LE expected;
    expected.raw({'I', 'N', 'V', 0});
    // A held slot takes nine bytes, the presence byte and the eight of the item; an empty slot
    // takes one. With the four-byte marker this record is 4 + 2 x 9 + 34 = 56 bytes.
    expected.u8v(1).raw({1, 5, 7, 6}).u32v(0x01020304);
    expected.u8v(1).raw({2, 2, 0, 3}).u32v(90);
    for (int i = 2; i < 36; ++i)
        expected.u8v(0);
    EXPECT_EQ(bytes, expected.bytes);
    EXPECT_EQ(saved.error, 0);

    Inventory loaded;
    Bytes copy = bytes;
    Recon recon;
    recon.Init(copy.data(), u32(copy.size()), Recon::kLoad);
    EXPECT_TRUE(loaded.Stream(recon, 10));
    // The load must end exactly where the save did, or whatever follows the inventory in a larger
    // record would be read from the wrong place.
    EXPECT_EQ(recon.GetPosition(), u32(bytes.size()));
    EXPECT_EQ(loaded.CountItems(), 2);
    EXPECT_EQ(loaded.FindById(0x01020304, 7)->GetCount(), 5);
    EXPECT_EQ(loaded.FindBySubtypeAndId(3, 90)->GetCount(), 2);

    // Packed, an item moves fewer than eight bytes and the load skips to eight.
    const Bytes packed = recontest::SaveByStream(inventory, 10, true, &saved);
    Inventory again;
    copy = packed;
    // The packed flag has to match the one used for saving, as the two forms differ in how many
    // bytes an item moves.
    EXPECT_EQ(recontest::StreamPass(again, copy.data(), u32(copy.size()), Recon::kLoad, 10, true).error, 0);
    EXPECT_EQ(again.CountItems(), 2);
}

TEST_F(InventoryTest, AVersion9RecordHolds36IdsEachNonZeroOneFollowedByItsItem)
{
    LE stored;
    stored.raw({'I', 'N', 'V', 0});
    for (u32 slot = 0; slot < 36; ++slot) {
        // Only slots 2 and 20 are filled, so the load has gaps to deal with.
        const u32 id = slot == 2 ? 300 : slot == 20 ? 301 : 0;
        stored.u32v(id);
        // The count byte is the slot number, so the loaded counts 2 and 20 show which stored slot
        // each entry came from.
        if (id)
            stored.raw({1, u8(slot), 0, 6}).u32v(id);
    }
    inventory.AddById(5, 5);   // a load clears first
    Bytes bytes = stored.bytes;
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    EXPECT_TRUE(inventory.Stream(recon, 9));
    EXPECT_EQ(recon.GetPosition(), u32(bytes.size()));
    EXPECT_EQ(inventory.CountItems(), 2);
    // Loading closes the gaps: the entries from slots 2 and 20 end up in slots 0 and 1, in their
    // stored order.
    EXPECT_EQ(inventory.GetSlot(0)->GetId(), 300u);
    EXPECT_EQ(inventory.GetSlot(0)->GetCount(), 2);
    EXPECT_EQ(inventory.GetSlot(1)->GetId(), 301u);
    EXPECT_EQ(inventory.GetSlot(1)->GetCount(), 20);
    EXPECT_FALSE(inventory.HasId(5));
}

TEST_F(InventoryTest, ACorruptOrShortRecordLoadsSafely)
{
    LE stored;
    stored.raw({'X', 'X', 'X', 'X'});   // the marker is not checked
    stored.u8v(1).raw({1, 120, 0, 6}).u32v(50);    // a count above 99
    // The item's eight bytes are still read although it is dropped; otherwise the presence bytes
    // after it would be out of step.
    stored.u8v(1).raw({7, 3, 0, 6}).u32v(51);      // no such category: dropped
    // Only a presence of 1 is followed by an item, so the load goes straight on to the next slot's
    // byte.
    stored.u8v(2);                                 // not a presence of 1
    // As a signed byte 0xF0 is -16, which is clamped to 0. The entry is kept, with nothing in it.
    stored.u8v(1).raw({3, 0xF0, 0, 6}).u32v(52);   // a negative count
    Bytes bytes = stored.bytes;
    // Four slots are written above; these are the presence bytes of the other 32.
    for (int i = 4; i < 36; ++i)
        bytes.push_back(0);
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    EXPECT_TRUE(inventory.Stream(recon, 10));
    // Of the four stored slots only ids 50 and 52 survive, and they move together into slots 0 and
    // 1.
    EXPECT_EQ(inventory.CountItems(), 2);
    EXPECT_EQ(inventory.GetSlot(0)->GetCount(), 99);
    EXPECT_EQ(inventory.GetSlot(1)->GetId(), 52u);
    EXPECT_EQ(inventory.GetSlot(1)->GetCount(), 0);

    // The cuts fall before the marker, inside it, inside the first item and inside the second
    // (bytes 13 to 21). Read as version 9, cuts 9 and 20 end inside an item too.
    for (u32 cut : {0u, 3u, 9u, 20u}) {
        Bytes shortBytes(bytes.begin(), bytes.begin() + cut);
        Recon shortRecon;
        shortRecon.Init(shortBytes.data(), cut, Recon::kLoad);
        EXPECT_FALSE(inventory.Stream(shortRecon, 10)) << cut;
        EXPECT_FALSE(Inventory().Stream(shortRecon, 9)) << cut;
    }
    Recon other;
    // Mode 3 is neither kLoad nor a save, so Stream refuses it even though the bytes are complete.
    other.Init(bytes.data(), u32(bytes.size()), 3);
    EXPECT_FALSE(inventory.Stream(other, 10)) << "neither loading nor saving";
}

} // namespace inventory_test
