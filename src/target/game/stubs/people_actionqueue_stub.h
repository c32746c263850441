// Stand-in for the person's action queue until the queue with its rules comes: a ring of ten actions of
// which tail - head are in use, entry i (0 the head, the running action) in ring slot (head + i) mod 10; both
// counters only grow. It appends copies, removes entries and attaches to or detaches from a HUD queue
// number; what it shows in the HUD and the person-level rules (priorities, cancels, interrupts) come with the
// real queue. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/action.h"

class ActionQueue {
public:
    static constexpr u32 kCapacity = 10;
    static constexpr u8  kNoHudQueue = 255;

    void    Init() { mHead = mTail = 0; mDetached = 1; mHudQueue = kNoHudQueue; }
    bool    Append(const Action& action)             // false when full
    {
        if (u32(Count()) >= kCapacity)
            return false;
        mEntries[mTail % kCapacity] = action;
        ++mTail;
        return true;
    }
    bool    RemoveAt(s32 position)                   // false outside the queue
    {
        if (position < 0 || position >= Count())
            return false;
        for (s32 i = position; i + 1 < Count(); ++i)
            Slot(i) = Slot(i + 1);
        if (position == 0)
            ++mHead;
        else
            --mTail;
        return true;
    }
    void    Attach(s32 player) { mHudQueue = u8(player); mDetached = 0; }
    void    Detach() { mHudQueue = kNoHudQueue; mDetached = 1; }

    s32     Count() const { return s32(mTail - mHead); }
    Action* GetEntry(s32 position) { return position >= 0 && position < Count() ? &Slot(position) : nullptr; }
    const Action* GetEntry(s32 position) const
    {
        return position >= 0 && position < Count() ? &mEntries[(mHead + u32(position)) % kCapacity] : nullptr;
    }
    bool    IsDetached() const { return mDetached != 0; }
    u8      GetHudQueue() const { return mHudQueue; }
    u32     GetHeadCounter() const { return mHead; }

private:
    Action& Slot(s32 position) { return mEntries[(mHead + u32(position)) % kCapacity]; }

    Action  mEntries[kCapacity];
    u32     mHead = 0;
    u32     mTail = 0;
    u8      mDetached = 1;
    u8      mHudQueue = kNoHudQueue;
};
