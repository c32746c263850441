// Link operations shared by the UI's intrusive doubly linked lists (handler lists, frame-callback lists): a node
// has `prev` and `next`, a list its head and tail.
#pragma once

namespace uilinks {

template <class Node> void Append(Node* node, Node*& head, Node*& tail)
{
    node->prev = tail;
    node->next = nullptr;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

// Links `node` in front of `before` (which is in the list).
template <class Node> void InsertBefore(Node* node, Node* before, Node*& head)
{
    node->prev = before->prev;
    node->next = before;
    if (before->prev)
        before->prev->next = node;
    else
        head = node;
    before->prev = node;
}

template <class Node> void Unlink(Node* node, Node*& head, Node*& tail)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
}

} // namespace uilinks
