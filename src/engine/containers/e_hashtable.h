// Chained hash table from 32-bit ids to pointer-sized values.
//
// A key's bucket is key mod bucketCount. Every node sits in its bucket's chain (new nodes at the head, so
// the newest of equal keys is found first) and in one list of all nodes in insertion order, which is the
// iteration order (first, then next). Nodes come from operator new and keep their address; the bucket
// array comes from MainHeap. Values are never owned, except through ClearAndFreeValues. A bucket count of
// 0 is taken as 1. Insertions answer null and leave the table unchanged when memory runs out.
#pragma once

#include <cstdint>
#include "base/e_types.h"
#include "containers/e_hashchains.h"

struct EHashNode {
    EHashNode* prev;          // insertion order
    EHashNode* next;
    EHashNode* chainNext;
    u32        key;
    uintptr_t  value;
};

class EHashTable {
public:
    explicit EHashTable(u32 bucketCount);
    EHashTable(const EHashTable& other);     // same bucket count, same entries
    ~EHashTable();
    EHashTable& operator=(const EHashTable& other) { Assign(other); return *this; }

    EHashNode* Find(u32 key, uintptr_t* value = nullptr) const;   // the first node of the key's chain
    uintptr_t  Get(u32 key) const;                                // 0 when absent
    uintptr_t* At(u32 key);              // the value's address, inserting 0 when absent (null: no memory)
    EHashNode* Set(u32 key, uintptr_t value);                     // overwrites or inserts
    EHashNode* Insert(u32 key, uintptr_t value, bool allowDuplicates);   // null when present and not allowed
    EHashNode* FindNext(const EHashNode* node) const;            // the next node of the same key in the chain
    int        Remove(u32 key);                                   // 1 when the node Find answers was removed
    void       RemoveNode(EHashNode* node);
    void       Clear();                                           // keeps the bucket array
    void       ClearAndFreeValues();                              // frees every value to MainHeap first
    u32        Count() const;
    void       Assign(const EHashTable& other);                   // other's bucket count and entries, in order
    void       Rehash(u32 bucketCount);
    void       Compact();                // (smallest power of two >= Count) - 1 buckets, at least 1
    int        Equals(const EHashTable& other) const;

    EHashNode* First() const { return mChains.first; }
    EHashNode* Last() const { return mChains.last; }
    u32        BucketCount() const { return mChains.bucketCount; }

private:
    u32 BucketOf(u32 key) const { return key % mChains.bucketCount; }

    EHashChains<EHashNode> mChains;
};
