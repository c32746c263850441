// The global operator new and delete, routed to MainHeap.
//
// Before MainHeap has memory (static initialisation), on host threads that are not OS threads and inside the
// substitute's own code, blocks come from the host allocator; operator delete tells the two kinds apart by
// whether the block lies in the console range. When MainHeap and its fallbacks are exhausted, operator new
// falls back to the host allocator (logged the first time, counted every time), so that library code never
// receives null.
//
// A heap block deleted where the heaps' locks cannot be taken (a host thread that is not an OS thread, such
// as the one a std::thread's state is deleted on, or the substitute's own code and interrupt handlers) is
// queued and freed by the next operator new or delete on an OS thread.
//
// The blocks of up to 64 bytes that make up most requests take a short path first, inline in the operators:
// on the thread that holds the CPU with no interrupt waiting, nothing else runs before its next OS call, so
// the small-object pools are used there without any lock or atomic operation. Interrupt handlers (the audio
// mixer's among them) and the host's own threads (the pixel pipeline's workers, the real clock's watch, the
// window's event thread) take the long path, as does every other case, which decides as before: the host
// threads never reach a pool, and a handler takes it with interrupts disabled.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sub_critical.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_UNPOISON_MEMORY_REGION
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

std::atomic<u32>   gHostFallbacks{0};
std::atomic<bool>  gHostFallbackLogged{false};
std::atomic<void*> gDeferredFrees{nullptr};    // linked through each block's first pointer-sized word

void FreeOnHeap(void* p)
{
    EHeap* main = EHeap::GetMainHeap();
#ifndef NDEBUG
    // MainHeap frees only its own, RootHeap's and pool blocks (and, in the fuzzing build, the host blocks it
    // handed out); a block of another heap stays allocated.
    bool foreign = EHeap::IsMainHeapReady() && !EHeap::IsSmallObjectBlock(p) && !main->FindOwner(p);
#ifdef ENGINE_FUZZ
    foreign = foreign && !(EHeap::HostBlocksUsed() && !SubIsConsoleMemory(p));   // a host block goes back to the host
#endif
    if (foreign) {
        OSReport("operator delete: %p (0x%08X) is not a MainHeap block; nothing freed\n", p, ToAddr32(p));
        return;
    }
#endif
    main->Free(p);
}

void DeferFree(void* p)
{
    void* head = gDeferredFrees.load(std::memory_order_relaxed);
    do {
        std::memcpy(p, &head, sizeof(head));
    } while (!gDeferredFrees.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
}

void FreeDeferred()
{
    if (!gDeferredFrees.load(std::memory_order_relaxed))
        return;
    void* p = gDeferredFrees.exchange(nullptr, std::memory_order_acquire);
    while (p) {
        void* next;
        std::memcpy(&next, p, sizeof(next));
        FreeOnHeap(p);
        p = next;
    }
}

void* HostAlloc(std::size_t n, std::size_t alignment)
{
    if (n == 0)
        n = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(n);
    void* p = nullptr;
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    return posix_memalign(&p, alignment, n) == 0 ? p : nullptr;
}

void* HeapNew(std::size_t n, std::size_t alignment)
{
    if (!EHeap::IsMainHeapReady() || !SubEngineHeapAllowed())
        return HostAlloc(n, alignment);
    FreeDeferred();
    // Small blocks go straight to the small-object pools, as MainHeap's Alloc would send them first.
    if (n - 1 < 64 && alignment <= 8)
        if (void* p = EHeap::AllocSmall(u32(n)))
            return p;
    // The language wants a distinct non-null pointer for a request of 0 bytes, which MainHeap refuses.
    if (n == 0)
        n = 1;
    void* p = nullptr;
    if (n <= 0xFFFFFFFFu) {
        EHeap* main = EHeap::GetMainHeap();
        p = alignment > 8 ? main->AllocAligned(u32(n), u32(alignment)) : main->Alloc(u32(n));
    }
    if (p)
        return p;
    gHostFallbacks.fetch_add(1);
    if (!gHostFallbackLogged.exchange(true))
        OSReport("operator new: MainHeap is exhausted; %zu bytes (and any later such request) come from the "
                 "host allocator\n", n);
    return HostAlloc(n, alignment);
}

void* NewOrThrow(std::size_t n, std::size_t alignment)
{
    void* p = HeapNew(n, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void HeapDelete(void* p)
{
    if (!p)
        return;
    // A small-object block goes straight back to its pool (on an OS thread), as MainHeap's Free would send it.
    if (SubEngineHeapAllowed() && EHeap::FreeSmall(p)) {
        FreeDeferred();
        return;
    }
    if (!SubIsConsoleMemory(p)) {
        std::free(p);
        return;
    }
    if (!SubEngineHeapAllowed()) {
        DeferFree(p);
        return;
    }
    FreeDeferred();
    FreeOnHeap(p);
}

// An array of objects with destructors starts with its element count, which the address sanitizer marks as
// not to be touched; the block is the heap's again once deleted, and the heap keeps its free-list links there.
void HeapDeleteArray(void* p)
{
    if (p)
        ASAN_UNPOISON_MEMORY_REGION(p, sizeof(std::size_t));
    HeapDelete(p);
}

// True when the calling thread may use the main small-object pools without their lock: an OS thread running
// engine code that holds the CPU quietly, with no free queued by a host thread (the long path frees those
// first). In the fuzzing build, only until host blocks were first turned on.
bool PoolsHeldQuietly()
{
#ifdef ENGINE_FUZZ
    if (EHeap::HostBlocksUsed())
        return false;
#endif
    return !gDeferredFrees.load(std::memory_order_relaxed) && SubEngineHeapAllowed() && SubCpuHeldQuietly();
}

// A block of 1 to 64 bytes from its size's own pool, or null: what HeapNew would hand out first.
inline void* NewSmallHeld(std::size_t n)
{
    EMainSmallObjectAllocator* pools = gSmallObjectAllocator;
    if (n - 1 >= 64 || !pools || !PoolsHeldQuietly())
        return nullptr;
    return pools->AllocHeld(u32(n));
}

// True when p was a small-object block and is back in its pool: what HeapDelete would do first.
inline bool DeleteSmallHeld(void* p)
{
    EMainSmallObjectAllocator* pools = gSmallObjectAllocator;
    if (!pools || !pools->Holds(p) || !PoolsHeldQuietly())
        return false;
    ELockedPool* pool = pools->FindPool(p);
    if (!pool)
        return false;
    pool->EPool::Free(p);
    return true;
}

} // namespace

u32 EHeapHostFallbackCount()
{
    return gHostFallbacks.load();
}

void* operator new(std::size_t n)
{
    if (void* p = NewSmallHeld(n))
        return p;
    return NewOrThrow(n, 0);
}
void* operator new[](std::size_t n)                                        { return NewOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept          { return HeapNew(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept        { return HeapNew(n, 0); }
void* operator new(std::size_t n, std::align_val_t a)                      { return NewOrThrow(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a)                    { return NewOrThrow(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return HeapNew(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return HeapNew(n, std::size_t(a));
}

void operator delete(void* p) noexcept
{
    if (!DeleteSmallHeld(p))
        HeapDelete(p);
}
void operator delete[](void* p) noexcept                                        { HeapDeleteArray(p); }
void operator delete(void* p, std::size_t) noexcept
{
    if (!DeleteSmallHeld(p))
        HeapDelete(p);
}
void operator delete[](void* p, std::size_t) noexcept                           { HeapDeleteArray(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept                   { HeapDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept                 { HeapDeleteArray(p); }
void operator delete(void* p, std::align_val_t) noexcept                        { HeapDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept                      { HeapDeleteArray(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept           { HeapDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept         { HeapDeleteArray(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { HeapDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { HeapDeleteArray(p); }
