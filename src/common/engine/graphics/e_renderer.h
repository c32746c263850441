// Stand-in for the renderer: the operations the engine core calls. The renderer of the graphics
// subsystem replaces it.
//
// Init starts the video interface; the frame end presents the frame to the display, which gives the frame
// semaphore back at the next retrace and records how many retraces the shown frame took.
#pragma once

#include "base/e_subsystem.h"
#include "sync/e_sync.h"

class EMoviePlayer;
class EStream;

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
    // Slot 29: a movie player for the movie at `position` of the movie archive, made by the console layer
    // (sMakeMoviePlayer); null when no maker is installed.
    virtual EMoviePlayer* CreateMovie(EStream* stream, u32 position, u32 size, u32 word);
    virtual void          DestroyMovie(EMoviePlayer* movie);   // slot 30; null ignored

    // The movie the current view draws at the end of this frame (its movie pass), before the present.
    void DrawMovieThisFrame(EMoviePlayer* movie) { mMovieToDraw = movie; }

    // The console layer sits above the renderer: it installs the maker of its movie players here.
    static EMoviePlayer* (*sMakeMoviePlayer)();

    // The System sits above the renderer: it registers this at construction, and InitRenderer calls it so
    // that the System hands its frame semaphore over (SetFrameSemaphore).
    static void (*sRequestFrameSemaphore)();

    void SetFrameSemaphore(ESemaphore* semaphore) { mFrameSemaphore = semaphore; }
    ESemaphore* GetFrameSemaphore() const { return mFrameSemaphore; }
    void        SetMainThread(OSThread* thread) { mMainThread = thread; }

    s32 mScreenWidth;
    s32 mScreenHeight;

    // Test control: the answer InitRenderer gives.
    static int sInitResult;
    // Test control: whether InitRenderer starts the retrace interrupt.
    static bool sStartRetrace;
    // Test control: how many times SyncAfterPurge was called.
    static u32 sPurgeSyncs;

protected:
    ESemaphore* mFrameSemaphore;
    OSThread*   mMainThread;
    EMoviePlayer* mMovieToDraw;
};

extern ERenderer* gRenderer;
