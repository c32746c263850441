// Auxiliary audio RAM (ARAM) and its DMA request queue. ARAM is a host buffer of 16 MiB behind a base
// address that the SDK keeps for itself; transfers copy at once and report completion as an interrupt.
#pragma once

#include "sdk_os.h"

constexpr u32 ARQ_TYPE_MRAM_TO_ARAM = 0;
constexpr u32 ARQ_TYPE_ARAM_TO_MRAM = 1;
constexpr u32 ARQ_PRIORITY_LOW  = 0;
constexpr u32 ARQ_PRIORITY_HIGH = 1;

struct ARQRequest;
typedef void (*ARQCallback)(ARQRequest* request);

struct ARQRequest {
    ARQRequest* next;
    u32         owner;
    u32         type;
    u32         priority;
    uintptr_t   source;     // a host pointer for main memory, an ARAM address for ARAM
    uintptr_t   dest;
    u32         length;
    ARQCallback callback;
};

u32  ARInit(u32* stackIndexAddr, u32 numEntries);   // returns the base address
u32  ARGetBaseAddress();                           // 0x4000
u32  ARGetSize();                                  // base + 16 MiB
void ARQInit();
// Queues a copy between main memory and ARAM. Main-memory ends are host pointers given as uintptr_t.
void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, uintptr_t source, uintptr_t dest,
                    u32 length, ARQCallback callback);
