// Behaviour constants: lists found by position and by key in a source's prepared table, and the "QdBcon" pool.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/objectdata_test_support.h"
#include "foundation/fixedstring.h"
#include "simulator/objectdata/behaviorconstants.h"

using namespace objtest;

namespace behaviorconstants_test {

// Source 0 has no constants. Source 1 has three lists with ids 4, 9 and 12, the second of them
// empty, so that an empty list can be told apart from a missing one.
class BehaviorConstantsTest : public ObjectDataFixture {
protected:
    void LoadConstants()
    {
        Kins kins;
        kins.sources.resize(2);
        kins.sources[1].constants = {{0x00010004, {7, -3, 12}}, {0x00010009, {}}, {0x0001000C, {-32768}}};
        Load(kins);
    }
};

// Positions count from 1, so both 0 and 4 lie outside a table of three. A failed load must drop
// the list read before it, otherwise the old values would still be readable.
TEST_F(BehaviorConstantsTest, LoadAtOutsideTheTableAnswers0AndClearsTheList)
{
    LoadConstants();
    // A new object starts without references: one AddRef followed by Release gives it back.
    TableBcon* bcon = new TableBcon();
    bcon->AddRef();
    ASSERT_EQ(bcon->LoadAt(1, 1), 1);
    EXPECT_EQ(bcon->GetCount(), 3u);
    EXPECT_EQ(bcon->GetValue(1), -3);
    EXPECT_EQ(bcon->GetKey(), (ResourceKey{1, 4})) << "the low 16 bits of the record's id";
    for (u32 position : {0u, 4u}) {
        EXPECT_EQ(bcon->LoadAt(1, position), 0) << position;
        EXPECT_EQ(bcon->GetCount(), 0u);
        EXPECT_EQ(bcon->GetRecord(), nullptr);
        for (u32 i : {0u, 1u, 100u})
            EXPECT_EQ(bcon->GetValue(i), 0) << position << " " << i;
    }
    EXPECT_EQ(bcon->LoadAt(0, 1), 0) << "a source without constants";
    bcon->Release();
}

// Finding an empty list answers 1 with a count of 0, while an unknown id answers 0. The key takes
// the requested id in both cases, so it does not show whether the load worked.
TEST_F(BehaviorConstantsTest, LoadFindsTheListByItsIdAndReadsOnlyInsideIt)
{
    LoadConstants();
    TableBcon* bcon = new TableBcon();
    bcon->AddRef();
    struct Case {
        u16  id;
        s32  found;
        u32  count;
        s16  first;
    } cases[] = {{4, 1, 3, 7}, {9, 1, 0, 0}, {12, 1, 1, -32768}, {5, 0, 0, 0}, {13, 0, 0, 0}};
    for (const Case& c : cases) {
        bcon->SetFlag(true);
        EXPECT_EQ(bcon->Load({1, c.id}), c.found) << c.id;
        EXPECT_EQ(bcon->GetCount(), c.count) << c.id;
        EXPECT_EQ(bcon->GetValue(0), c.first) << c.id;
        EXPECT_EQ(bcon->GetValue(c.count), 0) << "one past the list";
        EXPECT_EQ(bcon->GetKey(), (ResourceKey{1, c.id}));
    }
    char buffer[8];
    FixedString name(buffer, sizeof(buffer));
    // The text put in beforehand proves that GetName empties the buffer while still answering 1.
    name.Assign("x");
    EXPECT_EQ(bcon->GetName(name), 1);
    EXPECT_STREQ(name.CStr(), "");
    EXPECT_EQ(bcon->SetName("y"), 0);
    EXPECT_EQ(bcon->GetStorageKind(), 1u);
    // This entry form answers 0 for a position that LoadAt accepts.
    EXPECT_EQ(bcon->LoadAtEntry(1, 1), 0);
    EXPECT_EQ(bcon->Save({1, 4}), 0);
    bcon->Release();
}

// The pool has 90 blocks, and object 91 falls back to the main heap. Release has to return each
// block to where it came from, so the free count ends at 90 and not 91.
TEST_F(BehaviorConstantsTest, TheNinetyFirstLiveObjectComesFromTheHeapAndGoesBackThere)
{
    NamedBlockPool& pool = TableBcon::Pool();
    EXPECT_STREQ(pool.GetName(), "QdBcon");
    std::vector<TableBcon*> live;
    for (int i = 0; i < 91; ++i)
        live.push_back(new TableBcon());
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(pool.Holds(live[size_t(i)])) << i;
    EXPECT_FALSE(pool.Holds(live[90]));
    EXPECT_EQ(EHeap::FindAnyOwner(live[90]), EHeap::GetMainHeap());
    for (TableBcon* b : live) {
        b->AddRef();
        EXPECT_EQ(b->Release(), 0u);
    }
    EXPECT_EQ(pool.FreeCount(), 90u);
}

} // namespace behaviorconstants_test
