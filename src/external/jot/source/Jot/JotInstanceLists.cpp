// The player object's instance lists (see JotInstanceLists.h).
#include "JotInstanceLists.h"

#include "Jot.h"
#include "JotCIH.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"

// Keeps two fixed-capacity arrays of instances in pool memory, each entry owning one reference.
// Neither list looks for duplicates, so an instance appended twice holds two entries and two
// references, and Remove gives back both. Init overwrites the array pointer without freeing it, so
// a list already in use must go through Free first.
void JotNewInstanceList::Init(s32 capacity)
{
    mCount = 0;
    mCapacity = capacity > 0 ? u32(capacity) : 0;
    mEntries = mCapacity ? static_cast<JotCIH**>(JotPoolAlloc(mCapacity * sizeof(JotCIH*))) : nullptr;
}

void JotNewInstanceList::Free()
{
    ReleaseAll();
    // The pool is given the same byte size as at allocation, so the capacity may be reset only
    // after this.
    if (mEntries)
        JotPoolFree(mEntries, mCapacity * sizeof(JotCIH*));
    mEntries = nullptr;
    mCapacity = 0;
}

bool JotNewInstanceList::Append(JotCIH* instance)
{
    if (!instance)
        return false;
    if (mCount >= mCapacity) {
        JotTraceText("JotAnimationPoolData: the new-instance list is full, an instance was not listed");
        return false;
    }
    mEntries[mCount++] = instance;
    instance->AddRef(JOT_HERE);
    return true;
}

void JotNewInstanceList::Remove(JotCIH* instance)
{
    // Compacts in place and keeps the order: removing A from A, B, A, C leaves B, C with a count
    // of 2, and A is then released twice.
    u32 kept = 0;
    for (u32 i = 0; i < mCount; ++i) {
        JotCIH* entry = mEntries[i];
        if (entry == instance)
            continue;
        mEntries[kept++] = entry;
    }
    const u32 removed = mCount - kept;
    mCount = kept;
    // Released after the list is consistent: a release may destroy the instance.
    for (u32 i = 0; i < removed; ++i)
        instance->Release(JOT_HERE);
}

void JotNewInstanceList::ReleaseAll()
{
    // The count drops before each release, so code reached from a release sees only entries the
    // list still holds.
    while (mCount > 0) {
        JotCIH* entry = mEntries[--mCount];
        entry->Release(JOT_HERE);
    }
}

void JotNewInstanceList::MarkEntries(const char* label) const
{
    for (u32 i = 0; i < mCount; ++i)
        JotMarkReference(nullptr, mEntries[i], label);
}

void JotButtonInstanceList::Init(s32 capacity)
{
    mCount = 0;
    mCapacity = capacity > 0 ? u32(capacity) : 0;
    mEntries = mCapacity ? static_cast<JotButtonListEntry*>(JotPoolAlloc(mCapacity * sizeof(JotButtonListEntry)))
                         : nullptr;
}

void JotButtonInstanceList::Free()
{
    Clear();
    if (mEntries)
        JotPoolFree(mEntries, mCapacity * sizeof(JotButtonListEntry));
    mEntries = nullptr;
    mCapacity = 0;
}

bool JotButtonInstanceList::Append(JotCIH* button, const float* matrix)
{
    if (!button || !matrix)
        return false;
    if (mCount >= mCapacity) {
        // A list set up with no capacity refuses silently; only a real list that has filled up is
        // reported.
        if (mCapacity > 0)
            JotTraceText("JotAnimationPoolData: the button instance list is full, a button was not listed");
        return false;
    }
    JotButtonListEntry& entry = mEntries[mCount++];
    entry.button = button;
    // The floats are copied, so the caller's matrix need not outlive the call.
    for (int i = 0; i < 6; ++i)
        entry.matrix[i] = matrix[i];
    button->AddRef(JOT_HERE);
    return true;
}

void JotButtonInstanceList::Remove(JotCIH* button)
{
    u32 kept = 0;
    for (u32 i = 0; i < mCount; ++i) {
        if (mEntries[i].button == button)
            continue;
        mEntries[kept++] = mEntries[i];
    }
    // Counted rather than read back from the array, because compaction may have overwritten the
    // removed slots.
    const u32 removed = mCount - kept;
    mCount = kept;
    for (u32 i = 0; i < removed; ++i)
        button->Release(JOT_HERE);
}

void JotButtonInstanceList::Clear()
{
    while (mCount > 0) {
        JotCIH* button = mEntries[--mCount].button;
        button->Release(JOT_HERE);
    }
}

void JotButtonInstanceList::MarkEntries(const char* label) const
{
    for (u32 i = 0; i < mCount; ++i)
        JotMarkReference(nullptr, mEntries[i].button, label);
}
