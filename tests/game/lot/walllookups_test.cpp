/*
 * Checks two separate things: lookups of pattern records in a flat table of words, and the heap
 * that two-dimensional arrays take their storage from. The lookup tests hand static setters a
 * pointer, a record count and the words per record, then read back by record number. Those tables
 * outlive a test, so the fixture empties them afterwards.
 */
#include <gtest/gtest.h>

#include "heap_test_support.h"
#include "lot/arrayhooks.h"
#include "lot/walllookups.h"
#include "memory/e_heap.h"
#include "simulator/core/newarray2d.h"

namespace walllookups_test {

class WallLookupsTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The no-table checks that open the second lookup test rely on this when another test has
        // run before them.
        WallLookups::SetFloorPatterns({nullptr, 0, 0});
        WallLookups::SetWallPatterns({nullptr, 0, 0});
    }
};

// Three records of five words: word w of record n holds n * 100 + w.
const u32 kRecords[] = {0, 1, 2, 3, 4, 100, 101, 102, 103, 104, 200, 201, 202, 203, 204};

TEST_F(WallLookupsTest, FloorPatternsAnswerWordThreeAndWallPatternsWordTwo)
{
    WallLookups::SetFloorPatterns({kRecords, 3, 5});
    WallLookups::SetWallPatterns({kRecords, 3, 5});
    // Record 2 starts at word 10, so its word 3 is kRecords[13], 203.
    for (s32 n = 0; n < 3; ++n) {
        EXPECT_EQ(WallLookups::GetFloorPatternShaderId(n), u32(n * 100 + 3)) << n;
        EXPECT_EQ(WallLookups::GetFloorPatternKind(n), u32(n * 100 + 4)) << n;
        EXPECT_EQ(WallLookups::GetWallPaintShaderId(n), u32(n * 100 + 2)) << n;
    }
    EXPECT_EQ(WallLookups::GetFloorPatternCount(), 3u);
}

TEST_F(WallLookupsTest, NumbersOutsideTheTableAnswerZero)
{
    EXPECT_EQ(WallLookups::GetFloorPatternShaderId(1), 0u) << "no table";
    EXPECT_EQ(WallLookups::GetWallPaintShaderId(1), 0u) << "no table";
    EXPECT_EQ(WallLookups::GetFloorPatternKind(1), 0u) << "no table";
    EXPECT_EQ(WallLookups::GetFloorPatternCount(), 0u) << "no table";
    WallLookups::SetFloorPatterns({kRecords, 2, 5});
    WallLookups::SetWallPatterns({kRecords, 2, 5});
    // The array still holds a third record, so a lookup that ignored the count of 2 would answer
    // 202 to 204 for number 2.
    for (s32 n : {2, 3, 1000, -1}) {
        EXPECT_EQ(WallLookups::GetFloorPatternShaderId(n), 0u) << n;
        EXPECT_EQ(WallLookups::GetFloorPatternKind(n), 0u) << n;
        EXPECT_EQ(WallLookups::GetWallPaintShaderId(n), 0u) << n;
    }
    // The same words as five records of three: reading past record 0 would give 3 and 4, the start
    // of record 1.
    WallLookups::SetFloorPatterns({kRecords, 5, 3});
    EXPECT_EQ(WallLookups::GetFloorPatternShaderId(0), 0u) << "a record of three words has no word 3";
    EXPECT_EQ(WallLookups::GetFloorPatternKind(0), 0u) << "nor word 4";
}

TEST(ArrayHooks, ArraysTakeTheirStorageFromTheMainHeap)
{
    heaptest::GiveMainHeap();
    // Clears hooks that an earlier test may have installed, or the first array could get storage.
    NewArray2D::SetStorageFunctions(nullptr, nullptr);
    {
        NewArray2D none(2, 2, 4, "before");
        EXPECT_EQ(none.Data(), nullptr) << "no hooks: no storage";
    }
    InstallArrayAllocator();
    NewArray2D array(3, 4, 2, "after");
    ASSERT_NE(array.Data(), nullptr);
    EXPECT_NE(EHeap::GetMainHeap()->IsBlock(array.Data(), 0), 0) << "inside a block of the main heap";
}

} // namespace walllookups_test
