// The renderer's platform-neutral operations (see e_renderer.h).
#include "graphics/e_renderer.h"

#include <cstring>

#include "graphics/e_camera.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_moviebase.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderscheduler.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_texture.h"
#include "memory/e_heap.h"
#include "text/e_format.h"
#include "threads/e_frameclock.h"
#include "threads/e_thread.h"

// Keeps the renderer's shared state and lends out the devices that record command lists. GetDevice
// creates a device and starts its list; ReleaseDevice ends the list, deletes the device, and
// either returns the list (kind 1) or submits it to the play hook or the scheduler. Draw spans
// bracket this work and may nest. Textures, targets and shader passes are counted as they are
// created and destroyed, and some are first detached from the graphics device. The rest holds
// environment values, viewport maths and the statistics overlay.
ERenderer* gRenderer;
void (*ERenderer::sRequestFrameSemaphore)();
ERenderer::FontHooks ERenderer::sFontHooks;
// When set, this hook takes each submitted list in place of the scheduler.
void (*ERenderer::sPlayList)(ERenderList*);
// Called with true when the outermost draw span opens and with false when it closes.
void (*ERenderer::sDrawSpan)(bool);
u32 ERenderer::sSyncs;
u32 ERenderer::sDrawingWaits;
u32 ERenderer::sLotReleases;
u32 ERenderer::sLastLotReleaseFlag;
u32 ERenderer::sEnvironmentApplies;

namespace {

// The frame is built on the Application thread; waits for the hardware are made only there.
bool OnApplicationThread()
{
    // The thread is recognised by its name alone, so renaming it would turn the waits below into
    // no-ops. A caller without an EThread counts as another thread.
    EThread* current = EThread::Current();
    return current && std::strcmp(current->GetName(), "Application") == 0;
}

// On a screen 480 lines high this is 14 lines.
constexpr f32 kOverlayLineGap = 0.029166667f;   // the CPU line below the FPS line, a fraction of the screen

// A new object counted and initialised; destroyed again (which counts it off) when its Init fails.
template <typename T, typename InitFn, typename DestroyFn>
T* InitCounted(T* object, u32& count, InitFn init, DestroyFn destroy)
{
    if (!object)
        return nullptr;
    // Counted before init runs, because destroy always subtracts one: a failed creation goes from
    // 3 to 4 and back to 3.
    ++count;
    if (!init(object)) {
        destroy(object);
        return nullptr;
    }
    return object;
}

} // namespace

ERenderer::ERenderer(bool givesWay) : mGivesWay(givesWay)
{
    if (!givesWay || !gRenderer) {   // a test program's renderer gives way to the console renderer
        gRenderer = this;
        // Only a renderer that does not give way is registered; one that does may still become
        // gRenderer when there is none.
        if (!givesWay)
            Register(this, 4);
    }
    // Four zeros mark the values as not set, so the defaults on the next line become the result
    // unless an override is on.
    SetEnvironment(0.0f, 0.0f, 0.0f, 0.0f);
    SetEnvironmentDefaults(2.0f, 0.25f, 2.0f, 1.0f / 3.0f);
    SetLightParams(0.0f, 0.0f, 1.0f, 0.15f);
    const f32 grey[3] = {0.5f, 0.5f, 0.5f};
    const f32 zero[3] = {0.0f, 0.0f, 0.0f};
    SetEnvironmentColours(grey, zero);
    mEnvironment.enabled = 1;
}

ERenderer::~ERenderer()
{
    // A renderer that gave way, or was replaced, must not clear the pointer to the one in use.
    if (gRenderer == this)
        gRenderer = nullptr;
}

int ERenderer::Init() { return 1; }

int ERenderer::InitGraphics()
{
    mInitialised = 1;
    const f32 black[3] = {0.0f, 0.0f, 0.0f};
    SetClearColor(black, 255, 1);
    BuildTextureProjection();
    // Having no scheduler is not a failure; only a scheduler that cannot start makes this return
    // 0.
    if (gRenderScheduler && !gRenderScheduler->Start())
        return 0;
    // The System hands its frame semaphore over, which the device signals when a frame is on screen.
    if (sRequestFrameSemaphore)
        sRequestFrameSemaphore();
    return 1;
}

// ---- The frame ------------------------------------------------------------------------------------------

void ERenderer::BeginFrame()
{
    if (gRenderScheduler)
        gRenderScheduler->BeginFrame(u32(EFrameClock::sFrameParity));
    // The camera of the previous frame is not carried over; each frame has to select its own.
    ECamera::SetCurrent(nullptr);
    mInFrame = 1;
}

void ERenderer::BeginDrawSpan()
{
    // The depth is tested before it is raised, so only the step from 0 to 1 calls the hook; a
    // second, nested begin only counts.
    if (mDrawSpanDepth++ == 0 && sDrawSpan)
        sDrawSpan(true);
}

void ERenderer::EndDrawSpan()
{
    // The first test keeps an unmatched end from taking the depth below zero, and the hook runs
    // only on the step from 1 to 0.
    if (mDrawSpanDepth > 0 && --mDrawSpanDepth == 0 && sDrawSpan)
        sDrawSpan(false);
}

void ERenderer::EndFrame()
{
    // This outer span makes the one that ResetTextures may open a nested one, so the hook sees a
    // single span for the whole end of the frame.
    BeginDrawSpan();
    // Has to come before the scheduler's EndFrame, since it submits a list of its own.
    ResetTextures();
    mInFrame = 0;
    if (gRenderScheduler) {
        gRenderScheduler->EndFrame(mFrameSemaphore);
        gRenderScheduler->FrameTiming(u32(EFrameClock::sFrameParity), u32(EFrameClock::sFrameSteps));
    }
    EndDrawSpan();
}

void ERenderer::Sync()
{
    ++sSyncs;
    if (!OnApplicationThread())
        return;
    // Recorded commands are flushed before the wait, but only while the device's mDepth is 0.
    if (mCurrentDevice && mCurrentDevice->mDepth == 0)
        mCurrentDevice->Flush();
    WaitForDrawing();
}

void ERenderer::WaitForDrawing()
{
    // Counts calls, not waits: it goes up on other threads too, and once for each Sync that gets
    // this far.
    ++sDrawingWaits;
    if (OnApplicationThread() && gRenderScheduler)
        gRenderScheduler->GetFifoState();
}

void ERenderer::SetClearColor(const f32* rgb, u32 alpha, u32 flag)
{
    for (u32 i = 0; i < 3; ++i)
        mClearColor[i] = rgb[i];
    mClearAlpha = alpha;
    mClearFlag = flag;
}

void ERenderer::GetClearColor(f32* rgb, u32* alpha) const
{
    for (u32 i = 0; i < 3; ++i)
        rgb[i] = mClearColor[i];
    *alpha = mClearAlpha;
}

void ERenderer::GetScreenRect(f32* out) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = f32(mWidth);
    out[3] = f32(mHeight);
}

void ERenderer::CopyRect(f32* out, const f32* in) const
{
    for (u32 i = 0; i < 4; ++i)
        out[i] = in[i];
}

// ---- Devices and lists ----------------------------------------------------------------------------------

ERenderDevice* ERenderer::GetDevice(u32 kind)
{
    // Both pointers are tested because mCurrentDevice may be null while a span is still open:
    // after getting A, getting B and releasing B, A still owns the span.
    const bool span = kind == 0 && !mCurrentDevice && !mDrawSpanDevice;
    if (span)
        BeginDrawSpan();
    ERenderDevice* device = NewDevice(kind);
    if (!device) {
        // Without a device nobody would close the span later, so it is closed here.
        if (span)
            EndDrawSpan();
        return nullptr;
    }
    device->BeginList(kind);
    if (kind == 0)
        mCurrentDevice = device;
    if (span)
        mDrawSpanDevice = device;
    return device;
}

ERenderList* ERenderer::ReleaseDevice(ERenderDevice* device)
{
    if (!device)
        return nullptr;
    // Read now because DeleteDevice below needs the kind after the list has been taken, and the
    // device cannot be asked once it is gone.
    const u32 kind = device->mListKind;
    device->EndList();
    // The list is taken out of the device before the device is deleted, so that it can outlive it.
    ERenderList* list = device->TakeList();
    if (list)
        list->EndPass();
    DeleteDevice(device, kind);
    // A list of kind 1 is handed to the caller, who then owns it and has to submit or delete it.
    // Other kinds are submitted here, and the method returns null.
    if (kind == 1)
        return list;
    SubmitList(list, 1);
    if (mCurrentDevice == device)
        mCurrentDevice = nullptr;
    // Only the device that opened the span closes it; releasing a nested device leaves it open.
    if (mDrawSpanDevice == device) {
        mDrawSpanDevice = nullptr;
        EndDrawSpan();
    }
    return nullptr;
}

void ERenderer::SubmitList(ERenderList* list, u32 deleteAfter)
{
    if (!list)
        return;
    if (sPlayList) {
        sPlayList(list);
    } else if (gRenderScheduler && EGraphicsDevice::Current()) {
        // The deleteAfter flag goes along with the list, so this path must return: falling through
        // would delete the list twice.
        gRenderScheduler->SubmitCommands(list, deleteAfter);   // played at once; the device deletes it
        return;
    }
    // Reached after the play hook, and also when there was nothing to play the list with. In both
    // cases the list is deleted if asked.
    if (deleteAfter)
        DeleteList(list, 1);
}

// Despite the name, the list is deleted during the call, so the caller must not use it afterwards.
void ERenderer::DeleteListLater(ERenderList* list)
{
    if (list)
        DeleteList(list, 1);
}

ERenderList* ERenderer::NewList(u32 kind) { return new ERenderList(kind); }

void ERenderer::DeleteList(ERenderList* list, u32) { delete list; }

// The kind makes no difference to the object created here; GetDevice passes it on to BeginList.
ERenderDevice* ERenderer::NewDevice(u32) { return new ERenderDevice(); }

void ERenderer::DeleteDevice(ERenderDevice* device, u32) { delete device; }

// ---- Resources ------------------------------------------------------------------------------------------

ETexture* ERenderer::CreateTexture(const ETextureDesc* desc)
{
    // When Create fails, DestroyTexture undoes the count and deletes the object, and the caller
    // gets null.
    return InitCounted(NewTexture(), mTextureCount, [&](ETexture* t) { return t->Create(desc); },
                       [this](ETexture* t) { DestroyTexture(t); });
}

void ERenderer::DestroyTexture(ETexture* texture)
{
    if (!texture)
        return;
    // The device must not sample a texture that is gone.
    EGraphicsDevice* device = EGraphicsDevice::Current();
    // Either of the two stages may hold the texture. ResetTextures clears both, even if only one
    // matched.
    if (device && (device->GetBoundTexture(0) == texture || device->GetBoundTexture(1) == texture))
        ResetTextures();
    DeleteTexture(texture);
    --mTextureCount;
}

// Unbinds through the normal path: a short-lived device records two null textures, and releasing
// it submits the list.
void ERenderer::ResetTextures()
{
    ERenderDevice* device = GetDevice(0);
    if (!device)
        return;
    device->SetTexture(nullptr, 0);
    device->SetTexture(nullptr, 1);
    ReleaseDevice(device);
}

ERenderTargetBase* ERenderer::CreateRenderTarget(const u32* description)
{
    return InitCounted(NewRenderTarget(), mTargetCount, [&](ERenderTargetBase* t) { return t->Init(description); },
                       [this](ERenderTargetBase* t) { DestroyRenderTarget(t); });
}

void ERenderer::DestroyRenderTarget(ERenderTargetBase* target)
{
    if (!target)
        return;
    // Waits for drawing that may still use the target. Sync does so only on the Application
    // thread; elsewhere it returns at once.
    Sync();
    // The device must not keep drawing into (or later leave) a target that is gone: the screen is selected
    // first.
    EGraphicsDevice* device = EGraphicsDevice::Current();
    if (device && device->GetRenderTarget() == target)
        device->SelectRenderTarget(nullptr);
    --mTargetCount;
    DeleteRenderTarget(target);
}

EMovieBase* ERenderer::CreateMovie(EStream* stream, u32 position, u32 size, u32 word)
{
    // Movies are not counted and have no separate init step here, so a null from NewMovie goes
    // straight to the caller.
    return NewMovie(stream, position, size, word);
}

void ERenderer::DestroyMovie(EMovieBase* movie)
{
    if (movie)
        DeleteMovie(movie);
}

EShaderPass* ERenderer::CreateShaderPass(const EMaterialState* description)
{
    return InitCounted(NewShaderPass(), mPassCount, [&](EShaderPass* p) { return p->Assign(description); },
                       [this](EShaderPass* p) { DestroyShaderPass(p); });
}

void ERenderer::DestroyShaderPass(EShaderPass* pass)
{
    if (!pass)
        return;
    DeleteShaderPass(pass);
    --mPassCount;
}

void* ERenderer::AllocModelMemory(u32 size)
{
    EHeap* heap = EHeap::GetModelHeap();
    // Blocks are aligned to 32 bytes. Null is returned when there is no model heap, so callers
    // have to test the result.
    return heap ? heap->AllocAligned(size, 32) : nullptr;
}

void ERenderer::FreeModelMemory(void* block)
{
    // Drawing may still be reading the block, so the sync has to come before the free, not after
    // it.
    Sync();
    if (EHeap* heap = EHeap::GetModelHeap())
        heap->Free(block);
}

// ---- Environment ----------------------------------------------------------------------------------------

void ERenderer::ApplyEnvironment() { ++sEnvironmentApplies; }

void ERenderer::SetEnvironment(f32 a, f32 b, f32 c, f32 d)
{
    const f32 values[4] = {a, b, c, d};
    // One non-zero value is enough to mark the whole set as given: (0, 0, 3, 0) is used with its
    // zeros, while four zeros fall back to the defaults.
    mEnvironment.set = 0;
    for (u32 i = 0; i < 4; ++i) {
        mEnvironment.values[i] = values[i];
        if (values[i] != 0.0f)
            mEnvironment.set = 1;
    }
    UpdateEnvironment();
}

void ERenderer::SetEnvironmentDefaults(f32 a, f32 b, f32 c, f32 d)
{
    const f32 values[4] = {a, b, c, d};
    for (u32 i = 0; i < 4; ++i)
        mEnvironment.defaults[i] = values[i];
    UpdateEnvironment();
}

void ERenderer::SetEnvironmentOverride(u32 on, const f32* values4)
{
    mEnvironment.overridden = on;
    // A null pointer keeps the earlier override values, so the override can be switched on or off
    // without giving them again.
    if (values4)
        for (u32 i = 0; i < 4; ++i)
            mEnvironment.overrides[i] = values4[i];
    UpdateEnvironment();
}

void ERenderer::UpdateEnvironment()
{
    // One complete set is chosen, never a mix: overrides first, then values that were set, then
    // defaults. Each setter of these inputs calls this, so the result stays current.
    const f32* source = mEnvironment.overridden ? mEnvironment.overrides
                        : mEnvironment.set      ? mEnvironment.values
                                                : mEnvironment.defaults;
    for (u32 i = 0; i < 4; ++i)
        mEnvironment.result[i] = source[i];
}

// Returns the values as they were set, not the ones in effect. After SetEnvironment with four
// zeros this gives zeros, while GetEnvironmentResult gives the defaults or the override.
void ERenderer::GetEnvironment(f32* a, f32* b, f32* c, f32* d) const
{
    *a = mEnvironment.values[0];
    *b = mEnvironment.values[1];
    *c = mEnvironment.values[2];
    *d = mEnvironment.values[3];
}

void ERenderer::GetEnvironmentResult(f32* out4) const
{
    for (u32 i = 0; i < 4; ++i)
        out4[i] = mEnvironment.result[i];
}

void ERenderer::SetLightParams(f32 a, f32 b, f32 c, f32 d)
{
    mEnvironment.light[0] = a;
    mEnvironment.light[1] = b;
    mEnvironment.light[2] = c;
    mEnvironment.light[3] = d;
}

void ERenderer::SetEnvironmentColours(const f32* colour, const f32* vector)
{
    for (u32 i = 0; i < 3; ++i) {
        mEnvironment.colour[i] = colour[i];
        mEnvironment.vector[i] = vector[i];
    }
}

// ---- Transforms -----------------------------------------------------------------------------------------

void ERenderer::BuildTextureProjection()
{
    // Scale (0.5, 0.5, 0), then translate by (0.5, 0.5, 1): clip x and y in -1..1 land in 0..1.
    mTextureProjection = {{0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.5f, 0.5f, 1.0f, 1.0f}};
}

void ERenderer::BuildViewportTransform(f32* out, const f32* rect) const
{
    // Takes the depth range from this renderer; the static form below lets callers give their own.
    ViewportTransform(out, rect, GetDepthNear(), GetDepthFar());
}

// The first four floats are a scale and the last four an offset. For the rectangle (0, 0, 640,
// 448) with depths 0 and 1, the scale is (320, -224, -0.5, 1) and the offset (320, 224, 0.5, 0),
// so clip x -1 lands on 0 and x 1 on 640.
void ERenderer::ViewportTransform(f32* out, const f32* rect, f32 near, f32 far)
{
    out[0] = (rect[2] - rect[0]) / 2.0f;
    // Negative because clip y grows upwards and screen y downwards: in that example y 1 lands on
    // 0, the top edge.
    out[1] = -(rect[3] - rect[1]) / 2.0f;
    out[2] = (near - far) / 2.0f;
    out[3] = 1.0f;
    out[4] = rect[0] + out[0];
    out[5] = rect[1] + (rect[3] - rect[1]) / 2.0f;
    out[6] = far + out[2];
    out[7] = 0.0f;
}

// ---- EFB probes -----------------------------------------------------------------------------------------

void ERenderer::QueueEfbProbe(const s32* first, const s32* second, s32 value)
{
    // A full queue ignores further probes without telling the caller.
    if (mEfbProbes.count >= kMaxEfbProbes)
        return;
    const u32 slot = mEfbProbes.count++;
    mEfbProbes.used[slot] = 1;
    for (u32 i = 0; i < 3; ++i) {
        mEfbProbes.first[slot][i] = first[i];
        mEfbProbes.second[slot][i] = second[i];
    }
    mEfbProbes.value[slot] = value;
}

// ---- The frame-rate overlay -----------------------------------------------------------------------------

void ERenderer::LoadSystemFont()
{
    // The font is loaded once and kept. Without a load hook it stays null, and the overlay draws
    // nothing.
    if (!mSystemFont && sFontHooks.load)
        mSystemFont = sFontHooks.load();
}

void ERenderer::SetStatsOverlay(u32 on, const f32* position)
{
    // A null position keeps the previous one.
    if (position) {
        mOverlayPos[0] = position[0];
        mOverlayPos[1] = position[1];
    }
    if (on && !mOverlayOn)
        LoadSystemFont();
    mOverlayOn = on;
}

void ERenderer::FormatStats(u32 framesPerSecond, f32 load, char* fps, char* cpu, u32 size)
{
    // The size applies to each buffer separately. A load of 0.5 gives "0.50", a share of the frame
    // and not a percentage.
    ESnprintf(fps, size, "%d", int(framesPerSecond));
    ESnprintf(cpu, size, "%.2f", double(load));
}

void ERenderer::DrawStatsOverlay()
{
    if (!mOverlayOn || !mSystemFont || !sFontHooks.draw || !sFontHooks.measure)
        return;
    // The fallback keeps the division below from dividing by zero. With 1/60 as the nominal time,
    // 1/120 of a second of busy time gives a load of 0.5.
    const f32 nominal = EFrameClock::sNominalFrameTime > 0.0f ? EFrameClock::sNominalFrameTime : 1.0f / 60.0f;
    char fps[kOverlayText], cpu[kOverlayText];
    FormatStats(FramesPerSecond(), EFrameClock::sBusyTime[0] / nominal, fps, cpu,
                kOverlayText);
    ERenderDevice* device = GetDevice(0);
    if (!device)
        return;
    if (sFontHooks.prepare)
        sFontHooks.prepare(mSystemFont);
    // Both values start after the width of this one sample text, so they line up whatever their
    // labels measure.
    const f32 w = sFontHooks.measure(mSystemFont, "XXXX: ");
    const f32 x = mOverlayPos[0], y = mOverlayPos[1];
    sFontHooks.draw(mSystemFont, device, "FPS:", x, y, kWhite);
    sFontHooks.draw(mSystemFont, device, fps, x + w, y, kWhite);
    sFontHooks.draw(mSystemFont, device, "CPU:", x, y + kOverlayLineGap, kWhite);
    sFontHooks.draw(mSystemFont, device, cpu, x + w, y + kOverlayLineGap, kWhite);
    // Releasing the device submits the recorded text; without it nothing would be shown and the
    // draw span could stay open.
    ReleaseDevice(device);
}

// ---- The lot view ---------------------------------------------------------------------------------------

void ERenderer::PauseLotView(u32) { mLotViewPaused = 1; }

// The pause is a flag and not a count, so one resume ends any number of pauses.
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
    const EViewCamera* view = ECamera::GetCurrentView();
    const f32          point[3] = {x, y, z};
    f32                screen[2];
    // On failure the two outputs are left untouched, so callers must test the result before
    // reading them.
    if (!view || !view->ProjectToScreen(point, screen))
        return false;
    *screenX = screen[0];
    *screenY = screen[1];
    return true;
}
