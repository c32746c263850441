// The two lists inside every resource set: the table of resident resources and the purge list of cached,
// unused ones.
//
// EResourceTable holds {id, resource} pairs sorted by id (unsigned), ids unique, in a flat MainHeap array
// searched by bisection; it grows by half its count when full. When it cannot grow it makes room by purging
// its set, and refuses the insertion when nothing could be purged. Dropping an entry clears that resource's
// owning set. The table is changed only under its set's lock.
//
// EResourcePurgeList holds, in arrival order, the resident resources of its set whose count fell to 0 while
// the set keeps unused resources: at most 800. It has its own mutex, always taken after the set's lock.
// A purge deletes the first entries that allow it and destroys them outside both locks.
#pragma once

#include "base/e_types.h"
#include "sync/e_sync.h"

class EResource;
class EResourceSet;

class EResourceTable {
public:
    struct Pair {
        u32        id;
        EResource* resource;
    };

    explicit EResourceTable(EResourceSet* set);
    ~EResourceTable();

    bool       Insert(u32 id, EResource* resource);   // false: id present, or full with nothing to purge
    bool       Remove(u32 id);                         // false when absent
    EResource* Find(u32 id) const;                     // null when absent
    u32        LowerBound(u32 id) const;               // first index whose id is not below id
    void       Reserve(s32 capacity);                  // grows only; keeps everything when allocation fails
    void       Clear();                                // frees the array, zeroes every field

    s32         Count() const { return mCount; }
    s32         Capacity() const { return mCapacity; }
    s32         PeakCount() const { return mPeakCount; }
    s32         PeakInUse() const { return mPeakInUse; }
    const Pair& At(s32 index) const { return mPairs[index]; }

    EResourceTable(const EResourceTable&) = delete;
    EResourceTable& operator=(const EResourceTable&) = delete;

private:
    EResourceSet* mSet;
    Pair*         mPairs;
    s32           mCount;
    s32           mCapacity;
    s32           mPeakCount;
    s32           mPeakInUse;
};

class EResourcePurgeList {
public:
    static constexpr u32 kCapacity     = 800;
    static constexpr u32 kMaxPerPurge  = 256;

    explicit EResourcePurgeList(EResourceSet* set);

    void Add(EResource* resource);       // caller holds the set's lock; a full list purges 5 first
    u32  Purge(u32 count);               // sum of 1 + size over the deleted resources; 0 when none
    void Remove(EResource* resource);    // caller holds the set's lock; the resource is on the list
    bool Contains(EResource* resource);

    u32  Count() const { return mCount; }
    u32  SkippedCount() const { return mSkipped; }

private:
    EMutex        mMutex;
    EResourceSet* mSet;
    EResource*    mEntries[kCapacity];
    u32           mCount;
    u32           mCapacity;
    u32           mSkipped;              // statistics: resources a purge found not purgeable
};
