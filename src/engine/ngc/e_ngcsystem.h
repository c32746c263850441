// The console System: the console's memory layout, disc start-up, the disc and reset monitor thread, and
// fixed-step timing.
//
// `InitMemory` and `StartConsole` run once each, from start-up, before any subsystem is initialised. The
// disc and reset monitor's operations (e_ngcmonitor.h) are reached through this class as well.
#pragma once

#include "e_system.h"
#include "ngc/e_ngcmonitor.h"
#include "sdk_dvd.h"

class ENgcSystem : public ESystem, public ENgcMonitor {
public:
    ENgcSystem();
    int InitSystem() override;   // forces fixed-step timing, then the common start-up

    static constexpr const char* kIndexFile = "data/index.ind";   // opened by StartConsole

    static int  InitMemory();    // 1; 0 when the virtual memory cannot be mapped
    static int  StartConsole();  // 1
    // The bytes the memory layout gives MainHeap from an OS arena of `arenaBytes` (0: none). Above 24 MiB
    // the arena is a development console's and only what a retail one has beyond 24 MiB is used.
    static u32  MainHeapBytes(u32 arenaBytes);
    // What the console's start-up takes of MainHeap before the game's first frame: the System's buffers
    // (about 2.4 MiB), the graphics device's frame buffers, copy buffers and FIFO (about 2.2 MiB) and the
    // game registry's tables (the costume table alone holds 162 descriptions, about 50 KiB), with a little to
    // spare. An arena whose MainHeap is smaller cannot start the game.
    static constexpr u32 kStartUpMainHeapBytes = (5u << 20) + (256u << 10);
    // The arena gives MainHeap what start-up takes.
    static bool StartsWithArena(u32 arenaBytes) { return MainHeapBytes(arenaBytes) >= kStartUpMainHeapBytes; }

    static DVDFileInfo* GetIndexFile();   // kIndexFile, opened by StartConsole
    static OSThread*    GetMonitorThread();
    static OSTime       GetMonitorPeriod();
};

extern ENgcSystem gNgcSystem;

// Start-up entry points, called by the console's main.
int EngineInit(int argc, char** argv);
int EngineRun();
