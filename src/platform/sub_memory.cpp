// The console address range and the OS arena.
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sub_internal.h"

#include <sys/mman.h>
#include <cstdio>
#include <cstdlib>

u8* gSubConsoleBase;   // host address of console address SUB_CONSOLE_BASE; null until reserved

namespace {

constexpr size_t kRangeSize = size_t(SUB_CONSOLE_END) - SUB_CONSOLE_BASE;

u32  gArenaLo;       // console addresses of the arena bounds
u32  gArenaHi;

u8* Reserve()
{
    if (gSubConsoleBase)
        return gSubConsoleBase;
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
    // Large pages where the host offers them: the heaps spread their blocks over tens of megabytes, and
    // with small pages a busy heap pays for address-translation misses (about a tenth of a mixed workload).
    madvise(p, kRangeSize, MADV_HUGEPAGE);
    gSubConsoleBase = static_cast<u8*>(p);
    return gSubConsoleBase;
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

void SubNotConsoleMemory(const void* p)
{
    SubFatal("ToAddr32: %p is not console memory", p);
}

void SubOutsideConsoleMemory(EAddr32 a)
{
    SubFatal("FromAddr32: 0x%08X is outside console memory", a);
}

void* OSGetArenaLo() { InitArena(); return FromAddr32(gArenaLo); }
void* OSGetArenaHi() { InitArena(); return FromAddr32(gArenaHi); }
void  OSSetArenaLo(void* lo) { InitArena(); gArenaLo = ToAddr32(lo); }
void  OSSetArenaHi(void* hi) { InitArena(); gArenaHi = ToAddr32(hi); }
