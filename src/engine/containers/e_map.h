// Ordered map from 32-bit keys to pointer-sized values (a red-black tree threaded in key order).
//
// Keys compare as unsigned numbers. Equal keys coexist only when inserted with allowDuplicates, a new one
// after those already there. Iterate with First() and Next(), or Last() and Prev(). Nodes come from
// operator new and keep their address for their whole life (code holds node pointers across other
// insertions and removals). Values are never owned, except through ClearAndFreeValues. Insertions answer
// null and leave the map unchanged when no node could be allocated. The operations are ERbMap's.
#pragma once

#include <cstdint>
#include "containers/e_rbmap.h"

struct EMapNode : ERbLinks {
    u32       key;
    uintptr_t value;

    EMapNode* Next() const { return static_cast<EMapNode*>(next); }
    EMapNode* Prev() const { return static_cast<EMapNode*>(prev); }
};

class EMap : public ERbMap<EMapNode> {};
