// The purge callbacks of the named heaps, as the heaps receive them.
//
// When a heap's core is exhausted it calls its purge callback, which frees cached, unreferenced resources
// and answers nonzero when the heap should try again. The resource system owns those callbacks and sits
// above the heaps, so it fills this table at start-up (`ERegisterHeapPurgeCallbacks`, before the
// small-object allocators are set up); `EHeap::InitSmallObjectAllocator` and
// `EHeap::InitJotSmallObjectAllocator` install what the table holds, each with argument 0. A heap whose
// entry is null does not purge.
#pragma once

#include "memory/e_heapcore.h"

struct EHeapPurgeCallbacks {
    EHeapPurgeCallback rootMainResource;   // shared by RootHeap, MainHeap and ResourceHeap
    EHeapPurgeCallback audio;
    EHeapPurgeCallback vm;
    EHeapPurgeCallback shader;
    EHeapPurgeCallback texture;
    EHeapPurgeCallback animation;
    EHeapPurgeCallback model;
    EHeapPurgeCallback flashes;
    EHeapPurgeCallback jot;
};

extern EHeapPurgeCallbacks gHeapPurgeCallbacks;
