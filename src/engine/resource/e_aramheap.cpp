// ARAM allocator and transfers.
#include "resource/e_aramheap.h"

#include "sync/e_sync.h"

namespace {

// Hands out ARAM by moving one pointer upwards and copies between main memory and ARAM through the
// request queue. Synchronous copies share one request and one busy flag per direction, so they run
// one at a time each way. Asynchronous copies claim a slot with interrupts off, and the completion
// interrupt runs the callback and releases the slot. Init has to come first: it starts the queue
// and marks the slots free.
constexpr u32 kFreeSlot = 0xFFFFFFFFu;

struct Slot {
    ARQRequest         request;
    EAramHeap::Callback callback;
    // As this field doubles as the free mark, a caller's argument must not be 0xFFFFFFFF.
    u32                argument;   // kFreeSlot marks a free slot
};

u32  gInitialised;
u32  gBase;
u32  gNext;
// Set by the copying thread and cleared in an interrupt; volatile makes the waiting loop read it
// afresh.
volatile u32 gToAramBusy;
volatile u32 gFromAramBusy;
ARQRequest   gToAramRequest;
ARQRequest   gFromAramRequest;
Slot         gSlots[EAramHeap::kSlots];
s32          gSectionDepth;
BOOL         gSectionSaved;
EMutex       gUnusedMutex;   // kept for its lifetime only; no operation takes it

void EnterSection()
{
    BOOL level = OSDisableInterrupts();
    // Only the outermost entry saves the interrupt state. A nested one would save "disabled", and
    // the last LeaveSection would then leave interrupts off.
    if (gSectionDepth++ == 0)
        gSectionSaved = level;
}

void LeaveSection()
{
    if (--gSectionDepth == 0)
        OSRestoreInterrupts(gSectionSaved);
}

void OnToAramDone(ARQRequest*) { gToAramBusy = 0; }
void OnFromAramDone(ARQRequest*) { gFromAramBusy = 0; }

void OnSlotDone(ARQRequest* request)
{
    for (Slot& s : gSlots)
        if (&s.request == request) {
            // The slot is released after the callback, so a copy started from inside it cannot
            // claim this slot and then have its fields wiped by the lines below.
            if (s.callback)
                s.callback(s.argument);
            s.callback = nullptr;
            s.argument = kFreeSlot;
            return;
        }
}

// The flag is cleared by the completion interrupt; waiting for it frees the host core meanwhile.
void SpinUntilClear(volatile u32& flag)
{
    while (flag)
        OSWaitForInterrupt();
}

} // namespace

void EAramHeap::Init()
{
    // A second run would move gNext back and hand out ranges already in use.
    if (gInitialised)
        return;
    ARInit(nullptr, 0);
    ARQInit();
    for (Slot& s : gSlots) {
        s.callback = nullptr;
        s.argument = kFreeSlot;
    }
    gInitialised = 1;
    gBase = ARGetBaseAddress();
    gNext = gBase + 256;
    alignas(32) static u8 zeros[256];
    WriteSync(zeros, gBase, sizeof zeros);
}

void EAramHeap::ResetForTest()
{
    gInitialised = 0;
    gBase = 0;
    gNext = 0;
}

// Sizes are not rounded, so a caller that needs alignment asks for more and rounds the address up,
// as ENgcSystem::InitMemory does. With base 0x4000 the first block starts at 0x4100. A failed
// request leaves gNext where it was.
u32 EAramHeap::Alloc(u32 size)
{
    if (GetFree() < size)
        return 0xFFFFFFFFu;
    u32 address = gNext;
    gNext += size;
    return address;
}

u32 EAramHeap::GetFree() { return gBase + kSize - gNext; }
u32 EAramHeap::GetBase() { return gBase; }

void EAramHeap::WriteSync(const void* main, u32 aram, u32 size)
{
    SpinUntilClear(gToAramBusy);
    // Raised before the request is posted, or a quick completion could clear it first and the wait
    // below would never end.
    gToAramBusy = 1;
    // The transfer reads main memory behind the cache, so pending writes must reach memory first.
    DCFlushRange(const_cast<void*>(main), size);
    ARQPostRequest(&gToAramRequest, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, reinterpret_cast<uintptr_t>(main),
                   aram, size, OnToAramDone);
    SpinUntilClear(gToAramBusy);
}

void EAramHeap::ReadSync(void* main, u32 aram, u32 size)
{
    SpinUntilClear(gFromAramBusy);
    gFromAramBusy = 1;
    // Drops stale cache lines so that later reads see the transferred bytes. Whole lines are
    // dropped, so the buffer should not share its first or last line with other data.
    DCInvalidateRange(main, size);
    ARQPostRequest(&gFromAramRequest, 0, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_HIGH, aram,
                   reinterpret_cast<uintptr_t>(main), size, OnFromAramDone);
    SpinUntilClear(gFromAramBusy);
}

namespace {

// Claims a free slot for an asynchronous copy; with all 64 busy, copies synchronously and calls back at once.
void CopyAsync(bool toAram, void* main, u32 aram, u32 size, EAramHeap::Callback callback, u32 argument)
{
    // Search, claim and post form one section, or an interrupt or another thread could take the
    // same slot in between.
    EnterSection();
    for (Slot& s : gSlots)
        if (s.argument == kFreeSlot) {
            s.callback = callback;
            s.argument = argument;
            uintptr_t mainAddress = reinterpret_cast<uintptr_t>(main);
            if (toAram) {
                DCFlushRange(main, size);
                ARQPostRequest(&s.request, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, mainAddress, aram, size,
                               OnSlotDone);
            } else {
                DCInvalidateRange(main, size);
                ARQPostRequest(&s.request, 0, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_HIGH, aram, mainAddress, size,
                               OnSlotDone);
            }
            LeaveSection();
            return;
        }
    // The section must end before the synchronous copy, which waits for a completion interrupt.
    LeaveSection();
    if (toAram)
        EAramHeap::WriteSync(main, aram, size);
    else
        EAramHeap::ReadSync(main, aram, size);
    if (callback)
        callback(argument);
}

} // namespace

void EAramHeap::WriteAsync(const void* main, u32 aram, u32 size, Callback callback, u32 argument)
{
    CopyAsync(true, const_cast<void*>(main), aram, size, callback, argument);
}

void EAramHeap::ReadAsync(void* main, u32 aram, u32 size, Callback callback, u32 argument)
{
    CopyAsync(false, main, aram, size, callback, argument);
}

u32 EAramHeap::BusySlots()
{
    u32 n = 0;
    for (const Slot& s : gSlots)
        if (s.argument != kFreeSlot)
            ++n;
    return n;
}
