// A name-keyed list of handlers: the variable names a screen target serves, each with the target's delegate.
//
// Three lists exist (`UIGetVariableHandlers`, `UISetVariableHandlers`, `UIGetLocalizableHandlers`, see
// uilists.h). A name is registered once: a second registration of the same text, or one into a full pool of
// 200 nodes, answers 0 and the first registrant keeps the name. Names are not copied (the registrant keeps its
// text alive) and delegates are held by address. A dispatch finds the name by text from the head, moves its node
// to the head and calls the delegate with the full variable name, which may differ from the lookup name when the
// root dispatcher routes by prefix. Beside the list, an index by the name's hash finds a node without walking
// the list (a movie reading its names in the same order every frame would otherwise find each at the far end
// of a move-to-front list). The pool and the index are carved once at construction; nothing is allocated
// afterwards. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidelegate.h"

class UIHandlerList {
public:
    static constexpr u32 kNodes = 200;

    explicit UIHandlerList(const char* listName);
    ~UIHandlerList();
    UIHandlerList(const UIHandlerList&) = delete;
    UIHandlerList& operator=(const UIHandlerList&) = delete;

    u32 Register(const char* name, UIDelegate* delegate);   // 0: pool full, name taken, or a null argument
    u32 Unregister(const UIDelegate* delegate);              // every node of the delegate; 0 when none was there

    // The delegate serving `lookup`, moved to the head; null when the name is not registered.
    UIDelegate* Find(const char* lookup);
    char*       DispatchGet(const char* lookup, const char* name);                   // list A
    void        DispatchSet(const char* lookup, const char* name, const char* value); // list B
    char16_t*   DispatchLocalizable(const char* lookup, const char* name);           // list C

    u32         Count() const { return mCount; }
    const char* HeadName() const { return mHead ? mHead->name : nullptr; }
    const char* GetListName() const { return mListName; }

    // Told the list's name as each list is made and deleted (the order of both is checked through them).
    static inline void (*sOnCreate)(const char* listName) = nullptr;
    static inline void (*sOnDelete)(const char* listName) = nullptr;

private:
    struct Node {
        Node*       prev;
        Node*       next;
        const char* name;
        UIDelegate* delegate;
        u32         hash;   // of the name
    };
    static constexpr u32 kIndexSlots = 512;   // a power of two, more than twice the pool

    void  Unlink(Node* node);
    void  Release(Node* node);
    Node* Lookup(const char* name, u32 hash) const;
    void  IndexInsert(Node* node);
    void  IndexRemove(Node* node);
    void  RebuildIndex();

    const char* mListName;
    Node*       mHead = nullptr;
    Node*       mTail = nullptr;
    Node*       mFree = nullptr;
    Node*       mPool = nullptr;
    Node**      mIndex = nullptr;   // open addressing; kRemoved marks a slot whose node went
    u32         mRemovedSlots = 0;
    u32         mCount = 0;
};
