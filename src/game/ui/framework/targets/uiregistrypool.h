// The structure the UI's name registries share: a pool of nodes carved once (never grown), the used nodes in a
// doubly linked list with head and tail, the others on a free list. A lookup compares names by pointer, then
// by text, and moves the node it finds to the head. A node type has `prev`, `next`, `name` and `group`.
#pragma once

#include <cstring>

#include "base/e_types.h"
#include "ui/framework/targets/uilistlinks.h"

template <class Node, u32 Count> class UIRegistryPool {
public:
    UIRegistryPool()
    {
        for (u32 i = Count; i-- > 0;) {
            mNodes[i].next = mFree;
            mFree = &mNodes[i];
        }
    }

    // A cleared node appended at the tail; null when the pool is empty.
    Node* Add()
    {
        Node* node = mFree;
        if (!node)
            return nullptr;
        mFree = node->next;
        *node = Node{};
        uilinks::Append(node, mHead, mTail);
        ++mUsed;
        return node;
    }

    void Remove(Node* node)
    {
        uilinks::Unlink(node, mHead, mTail);
        *node = Node{};
        node->next = mFree;
        mFree = node;
        --mUsed;
    }

    // The node of the name, moved to the head; null when none.
    Node* Find(const char* name)
    {
        Node* node = Peek(name);
        if (node && node != mHead) {
            uilinks::Unlink(node, mHead, mTail);
            uilinks::InsertBefore(node, mHead, mHead);
        }
        return node;
    }
    // The node of the name where it is.
    Node* Peek(const char* name) const
    {
        if (!name)
            return nullptr;
        for (Node* node = mHead; node; node = node->next)
            if (node->name == name || (node->name && std::strcmp(node->name, name) == 0))
                return node;
        return nullptr;
    }

    // Calls `release` on the node of the name, then frees it: 1, or 0 when there is none.
    template <class Release> u32 RemoveName(const char* name, Release release)
    {
        Node* node = Peek(name);
        if (!node)
            return 0;
        release(node);
        Remove(node);
        return 1;
    }

    // Calls `release` on every node of the group, then frees it: the number removed.
    template <class Release> u32 RemoveGroup(const char* group, Release release)
    {
        u32 removed = 0;
        if (!group)
            return 0;
        for (Node* node = mHead; node;) {
            Node* next = node->next;
            if (node->group && std::strcmp(node->group, group) == 0) {
                release(node);
                Remove(node);
                ++removed;
            }
            node = next;
        }
        return removed;
    }

    Node* Head() const { return mHead; }
    u32   Used() const { return mUsed; }

private:
    Node  mNodes[Count] = {};
    Node* mHead = nullptr;
    Node* mTail = nullptr;
    Node* mFree = nullptr;
    u32   mUsed = 0;
};
