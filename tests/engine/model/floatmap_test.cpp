// The float-keyed ordered map: float order, duplicates in insertion order, removal and copies.
#include <gtest/gtest.h>

#include <vector>

#include "heap_test_support.h"
#include "model/e_floatmap.h"

namespace floatmap_test {

// Walks from First() through Next(), so the result is the map's in-order sequence; an empty map
// gives an empty vector.
std::vector<f32> Keys(const EFloatMap& map)
{
    std::vector<f32> keys;
    for (EFloatMapNode* n = map.First(); n != nullptr; n = n->Next())
        keys.push_back(n->key);
    return keys;
}

std::vector<uintptr_t> Values(const EFloatMap& map)
{
    std::vector<uintptr_t> values;
    for (EFloatMapNode* n = map.First(); n != nullptr; n = n->Next())
        values.push_back(n->value);
    return values;
}

using FloatMapTest = heaptest::WithMainHeap;

TEST_F(FloatMapTest, KeysOrderAsFloatsNotAsTheirBits)
{
    EFloatMap map;
    // Values start at 1 because Get returns 0 for an absent key, as the lookup of 2.0f below
    // shows.
    uintptr_t value = 0;
    for (f32 k : { 3.0f, -1.0f, 0.5f, -7.25f, 100.0f, 0.0f })
        ASSERT_NE(map.Insert(k, ++value, false), nullptr);
    // Compared as signed integers, the bits of -1.0f (0xBF800000) would sort before those of
    // -7.25f (0xC0E80000).
    EXPECT_EQ(Keys(map), (std::vector<f32>{ -7.25f, -1.0f, 0.0f, 0.5f, 3.0f, 100.0f }));
    EXPECT_GT(map.CheckTree(), 0);
    EXPECT_EQ(map.Get(-1.0f), 2u);
    EXPECT_EQ(map.Get(2.0f), 0u);
    EXPECT_EQ(map.Count(), 6u);
}

TEST_F(FloatMapTest, EqualKeysFollowInInsertionOrderOnlyWhenDuplicatesAreAllowed)
{
    EFloatMap map;
    ASSERT_NE(map.Insert(1.0f, 10, true), nullptr);
    ASSERT_NE(map.Insert(2.0f, 20, true), nullptr);
    ASSERT_NE(map.Insert(1.0f, 11, true), nullptr);
    ASSERT_NE(map.Insert(1.0f, 12, true), nullptr);
    // With duplicates disallowed, an existing key makes Insert return null and leaves the stored
    // values as they were.
    EXPECT_EQ(map.Insert(1.0f, 13, false), nullptr);
    EXPECT_EQ(Values(map), (std::vector<uintptr_t>{ 10, 11, 12, 20 }));
    EXPECT_EQ(map.FindFirst(1.0f)->value, 10u);

    // Set overwrites the 20 in place, while At adds a node for the absent key -3.0f, making five
    // entries.
    map.Set(2.0f, 21);
    *map.At(-3.0f) = 5;
    EXPECT_EQ(Values(map), (std::vector<uintptr_t>{ 5, 10, 11, 12, 21 }));
    // One call takes out a single node though three share the key: the count drops from 5 to 4.
    EXPECT_EQ(map.Remove(1.0f), 1);
    EXPECT_EQ(map.Remove(9.0f), 0);
    EXPECT_EQ(map.Count(), 4u);
    EXPECT_GT(map.CheckTree(), 0);
}

TEST_F(FloatMapTest, CopiesKeepDuplicatesAndClearEmpties)
{
    EFloatMap map;
    map.Insert(0.5f, 1, true);
    map.Insert(0.5f, 2, true);
    map.Insert(-0.5f, 3, true);
    EFloatMap copy(map);
    EXPECT_EQ(Values(copy), (std::vector<uintptr_t>{ 3, 1, 2 }));

    EFloatMap merged;
    merged.Insert(0.5f, 9, false);
    merged.InsertAll(map, false);      // Set: the equal keys overwrite one another
    // Key 0.5f goes from 9 to 1 to 2, and -0.5f arrives with 3.
    EXPECT_EQ(Values(merged), (std::vector<uintptr_t>{ 3, 2 }));

    map.Clear();
    EXPECT_EQ(map.First(), nullptr);
    EXPECT_EQ(map.Count(), 0u);
    // The copy has nodes of its own, so clearing the source leaves its three entries.
    EXPECT_EQ(copy.Count(), 3u);
}

} // namespace floatmap_test
