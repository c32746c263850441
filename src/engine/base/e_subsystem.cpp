#include "base/e_subsystem.h"

#include "sdk_os.h"

namespace {

struct Entry {
    ESubsystem* subsystem;
    s32         priority;
};

// Constant-initialised: subsystems register from static constructors in any order.
struct Registry {
    Entry entries[ESubsystem::kCapacity];
    s32   count;
    s32   next;          // the next entry to initialise = the number initialised
    u32   initialised;
    u32   shutDown;
} gRegistry;

} // namespace

ESubsystem::~ESubsystem()
{
    if (!gRegistry.shutDown)
        ShutdownAll();
    // A subsystem that is gone leaves the registry, so that a later InitAll or ShutdownAll never calls it.
    for (s32 i = 0; i < gRegistry.count; ++i) {
        if (gRegistry.entries[i].subsystem != this)
            continue;
        for (s32 j = i + 1; j < gRegistry.count; ++j)
            gRegistry.entries[j - 1] = gRegistry.entries[j];
        --gRegistry.count;
        if (i < gRegistry.next)
            --gRegistry.next;
        break;
    }
}

int ESubsystem::Register(ESubsystem* subsystem, s32 priority)
{
    // The table has 32 entries; one more registration would write past it.
    if (gRegistry.count >= kCapacity) {
        OSReport("ESubsystem::Register: registry full, subsystem of priority %d refused\n", priority);
        return 0;
    }
    gRegistry.entries[gRegistry.count].subsystem = subsystem;
    gRegistry.entries[gRegistry.count].priority = priority;
    ++gRegistry.count;
    return 1;
}

int ESubsystem::InitAll()
{
    if (gRegistry.initialised)
        return 1;
    gRegistry.initialised = 1;
    gRegistry.shutDown = 0;
    // Exchange sort by ascending priority; equal priorities are never compared into a swap.
    for (s32 i = 0; i < gRegistry.count; ++i)
        for (s32 j = i + 1; j < gRegistry.count; ++j)
            if (gRegistry.entries[j].priority < gRegistry.entries[i].priority) {
                Entry t = gRegistry.entries[i];
                gRegistry.entries[i] = gRegistry.entries[j];
                gRegistry.entries[j] = t;
            }
    for (; gRegistry.next < gRegistry.count; ++gRegistry.next)
        if (!gRegistry.entries[gRegistry.next].subsystem->Init()) {
            gRegistry.initialised = 0;
            return 0;
        }
    return 1;
}

void ESubsystem::ShutdownAll()
{
    if (gRegistry.shutDown)
        return;
    gRegistry.shutDown = 1;
    gRegistry.initialised = 0;
    while (gRegistry.next > 0) {
        --gRegistry.next;
        gRegistry.entries[gRegistry.next].subsystem->Shutdown();
    }
}

bool ESubsystem::IsInitialised() { return gRegistry.initialised != 0; }
bool ESubsystem::IsShutDown() { return gRegistry.shutDown != 0; }
s32  ESubsystem::GetCount() { return gRegistry.count; }
s32  ESubsystem::GetInitialisedCount() { return gRegistry.next; }

ESubsystem* ESubsystem::GetEntry(s32 index)
{
    return index >= 0 && index < gRegistry.count ? gRegistry.entries[index].subsystem : nullptr;
}

s32 ESubsystem::GetEntryPriority(s32 index)
{
    return index >= 0 && index < gRegistry.count ? gRegistry.entries[index].priority : 0;
}

void ESubsystem::ResetForTest() { gRegistry = Registry{}; }
