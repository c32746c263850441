/*
 * Checks the two containers that map a string to a number without regard to case, one ordered and
 * one hashed. The map tests read the order by walking the nodes and call CheckTree after changes.
 * The table tests follow the bucket count through growth, copying, release and reservation, then
 * fix the hash values themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "heap_test_support.h"
#include "text/e_stringhashtable.h"
#include "text/e_stringmap.h"

namespace stringmaps_test {

using WithMainHeap = heaptest::WithMainHeap;

// Two empty classes over one fixture give each container its own suite name.
class StringMap : public WithMainHeap {};
class StringHashTable : public WithMainHeap {};

std::vector<std::string> Keys(const EStringMap& m)
{
    std::vector<std::string> v;
    for (EStringMapNode* n = m.First(); n != nullptr; n = n->Next())
        v.push_back(n->key.CStr());
    return v;
}

TEST_F(StringMap, KeysIgnoreCaseAndSortByteWise)
{
    EStringMap m;
    m.Insert("b", 2);
    m.Insert("A", 1);
    m.Insert("c", 3);
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"A", "b", "c"}));
    m.Insert("_z", 4);
    m.Insert("", 5);
    // The underscore comes before "A" because keys compare as lower case: '_' is 0x5F and 'a' is
    // 0x61. The empty key sorts first.
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"", "_z", "A", "b", "c"}));
    EXPECT_EQ(m.Get("B"), 2u);
    // A key that is already present is refused with null unless the third argument allows
    // duplicates. The duplicate then follows the older entry, which is the order NextSame walks
    // in.
    EXPECT_EQ(m.Insert("C", 9), nullptr);
    EStringMapNode* dup = m.Insert("C", 9, true);
    EXPECT_EQ(m.NextSame(m.FindFirst("c")), dup);
    EXPECT_EQ(m.NextSame(dup), nullptr);
    EXPECT_GT(m.CheckTree(), 0);

    EStringMap copy(m);
    EXPECT_EQ(copy.Equals(m), 1);
    // Changes the value under the existing key "A", and the key keeps its spelling.
    copy.Set("a", 100);
    EXPECT_EQ(copy.Equals(m), 0);
    EStringMap remove;
    // Only the keys of this map matter, not its values. Removing "C" takes out both "c" and its
    // duplicate.
    remove.Insert("C", 0);
    remove.Insert("_Z", 0);
    copy.RemoveKeysOf(remove);
    EXPECT_EQ(Keys(copy), (std::vector<std::string>{"", "A", "b"}));
    EXPECT_GT(copy.CheckTree(), 0);
}

TEST_F(StringHashTable, GrowsByDoublingAndMatchesIgnoringCase)
{
    EStringHashTable t;
    EXPECT_EQ(t.BucketCount(), 1u);
    t.Set("Alpha", 1);
    t.Set("beta", 2);
    EXPECT_EQ(t.Get("ALPHA"), 1u);
    EXPECT_EQ(t.Get("BETA"), 2u);
    // Replaces the value but keeps the spelling of the first insertion, so the count stays at 2.
    t.Set("ALPHA", 3);
    EXPECT_EQ(t.Count(), 2u);
    EXPECT_STREQ(t.First()->key.CStr(), "Alpha");
    EXPECT_EQ(t.First()->value, 3u);
    EXPECT_EQ(t.InsertUnique("alpha", 4), nullptr);

    EStringHashTable g;
    // The table doubles when the entries would outnumber the buckets: the third entry makes 4, the
    // fifth 8 and the ninth 16.
    const u32 expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (u32 i = 0; i < 9; ++i) {
        std::string key = "key" + std::to_string(i);
        ASSERT_NE(g.InsertUnique(key.c_str(), i), nullptr);
        EXPECT_EQ(g.BucketCount(), expected[i]) << i;
    }
    for (u32 i = 0; i < 9; ++i)
        EXPECT_EQ(g.Get(("KEY" + std::to_string(i)).c_str()), i);

    EStringHashTable copy(g);
    EXPECT_EQ(copy.BucketCount(), 16u);
    EXPECT_EQ(copy.Equals(g), 1);
    EXPECT_EQ(copy.Remove("key3"), 1);
    EXPECT_EQ(copy.Equals(g), 0);
    EXPECT_EQ(copy.Count(), 8u);
    copy.Clear();
    copy.ReleaseBuckets();
    EXPECT_EQ(copy.BucketCount(), 1u);
    // Five is rounded up to the next power of two.
    copy.Reserve(5);
    EXPECT_EQ(copy.BucketCount(), 8u);
    *copy.At("new") = 7;
    // At created the missing entry and returned a pointer to its value, through which the 7 was
    // stored.
    EXPECT_EQ(copy.Get("NEW"), 7u);
}

TEST_F(StringHashTable, HashFoldsCaseAndTakesBytesAsSigned)
{
    EXPECT_EQ(EStringHashTable::Hash(""), 0u);
    EXPECT_EQ(EStringHashTable::Hash("ab"), EStringHashTable::Hash("AB"));
    // Each step multiplies the hash by 5 and adds the upper-case character, here 65 * 5 + 66 =
    // 391.
    EXPECT_EQ(EStringHashTable::Hash("AB"), u32('A') * 5 + u32('B'));
    // As a signed byte 0xFF is -1, which becomes 0xFFFFFFFF. Taking it as unsigned would give 255
    // and put such keys in other buckets.
    EXPECT_EQ(EStringHashTable::Hash("\xFF"), 0xFFFFFFFFu);
}

} // namespace stringmaps_test
