/*
 * Empties an entry, clearing the texture pointer before its reference is dropped.
 */
#include "simulator/core/floortileentry.h"

#include "resource/e_resource.h"

void FloorTileEntry::Release()
{
    list.Clear();
    if (texture != nullptr) {
        EResource* held = texture;
        texture = nullptr;
        held->Release();
    }
}
