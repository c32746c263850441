// Linked lists of data words, with their records drawn from two fixed pools.
//
// LLPool: a pool of equal-sized records in one zeroed MainHeap block, aligned to 16: a header, then every
// record behind its own 16-byte link header. A record is either on the free list or on the in-use list;
// Alloc moves the free-list head to the in-use list and returns it as its previous user left it, Free moves
// it back. An empty pool gives null; a record that is not out of the pool is refused with -1.
//
// LL: a named, counted, doubly linked list of nodes (LLNode), both records taken from the pools made by
// LLNode::CreatePools ("LL" for lists, "LLNode" for nodes). A node holds one data word, wide enough for a
// pointer, and a flag word: bits 25..30 are its priority, bit 30 or 31 keeps the list's release callback
// from being called for it, and bit 31 also keeps it from going back to the node pool when it is removed
// (its owner keeps it). Add takes the node's priority from the same bits of its mode word.
//
// A walk over a list moves the list's cursor (GetCursor/SetCursor). A walk that may run inside another walk
// of the same list keeps the outer walk's position with an LLCursorScope, which holds the saved cursor in
// the walk's own frame and puts it back when the walk ends, however deeply walks nest. The global stack of
// up to eight saved cursors (SaveCursor/RestoreCursor) remains for callers that save and restore in
// separate places; a ninth save is refused and must not be restored.
//
// Older callers knew AddNode as Add and RemoveNode as Remove.
//
// Application thread; nothing here locks.
#pragma once

#include <cstdint>

#include "base/e_types.h"

class LLPool {
public:
    // Makes a pool of `count` records of `recordSize` bytes (each rounded up to 16) in *pool: 0, or -1 when
    // the heap has no room, the sizes overflow or *pool already holds a pool.
    static int   Create(LLPool** pool, const char* name, u32 count, u32 recordSize);
    static void  Destroy(LLPool** pool);                 // frees the block and clears *pool; null ignored
    static void* Alloc(LLPool* pool);                    // null when the pool is null or empty
    static int   Free(LLPool* pool, void* record);       // 0, or -1 when the record is not out of this pool

    u32 GetRecordSize() const { return mRecordSize; }
    u32 GetRecordCount() const { return mRecordCount; }
    u32 GetOutCount() const { return mOut; }

    struct Link {
        Link* next;
        Link* previous;
    };

private:
    u32   mRecordSize;    // the stride less the link header
    u32   mRecordCount;
    u32   mOut;
    [[maybe_unused]] u32 mReserved;   // keeps the header at 32 bytes, so that records start 16-byte aligned
    Link* mFreeHead;
    Link* mInUseHead;

    Link* First() { return reinterpret_cast<Link*>(reinterpret_cast<u8*>(this) + sizeof(LLPool)); }
};

struct LLNode {
    static constexpr u32 kKeepNode = 1u << 31;         // removal leaves the node to its owner
    static constexpr u32 kNoRelease = 1u << 30;        // removal does not call the release callback
    static constexpr u32 kPriorityShift = 25;
    static constexpr u32 kPriorityMask = 0x3Fu << kPriorityShift;

    LLNode*   next;
    LLNode*   previous;
    uintptr_t data;
    u32       flags;

    u32 Priority() const { return (flags & kPriorityMask) >> kPriorityShift; }

    // Makes the "LL" and "LLNode" pools: 0, or -1 when either cannot be made (neither is kept then).
    static int CreatePools(u32 listCount, u32 nodeCount);
    static int DestroyPools();                           // 0
    static LLPool* GetListPool();
    static LLPool* GetNodePool();
};

class LL;

// Keeps a list's cursor for the length of one walk: saves it on construction and puts it back on
// destruction (null list: nothing).
class LLCursorScope {
public:
    explicit LLCursorScope(LL* list);
    ~LLCursorScope();
    LLCursorScope(const LLCursorScope&) = delete;
    LLCursorScope& operator=(const LLCursorScope&) = delete;

private:
    LL*     mList;
    LLNode* mSaved;
};

class LL {
public:
    // Called when a node with a non-zero data word leaves the list through Remove or Destroy.
    using Release = void (*)(uintptr_t* data, LLNode* node);

    static constexpr u32 kNameBytes = 128;               // names are cut to 127 characters
    static constexpr u32 kAtHead = 1;
    static constexpr u32 kAtTail = 2;
    static constexpr u32 kByPriority = 3;                // before the first node of greater priority
    static constexpr u32 kModeMask = 0xFF;

    // Makes an empty list in *list: 0, -2 when no list record is free, -1 when `list` is null.
    static int Create(LL** list, const char* name, Release release);
    // Removes every node as Remove does, gives the record back and clears *list: 0, or -1 without a list.
    static int Destroy(LL** list);
    // A new node holding `data`, linked as the mode's low byte says (1 head, 2 tail, 3 by priority) with
    // the priority of the mode's bits 25..30; null when no node is free, the list is null or the mode is
    // unknown. The label names the caller for debugging and is not kept.
    static LLNode* AddNode(LL* list, const char* label, uintptr_t data, u32 mode);
    // Unlinks the node, calls the release callback unless the node's flags or a zero data word say not,
    // and gives the node back to the pool unless it is kept.
    static void RemoveNode(LL* list, LLNode* node);
    // Removes (as RemoveNode) the first node holding `data`: 0, or -1 when there is none or no list. The
    // list's cursor is the same afterwards unless it stood on the removed node (then it moves on).
    static int  RemoveData(LL* list, uintptr_t data);
    // Unlinks every node and gives the pool's nodes back, calling no release callback.
    static void Clear(LL* list);

    // The global cursor stack: 0, or -1 when eight cursors are saved already (save) or none is (restore).
    static constexpr u32 kCursorStackDepth = 8;
    static int SaveCursor(LL* list);
    static int RestoreCursor(LL* list);
    static u32 SavedCursorCount();
    static void ResetCursorStack();
    // Takes the node out of the list and clears its links; the count never goes below 0.
    static void Unlink(LL* list, LLNode* node);
    // Links a record the caller owns (one that starts with a node header, not a node of the pool) at the
    // head and counts it; its data and flag words are left as they are. Remove must never be used on it.
    static void LinkAtHead(LL* list, LLNode* node);

    const char* GetName() const { return mName; }
    s32         GetCount() const { return mCount; }
    LLNode*     GetHead() const { return mHead; }
    LLNode*     GetTail() const { return mTail; }
    LLNode*     GetCursor() const { return mCursor; }
    void        SetCursor(LLNode* node) { mCursor = node; }

private:
    char    mName[kNameBytes];
    s32     mCount;
    LLNode* mHead;
    LLNode* mTail;
    LLNode* mCursor;
    Release mRelease;
};
