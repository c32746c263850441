// The global operator new and delete, routed to MainHeap.
//
// Before MainHeap has memory (static initialisation), on host threads that are not OS threads and inside the
// substitute's own code, blocks come from the host allocator; operator delete tells the two kinds apart by whether the block lies in the
// console range. When MainHeap and its fallbacks are exhausted, operator new falls back to the host allocator
// (logged the first time, counted every time), so that library code never receives null.
#include <atomic>
#include <cstdlib>
#include <new>

#include "e_heap.h"
#include "sdk_memory.h"
#include "sdk_os.h"

namespace {

std::atomic<u32>  gHostFallbacks{0};
std::atomic<bool> gHostFallbackLogged{false};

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
    if (!SubIsConsoleMemory(p)) {
        std::free(p);
        return;
    }
    EHeap* main = EHeap::GetMainHeap();
#ifndef NDEBUG
    // MainHeap frees only its own, RootHeap's and pool blocks; a block of another heap stays allocated.
    if (EHeap::IsMainHeapReady() && !EHeap::IsSmallObjectBlock(p) && !main->FindOwner(p)) {
        OSReport("operator delete: %p (0x%08X) is not a MainHeap block; nothing freed\n", p, ToAddr32(p));
        return;
    }
#endif
    main->Free(p);
}

} // namespace

u32 EHeapHostFallbackCount()
{
    return gHostFallbacks.load();
}

void* operator new(std::size_t n)                                          { return NewOrThrow(n, 0); }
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

void operator delete(void* p) noexcept                                          { HeapDelete(p); }
void operator delete[](void* p) noexcept                                        { HeapDelete(p); }
void operator delete(void* p, std::size_t) noexcept                             { HeapDelete(p); }
void operator delete[](void* p, std::size_t) noexcept                           { HeapDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept                   { HeapDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept                 { HeapDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept                        { HeapDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept                      { HeapDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept           { HeapDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept         { HeapDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { HeapDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { HeapDelete(p); }
