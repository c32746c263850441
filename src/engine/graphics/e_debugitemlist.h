// The engine's debug item list: one global, doubly linked list of the debug value items
// (graphics/e_debugvalue.h) that the debug value overlay shows and steps.
//
// Items are linked through their own first two words (mPrevious, mNext); the list does not own them. The
// game's option registry appends its options' items when it adds them to the debug menu and removes them
// before it frees them.
//
// Remove leaves the removed item's own links as they were. An item that is not in the list (never pushed,
// already removed, or in another list) is found out by a walk of the list and changes nothing: removing it
// blindly would cut this list's ends and count. Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_debugvalue.h"

class EDebugItemList {
public:
    EDebugItemList() = default;   // empty

    EDebugItemList(const EDebugItemList&) = delete;
    EDebugItemList& operator=(const EDebugItemList&) = delete;

    void PushBack(EDebugValueItem* item);   // at the tail; null ignored
    void Remove(EDebugValueItem* item);     // null, an empty list or a stray item: nothing
    bool Contains(const EDebugValueItem* item) const;
    void Reset() { mHead = mTail = nullptr; mCount = 0; }   // forgets every item, links untouched

    EDebugValueItem* GetHead() const { return mHead; }
    EDebugValueItem* GetTail() const { return mTail; }
    s32              GetCount() const { return mCount; }

private:
    EDebugValueItem* mHead = nullptr;
    EDebugValueItem* mTail = nullptr;
    s32              mCount = 0;
};

// The engine's list, empty at start-up; nothing in it is freed at exit.
extern EDebugItemList gDebugItemList;
