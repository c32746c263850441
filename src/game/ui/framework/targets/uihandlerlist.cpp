// Name-keyed handler lists (see ui/framework/targets/uihandlerlist.h).
#include "ui/framework/targets/uihandlerlist.h"

#include "ui/framework/targets/uilistlinks.h"

#include <cstdint>
#include <cstring>

namespace {
// Answers lookups from a hash index laid over a linked list. Both hold the same nodes, so
// registering and releasing change both, while a find reads the index and then reorders only the
// list. The index is probed slot by slot from the name's hash; a removed node leaves a marker
// there, and the markers are swept by laying the index out afresh. The dispatch methods go through
// Find and differ in the delegate call they make.
u32 HashName(const char* name)
{
    u32 hash = 2166136261u;   // FNV-1a
    for (const u8* p = reinterpret_cast<const u8*>(name); *p; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}
// A slot whose node was removed: probes go on past it.
void* const kRemoved = reinterpret_cast<void*>(std::uintptr_t(8));
// Also keeps probes finite: 200 live nodes and at most 127 markers fill 327 of the 512 slots, so a
// probe for an absent name still meets an empty one.
constexpr u32 kRebuildAfter = 128;   // removed slots before the index is laid out again
} // namespace

UIHandlerList::UIHandlerList(const char* listName) : mListName(listName)
{
    mPool = new Node[kNodes];
    for (u32 i = 0; i < kNodes; ++i) {
        mPool[i] = Node{nullptr, i + 1 < kNodes ? &mPool[i + 1] : nullptr, nullptr, nullptr, 0};
    }
    mFree = mPool;
    mIndex = new Node*[kIndexSlots]();
    if (sOnCreate)
        sOnCreate(mListName);
}

UIHandlerList::~UIHandlerList()
{
    if (sOnDelete)
        sOnDelete(mListName);
    delete[] mIndex;
    delete[] mPool;   // the names and delegates belong to the registrants
}

u32 UIHandlerList::Register(const char* name, UIDelegate* delegate)
{
    if (!name || !delegate || !mFree)
        return 0;
    const u32 hash = HashName(name);
    // Proving the name absent first lets IndexInsert take the first empty or removed slot without
    // looking for a duplicate further on.
    if (Lookup(name, hash))
        return 0;
    Node* node = mFree;
    mFree = node->next;
    *node = Node{nullptr, nullptr, name, delegate, hash};
    IndexInsert(node);
    uilinks::Append(node, mHead, mTail);
    ++mCount;
    return 1;
}

void UIHandlerList::Unlink(Node* node)
{
    uilinks::Unlink(node, mHead, mTail);
}

// The fields are cleared last because both removals read them: the list its links, the index its
// hash.
void UIHandlerList::Release(Node* node)
{
    Unlink(node);
    IndexRemove(node);   // after the unlink: a rebuild of the index walks the list
    *node = Node{nullptr, mFree, nullptr, nullptr, 0};
    mFree = node;
    --mCount;
}

u32 UIHandlerList::Unregister(const UIDelegate* delegate)
{
    u32 removed = 0;
    // One delegate may serve several names, so the walk goes on after a match.
    for (Node* node = mHead; node;) {
        Node* next = node->next;
        if (node->delegate == delegate) {
            Release(node);
            removed = 1;
        }
        node = next;
    }
    return removed;
}

UIDelegate* UIHandlerList::Find(const char* lookup)
{
    if (!lookup)
        return nullptr;
    Node* node = Lookup(lookup, HashName(lookup));
    if (!node)
        return nullptr;
    if (node != mHead) {
        // A node that is not the head has one before it, so mHead stays non-null here; the unlink
        // also moves mTail back if this was the last node.
        Unlink(node);
        node->prev = nullptr;
        node->next = mHead;
        mHead->prev = node;
        mHead = node;
    }
    return node->delegate;
}

UIHandlerList::Node* UIHandlerList::Lookup(const char* name, u32 hash) const
{
    for (u32 i = hash;; ++i) {
        // The mask wraps the probe, so slot 511 is followed by slot 0.
        Node* slot = mIndex[i & (kIndexSlots - 1)];
        if (!slot)
            return nullptr;
        if (slot != kRemoved && slot->hash == hash && std::strcmp(slot->name, name) == 0)
            return slot;
    }
}

void UIHandlerList::IndexInsert(Node* node)
{
    for (u32 i = node->hash;; ++i) {
        Node*& slot = mIndex[i & (kIndexSlots - 1)];
        if (!slot || slot == kRemoved) {
            if (slot == kRemoved)
                --mRemovedSlots;
            slot = node;
            return;
        }
    }
}

void UIHandlerList::IndexRemove(Node* node)
{
    for (u32 i = node->hash;; ++i) {
        Node*& slot = mIndex[i & (kIndexSlots - 1)];
        if (!slot)
            return;
        if (slot == node) {
            // Null would end probes too early: with two names hashing to slot 7 and stored in 7
            // and 8, emptying 7 would hide the one in 8.
            slot = static_cast<Node*>(kRemoved);
            if (++mRemovedSlots >= kRebuildAfter)
                RebuildIndex();
            return;
        }
    }
}

// Lays the index out again from the list, so that removed slots do not lengthen every probe.
void UIHandlerList::RebuildIndex()
{
    for (u32 i = 0; i < kIndexSlots; ++i)
        mIndex[i] = nullptr;
    mRemovedSlots = 0;
    for (Node* node = mHead; node; node = node->next)
        if (node->name)
            IndexInsert(node);
}

char* UIHandlerList::DispatchGet(const char* lookup, const char* name)
{
    const UIDelegate* delegate = Find(lookup);
    return delegate ? delegate->CallGet(name) : nullptr;
}

void UIHandlerList::DispatchSet(const char* lookup, const char* name, const char* value)
{
    if (const UIDelegate* delegate = Find(lookup))
        delegate->CallSet(name, value);
}

char16_t* UIHandlerList::DispatchLocalizable(const char* lookup, const char* name)
{
    const UIDelegate* delegate = Find(lookup);
    return delegate ? delegate->CallGetLocalizable(name) : nullptr;
}
