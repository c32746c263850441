// The engine's debug item list.
#include "graphics/e_debugitemlist.h"

// Appends and unlinks items of a doubly linked list, keeping head, tail and count in step.
EDebugItemList gDebugItemList;

void EDebugItemList::PushBack(EDebugValueItem* item)
{
    if (!item)
        return;
    item->mPrevious = mTail;
    if (mTail)
        mTail->mNext = item;
    else
        mHead = item;
    item->mNext = nullptr;
    mTail = item;
    ++mCount;
}

bool EDebugItemList::Contains(const EDebugValueItem* item) const
{
    for (const EDebugValueItem* at = mHead; at; at = at->mNext)
        if (at == item)
            return true;
    return false;
}

void EDebugItemList::Remove(EDebugValueItem* item)
{
    // The Contains walk proves membership first, so below an item that is not the head has a
    // previous neighbour, and one that is not the tail has a next.
    if (!item || mCount == 0 || !Contains(item))
        return;
    if (item != mHead)
        item->mPrevious->mNext = item->mNext;
    else
        mHead = item->mNext;
    if (item != mTail)
        item->mNext->mPrevious = item->mPrevious;
    else
        mTail = item->mPrevious;
    --mCount;
}
