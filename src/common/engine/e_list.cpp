/*
 * Keeps pointer-sized values in a doubly linked list whose first node has a null prev and whose
 * last has a null next. An insertion allocates its node before touching any link, so when memory
 * runs out it answers null and the list is unchanged. Head and tail must change together when the
 * list becomes empty or stops being so. Removing nodes leaves their values alone, except in
 * ClearAndFreeValues.
 */
#include "e_list.h"

#include <new>
#include "e_heap.h"

namespace {

// Sets the new node's own links only; the caller still has to point the neighbours, or head and
// tail, at it.
EListNode* NewNode(uintptr_t value, EListNode* prev, EListNode* next)
{
    EListNode* node = new (std::nothrow) EListNode;
    if (node != nullptr) {
        node->value = value;
        node->prev = prev;
        node->next = next;
    }
    return node;
}

} // namespace

EListNode* EList::PushFront(uintptr_t value)
{
    EListNode* node = NewNode(value, nullptr, head);
    if (node == nullptr)
        return nullptr;
    if (head != nullptr)
        head->prev = node;
    else
        tail = node;
    head = node;
    return node;
}

EListNode* EList::PushBack(uintptr_t value)
{
    EListNode* node = NewNode(value, tail, nullptr);
    if (node == nullptr)
        return nullptr;
    if (tail != nullptr)
        tail->next = node;
    else
        head = node;
    tail = node;
    return node;
}

EListNode* EList::InsertBefore(EListNode* node, uintptr_t value)
{
    // A null node means the front here and the back in InsertAfter. Past this test both neighbours
    // exist, so head and tail stay as they are.
    if (node == nullptr || node->prev == nullptr)
        return PushFront(value);
    EListNode* fresh = NewNode(value, node->prev, node);
    if (fresh == nullptr)
        return nullptr;
    // The old predecessor is reached through node->prev, so it must be relinked before that field
    // is overwritten.
    node->prev->next = fresh;
    node->prev = fresh;
    return fresh;
}

EListNode* EList::InsertAfter(EListNode* node, uintptr_t value)
{
    if (node == nullptr || node->next == nullptr)
        return PushBack(value);
    EListNode* fresh = NewNode(value, node, node->next);
    if (fresh == nullptr)
        return nullptr;
    node->next->prev = fresh;
    node->next = fresh;
    return fresh;
}

// The node must be in this list. It is deleted, so a walk that removes nodes has to read next
// beforehand.
void EList::Remove(EListNode* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    delete node;
}

void EList::Clear()
{
    EListNode* node = tail;
    while (node != nullptr) {
        EListNode* prev = node->prev;
        delete node;
        node = prev;
    }
    head = nullptr;
    tail = nullptr;
}

// The values are freed while the nodes still hold them, so each must be a heap block that appears
// once.
void EList::ClearAndFreeValues()
{
    for (EListNode* node = head; node != nullptr; node = node->next)
        EHeap::GetMainHeap()->Free(reinterpret_cast<void*>(node->value));
    Clear();
}

u32 EList::Count() const
{
    u32 n = 0;
    for (EListNode* node = head; node != nullptr; node = node->next)
        ++n;
    return n;
}

EListNode* EList::Find(uintptr_t value) const
{
    for (EListNode* node = head; node != nullptr; node = node->next)
        if (node->value == value)
            return node;
    return nullptr;
}

void EList::PrependAll(const EList& other)
{
    // Walking the other list backwards and pushing at the front keeps its order; counting first keeps a
    // list prepended to itself from walking into its own copies.
    u32 n = other.Count();
    // With 3 here and 1, 2 in the other list, 2 and then 1 go to the front, giving 1, 2, 3.
    for (EListNode* node = other.tail; n > 0; node = node->prev, --n)
        PushFront(node->value);
}

void EList::AppendAll(const EList& other)
{
    // The count taken beforehand ends a self-append after the original nodes; going on until null
    // would chase the growing tail forever.
    u32 n = other.Count();
    for (EListNode* node = other.head; n > 0; node = node->next, --n)
        PushBack(node->value);
}

// Moves the whole chain without allocating, so the nodes keep their addresses. The nodes held here
// before are deleted, their values not freed.
void EList::TakeFrom(EList& other)
{
    if (&other == this)
        return;
    Clear();
    head = other.head;
    tail = other.tail;
    other.head = nullptr;
    other.tail = nullptr;
}

// Walks forwards and then backwards and checks that each walk ends at the opposite end. An empty
// list passes, as both ends are null.
int EList::Validate() const
{
    const EListNode* last = nullptr;
    for (const EListNode* node = head; node != nullptr; node = node->next)
        last = node;
    if (last != tail)
        return 0;
    const EListNode* first = nullptr;
    for (const EListNode* node = tail; node != nullptr; node = node->prev)
        first = node;
    return first == head ? 1 : 0;
}
