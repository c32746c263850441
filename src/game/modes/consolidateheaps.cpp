// Consolidation of the named heaps (see modes/consolidateheaps.h).
#include "modes/consolidateheaps.h"

#include "memory/e_heap.h"

// Runs through a fixed table of heap getters, consolidating one heap after another, and then
// advances the epoch once.
const HeapGetter* ConsolidationOrder()
{
    static const HeapGetter kOrder[kConsolidatedHeapCount] = {
        EHeap::GetRootHeap,    EHeap::GetMainHeap,      EHeap::GetResourceHeap, EHeap::GetAudioHeap,
        EHeap::GetVMHeap,      EHeap::GetShaderHeap,    EHeap::GetTextureHeap,  EHeap::GetAnimationHeap,
        EHeap::GetModelHeap,   EHeap::GetFlashesHeap,   EHeap::GetJotHeap,      EHeap::GetDebugHeap,
        EHeap::GetCUIHeap,
    };
    return kOrder;
}

void ConsolidateAllHeaps()
{
    const HeapGetter* order = ConsolidationOrder();
    // Each getter's result is used unchecked, so all thirteen heaps must exist before this is
    // called.
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i)
        order[i]()->Consolidate();
    EHeap::AdvanceEpoch();
}
