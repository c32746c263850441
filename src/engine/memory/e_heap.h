// Named heaps.
//
// All memory of the program comes from thirteen named heaps, each constructed on first use by its accessor.
// A heap serves requests from the memory regions given to it at start-up through its allocator core; when
// that is exhausted it first asks its purge callback to free unreferenced resources, then tries up to two
// fallback heaps. Blocks of up to 64 bytes come first from the small-object pools, whatever heap was asked
// (DebugHeap excepted). Out of memory is a null result, never a stop. A block is freed through the heap it
// came from: `Free` finds blocks of this heap and its fallbacks only. Blocks from `JotAlloc` go back through
// `JotFree`.
//
// Any thread may allocate and free; each heap has its own lock. The heap objects live in console memory
// (their bin headers are linked into the chunk lists) and are released at exit in reverse order of
// construction.
//
// The global operator new and delete go to MainHeap. The C library's malloc family is not replaced on the
// host: engine and game code call EMalloc, EFree, ECalloc, ERealloc and EMemalign instead.
#pragma once

#include "base/e_types.h"
#include "memory/e_heapcore.h"

class EHeap : public EHeapCore {
public:
    EHeap(const char* name, void* start, u32 size, EHeap* firstFallback, EHeap* secondFallback);

    static EHeap* GetRootHeap();
    static EHeap* GetMainHeap();
    static EHeap* GetResourceHeap();
    static EHeap* GetVMHeap();
    static EHeap* GetDebugHeap();
    static EHeap* GetCUIHeap();
    static EHeap* GetAudioHeap();
    static EHeap* GetShaderHeap();
    static EHeap* GetTextureHeap();
    static EHeap* GetAnimationHeap();
    static EHeap* GetModelHeap();
    static EHeap* GetFlashesHeap();
    static EHeap* GetJotHeap();

    int     AddMemory(void* start, u32 size);                        // 1; null start or size 0 do nothing
    void*   Alloc(u32 size, u32 flags = 0);
    void*   AllocAligned(u32 size, u32 alignment, u32 offset = 0, u32 flags = 0);
    void*   AllocZeroed(u32 count, u32 size, u32 flags = 0);         // null when count * size overflows
    void    Free(void* p);
    EHeap*  FindOwner(const void* p);
    void    Consolidate();
    int     Check(int level);
    void*   JotAlloc(u32 size, u32 flags = 0);
    void    JotFree(void* p);

    const char* GetName() const { return mName; }
    EHeap*      GetFirstFallback() const { return mFirstFallback; }
    EHeap*      GetSecondFallback() const { return mSecondFallback; }

    static u32  AdvanceEpoch();
    static u32  GetEpoch();
    static void InitSmallObjectAllocator();
    static void InitJotSmallObjectAllocator();
    static int  CheckSmallObjectPools();
    static int  CheckJotSmallObjectPools();

    // Consolidates every heap in the fixed stage-boundary order (RootHeap, MainHeap, ResourceHeap, AudioHeap,
    // VMHeap, ShaderHeap, TextureHeap, AnimationHeap, ModelHeap, FlashesHeap, JotHeap, DebugHeap, CUIHeap).
    static void ConsolidateAll();

    // The constructed heap whose segments hold p, whatever the fallbacks; null when none does.
    static EHeap* FindAnyOwner(const void* p);
    // True when p lies in the main small-object allocator's memory.
    static bool   IsSmallObjectBlock(const void* p);
    // operator new's fast path for MainHeap: a block of 1 to 64 bytes (8-byte aligned) from the main small-object
    // allocator, or null (none free, no allocator, or the fuzzing build's host blocks are on), and its return:
    // false when p is not one of the allocator's blocks. What MainHeap's Alloc and Free do first.
    static void*  AllocSmall(u32 size);
    static bool   FreeSmall(void* p);
    // True once MainHeap has memory: from then on operator new serves OS threads from it.
    static bool   IsMainHeapReady();

#ifdef ENGINE_FUZZ
    // The fuzzing build only: while on, every block the heaps hand out comes from the host allocator, so that
    // the sanitizers see its exact bounds (a request larger than the heap and its fallbacks hold still
    // fails). Blocks handed out before stay console memory and go back to their heap. Until host blocks are first
    // turned on, a pointer outside console memory is nobody's block, as in any other build (the fuzzing
    // tree's test programs run on the heaps as they are).
    static void   SetHostBlocks(bool on);
    static bool   HostBlocksUsed();
#endif

private:
    bool    FreeInOwner(void* p);            // this heap, then its fallbacks in FindOwner's order

    const char* mName;
    EHeap*      mFirstFallback;
    EHeap*      mSecondFallback;
};

// The C-style entry points, all on MainHeap.
void*   EMalloc(u32 size);
void    EFree(void* p);
void*   ECalloc(u32 count, u32 size);            // null when count * size overflows 32 bits
void*   ERealloc(void* p, u32 size);             // pool blocks and other heaps' blocks are resized safely
void*   EMemalign(u32 alignment, u32 size);
void*   EMalloc16(u32 size);                     // 16-byte aligned
void*   EMallocRootThenMain(u32 size);           // RootHeap first, then MainHeap

// How many times operator new had to use the host allocator because MainHeap and its fallbacks were
// exhausted (the first time is logged).
u32     EHeapHostFallbackCount();
