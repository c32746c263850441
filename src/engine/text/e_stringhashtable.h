// Hash table from strings to pointer-sized values, ignoring the case of ASCII letters.
//
// Keys are EStrings owned by their nodes. The hash folds a-z to A-Z and takes each byte as signed:
// h = h * 5 + c; the bucket is h & (bucketCount - 1). The bucket count is a power of two (1 when new);
// the bucket array is allocated on first use, and after an insertion that leaves more entries than
// buckets the count doubles, so the load never exceeds one entry per bucket. Nodes also form one list in
// insertion order, the iteration order (First, then next). Values are never owned except through
// ClearAndFreeValues. Insertions answer null and leave the table unchanged when memory runs out.
#pragma once

#include <cstdint>
#include "containers/e_hashchains.h"
#include "text/e_string.h"

struct EStringHashNode {
    EStringHashNode* prev;        // insertion order
    EStringHashNode* next;
    EStringHashNode* chainNext;
    EString          key;
    uintptr_t        value;
};

class EStringHashTable {
public:
    EStringHashTable();
    EStringHashTable(const EStringHashTable& other);
    ~EStringHashTable();
    EStringHashTable& operator=(const EStringHashTable& other) { Assign(other); return *this; }

    EStringHashNode* Find(const char* key, uintptr_t* value = nullptr) const;
    uintptr_t        Get(const char* key) const;                     // 0 when absent
    uintptr_t*       At(const char* key);                            // inserts 0 when absent (null: no memory)
    EStringHashNode* Set(const char* key, uintptr_t value);          // overwrites or inserts
    EStringHashNode* InsertUnique(const char* key, uintptr_t value); // null when the key is present
    int              Remove(const char* key);
    void             RemoveNode(EStringHashNode* node);
    void             Clear();                                        // keeps the bucket array
    void             ClearAndFreeValues();
    u32              Count() const;
    void             Assign(const EStringHashTable& other);          // clear, then Set each entry in order
    void             Reserve(u32 n);                                 // doubles the bucket count up to n
    void             ReleaseBuckets();                               // when empty: no array, one bucket
    int              Equals(const EStringHashTable& other) const;

    EStringHashNode* First() const { return mChains.first; }
    EStringHashNode* Last() const { return mChains.last; }
    u32              BucketCount() const { return mChains.bucketCount; }
    static u32       Hash(const char* key);

private:
    bool Resize(u32 bucketCount);     // false when the new array could not be allocated
    u32  BucketOf(const char* key) const { return Hash(key) & mMask; }

    EHashChains<EStringHashNode> mChains;
    u32                          mMask;
    u32                          mCount;
};
