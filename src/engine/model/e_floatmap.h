// Ordered map from float keys to pointer-sized values (a red-black tree threaded in key order).
//
// EMap's structure and operations (ERbMap) with f32 keys compared as floats. Models sort their
// bone-attached sub-models by depth with it, and seam welding orders vertices by it. Equal keys coexist
// only when inserted with allowDuplicates, a new one after those already there, so iterating equal keys
// gives them in insertion order.
#pragma once

#include <cstdint>
#include "base/e_types.h"
#include "containers/e_rbmap.h"

struct EFloatMapNode : ERbLinks {
    uintptr_t value;
    f32       key;

    EFloatMapNode* Next() const { return static_cast<EFloatMapNode*>(next); }
    EFloatMapNode* Prev() const { return static_cast<EFloatMapNode*>(prev); }
};

class EFloatMap : public ERbMap<EFloatMapNode> {};
