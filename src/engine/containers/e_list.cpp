#include "containers/e_list.h"

#include <new>
#include "containers/e_listlinks.h"

namespace {

// A new node linked after `at` (null: at the head); null when no node could be allocated.
EListNode* LinkNew(EList& list, EListNode* at, uintptr_t value)
{
    EListNode* node = new (std::nothrow) EListNode;
    if (node == nullptr)
        return nullptr;
    node->value = value;
    EListLinks::LinkAfter(list.head, list.tail, at, node);
    return node;
}

} // namespace

EListNode* EList::PushFront(uintptr_t value) { return LinkNew(*this, nullptr, value); }
EListNode* EList::PushBack(uintptr_t value) { return LinkNew(*this, tail, value); }

EListNode* EList::InsertBefore(EListNode* node, uintptr_t value)
{
    return LinkNew(*this, node != nullptr ? node->prev : nullptr, value);
}

EListNode* EList::InsertAfter(EListNode* node, uintptr_t value)
{
    return LinkNew(*this, node != nullptr ? node : tail, value);
}

void EList::Remove(EListNode* node)
{
    EListLinks::Unlink(head, tail, node);
    delete node;
}

void EList::Clear()
{
    EListLinks::DeleteAll(tail);
    head = nullptr;
    tail = nullptr;
}

void EList::ClearAndFreeValues()
{
    EListLinks::FreeValues(head);
    Clear();
}

u32 EList::Count() const { return EListLinks::Count(head); }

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
    for (EListNode* node = other.tail; n > 0; node = node->prev, --n)
        PushFront(node->value);
}

void EList::AppendAll(const EList& other)
{
    u32 n = other.Count();
    for (EListNode* node = other.head; n > 0; node = node->next, --n)
        PushBack(node->value);
}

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
