// The render context and the "EDL" pool (see e_rendercontext.h).
#include "graphics/e_rendercontext.h"

#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "sync/e_sync.h"

namespace {

ELockedPool gContextPool;    // "EDL"
void*       gPoolMemory;     // its blocks, taken from MainHeap on first use
EMutex      gPoolSetUp;

ELockedPool* Pool()
{
    if (gPoolMemory)
        return &gContextPool;
    EScopedLock<EMutex> hold(gPoolSetUp);
    if (!gPoolMemory) {
        EHeap* heap = EHeap::GetMainHeap();
        void*  memory = heap ? heap->AllocAligned(ERenderContext::kPoolBlocks * ERenderContext::kPoolBlockBytes,
                                                  ERenderContext::kAlignment)
                             : nullptr;
        if (!memory)
            return nullptr;
        gContextPool.Init(memory, ERenderContext::kPoolBlockBytes, ERenderContext::kPoolBlocks);
        gPoolMemory = memory;
    }
    return &gContextPool;
}

} // namespace

void* ERenderContext::Alloc(std::size_t size) noexcept
{
    if (size <= kPoolBlockBytes)
        if (ELockedPool* pool = Pool())
            if (void* block = pool->Alloc())
                return block;
    EHeap* heap = EHeap::GetMainHeap();
    return heap && size <= 0xFFFFFFF0u ? heap->AllocAligned(u32(size), kAlignment) : nullptr;
}

void ERenderContext::Free(void* block)
{
    if (!block)
        return;
    if (InPool(block))
        gContextPool.Free(block);
    else
        EHeap::GetMainHeap()->Free(block);
}

bool ERenderContext::InPool(const void* block) { return gPoolMemory && gContextPool.Contains(block); }

ERenderContext::ERenderContext(u32 chunkSize) : mFrameArena(chunkSize), mObjectArena(chunkSize) {}

ERenderContext::~ERenderContext()
{
    mTextures.Clear();
    mChildren.Clear();
    mFrameArena.Reset();
    mObjectArena.Reset();
}

void ERenderContext::EndPass()
{
    ++mPassesEnded;
    for (EListNode* n = mChildren.head; n; n = n->next)
        reinterpret_cast<ERenderContext*>(n->value)->EndPass();
}
