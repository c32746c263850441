// Purge callbacks of the named heaps.
//
// When a heap's core is exhausted it calls its purge callback with the heap lock released; the callback
// deletes cached, unreferenced resources of the resource sets that allocate from that heap and answers
// nonzero when it freed anything, so that the core tries again. `ERegisterHeapPurgeCallbacks` hands them to the
// heaps (memory/e_heappurge.h) at start-up, before `EHeap::InitSmallObjectAllocator` and
// `EHeap::InitJotSmallObjectAllocator` install them, each with argument 0.
#pragma once

#include "memory/e_heappurge.h"
#include "base/e_types.h"

class EHeapCore;

// Shared by RootHeap, MainHeap and ResourceHeap.
int EPurgeRootMainResourceHeaps(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeAudioHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeVMHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeShaderHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeTextureHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeAnimationHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeModelHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeFlashesHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);
int EPurgeJotHeap(EHeapCore* heap, u32 size, u32 sizePlus64, u32 argument);

// Fills the heaps' purge-callback table with the functions above.
void ERegisterHeapPurgeCallbacks();
