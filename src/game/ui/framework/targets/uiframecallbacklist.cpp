// Per-frame callback lists (see ui/framework/targets/uiframecallbacklist.h).
#include "ui/framework/targets/uiframecallbacklist.h"

#include "ui/framework/targets/uilistlinks.h"

namespace {
// Keeps callbacks in one linked list that is sorted as they are inserted, so a walk only follows
// the links and picks the nodes on its side of the movie's priority. Registering takes a node from
// the free list; unregistering gives it back, at once when no walk runs and otherwise through a
// mark that the outermost walk clears up. The four calls differ only in the side they pick and the
// delegate signature they use.
constexpr s32 kFreePriority = 75;   // what a free node holds
} // namespace

UIFrameCallbackList::UIFrameCallbackList(const char* listName) : mListName(listName)
{
    mPool = new Node[kNodes];
    for (u32 i = 0; i < kNodes; ++i)
        mPool[i] = Node{nullptr, i + 1 < kNodes ? &mPool[i + 1] : nullptr, kFreePriority, nullptr, nullptr, false};
    mFree = mPool;
    if (sOnCreate)
        sOnCreate(mListName);
}

UIFrameCallbackList::~UIFrameCallbackList()
{
    if (sOnDelete)
        sOnDelete(mListName);
    delete[] mPool;
}

u32 UIFrameCallbackList::Register(s32 priority, UIDelegate* delegate, const char* name)
{
    if (!delegate || !mFree)
        return 0;
    Node* before = nullptr;   // the first node of a lower priority
    for (Node* node = mHead; node; node = node->next) {
        if (node->delegate == delegate)
            return 0;
        // Strictly lower, so a new 75 put into 75, 60, 50 stops at the 60 and lands behind the
        // older 75. The loop runs on after the place is found, as the delegate may be held further
        // down.
        if (!before && node->priority < priority)
            before = node;
    }
    Node* node = mFree;
    mFree = node->next;
    *node = Node{nullptr, nullptr, priority, delegate, name, false};
    if (before)
        uilinks::InsertBefore(node, before, mHead);
    else
        uilinks::Append(node, mHead, mTail);
    ++mCount;
    return 1;
}

void UIFrameCallbackList::Release(Node* node)
{
    uilinks::Unlink(node, mHead, mTail);
    *node = Node{nullptr, mFree, kFreePriority, nullptr, nullptr, false};
    mFree = node;
}

u32 UIFrameCallbackList::Unregister(const UIDelegate* delegate)
{
    if (!delegate)
        return 0;
    for (Node* node = mHead; node; node = node->next) {
        if (node->delegate != delegate)
            continue;
        // Counted here and not in Release, which comes later for a node marked during a walk;
        // until then that node still takes up room in the pool.
        --mCount;
        if (mWalkDepth) {
            // A walk may hold this node or its neighbours: keep it linked, without its delegate, until the walk
            // is over.
            node->delegate = nullptr;
            node->removed = true;
            mRemovedDuringWalk = true;
        } else {
            Release(node);
        }
        return 1;
    }
    return 0;
}

template <class Call> void UIFrameCallbackList::Walk(bool high, Call call)
{
    ++mWalkDepth;
    for (Node* node = mHead; node; node = node->next) {
        if (!node->delegate || (node->priority > kMoviePriority) != high)
            continue;
        call(*node->delegate);
    }
    // Only the outermost walk frees nodes, since it may still stand on one that was removed during
    // a nested walk.
    if (--mWalkDepth == 0 && mRemovedDuringWalk) {
        mRemovedDuringWalk = false;
        for (Node* node = mHead; node;) {
            Node* next = node->next;
            if (node->removed)
                Release(node);
            node = next;
        }
    }
}

void UIFrameCallbackList::CallHigh()
{
    Walk(true, [](const UIDelegate& d) { d.CallUpdate(); });
}

void UIFrameCallbackList::CallLow()
{
    Walk(false, [](const UIDelegate& d) { d.CallUpdate(); });
}

void UIFrameCallbackList::CallHigh(ERenderDevice* device)
{
    Walk(true, [device](const UIDelegate& d) { d.CallRender(device); });
}

void UIFrameCallbackList::CallLow(ERenderDevice* device)
{
    Walk(false, [device](const UIDelegate& d) { d.CallRender(device); });
}
