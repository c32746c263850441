// Interface objects: the query protocol, reference counting, and binding to entries of a record that the
// test hands in through the record lookup the object database registers in the game.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/fixedstring.h"
#include "foundation/interfaceobject.h"
#include "heap_test_support.h"

namespace interfaceobject_test {

const u32 kValuesA[] = {10, 20, 30};
const u32 kValuesB[] = {7};
const u32 kValuesC[] = {100, 200};

// Ids must ascend, negative ones first, because the lookup halves the table. The last entry has a
// null value array and a count of 0, so it can be bound but must not be read.
const InterfaceEntry kFirst[] = {
    {kValuesA, 3, 0, -4},
    {kValuesB, 1, 0, 2},
    {nullptr, 0, 0, 9},
};
const InterfaceEntry kSecond[] = {
    {kValuesC, 2, 0, 2},
    {kValuesA, 3, 0, 5},
};
// Id 2 is in both tables with different values, one value of 7 in the first and 100 and 200 in the
// second, so a result shows which table was used.
const InterfaceRecord kRecord = {{kFirst, 3}, {kSecond, 2}};

// An empty table whose storage holds an entry with the id asked for: a search that reads it finds it.
const InterfaceEntry kStale[] = {{kValuesB, 1, 0, 2}};
const InterfaceRecord kEmptyRecord = {{kStale, 0}, {kStale, 0}};

// File 3 has entries, file 4 has a record with empty tables, and other indexes have no record at
// all.
const InterfaceRecord* LookUp(s32 fileIndex)
{
    if (fileIndex == 3)
        return &kRecord;
    if (fileIndex == 4)
        return &kEmptyRecord;
    return nullptr;
}

class InterfaceObjectTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // The lookup is registered on the class and not on an object, so it outlives a test.
        // Setting it again here undoes the case that registers null.
        InterfaceObject::SetRecordLookup(&LookUp);
        object = InterfaceObject::Create();
    }
    void TearDown() override { InterfaceObject::Destroy(object); }

    InterfaceObject* object = nullptr;
};

TEST_F(InterfaceObjectTest, QueryInterfaceAnswersOnlyItsOwnIdsAndTakesAReference)
{
    EXPECT_EQ(object->GetRefCount(), 0);
    // The pointer starts as its own address, a value that is neither null nor the object, so any
    // write by the refused query would show.
    void* out = &out;
    EXPECT_EQ(object->QueryInterface(2, &out), 0);
    EXPECT_EQ(out, &out);   // left as it was
    EXPECT_EQ(object->GetRefCount(), 0);
    // A null output is refused before a reference is taken: the next successful query brings the
    // count to 1, not 2.
    EXPECT_EQ(object->QueryInterface(InterfaceObject::kInterfaceAny, nullptr), 0);
    EXPECT_EQ(object->QueryInterface(1, &out), 1);
    EXPECT_EQ(out, object);
    EXPECT_EQ(object->GetRefCount(), 1);
    out = nullptr;
    EXPECT_EQ(object->QueryInterface(0x6BC37BC5u, &out), 1);
    EXPECT_EQ(out, object);
    EXPECT_EQ(object->GetRefCount(), 2);
}

TEST_F(InterfaceObjectTest, TheLastReleaseDeletesTheObject)
{
    // This case uses its own object because the last Release deletes it, and the fixture would
    // destroy its object a second time.
    InterfaceObject* shared = InterfaceObject::Create();
    EXPECT_EQ(shared->AddRef(), 1);
    EXPECT_EQ(shared->AddRef(), 2);
    EXPECT_EQ(shared->Release(), 1);
    EXPECT_EQ(shared->Release(), 0);   // deleted: the sanitizer build reports a leak or a second free
    InterfaceObject::Destroy(nullptr);
}

TEST_F(InterfaceObjectTest, AnUnboundObjectAnswersNeutralValues)
{
    EXPECT_EQ(object->GetId(), 0);
    EXPECT_EQ(object->Count(), 0u);
    EXPECT_EQ(object->CountFor(), 0u);
    EXPECT_EQ(object->Value(1), 0u);
    const u32* out = nullptr;
    // Despite finding no value, ValueOr points the output at a zero, so callers can read through
    // it without a null check.
    object->ValueOr(out, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out, 0u);
    const ResourceKey key = object->GetKey();
    EXPECT_EQ(key.source, 0xFFFFFFFFu);
    EXPECT_EQ(key.id, 0);
    char nameText[8];
    FixedString name(nameText, 8);
    name.Assign("old");
    object->GetName(name);
    EXPECT_STREQ(name.CStr(), "");
    EXPECT_EQ(object->Reserved10(), 1);
    EXPECT_EQ(object->Reserved6(), 0);
}

TEST_F(InterfaceObjectTest, BindFirstFindsEveryEntryOfTheTableAndValuesCountFromOne)
{
    for (const InterfaceEntry& entry : kFirst) {
        object->BindFirst(3, entry.id);
        EXPECT_EQ(object->GetId(), entry.id);
        EXPECT_EQ(object->Count(), entry.valueCount);
        // Values are numbered from 1, so both 0 and one past the count answer 0. For the entry
        // without values, that second check is Value(1).
        EXPECT_EQ(object->Value(0), 0u);
        EXPECT_EQ(object->Value(s32(entry.valueCount) + 1), 0u);
        for (u32 i = 1; i <= entry.valueCount; ++i)
            EXPECT_EQ(object->Value(s32(i)), entry.values[i - 1]) << entry.id << " " << i;
    }
    // The missing ids lie below the table, in its two gaps and above it. The loop before left id 9
    // bound, so a failed search must also clear the old binding.
    for (s16 missing : {s16(-5), s16(0), s16(3), s16(10)}) {
        object->BindFirst(3, missing);
        EXPECT_EQ(object->GetId(), 0) << missing;
        EXPECT_EQ(object->Count(), 0u) << missing;
    }
}

TEST_F(InterfaceObjectTest, TheHalvingSearchFindsEveryIdOfTablesOfAnySize)
{
    std::vector<InterfaceEntry> entries;
    for (u32 size = 1; size <= 9; ++size) {
        entries.clear();
        // The ids run 1, 4, 7 and so on, which leaves id + 1 free as a miss after each entry.
        // Sizes 1 to 9 give the halving both odd and even ranges.
        for (u32 i = 0; i < size; ++i)
            entries.push_back({kValuesA, 3, 0, s16(i * 3 + 1)});
        // The table is made after the vector is filled, since growing the vector may move its
        // storage and leave the pointer dangling.
        const InterfaceTable table = {entries.data(), size};
        for (u32 i = 0; i < size; ++i) {
            EXPECT_EQ(InterfaceObject::FindEntry(table, s16(i * 3 + 1)), &entries[i]) << size << " " << i;
            EXPECT_EQ(InterfaceObject::FindEntry(table, s16(i * 3 + 2)), nullptr) << size << " " << i;
        }
        EXPECT_EQ(InterfaceObject::FindEntry(table, 0), nullptr);
    }
}

TEST_F(InterfaceObjectTest, BindingOnAnEmptyTableGivesNullWithoutReadingIt)
{
    object->BindFirst(4, 2);
    EXPECT_EQ(object->GetId(), 0);
    EXPECT_EQ(object->Count(), 0u);
    EXPECT_EQ(object->BindSecondChecked(4, 2), -1);
    EXPECT_EQ(InterfaceObject::FindEntry(InterfaceTable{nullptr, 0}, 2), nullptr);
}

TEST_F(InterfaceObjectTest, TheSecondTableBindsOnlyWhenTheRecordExists)
{
    object->BindFirst(3, 2);
    ASSERT_EQ(object->GetId(), 2);
    object->BindSecond(8, 2);   // no record: the bindings stay
    EXPECT_EQ(object->GetId(), 2);

    // Here 0 means bound and -1 means not found, the reverse of the 1 and 0 used by
    // QueryInterface.
    EXPECT_EQ(object->BindSecondChecked(3, 2), 0);
    EXPECT_EQ(object->GetId(), 0);          // the first binding was cleared
    EXPECT_EQ(object->Value(1), 0u);
    EXPECT_EQ(object->Count(), 2u);         // counted from the second binding now
    const u32* out = nullptr;
    object->ValueOr(out, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out, 200u);
    object->ValueOr(out, 3);
    EXPECT_EQ(*out, 0u);
    // The pointer still holds the zero from the call before, so this only confirms that index 0 is
    // out of range as well.
    object->ValueOr(out, 0);
    EXPECT_EQ(*out, 0u);

    // The record exists but has no id 6, so the earlier binding is dropped. With a missing record,
    // BindSecond left the bindings alone.
    EXPECT_EQ(object->BindSecondChecked(3, 6), -1);
    EXPECT_EQ(object->Count(), 0u);
}

TEST_F(InterfaceObjectTest, BindAndBindKeyBindTheFirstTable)
{
    // Bind answers 0 here on success and again below for a file without a record, so the outcome
    // must be read from GetId.
    EXPECT_EQ(object->Bind(3, -4), 0);
    EXPECT_EQ(object->GetId(), -4);
    EXPECT_EQ(object->Value(3), 30u);
    ResourceKey key;
    key.Set(3, 2);
    // The key's source is the file index and its id the entry. BindKey answers 1 where Bind
    // answers 0 for the same kind of success.
    EXPECT_EQ(object->BindKey(key), 1);
    EXPECT_EQ(object->GetId(), 2);
    EXPECT_EQ(object->Bind(99, 2), 0);   // a file without a record binds nothing
    EXPECT_EQ(object->GetId(), 0);
    EXPECT_EQ(object->LookUpRecord(3), 0);
}

TEST_F(InterfaceObjectTest, WithoutARegisteredLookupNothingBinds)
{
    InterfaceObject::SetRecordLookup(nullptr);
    object->BindFirst(3, 2);
    EXPECT_EQ(object->GetId(), 0);
    EXPECT_EQ(object->BindSecondChecked(3, 2), -1);
}

} // namespace interfaceobject_test
