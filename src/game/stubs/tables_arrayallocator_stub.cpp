// Stand-in for the lot presentation's array storage functions (see tables_arrayallocator_stub.h).
#include "stubs/tables_arrayallocator_stub.h"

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
