/*
 * Checks the linked list, hash table, ordered map and block list against a main heap set up for
 * the test. The helpers Values, Entries and Keys flatten a container into a std::vector by walking
 * its links, so one comparison covers both content and order. Since they follow the links in one
 * direction, the list and map tests add the container's own check, Validate or CheckTree, for the
 * remaining structure. The map is also run through random changes beside a std::multimap that
 * serves as the reference.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>
#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "containers/e_map.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"

namespace containers_test {

using WithMainHeap = heaptest::WithMainHeap;

class List : public WithMainHeap {};
class HashTable : public WithMainHeap {};
class Map : public WithMainHeap {};

// Follows the next links only, so a wrong prev link goes unnoticed here; Validate covers that
// direction.
std::vector<uintptr_t> Values(const EList& l)
{
    std::vector<uintptr_t> v;
    for (EListNode* n = l.head; n != nullptr; n = n->next)
        v.push_back(n->value);
    return v;
}

TEST_F(List, InsertionsKeepBothDirectionsLinked)
{
    EList l;
    EXPECT_EQ(l.Validate(), 1);
    EXPECT_EQ(l.ownsValues, 1u);
    EListNode* b = l.PushBack(2);
    l.PushFront(1);
    EListNode* d = l.PushBack(4);
    // The list grows from 1, 2, 4 to 1, 2, 3, 4. The two insertions that follow, before the head
    // and after the tail, must also move the head and tail pointers.
    l.InsertAfter(b, 3);
    l.InsertBefore(l.head, 0);
    l.InsertAfter(d, 5);
    EXPECT_EQ(Values(l), (std::vector<uintptr_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(l.Validate(), 1);
    EXPECT_EQ(l.Count(), 6u);
    EXPECT_EQ(l.Find(3), b->next);
    EXPECT_EQ(l.Find(9), nullptr);
    // Takes out a head, a tail and an inner node, the three cases with different links to mend: 0,
    // 5 and 2 go, and 1, 3, 4 stay.
    l.Remove(l.head);
    l.Remove(l.tail);
    l.Remove(b);
    EXPECT_EQ(Values(l), (std::vector<uintptr_t>{1, 3, 4}));
    EXPECT_EQ(l.Validate(), 1);

    // Saved so that the link can be mended before the list is used again and destroyed.
    EListNode* prev = l.tail->prev;
    l.tail->prev = nullptr;                 // a broken back link
    EXPECT_EQ(l.Validate(), 0);
    l.tail->prev = prev;
    EXPECT_EQ(l.Validate(), 1);
}

TEST_F(List, CopyingAndMovingLists)
{
    EList a, b;
    a.PushBack(1);
    a.PushBack(2);
    b.PushBack(9);
    // Both calls keep the order of the source: 9 becomes 1, 2, 9 and then 1, 2, 9, 1, 2.
    // PrependAll must not reverse it by pushing node after node to the front.
    b.PrependAll(a);
    b.AppendAll(a);
    EXPECT_EQ(Values(b), (std::vector<uintptr_t>{1, 2, 9, 1, 2}));
    // The list is its own source, so the copying has to stop after the original five entries
    // instead of chasing the growing tail.
    b.AppendAll(b);
    EXPECT_EQ(b.Count(), 10u);
    EList c;
    c.PushBack(7);
    // The 7 that was in the target is gone afterwards, and the source is left empty but valid.
    c.TakeFrom(a);
    EXPECT_EQ(Values(c), (std::vector<uintptr_t>{1, 2}));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Validate(), 1);
    EXPECT_EQ(c.Validate(), 1);
}

TEST_F(List, ClearAndFreeValuesFreesEveryValue)
{
    EList l;
    // The list stores plain integers, so the addresses of the blocks go in as uintptr_t.
    for (int i = 0; i < 3; ++i)
        l.PushBack(reinterpret_cast<uintptr_t>(EMalloc(32)));
    l.ClearAndFreeValues();                 // the sanitizer build reports a leak or a double free
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.tail, nullptr);
}

std::vector<std::pair<u32, uintptr_t>> Entries(const EHashTable& t)
{
    std::vector<std::pair<u32, uintptr_t>> v;
    for (EHashNode* n = t.First(); n != nullptr; n = n->next)
        v.push_back({n->key, n->value});
    return v;
}

TEST_F(HashTable, DuplicatesAreFoundNewestFirst)
{
    EHashTable t(7);
    EXPECT_NE(t.Insert(3, 30, false), nullptr);
    // With false as the last argument a key already present is refused: null comes back and the
    // value stays 30.
    EXPECT_EQ(t.Insert(3, 31, false), nullptr);
    EHashNode* second = t.Insert(3, 32, true);
    t.Insert(10, 100, false);               // same bucket as 3
    uintptr_t value = 0;
    EXPECT_EQ(t.Find(3, &value), second);
    EXPECT_EQ(value, 32u);
    EHashNode* next = t.FindNext(second);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->value, 30u);
    EXPECT_EQ(t.FindNext(next), nullptr);
    // The walk gives the entries of key 3 in insertion order, 30 before 32, although Find and
    // FindNext meet them newest first. Both orders are part of the contract.
    EXPECT_EQ(Entries(t), (std::vector<std::pair<u32, uintptr_t>>{{3, 30}, {3, 32}, {10, 100}}));

    EXPECT_EQ(t.Get(99), 0u);               // absent: 0
    *t.At(99) += 5;
    EXPECT_EQ(t.Get(99), 5u);
    t.Set(10, 101);
    EXPECT_EQ(t.Get(10), 101u);
    // Removes one entry, the newest, so the older value 30 shows again. A third Remove finds
    // nothing and returns 0.
    EXPECT_EQ(t.Remove(3), 1);
    EXPECT_EQ(t.Get(3), 30u);
    EXPECT_EQ(t.Remove(3), 1);
    EXPECT_EQ(t.Remove(3), 0);
    EXPECT_EQ(t.Count(), 2u);
}

TEST_F(HashTable, RehashCompactAndCopiesKeepEntriesAndOrder)
{
    // Zero buckets would leave no place for an entry, so the table takes one.
    EHashTable zero(0);
    EXPECT_EQ(zero.BucketCount(), 1u);
    zero.Set(1, 1);
    EXPECT_EQ(zero.Get(1), 1u);

    EHashTable t(13);
    t.Compact();
    EXPECT_EQ(t.BucketCount(), 1u);
    struct Step { u32 entries; u32 buckets; };
    // In these rows Compact rounds the entry count up to a power of two and subtracts one, with at
    // least one bucket: 5 entries round up to 8 and give 7 buckets, 9 round up to 16 and give 15.
    const Step steps[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 7}, {8, 7}, {9, 15}};
    u32 added = 0;
    for (const Step& s : steps) {
        while (added < s.entries) {
            t.Set(added * 11, added);
            ++added;
        }
        t.Compact();
        EXPECT_EQ(t.BucketCount(), s.buckets) << s.entries;
    }
    for (u32 i = 0; i < added; ++i)
        EXPECT_EQ(t.Get(i * 11), i);

    EHashTable copy(t);
    EXPECT_EQ(copy.BucketCount(), t.BucketCount());
    EXPECT_EQ(Entries(copy), Entries(t));
    EXPECT_EQ(copy.Equals(t), 1);
    // Changes a key both tables hold. Were the nodes shared, the original would change too and the
    // tables would still compare equal.
    copy.Set(0, 99);
    EXPECT_EQ(copy.Equals(t), 0);
    EHashTable assigned(3);
    // An entry the source lacks, in a table with another bucket count: Assign must remove it and
    // still give the source's order.
    assigned.Set(500, 1);
    assigned.Assign(t);
    EXPECT_EQ(Entries(assigned), Entries(t));
    t.Clear();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.Find(0), nullptr);
}

std::vector<u32> Keys(const EMap& m)
{
    std::vector<u32> v;
    for (EMapNode* n = m.First(); n != nullptr; n = n->Next())
        v.push_back(n->key);
    return v;
}

TEST_F(Map, DuplicatesFollowTheirEqualsInTheThread)
{
    EMap m;
    EMapNode* first = m.Insert(5, 50);
    EXPECT_EQ(m.Insert(5, 51), nullptr);
    EXPECT_EQ(m.Count(), 1u);
    EMapNode* second = m.Insert(5, 52, true);
    EMapNode* third = m.Insert(5, 53, true);
    // The largest key must sort last. Compared as signed it would be -1 and come first.
    m.Insert(0xFFFFFFFFu, 1);
    m.Insert(1, 1);
    EXPECT_EQ(Keys(m), (std::vector<u32>{1, 5, 5, 5, 0xFFFFFFFFu}));
    EXPECT_EQ(first->Next(), second);
    EXPECT_EQ(second->Next(), third);
    uintptr_t value = 0;
    // Gives the oldest of the equal keys, unlike the hash table's Find, so that Next can walk
    // through all three.
    EXPECT_EQ(m.FindFirst(5, &value), first);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(m.Get(7), 0u);
    *m.At(7) = 70;
    EXPECT_EQ(m.Get(7), 70u);
    EXPECT_EQ(m.Set(7, 71)->value, 71u);
    EXPECT_EQ(m.CheckTree() > 0, true);

    EMap copy(m);
    EXPECT_EQ(Keys(copy), Keys(m));
    EXPECT_EQ(copy.FindFirst(5)->value, 50u);
    copy.InsertAll(m, false);                // Set: nothing new
    EXPECT_EQ(copy.Count(), m.Count());
    // The map holds six entries by now, three of them with key 5. With duplicates allowed all six
    // go in again, which makes twelve.
    copy.InsertAll(m, true);
    EXPECT_EQ(copy.Count(), 2 * m.Count());
}

TEST_F(Map, RandomInsertionsAndRemovalsKeepTheTreeAndThreadSound)
{
    // A fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    EMap m;
    // Maps each key to its node in the map under test. A multimap keeps equal keys in insertion
    // order, and holding the pointers lets the test remove one particular duplicate.
    std::multimap<u32, EMapNode*> reference;
    for (int round = 0; round < 3000; ++round) {
        // Fewer than 220 possible keys for 3000 rounds, so duplicates are common. One draw in 200
        // is moved to the top sixteen values of the range.
        u32 key = random() % 200;
        if (key == 199)
            key = 0xFFFFFFF0u + random() % 16;
        // About two rounds in three insert, so the tree grows. An empty reference forces an
        // insertion, because the other branch takes a remainder by its size.
        if (random() % 3 != 0 || reference.empty()) {
            EMapNode* n = m.Insert(key, key, true);
            ASSERT_NE(n, nullptr);
            reference.insert({key, n});
        } else {
            auto it = reference.begin();
            std::advance(it, random() % reference.size());
            EMapNode* n = it->second;
            ASSERT_EQ(n->key, it->first);    // nodes never move
            m.RemoveNode(n);
            reference.erase(it);
        }
        if (round % 100 == 0) {
            ASSERT_GT(m.CheckTree(), 0) << round;
        }
    }
    ASSERT_GT(m.CheckTree(), 0);
    std::vector<u32> expected;
    for (auto& e : reference)
        expected.push_back(e.first);
    EXPECT_EQ(Keys(m), expected);
    // Empties the map from its upper end. An empty tree still passes the check, with the result 1.
    while (m.First() != nullptr)
        EXPECT_EQ(m.Remove(m.Last()->key), 1);
    EXPECT_EQ(m.CheckTree(), 1);
}

TEST(BlockList, DestroyingTheListFreesItsMemory)
{
    heaptest::GiveMainHeap(1u << 20);
    // A megabyte holds fifteen of these blocks at once: every one must go back when its list dies.
    for (int i = 0; i < 100; ++i) {
        EBlockList list;
        list.Init(1024, 64);
        // Null here means that an earlier list kept its block: a hundred are taken in turn where
        // fifteen fit.
        ASSERT_NE(list.GetMemory(), nullptr) << i;
    }
}

} // namespace containers_test
