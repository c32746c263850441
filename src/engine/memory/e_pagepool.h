// The page pool: blocks of one fixed size carved from 4096-byte pages of MainHeap, with a free list for
// reuse.
//
// A user takes a block by popping the free list (PopFree) and, when the list is empty, calls AllocPage,
// which adds a page, puts all its blocks but one on the free list and answers that one. A block goes back
// with PushFree. Pages are given back only when the whole pool is released (ReleaseAll, or destruction);
// blocks still held then lie in freed memory and must not be used again. Blocks too large to share a page
// (above 2044 bytes) come from MainHeap one at a time and are freed one at a time by ReleaseAll once
// they are back on the free list.
//
// Page layout: the first word links to the next page and the first 8 bytes hold no block; the blocks fill
// the page from its end downwards, 4088 / block size of them. A free block holds the next free block in
// its first pointer, so a block is at least 8 bytes.
//
// No lock inside: the user serialises every call and every pop and push (the render scheduler holds its
// own mutex around them).
#pragma once

#include <cstring>

#include "base/e_types.h"

class EPagePool {
public:
    static constexpr u32 kPageBytes      = 4096;
    static constexpr u32 kPageAlignment  = 32;
    static constexpr u32 kPageHeader     = 8;       // the link to the next page
    static constexpr s32 kMaxPagedBlock  = 2044;    // larger blocks come from the heap one by one
    static constexpr u32 kLargeAlignment = 16;
    static constexpr s32 kMinBlockSize   = 8;       // a free block holds a host pointer

    EPagePool() : mFreeList(nullptr), mPages(nullptr), mBlockSize(0) {}
    explicit EPagePool(s32 blockSize) : mFreeList(nullptr), mPages(nullptr), mBlockSize(0)
    {
        SetBlockSize(blockSize);
    }
    ~EPagePool() { ReleaseAll(); }

    void  SetBlockSize(s32 blockSize) { mBlockSize = blockSize < kMinBlockSize ? kMinBlockSize : blockSize; }
    s32   GetBlockSize() const { return mBlockSize; }
    // Call only with the free list empty: a new page's lowest block (or one large block), null when MainHeap
    // has no memory for it; the pool is then unchanged.
    void* AllocPage();
    void  ReleaseAll();

    void* PopFree()                              // null when the list is empty
    {
        void* block = mFreeList;
        if (block)
            mFreeList = NextOf(block);
        return block;
    }
    void  PushFree(void* block)
    {
        std::memcpy(block, &mFreeList, sizeof(void*));
        mFreeList = block;
    }

    void* GetFreeList() const { return mFreeList; }
    void* GetPages() const { return mPages; }
    // The block after `block` on the free list, or the page after `page` on the page list.
    static void* NextOf(const void* blockOrPage)
    {
        void* next;
        std::memcpy(&next, blockOrPage, sizeof(void*));
        return next;
    }

    EPagePool(const EPagePool&) = delete;
    EPagePool& operator=(const EPagePool&) = delete;

private:
    void* mFreeList;
    void* mPages;
    s32   mBlockSize;
};
