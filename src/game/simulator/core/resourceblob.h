// The resource blob: the handle of one resource's data that every resource file hands out and takes in.
//
// A blob holds the data's size in bytes, the data and whether the blob owns the data (then freeing the blob
// frees the data first). Blobs and their data come from MainHeap. A file that returns a blob from a lookup
// keeps it until the caller releases it (see ResFile).
#pragma once

#include "base/e_types.h"

struct ResourceBlob {
    u32 size;
    u8* data;
    u32 ownsData;   // 1: the data block is freed with the blob
};

// A new blob owning `size` zeroed bytes (none for size 0); null when MainHeap cannot hold it.
ResourceBlob* NewResourceBlob(u32 size);
// Frees the data (when the blob owns it), then the blob. A null blob does nothing.
void          FreeResourceBlob(ResourceBlob* blob);
