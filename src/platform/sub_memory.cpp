// The console address range and the OS arena.
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sub_internal.h"

#include <sys/mman.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kRangeSize = size_t(SUB_CONSOLE_END) - SUB_CONSOLE_BASE;

u8*  gBase;          // host address of console address SUB_CONSOLE_BASE
u32  gArenaLo;       // console addresses of the arena bounds
u32  gArenaHi;

u8* Reserve()
{
    if (gBase)
        return gBase;
    // Same host address first, so that a host pointer equals its console address where possible.
    void* p = mmap(reinterpret_cast<void*>(uintptr_t(SUB_CONSOLE_BASE)), kRangeSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED || p != reinterpret_cast<void*>(uintptr_t(SUB_CONSOLE_BASE))) {
        if (p != MAP_FAILED)
            munmap(p, kRangeSize);
        p = mmap(nullptr, kRangeSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            std::fprintf(stderr, "substitute: cannot reserve the console memory range\n");
            std::abort();
        }
    }
    gBase = static_cast<u8*>(p);
    return gBase;
}

void InitArena()
{
    if (gArenaLo)
        return;
    Reserve();
    u32 size = SubConfig().arenaBytes;
    u32 limit = SUB_ARENA_END_MAX - SUB_ARENA_LO;
    if (size == 0 || size > limit)
        size = size == 0 ? 0x1800000u : limit;
    gArenaLo = SUB_ARENA_LO;
    gArenaHi = SUB_ARENA_LO + size;
}

} // namespace

u8* SubConsoleMemoryBase() { return Reserve(); }

bool SubIsConsoleMemory(const void* p)
{
    if (!gBase || !p)
        return false;
    auto a = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(gBase);
    return a >= b && a < b + kRangeSize;
}

EAddr32 ToAddr32(const void* p)
{
    if (!p)
        return 0;
    if (!SubIsConsoleMemory(p))
        SubFatal("ToAddr32: %p is not console memory", p);
    return EAddr32(SUB_CONSOLE_BASE + (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(gBase)));
}

void* FromAddr32(EAddr32 a)
{
    if (a == 0)
        return nullptr;
    if (a < SUB_CONSOLE_BASE || a >= SUB_CONSOLE_END)
        SubFatal("FromAddr32: 0x%08X is outside console memory", a);
    return Reserve() + (a - SUB_CONSOLE_BASE);
}

void* OSGetArenaLo() { InitArena(); return FromAddr32(gArenaLo); }
void* OSGetArenaHi() { InitArena(); return FromAddr32(gArenaHi); }
void  OSSetArenaLo(void* lo) { InitArena(); gArenaLo = ToAddr32(lo); }
void  OSSetArenaHi(void* hi) { InitArena(); gArenaHi = ToAddr32(hi); }
