// The host's short list of variable listeners: the targets a movie's member reads and writes go to when the
// player does not answer them itself (in practice the one root dispatcher).
//
// Ten slots filled from the front without gaps. Adding a listener already present moves it to the end; an
// eleventh is not added. Removing one moves every later one a slot forward. A write goes to every listener,
// last slot first; a read asks them last slot first and stops at the first answer (a text from
// `JotViewer::Alloc`, which the caller frees). Application thread only.
#pragma once

#include "base/e_types.h"

class UITarget;

class UIVariableListeners {
public:
    static constexpr u32 kSlots = 10;

    UITarget* Add(UITarget* listener);      // the listener in the slot before the new one (null: slot 0 or none)
    u32       Remove(UITarget* listener);   // 1 when it was there
    void      Clear();

    void  Set(const char* name, const char* value) const;
    char* Get(const char* name) const;

    u32       Count() const;
    UITarget* At(u32 slot) const { return slot < kSlots ? mSlots[slot] : nullptr; }

private:
    UITarget* mSlots[kSlots] = {};
};
