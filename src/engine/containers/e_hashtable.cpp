/*
 * Maps 32-bit keys to pointer-sized values, with the nodes kept in bucket chains and in one
 * insertion-order list. Lookups go through Find, and new nodes enter through Insert, which Set and
 * At call once Find has missed. Copying and comparing walk the insertion order, while Rehash
 * chains the same nodes again in a new bucket array, so pointers to nodes survive it.
 */
#include "containers/e_hashtable.h"

#include <new>

EHashTable::EHashTable(u32 bucketCount)
{
    // The count stands even when the array could not be allocated: the table then finds nothing and
    // refuses insertions.
    mChains.bucketCount = bucketCount != 0 ? bucketCount : 1;
    mChains.buckets = EHashChains<EHashNode>::NewBuckets(mChains.bucketCount);
}

// Copying through Set folds duplicate keys into one node that ends with the newest value, the one
// Find returns in the source.
EHashTable::EHashTable(const EHashTable& other) : EHashTable(other.mChains.bucketCount)
{
    for (EHashNode* n = other.First(); n != nullptr; n = n->next)
        Set(n->key, n->value);
}

EHashTable::~EHashTable()
{
    Clear();
    mChains.FreeBuckets();
}

EHashNode* EHashTable::Find(u32 key, uintptr_t* value) const
{
    EHashNode* n = mChains.Find(BucketOf(key), [key](const EHashNode* node) { return node->key == key; });
    if (n != nullptr && value != nullptr)
        *value = n->value;
    return n;
}

// A result of 0 means either an absent key or a stored 0; Find tells them apart.
uintptr_t EHashTable::Get(u32 key) const
{
    EHashNode* n = Find(key);
    return n != nullptr ? n->value : 0;
}

// A missing key is inserted with value 0. The pointer aims into the node, so it holds until that
// node is deleted.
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
    if (mChains.buckets == nullptr || (!allowDuplicates && Find(key) != nullptr))
        return nullptr;
    EHashNode* n = new (std::nothrow) EHashNode;
    if (n == nullptr)
        return nullptr;
    n->key = key;
    n->value = value;
    mChains.Link(BucketOf(key), n);
    return n;
}

EHashNode* EHashTable::FindNext(const EHashNode* node) const
{
    // The chain also holds other keys of the same bucket, hence the comparison; matches run from
    // newer to older.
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
    // Only the newest duplicate goes; an older one becomes the match for the next Find.
    RemoveNode(n);
    return 1;
}

void EHashTable::RemoveNode(EHashNode* node)
{
    // The bucket is recomputed from the key, so a linked node's key must not change.
    mChains.Unlink(BucketOf(node->key), node);
    delete node;
}

void EHashTable::Clear() { mChains.DeleteAll(); }

void EHashTable::ClearAndFreeValues()
{
    // Values are reached through the nodes, so they go first.
    EListLinks::FreeValues(First());
    Clear();
}

u32 EHashTable::Count() const { return EListLinks::Count(First()); }

void EHashTable::Assign(const EHashTable& other)
{
    if (&other == this)
        return;
    Clear();
    Rehash(other.mChains.bucketCount);
    for (EHashNode* n = other.First(); n != nullptr; n = n->next)
        Set(n->key, n->value);
}

void EHashTable::Rehash(u32 bucketCount)
{
    if (bucketCount == 0)
        bucketCount = 1;
    // A table without an array passes even at the same count, which retries the allocation.
    if (bucketCount == mChains.bucketCount && mChains.buckets != nullptr)
        return;
    // On failure the old array stays: the table stays usable.
    mChains.Rebuild(bucketCount, [bucketCount](const EHashNode* n) { return n->key % bucketCount; });
}

void EHashTable::Compact()
{
    u32 count = Count();
    u32 power = 1;
    while (power < count)
        power <<= 1;
    // Five entries give power 8 and 7 buckets; two or fewer give 1.
    Rehash(power > 1 ? power - 1 : 1);
}

int EHashTable::Equals(const EHashTable& other) const
{
    // With distinct keys, equal counts rule out extra keys here, which the loop would not see.
    if (Count() != other.Count())
        return 0;
    for (EHashNode* n = other.First(); n != nullptr; n = n->next) {
        EHashNode* mine = Find(n->key);
        if (mine == nullptr || mine->value != n->value)
            return 0;
    }
    return 1;
}
