// Doubly linked list of pointer-sized values.
//
// A value is a number or a pointer; the list never owns what a value points to, except through
// ClearAndFreeValues, which frees every value to MainHeap. `ownsValues` (1 after construction) is not used
// by the list itself: owners consult it to decide whether to free values when they clear. Nodes come from
// operator new and stay at one address for their whole life. Insertions answer null and leave the list
// unchanged when no node could be allocated. A list belongs to one owner, used under the owner's lock.
#pragma once

#include <cstdint>
#include "base/e_types.h"

struct EListNode {
    uintptr_t  value;
    EListNode* prev;
    EListNode* next;
};

class EList {
public:
    EList() : head(nullptr), tail(nullptr), ownsValues(1) {}
    ~EList() { Clear(); }
    EList(const EList&) = delete;
    EList& operator=(const EList&) = delete;

    EListNode* PushFront(uintptr_t value);
    EListNode* PushBack(uintptr_t value);
    EListNode* InsertBefore(EListNode* node, uintptr_t value);   // at the head when node has no predecessor
    EListNode* InsertAfter(EListNode* node, uintptr_t value);    // at the tail when node has no successor
    void       Remove(EListNode* node);                          // unlinks and frees the node
    void       Clear();                                          // frees every node, from the tail
    void       ClearAndFreeValues();                             // frees every value to MainHeap, then clears
    u32        Count() const;
    EListNode* Find(uintptr_t value) const;                      // first node from the head, or null
    void       PrependAll(const EList& other);                   // copies of other's values, in its order
    void       AppendAll(const EList& other);
    void       TakeFrom(EList& other);                           // clears this, moves other's nodes here
    int        Validate() const;                                 // 1 when both walks end where they should
    bool       IsEmpty() const { return head == nullptr; }

    EListNode* head;
    EListNode* tail;
    u32        ownsValues;
};
