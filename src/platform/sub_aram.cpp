// ARAM, its request queue and the virtual-memory window over it.
#include <cstring>
#include <vector>

#include "sdk_ar.h"
#include "sdk_memory.h"
#include "sdk_test.h"
#include "sdk_vm.h"
#include "sub_cpu.h"
#include "sub_internal.h"

using namespace sub;

namespace {

// Keeps ARAM as one host array indexed directly by ARAM address, with the bytes below the base
// present but refused by the range check. A posted request copies its data immediately; only the
// callback is deferred, either posted as an interrupt or kept in a held list until it is released.
// The virtual-memory calls page nothing: they record their arguments and zero a range of console
// memory.
constexpr u32 kAramBase = 0x4000;
constexpr u32 kAramSize = 0x1000000;

u8*  gAram;
bool gArqHold;
std::vector<ARQRequest*>* gHeld;
bool gVmFail;
u32  gVmArgs[3];

u8* Aram()
{
    if (!gAram)
        gAram = new u8[kAramBase + kAramSize]();
    return gAram;
}

u8* AramAt(uintptr_t address, u32 length)
{
    // The address is checked before the subtraction, so the remaining room cannot wrap. At
    // 0x1003FF0, 0x10 bytes remain before the end at 0x1004000; a length of 0x11 is fatal.
    if (address < kAramBase || address > kAramBase + kAramSize || length > kAramBase + kAramSize - address)
        SubFatal("ARQ: ARAM range 0x%lx+%u is outside ARAM", static_cast<unsigned long>(address), length);
    return Aram() + address;
}

void Complete(ARQRequest* request)
{
    SubPostInterrupt([request] {
        if (request->callback)
            request->callback(request);
    });
}

// No transfer held, virtual memory allocations allowed again (ARAM keeps its bytes).
void ResetAram()
{
    Cpu& c = C();
    Lock lk(c.m);
    gArqHold = false;
    if (gHeld)
        gHeld->clear();
    gVmFail = false;
    gVmArgs[0] = gVmArgs[1] = gVmArgs[2] = 0;
}

const bool kResetAramAdded = SubAddCaseReset(&ResetAram);

} // namespace

u32 ARInit(u32*, u32)
{
    Aram();
    return kAramBase;
}

u32  ARGetBaseAddress() { return kAramBase; }
// This is the end address, 0x1004000, so the usable byte count is this value minus the base.
u32  ARGetSize() { return kAramBase + kAramSize; }
void ARQInit() { Aram(); }

void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, uintptr_t source, uintptr_t dest,
                    u32 length, ARQCallback callback)
{
    request->next = nullptr;
    request->owner = owner;
    request->type = type;
    request->priority = priority;
    request->source = source;
    request->dest = dest;
    request->length = length;
    request->callback = callback;
    // Any type other than ARQ_TYPE_MRAM_TO_ARAM copies from ARAM to main memory.
    if (type == ARQ_TYPE_MRAM_TO_ARAM)
        std::memcpy(AramAt(dest, length), reinterpret_cast<const void*>(source), length);
    else
        std::memcpy(reinterpret_cast<void*>(dest), AramAt(source, length), length);
    if (gArqHold) {
        if (!gHeld)
            gHeld = SubHostNew<std::vector<ARQRequest*>>();
        SubHostSection host;
        gHeld->push_back(request);
        return;
    }
    Complete(request);
}

// Turning the hold off affects later requests only; those already held wait for
// SubReleaseHeldArqCompletions.
void SubHoldArqCompletions(bool hold) { gArqHold = hold; }

void SubReleaseHeldArqCompletions()
{
    if (!gHeld)
        return;
    std::vector<ARQRequest*> done;
    // Swapping empties the held list before anything is posted, so a request held later joins a
    // fresh list.
    done.swap(*gHeld);
    for (ARQRequest* r : done)
        Complete(r);
}

u32 SubHeldArqCompletions() { return gHeld ? u32(gHeld->size()) : 0; }

const u8* SubAramBytes(u32 address, u32 length) { return AramAt(address, length); }

void VMInit(u32 mainMemoryPoolSize, u32 aramAddress, u32 aramSize)
{
    gVmArgs[0] = mainMemoryPoolSize;
    gVmArgs[1] = aramAddress;
    gVmArgs[2] = aramSize;
    SubCountCall("VMInit");
}

BOOL VMAlloc(u32 virtualAddress, u32 size)
{
    if (gVmFail)
        return FALSE;
    if (virtualAddress < SUB_CONSOLE_BASE || size > SUB_CONSOLE_END - virtualAddress)
        return FALSE;
    // The window is ordinary memory of the console range: nothing is paged.
    std::memset(FromAddr32(virtualAddress), 0, size);
    return TRUE;
}

void SubFailVMAlloc(bool fail) { gVmFail = fail; }
void SubGetVMInitArgs(u32* poolSize, u32* aramAddress, u32* aramSize)
{
    *poolSize = gVmArgs[0];
    *aramAddress = gVmArgs[1];
    *aramSize = gVmArgs[2];
}
