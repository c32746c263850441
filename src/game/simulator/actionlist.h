// Lists of actions: the entries of an interaction menu and the candidates of autonomous choice.
//
// A singly linked list of heap nodes, each an `Action` followed by the link, with head and tail. The list owns
// its nodes: `Remove`, `Clear` and the destructor free them; `PopFront` unlinks the first node and hands it
// to the caller, who frees it with `delete`. Removing a node that is not in the list, and popping an empty
// list, change nothing. Application thread only.
#pragma once

#include "simulator/action.h"

class ActionList {
public:
    struct Node {
        Action action;
        Node*  next = nullptr;
    };

    ActionList() = default;
    ~ActionList();
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;

    s32     Count() const;
    Node*   PushBackCopy(const Action& action);
    Node*   PushBackNew(WorldObject* person, WorldObject* target, s32 interactionId, s32 priority);
    void    Remove(Node* node);        // unlinks and frees it; a node of no list here is left alone
    void    Clear();
    Node*   PopFront();                // null on an empty list
    Node*   Head() const { return mHead; }
    Node*   Tail() const { return mTail; }

private:
    Node*   Append(Node* node);

    Node*   mHead = nullptr;
    Node*   mTail = nullptr;
};
