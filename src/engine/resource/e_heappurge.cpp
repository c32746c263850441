// The named heaps' purge callbacks: each deletes cached, unreferenced resources of the sets that allocate
// from its heap, and answers nonzero when the heap should try again.
//
// They run on whatever thread is allocating, with the heap's lock released; the deletions take the sets'
// and purge lists' locks. When drawing may still use deleted memory the renderer is synchronised.
#include "resource/e_heappurge.h"

#include <initializer_list>

#include "graphics/e_renderer.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"

namespace {

void SyncRenderer()
{
    if (gRenderer)
        gRenderer->Sync();
}

// Rounds of PurgeSome, one call on each of `sets` a round, while a round frees something and the total stays
// below `limit`; the total.
u64 PurgeUpTo(std::initializer_list<EResourceSet*> sets, u64 limit)
{
    u64 total = 0;
    for (;;) {
        u64 round = 0;
        for (EResourceSet* set : sets)
            round += set->PurgeSome();
        total += round;
        if (round == 0 || total >= limit)
            return total;
    }
}

// A heap used by one set: nothing to do without cached resources; otherwise up to three times the request
// is freed, and the heap is told to try again whatever came of it. For a heap whose blocks drawing may still
// use, the renderer is then synchronised.
int PurgeSingleSet(EResourceSet& set, u32 size, bool syncRenderer = false)
{
    if (set.GetPurgeCount() == 0)
        return 0;
    PurgeUpTo({&set}, 3 * u64(size));
    if (syncRenderer)
        SyncRenderer();
    return 1;
}

} // namespace

int EPurgeRootMainResourceHeaps(EHeapCore*, u32, u32, u32)
{
    if (!gResourceLoader || !gResourceLoader->PurgeAllSets())
        return 0;
    SyncRenderer();
    return 1;
}

int EPurgeAudioHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeUpTo({&gSoundEventSet}, size) != 0 ? 1 : 0;
}

int EPurgeVMHeap(EHeapCore*, u32 size, u32, u32)
{
    if (PurgeUpTo({&gFlashSet, &gQuickDataSet, &gAnimationSet, &gShaderSet}, size) == 0)
        return 0;
    SyncRenderer();
    return 1;
}

int EPurgeShaderHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gShaderSet, size);
}

int EPurgeTextureHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gTextureSet, size, true);
}

int EPurgeAnimationHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gAnimationSet, size);
}

int EPurgeModelHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gModelSet, size, true);
}

int EPurgeFlashesHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gFlashSet, size);
}

int EPurgeJotHeap(EHeapCore*, u32 size, u32, u32)
{
    return PurgeSingleSet(gFlashSet, size);
}

void ERegisterHeapPurgeCallbacks()
{
    gHeapPurgeCallbacks = {EPurgeRootMainResourceHeaps, EPurgeAudioHeap,     EPurgeVMHeap,
                           EPurgeShaderHeap,            EPurgeTextureHeap,   EPurgeAnimationHeap,
                           EPurgeModelHeap,             EPurgeFlashesHeap,   EPurgeJotHeap};
}
