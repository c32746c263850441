// The registry of engine subsystems, initialised in ascending priority.
//
// Subsystems register from their constructors (static objects, before start-up). `InitAll` sorts the
// registry and initialises from where it last stopped: a failing Init leaves the registry resumable, and a
// later `InitAll` starts again with that entry. `ShutdownAll` shuts the initialised ones down in reverse
// order. The registry holds at most 32 entries.
#pragma once

#include "base/e_types.h"

class ESubsystem {
public:
    ESubsystem() {}
    virtual ~ESubsystem();                  // slot 1: shuts the registry down unless already done, leaves it
    virtual int  Init() { return 1; }       // slot 2
    virtual void Shutdown() {}              // slot 3

    static int  Register(ESubsystem* subsystem, s32 priority);   // 0 when the registry is full
    static int  InitAll();                  // 1, or 0 when an Init failed
    static void ShutdownAll();
    static bool IsInitialised();
    static bool IsShutDown();
    static s32  GetCount();
    static s32  GetInitialisedCount();
    static ESubsystem* GetEntry(s32 index);
    static s32  GetEntryPriority(s32 index);
    static void ResetForTest();             // empties the registry (tests only)

    static constexpr s32 kCapacity = 32;
};
