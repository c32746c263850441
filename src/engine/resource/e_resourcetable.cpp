// EResourceTable and EResourcePurgeList.
#include "resource/e_resourcetable.h"

#include <cstring>
#include "memory/e_heap.h"
#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

// ---- EResourceTable -----------------------------------------------------------------------------------

EResourceTable::EResourceTable(EResourceSet* set)
    : mSet(set), mPairs(nullptr), mCount(0), mCapacity(0), mPeakCount(0), mPeakInUse(0)
{
}

EResourceTable::~EResourceTable()
{
    Clear();
}

// Frees only the pair array; the resources it pointed to are not destroyed here.
void EResourceTable::Clear()
{
    EHeap::GetMainHeap()->Free(mPairs);
    mPairs = nullptr;
    mCount = 0;
    mCapacity = 0;
    mPeakCount = 0;
    mPeakInUse = 0;
}

void EResourceTable::Reserve(s32 capacity)
{
    if (capacity <= mCapacity)
        return;
    // The new array is obtained before the old one is released, so a failed allocation leaves
    // table and capacity as they were. Insert detects that failure by the unchanged capacity.
    Pair* pairs = static_cast<Pair*>(EHeap::GetMainHeap()->Alloc(u32(capacity) * sizeof(Pair)));
    if (!pairs)
        return;
    if (mCount != 0)
        std::memcpy(pairs, mPairs, u32(mCount) * sizeof(Pair));
    std::memset(pairs + mCount, 0, u32(capacity - mCount) * sizeof(Pair));
    EHeap::GetMainHeap()->Free(mPairs);
    mPairs = pairs;
    mCapacity = capacity;
}

// Halves the range [low, low + length) until it is empty. With ids 10, 20, 30, 40 and id 25, 30
// cuts length to 2, then 20 moves low to 2, the result. An id above all others gives mCount, so
// callers check the index before reading.
u32 EResourceTable::LowerBound(u32 id) const
{
    u32 low = 0;
    u32 length = u32(mCount);
    while (length > 0) {
        u32 half = length / 2;
        if (mPairs[low + half].id < id) {
            low += half + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    return low;
}

EResource* EResourceTable::Find(u32 id) const
{
    u32 index = LowerBound(id);
    if (index < u32(mCount) && mPairs[index].id == id)
        return mPairs[index].resource;
    return nullptr;
}

bool EResourceTable::Insert(u32 id, EResource* resource)
{
    if (mCount == mCapacity) {
        // Grows by half, for example from 100 to 150.
        Reserve(mCount + mCount / 2);
        if (mCount == mCapacity) {
            if (mSet->GetPurgeCount() == 0)
                return false;
            // A purge takes its victims out of this table through Remove, which shifts the pairs,
            // so the insert position is worked out only afterwards.
            mSet->PurgeSome();
            // The purge may have found nothing it was allowed to delete.
            if (mCount == mCapacity)
                return false;
        }
    }

    u32 position = u32(mCount);
    // An id above the last one is appended without a search. Otherwise some id is not below it, so
    // LowerBound returns a valid index.
    if (mCount != 0 && id <= mPairs[mCount - 1].id) {
        position = LowerBound(id);
        if (mPairs[position].id == id)
            return false;
        std::memmove(mPairs + position + 1, mPairs + position, (u32(mCount) - position) * sizeof(Pair));
    }
    mPairs[position].id = id;
    mPairs[position].resource = resource;
    ++mCount;
    if (mCount > mPeakCount)
        mPeakCount = mCount;
    // Entries waiting on the purge list are resident but not in use, so they are left out of this
    // peak.
    s32 inUse = mCount - s32(mSet->GetPurgeCount());
    if (inUse > mPeakInUse)
        mPeakInUse = inUse;
    return true;
}

bool EResourceTable::Remove(u32 id)
{
    u32 index = LowerBound(id);
    if (index >= u32(mCount) || mPairs[index].id != id)
        return false;
    if (mPairs[index].resource)
        mPairs[index].resource->mSet = nullptr;
    std::memmove(mPairs + index, mPairs + index + 1, (u32(mCount) - index - 1) * sizeof(Pair));
    --mCount;
    mPairs[mCount].id = 0;
    mPairs[mCount].resource = nullptr;
    return true;
}

// ---- EResourcePurgeList -------------------------------------------------------------------------------

EResourcePurgeList::EResourcePurgeList(EResourceSet* set)
    : mSet(set), mCount(0), mCapacity(kCapacity), mSkipped(0)
{
    std::memset(mEntries, 0, sizeof(mEntries));
}

void EResourcePurgeList::Add(EResource* resource)
{
    if (!mSet)
        return;
    mMutex.Lock();
    if (mCount == mCapacity) {
        // Purge takes the set's lock and then this mutex itself, so the mutex is given up first.
        // The count is tested again after relocking.
        mMutex.Unlock();
        Purge(5);
        mMutex.Lock();
        if (mCount == mCapacity) {
            mMutex.Unlock();
            // Not cached: it leaves the table before it is destroyed, or the table would keep a
            // pointer to a deleted object.
            mSet->mTable.Remove(resource->GetId());
            resource->Destroy();
            return;
        }
    }
    mEntries[mCount++] = resource;
    mMutex.Unlock();
}

u32 EResourcePurgeList::Purge(u32 count)
{
    if (!mSet)
        return 0;
    EResource* purged[kMaxPerPurge];
    u32 purgedCount = 0;

    mSet->Lock();
    mMutex.Lock();
    u32 window = mCount;
    if (window > count)
        window = count;
    if (window > kMaxPerPurge)
        window = kMaxPerPurge;
    // Purged entries gather at the front. With A, B, C, D, a window of 3 and only A kept, A swaps
    // with C, C and B are purged, and A, D remain.
    for (u32 i = 0; i < window;) {
        EResource* r = mEntries[i];
        if (r->CanPurge()) {
            purged[purgedCount++] = r;
            // Done under the set's lock, so the table no longer lists the resource by the time it
            // is destroyed below.
            mSet->mTable.Remove(r->GetId());
            ++i;
        } else {
            // Kept: swapped behind the window, and the entry swapped in is examined at the same index.
            mEntries[i] = mEntries[window - 1];
            mEntries[window - 1] = r;
            --window;
            ++mSkipped;
        }
    }
    std::memmove(mEntries, mEntries + purgedCount, (mCount - purgedCount) * sizeof(EResource*));
    mCount -= purgedCount;
    std::memset(mEntries + mCount, 0, purgedCount * sizeof(EResource*));
    mSet->Unlock();
    mMutex.Unlock();

    u32 freed = 0;
    for (u32 i = 0; i < purgedCount; ++i) {
        // The size is read before Destroy ends the resource. The added 1 makes even a resource of
        // size 0 count as progress.
        freed += 1 + purged[i]->GetSize();
        purged[i]->Destroy();
    }
    return freed;
}

void EResourcePurgeList::Remove(EResource* resource)
{
    for (u32 i = 0; i < mCount; ++i) {
        if (mEntries[i] == resource) {
            // Closes the gap and keeps the order of the remaining entries, since Purge starts from
            // the front.
            std::memmove(mEntries + i, mEntries + i + 1, (mCount - i - 1) * sizeof(EResource*));
            --mCount;
            mEntries[mCount] = nullptr;
            return;
        }
    }
}

bool EResourcePurgeList::Contains(EResource* resource)
{
    EScopedLock<EMutex> lock(mMutex);
    for (u32 i = 0; i < mCount; ++i)
        if (mEntries[i] == resource)
            return true;
    return false;
}
