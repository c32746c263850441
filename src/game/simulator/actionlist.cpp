/*
 * Keeps actions in a singly linked chain with a tail pointer, so appending takes no walk while
 * counting and removing start from the head; head and tail are both null when the list is empty.
 */
#include "simulator/actionlist.h"

ActionList::~ActionList() { Clear(); }

s32 ActionList::Count() const
{
    s32 count = 0;
    for (const Node* node = mHead; node; node = node->next)
        ++count;
    return count;
}

ActionList::Node* ActionList::Append(Node* node)
{
    if (mTail)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    return node;
}

ActionList::Node* ActionList::PushBackCopy(const Action& action)
{
    Node* node = new Node;
    node->action = action;
    return Append(node);
}

ActionList::Node* ActionList::PushBackNew(WorldObject* person, WorldObject* target, s32 interactionId, s32 priority)
{
    return Append(new Node{Action(person, target, interactionId, priority), nullptr});
}

void ActionList::Remove(Node* node)
{
    // Trails one node behind the walk because links only run forward. It is null while the head is
    // examined, so removing the only node leaves head and tail both null.
    Node* previous = nullptr;
    for (Node* at = mHead; at; previous = at, at = at->next) {
        if (at != node)
            continue;
        (previous ? previous->next : mHead) = at->next;
        if (mTail == at)
            mTail = previous;
        delete at;
        return;
    }
}

void ActionList::Clear()
{
    while (Node* node = PopFront())
        delete node;
}

ActionList::Node* ActionList::PopFront()
{
    Node* node = mHead;
    if (!node)
        return nullptr;
    mHead = node->next;
    if (!mHead)
        mTail = nullptr;   // the next append starts the list again
    node->next = nullptr;
    return node;
}
