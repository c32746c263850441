/*
 * Maps strings to pointer-sized values without regard to ASCII letter case. Each node sits on two
 * lists: a bucket chain for lookup and a doubly linked list in insertion order, which drives
 * copying, clearing and rehashing. The bucket array is allocated on the first insertion and its
 * size stays a power of two, so a mask picks the bucket. Find underlies the lookups, and
 * InsertUnique is where nodes are created.
 */
#include "e_stringhashtable.h"

#include <cstring>
#include <new>
#include "e_heap.h"

EStringHashTable::EStringHashTable()
    : mFirst(nullptr), mLast(nullptr), mBuckets(nullptr), mBucketCount(1), mMask(0), mCount(0)
{
}

EStringHashTable::EStringHashTable(const EStringHashTable& other) : EStringHashTable()
{
    Reserve(other.mBucketCount);
    for (EStringHashNode* n = other.mFirst; n != nullptr; n = n->next)
        Set(n->key.CStr(), n->value);
}

EStringHashTable::~EStringHashTable()
{
    Clear();
    if (mBuckets != nullptr)
        EHeap::GetMainHeap()->Free(mBuckets);
}

// Folds a-z to upper case so that keys Find treats as equal share a bucket; null hashes like an
// empty string. "ab" and "AB" both give 65 * 5 + 66 = 391, which is bucket 7 under mask 7. Bytes
// above 127 count as negative, and the sum wraps at 32 bits.
u32 EStringHashTable::Hash(const char* key)
{
    u32 h = 0;
    for (const char* p = key != nullptr ? key : ""; *p != 0; ++p) {
        char c = (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
        h = h * 5 + u32(s32(static_cast<signed char>(c)));
    }
    return h;
}

// On a miss, *value is left as it was.
EStringHashNode* EStringHashTable::Find(const char* key, uintptr_t* value) const
{
    if (mBuckets == nullptr)
        return nullptr;
    for (EStringHashNode* n = mBuckets[Hash(key) & mMask]; n != nullptr; n = n->chainNext) {
        if (EString::CompareNoCase(n->key.CStr(), key) == 0) {
            if (value != nullptr)
                *value = n->value;
            return n;
        }
    }
    return nullptr;
}

// A result of 0 means either a missing key or a stored 0; Find tells them apart.
uintptr_t EStringHashTable::Get(const char* key) const
{
    EStringHashNode* n = Find(key);
    return n != nullptr ? n->value : 0;
}

// Adds a missing key with value 0; null means the insertion failed. The pointer survives a resize,
// which relinks nodes without moving them, but not the removal of its node.
uintptr_t* EStringHashTable::At(const char* key)
{
    EStringHashNode* n = Find(key);
    if (n == nullptr)
        n = InsertUnique(key, 0);
    return n != nullptr ? &n->value : nullptr;
}

EStringHashNode* EStringHashTable::Set(const char* key, uintptr_t value)
{
    EStringHashNode* n = Find(key);
    if (n != nullptr) {
        n->value = value;
        return n;
    }
    return InsertUnique(key, value);
}

// Returns null both for a key already present and for a failed allocation.
EStringHashNode* EStringHashTable::InsertUnique(const char* key, uintptr_t value)
{
    if (Find(key) != nullptr)
        return nullptr;
    if (mBuckets == nullptr && !Resize(mBucketCount))
        return nullptr;
    EStringHashNode* n = new (std::nothrow) EStringHashNode;
    if (n == nullptr)
        return nullptr;
    n->key.Assign(key);
    n->value = value;
    // The new node goes to the head of its chain but to the tail of the ordered list.
    EStringHashNode** chain = &mBuckets[Hash(key) & mMask];
    n->chainNext = *chain;
    *chain = n;
    n->prev = mLast;
    n->next = nullptr;
    if (mLast != nullptr)
        mLast->next = n;
    else
        mFirst = n;
    mLast = n;
    ++mCount;
    // Keeps the average chain at one node or less: from one bucket, the 2nd, 3rd and 5th
    // insertions grow the table to 2, 4 and 8.
    if (mCount > mBucketCount)
        Resize(mBucketCount * 2);        // on failure the table keeps its buckets and stays usable
    return n;
}

// bucketCount must be a power of two, or the mask would skip buckets. The new array is obtained
// before the old one is freed, so a failure changes nothing.
bool EStringHashTable::Resize(u32 bucketCount)
{
    void* p = EHeap::GetMainHeap()->Alloc(bucketCount * u32(sizeof(EStringHashNode*)), 0);
    if (p == nullptr)
        return false;
    std::memset(p, 0, bucketCount * sizeof(EStringHashNode*));
    if (mBuckets != nullptr)
        EHeap::GetMainHeap()->Free(mBuckets);
    mBuckets = static_cast<EStringHashNode**>(p);
    mBucketCount = bucketCount;
    mMask = bucketCount - 1;
    // Walks the ordered list, because this loop overwrites the chainNext links.
    for (EStringHashNode* n = mFirst; n != nullptr; n = n->next) {
        EStringHashNode** chain = &mBuckets[Hash(n->key.CStr()) & mMask];
        n->chainNext = *chain;
        *chain = n;
    }
    return true;
}

int EStringHashTable::Remove(const char* key)
{
    EStringHashNode* n = Find(key);
    if (n == nullptr)
        return 0;
    RemoveNode(n);
    return 1;
}

// The node must belong to this table. Its key is needed to find the chain, so it is deleted last.
void EStringHashTable::RemoveNode(EStringHashNode* node)
{
    EStringHashNode** link = &mBuckets[Hash(node->key.CStr()) & mMask];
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
    --mCount;
}

void EStringHashTable::Clear()
{
    EStringHashNode* n = mLast;
    while (n != nullptr) {
        EStringHashNode* prev = n->prev;
        delete n;
        n = prev;
    }
    mFirst = nullptr;
    mLast = nullptr;
    mCount = 0;
    // The array is kept for reuse, but its heads still point at deleted nodes and must be zeroed.
    if (mBuckets != nullptr)
        std::memset(mBuckets, 0, mBucketCount * sizeof(EStringHashNode*));
}

// Each value must be a main-heap block held under one key only, since it is freed once per node.
void EStringHashTable::ClearAndFreeValues()
{
    for (EStringHashNode* n = mFirst; n != nullptr; n = n->next)
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(n->value));
    Clear();
}

u32 EStringHashTable::Count() const
{
    u32 count = 0;
    for (EStringHashNode* n = mFirst; n != nullptr; n = n->next)
        ++count;
    return count;
}

void EStringHashTable::Assign(const EStringHashTable& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (EStringHashNode* n = other.mFirst; n != nullptr; n = n->next)
        Set(n->key.CStr(), n->value);
}

void EStringHashTable::Reserve(u32 n)
{
    u32 count = mBucketCount;
    // Doubles up to the first power of two that fits, so 100 gives 128 from a single bucket. The
    // upper bound stops count from wrapping to 0, and the table is never shrunk here.
    while (count < n && count < 0x80000000u)
        count *= 2;
    if (count != mBucketCount)
        Resize(count);
}

// Does nothing while nodes exist. Otherwise it returns to the constructed state, and the next
// insertion allocates again.
void EStringHashTable::ReleaseBuckets()
{
    if (mFirst != nullptr)
        return;
    if (mBuckets != nullptr)
        EHeap::GetMainHeap()->Free(mBuckets);
    mBuckets = nullptr;
    mBucketCount = 1;
    mMask = 0;
}

// Insertion order is ignored. Keys are unique, so equal counts plus a match for each of the
// other's nodes prove both tables hold the same pairs.
int EStringHashTable::Equals(const EStringHashTable& other) const
{
    if (Count() != other.Count())
        return 0;
    for (EStringHashNode* n = other.mFirst; n != nullptr; n = n->next) {
        EStringHashNode* mine = Find(n->key.CStr());
        if (mine == nullptr || mine->value != n->value)
            return 0;
    }
    return 1;
}
