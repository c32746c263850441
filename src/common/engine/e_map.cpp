/*
 * Implements the map by descending the tree on the key, while ERbTree does the linking and
 * unlinking. Two end marks must not be confused: a missing child is ERbTree::Nil(), whereas the
 * threaded order from First or Last ends in null. Lookups use the tree links; counting, copying
 * and clearing follow the thread.
 */
#include "e_map.h"

#include <new>
#include "e_heap.h"

EMap::EMap(const EMap& other) { Assign(other); }

// Stops at the equal key nearest the root, which need not be the first of several in order.
EMapNode* EMap::Find(u32 key, uintptr_t* value) const
{
    ERbLinks* n = mTree.root;
    while (n != ERbTree::Nil()) {
        EMapNode* node = static_cast<EMapNode*>(n);
        if (key == node->key) {
            if (value != nullptr)
                *value = node->value;
            return node;
        }
        n = key < node->key ? n->left : n->right;
    }
    return nullptr;
}

EMapNode* EMap::FindFirst(u32 key, uintptr_t* value) const
{
    EMapNode* node = Find(key);
    if (node == nullptr)
        return nullptr;
    // Equal keys are neighbours in the thread, so stepping back reaches the first; the cost grows
    // with the number of duplicates.
    while (node->Prev() != nullptr && node->Prev()->key == key)
        node = node->Prev();
    if (value != nullptr)
        *value = node->value;
    return node;
}

// A stored 0 looks the same as an absent key; Find tells them apart.
uintptr_t EMap::Get(u32 key) const
{
    EMapNode* node = Find(key);
    return node != nullptr ? node->value : 0;
}

uintptr_t* EMap::At(u32 key)
{
    EMapNode* node = Find(key);
    if (node == nullptr)
        node = Insert(key, 0, false);
    return node != nullptr ? &node->value : nullptr;
}

// With duplicates present, just the node that Find meets is overwritten.
EMapNode* EMap::Set(u32 key, uintptr_t value)
{
    EMapNode* node = Find(key);
    if (node != nullptr) {
        node->value = value;
        return node;
    }
    return Insert(key, value, false);
}

EMapNode* EMap::Insert(u32 key, uintptr_t value, bool allowDuplicates)
{
    // Descend to the leaf position; equal keys go right, so a duplicate follows its equals.
    ERbLinks* parent = nullptr;
    ERbLinks* n = mTree.root;
    while (n != ERbTree::Nil()) {
        u32 nodeKey = static_cast<EMapNode*>(n)->key;
        if (!allowDuplicates && key == nodeKey)
            return nullptr;
        parent = n;
        n = key < nodeKey ? n->left : n->right;
    }
    // Allocated after the descent, so a refused key costs no memory.
    EMapNode* node = new (std::nothrow) EMapNode;
    if (node == nullptr)
        return nullptr;
    node->key = key;
    node->value = value;
    // Repeats the last comparison of the descent to choose the side: under a parent of 7, key 5
    // goes left, while an equal 7 goes right. In an empty tree the parent is null and the flag
    // false.
    mTree.Link(node, parent, parent != nullptr && key < static_cast<EMapNode*>(parent)->key);
    return node;
}

int EMap::Remove(u32 key)
{
    EMapNode* node = Find(key);
    if (node == nullptr)
        return 0;
    RemoveNode(node);
    return 1;
}

void EMap::RemoveNode(EMapNode* node)
{
    // Unlinking needs the node's links, so it comes before the delete.
    mTree.Unlink(node);
    delete node;
}

void EMap::Clear()
{
    EMapNode* node = Last();
    while (node != nullptr) {
        EMapNode* prev = node->Prev();
        delete node;
        node = prev;
    }
    // The nodes were deleted without unlinking them one by one, so the tree still points at them
    // until this reset.
    mTree.Reset();
}

void EMap::ClearAndFreeValues()
{
    // Each value must be a heap block held by one node, or it would be freed twice.
    for (EMapNode* node = First(); node != nullptr; node = node->Next())
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(node->value));
    Clear();
}

u32 EMap::Count() const
{
    u32 count = 0;
    for (EMapNode* node = First(); node != nullptr; node = node->Next())
        ++count;
    return count;
}

void EMap::InsertAll(const EMap& other, bool allowDuplicates)
{
    // Without the snapshot, a duplicate inserted right after its equals would be the next node
    // walked, and the loop would never end.
    if (&other == this) {
        EMap copy(other);                // merging a map into itself walks a snapshot
        InsertAll(copy, allowDuplicates);
        return;
    }
    for (EMapNode* node = other.First(); node != nullptr; node = node->Next()) {
        if (allowDuplicates)
            Insert(node->key, node->value, true);
        else
            Set(node->key, node->value);
    }
}

void EMap::Assign(const EMap& other)
{
    if (&other == this)
        return;
    Clear();
    // The source is walked in order and equal keys go after those present, so duplicates keep
    // their order.
    InsertAll(other, true);
}
