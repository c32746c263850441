// The player's value sets (see JotValueSet.h).
#include "JotValueSet.h"

#include "Jot.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotValue.h"

void JotValueSet::Init(u16 capacity)
{
    mCount = 0;
    mCapacity = capacity;
    mSlots = nullptr;
    if (capacity == 0)
        return;
    mSlots = static_cast<JotValue**>(JotPoolAlloc(u32(capacity) * sizeof(JotValue*)));
    for (u16 i = 0; i < capacity; ++i)
        mSlots[i] = nullptr;
}

void JotValueSet::Free()
{
    RemoveAll();
    if (mSlots)
        JotPoolFree(mSlots, u32(mCapacity) * sizeof(JotValue*));
    mSlots = nullptr;
    mCapacity = 0;
}

bool JotValueSet::Add(JotValue* value)
{
    if (!value || Contains(value))
        return value != nullptr;
    if (mCount >= mCapacity) {
        // The callers add without looking at the capacity; a set sized from the start-up block must not be
        // overrun by a movie with more buttons or listeners than it allows.
        JotTraceText("JotValueSet: full, a value was not added");
        return false;
    }
    ++mCount;
    for (u16 step = 0, slot = u16(mCount % mCapacity); step < mCapacity; ++step, slot = u16((slot + 1) % mCapacity)) {
        if (!mSlots[slot]) {
            mSlots[slot] = value;
            value->AddRef(JOT_HERE);
            return true;
        }
    }
    --mCount;   // not reached: a set below capacity has an empty slot
    return false;
}

bool JotValueSet::Remove(JotValue* value)
{
    for (u16 i = 0; i < mCapacity; ++i) {
        if (mSlots[i] == value && value) {
            --mCount;
            mSlots[i] = nullptr;
            value->Release(JOT_HERE);
            return true;
        }
    }
    return false;
}

void JotValueSet::RemoveAll()
{
    for (u16 i = 0; i < mCapacity; ++i) {
        if (JotValue* member = mSlots[i]) {
            mSlots[i] = nullptr;
            member->Release(JOT_HERE);
        }
    }
    mCount = 0;
}

bool JotValueSet::Contains(const JotValue* value) const
{
    for (u16 i = 0; i < mCapacity; ++i)
        if (mSlots[i] == value && value)
            return true;
    return false;
}

void JotValueSet::MarkMembers(const char* label) const
{
    for (u16 i = 0; i < mCapacity; ++i)
        if (mSlots[i])
            JotMarkReference(nullptr, mSlots[i], label);
}
