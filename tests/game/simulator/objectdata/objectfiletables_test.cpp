// The resources over an object file's prepared tables, made by the object resource factory and read through
// the object database: the routing-slot table by key and by position from 1, its decoded records, the
// entry reference, and tables whose counts or addresses lead outside the object data.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../../support/slottable_builders.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfiletables.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/routingslotset.h"

using namespace objtest;
using slottest::Slot;

namespace objectfiletables_test {

// These numbers are positions in kins.sources, so they must keep the order in which WithTables()
// lists its sources.
constexpr u32 kTables = 0;    // a source with a slot table and an entry table
constexpr u32 kPlain = 1;     // a source without either
constexpr u32 kCorrupt = 2;   // a source whose tables lead outside the image

// Builds the three sources the fixture loads before each test. The extra callbacks get the image
// and the offset of a record in it, and write the slot and entry tables that the record points to.
Kins WithTables()
{
    Kins kins;
    Source tables;
    tables.definitions = {{0x11110005, 1, 4}};
    tables.extra = [](Area& image, u32 record) {
        // Ids 130 and 131 cover two ways of having no records: an empty list and no list at all.
        // Fields not named in a Slot keep the builder's defaults, and the decoding test relies on
        // some of them.
        slottest::AddSlotTable(image, record,
                               {{100, std::vector<Slot>{Slot{.kind = 3, .minDistance = 9}, Slot{.kind = 0}}},
                                {130, std::vector<Slot>{}},
                                {131, std::nullopt},
                                {500, std::vector<Slot>{Slot{.kind = 1, .facingMode = -3, .resolution = 4}}}});
        // Entry 9 has no text, so it can be found by id and still lead nowhere.
        slottest::AddEntryTable(image, record, {{7, "door_knock"}, {9, std::nullopt}, {12, "phone_ring"}});
    };
    Source plain;
    plain.definitions = {{0x22220006, 2, 4}};
    Source corrupt;
    corrupt.extra = [](Area& image, u32 record) {
        slottest::AddSlotTable(image, record, {{1, std::vector<Slot>{Slot{}}}, {2, std::vector<Slot>{Slot{}}}});
        // Table 2's records claim more than the image holds.
        const u32 table = streamtest::ReadBE32At(image.bytes, record + slottest::kSlotTableWord) - quicktest::kLink;
        // Addresses in the image count from kLink, so subtracting it turns one into an offset into
        // bytes.
        const u32 records = streamtest::ReadBE32At(image.bytes, table + 8) - quicktest::kLink;
        // The count sits in the word just before the records. 0x10000000 claims over 268 million
        // of them, while table 1 keeps its true count and stays readable.
        quicktest::WriteBE32(image.bytes, records - 4, 0x10000000u);
        slottest::AddEntryTable(image, record, {{7, "x"}});
        // The same change for the entry table's own count. This has to follow AddEntryTable(),
        // which fills in the address read here. 0x7FFFFFFF is the largest positive s32, so a test
        // for negative counts would not catch it.
        quicktest::WriteBE32(image.bytes,
                             streamtest::ReadBE32At(image.bytes, record + slottest::kEntryTableWord) - quicktest::kLink - 4,
                             0x7FFFFFFFu);
    };
    // The order must match kTables, kPlain and kCorrupt.
    kins.sources = {tables, plain, corrupt};
    kins.global = s32(kPlain);
    kins.templatePerson = s32(kPlain);
    return kins;
}

class ObjectFileTablesTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a
        // database that did not load.
        ASSERT_NE(Load(WithTables()), nullptr);
    }
    void TearDown() override
    {
        // The factory instance is shared by all tests and keeps its modes. Without this reset, a
        // later test would get a RoutingSlotSet where it asks for a RoutingSlotTable, and Make()
        // would return null. It runs even when a test stops at a failed ASSERT.
        ObjectResourceFactory::Instance()->SetMode(RoutingSlotResource::kInterface, ResourceKey{kTables, 1}, 0);
        ObjectDataFixture::TearDown();
    }

    // What the factory makes for an interface and key, held by the caller.
    template <class T> T* Make(u32 interface, const ResourceKey& key)
    {
        ObjectDataObject* made = nullptr;
        if (ObjectResourceFactory::Instance()->CreateFor(interface, key, &made) != 1)
            return nullptr;
        // If the factory made another class, the reference is given back here so that nothing
        // leaks, and the caller gets null. Otherwise the caller holds the one reference and must
        // release it.
        T* object = dynamic_cast<T*>(made);
        if (!object)
            made->Release();
        return object;
    }
};

TEST_F(ObjectFileTablesTest, TheFactoryMakesTheTableForVariantZeroAndTheSetForVariantOne)
{
    RoutingSlotTable* table = Make<RoutingSlotTable>(RoutingSlotResource::kInterface, {kTables, 1});
    ASSERT_NE(table, nullptr) << "variant 0 is the default";
    EXPECT_EQ(table->GetRefCount(), 1u);
    EXPECT_EQ(table->Release(), 0u);

    // The mode decides the class at creation, so it has to be set before Make() is called for the
    // same interface and key.
    ObjectResourceFactory::Instance()->SetMode(RoutingSlotResource::kInterface, ResourceKey{kTables, 1}, 1);
    RoutingSlotSet* set = Make<RoutingSlotSet>(RoutingSlotResource::kInterface, {kTables, 1});
    ASSERT_NE(set, nullptr);
    // The load fails, yet the set keeps the key it was asked for, as the next check shows.
    EXPECT_EQ(set->LoadKey({kTables, 1}), 0) << "a prepared file holds no 'SLOT' resources";
    EXPECT_EQ(set->GetKey().source, kTables);
    EXPECT_EQ(set->Release(), 0u);

    // Entry 7 exists in this source, but passing its key to the factory does not load it; that
    // takes a LoadKey() call.
    ObjectFileEntryRef* entry = Make<ObjectFileEntryRef>(ObjectFileEntryRef::kInterfaceNumber, {kTables, 7});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetKey().source, ResourceKey::kNoSource) << "made empty";
    ObjectDataObject* out = nullptr;
    // A refused query adds no reference, so the release below still reaches 0.
    EXPECT_EQ(entry->QueryInterface(RoutingSlotResource::kInterface, &out), 0);
    EXPECT_EQ(entry->Release(), 0u);
}

TEST_F(ObjectFileTablesTest, ATableLoadsByIdAndDecodesItsRecords)
{
    RoutingSlotTable* table = Make<RoutingSlotTable>(RoutingSlotResource::kInterface, {kTables, 0});
    ASSERT_NE(table, nullptr);
    struct Case {
        u16 id;
        s32 answer;
        s32 count;
    };
    // An answer of 1 means the id was found, not that it has records: 130 and 131 answer 1 with a
    // count of 0. Ids 99, 101 and 501 miss before, between and after the stored ids. Since 99
    // follows 500, its count of 0 also shows that a miss drops the table loaded before.
    const Case cases[] = {{100, 1, 2}, {130, 1, 0}, {131, 1, 0}, {500, 1, 1}, {99, 0, 0}, {101, 0, 0}, {501, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(table->LoadKey({kTables, c.id}), c.answer) << c.id;
        EXPECT_EQ(table->GetCount(), c.count) << c.id;
        EXPECT_EQ(table->GetKey().id, c.id) << "the key is kept either way";
    }
    ASSERT_EQ(table->LoadKey({kTables, 100}), 1);
    // Records count from 0, unlike the positions LoadByIndex() takes. With two records, 0 and 1
    // are valid, and 2 or -1 give null.
    const SlotRecord* first = table->GetRecord(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 3);
    EXPECT_EQ(first->minDistance, 9);
    EXPECT_EQ(first->offsetX, 1.5f);
    EXPECT_EQ(first->extra3, 2u);
    EXPECT_EQ(first->gradient, 0.5f);
    EXPECT_EQ(first->resolution, 12);
    EXPECT_EQ(table->GetRecord(1)->kind, 0);
    EXPECT_EQ(table->GetRecord(2), nullptr);
    EXPECT_EQ(table->GetRecord(-1), nullptr);
    // The table reads prepared data in place of resources, so adding, removing and saving all
    // answer 0 and the count stays at 2.
    EXPECT_EQ(table->AddRecord(SlotRecord()), 0) << "read-only";
    EXPECT_EQ(table->RemoveRecord(0), 0);
    EXPECT_EQ(table->Save(), 0);
    EXPECT_EQ(table->GetCount(), 2);

    EXPECT_EQ(table->LoadKey({kPlain, 100}), 0) << "a file without a slot table";
    EXPECT_EQ(table->LoadKey({9, 100}), 0) << "no such file";
    EXPECT_EQ(table->LoadKey({ResourceKey::kNoSource, 100}), 0);
    // Table 100 was loaded with two records before these failures, so 0 shows that they let it go.
    EXPECT_EQ(table->GetCount(), 0);
    table->Release();
}

TEST_F(ObjectFileTablesTest, LoadingByPositionCountsFromOneAndTakesTheLastAtTheCount)
{
    RoutingSlotTable* table = Make<RoutingSlotTable>(RoutingSlotResource::kInterface, {kTables, 0});
    ASSERT_NE(table, nullptr);
    // The source has four tables, so positions 1 to 4 are valid, and 0, 5 and -1 fall just outside
    // or below that range.
    EXPECT_EQ(table->LoadByIndex(kTables, 0), 0);
    EXPECT_EQ(table->LoadByIndex(kTables, 5), 0);
    EXPECT_EQ(table->LoadByIndex(kTables, -1), 0);
    ASSERT_EQ(table->LoadByIndex(kTables, 4), 1);
    EXPECT_EQ(table->GetKey().source, kTables);
    // The key receives the id of the table found, not its position: position 4 holds id 500 and
    // position 1 holds id 100.
    EXPECT_EQ(table->GetKey().id, 500);
    ASSERT_EQ(table->GetCount(), 1);
    EXPECT_EQ(table->GetRecord(0)->facingMode, -3);
    ASSERT_EQ(table->LoadByIndex(kTables, 1), 1);
    EXPECT_EQ(table->GetKey().id, 100);
    EXPECT_EQ(table->GetCount(), 2);
    table->Release();
}

TEST_F(ObjectFileTablesTest, AnEntryReferenceKeepsTheEntryOfItsIdAndClearsItsName)
{
    ObjectFileEntryRef* entry = Make<ObjectFileEntryRef>(ObjectFileEntryRef::kInterfaceNumber, {kTables, 0});
    ASSERT_NE(entry, nullptr);
    // Gives the entry a name first, so the empty name after loading proves that LoadKey() cleared
    // it.
    entry->SetName("before");
    ASSERT_EQ(entry->LoadKey({kTables, 12}), 1);
    EXPECT_STREQ(entry->GetName(), "");
    char name[8];
    // Since the copy is refused, the buffer is left unread; it was not initialised.
    EXPECT_FALSE(entry->CopyName(name, sizeof name)) << "an empty name is not copied";
    EXPECT_STREQ(entry->GetEntryText(), "phone_ring");
    EXPECT_EQ(entry->LoadKey({kTables, 9}), 1) << "found, though it points nowhere";
    EXPECT_EQ(entry->GetEntry(), 0u);
    EXPECT_EQ(entry->GetEntryText(), nullptr);
    EXPECT_EQ(entry->LoadKey({kTables, 8}), 0);
    EXPECT_EQ(entry->GetEntryText(), nullptr);
    // A miss still records the id asked for, so the key alone does not tell whether an entry was
    // found.
    EXPECT_EQ(entry->GetKey().id, 8);
    EXPECT_EQ(entry->LoadKey({kPlain, 7}), 0);
    entry->Release();
}

TEST_F(ObjectFileTablesTest, TablesLeadingOutsideTheDataReadAsAbsent)
{
    RoutingSlotTable* table = Make<RoutingSlotTable>(RoutingSlotResource::kInterface, {kCorrupt, 0});
    ASSERT_NE(table, nullptr);
    // Table 1 shares the file with the damaged table 2 and still reads its one record, so the
    // damage stays local.
    EXPECT_EQ(table->LoadKey({kCorrupt, 1}), 1);
    EXPECT_EQ(table->GetCount(), 1);
    // The id is found, hence 1, but the count is cut to 0 so that a loop over the records reads
    // nothing outside the image.
    EXPECT_EQ(table->LoadKey({kCorrupt, 2}), 1);
    EXPECT_EQ(table->GetCount(), 0) << "records beyond the image are none";
    EXPECT_EQ(table->GetRecord(0), nullptr);
    table->Release();

    ObjectFileEntryRef* entry = Make<ObjectFileEntryRef>(ObjectFileEntryRef::kInterfaceNumber, {kCorrupt, 0});
    ASSERT_NE(entry, nullptr);
    // Here the bad count belongs to the table itself, so even id 7, which was written into it,
    // cannot be found.
    EXPECT_EQ(entry->LoadKey({kCorrupt, 7}), 0) << "a table whose count leaves the image is no table";
    entry->Release();
}

// A plain TEST, because names need no loaded sources and the set can live on the stack.
TEST(NamedResourceName, NamesAreCutToSixtyThreeCharactersAndCopiedWithinTheCallersRoom)
{
    RoutingSlotSet set;
    const std::string longName(80, 'n');
    set.SetName(longName.c_str());
    EXPECT_EQ(std::string(set.GetName()), std::string(63, 'n'));
    char small[5];
    // The copy succeeds even when cut: five bytes hold four characters and the terminator.
    ASSERT_TRUE(set.CopyName(small, sizeof small));
    EXPECT_STREQ(small, "nnnn");
    // A null name clears the old one, and GetName() gives an empty string, not null.
    set.SetName(nullptr);
    EXPECT_STREQ(set.GetName(), "");
}

} // namespace objectfiletables_test
