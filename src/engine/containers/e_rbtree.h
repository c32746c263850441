// Red-black tree core shared by the ordered maps.
//
// A node's links come first in every map node: children, parent, and an in-order thread (prev, next)
// that always lists the nodes in key order, so maps iterate without walking the tree. One static black
// sentinel stands for every missing child and is never written, so maps on different threads share it
// safely; the root's parent is null. The map supplies the key order, with which the core finds nodes
// and the place for a new one (FindSlot, then Link); the map owns each node's memory. Removal splices the
// in-order successor into the removed node's place, so no node other than the removed one changes its
// address.
#pragma once

#include "base/e_types.h"

struct ERbLinks {
    ERbLinks* left;
    ERbLinks* right;
    ERbLinks* parent;
    ERbLinks* prev;           // in-order thread
    ERbLinks* next;
    u32       colour;         // 1 red, 0 black
};

class ERbTree {
public:
    ERbTree() : first(nullptr), last(nullptr), root(Nil()) {}

    static ERbLinks* Nil();
    bool IsEmpty() const { return root == Nil(); }

    // Links `node` as the left or right child of `parent` (null: the tree is empty), threads it next to
    // its parent and restores the colours.
    void Link(ERbLinks* node, ERbLinks* parent, bool asLeft);
    // Unlinks `node` from the tree and the thread; the caller frees it.
    void Unlink(ERbLinks* node);
    void Reset() { first = last = nullptr; root = Nil(); }

    // Searches for maps with node type Node. `order(node)` compares the wanted key with the node's: < 0
    // when the key sorts before it, 0 when they are equal, > 0 after it.
    template <typename Node, typename Order> Node* Find(Order order) const;        // a node of the key
    template <typename Node, typename Order> Node* FindFirst(Order order) const;   // the first in order
    // Where a node of the key is linked: its parent and side for Link. Equal keys go right, so a new
    // duplicate follows its equals. False when the key is present and duplicates are not allowed.
    template <typename Node, typename Order>
    bool FindSlot(Order order, bool allowDuplicates, ERbLinks** parent, bool* asLeft) const;
    // Black height when every red-black rule holds and the thread matches the tree, else -1 (for tests).
    int  Check() const;

    ERbLinks* first;
    ERbLinks* last;
    ERbLinks* root;

private:
    // A child link, &ERbLinks::left or &ERbLinks::right. Rotations and fix-ups come in mirror-image
    // pairs; each is written once for a side and its Opposite.
    using Side = ERbLinks* ERbLinks::*;
    static Side Opposite(Side side);

    // Moves x down towards `side`; its child on the opposite side takes its place.
    void Rotate(ERbLinks* x, Side side);
    void Transplant(ERbLinks* u, ERbLinks* v);
    void InsertFixup(ERbLinks* z);
    void RemoveFixup(ERbLinks* x, ERbLinks* xParent);
};

template <typename Node, typename Order>
Node* ERbTree::Find(Order order) const
{
    ERbLinks* n = root;
    while (n != Nil()) {
        int o = order(static_cast<const Node*>(n));
        if (o == 0)
            return static_cast<Node*>(n);
        n = o < 0 ? n->left : n->right;
    }
    return nullptr;
}

template <typename Node, typename Order>
Node* ERbTree::FindFirst(Order order) const
{
    Node* node = Find<Node>(order);
    if (node == nullptr)
        return nullptr;
    while (node->prev != nullptr && order(static_cast<const Node*>(node->prev)) == 0)
        node = static_cast<Node*>(node->prev);
    return node;
}

template <typename Node, typename Order>
bool ERbTree::FindSlot(Order order, bool allowDuplicates, ERbLinks** parent, bool* asLeft) const
{
    *parent = nullptr;
    *asLeft = false;
    ERbLinks* n = root;
    while (n != Nil()) {
        int o = order(static_cast<const Node*>(n));
        if (!allowDuplicates && o == 0)
            return false;
        *parent = n;
        *asLeft = o < 0;
        n = *asLeft ? n->left : n->right;
    }
    return true;
}
