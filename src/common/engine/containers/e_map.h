// Ordered map from 32-bit keys to pointer-sized values (a red-black tree threaded in key order).
//
// Keys compare as unsigned numbers. Equal keys coexist only when inserted with allowDuplicates, a new one
// after those already there. Iterate with First() and Next(), or Last() and Prev(). Nodes come from
// operator new and keep their address for their whole life (code holds node pointers across other
// insertions and removals). Values are never owned, except through ClearAndFreeValues. Insertions answer
// null and leave the map unchanged when no node could be allocated.
#pragma once

#include <cstdint>
#include "containers/e_rbtree.h"

struct EMapNode : ERbLinks {
    u32       key;
    uintptr_t value;

    EMapNode* Next() const { return static_cast<EMapNode*>(next); }
    EMapNode* Prev() const { return static_cast<EMapNode*>(prev); }
};

class EMap {
public:
    EMap() {}
    EMap(const EMap& other);
    ~EMap() { Clear(); }
    EMap& operator=(const EMap& other) { Assign(other); return *this; }

    EMapNode*  Find(u32 key, uintptr_t* value = nullptr) const;       // a node of the key
    EMapNode*  FindFirst(u32 key, uintptr_t* value = nullptr) const;  // the first in order among equal keys
    uintptr_t  Get(u32 key) const;                                    // 0 when absent
    uintptr_t* At(u32 key);              // the value's address, inserting 0 when absent (null: no memory)
    EMapNode*  Set(u32 key, uintptr_t value);                         // overwrites the found node or inserts
    EMapNode*  Insert(u32 key, uintptr_t value, bool allowDuplicates = false);   // null when present
    int        Remove(u32 key);                                       // 1 when a node was removed
    void       RemoveNode(EMapNode* node);
    void       Clear();
    void       ClearAndFreeValues();
    u32        Count() const;
    void       InsertAll(const EMap& other, bool allowDuplicates);    // Insert with duplicates, else Set
    void       Assign(const EMap& other);                             // clear, then every node with duplicates

    EMapNode*  First() const { return static_cast<EMapNode*>(mTree.first); }
    EMapNode*  Last() const { return static_cast<EMapNode*>(mTree.last); }
    int        CheckTree() const { return mTree.Check(); }

private:
    ERbTree mTree;
};
