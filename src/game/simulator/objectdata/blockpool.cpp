/*
 * Serves one class's allocations from a fixed pool and falls back to the main heap for another
 * size or when the pool cannot supply a block. Give asks Holds where a block came from, so both
 * kinds are returned the same way. mInUse counts pool blocks only.
 */
#include "simulator/objectdata/blockpool.h"

#include "memory/e_heap.h"

NamedBlockPool::NamedBlockPool(const char* name, u32 requestBytes, u32 count)
    : mName(name), mRequestBytes(requestBytes), mCount(count), mInUse(0), mTried(false)
{
}

bool NamedBlockPool::Ready()
{
    if (!mTried) {
        // The heaps are not there while static constructors run, so the memory is taken on first use.
        mTried = true;
        // Rounds up to a multiple of 8: 20 becomes 24, and 24 stays 24.
        u32 stride = (mRequestBytes + 7u) & ~7u;
        void* memory = EHeap::GetMainHeap()->AllocAligned(stride * mCount, 8);
        if (memory)
            mPool.Init(memory, stride, mCount);
    }
    return mPool.GetMemoryAddress() != 0;
}

void* NamedBlockPool::Take(u32 bytes)
{
    if (bytes == mRequestBytes && Ready()) {
        if (void* block = mPool.Alloc()) {
            ++mInUse;
            return block;
        }
    }
    return EHeap::GetMainHeap()->Alloc(bytes);
}

void NamedBlockPool::Give(void* block)
{
    if (!block)
        return;
    if (Holds(block)) {
        mPool.Free(block);
        --mInUse;
    }
    else
        EHeap::GetMainHeap()->Free(block);
}

bool NamedBlockPool::Holds(const void* block) { return Ready() && mPool.Contains(block); }

u32 NamedBlockPool::FreeCount() { return Ready() ? mCount - mInUse : 0; }
