// Console memory layout, console start-up and the monitor thread.
#include "ngc/e_ngcsystem.h"

#include "memory/e_heap.h"
#include "resource/e_aramheap.h"
#include "resource/e_heappurge.h"
#include "sdk_vm.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace {

// Divides the console's memory among the engine's heaps and brings up the disc; each of the two
// jobs is guarded by its own done flag. InitMemory reserves an ARAM block to back virtual memory,
// splits the OS arena at fixed offsets, then adds the mapped virtual range as one more heap.
// StartConsole starts the monitor thread and blocks until the index file opens. The getters hand
// out the file-level objects these steps fill in.
constexpr u32 kVmAddress     = 0x7E000000u;
constexpr u32 kVmSize        = 0xC40000u;
// One 4096-byte page more than kVmSize, so that rounding the block up to a page still leaves room
// for the whole mapping.
constexpr u32 kAramBlockSize = 0xC41000u;
constexpr u32 kRetailArena   = 0x1800000u;
constexpr u32 kMainHeapStart = 0x6F8000u;

u32         gMemoryDone;
u32         gConsoleDone;
OSThread    gMonitorThread;
u8          gMonitorStack[4096];
DVDFileInfo gIndexFile;
// Bus clock / 4000 time-base ticks a millisecond, ten milliseconds a round.
OSTime      gMonitorPeriod = OSTime(OS_BUS_CLOCK / 4000) * 10;

// A development console's arena (above 24 MiB) is cut by what a retail one has.
u32 UsableArena(u32 arenaBytes)
{
    // Exactly 24 MiB counts as retail and passes unchanged; 0x2F00000 bytes are cut to 0x1700000.
    return arenaBytes > kRetailArena ? arenaBytes - kRetailArena : arenaBytes;
}

void LogHeap(EHeap* heap, u32 start, u32 size)
{
    ELog("Initializing %s:\n", heap->GetName());
    ELog("   start       = 0x%08X\n", start);
    ELog("   size        = 0%08d\n", int(size));
}

} // namespace

ENgcSystem gNgcSystem;

ENgcSystem::ENgcSystem() { DVDSetAutoFatalMessaging(TRUE); }

int ENgcSystem::InitSystem()
{
    mVariableStep = 0;
    return ESystem::InitSystem();
}

int ENgcSystem::InitMemory()
{
    if (gMemoryDone)
        return 1;
    gMemoryDone = 1;

    EAramHeap::Init();
    u32 block = EAramHeap::Alloc(kAramBlockSize);
    // A block at 0x4100 would be rounded up to 0x5000, losing 0xF00 bytes; the 0xC40100 left still
    // cover kVmSize.
    u32 aligned = (block + 4095) & ~4095u;
    VMInit(0x180000, aligned, kAramBlockSize - (aligned - block));
    OSInit();
    OSSetGQR(2, 0x00040004);
    OSSetGQR(3, 0x00050005);
    OSSetGQR(4, 0x00060006);
    OSSetGQR(5, 0x00070007);

    u32 lo = ToAddr32(OSGetArenaLo());
    u32 hi = ToAddr32(OSGetArenaHi());
    ELog("   OSGetArenaLo   = 0x%08X\n", lo);
    ELog("   OSGetArenaHi   = 0x%08X\n", hi);
    u32 available = UsableArena(hi - lo);
    ELog("Memory available from OS is %d KB\n", int(available / 1024));

    struct Layout {
        EHeap* (*heap)();
        u32    offset;
        u32    size;
    };
    u32 mainSize = MainHeapBytes(hi - lo);
    // Offsets count from the arena's low end, and each heap starts where the one before it ends:
    // 0x104000 + 0x217000 = 0x31B000. Changing a size means moving every later offset and
    // kMainHeapStart. The heaps of size 0 take no room.
    const Layout layout[] = {
        {EHeap::GetResourceHeap, 0, 0x104000},        {EHeap::GetModelHeap, 0x104000, 0x217000},
        {EHeap::GetTextureHeap, 0x31B000, 0x302000},  {EHeap::GetShaderHeap, 0x61D000, 0},
        {EHeap::GetAnimationHeap, 0x61D000, 0},       {EHeap::GetFlashesHeap, 0x61D000, 0},
        {EHeap::GetJotHeap, 0x61D000, 0x73000},       {EHeap::GetAudioHeap, 0x690000, 16384},
        {EHeap::GetRootHeap, 0x694000, 409600},       {EHeap::GetMainHeap, kMainHeapStart, mainSize},
    };
    for (const Layout& l : layout) {
        EHeap* heap = l.heap();
        heap->AddMemory(FromAddr32(lo + l.offset), l.size);
        LogHeap(heap, lo + l.offset, l.size);
    }

    if (!VMAlloc(kVmAddress, kVmSize)) {
        ELog("Virtual memory could not be mapped: VMHeap has no memory\n");
        return 0;
    }
    // This heap's addresses exist only once VMAlloc has mapped them, so it cannot join the table
    // above.
    EHeap* vm = EHeap::GetVMHeap();
    vm->AddMemory(FromAddr32(kVmAddress), kVmSize);
    LogHeap(vm, kVmAddress, kVmSize);

    // Leaves the OS arena empty, so that nothing can later be allocated from it on top of the
    // heaps.
    OSSetArenaLo(OSGetArenaHi());
    ERegisterHeapPurgeCallbacks();
    EHeap::InitSmallObjectAllocator();
    EHeap::InitJotSmallObjectAllocator();
    return 1;
}

u32 ENgcSystem::MainHeapBytes(u32 arenaBytes)
{
    // MainHeap takes the rest; an arena smaller than its start would make that negative, so it gets none.
    u32 available = UsableArena(arenaBytes);
    // An arena of 0x1700000 bytes gives 0x1700000 - 0x6F8000 = 0x1008000.
    return available > kMainHeapStart ? available - kMainHeapStart : 0;
}

int ENgcSystem::StartConsole()
{
    if (gConsoleDone)
        return 1;
    gConsoleDone = 1;
    OSInitAlarm();
    DVDInit();
    // Stacks grow downwards, so the thread is given the end of the array. It is created suspended
    // and needs the resume below; it is started before the first open so that it already runs
    // while the loop waits for the disc.
    OSCreateThread(&gMonitorThread, ENgcSystem::MonitorThread, nullptr, gMonitorStack + sizeof gMonitorStack,
                   sizeof gMonitorStack, 0, OS_THREAD_ATTR_DETACH);
    OSResumeThread(&gMonitorThread);
    // The disc may not answer yet: try until the index opens, letting interrupts in between attempts.
    OSTime since = OSGetTime();
    while (!DVDOpen(kIndexFile, &gIndexFile)) {
        SubRetryRound(kIndexFile, since);
        OSWaitForInterrupt();
    }
    return 1;
}

DVDFileInfo* ENgcSystem::GetIndexFile() { return &gIndexFile; }
OSThread*    ENgcSystem::GetMonitorThread() { return &gMonitorThread; }
OSTime       ENgcSystem::GetMonitorPeriod() { return gMonitorPeriod; }
