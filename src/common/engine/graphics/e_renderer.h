// Stand-in for the renderer: the operations the engine core calls. The renderer of the graphics
// subsystem replaces it.
//
// Init starts the video interface; the frame end presents the frame to the display, which gives the frame
// semaphore back at the next retrace and records how many retraces the shown frame took (its own record: the
// frame clock's step count is set by the System's frame begin alone).
#pragma once

#include "base/e_subsystem.h"
#include "sync/e_sync.h"

class ERenderer : public ESubsystem {
public:
    ERenderer();
    ~ERenderer() override;
    int  Init() override;                 // slot 2: subsystem Init
    virtual int  InitRenderer();          // slot 4: nonzero on success
    virtual void Slot5() {}               // slot 5
    virtual void BeginFrame();            // slot 6: hands the frame parity to the scheduler
    virtual void EndFrame();              // slot 7: ends the frame and presents it
    virtual int  SyncAfterPurge();        // slot 8: lets drawing in flight finish
    virtual void DrawOverlay();           // the end-of-frame overlay drawn before the present

    // The System sits above the renderer: it registers this at construction, and InitRenderer calls it so
    // that the System hands its frame semaphore over (SetFrameSemaphore).
    static void (*sRequestFrameSemaphore)();

    void SetFrameSemaphore(ESemaphore* semaphore) { mFrameSemaphore = semaphore; }
    ESemaphore* GetFrameSemaphore() const { return mFrameSemaphore; }
    void        SetMainThread(OSThread* thread) { mMainThread = thread; }

    s32 mScreenWidth;
    s32 mScreenHeight;
    s32 mShownFrameRetraces;          // retraces the last shown frame took; written at the retrace

    // Test control: the answer InitRenderer gives.
    static int sInitResult;
    // Test control: whether InitRenderer starts the retrace interrupt.
    static bool sStartRetrace;
    // Test control: how many times SyncAfterPurge was called.
    static u32 sPurgeSyncs;

protected:
    ESemaphore* mFrameSemaphore;
    OSThread*   mMainThread;
};

extern ERenderer* gRenderer;
