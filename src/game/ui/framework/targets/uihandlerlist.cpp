// Name-keyed handler lists (see ui/framework/targets/uihandlerlist.h).
#include "ui/framework/targets/uihandlerlist.h"

#include <cstring>

UIHandlerList::UIHandlerList(const char* listName) : mListName(listName)
{
    mPool = new Node[kNodes];
    for (u32 i = 0; i < kNodes; ++i) {
        mPool[i] = Node{nullptr, i + 1 < kNodes ? &mPool[i + 1] : nullptr, nullptr, nullptr};
    }
    mFree = mPool;
    if (sOnCreate)
        sOnCreate(mListName);
}

UIHandlerList::~UIHandlerList()
{
    if (sOnDelete)
        sOnDelete(mListName);
    delete[] mPool;   // the names and delegates belong to the registrants
}

u32 UIHandlerList::Register(const char* name, UIDelegate* delegate)
{
    if (!name || !delegate || !mFree)
        return 0;
    for (const Node* node = mHead; node; node = node->next)
        if (std::strcmp(node->name, name) == 0)
            return 0;
    Node* node = mFree;
    mFree = node->next;
    *node = Node{mTail, nullptr, name, delegate};
    if (mTail)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
    return 1;
}

void UIHandlerList::Unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        mHead = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        mTail = node->prev;
}

void UIHandlerList::Release(Node* node)
{
    Unlink(node);
    *node = Node{nullptr, mFree, nullptr, nullptr};
    mFree = node;
    --mCount;
}

u32 UIHandlerList::Unregister(const UIDelegate* delegate)
{
    u32 removed = 0;
    for (Node* node = mHead; node;) {
        Node* next = node->next;
        if (node->delegate == delegate) {
            Release(node);
            removed = 1;
        }
        node = next;
    }
    return removed;
}

UIDelegate* UIHandlerList::Find(const char* lookup)
{
    if (!lookup)
        return nullptr;
    Node* node = mHead;
    while (node && std::strcmp(node->name, lookup) != 0)
        node = node->next;
    if (!node)
        return nullptr;
    if (node != mHead) {
        Unlink(node);
        node->prev = nullptr;
        node->next = mHead;
        mHead->prev = node;
        mHead = node;
    }
    return node->delegate;
}

char* UIHandlerList::DispatchGet(const char* lookup, const char* name)
{
    const UIDelegate* delegate = Find(lookup);
    return delegate ? delegate->CallGet(name) : nullptr;
}

void UIHandlerList::DispatchSet(const char* lookup, const char* name, const char* value)
{
    if (const UIDelegate* delegate = Find(lookup))
        delegate->CallSet(name, value);
}

char16_t* UIHandlerList::DispatchLocalizable(const char* lookup, const char* name)
{
    const UIDelegate* delegate = Find(lookup);
    return delegate ? delegate->CallGetLocalizable(name) : nullptr;
}
