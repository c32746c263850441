// Stand-in purge callbacks that free nothing; the resource system replaces this file with the real ones.
#include "e_heappurge.h"

int EPurgeRootMainResourceHeaps(EHeapCore*, u32, u32, u32) { return 0; }
int EPurgeAudioHeap(EHeapCore*, u32, u32, u32)             { return 0; }
int EPurgeVMHeap(EHeapCore*, u32, u32, u32)                { return 0; }
int EPurgeShaderHeap(EHeapCore*, u32, u32, u32)            { return 0; }
int EPurgeTextureHeap(EHeapCore*, u32, u32, u32)           { return 0; }
int EPurgeAnimationHeap(EHeapCore*, u32, u32, u32)         { return 0; }
int EPurgeModelHeap(EHeapCore*, u32, u32, u32)             { return 0; }
int EPurgeFlashesHeap(EHeapCore*, u32, u32, u32)           { return 0; }
int EPurgeJotHeap(EHeapCore*, u32, u32, u32)               { return 0; }
