#include "text/e_stringhashtable.h"

#include <new>

EStringHashTable::EStringHashTable() : mMask(0), mCount(0) {}

EStringHashTable::EStringHashTable(const EStringHashTable& other) : EStringHashTable()
{
    Reserve(other.mChains.bucketCount);
    for (EStringHashNode* n = other.First(); n != nullptr; n = n->next)
        Set(n->key.CStr(), n->value);
}

EStringHashTable::~EStringHashTable()
{
    Clear();
    mChains.FreeBuckets();
}

u32 EStringHashTable::Hash(const char* key)
{
    u32 h = 0;
    for (const char* p = key != nullptr ? key : ""; *p != 0; ++p) {
        char c = (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
        h = h * 5 + u32(s32(static_cast<signed char>(c)));
    }
    return h;
}

EStringHashNode* EStringHashTable::Find(const char* key, uintptr_t* value) const
{
    EStringHashNode* n = mChains.Find(BucketOf(key), [key](const EStringHashNode* node) {
        return EString::CompareNoCase(node->key.CStr(), key) == 0;
    });
    if (n != nullptr && value != nullptr)
        *value = n->value;
    return n;
}

uintptr_t EStringHashTable::Get(const char* key) const
{
    EStringHashNode* n = Find(key);
    return n != nullptr ? n->value : 0;
}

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

EStringHashNode* EStringHashTable::InsertUnique(const char* key, uintptr_t value)
{
    if (Find(key) != nullptr)
        return nullptr;
    if (mChains.buckets == nullptr && !Resize(mChains.bucketCount))
        return nullptr;
    EStringHashNode* n = new (std::nothrow) EStringHashNode;
    if (n == nullptr)
        return nullptr;
    n->key.Assign(key);
    n->value = value;
    mChains.Link(BucketOf(key), n);
    ++mCount;
    if (mCount > mChains.bucketCount)
        Resize(mChains.bucketCount * 2);        // on failure the table keeps its buckets and stays usable
    return n;
}

bool EStringHashTable::Resize(u32 bucketCount)
{
    u32 mask = bucketCount - 1;
    if (!mChains.Rebuild(bucketCount, [mask](const EStringHashNode* n) { return Hash(n->key.CStr()) & mask; }))
        return false;
    mMask = mask;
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

void EStringHashTable::RemoveNode(EStringHashNode* node)
{
    mChains.Unlink(BucketOf(node->key.CStr()), node);
    delete node;
    --mCount;
}

void EStringHashTable::Clear()
{
    mChains.DeleteAll();
    mCount = 0;
}

void EStringHashTable::ClearAndFreeValues()
{
    EListLinks::FreeValues(First());
    Clear();
}

u32 EStringHashTable::Count() const { return EListLinks::Count(First()); }

void EStringHashTable::Assign(const EStringHashTable& other)
{
    if (&other == this)
        return;
    Clear();
    for (EStringHashNode* n = other.First(); n != nullptr; n = n->next)
        Set(n->key.CStr(), n->value);
}

void EStringHashTable::Reserve(u32 n)
{
    u32 count = mChains.bucketCount;
    while (count < n && count < 0x80000000u)
        count *= 2;
    if (count != mChains.bucketCount)
        Resize(count);
}

void EStringHashTable::ReleaseBuckets()
{
    if (First() != nullptr)
        return;
    mChains.FreeBuckets();
    mChains.bucketCount = 1;
    mMask = 0;
}

int EStringHashTable::Equals(const EStringHashTable& other) const
{
    if (Count() != other.Count())
        return 0;
    for (EStringHashNode* n = other.First(); n != nullptr; n = n->next) {
        EStringHashNode* mine = Find(n->key.CStr());
        if (mine == nullptr || mine->value != n->value)
            return 0;
    }
    return 1;
}
