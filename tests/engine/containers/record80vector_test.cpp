/*
 * Checks the growable array of 80-byte records: how Resize chooses the capacity, which records
 * survive it, and when storage is freed. Stamp fills each record with a byte made from its index,
 * and Stamped later tells whether the record still holds it, so a lost, shifted or half-copied
 * record shows up. Both rely on the heap that SetUp provides before each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "containers/e_record80vector.h"
#include "heap_test_support.h"

using namespace heaptest;

namespace record80vector_test {

class Records : public ::testing::Test {
protected:
    void SetUp() override { GiveMainHeap(); }

    // Covers from up to but not including to. Record 2 is filled with 0x42, so neighbours always
    // differ.
    static void Stamp(Record80Vector& v, s32 from, s32 to)
    {
        for (s32 i = from; i < to; ++i)
            std::memset(v[i].bytes, 0x40 + i, sizeof(v[i].bytes));
    }
    static bool Stamped(const Record80Vector& v, s32 i)
    {
        for (u8 b : v[i].bytes)
            if (b != u8(0x40 + i))
                return false;
        return true;
    }
};


TEST_F(Records, ANewVectorHoldsNothing)
{
    Record80Vector v;
    EXPECT_EQ(v.Data(), nullptr);
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(v.Capacity(), 0);
}

TEST_F(Records, ResizeTakesTheHintAsCapacityAndKeepsTheRecordsThatStay)
{
    Record80Vector v;
    // Each step starts from the vector the last one left. The capacity is the larger of n and
    // hint, and kept is the smaller of the old and new size: going from 3 records to 5 with hint
    // 10 gives capacity 10 and keeps 3.
    struct Step { s32 n; s32 hint; s32 size; s32 capacity; s32 kept; } steps[] = {
        {3, 0, 3, 3, 0},
        {5, 10, 5, 10, 3},
        {8, 10, 8, 10, 5},      // same capacity: the storage stays
        {2, 0, 2, 2, 2},
        {6, 3, 6, 6, 2},        // a hint below the size would overrun the storage
    };
    for (const Step& s : steps) {
        // Read before the call, since Resize may replace the storage.
        Record80* before = v.Data();
        s32 oldCapacity = v.Capacity();
        v.Resize(s.n, s.hint);
        EXPECT_EQ(v.Size(), s.size);
        EXPECT_EQ(v.Capacity(), s.capacity);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.Data()) % 16, 0u);
        if (oldCapacity == s.capacity) {
            EXPECT_EQ(v.Data(), before);
        }
        for (s32 i = 0; i < s.kept; ++i)
            EXPECT_TRUE(Stamped(v, i)) << "record " << i << " after Resize(" << s.n << ", " << s.hint << ")";
        // Stamped again only after the check, so the next step starts with known bytes in the
        // added records too.
        Stamp(v, 0, v.Size());
    }
}

TEST_F(Records, ACapacityOfZeroFreesTheStorage)
{
    Record80Vector v;
    v.Resize(4, 0);
    // Kept only to ask the heap about the address; it is never read through once the storage is
    // freed.
    void* storage = v.Data();
    v.Resize(0, 0);
    EXPECT_EQ(v.Data(), nullptr);
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(v.Capacity(), 0);
    EXPECT_EQ(EHeap::GetMainHeap()->IsBlock(storage, 1), 0);
}

TEST_F(Records, AllocationFailureChangesNothing)
{
    Record80Vector v;
    v.Resize(4, 0);
    Stamp(v, 0, 4);
    // The failed call must leave the same storage in place, not merely equal records in a new one.
    Record80* before = v.Data();
    v.Resize(20000000, 0);                                 // 1.6 GB
    EXPECT_EQ(v.Data(), before);
    EXPECT_EQ(v.Size(), 4);
    EXPECT_EQ(v.Capacity(), 4);
    for (s32 i = 0; i < 4; ++i)
        EXPECT_TRUE(Stamped(v, i));
}

TEST_F(Records, DestroyFreesAndZeroesAndCopiesAreExact)
{
    Record80Vector v;
    v.Resize(3, 8);
    Stamp(v, 0, 3);
    Record80Vector copy(v);
    EXPECT_EQ(copy.Size(), 3);
    // The copy takes the size as its capacity, 3, not the 8 of the source.
    EXPECT_EQ(copy.Capacity(), 3);
    EXPECT_NE(copy.Data(), v.Data());
    for (s32 i = 0; i < 3; ++i)
        EXPECT_TRUE(Stamped(copy, i));
    void* storage = v.Data();
    v.Destroy();
    EXPECT_EQ(v.Data(), nullptr);
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(v.Capacity(), 0);
    EXPECT_EQ(EHeap::GetMainHeap()->IsBlock(storage, 1), 0);
    Record80Vector::DestroyRange(copy.Data(), copy.Size());   // records need no work
    // Holds after the source is destroyed as well, so the copy has storage of its own.
    EXPECT_TRUE(Stamped(copy, 2));
}

} // namespace record80vector_test
