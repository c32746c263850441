// The page pool: pages carved into blocks, and their release.
#include "memory/e_pagepool.h"

#include "memory/e_heap.h"

void* EPagePool::AllocPage()
{
    // A pool whose block size was never set has nothing to carve.
    if (mBlockSize < kMinBlockSize)
        return nullptr;
    EHeap* heap = EHeap::GetMainHeap();
    if (mBlockSize > kMaxPagedBlock)
        return heap->AllocAligned(u32(mBlockSize), kLargeAlignment);

    u8* page = static_cast<u8*>(heap->AllocAligned(kPageBytes, kPageAlignment));
    if (!page)
        return nullptr;
    std::memcpy(page, &mPages, sizeof(void*));
    mPages = page;
    u32 size = u32(mBlockSize);
    u32 blocks = (kPageBytes - kPageHeader) / size;
    // From the top of the page down, so that the list hands the blocks out in ascending order.
    for (u32 i = 1; i < blocks; ++i)
        PushFree(page + kPageBytes - i * size);
    return page + kPageBytes - blocks * size;
}

void EPagePool::ReleaseAll()
{
    EHeap* heap = EHeap::GetMainHeap();
    if (mBlockSize <= kMaxPagedBlock) {
        mFreeList = nullptr;
        while (void* page = mPages) {
            mPages = NextOf(page);
            heap->Free(page);
        }
        return;
    }
    // Large blocks are the heap's own; those still in use are the user's to free.
    while (void* block = PopFree())
        heap->Free(block);
}
