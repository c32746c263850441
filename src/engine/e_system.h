// The System object: the order in which engine services start and stop, the frame semaphore that bounds
// how many frames are in flight, and the frame clock every per-frame update reads.
//
// One instance (the console subclass), registered as subsystem priority 5 and reached through `gSystem`.
// The Application thread drives it: `Init` once, then `FrameBegin` and `FrameEnd` around every game update.
// At most two frames are in flight: `FrameBegin` takes the frame semaphore and the display gives it back as
// each frame is shown. The frame clock values are plain words, read by other threads without a lock.
#pragma once

#include "base/e_subsystem.h"
#include "sync/e_sync.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

// A memory region as the Describe operations report it.
struct EMemoryRegionInfo {
    const char* name;
    u32         flag;
    u32         word2;
    u32         word3;
    u32         size;
};

// The frame clock (sFrameTime, sFrameSteps, sClock, ...) is inherited from EFrameClock and named through
// this class by code above it.
class ESystem : public ESubsystem, public EFrameClock {
public:
    ESystem();
    ~ESystem() override;                                       // slot 1
    int  Init() override { return 1; }                         // slot 2: subsystem Init
    void Shutdown() override;                                  // slot 3: clears gSystem
    virtual int  InitSystem();                                 // slot 4 (ESystem::Init)
    virtual void BeginMovie();                                 // slot 5
    virtual void EndMovie();                                   // slot 6
    virtual void FrameBegin();                                 // slot 7
    virtual void FrameEnd();                                   // slot 8
    [[noreturn]] virtual void Idle();                          // slot 9: the main thread's last call
    virtual void Shutdown(int full);                           // slot 10
    virtual void PostShutdown() {}                             // slot 11
    virtual void DescribeDmaPages(EMemoryRegionInfo* out);     // slot 12
    virtual void DescribeSystemHeap(EMemoryRegionInfo* out);   // slot 13
    virtual void DescribeDmaRing(EMemoryRegionInfo* out);      // slot 14
    virtual void DescribeTextureRing(EMemoryRegionInfo* out);  // slot 15
    virtual void DescribeMatrixRing(EMemoryRegionInfo* out);   // slot 16
    virtual int  SetupHeaps();                                 // slot 17
    virtual int  InitFileSystem();                             // slot 18
    virtual int  RegisterResourceSets();                       // slot 19
    virtual void ShutdownResourceSets();                       // slot 20
    virtual void FinalShutdown() {}                            // slot 21

    void HandFrameSemaphore();          // gives the frame semaphore to the render scheduler
    static s32 GetStepsOrOne();         // frame steps in variable-step mode, 1 in fixed-step mode
    void  ReleaseLevel(void* level);    // clears the current level when it still is `level`
    void  SetCurrentLevel(void* level) { mCurrentLevel = level; }
    void* GetCurrentLevel() const { return mCurrentLevel; }
    u32   GetResetAllowed() const { return mResetAllowed; }
    void  SetResetAllowed(u32 allowed) { mResetAllowed = allowed; }
    ESemaphore& GetFrameSemaphore() { return mFrameSemaphore; }
    u32   GetVariableStep() const { return mVariableStep; }
    // Raised to 1 by the game after it has loaded a house, for the System to act on; nothing here clears it.
    u32   GetPostLoad() const { return mPostLoad; }
    void  SetPostLoad(u32 value) { mPostLoad = value; }

    // Constants the renderer reads: a 4 x 4 identity matrix and four homogeneous origins (0, 0, 0, 1).
    static f32 sIdentity[16];
    static f32 sOrigins[4][4];

protected:
    u32          mVariableStep;     // 0: fixed-step timing
    u32          mResetAllowed;     // the reset button is honoured only while this is 1
    ETimerRecord mFrameTimer;
    ETimerRecord mBusyTimer;
    void*        mCurrentLevel;
    ESemaphore   mFrameSemaphore;
    f32          mHistory[2];       // variable-step smoothing
    bool         mHistoryStarted;
    u32          mPostLoad;
};

extern ESystem* gSystem;
