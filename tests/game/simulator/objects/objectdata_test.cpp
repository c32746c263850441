// Object data fields: field stores, the category defaults, the cached slots and the sharing rules of Get,
// Set, Has and Init.
#include "objectdata_fixture.h"

#include <string>

namespace datafieldtest {
namespace objectdata_test {

// ---- FieldStore ----------------------------------------------------------------------------------------

TEST_F(DataFields, FieldStoreKeepsValuesInIdOrderAcrossMaskWords)
{
    // Values sit in one array ordered by id, and the mask tells which ids are present. Insertion
    // out of order therefore has to shift later values, which the lookups below would expose.
    FieldStore store;
    // Inserted out of order, on both sides of each word boundary and in the last byte.
    const struct { s32 id; s16 value; } inserts[] = {
        {71, 710}, {0, 1}, {32, 320}, {31, 310}, {64, 640}, {63, 630}, {5, 50}};
    for (const auto& insert : inserts)
        ASSERT_NE(store.Put(insert.id, insert.value), nullptr) << insert.id;
    EXPECT_EQ(store.Count(), 7u);
    // Id n is bit n % 32 of word n / 32. Ids 0, 5 and 31 give 0x1 + 0x20 + 0x80000000 =
    // 0x80000021, ids 32 and 63 are bits 0 and 31 of the second word, and ids 64 and 71 are bits 0
    // and 7 of the third, 0x81.
    EXPECT_EQ(store.Mask().words[0], 0x80000021u);
    EXPECT_EQ(store.Mask().words[1], 0x80000001u);
    EXPECT_EQ(store.Mask().words[2], 0x00000081u);
    // Every value is found at its id, and ids that were never put are absent.
    for (const auto& insert : inserts) {
        const s16* found = store.Find(insert.id);
        ASSERT_NE(found, nullptr) << insert.id;
        EXPECT_EQ(*found, insert.value) << insert.id;
    }
    // The first six are neighbours of ids that are held, so an off-by-one in the bit test would
    // find a value here. The last three lie outside the fields and must answer null as well.
    for (s32 absent : {1, 30, 33, 62, 65, 70, 72, -1, 1000})
        EXPECT_EQ(store.Find(absent), nullptr) << absent;
    // Overwriting keeps the count.
    store.Put(32, 999);
    EXPECT_EQ(*store.Find(32), 999);
    EXPECT_EQ(store.Count(), 7u);
}

TEST_F(DataFields, FieldStoreGrowsByItsSizeAndTrimsAfterRemoval)
{
    FieldStore store;
    // Capacity doubles only when the array is full: the third value takes it from 2 to 4, the
    // fifth from 4 to 8, and the ninth from 8 to 16.
    const u32 capacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (u32 i = 0; i < 9; ++i) {
        // The ids are multiples of 7 up to 56, so the values spread over two mask words and each
        // value equals its insertion index.
        store.Put(s32(i * 7), s16(i));
        EXPECT_EQ(store.Capacity(), capacities[i]) << "after " << i + 1 << " values";
    }
    // Id 14 is the third of nine values, so the removal has to close a gap in the middle. Id 21
    // then moves from index 3 to index 2 and must still answer 3.
    store.Remove(14);
    EXPECT_EQ(store.Count(), 8u);
    EXPECT_EQ(store.Capacity(), 8u) << "a removal trims the array to its size";
    EXPECT_EQ(store.Find(14), nullptr);
    EXPECT_EQ(*store.Find(21), 3) << "later values moved down";
    EXPECT_EQ(*store.Find(7), 1);
    store.Remove(15);   // absent: nothing
    EXPECT_EQ(store.Count(), 8u);
    // Reserving sets room for 20 without adding values, which gives Trim spare capacity to drop:
    // 20 falls back to the 8 values held.
    EXPECT_TRUE(store.Reserve(20));
    EXPECT_EQ(store.Capacity(), 20u);
    store.Trim();
    EXPECT_EQ(store.Capacity(), 8u);
}

TEST_F(DataFields, FieldStoreRefusesIdsOutsideTheMask)
{
    FieldStore store;
    // Ids 72 and 95 would still fit in the third mask word, as bits 8 and 31, so a check on the
    // word index alone would accept them. Id 96 is the first that would need a fourth word.
    for (s32 id : {72, 95, 96, 255, -1})
        EXPECT_EQ(store.Put(id, 1), nullptr) << id;
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Mask().words[2], 0u) << "no bit beyond id 71 is ever set";
}

TEST_F(DataFields, FieldStoreCopiesAreIndependentAndExact)
{
    FieldStore store;
    // The spare room makes the source's capacity differ from its count, so the copy's capacity of
    // 2 shows that a copy allocates for the values held and not for the source's capacity.
    store.Reserve(10);
    store.Put(3, 30);
    store.Put(50, 500);
    FieldStore copy(store);
    EXPECT_EQ(copy.Capacity(), 2u);
    copy.Put(3, 31);
    copy.Remove(50);
    EXPECT_EQ(*store.Find(3), 30);
    EXPECT_EQ(*store.Find(50), 500);
    // The cast does what std::move does and selects the move constructor. The source must be left
    // as an empty store, with its count at 0, because it is still read and destroyed afterwards.
    FieldStore moved(static_cast<FieldStore&&>(copy));
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(*moved.Find(3), 31);
}

// ---- Init, Get and Has ---------------------------------------------------------------------------------

TEST_F(DataFields, NewObjectAnswersCategoryDefaultsItsOwnStoreDoesNotHold)
{
    ObjectData data = NewObject();
    EXPECT_EQ(data.Get(23), 2);
    EXPECT_EQ(data.Get(45), 1997);
    EXPECT_EQ(data.GetOwnStore().Find(23), nullptr);
    EXPECT_EQ(data.GetOwnStore().Find(45), nullptr);
    EXPECT_TRUE(data.Has(23));
    EXPECT_FALSE(data.Has(72));

    // Every id: its initial value, and which store holds it.
    const FieldStore* defaults = ObjectData::FindDefaults(kCategory);
    ASSERT_NE(defaults, nullptr);
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        const bool vacant = Listed(kVacantIds, id);
        // Field 67 behaves like an instance id in a new object: it has an own entry and no
        // category default, though it is not in the instance list.
        const bool own = Listed(kInstanceIds, id) || id == 67;
        EXPECT_EQ(data.Get(id), vacant ? 0 : InitialValue(id)) << id;
        EXPECT_EQ(data.GetOwnStore().Find(id) != nullptr, own) << id;
        EXPECT_EQ(defaults->Find(id) != nullptr, !vacant && !own) << id;
        EXPECT_EQ(data.Has(id), !vacant) << id;
    }
    // The 18 instance ids and field 67 make 19 own entries. Of the 72 ids 10 are vacant, which
    // leaves 72 - 10 - 19 = 43 for the category defaults.
    EXPECT_EQ(data.GetOwnStore().Count(), 19u);
    EXPECT_EQ(defaults->Count(), 43u);
    for (s32 id : {-1, 72, 100, 32767})
        EXPECT_FALSE(data.Has(id)) << id;
}

TEST_F(DataFields, CategoriesKeepTheirOwnDefaults)
{
    ObjectData food = NewObject(1, 1, 1);
    ObjectData person = NewObject(2, 2, 1);
    // Writing straight into a category's store changes what its objects answer wherever they hold
    // no own entry. Here food reads 9 while person, in category 2, keeps 2.
    ObjectData::FindDefaults(1)->Put(23, 9);
    EXPECT_EQ(food.Get(23), 9);
    EXPECT_EQ(person.Get(23), 2);
    EXPECT_EQ(ObjectDataDefaults::Instance().Count(), 2u);
    EXPECT_EQ(ObjectData::FindDefaults(3), nullptr);
    EXPECT_EQ(ObjectData::FindDefaults(16), nullptr);
    EXPECT_EQ(ObjectData::GetOrCreateDefaults(16), nullptr);
    // A category made later between two others keeps each one's store at its key.
    ASSERT_NE(ObjectData::GetOrCreateDefaults(0), nullptr);
    // Key 0 sorts before the existing keys 1 and 2, so a store list that shifted keys and stores
    // unequally would give these objects the wrong defaults.
    EXPECT_EQ(food.Get(23), 9);
    EXPECT_EQ(person.Get(23), 2);
    // Creating the store does not fill it; the default values arrive with Init.
    EXPECT_EQ(ObjectData::FindDefaults(0)->Count(), 0u);
}

TEST_F(DataFields, SecondInitInACategoryResetsItsDefaults)
{
    ObjectData first = NewObject();
    ObjectData other = NewObject(5, 8, 1);
    ObjectData::FindDefaults(kCategory)->Put(23, 9);
    ObjectData::FindDefaults(kCategory)->Put(45, 2004);
    ObjectData::FindDefaults(5)->Put(45, 2001);
    EXPECT_EQ(first.Get(23), 9);

    // Init writes the category's defaults afresh, even when other objects already use them. The
    // first object has no own entry for 23 or 45, so its answers change from 9 to 2 and from 2004
    // to 1997. Field 11 is an instance field and stays separate for each object.
    ObjectData second = NewObject(kCategory, 9, 1);
    EXPECT_EQ(first.Get(23), 2);
    EXPECT_EQ(first.Get(45), 1997);
    EXPECT_EQ(second.Get(45), 1997);
    EXPECT_EQ(other.Get(45), 2001) << "another category's defaults stay";
    EXPECT_EQ(second.Get(11), 9);
    EXPECT_EQ(first.Get(11), kObjectId);
}

TEST_F(DataFields, CategoryOutsideTheMaskIsTakenAsZeroAndLogged)
{
    // The value is cut to 8 bits before the range check: 0x105 becomes 5 and is accepted without a
    // message, while 0x1F0 becomes 0xF0 = 240 and -1 becomes 255, both above 15 and so taken as 0.
    const struct { s32 given; u8 category; bool logged; } cases[] = {
        {0, 0, false}, {9, 9, false}, {15, 15, false}, {16, 0, true}, {255, 0, true},
        {0x105, 5, false},   // the low 8 bits are the category
        {0x1F0, 0, true}, {-1, 0, true},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps a message from an earlier case from counting for this
        // one.
        heaptest::LogCapture log;
        ObjectData data = NewObject(c.given, 3, 1);
        EXPECT_EQ(data.GetCategory(), c.category) << c.given;
        EXPECT_EQ(log.Contains("outside 0 to 15"), c.logged) << c.given << ": " << log.Text();
        EXPECT_EQ(data.Get(45), 1997) << c.given;
        EXPECT_NE(ObjectData::FindDefaults(c.category), nullptr) << c.given;
    }
    EXPECT_LE(ObjectDataDefaults::Instance().Count(), 16u);
}

// ---- Set -----------------------------------------------------------------------------------------------

TEST_F(DataFields, SetSharedFieldAddsAnOwnEntryUntilItIsBackAtTheDefault)
{
    ObjectData data = NewObject();
    // The neighbour is made before the writes because its Init resets the category's defaults.
    ObjectData neighbour = NewObject(kCategory, 8, 1);
    const u32 ownCount = data.GetOwnStore().Count();

    // The default is 2, so 5 differs from it and gets an own entry, taking the count from 19 to
    // 20. The category's value stays as it was, which is why the neighbour still answers 2.
    const s16& at = data.Set(23, 5);
    EXPECT_EQ(at, 5);
    ASSERT_NE(data.GetOwnStore().Find(23), nullptr);
    EXPECT_EQ(&at, data.GetOwnStore().Find(23)) << "the answer is where the value lives";
    EXPECT_EQ(data.GetOwnStore().Count(), ownCount + 1);
    EXPECT_EQ(data.Get(23), 5);
    EXPECT_EQ(neighbour.Get(23), 2);
    EXPECT_EQ(*ObjectData::FindDefaults(kCategory)->Find(23), 2);

    // Writing the default's value removes the own entry, so the earlier reference must not be read
    // after this call.
    const s16& back = data.Set(23, 2);
    EXPECT_EQ(data.GetOwnStore().Find(23), nullptr);
    EXPECT_EQ(&back, ObjectData::FindDefaults(kCategory)->Find(23)) << "the default's place";
    EXPECT_EQ(data.GetOwnStore().Count(), ownCount);
    EXPECT_EQ(data.GetOwnStore().Capacity(), ownCount) << "the array is trimmed to its size";
    EXPECT_EQ(data.Get(23), 2);
}

TEST_F(DataFields, SetInstanceFieldOverwritesTheOwnEntry)
{
    ObjectData data = NewObject();
    const s16& at = data.Set(3, 12);
    EXPECT_EQ(&at, data.GetOwnStore().Find(3));
    EXPECT_EQ(data.Get(3), 12);
    // An instance field has no category default to compare with, so no value can make its entry
    // redundant.
    data.Set(3, 0);
    EXPECT_NE(data.GetOwnStore().Find(3), nullptr) << "an instance field stays in the own store at any value";
    EXPECT_EQ(data.Get(3), 0);
}

TEST_F(DataFields, IgnoredWritesChangeNothingAndAnswerZero)
{
    ObjectData data = NewObject();
    ObjectData bare;   // never initialised: no own entries, and category 0 has no defaults
    const struct { ObjectData* object; s32 id; const char* why; } cases[] = {
        {&data, 19, "vacant"},
        {&data, 71, "vacant"},
        {&data, 72, "outside the fields"},
        {&data, -1, "outside the fields"},
        {&data, 67, "field 67 lives in the own store but has no category default to compare with"},
        {&bare, 3, "an instance field the own store does not hold"},
        {&bare, 23, "a shared field without a category default"},
    };
    for (const auto& c : cases) {
        const Fields before = Snapshot(*c.object);
        const u32 ownBefore = c.object->GetOwnStore().Count();
        // Set returns a reference even when it ignores the write, so it needs a place holding 0 to
        // refer to. Had one case stored its 55 there, a later case could read it back.
        const s16& at = c.object->Set(c.id, 55);
        EXPECT_EQ(at, 0) << c.id << " " << c.why;
        EXPECT_EQ(Snapshot(*c.object), before) << c.id << " " << c.why;
        EXPECT_EQ(c.object->GetOwnStore().Count(), ownBefore) << c.id << " " << c.why;
        // The 0 from an ignored Set is not the field's value: for field 67, Set answers 0 while
        // Get still answers 2.
        EXPECT_EQ(c.object->Get(c.id), c.id == 67 ? InitialValue(67) : 0) << c.id;
    }
    EXPECT_FALSE(data.Has(19));
    EXPECT_FALSE(bare.Has(23));
    EXPECT_FALSE(bare.Has(3));
}

TEST_F(DataFields, CachedFieldWritesStayInTheirSlotUntilASave)
{
    for (s32 id : kCachedIds) {
        ObjectData data = NewObject();
        // Fetched anew in each round, since the Free at the end of the loop discards the category
        // stores.
        const FieldStore* defaults = ObjectData::FindDefaults(kCategory);
        const bool shared = !Listed(kInstanceIds, id);
        // The cached fields start at 0, so 9 tells the slot apart from the stores, which have not
        // been updated yet.
        const s16& at = data.Set(id, 9);
        EXPECT_EQ(data.Get(id), 9) << id;
        EXPECT_EQ(&at, &data.Get(id)) << id << ": the slot";
        // The stores still hold what Init put there.
        if (shared) {
            EXPECT_EQ(data.GetOwnStore().Find(id), nullptr) << id;
            EXPECT_EQ(*defaults->Find(id), 0) << id;
        } else {
            EXPECT_EQ(*data.GetOwnStore().Find(id), 0) << id;
        }
        // Called for its side effect: saving pushes the slots into the stores by the sharing
        // rules. For a shared field 9 differs from the default 0 and gains an own entry; an
        // instance field has its existing entry overwritten.
        Save(data, kSaveVersion);
        ASSERT_NE(data.GetOwnStore().Find(id), nullptr) << id << ": the save brought the store up to date";
        EXPECT_EQ(*data.GetOwnStore().Find(id), 9) << id;
        if (shared) {
            EXPECT_EQ(*defaults->Find(id), 0) << id << ": the default does not change";
        }

        // Back at the default, a shared field leaves the own store at the next save.
        data.Set(id, 0);
        Save(data, kSaveVersion);
        EXPECT_EQ(data.GetOwnStore().Find(id) != nullptr, !shared) << id;
        EXPECT_EQ(data.Get(id), 0) << id;
        ObjectDataDefaults::Instance().Free();
    }
}

TEST_F(DataFields, Field25WritesOnlyItsSlot)
{
    ObjectData data = NewObject();
    data.Set(25, 30);
    EXPECT_EQ(data.Get(25), 30);
    // An uncached shared field would have gained an own entry at this point. For a cached one the
    // comparison with the default waits until the slots are pushed.
    EXPECT_EQ(data.GetOwnStore().Find(25), nullptr);
    EXPECT_EQ(*ObjectData::FindDefaults(kCategory)->Find(25), 0);
    EXPECT_TRUE(data.Has(25));
}

TEST_F(DataFields, WritingField0ThroughItsSlotSetsTheWrittenFlag)
{
    ObjectData data = NewObject();
    EXPECT_FALSE(ObjectData::WasField0Written());
    // The list mixes cached ids (1, 8, 25, 39, 66) with uncached ones (23, 3), so neither way of
    // writing sets the flag for another field.
    for (s32 id : {1, 8, 25, 39, 66, 23, 3})
        data.Set(id, 1);
    EXPECT_FALSE(ObjectData::WasField0Written()) << "only field 0 sets it";
    Save(data, kSaveVersion);
    EXPECT_FALSE(ObjectData::WasField0Written()) << "a save pushes the slots with the switch set";

    data.Set(0, 0);
    EXPECT_TRUE(ObjectData::WasField0Written()) << "any write, even of the same value";
    // The flag belongs to the class and not to one object, and it stays set until it is cleared
    // here.
    ObjectData::ClearField0Written();
    EXPECT_FALSE(ObjectData::WasField0Written());
    data.Set(0, 4);
    EXPECT_TRUE(ObjectData::WasField0Written());
    EXPECT_EQ(data.Get(0), 4);
}

TEST_F(DataFields, ClearValuesZeroesOwnEntriesAndLeavesSlotsAndDefaults)
{
    ObjectData data = NewObject();
    data.Set(23, 5);
    data.Set(25, 4);
    data.Set(1, 6);
    const u32 count = data.GetOwnStore().Count();
    // Own entries are zeroed in place, with no comparison against the defaults. Field 23 keeps its
    // entry and answers 0, where removing the entry would have brought back the default 2.
    data.ClearValues();
    EXPECT_EQ(data.GetOwnStore().Count(), count);
    EXPECT_EQ(data.Get(23), 0) << "the own entry is kept at 0";
    EXPECT_NE(data.GetOwnStore().Find(23), nullptr);
    EXPECT_EQ(data.Get(3), 0);
    EXPECT_EQ(data.Get(11), 0);
    EXPECT_EQ(data.Get(67), 0);
    EXPECT_EQ(data.Get(25), 4) << "cached slots are not touched";
    // The own entry of field 1 is now 0, but Get answers a cached field from its slot, which still
    // holds 6.
    EXPECT_EQ(data.Get(1), 6);
    EXPECT_EQ(data.Get(45), 1997) << "category defaults are not touched";
}

TEST_F(DataFields, CopiesOfObjectDataAreIndependent)
{
    ObjectData data = NewObject();
    data.Set(23, 5);
    data.Set(1, 3);
    ObjectData copy(data);
    copy.ClearValues();
    // ClearValues does not reach the slots, so a separate write is needed to show that the copy
    // has its own slot for field 1.
    copy.Set(1, 0);
    EXPECT_EQ(data.Get(23), 5);
    EXPECT_EQ(data.Get(1), 3);
    // Field 3 starts at -1 and was not written in the source, so a 0 here would mean that both
    // objects share one value array.
    EXPECT_EQ(data.Get(3), -1);
    EXPECT_EQ(copy.Get(23), 0);
    EXPECT_EQ(copy.GetCategory(), data.GetCategory());
}

} // namespace datafieldtest

} // namespace objectdata_test
