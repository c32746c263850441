// Named fixed-block pools of the object-data classes ("ResBehavTree", "QdBcon").
//
// A pool holds a fixed number of blocks for one class. A request of exactly the class's size takes the head
// of the pool's free list, which the underlying `EPool` marks "DESU"; any other request, or one made while
// every block is out, comes from MainHeap. A block given back that lies inside the pool's memory is marked
// "EERF" and becomes the head of the free list; any other block goes back to the heap. The pool's memory is
// one MainHeap block taken on first use and kept for the rest of the run (pool blocks must be console
// memory, since their free links are console addresses). Application thread only.
#pragma once

#include "memory/e_pool.h"

class NamedBlockPool {
public:
    // `requestBytes` is the size the exact-size rule compares with; blocks are spaced to 8-byte multiples.
    NamedBlockPool(const char* name, u32 requestBytes, u32 count);
    NamedBlockPool(const NamedBlockPool&) = delete;
    NamedBlockPool& operator=(const NamedBlockPool&) = delete;

    void*       Take(u32 bytes);            // null only when MainHeap has no room either
    void        Give(void* block);          // null ignored
    bool        Holds(const void* block);   // inside the pool's memory
    u32         FreeCount();                // blocks on the free list
    const char* GetName() const { return mName; }
    u32         GetRequestBytes() const { return mRequestBytes; }
    u32         GetCount() const { return mCount; }

private:
    bool        Ready();                    // sets the pool up on first use; false without memory

    const char* mName;
    u32         mRequestBytes;
    u32         mCount;
    u32         mInUse;     // pool blocks handed out
    bool        mTried;
    EPool       mPool;
};
