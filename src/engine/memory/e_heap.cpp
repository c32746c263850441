// Named heaps: the thirteen heap objects, allocation with pools and fallbacks, the small-object allocators'
// set-up, and the C-style entry points.
#include "memory/e_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/e_heappurge.h"
#include "memory/e_pool.h"

namespace {

enum HeapId {
    kRoot, kMain, kResource, kVM, kDebug, kCUI, kAudio, kShader, kTexture, kAnimation, kModel, kFlashes, kJot,
    kHeapCount
};

struct HeapInfo {
    const char* name;
    int         firstFallback;     // HeapId, or -1
    int         secondFallback;
};

const HeapInfo kHeaps[kHeapCount] = {
    {"RootHeap",      -1,        -1},
    {"MainHeap",      kRoot,     -1},
    {"ResourceHeap",  kMain,     -1},
    {"VMHeap",        kMain,     -1},
    {"DebugHeap",     -1,        -1},
    {"CUIHeap",       kMain,     -1},
    {"AudioHeap",     kResource, kShader},
    {"ShaderHeap",    kResource, kTexture},
    {"TextureHeap",   kResource, kAnimation},
    {"AnimationHeap", kResource, kModel},
    {"ModelHeap",     kResource, kFlashes},
    {"FlashesHeap",   kResource, -1},
    {"JotHeap",       kFlashes,  -1},
};

// The heap objects sit at the start of the console range reserved for heap bookkeeping (above any arena), one
// 64-byte-aligned slot each, so that their bin headers have console addresses.
constexpr EAddr32 kHeapObjects = SUB_ARENA_END_MAX;
constexpr u32     kHeapSlot = (sizeof(EHeap) + 63) & ~63u;
static_assert(kHeapSlot * kHeapCount < 0x100000, "the heap objects fit their reserved range");

u32               gConstructed[kHeapCount];
EHeap*            gHeapObject[kHeapCount];   // each heap once constructed, so that asking for it converts nothing
std::atomic<bool> gMainHeapHasMemory{false};
u32               gEpoch;

EHeap* HeapAt(int id)
{
    return static_cast<EHeap*>(FromAddr32(kHeapObjects + u32(id) * kHeapSlot));
}

template <int Id>
void ReleaseHeap()
{
    if (Id == kMain)
        gMainHeapHasMemory = false;
    HeapAt(Id)->Release();
}

void (*const kReleaseHeap[kHeapCount])() = {
    ReleaseHeap<0>, ReleaseHeap<1>, ReleaseHeap<2>, ReleaseHeap<3>, ReleaseHeap<4>, ReleaseHeap<5>,
    ReleaseHeap<6>, ReleaseHeap<7>, ReleaseHeap<8>, ReleaseHeap<9>, ReleaseHeap<10>, ReleaseHeap<11>,
    ReleaseHeap<12>,
};

EHeap* Heap(int id);

// Constructs the heap, its fallbacks first, and registers its release for exit. Out of line: every
// allocation asks for its heap, and only the first asking constructs it.
[[gnu::noinline]] void Construct(int id)
{
    const HeapInfo& info = kHeaps[id];
    EHeap* first = info.firstFallback >= 0 ? Heap(info.firstFallback) : nullptr;
    EHeap* second = info.secondFallback >= 0 ? Heap(info.secondFallback) : nullptr;
    gHeapObject[id] = new (HeapAt(id)) EHeap(info.name, nullptr, 0, first, second);
    gConstructed[id] = 1;
    std::atexit(kReleaseHeap[id]);
}

// The heap, constructed on first use.
EHeap* Heap(int id)
{
    if (!gConstructed[id])
        Construct(id);
    return gHeapObject[id];
}

// A small-object allocator (the main one or the vector-UI player's): a static object built on first
// initialisation. At exit the pools go away but the allocator keeps its bounds, so that a late free of a
// pool block is recognised and ignored instead of reaching MainHeap's core.
template <class Allocator> struct StaticAllocator {
    static inline u32 constructed;
    alignas(Allocator) static inline unsigned char storage[sizeof(Allocator)];

    static Allocator* Object() { return std::launder(reinterpret_cast<Allocator*>(storage)); }
    static void       DestroyPools() { Object()->Destroy(); }

    static Allocator* Get()
    {
        if (!constructed) {
            new (storage) Allocator();
            constructed = 1;
            std::atexit(DestroyPools);
        }
        return Object();
    }
};

// A block inside a small-object allocator's bounds goes back to its pool; after exit, when the pools are
// gone, it is ignored. True when the block was the allocator's.
template <class Allocator> bool FreeSmallObject(Allocator* allocator, void* p)
{
    if (!allocator)
        return false;
    if (auto* pool = allocator->FindPool(p)) {
        pool->Free(p);
        return true;
    }
    return allocator->Holds(p);
}

// Asking does not construct DebugHeap: before it exists no heap is it.
bool IsDebugHeap(const EHeap* heap)
{
    return heap == gHeapObject[kDebug];
}

#ifdef ENGINE_FUZZ
// ---- The fuzzing build's host blocks ---------------------------------------------------------------------
bool gHostBlocks;
bool gHostBlocksUsed;   // set by the first turn on: until then the heaps behave as in any other build

bool HostBlocks() { return gHostBlocks; }
bool IsHostBlock(const void* p) { return gHostBlocksUsed && p && !SubIsConsoleMemory(p); }

// What the heap and its fallbacks hold: no block larger than that can be served.
u64 Capacity(EHeap* heap)
{
    if (!heap)
        return 0;
    return heap->GetSegmentTotal() + Capacity(heap->GetFirstFallback()) + Capacity(heap->GetSecondFallback());
}

void* HostBlock(EHeap* heap, u64 size, u64 alignment)
{
    if (size == 0 || size > Capacity(heap))
        return nullptr;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size_t(size));
    void* p = nullptr;
    return posix_memalign(&p, size_t(alignment), size_t(size)) == 0 ? p : nullptr;
}
#else
constexpr bool HostBlocks() { return false; }
constexpr bool IsHostBlock(const void*) { return false; }
void* HostBlock(EHeap*, u64, u64) { return nullptr; }
u64   Capacity(EHeap*) { return 0; }
#endif

} // namespace

#ifdef ENGINE_FUZZ
void EHeap::SetHostBlocks(bool on)
{
    gHostBlocks = on;
    gHostBlocksUsed = gHostBlocksUsed || on;
}

bool EHeap::HostBlocksUsed() { return gHostBlocksUsed; }
#endif

// ---- Accessors -----------------------------------------------------------------------------------------

EHeap* EHeap::GetRootHeap()      { return Heap(kRoot); }
EHeap* EHeap::GetMainHeap()      { return Heap(kMain); }
EHeap* EHeap::GetResourceHeap()  { return Heap(kResource); }
EHeap* EHeap::GetVMHeap()        { return Heap(kVM); }
EHeap* EHeap::GetDebugHeap()     { return Heap(kDebug); }
EHeap* EHeap::GetCUIHeap()       { return Heap(kCUI); }
EHeap* EHeap::GetAudioHeap()     { return Heap(kAudio); }
EHeap* EHeap::GetShaderHeap()    { return Heap(kShader); }
EHeap* EHeap::GetTextureHeap()   { return Heap(kTexture); }
EHeap* EHeap::GetAnimationHeap() { return Heap(kAnimation); }
EHeap* EHeap::GetModelHeap()     { return Heap(kModel); }
EHeap* EHeap::GetFlashesHeap()   { return Heap(kFlashes); }
EHeap* EHeap::GetJotHeap()       { return Heap(kJot); }

EHeap::EHeap(const char* name, void* start, u32 size, EHeap* firstFallback, EHeap* secondFallback)
    : EHeapCore(nullptr, 0), mName(name), mFirstFallback(firstFallback), mSecondFallback(secondFallback)
{
    SetOption(kOptionGrowth, 0);
    SetOption(kOptionMappedLimit, 0);
    AddMemory(start, size);
}

int EHeap::AddMemory(void* start, u32 size)
{
    if (!start || size == 0)
        return 1;
    int added = AddSegment(start, size);
    if (added && gConstructed[kMain] && this == HeapAt(kMain))
        gMainHeapHasMemory = true;
    return added;
}

bool EHeap::IsMainHeapReady()
{
    return gMainHeapHasMemory.load(std::memory_order_acquire);
}

// ---- Allocation ----------------------------------------------------------------------------------------

void* EHeap::Alloc(u32 size, u32 flags)
{
    if (size == 0)
        return nullptr;
    if (HostBlocks())
        return HostBlock(this, size, 8);
    if (!IsDebugHeap(this) && gSmallObjectAllocator)
        if (void* block = gSmallObjectAllocator->Alloc(size, 8))
            return block;
    void* p = Malloc(size, flags);
    if (!p && mFirstFallback)
        p = mFirstFallback->Alloc(size, flags);
    if (!p && mSecondFallback)
        p = mSecondFallback->Alloc(size, flags);
    return p;
}

void* EHeap::AllocAligned(u32 size, u32 alignment, u32 offset, u32 flags)
{
    u64 unit = alignment ? alignment : 1;
    u64 rounded = (u64(size) + unit - 1) & ~(unit - 1);
    if (rounded == 0 || rounded > 0xFFFFFFFFu)
        return nullptr;
    if (alignment <= 8)
        return Alloc(u32(rounded), flags);
    if (HostBlocks() && offset == 0)
        return HostBlock(this, rounded, alignment);
    if (!IsDebugHeap(this) && gSmallObjectAllocator)
        if (void* block = gSmallObjectAllocator->Alloc(u32(rounded), alignment))
            return block;
    void* p = Memalign(u32(rounded), alignment, offset, flags);
    if (!p && mFirstFallback)
        p = mFirstFallback->AllocAligned(size, alignment, offset, flags);
    if (!p && mSecondFallback)
        p = mSecondFallback->AllocAligned(size, alignment, offset, flags);
    return p;
}

void* EHeap::AllocZeroed(u32 count, u32 size, u32 flags)
{
    u64 product = u64(count) * size;
    if (product == 0 || product > 0xFFFFFFFFu)
        return nullptr;
    if (HostBlocks()) {
        void* block = HostBlock(this, product, 8);
        if (block)
            std::memset(block, 0, size_t(product));
        return block;
    }
    if (!IsDebugHeap(this) && gSmallObjectAllocator) {
        if (void* block = gSmallObjectAllocator->Alloc(u32(product), 8)) {
            std::memset(block, 0, size_t(product));
            return block;
        }
    }
    void* p = Calloc(count, size, flags);
    if (!p && mFirstFallback)
        p = mFirstFallback->AllocZeroed(count, size, flags);
    if (!p && mSecondFallback)
        p = mSecondFallback->AllocZeroed(count, size, flags);
    return p;
}

void EHeap::Free(void* p)
{
    if (IsHostBlock(p)) {
        std::free(p);
        return;
    }
    if (!p || FreeSmallObject(gSmallObjectAllocator, p))
        return;
    FreeInOwner(p);
}

// Each heap on the way looks for the block and frees it under one taking of its lock.
bool EHeap::FreeInOwner(void* p)
{
    if (FreeOwned(p))
        return true;
    if (mFirstFallback && mFirstFallback->FreeInOwner(p))
        return true;
    return mSecondFallback && mSecondFallback->FreeInOwner(p);
}

EHeap* EHeap::FindOwner(const void* p)
{
    if (FindSegment(p))
        return this;
    if (mFirstFallback)
        if (EHeap* owner = mFirstFallback->FindOwner(p))
            return owner;
    if (mSecondFallback)
        if (EHeap* owner = mSecondFallback->FindOwner(p))
            return owner;
    return nullptr;
}

EHeap* EHeap::FindAnyOwner(const void* p)
{
    for (int id = 0; id < kHeapCount; ++id)
        if (gConstructed[id] && HeapAt(id)->FindSegment(p))
            return HeapAt(id);
    return nullptr;
}

bool EHeap::IsSmallObjectBlock(const void* p)
{
    return gSmallObjectAllocator && gSmallObjectAllocator->Holds(p);
}

void* EHeap::AllocSmall(u32 size)
{
    if (HostBlocks() || !gSmallObjectAllocator)
        return nullptr;
    return gSmallObjectAllocator->Alloc(size, 8);
}

bool EHeap::FreeSmall(void* p) { return FreeSmallObject(gSmallObjectAllocator, p); }

void EHeap::Consolidate()
{
    EHeapCore::Consolidate();
}

int EHeap::Check(int level)
{
    if (GetSegmentTotal() <= 1024)
        return 1;
    Consolidate();
    return CheckGuarded(level) == 0 ? 1 : 0;
}

void EHeap::ConsolidateAll()
{
    static EHeap* (*const order[])() = {
        GetRootHeap, GetMainHeap, GetResourceHeap, GetAudioHeap, GetVMHeap, GetShaderHeap, GetTextureHeap,
        GetAnimationHeap, GetModelHeap, GetFlashesHeap, GetJotHeap, GetDebugHeap, GetCUIHeap,
    };
    for (auto get : order)
        get()->Consolidate();
}

u32 EHeap::AdvanceEpoch() { return ++gEpoch; }
u32 EHeap::GetEpoch()     { return gEpoch; }

// ---- The vector-UI player's pair -----------------------------------------------------------------------

void* EHeap::JotAlloc(u32 size, u32 flags)
{
    if (size == 0)
        return nullptr;
    if (gJotSmallObjectAllocator && !HostBlocks())
        if (void* block = gJotSmallObjectAllocator->Alloc(size, 8))
            return block;
    return Alloc(size, flags);
}

void EHeap::JotFree(void* p)
{
    if (!p || FreeSmallObject(gJotSmallObjectAllocator, p))
        return;
    Free(p);
}

EHeapPurgeCallbacks gHeapPurgeCallbacks;

// ---- Small-object allocators ---------------------------------------------------------------------------

void EHeap::InitSmallObjectAllocator()
{
    gSmallObjectAllocator = StaticAllocator<EMainSmallObjectAllocator>::Get();
    gSmallObjectAllocator->Init(kMainSmallObjectCounts);

    // Blocks of these two heaps are merged with their neighbours as soon as they are freed.
    GetResourceHeap()->SetOption(kOptionFastBins, 0);
    GetModelHeap()->SetOption(kOptionFastBins, 0);

    GetRootHeap()->SetPurgeCallback(gHeapPurgeCallbacks.rootMainResource, 0);
    GetMainHeap()->SetPurgeCallback(gHeapPurgeCallbacks.rootMainResource, 0);
    GetResourceHeap()->SetPurgeCallback(gHeapPurgeCallbacks.rootMainResource, 0);
    GetAudioHeap()->SetPurgeCallback(gHeapPurgeCallbacks.audio, 0);
    GetVMHeap()->SetPurgeCallback(gHeapPurgeCallbacks.vm, 0);
    GetShaderHeap()->SetPurgeCallback(gHeapPurgeCallbacks.shader, 0);
    GetTextureHeap()->SetPurgeCallback(gHeapPurgeCallbacks.texture, 0);
    GetAnimationHeap()->SetPurgeCallback(gHeapPurgeCallbacks.animation, 0);
    GetModelHeap()->SetPurgeCallback(gHeapPurgeCallbacks.model, 0);
    GetFlashesHeap()->SetPurgeCallback(gHeapPurgeCallbacks.flashes, 0);
}

void EHeap::InitJotSmallObjectAllocator()
{
    gJotSmallObjectAllocator = StaticAllocator<EJotSmallObjectAllocator>::Get();
    gJotSmallObjectAllocator->Init(kJotSmallObjectCounts);
    GetJotHeap()->SetPurgeCallback(gHeapPurgeCallbacks.jot, 0);
}

int EHeap::CheckSmallObjectPools()
{
    return gSmallObjectAllocator ? gSmallObjectAllocator->Check() : 1;
}

int EHeap::CheckJotSmallObjectPools()
{
    return gJotSmallObjectAllocator ? gJotSmallObjectAllocator->Check() : 1;
}

// ---- C-style entry points ------------------------------------------------------------------------------

void* EMalloc(u32 size)
{
    return EHeap::GetMainHeap()->Alloc(size);
}

void EFree(void* p)
{
    EHeap::GetMainHeap()->Free(p);
}

void* ECalloc(u32 count, u32 size)
{
    u64 product = u64(count) * size;
    if (product > 0xFFFFFFFFu)
        return nullptr;
    void* p = EHeap::GetMainHeap()->Alloc(u32(product));
    if (p)
        std::memset(p, 0, size_t(product));
    return p;
}

// A pool block moves to a new block; any other block is resized by the core of the heap that owns it (a
// block of a heap other than MainHeap would be corrupted by MainHeap's core).
void* ERealloc(void* p, u32 size)
{
    EHeap* main = EHeap::GetMainHeap();
    if (IsHostBlock(p) || (!p && HostBlocks())) {
        if (size > Capacity(main))
            return nullptr;
        return std::realloc(p, size ? size : 1);
    }
    if (!p)
        return main->EHeapCore::Realloc(nullptr, size);
    u32 blockSize = 0;
    ELockedPool* pool = gSmallObjectAllocator ? gSmallObjectAllocator->FindPool(p) : nullptr;
    EPool* jotPool = gJotSmallObjectAllocator ? gJotSmallObjectAllocator->FindPool(p) : nullptr;
    if (pool)
        blockSize = pool->GetBlockSize();
    else if (jotPool)
        blockSize = jotPool->GetBlockSize();
    if (pool || jotPool) {
        void* q = main->Alloc(size);
        if (!q)
            return nullptr;
        std::memcpy(q, p, size < blockSize ? size : blockSize);
        if (pool)
            pool->Free(p);
        else
            jotPool->Free(p);
        return q;
    }
    if (EHeap::IsSmallObjectBlock(p))
        return nullptr;               // the pools are gone (exit)
    EHeap* owner = EHeap::FindAnyOwner(p);
    return owner ? owner->EHeapCore::Realloc(p, size) : nullptr;
}

void* EMemalign(u32 alignment, u32 size)
{
    return EHeap::GetMainHeap()->AllocAligned(size, alignment, 0, 0);
}

void* EMalloc16(u32 size)
{
    return EHeap::GetMainHeap()->AllocAligned(size, 16);
}

void* EMallocRootThenMain(u32 size)
{
    void* p = EHeap::GetRootHeap()->Alloc(size);
    return p ? p : EHeap::GetMainHeap()->Alloc(size);
}
