// The storage hooks of the world data's two-dimensional arrays (see arrayhooks.h).
#include "lot/arrayhooks.h"

#include "memory/e_heap.h"
#include "simulator/core/newarray2d.h"

namespace {

void* AllocateArrayStorage(u32 size)
{
    return EHeap::GetMainHeap()->Alloc(size, 0);
}

void FreeArrayStorage(void* block)
{
    EHeap::GetMainHeap()->Free(block);
}

} // namespace

void InstallArrayAllocator()
{
    NewArray2D::SetStorageFunctions(AllocateArrayStorage, FreeArrayStorage);
}
