// Console memory as the substitute lays it out.
//
// One host range stands for console addresses [SUB_CONSOLE_BASE, SUB_CONSOLE_END): the virtual-memory
// window at 0x7E000000, the OS arena at 0x80100000 and everything the engine's heaps carve from them. The
// substitute first tries to map it at the same host address, so that a host pointer equals its console
// address; when that fails (under AddressSanitizer it collides with shadow memory) it maps it anywhere and
// the two conversions below translate. Code must always convert and never assume the identity.
#pragma once

#include "sdk_types.h"

constexpr u32 SUB_CONSOLE_BASE = 0x7E000000u;
constexpr u32 SUB_CONSOLE_END  = 0x8E000000u;

// The OS arena begins at SUB_ARENA_LO and ends at SUB_ARENA_END_MAX at most: the top of the range is never
// arena, since the engine keeps its heap records there.
constexpr u32 SUB_ARENA_LO      = 0x80100000u;
constexpr u32 SUB_ARENA_END_MAX = 0x8D000000u;

// The host address at which the console range begins (reserving the range on the first call).
u8*     SubConsoleMemoryBase();

// The conversions run on every pool and heap operation, so they are inline over the range's host address
// (null until the range is reserved); a bad address stops the program out of line.
extern u8* gSubConsoleBase;
[[noreturn]] void SubNotConsoleMemory(const void* p);
[[noreturn]] void SubOutsideConsoleMemory(EAddr32 a);

// True when p lies inside the console range (used to tell heap blocks from host-allocator blocks).
inline bool SubIsConsoleMemory(const void* p)
{
    return gSubConsoleBase && p &&
           uintptr_t(p) - uintptr_t(gSubConsoleBase) < uintptr_t(SUB_CONSOLE_END - SUB_CONSOLE_BASE);
}

// Host pointer -> console address. Asserts that p lies inside the console range; null gives 0.
inline EAddr32 ToAddr32(const void* p)
{
    if (!p)
        return 0;
    if (!SubIsConsoleMemory(p))
        SubNotConsoleMemory(p);
    return EAddr32(SUB_CONSOLE_BASE + (uintptr_t(p) - uintptr_t(gSubConsoleBase)));
}

// Console address -> host pointer. 0 gives null; asserts that the address lies inside the console range.
inline void* FromAddr32(EAddr32 a)
{
    if (a == 0)
        return nullptr;
    if (a - SUB_CONSOLE_BASE >= SUB_CONSOLE_END - SUB_CONSOLE_BASE)
        SubOutsideConsoleMemory(a);
    u8* base = gSubConsoleBase ? gSubConsoleBase : SubConsoleMemoryBase();
    return base + (a - SUB_CONSOLE_BASE);
}
template <typename T> inline T* FromAddr32As(EAddr32 a) { return static_cast<T*>(FromAddr32(a)); }
// True when the calling host thread may take memory from the engine's heaps: it is an OS thread and is not
// running the substitute's own code. The heaps lock OS mutexes, which go through the substitute's lock, so
// what the substitute allocates for itself must come from the host allocator. Takes no lock.
bool    SubEngineHeapAllowed();
