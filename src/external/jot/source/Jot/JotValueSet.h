// A fixed-capacity unordered set of script values, by identity: the player object's sets of buttons, key
// listeners and input-receiving clips. The slots come from the general pool once, at start-up; nothing
// allocates while movies play. A member holds one reference.
//
// Add puts a new member into the first empty slot searching forward from the slot whose index is the new
// count, wrapping to slot 0. A full set refuses the value with one diagnostic through the host's Trace (the
// value lives on, not a member); nothing is ever written past the slots.
#pragma once

#include "base/e_types.h"

class JotValue;

class JotValueSet {
public:
    void      Init(u16 capacity);          // empty slots from the general pool (none for capacity 0)
    void      Free();                      // releases every member, then frees the slots
    bool      Add(JotValue* value);        // false: the set is full (a member already is one: true)
    bool      Remove(JotValue* value);     // false: not a member
    void      RemoveAll();                 // releases every member; the slots stay
    bool      Contains(const JotValue* value) const;
    u16       Count() const { return mCount; }
    u16       Capacity() const { return mCapacity; }
    JotValue* Slot(u16 index) const { return index < mCapacity ? mSlots[index] : nullptr; }
    void      MarkMembers(const char* label) const;   // for the collector's mark phase

private:
    u16        mCount = 0;
    u16        mCapacity = 0;
    JotValue** mSlots = nullptr;
};
