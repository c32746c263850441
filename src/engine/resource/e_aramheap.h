// The auxiliary audio RAM (ARAM) allocator: bump allocation of ARAM address ranges and copies between
// main memory and ARAM through the ARAM request queue.
//
// The heap spans the 16 MiB after the base address the SDK leaves to the program; its first 256 bytes are
// reserved and cleared at initialisation. Nothing is ever freed. Synchronous copies wait for their transfer;
// asynchronous ones use one of 64 slots and call their callback from interrupt context when done (with
// every slot busy, the copy is made synchronously and the callback called at once).
#pragma once

#include "base/e_types.h"
#include "sdk_ar.h"

class EAramHeap {
public:
    typedef void (*Callback)(u32 argument);

    static void Init();
    // Back to the state before Init (every ARAM block forgotten), so that tests can start the heap again; the
    // program starts it once.
    static void ResetForTest();
    static u32  Alloc(u32 size);        // ARAM address, or 0xFFFFFFFF when the free space is below size
    static u32  GetFree();
    static u32  GetBase();
    static void WriteSync(const void* main, u32 aram, u32 size);
    static void ReadSync(void* main, u32 aram, u32 size);
    static void WriteAsync(const void* main, u32 aram, u32 size, Callback callback, u32 argument);
    static void ReadAsync(void* main, u32 aram, u32 size, Callback callback, u32 argument);
    static u32  BusySlots();            // asynchronous slots in use

    static constexpr u32 kSize = 0x1000000;
    static constexpr u32 kSlots = 64;
};
