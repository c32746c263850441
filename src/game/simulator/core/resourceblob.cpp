/*
 * Makes and frees resource blobs as two separate main-heap blocks, the header and its data, giving
 * the header back when the data cannot be allocated.
 */
#include "simulator/core/resourceblob.h"

#include <cstring>

#include "memory/e_heap.h"

ResourceBlob* NewResourceBlob(u32 size)
{
    EHeap* heap = EHeap::GetMainHeap();
    ResourceBlob* blob = static_cast<ResourceBlob*>(heap->Alloc(sizeof(ResourceBlob)));
    if (!blob)
        return nullptr;
    u8* data = nullptr;
    if (size != 0) {
        data = static_cast<u8*>(heap->Alloc(size));
        if (!data) {
            heap->Free(blob);
            return nullptr;
        }
        // Zeroed: bytes a writer skips (pads) must not carry old heap contents into saves.
        std::memset(data, 0, size);
    }
    blob->size = size;
    blob->data = data;
    blob->ownsData = 1;
    return blob;
}

void FreeResourceBlob(ResourceBlob* blob)
{
    if (!blob)
        return;
    EHeap* heap = EHeap::GetMainHeap();
    // Data the blob does not own is left alone. The pointer has to be read before the blob itself
    // is freed.
    if (blob->ownsData && blob->data)
        heap->Free(blob->data);
    heap->Free(blob);
}
