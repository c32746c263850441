// Function tables and attribute arrays.
#include <gtest/gtest.h>

#include "../../support/objectdata_test_support.h"
#include "simulator/objectdata/objectfunctiontable.h"

using namespace objtest;

namespace objectfunctiontable_test {

// Adds nothing to the shared fixture and only names the suite; the attribute array case further
// down does without it and provides the main heap itself.
class FunctionTableTest : public ObjectDataFixture {};

TEST_F(FunctionTableTest, AFreshRecordStartsWith271And391)
{
    ObjectFunctionTable* table = ObjectFunctionTable::Create();
    // Create hands the table out with nothing counted, so this single reference is what the
    // closing Release brings back to 0.
    table->AddRef();
    EXPECT_EQ(table->GetFirstTree(0), 0) << "no record yet";
    table->NewRecord();
    EXPECT_EQ(table->GetFirstTree(0), 271);
    EXPECT_EQ(table->GetFirstTree(1), 391);
    for (u32 i = 2; i < 30; ++i)
        EXPECT_EQ(table->GetFirstTree(i), 0) << i;
    for (u32 i = 0; i < 30; ++i)
        EXPECT_EQ(table->GetSecondTree(i), 0) << i;
    // Indices past the 30 entries of a record answer 0 instead of failing.
    EXPECT_EQ(table->GetFirstTree(30), 0);
    EXPECT_EQ(table->GetSecondTree(1000), 0);
    EXPECT_EQ(table->Load(0, 1), ObjectFunctionTable::kNoResource) << "no database";
    EXPECT_EQ(table->Release(), 0u);
}

TEST_F(FunctionTableTest, LoadFindsRecordsByComparingIdsAndTheFoundRecordWins)
{
    Kins kins;
    kins.sources.resize(2);
    // Ids far apart in sign: subtracting them would overflow and send the search the wrong way.
    kins.sources[1].functions = {{0x80000001u, {11}}, {5, {55, 56}}, {0x7FFFFFF0u, {99}}};
    Load(kins);
    ObjectFunctionTable* table = ObjectFunctionTable::Create();
    table->AddRef();
    // The fresh record is made before the search, so 271 would show up if a found record did not
    // take precedence.
    table->NewRecord();
    struct Case {
        u32 id;
        s16 first;
    } cases[] = {{0x80000001u, 11}, {5, 55}, {0x7FFFFFF0u, 99}};
    for (const Case& c : cases) {
        ASSERT_EQ(table->Load(1, c.id), 0) << std::hex << c.id;
        EXPECT_EQ(table->GetFirstTree(0), c.first) << "the found record, not the fresh one";
        ResourceKey key;
        table->GetKey(&key);
        // The key keeps only the low 16 bits of the id: 0x7FFFFFF0 becomes 0xFFF0, the value still
        // there after the miss below.
        EXPECT_EQ(key, (ResourceKey{1, u16(c.id & 0xFFFF)}));
    }
    EXPECT_EQ(table->GetFirstTree(1), 0);
    EXPECT_EQ(table->Load(1, 6), ObjectFunctionTable::kNoResource);
    ResourceKey key;
    table->GetKey(&key);
    EXPECT_EQ(key, (ResourceKey{1, 0xFFF0})) << "a miss leaves the key";
    EXPECT_EQ(table->GetFirstTree(0), 271) << "without a found record the own one answers";
    EXPECT_EQ(table->Load(0, 5), ObjectFunctionTable::kNoResource) << "a source without the array";
    // LoadByKey answers 1 for a hit, where Load answers 0.
    EXPECT_EQ(table->LoadByKey({1, 5}), 1);
    EXPECT_EQ(table->LoadByKey({1, 7}), 0);
    table->Release();
}

TEST(AttributeArray, AboveThe31999LimitItKeepsNothing)
{
    heaptest::GiveMainHeap();
    ObjectAttributeArray none(0x1234, 32000);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetValues(), nullptr);
    EXPECT_EQ(none.GetOwnerTypeId(), 0x1234u);
    ObjectAttributeArray full(0x1234, 31999);
    ASSERT_EQ(full.GetCount(), 31999);
    ASSERT_NE(full.GetValues(), nullptr);
    for (s32 i = 0; i < full.GetCount(); ++i)
        ASSERT_EQ(full.GetValues()[i], 0) << i;
    // A negative count is taken as an empty array rather than turned into a huge unsigned size.
    ObjectAttributeArray negative(1, -5);
    EXPECT_EQ(negative.GetCount(), 0);
}

} // namespace objectfunctiontable_test
