// Stand-in renderer and display (replaced by the graphics subsystem).
#include "graphics/e_renderer.h"

#include "graphics/e_camera.h"
#include "graphics/e_movieplayer.h"
#include "threads/e_frameclock.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_renderscheduler.h"
#include "stubs/e_stubtrace.h"

ERenderer* gRenderer;
int        ERenderer::sInitResult = 1;
u32        ERenderer::sPurgeSyncs;
void       (*ERenderer::sRequestFrameSemaphore)();
EMoviePlayer* (*ERenderer::sMakeMoviePlayer)();

namespace {

ERenderer gStubRenderer;

} // namespace

ERenderer::ERenderer()
    : mScreenWidth(640), mScreenHeight(480), mShownFrameRetraces(1), mFrameSemaphore(nullptr), mMainThread(nullptr),
      mTextureCount(0), mPassCount(0), mMovieToDraw(nullptr)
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
    // The graphics device (the console layer's, when it is linked) opens the display; its retrace callback
    // shows presented frames and gives the frame semaphore back.
    if (EGraphicsDevice* device = EGraphicsDevice::Current()) {
        u32 width = 0, height = 0;
        if (!device->Init(&width, &height))
            return 0;
        mScreenWidth = s32(width);
        mScreenHeight = s32(height);
    }
    if (gRenderScheduler && !gRenderScheduler->Start())
        return 0;
    if (sRequestFrameSemaphore)
        sRequestFrameSemaphore();
    return 1;
}

void ERenderer::BeginFrame()
{
    if (gRenderScheduler)
        gRenderScheduler->BeginFrame(u32(EFrameClock::sFrameParity));
}

void ERenderer::EndFrame()
{
    if (mMovieToDraw) {
        mMovieToDraw->Draw();
        mMovieToDraw = nullptr;
    }
    if (gRenderScheduler) {
        gRenderScheduler->Present(mFrameSemaphore);
        gRenderScheduler->EndFrame(u32(EFrameClock::sFrameParity), u32(EFrameClock::sFrameSteps));
    }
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

// Through the current view camera, in its logical screen units; without one there is no view.
bool ERenderer::ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY)
{
    const EViewCamera* view = ECamera::GetCurrentView();
    const f32          point[3] = {x, y, z};
    f32                screen[2];
    if (!view || !view->ProjectToScreen(point, screen))
        return false;
    *screenX = screen[0];
    *screenY = screen[1];
    return true;
}

// ---- The environment ----------------------------------------------------------------------------------

u32 ERenderer::sEnvironmentApplies;

// No environment values are kept yet, and the graphics device has nothing to set from them: the call is
// counted.
void ERenderer::ApplyEnvironment() { ++sEnvironmentApplies; }
