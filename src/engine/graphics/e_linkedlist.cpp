// Linked lists of data words and their record pools.
#include "graphics/e_linkedlist.h"

#include <cstring>

#include "memory/e_heap.h"

namespace {

// LLPool::Alloc returns the address this far past the link and LLPool::Free subtracts the same
// amount, so both must use this one constant. A header that is a multiple of 16 also keeps the
// records 16-byte aligned.
constexpr u32 kLinkBytes = sizeof(LLPool::Link);
static_assert(kLinkBytes == 16, "every record sits behind a 16-byte link header");

LLPool* gListPool;   // "LL"
LLPool* gNodePool;   // "LLNode"

// One stack serves all lists, and an entry does not say which list it came from. Saves and
// restores must therefore pair up in last-in, first-out order, or a list receives a cursor into
// another list.
LLNode* gSavedCursors[LL::kCursorStackDepth];
u32     gSavedCursorCount;

} // namespace

// ---- LLPool ---------------------------------------------------------------------------------------------

int LLPool::Create(LLPool** pool, const char* name, u32 count, u32 recordSize)
{
    (void)name;   // the pool is known by the variable that holds it
    static_assert(sizeof(LLPool) == 32, "the pool header is 32 bytes");
    if (!pool || *pool)
        return -1;
    // Records are 16-aligned so that any record type, pointers included, may live in them.
    const u64 stride = ((u64(recordSize) + 15) & ~u64(15)) + kLinkBytes;
    const u64 bytes = stride * count + sizeof(LLPool);
    // Keeps the total within 32 bits, since the heap call below takes it as a u32. As an example
    // of the sizes, a 40-byte record rounds up to 48 and has a stride of 64, so 100 of them need
    // 6400 + 32 bytes.
    if (bytes > 0xFFFFFFF0u)
        return -1;
    EHeap* heap = EHeap::GetMainHeap();
    void*  block = heap ? heap->AllocAligned(u32(bytes), 16) : nullptr;
    if (!block)
        return -1;
    // The zero fill does part of the set-up: it empties the in-use list, sets the out count to 0
    // and leaves the last link's next null, which ends the free list. With a count of 0 the free
    // head stays null too, and Alloc then answers null.
    std::memset(block, 0, size_t(bytes));
    LLPool* p = static_cast<LLPool*>(block);
    p->mRecordSize = u32(stride - kLinkBytes);
    p->mRecordCount = count;
    // All records on the free list, in address order.
    u8* at = reinterpret_cast<u8*>(p->First());
    Link* previous = nullptr;
    for (u32 i = 0; i < count; ++i, at += stride) {
        Link* link = reinterpret_cast<Link*>(at);
        link->previous = previous;
        if (previous)
            previous->next = link;
        else
            p->mFreeHead = link;
        previous = link;
    }
    *pool = p;
    return 0;
}

// The whole block goes at once, so records still out of the pool become invalid with it.
void LLPool::Destroy(LLPool** pool)
{
    if (!pool || !*pool)
        return;
    EHeap::GetMainHeap()->Free(*pool);
    *pool = nullptr;
}

// Both lists are worked at their heads, so taking a record costs the same whatever the pool size,
// and the record freed last is handed out first. The contents are not cleared, which is why
// LL::Create and LL::AddNode zero what they get.
void* LLPool::Alloc(LLPool* pool)
{
    if (!pool || !pool->mFreeHead)
        return nullptr;
    Link* link = pool->mFreeHead;
    pool->mFreeHead = link->next;
    if (pool->mFreeHead)
        pool->mFreeHead->previous = nullptr;
    link->previous = nullptr;
    link->next = pool->mInUseHead;
    if (pool->mInUseHead)
        pool->mInUseHead->previous = link;
    pool->mInUseHead = link;
    ++pool->mOut;
    return reinterpret_cast<u8*>(link) + kLinkBytes;
}

int LLPool::Free(LLPool* pool, void* record)
{
    if (!pool || !record || pool->mOut == 0)
        return -1;
    // Only a record of this pool that is out of it: anything else would corrupt both lists.
    const u8*  first = reinterpret_cast<const u8*>(pool->First()) + kLinkBytes;
    const u64  stride = u64(pool->mRecordSize) + kLinkBytes;
    const u8*  at = static_cast<const u8*>(record);
    // The lower bound is tested first because the unsigned difference would wrap for an address
    // before the first record. With a stride of 48, an offset of 96 is record 2, while an offset
    // of 50 leaves a remainder of 2 and is refused.
    if (at < first || u64(at - first) % stride != 0 || u64(at - first) / stride >= pool->mRecordCount)
        return -1;
    Link* link = reinterpret_cast<Link*>(static_cast<u8*>(record) - kLinkBytes);
    bool out = false;
    // Finding the link on the in-use list is what refuses a second Free of the same record. The
    // walk grows with the number of records out, and those taken last are found first.
    for (Link* l = pool->mInUseHead; l; l = l->next) {
        if (l == link) {
            out = true;
            break;
        }
    }
    if (!out)
        return -1;
    if (link->previous)
        link->previous->next = link->next;
    else
        pool->mInUseHead = link->next;
    if (link->next)
        link->next->previous = link->previous;
    link->previous = nullptr;
    link->next = pool->mFreeHead;
    if (pool->mFreeHead)
        pool->mFreeHead->previous = link;
    pool->mFreeHead = link;
    --pool->mOut;
    return 0;
}

// ---- LLNode ---------------------------------------------------------------------------------------------

int LLNode::CreatePools(u32 listCount, u32 nodeCount)
{
    // Cursors saved earlier would point at nodes of a former pool.
    LL::ResetCursorStack();
    if (LLPool::Create(&gListPool, "LL", listCount, sizeof(LL)) != 0)
        return -1;
    if (LLPool::Create(&gNodePool, "LLNode", nodeCount, sizeof(LLNode)) != 0) {
        LLPool::Destroy(&gListPool);
        return -1;
    }
    return 0;
}

int LLNode::DestroyPools()
{
    LLPool::Destroy(&gListPool);
    LLPool::Destroy(&gNodePool);
    return 0;
}

LLPool* LLNode::GetListPool() { return gListPool; }
LLPool* LLNode::GetNodePool() { return gNodePool; }

// ---- LL -------------------------------------------------------------------------------------------------

int LL::Create(LL** list, const char* name, Release release)
{
    if (!list)
        return -1;
    LL* l = static_cast<LL*>(LLPool::Alloc(gListPool));
    if (!l)
        return -2;
    std::memset(static_cast<void*>(l), 0, sizeof(LL));
    if (name) {
        std::strncpy(l->mName, name, kNameBytes - 1);
        l->mName[kNameBytes - 1] = '\0';
    }
    l->mRelease = release;
    *list = l;
    return 0;
}

int LL::Destroy(LL** list)
{
    if (!list || !*list)
        return -1;
    LL* l = *list;
    // RemoveNode unlinks the head even when the node is kept by its owner, so each pass shortens
    // the list and the loop ends.
    while (l->mHead)
        RemoveNode(l, l->mHead);
    LLPool::Free(gListPool, l);
    *list = nullptr;
    return 0;
}

LLNode* LL::AddNode(LL* list, const char* label, uintptr_t data, u32 mode)
{
    (void)label;
    const u32 placement = mode & kModeMask;
    if (!list || placement < kAtHead || placement > kByPriority)
        return nullptr;
    LLNode* node = static_cast<LLNode*>(LLPool::Alloc(gNodePool));
    if (!node)
        return nullptr;
    std::memset(static_cast<void*>(node), 0, sizeof(LLNode));
    node->data = data;
    // Mode 0x0A000003 means placement 3 with priority 5. Bit 30 belongs to the priority and is
    // also kNoRelease, so a priority of 32 or more suppresses the release callback. Bit 31 is
    // masked off, so kKeepNode has to be set on the returned node.
    node->flags = mode & LLNode::kPriorityMask;

    LLNode* before = nullptr;   // the node the new one goes in front of; null: at the tail
    if (placement == kAtHead) {
        before = list->mHead;
    } else if (placement == kByPriority) {
        // Equal priorities keep their insertion order: stop only at a greater one.
        LLCursorScope keep(list);
        // Adding priority 3 to a list of 1, 3, 3, 5 stops at the 5 and lands after both 3s. If no
        // priority is greater, the cursor runs out as null, which means the tail.
        for (list->mCursor = list->mHead; list->mCursor; list->mCursor = list->mCursor->next)
            if (list->mCursor->Priority() > node->Priority())
                break;
        // Must be read inside this block, because the scope puts the caller's cursor back when it
        // closes.
        before = list->mCursor;
    }
    node->next = before;
    node->previous = before ? before->previous : list->mTail;
    if (node->previous)
        node->previous->next = node;
    else
        list->mHead = node;
    if (before)
        before->previous = node;
    else
        list->mTail = node;
    ++list->mCount;
    return node;
}

void LL::Unlink(LL* list, LLNode* node)
{
    if (!list || !node)
        return;
    // Only the live cursor is moved on. A position held by an LLCursorScope or on the saved stack
    // is not adjusted, so a node that an outer walk stands on must not be unlinked from an inner
    // one.
    if (list->mCursor == node)
        list->mCursor = node->next;   // a cursor never points at a node out of the list
    if (node->previous)
        node->previous->next = node->next;
    else if (list->mHead == node)
        list->mHead = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else if (list->mTail == node)
        list->mTail = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    if (list->mCount > 0)
        --list->mCount;
}

// Unlink is the way to take such a record out again, as it involves neither the release callback
// nor the node pool. The record must not be linked anywhere when it is passed in.
void LL::LinkAtHead(LL* list, LLNode* node)
{
    if (!list || !node)
        return;
    node->previous = nullptr;
    node->next = list->mHead;
    if (list->mHead)
        list->mHead->previous = node;
    else
        list->mTail = node;
    list->mHead = node;
    ++list->mCount;
}

void LL::RemoveNode(LL* list, LLNode* node)
{
    if (!list || !node)
        return;
    // Unlinking comes first, so the release callback sees a list that no longer holds the node and
    // a node whose links are null.
    Unlink(list, node);
    if (list->mRelease && node->data != 0 && (node->flags & (LLNode::kKeepNode | LLNode::kNoRelease)) == 0)
        list->mRelease(&node->data, node);
    // The flags are read again after the callback, so a callback that sets kKeepNode on the node
    // keeps it out of the pool.
    if ((node->flags & LLNode::kKeepNode) == 0)
        LLPool::Free(gNodePool, node);
}

int LL::RemoveData(LL* list, uintptr_t data)
{
    if (!list)
        return -1;
    // The search has its own block so that the caller's cursor is back in place before RemoveNode
    // runs. Unlink can then move that cursor on if it stood on the removed node.
    LLNode* found = nullptr;
    {
        LLCursorScope keep(list);
        for (list->mCursor = list->mHead; list->mCursor; list->mCursor = list->mCursor->next)
            if (list->mCursor->data == data) {
                found = list->mCursor;
                break;
            }
    }
    if (!found)
        return -1;
    RemoveNode(list, found);
    return 0;
}

void LL::Clear(LL* list)
{
    if (!list)
        return;
    // Takes the head afresh each time, since Unlink clears the node's next pointer. Kept nodes
    // leave the list as well, but stay with their owner.
    while (LLNode* node = list->mHead) {
        Unlink(list, node);
        if ((node->flags & LLNode::kKeepNode) == 0)
            LLPool::Free(gNodePool, node);
    }
    list->mCursor = nullptr;
}

// ---- Cursors --------------------------------------------------------------------------------------------

int LL::SaveCursor(LL* list)
{
    if (!list || gSavedCursorCount >= kCursorStackDepth)
        return -1;
    gSavedCursors[gSavedCursorCount++] = list->mCursor;
    return 0;
}

int LL::RestoreCursor(LL* list)
{
    if (!list || gSavedCursorCount == 0)
        return -1;
    list->mCursor = gSavedCursors[--gSavedCursorCount];
    return 0;
}

u32 LL::SavedCursorCount() { return gSavedCursorCount; }

void LL::ResetCursorStack() { gSavedCursorCount = 0; }

LLCursorScope::LLCursorScope(LL* list) : mList(list), mSaved(list ? list->GetCursor() : nullptr) {}

// Runs on every way out of the walk, including break and return. The list must still exist at that
// point, because its cursor is written here.
LLCursorScope::~LLCursorScope()
{
    if (mList)
        mList->SetCursor(mSaved);
}
