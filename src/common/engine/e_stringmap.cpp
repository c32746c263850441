/*
 * Keeps string keys sorted without regard to case, each with a pointer-sized value, and can hold
 * several nodes with equal keys. Find and Insert descend the tree by comparing keys, then ERbTree
 * links and balances. Walks use the in-order thread, where equal keys are neighbours. The map
 * allocates and deletes its nodes; the values are freed only by ClearAndFreeValues.
 */
#include "e_stringmap.h"

#include <new>
#include "e_heap.h"

EStringMap::EStringMap(const EStringMap& other) { Assign(other); }

// Among equal keys this returns the one met first on the way down, which depends on the tree's
// shape. Use FindFirst for the earliest.
EStringMapNode* EStringMap::Find(const char* key, uintptr_t* value) const
{
    ERbLinks* n = mTree.root;
    while (n != ERbTree::Nil()) {
        EStringMapNode* node = static_cast<EStringMapNode*>(n);
        int order = EString::CompareNoCase(key, node->key.CStr());
        if (order == 0) {
            if (value != nullptr)
                *value = node->value;
            return node;
        }
        n = order < 0 ? n->left : n->right;
    }
    return nullptr;
}

EStringMapNode* EStringMap::FindFirst(const char* key, uintptr_t* value) const
{
    EStringMapNode* node = Find(key);
    if (node == nullptr)
        return nullptr;
    // Equal keys are adjacent in the thread, so stepping back while the key matches reaches the
    // first.
    while (node->Prev() != nullptr && EString::CompareNoCase(node->Prev()->key.CStr(), key) == 0)
        node = node->Prev();
    if (value != nullptr)
        *value = node->value;
    return node;
}

uintptr_t EStringMap::Get(const char* key) const
{
    EStringMapNode* node = Find(key);
    return node != nullptr ? node->value : 0;
}

uintptr_t* EStringMap::At(const char* key)
{
    EStringMapNode* node = Find(key);
    if (node == nullptr)
        node = Insert(key, 0, false);
    return node != nullptr ? &node->value : nullptr;
}

EStringMapNode* EStringMap::Set(const char* key, uintptr_t value)
{
    EStringMapNode* node = Find(key);
    if (node != nullptr) {
        node->value = value;
        return node;
    }
    return Insert(key, value, false);
}

// Returns null when duplicates are refused and the key exists, or when allocation fails; the tree
// is unchanged in both cases.
EStringMapNode* EStringMap::Insert(const char* key, uintptr_t value, bool allowDuplicates)
{
    ERbLinks* parent = nullptr;
    int parentOrder = 0;
    ERbLinks* n = mTree.root;
    while (n != ERbTree::Nil()) {
        int order = EString::CompareNoCase(key, static_cast<EStringMapNode*>(n)->key.CStr());
        if (!allowDuplicates && order == 0)
            return nullptr;
        parent = n;
        parentOrder = order;
        // An equal key goes right, so a duplicate lands after all its equals: adding k=1 then k=2
        // walks as 1, 2.
        n = order < 0 ? n->left : n->right;
    }
    EStringMapNode* node = new (std::nothrow) EStringMapNode;
    if (node == nullptr)
        return nullptr;
    node->value = value;
    node->key.Assign(key);
    // For an empty map parent is null, and Link then ignores the side.
    mTree.Link(node, parent, parentOrder < 0);
    return node;
}

// Removes a single node. With duplicates it is the one Find meets, and the others remain.
int EStringMap::Remove(const char* key)
{
    EStringMapNode* node = Find(key);
    if (node == nullptr)
        return 0;
    RemoveNode(node);
    return 1;
}

void EStringMap::RemoveNode(EStringMapNode* node)
{
    mTree.Unlink(node);
    delete node;
}

// Deletes along the thread without unlinking, which spares the rebalancing. The tree's links name
// dead nodes until Reset, so nothing may search it in between.
void EStringMap::Clear()
{
    EStringMapNode* node = Last();
    while (node != nullptr) {
        EStringMapNode* prev = node->Prev();
        delete node;
        node = prev;
    }
    mTree.Reset();
}

void EStringMap::ClearAndFreeValues()
{
    for (EStringMapNode* node = First(); node != nullptr; node = node->Next())
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(node->value));
    Clear();
}

u32 EStringMap::Count() const
{
    u32 count = 0;
    for (EStringMapNode* node = First(); node != nullptr; node = node->Next())
        ++count;
    return count;
}

void EStringMap::InsertAll(const EStringMap& other, bool allowDuplicates)
{
    // Adding duplicates to the map being walked would place each new node ahead of the walk, which
    // would never run out, so a copy is walked instead.
    if (&other == this) {
        EStringMap copy(other);
        InsertAll(copy, allowDuplicates);
        return;
    }
    for (EStringMapNode* node = other.First(); node != nullptr; node = node->Next()) {
        if (allowDuplicates)
            Insert(node->key.CStr(), node->value, true);
        else
            Set(node->key.CStr(), node->value);
    }
}

void EStringMap::Assign(const EStringMap& other)
{
    if (&other == this)
        return;
    Clear();
    // Duplicates are allowed so that equal keys in other are all kept, in the same order.
    InsertAll(other, true);
}

// Start from FindFirst and repeat until null to visit every node with a given key.
EStringMapNode* EStringMap::NextSame(const EStringMapNode* node) const
{
    EStringMapNode* next = node->Next();
    if (next != nullptr && EString::CompareNoCase(next->key.CStr(), node->key.CStr()) == 0)
        return next;
    return nullptr;
}

void EStringMap::RemoveKeysOf(const EStringMap& other)
{
    // Removing from the map being walked would delete the current node before its Next is read.
    if (&other == this) {
        Clear();
        return;
    }
    // The inner loop repeats because Remove takes out one duplicate at a time.
    for (EStringMapNode* node = other.First(); node != nullptr; node = node->Next())
        while (Remove(node->key.CStr()) != 0) {
        }
}

// Compares both walks step by step, so the order of duplicates counts: k=1, k=2 differs from k=2,
// k=1.
int EStringMap::Equals(const EStringMap& other) const
{
    EStringMapNode* a = First();
    EStringMapNode* b = other.First();
    for (; a != nullptr && b != nullptr; a = a->Next(), b = b->Next())
        if (a->value != b->value || EString::CompareNoCase(a->key.CStr(), b->key.CStr()) != 0)
            return 0;
    // The loop stops at the shorter map; both must have ended for the maps to be equal.
    return a == nullptr && b == nullptr ? 1 : 0;
}
