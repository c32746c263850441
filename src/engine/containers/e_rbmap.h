// The operations of an ordered map over the red-black core, written once for every key that orders with
// < and > (EMap's unsigned 32-bit keys, EFloatMap's floats).
//
// A node type derives from ERbLinks and adds `key` and `value` (pointer-sized). Equal keys coexist only
// when inserted with allowDuplicates, a new one after those already there. Iterate with First() and Next(),
// or Last() and Prev(). Nodes come from operator new and keep their address for their whole life (code
// holds node pointers across other insertions and removals). Values are never owned, except through
// ClearAndFreeValues. Insertions answer null and leave the map unchanged when no node could be allocated.
#pragma once

#include <cstdint>
#include <new>
#include "containers/e_listlinks.h"
#include "containers/e_rbtree.h"

template <typename Node>
class ERbMap {
public:
    using Key = decltype(Node::key);

    ERbMap() {}
    ERbMap(const ERbMap& other) { Assign(other); }
    ~ERbMap() { Clear(); }
    ERbMap& operator=(const ERbMap& other) { Assign(other); return *this; }

    Node*      Find(Key key, uintptr_t* value = nullptr) const;        // a node of the key
    Node*      FindFirst(Key key, uintptr_t* value = nullptr) const;   // the first in order among equal keys
    uintptr_t  Get(Key key) const;                                     // 0 when absent
    uintptr_t* At(Key key);               // the value's address, inserting 0 when absent (null: no memory)
    Node*      Set(Key key, uintptr_t value);                          // overwrites the found node or inserts
    Node*      Insert(Key key, uintptr_t value, bool allowDuplicates = false);   // null when present
    int        Remove(Key key);                                        // 1 when a node was removed
    void       RemoveNode(Node* node);
    void       Clear();
    void       ClearAndFreeValues();                                   // frees each value to MainHeap first
    u32        Count() const { return EListLinks::Count(First()); }
    void       InsertAll(const ERbMap& other, bool allowDuplicates);   // Insert with duplicates, else Set
    void       Assign(const ERbMap& other);                            // clear, then every node with duplicates

    Node*      First() const { return static_cast<Node*>(mTree.first); }
    Node*      Last() const { return static_cast<Node*>(mTree.last); }
    int        CheckTree() const { return mTree.Check(); }

private:
    static auto KeyOrder(Key key)
    {
        return [key](const Node* node) { return key < node->key ? -1 : key > node->key ? 1 : 0; };
    }

    ERbTree mTree;
};

template <typename Node>
Node* ERbMap<Node>::Find(Key key, uintptr_t* value) const
{
    Node* node = mTree.Find<Node>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

template <typename Node>
Node* ERbMap<Node>::FindFirst(Key key, uintptr_t* value) const
{
    Node* node = mTree.FindFirst<Node>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

template <typename Node>
uintptr_t ERbMap<Node>::Get(Key key) const
{
    Node* node = Find(key);
    return node != nullptr ? node->value : 0;
}

template <typename Node>
uintptr_t* ERbMap<Node>::At(Key key)
{
    Node* node = Find(key);
    if (node == nullptr)
        node = Insert(key, 0, false);
    return node != nullptr ? &node->value : nullptr;
}

template <typename Node>
Node* ERbMap<Node>::Set(Key key, uintptr_t value)
{
    Node* node = Find(key);
    if (node != nullptr) {
        node->value = value;
        return node;
    }
    return Insert(key, value, false);
}

template <typename Node>
Node* ERbMap<Node>::Insert(Key key, uintptr_t value, bool allowDuplicates)
{
    ERbLinks* parent;
    bool asLeft;
    if (!mTree.FindSlot<Node>(KeyOrder(key), allowDuplicates, &parent, &asLeft))
        return nullptr;
    Node* node = new (std::nothrow) Node;
    if (node == nullptr)
        return nullptr;
    node->key = key;
    node->value = value;
    mTree.Link(node, parent, asLeft);
    return node;
}

template <typename Node>
int ERbMap<Node>::Remove(Key key)
{
    Node* node = Find(key);
    if (node == nullptr)
        return 0;
    RemoveNode(node);
    return 1;
}

template <typename Node>
void ERbMap<Node>::RemoveNode(Node* node)
{
    mTree.Unlink(node);
    delete node;
}

template <typename Node>
void ERbMap<Node>::Clear()
{
    EListLinks::DeleteAll(Last());
    mTree.Reset();
}

template <typename Node>
void ERbMap<Node>::ClearAndFreeValues()
{
    EListLinks::FreeValues(First());
    Clear();
}

template <typename Node>
void ERbMap<Node>::InsertAll(const ERbMap& other, bool allowDuplicates)
{
    if (&other == this) {
        ERbMap copy(other);              // merging a map into itself walks a snapshot
        InsertAll(copy, allowDuplicates);
        return;
    }
    for (Node* node = other.First(); node != nullptr; node = static_cast<Node*>(node->next)) {
        if (allowDuplicates)
            Insert(node->key, node->value, true);
        else
            Set(node->key, node->value);
    }
}

template <typename Node>
void ERbMap<Node>::Assign(const ERbMap& other)
{
    if (&other == this)
        return;
    Clear();
    InsertAll(other, true);
}
