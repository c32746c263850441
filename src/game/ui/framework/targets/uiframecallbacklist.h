// A priority-ordered list of per-frame callbacks: the update list and the render list the UI host walks around
// the movie's own step and drawing (see uilists.h).
//
// Nodes are kept by descending priority, equal priorities in registration order. `CallHigh` calls, head to
// tail, every callback of priority above 50 (before the movie), `CallLow` those of 50 or below (after it).
// A delegate is held once: registering the same address again, under any priority, answers 0, as does a
// registration into a full pool of 64 nodes. The pool is carved once at construction.
//
// A callback may unregister itself or any other callback while a walk runs (the main menu destroys the credits
// screen from its update): the node is only marked during the walk and returned to the pool when the walk
// ends, so every other live callback of that walk still runs once and no walk reads a freed node. Walks skip
// nodes without a delegate. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidelegate.h"

class ERenderDevice;

class UIFrameCallbackList {
public:
    static constexpr u32 kNodes = 64;
    static constexpr s32 kMoviePriority = 50;   // above it: before the movie; at or below: after it

    explicit UIFrameCallbackList(const char* listName);
    ~UIFrameCallbackList();
    UIFrameCallbackList(const UIFrameCallbackList&) = delete;
    UIFrameCallbackList& operator=(const UIFrameCallbackList&) = delete;

    u32 Register(s32 priority, UIDelegate* delegate, const char* name);   // 0: pool full, already held, or null
    u32 Unregister(const UIDelegate* delegate);                            // 0 when not held

    void CallHigh();                       // the update list's walks
    void CallLow();
    void CallHigh(ERenderDevice* device);  // the render list's walks
    void CallLow(ERenderDevice* device);

    u32         Count() const { return mCount; }
    const char* GetListName() const { return mListName; }

    static inline void (*sOnCreate)(const char* listName) = nullptr;
    static inline void (*sOnDelete)(const char* listName) = nullptr;   // see UIHandlerList::sOnDelete

private:
    struct Node {
        Node*       prev;
        Node*       next;
        s32         priority;
        UIDelegate* delegate;
        const char* name;
        bool        removed;   // unregistered during a walk; freed when the walk ends
    };
    template <class Call> void Walk(bool high, Call call);
    void Release(Node* node);

    const char* mListName;
    Node*       mHead = nullptr;
    Node*       mTail = nullptr;
    Node*       mFree = nullptr;
    Node*       mPool = nullptr;
    u32         mCount = 0;
    u32         mWalkDepth = 0;
    bool        mRemovedDuringWalk = false;
};
