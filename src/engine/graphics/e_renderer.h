// Stand-in for the renderer: the operations the engine core calls. The renderer of the graphics
// subsystem replaces it.
//
// InitRenderer opens the graphics device (EGraphicsDevice::Current, installed by the console layer; without
// one there is no display) and takes the frame size from it; the frame begin and end go through the render
// scheduler to the device: the frame end presents the frame, and the device's retrace callback gives the
// frame semaphore back when the frame is on screen and records how many retraces it took
// (mShownFrameRetraces; the frame clock's step count is set by the System's frame begin alone).
//
// The game's lot view: paused around the release of the lot's built geometry, the player's camera offsets,
// and the projection of a world point (with no view cameras yet, x and y pass through and a point below z 0
// is behind the eye).
//
// Resources get their device objects here: CreateTexture and CreatePass make, initialise and count platform
// textures and console shader passes (assigned the record; null when the descriptor or record is refused), DestroyTexture and DestroyPass
// delete them (null ignored). A texture bound on the device's texture slot 0 or 1 is unbound from stages 0
// and 1 before it goes (asked of the graphics device). WaitForDrawing lets the graphics processor finish what it draws before a resource
// replaces data the device may be reading; it waits only on the Application thread. Movie resources get
// their players from CreateMovie and give them back with DestroyMovie; a movie handed over for a frame
// (DrawMovieThisFrame) is drawn at that frame's end.
#pragma once

#include "base/e_subsystem.h"
#include "sync/e_sync.h"

#include "graphics/e_shaderpass.h"
#include "math/e_matrix.h"

class EMoviePlayer;
class ERenderList;
class EStream;
class ETexture;
struct ETextureDesc;
struct EMaterialState;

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

    // The colour each frame is cleared to and whether the frame is cleared at all (the graphics processor's
    // copy-clear colour, one byte a channel).
    struct ClearColor {
        u8  r, g, b, a;
        u32 clear;
    };
    void SetClearColor(u8 r, u8 g, u8 b, u8 a, u32 clear) { mClearColor = {r, g, b, a, clear}; }
    const ClearColor& GetClearColor() const { return mClearColor; }

    // The console layer sits above the renderer: it installs the maker of its movie players here.
    static EMoviePlayer* (*sMakeMoviePlayer)();

    virtual ETexture*    CreateTexture(const ETextureDesc* desc);
    virtual void         DestroyTexture(ETexture* texture);
    virtual EShaderPass* CreatePass(const EMaterialState* state);
    virtual void         DestroyPass(EShaderPass* pass);
    virtual void         WaitForDrawing();

    // Render lists: made for a device's BeginList, deleted with their memory. SubmitList hands a finished
    // list over for playing (sPlayList, when set), then deletes it when asked to.
    virtual ERenderList* NewList(u32 kind);
    virtual void         DeleteList(ERenderList* list);   // null ignored
    virtual void         SubmitList(ERenderList* list, u32 deleteAfter);
    static void (*sPlayList)(ERenderList* list);

    // The matrix that maps clip space to texture space, used by projected textures (identity until the view
    // code sets one).
    const EMatrix4& GetClipToTexture() const { return mClipToTexture; }
    void            SetClipToTexture(const EMatrix4& matrix) { mClipToTexture = matrix; }
    // Hands the current environment values to the graphics device.
    virtual void ApplyEnvironment();

    u32  GetTextureCount() const { return mTextureCount; }
    u32  GetPassCount() const { return mPassCount; }

    // The System sits above the renderer: it registers this at construction, and InitRenderer calls it so
    // that the System hands its frame semaphore over (SetFrameSemaphore).
    static void (*sRequestFrameSemaphore)();

    void SetFrameSemaphore(ESemaphore* semaphore) { mFrameSemaphore = semaphore; }
    ESemaphore* GetFrameSemaphore() const { return mFrameSemaphore; }
    void        SetMainThread(OSThread* thread) { mMainThread = thread; }

    // ---- The lot view, as the game drives it ----
    // Paused around the release of a lot's built geometry, on the Application thread; the game then tells
    // the renderer the release happened, with the same flag.
    void PauseLotView(u32 flag);
    void ResumeLotView();
    void NotifyLotGeometryReleased(u32 flag);
    u32  IsLotViewPaused() const { return mLotViewPaused; }
    // The two signed camera offsets the player chose in the settings.
    void SetCameraOffsets(s8 x, s8 y) { mCameraOffsets[0] = x; mCameraOffsets[1] = y; }
    s8   GetCameraOffset(int axis) const { return mCameraOffsets[axis & 1]; }
    // Projects a world point to the screen through the current view; false when the point is behind the eye.
    bool ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY);

    s32 mScreenWidth;
    s32 mScreenHeight;
    // Retraces the last shown frame took: written by the graphics device's retrace callback when it shows a
    // frame, for the System's variable-step timing.
    volatile s32 mShownFrameRetraces;

    // Test control: the answer InitRenderer gives.
    static int sInitResult;
    // Test control: how many times SyncAfterPurge was called.
    static u32 sPurgeSyncs;
    // Test control: how many times WaitForDrawing was called, on any thread.
    static u32 sDrawingWaits;
    // Test control: the lot-view releases told (NotifyLotGeometryReleased), and the last flag.
    static u32 sLotReleases;
    static u32 sLastLotReleaseFlag;
    // Test control: how many times ApplyEnvironment was called.
    static u32 sEnvironmentApplies;

protected:
    ClearColor   mClearColor = {0, 0, 0, 0, 1};
    ESemaphore*  mFrameSemaphore;
    OSThread*    mMainThread;
    u32          mTextureCount;
    u32          mPassCount;
    EMoviePlayer*            mMovieToDraw;
    u32                      mLotViewPaused = 0;
    s8                       mCameraOffsets[2] = {0, 0};
    EMatrix4                 mClipToTexture = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

extern ERenderer* gRenderer;
