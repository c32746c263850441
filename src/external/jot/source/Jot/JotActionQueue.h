// The action queue: the scripts a frame, a button, a clip event, a listener or a timer wants to run,
// deferred so that they run at one point of the frame, in order, after the display lists were updated.
//
// A ring of fixed capacity (from the start-up block) with one slot always left empty: it holds at most
// capacity - 1 entries, and an entry added to a full queue is dropped. An entry holds a reference to its
// instance (and, for a function call, to its context and function) until it is removed or cleared.
#pragma once

#include "base/e_types.h"

class JotValue;
// A frame's, button's or clip event's actions: its first word (big-endian, in the relocated movie image) is
// the console address of the action stream.
struct JotActionBlock {
    u8 streamWord[4];
};
const u8* JotActionBlockStream(const JotActionBlock* block);   // null for none

constexpr u32 kJotNullInput = 0;   // the input event word of an entry queued outside input handling

struct JotQueueEntry {
    enum Kind : u32 { kFree = 0, kAction = 1, kFunction = 2 };
    u32             kind = kFree;
    u32             inputWord = kJotNullInput;   // the input event in force while it runs
    s32             frameWord = 0;               // action: the instance's queued-frame word when queued
    u32             argumentCount = 0;           // function call
    JotActionBlock* block = nullptr;             // action
    JotValue*       target = nullptr;            // action: the instance; function call: the context
    JotValue*       function = nullptr;          // function call
};

class JotActionQueueC {
public:
    void    Init(u32 capacity);       // an empty ring from the general pool
    void    Free();                   // clears, then frees the ring

    bool    AddActionBack(JotActionBlock* block, JotValue* instance, u32 input = kJotNullInput, s32 frame = 0);
    bool    AddActionFront(JotActionBlock* block, JotValue* instance, u32 input = kJotNullInput, s32 frame = 0);
    bool    AddFunctionBack(JotValue* context, JotValue* function, u32 argumentCount, u32 input = kJotNullInput);
    bool    AddFunctionFront(JotValue* context, JotValue* function, u32 argumentCount, u32 input = kJotNullInput);
    // Removes the first action entry of the instance that is not the entry being run; false when none.
    bool    RemoveActionFor(const JotValue* instance);
    void    ClearActions();           // releases every entry's values; head and tail back at slot 0

    bool    IsEmpty() const { return mHead == mTail; }
    bool    IsFull() const { return mCapacity == 0 || Next(mTail) == mHead; }
    u32     Count() const { return mCapacity ? (mTail + mCapacity - mHead) % mCapacity : 0; }
    u32     Capacity() const { return mCapacity; }
    u32     Head() const { return mHead; }
    u32     Tail() const { return mTail; }
    // The i-th queued entry counted from the head (null past the tail).
    const JotQueueEntry* At(u32 i) const { return i < Count() ? &mEntries[(mHead + i) % mCapacity] : nullptr; }
    void    SetCurrent(s32 slot) { mCurrent = slot; }   // the slot being run, -1 for none
    // Slots, for the run: the entry at a slot, the slot after it, and whether it lies between head and tail.
    JotQueueEntry* EntryAt(u32 slot) { return slot < mCapacity ? &mEntries[slot] : nullptr; }
    u32     NextSlot(u32 slot) const { return Next(slot); }
    bool    IsLive(u32 slot) const
    {
        return mCapacity && slot < mCapacity && (slot + mCapacity - mHead) % mCapacity < Count();
    }
    s32     Current() const { return mCurrent; }
    void    MarkEntries(const char* label) const;       // the queued entries' counted values

private:
    u32     Next(u32 slot) const { return (slot + 1) % mCapacity; }
    u32     Prev(u32 slot) const { return (slot + mCapacity - 1) % mCapacity; }
    JotQueueEntry* Back();            // the tail slot, the tail advanced; null when full
    JotQueueEntry* Front();           // a slot before the head, the head moved back; null when full
    static void    ReleaseEntry(JotQueueEntry& entry);

    JotQueueEntry* mEntries = nullptr;
    u32            mHead = 0;
    u32            mTail = 0;
    s32            mCurrent = -1;
    u32            mCapacity = 0;
};
