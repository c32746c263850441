// Ordered maps from a 32-bit key to a shared object or to a plain value.
//
// IdRefMap counts references to objects that several owners share by id: the key of an object is its `id`
// field. AddRef makes an entry with count 1 or adds one to it; Release takes one away and, when the count
// reaches 0, removes the entry and answers 1, and the caller then destroys the object (the map never owns
// or destroys what it holds). IdValueMap holds one 32-bit value a key. Entries come from operator new and
// are freed when they are removed or the map is destroyed. Nothing is locked: the Application thread alone
// uses them.
#pragma once

#include <cstdint>

#include "base/e_types.h"
#include "containers/e_rbmap.h"

template <typename T>
class IdRefMap {
public:
    IdRefMap() = default;
    IdRefMap(const IdRefMap&) = delete;             // two maps counting one object's owners would disagree
    IdRefMap& operator=(const IdRefMap&) = delete;

    T*   Find(u32 key) const;           // null when absent
    u32  AddRef(T* object);             // the entry's new count; 0 when no entry could be made
    s32  Release(T* object);            // 1: the entry is gone and the object is the caller's to destroy
    u32  Count() const { return mMap.Count(); }
    u32  References(u32 key) const;     // 0 when absent

private:
    struct Node : ERbLinks {
        u32       key;
        uintptr_t value;                // the object
        u32       references;
    };

    static u32 KeyOf(const T* object) { return u32(object->id); }

    ERbMap<Node> mMap;
};

class IdValueMap {
public:
    u32  Find(u32 key) const { return u32(mMap.Get(key)); }   // 0 when absent
    bool Set(u32 key, u32 value) { return mMap.Set(key, value) != nullptr; }   // false: no memory
    s32  Remove(u32 key) { return mMap.Remove(key); }         // 1 when there was an entry
    u32  Count() const { return mMap.Count(); }

private:
    struct Node : ERbLinks {
        u32       key;
        uintptr_t value;
    };

    ERbMap<Node> mMap;
};

template <typename T>
T* IdRefMap<T>::Find(u32 key) const
{
    const Node* node = mMap.Find(key);
    return node != nullptr ? reinterpret_cast<T*>(node->value) : nullptr;
}

template <typename T>
u32 IdRefMap<T>::AddRef(T* object)
{
    const u32 key = KeyOf(object);
    Node* node = mMap.Find(key);
    if (node == nullptr) {
        node = mMap.Insert(key, reinterpret_cast<uintptr_t>(object));
        if (node == nullptr)
            return 0;
        node->references = 0;
    }
    return ++node->references;
}

template <typename T>
s32 IdRefMap<T>::Release(T* object)
{
    Node* node = mMap.Find(KeyOf(object));
    if (node == nullptr || --node->references > 0)
        return 0;
    mMap.RemoveNode(node);
    return 1;
}

template <typename T>
u32 IdRefMap<T>::References(u32 key) const
{
    const Node* node = mMap.Find(key);
    return node != nullptr ? node->references : 0;
}
