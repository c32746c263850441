// Stand-in for the person's action queue until the queue with its rules comes: a ring of ten actions of
// which tail - head are in use, entry i (0 the head, the running action) in ring slot (head + i) mod 10; both
// counters only grow. It appends copies and attaches to or detaches from a HUD queue number; what it shows
// in the HUD and the person-level rules (priorities, cancels, interrupts) come with the real queue.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/action.h"

class ActionQueue {
public:
    static constexpr u32 kCapacity = 10;

    u32     Count() const { return tail - head; }
    bool    Append(const Action& action)             // false when full
    {
        if (Count() >= kCapacity)
            return false;
        ring[tail % kCapacity] = action;
        ++tail;
        return true;
    }
    Action* At(u32 position) { return position < Count() ? &ring[(head + position) % kCapacity] : nullptr; }
    void    Init() { head = tail = 0; detached = 1; hudQueue = 255; }
    void    Attach(u8 player) { hudQueue = player; detached = 0; }
    void    Detach() { hudQueue = 255; detached = 1; }

    Action  ring[kCapacity];
    u32     head = 0;
    u32     tail = 0;
    u8      detached = 1;
    u8      hudQueue = 255;
};
