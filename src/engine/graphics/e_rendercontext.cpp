// The render context and the "EDL" pool (see e_rendercontext.h).
#include "graphics/e_rendercontext.h"

#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "sync/e_sync.h"

namespace {

// Hands out memory for render pass contexts from a small pool inside one MainHeap block, with
// MainHeap itself as the fallback, and ends passes over a tree of contexts. On release, an address
// test against the pool decides which of the two gets the block back.
ELockedPool gContextPool;    // "EDL"
void*       gPoolMemory;     // its blocks, taken from MainHeap on first use
EMutex      gPoolSetUp;

static_assert(ERenderPassContext::kPoolBlockBytes >= EPool::kLinkBytes, "a free context block holds the pool's tag and link");

ELockedPool* Pool()
{
    if (gPoolMemory)
        return &gContextPool;
    EScopedLock<EMutex> hold(gPoolSetUp);
    // Tested again under the lock, because another thread may have finished the set-up while this
    // one waited.
    if (!gPoolMemory) {
        EHeap* heap = EHeap::GetMainHeap();
        void*  memory = heap ? heap->AllocAligned(ERenderPassContext::kPoolBlocks * ERenderPassContext::kPoolBlockBytes,
                                                  ERenderPassContext::kAlignment)
                             : nullptr;
        // gPoolMemory stays null here, so the next call tries again.
        if (!memory)
            return nullptr;
        gContextPool.Init(memory, ERenderPassContext::kPoolBlockBytes, ERenderPassContext::kPoolBlocks);
        gPoolMemory = memory;
    }
    return &gContextPool;
}

} // namespace

bool ERenderPassContext::SetUpPool() { return Pool() != nullptr; }

void* ERenderPassContext::Alloc(std::size_t size) noexcept
{
    if (size <= kPoolBlockBytes)
        if (ELockedPool* pool = Pool())
            if (void* block = pool->Alloc())
                return block;
    EHeap* heap = EHeap::GetMainHeap();
    // The heap is asked with a 32-bit size; without the limit a request of 0x100000010 bytes would
    // be cut to 16.
    return heap && size <= 0xFFFFFFF0u ? heap->AllocAligned(u32(size), kAlignment) : nullptr;
}

void ERenderPassContext::Free(void* block)
{
    if (!block)
        return;
    if (InPool(block))
        gContextPool.Free(block);
    else
        EHeap::GetMainHeap()->Free(block);
}

bool ERenderPassContext::InPool(const void* block) { return gPoolMemory && gContextPool.Contains(block); }

ERenderPassContext::ERenderPassContext(u32 chunkSize) : mFrameArena(chunkSize), mObjectArena(chunkSize) {}

ERenderPassContext::~ERenderPassContext()
{
    mTextures.Clear();
    mChildren.Clear();
    mFrameArena.Reset();
    mObjectArena.Reset();
}

void ERenderPassContext::EndPass()
{
    ++mPassesEnded;
    // A context listed under two parents is ended once for each, and the recursion needs child
    // lists without cycles.
    for (EListNode* n = mChildren.head; n; n = n->next)
        reinterpret_cast<ERenderPassContext*>(n->value)->EndPass();
}
