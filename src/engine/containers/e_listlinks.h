// Link operations on a doubly linked order of nodes.
//
// EList, the hash tables (insertion order) and the ordered maps (key order) each keep their nodes in one
// chain of `prev`/`next` pointers between a first and a last end, with null at both ends. These templates
// are that chain's bookkeeping, written once: they work on any node type with `prev` and `next` members,
// touch no other member, and leave allocation to the container. Where a container's links are declared
// in a base (the maps' ERbLinks), DeleteAll, Count and FreeValues take the full node type, so that each
// node is deleted, and its value read, as what it is.
#pragma once

#include <cstdint>
#include "base/e_types.h"
#include "memory/e_heap.h"

namespace EListLinks {

// Links `node` after `at`; a null `at` links it at the front.
template <typename Node>
void LinkAfter(Node*& first, Node*& last, Node* at, Node* node)
{
    node->prev = at;
    node->next = at != nullptr ? at->next : first;
    if (node->next != nullptr)
        node->next->prev = node;
    else
        last = node;
    if (at != nullptr)
        at->next = node;
    else
        first = node;
}

// Takes `node` out of the chain; its own links are left as they were.
template <typename Node>
void Unlink(Node*& first, Node*& last, Node* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
}

// Deletes every node from `last` back to the front; the caller resets its ends.
template <typename Node>
void DeleteAll(Node* last)
{
    while (last != nullptr) {
        Node* prev = static_cast<Node*>(last->prev);
        delete last;
        last = prev;
    }
}

template <typename Node>
u32 Count(const Node* first)
{
    u32 count = 0;
    for (const Node* node = first; node != nullptr; node = static_cast<const Node*>(node->next))
        ++count;
    return count;
}

// Frees every node's `value` to MainHeap, front to back; the nodes stay.
template <typename Node>
void FreeValues(const Node* first)
{
    for (const Node* node = first; node != nullptr; node = static_cast<const Node*>(node->next))
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(node->value));
}

} // namespace EListLinks
