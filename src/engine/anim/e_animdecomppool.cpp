// The shared pool of animation decoder blocks.
#include "anim/e_animdecomppool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "memory/e_heap.h"

namespace {

u32 gConstructed;
u32 gMemoryTried;
// The pool's memory, kept apart from the pool object so that a block freed after exit is still recognised.
uintptr_t gMemoryStart;
uintptr_t gMemoryEnd;
alignas(ELockedPool) unsigned char gStorage[sizeof(ELockedPool)];

ELockedPool* Object()
{
    return std::launder(reinterpret_cast<ELockedPool*>(gStorage));
}

void DestroyPool()
{
    Object()->~ELockedPool();
    gConstructed = 0;
}

} // namespace

ELockedPool& EAnimDecompPool::Get()
{
    if (!gConstructed) {
        new (gStorage) ELockedPool();
        gConstructed = 1;
        std::atexit(DestroyPool);
    }
    // The memory is taken once, as soon as MainHeap can give it. The flag is set first: a thread that runs
    // while the heap's lock is taken finds the pool still empty and uses MainHeap, which is sound.
    if (!gMemoryTried && EHeap::IsMainHeapReady()) {
        gMemoryTried = 1;
        if (void* memory = EHeap::GetMainHeap()->Alloc(kBlockSize * kBlockCount)) {
            Object()->Init(memory, kBlockSize, kBlockCount);
            gMemoryStart = reinterpret_cast<uintptr_t>(memory);
            gMemoryEnd = gMemoryStart + kBlockSize * kBlockCount;
        }
    }
    return *Object();
}

void* EAnimDecompPool::Alloc(size_t size, size_t pooledSize)
{
    if (size == pooledSize && size <= kBlockSize)
        if (void* block = Get().Alloc())
            return block;
    if (size > 0xFFFFFFFFu)
        return nullptr;
    return EHeap::GetMainHeap()->Alloc(u32(size));
}

void EAnimDecompPool::Free(void* block)
{
    if (!block)
        return;
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    if (p < gMemoryStart || p >= gMemoryEnd) {
        EHeap::GetMainHeap()->Free(block);
        return;
    }
    // After exit has destroyed the pool, its blocks are left alone.
    if (gConstructed)
        Object()->Free(block);
}
