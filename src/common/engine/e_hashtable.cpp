/*
 * Maps 32-bit keys to pointer-sized values through chained buckets. Every node sits in two
 * structures at once: the chain of its bucket, used for lookup, and a doubly linked list in
 * insertion order, used for counting, copying, clearing and rebuilding the chains. The bucket
 * array comes from the main heap and may be missing after a failed allocation; lookups then find
 * nothing and insertions answer null until Rehash obtains one. Values are freed only by
 * ClearAndFreeValues.
 */
#include "e_hashtable.h"

#include <cstring>
#include <new>
#include "e_heap.h"

namespace {

EHashNode** NewBuckets(u32 count)
{
    void* p = EHeap::GetMainHeap()->Alloc(count * u32(sizeof(EHashNode*)), 0);
    if (p != nullptr)
        std::memset(p, 0, count * sizeof(EHashNode*));
    return static_cast<EHashNode**>(p);
}

void FreeBuckets(EHashNode** buckets)
{
    if (buckets != nullptr)
        EHeap::GetMainHeap()->Free(buckets);
}

} // namespace

// The bucket count is kept at 1 or more, because it is the divisor that picks a key's chain.
EHashTable::EHashTable(u32 bucketCount)
    : mFirst(nullptr), mLast(nullptr), mBuckets(nullptr), mBucketCount(bucketCount != 0 ? bucketCount : 1)
{
    mBuckets = NewBuckets(mBucketCount);
}

EHashTable::EHashTable(const EHashTable& other) : EHashTable(other.mBucketCount)
{
    // Copying through Set merges equal keys: a source holding 5 twice, with values 1 and then 2,
    // yields one node with value 2.
    for (EHashNode* n = other.mFirst; n != nullptr; n = n->next)
        Set(n->key, n->value);
}

EHashTable::~EHashTable()
{
    // Clear also zeroes the bucket array, so it must run before the array is freed.
    Clear();
    FreeBuckets(mBuckets);
}

EHashNode* EHashTable::Find(u32 key, uintptr_t* value) const
{
    if (mBuckets == nullptr)
        return nullptr;
    for (EHashNode* n = mBuckets[key % mBucketCount]; n != nullptr; n = n->chainNext) {
        if (n->key == key) {
            if (value != nullptr)
                *value = n->value;
            return n;
        }
    }
    return nullptr;
}

uintptr_t EHashTable::Get(u32 key) const
{
    EHashNode* n = Find(key);
    return n != nullptr ? n->value : 0;
}

// The address points into the node and outlives a Rehash, which relinks nodes without moving them.
// It ends with the node's removal.
uintptr_t* EHashTable::At(u32 key)
{
    EHashNode* n = Find(key);
    if (n == nullptr)
        n = Insert(key, 0, false);
    return n != nullptr ? &n->value : nullptr;
}

EHashNode* EHashTable::Set(u32 key, uintptr_t value)
{
    EHashNode* n = Find(key);
    if (n != nullptr) {
        n->value = value;
        return n;
    }
    return Insert(key, value, false);
}

EHashNode* EHashTable::Insert(u32 key, uintptr_t value, bool allowDuplicates)
{
    if (mBuckets == nullptr || (!allowDuplicates && Find(key) != nullptr))
        return nullptr;
    EHashNode* n = new (std::nothrow) EHashNode;
    if (n == nullptr)
        return nullptr;
    n->key = key;
    n->value = value;
    EHashNode** chain = &mBuckets[key % mBucketCount];
    // Pushing at the front makes Find meet the newest of several equal keys first.
    n->chainNext = *chain;
    *chain = n;
    n->prev = mLast;
    n->next = nullptr;
    if (mLast != nullptr)
        mLast->next = n;
    else
        mFirst = n;
    mLast = n;
    return n;
}

// Continues down the same chain to the next older node of the key. Other keys must be skipped:
// with 4 buckets, 1 and 5 share a chain.
EHashNode* EHashTable::FindNext(const EHashNode* node) const
{
    for (EHashNode* n = node->chainNext; n != nullptr; n = n->chainNext)
        if (n->key == node->key)
            return n;
    return nullptr;
}

int EHashTable::Remove(u32 key)
{
    EHashNode* n = Find(key);
    if (n == nullptr)
        return 0;
    RemoveNode(n);
    return 1;
}

// The node must belong to this table and still have the key it was inserted with, since the key
// selects the chain to search. Going through the address of the link treats the chain's first node
// like the others.
void EHashTable::RemoveNode(EHashNode* node)
{
    EHashNode** link = &mBuckets[node->key % mBucketCount];
    while (*link != nullptr && *link != node)
        link = &(*link)->chainNext;
    if (*link == node)
        *link = node->chainNext;
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        mFirst = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        mLast = node->prev;
    delete node;
}

void EHashTable::Clear()
{
    EHashNode* n = mLast;
    while (n != nullptr) {
        EHashNode* prev = n->prev;
        delete n;
        n = prev;
    }
    mFirst = nullptr;
    mLast = nullptr;
    // The array is kept for reuse, but its chains would otherwise lead to deleted nodes.
    if (mBuckets != nullptr)
        std::memset(mBuckets, 0, mBucketCount * sizeof(EHashNode*));
}

// Each value must be a heap block held by one node only, or it would be freed twice.
void EHashTable::ClearAndFreeValues()
{
    for (EHashNode* n = mFirst; n != nullptr; n = n->next)
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(n->value));
    Clear();
}

u32 EHashTable::Count() const
{
    u32 count = 0;
    for (EHashNode* n = mFirst; n != nullptr; n = n->next)
        ++count;
    return count;
}

void EHashTable::Assign(const EHashTable& other)
{
    // Clearing first would destroy the source of a self-assignment.
    if (&other == this)
        return;
    Clear();
    Rehash(other.mBucketCount);
    for (EHashNode* n = other.mFirst; n != nullptr; n = n->next)
        Set(n->key, n->value);
}

void EHashTable::Rehash(u32 bucketCount)
{
    if (bucketCount == 0)
        bucketCount = 1;
    // An equal count still goes on when the array is missing, which gives a failed allocation
    // another try.
    if (bucketCount == mBucketCount && mBuckets != nullptr)
        return;
    EHashNode** buckets = NewBuckets(bucketCount);
    if (buckets == nullptr)
        return;                          // keeps the old array: the table stays usable
    FreeBuckets(mBuckets);
    mBuckets = buckets;
    mBucketCount = bucketCount;
    // The old chains are simply overwritten; the insertion list is untouched and reaches every
    // node. Walking it oldest first leaves the newest equal key in front again.
    for (EHashNode* n = mFirst; n != nullptr; n = n->next) {
        EHashNode** chain = &mBuckets[n->key % mBucketCount];
        n->chainNext = *chain;
        *chain = n;
    }
}

void EHashTable::Compact()
{
    u32 count = Count();
    u32 power = 1;
    while (power < count)
        power <<= 1;
    // Takes one less than the smallest power of two that reaches the count: 5 nodes give power 8
    // and 7 buckets.
    Rehash(power > 1 ? power - 1 : 1);
}

// Insertion order does not matter. With unique keys, equal counts make a check in one direction
// enough.
int EHashTable::Equals(const EHashTable& other) const
{
    if (Count() != other.Count())
        return 0;
    for (EHashNode* n = other.mFirst; n != nullptr; n = n->next) {
        EHashNode* mine = Find(n->key);
        if (mine == nullptr || mine->value != n->value)
            return 0;
    }
    return 1;
}
