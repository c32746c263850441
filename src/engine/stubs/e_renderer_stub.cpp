// Stand-in renderer and display (replaced by the graphics subsystem).
#include "graphics/e_renderer.h"

#include "graphics/e_movieplayer.h"
#include "sdk_vi.h"
#include "stubs/e_stubtrace.h"

ERenderer* gRenderer;
int        ERenderer::sInitResult = 1;
bool       ERenderer::sStartRetrace = true;
u32        ERenderer::sPurgeSyncs;
void       (*ERenderer::sRequestFrameSemaphore)();
EMoviePlayer* (*ERenderer::sMakeMoviePlayer)();

namespace {

ERenderer gStubRenderer;

bool gPresentPending;
u32  gLastShownRetrace;

// Runs in interrupt context at every retrace: swaps in a presented frame.
void OnRetrace(u32 retraceCount)
{
    if (!gPresentPending || !gRenderer)
        return;
    gPresentPending = false;
    s32 retraces = s32(retraceCount - gLastShownRetrace);
    gLastShownRetrace = retraceCount;
    // Recorded for the display only: the frame's step count is the frame clock's, set once by the System's
    // frame begin. Writing it here would change it under a frame that is already running.
    gRenderer->mShownFrameRetraces = retraces > 0 ? retraces : 1;
    if (ESemaphore* s = gRenderer->GetFrameSemaphore())
        s->SignalFromInterrupt();
}

} // namespace

ERenderer::ERenderer()
    : mScreenWidth(640), mScreenHeight(480), mShownFrameRetraces(1), mFrameSemaphore(nullptr), mMainThread(nullptr),
      mTextureCount(0), mPassCount(0), mFirstUpdated(nullptr), mLastUpdated(nullptr), mMovieToDraw(nullptr)
{
    gRenderer = this;
    Register(this, 4);
}

ERenderer::~ERenderer()
{
    if (gRenderer == this)
        gRenderer = nullptr;
}

int ERenderer::Init()
{
    EStubTrace("subsystem renderer");
    return 1;
}

int ERenderer::InitRenderer()
{
    EStubTrace("renderer Init");
    if (!sInitResult)
        return 0;
    if (sStartRetrace)
        VIInit();
    gLastShownRetrace = VIGetRetraceCount();
    VISetPostRetraceCallback(OnRetrace);
    if (sRequestFrameSemaphore)
        sRequestFrameSemaphore();
    return 1;
}

void ERenderer::BeginFrame() {}

void ERenderer::EndFrame()
{
    if (mMovieToDraw) {
        mMovieToDraw->Draw();
        mMovieToDraw = nullptr;
    }
    BOOL level = OSDisableInterrupts();
    gPresentPending = true;
    OSRestoreInterrupts(level);
}

int ERenderer::SyncAfterPurge()
{
    ++sPurgeSyncs;
    return 0;
}

void ERenderer::DrawOverlay() {}

EMoviePlayer* ERenderer::CreateMovie(EStream*, u32, u32, u32)
{
    return sMakeMoviePlayer ? sMakeMoviePlayer() : nullptr;
}

void ERenderer::DestroyMovie(EMoviePlayer* movie)
{
    if (!movie)
        return;
    if (mMovieToDraw == movie)
        mMovieToDraw = nullptr;
    delete movie;
}

// ---- The lot view -------------------------------------------------------------------------------------

u32 ERenderer::sLotReleases;
u32 ERenderer::sLastLotReleaseFlag;

void ERenderer::PauseLotView(u32)
{
    EStubTrace("renderer PauseLotView");
    mLotViewPaused = 1;
}

void ERenderer::ResumeLotView() { mLotViewPaused = 0; }

void ERenderer::NotifyLotGeometryReleased(u32 flag)
{
    ++sLotReleases;
    sLastLotReleaseFlag = flag;
}

// Until the view cameras come there is no view: x and y pass through, and a point below z 0 counts as
// behind the eye.
bool ERenderer::ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY)
{
    if (z < 0.0f)
        return false;
    *screenX = x;
    *screenY = y;
    return true;
}

// ---- The environment ----------------------------------------------------------------------------------

u32 ERenderer::sEnvironmentApplies;

// No environment values are kept yet, and the graphics device has nothing to set from them: the call is
// counted.
void ERenderer::ApplyEnvironment() { ++sEnvironmentApplies; }
