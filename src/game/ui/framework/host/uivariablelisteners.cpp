// The host's variable listeners (see ui/framework/host/uivariablelisteners.h).
#include "ui/framework/host/uivariablelisteners.h"

#include "ui/framework/targets/uitarget.h"

UITarget* UIVariableListeners::Add(UITarget* listener)
{
    if (!listener)
        return nullptr;
    // Taking it out first prevents a duplicate, and also frees a slot when all ten are taken and
    // the listener is one of them, so re-adding it succeeds.
    Remove(listener);
    for (u32 slot = 0; slot < kSlots; ++slot) {
        if (!mSlots[slot]) {
            mSlots[slot] = listener;
            return slot ? mSlots[slot - 1] : nullptr;
        }
    }
    return nullptr;   // all ten taken: not added
}

u32 UIVariableListeners::Remove(UITarget* listener)
{
    for (u32 slot = 0; slot < kSlots; ++slot) {
        // A null listener would otherwise match the first empty slot and be reported as removed.
        if (mSlots[slot] != listener || !listener)
            continue;
        // Closes the gap: with A, B, C, removing B leaves A, C. Count relies on this, as it stops
        // at the first empty slot.
        for (u32 later = slot; later + 1 < kSlots; ++later)
            mSlots[later] = mSlots[later + 1];
        mSlots[kSlots - 1] = nullptr;
        return 1;
    }
    return 0;
}

void UIVariableListeners::Clear()
{
    for (UITarget*& slot : mSlots)
        slot = nullptr;
}

void UIVariableListeners::Set(const char* name, const char* value) const
{
    // The test comes before the decrement, so the body sees slots 9 down to 0 and the unsigned
    // index is not used after it wraps.
    for (u32 slot = kSlots; slot-- > 0;)
        if (mSlots[slot])
            mSlots[slot]->SetVariable(name, value);
}

char* UIVariableListeners::Get(const char* name) const
{
    for (u32 slot = kSlots; slot-- > 0;)
        if (mSlots[slot])
            if (char* answer = mSlots[slot]->GetVariable(name))
                return answer;
    return nullptr;
}

u32 UIVariableListeners::Count() const
{
    u32 count = 0;
    while (count < kSlots && mSlots[count])
        ++count;
    return count;
}
