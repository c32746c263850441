// Consolidation of the game's thirteen named heaps at a stage boundary (start-up steps, the start of many
// states), so that the next large load finds contiguous memory.
#pragma once

#include "base/e_types.h"

class EHeap;

using HeapGetter = EHeap* (*)();

// The heaps in the order they are consolidated: RootHeap, MainHeap, ResourceHeap, AudioHeap, VMHeap,
// ShaderHeap, TextureHeap, AnimationHeap, ModelHeap, FlashesHeap, JotHeap, DebugHeap, CUIHeap.
constexpr u32 kConsolidatedHeapCount = 13;
const HeapGetter* ConsolidationOrder();

// Each heap of the order consolidated, then the allocation epoch advanced.
void ConsolidateAllHeaps();
