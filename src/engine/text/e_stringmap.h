// Ordered map from strings to pointer-sized values (a red-black tree threaded in key order).
//
// Keys are EStrings owned by their nodes, ordered byte by byte after turning A-Z into a-z, so case is
// ignored, "_" sorts before the letters and the empty key comes first. Otherwise as EMap: duplicates only
// with allowDuplicates (after their equals), iteration by First()/Next(), nodes keep their address, values
// are never owned except through ClearAndFreeValues.
#pragma once

#include <cstdint>
#include "containers/e_rbtree.h"
#include "text/e_string.h"

struct EStringMapNode : ERbLinks {
    uintptr_t value;
    EString   key;

    EStringMapNode* Next() const { return static_cast<EStringMapNode*>(next); }
    EStringMapNode* Prev() const { return static_cast<EStringMapNode*>(prev); }
};

class EStringMap {
public:
    EStringMap() {}
    EStringMap(const EStringMap& other);
    ~EStringMap() { Clear(); }
    EStringMap& operator=(const EStringMap& other) { Assign(other); return *this; }

    EStringMapNode* Find(const char* key, uintptr_t* value = nullptr) const;
    EStringMapNode* FindFirst(const char* key, uintptr_t* value = nullptr) const;
    uintptr_t       Get(const char* key) const;                          // 0 when absent
    uintptr_t*      At(const char* key);                                 // inserts 0 when absent
    EStringMapNode* Set(const char* key, uintptr_t value);
    EStringMapNode* Insert(const char* key, uintptr_t value, bool allowDuplicates = false);
    int             Remove(const char* key);
    void            RemoveNode(EStringMapNode* node);
    void            Clear();                                             // frees nodes and their keys
    void            ClearAndFreeValues();
    u32             Count() const;
    void            InsertAll(const EStringMap& other, bool allowDuplicates);
    void            Assign(const EStringMap& other);
    EStringMapNode* NextSame(const EStringMapNode* node) const;          // the next node when its key is equal
    void            RemoveKeysOf(const EStringMap& other);
    int             Equals(const EStringMap& other) const;               // same keys and values, same order

    EStringMapNode* First() const { return static_cast<EStringMapNode*>(mTree.first); }
    EStringMapNode* Last() const { return static_cast<EStringMapNode*>(mTree.last); }
    int             CheckTree() const { return mTree.Check(); }

private:
    ERbTree mTree;
};
