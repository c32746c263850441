// The vector-UI host: the object, the player's start and end, the root movie, the frame and movie-function
// calls (see ui/framework/host/jotviewer.h; the callback table is in jotviewer_callbacks.cpp).
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/jotviewerdrawstate.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "Jot.h"
#include "e_application.h"
#include "effects/e_particlesystem.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "math/e_vector.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_os.h"
#include "text/e_log.h"
#include "ui/framework/host/uiclock.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui/framework/targets/uilists.h"
#include "xml/uixmldocument.h"

namespace {

JotViewer*       gViewer;
JotPlayerEntries gPlayer = JotPlayerEntries::Player();

// The parameter block the host starts the player with: the player's defaults but for a deeper call stack
// (word 9), a longer temporaries list (10) and a shorter pending-unload list (13).
constexpr JotInitParams kHostParams = {{512, 512, 64, 256, 64, 256, 384, 64, 384, 128, 32768, 1024, 128, 10, 0, 0}};

constexpr u32 kUnloadSteps = 5;
constexpr u32 kUnloadStepMs = 500;

} // namespace

// Installs the table and keeps the module state the callbacks use (jotviewer_callbacks.cpp).
void JotViewerFillCallbacks();
void JotViewerBeginShapes(ERenderDevice* device);   // jotviewer_drawing.cpp
void JotViewerClearCallbacks();
ETimerRecord* JotViewerClockStamp();

JotViewer* JotViewer::Create()
{
    if (!gViewer)
        gViewer = new JotViewer();
    return gViewer;
}

JotViewer* JotViewer::Get() { return gViewer; }

void JotViewer::Destroy()
{
    delete gViewer;
    gViewer = nullptr;
}

void JotViewer::SetPlayerEntries(const JotPlayerEntries& entries) { gPlayer = entries; }
const JotPlayerEntries& JotViewer::GetPlayerEntries() { return gPlayer; }

EParticleSystem* textpsys = nullptr;

JotViewer::JotViewer()
{
    if (gTimer)
        gTimer->Reset(&mFrameStamp);
}

JotViewer::~JotViewer()
{
    UnloadRootMovie();
    ShutdownPlayer();
}

// ---- Start and end ------------------------------------------------------------------------------------

void JotViewer::Start(UITarget* listener)
{
    if (!started)
        StartPlayer();
    started = 1;
    mListeners.Add(listener);
    filterDepth[0] = filterDepth[1] = 0;
}

void JotViewer::StartPlayer()
{
    InstallCallbacks(gRenderer ? gRenderer->GetWidth() : kStageWidth,
                     gRenderer ? gRenderer->GetHeight() : kStageHeight);
    if (gPlayer.init)
        gPlayer.init(&kHostParams);
    // Every XML object of the player is made through the game's reader. The factory has no state and lives
    // in static storage rather than the player's pool: the player keeps the provider it was given across its
    // shutdown (a null one is ignored), so a pool block would be left dangling there.
    static UIXmlFactory factory;
    if (gPlayer.setXmlFactory)
        gPlayer.setXmlFactory(&factory);
    UIClock::Start(JotViewerClockStamp());
}

void JotViewer::InstallCallbacks(s32, s32)
{
    JotViewerFillCallbacks();
    if (gPlayer.createPools)
        gPlayer.createPools(0x10000, 0x4000, 0x10000, 0x4000);
    mListeners.Clear();
    if (!textpsys)
        EParticleSystem::CreateSystem(&textpsys, "textpsys");
}

void JotViewer::ReleaseCallbackState()
{
    if (gPlayer.destroyPools)
        gPlayer.destroyPools();
    mListeners.Clear();
    JotViewerClearCallbacks();
    if (textpsys)
        EParticleSystem::DestroySystem(&textpsys);
}

// The player's shutdown frees its values into its pools, so the player goes first and its pools after it.
void JotViewer::ShutdownPlayer()
{
    if (!started)
        return;
    if (gPlayer.shutdown)
        gPlayer.shutdown();
    UIMovieLoader::ReleaseAll();   // what the player did not give back
    ReleaseCallbackState();
    started = 0;
}

// ---- The root movie -----------------------------------------------------------------------------------

void JotViewer::LoadRootMovie(const char* name, u32 waitForReady)
{
    if (!name || !name[0])
        return;
    if (movieLoaded)
        UnloadRootMovie();
    // The path is built from the resource path and the fixed folders only: the name is the game's own.
    std::string path = gApplication ? gApplication->GetResourcePath() : "";
    path += "data/flash/";
    path += name;
    // The player asks for the movie's files from its frame step, and the loader takes only a resident
    // package: the root's resource is loaded now and held until the root is unloaded.
    const bool fromSet = gFlashSet.IsInitialised() && gResourceLoader;
    if (!mRootResource && fromSet)
        mRootResource = gFlashSet.GetAndWaitByName(name);
    if (gPlayer.loadMovie)
        gPlayer.loadMovie(path.c_str(), "_level0");
    // A player without a frame step runs no movie, one without the actions of the ready script cannot run
    // the signal, and a root movie the disc's set does not hold is never loaded (the loader logs it): in
    // each case nothing could ever signal, so the wait needs all three.
    const bool onDisc = !fromSet || mRootResource;
    const bool canSignal = onDisc && gPlayer.update && (!gPlayer.runsReadySignal || gPlayer.runsReadySignal());
    if (waitForReady && canSignal && !WaitForRootReady(name))
        OSFatal("The root movie %s did not become ready after %u steps of the UI player", name, kReadyStepLimit);
    std::strncpy(rootName, name, kRootNameBytes - 1);
    rootName[kRootNameBytes - 1] = '\0';
    movieLoaded = 1;
    if (gPlayer.setValidFocusButton)
        gPlayer.setValidFocusButton();
}

bool JotViewer::WaitForRootReady(const char* name)
{
    mPendingRoot = name;
    mRootReady = 0;
    // The root movie is required to signal; one that never does would otherwise hold the start-up for ever.
    for (u32 step = 0; step < kReadyStepLimit && !mRootReady; ++step)
        if (gPlayer.update)
            gPlayer.update(1);
    mPendingRoot = nullptr;
    return mRootReady != 0;
}

void JotViewer::UnloadRootMovie()
{
    if (!movieLoaded)
        return;
    if (gPlayer.loadMovie)
        gPlayer.loadMovie("", "_level0");
    for (u32 i = 0; i < kUnloadSteps; ++i)
        if (gPlayer.update)
            gPlayer.update(kUnloadStepMs);
    movieLoaded = 0;
    if (mRootResource)
        gFlashSet.Release(mRootResource, false);   // out of the set's table once the loader took its package
    mRootResource = nullptr;
}

// ---- The frame ----------------------------------------------------------------------------------------

void JotViewer::TranslateInput()
{
    for (s32 port = 0; port < 4; ++port) {
        s32 player = defaultPlayer;
        if (EPlayerPorts::IsAssigned(0) && EPlayerPorts::GetPort(0) == port)
            player = 0;
        else if (EPlayerPorts::IsAssigned(1) && EPlayerPorts::GetPort(1) == port)
            player = 1;
        if (player != -1)
            TranslateControllerKeys(u32(port), player);
    }
}

// The keys of one port for a player's movie input. The player takes no keys yet (it has no input queue), so
// only the conditions under which none are posted are here.
void JotViewer::TranslateControllerKeys(u32, s32)
{
    if (!movieLoaded || !movieInputEnabled)
        return;
}

void JotViewer::Update()
{
    if (!movieLoaded)
        return;
    const f32 now = gTimer ? gTimer->Elapsed(&mFrameStamp) : 0.0f;
    mFrameGap = now - mLastUpdateEnd;
    mLock.Lock(-1);
    UIUpdateCallbacks()->CallHigh();
    TickPlayer();
    UIUpdateCallbacks()->CallLow();
    mLock.Unlock();
    mLastUpdateEnd = gTimer ? gTimer->Elapsed(&mFrameStamp) : 0.0f;
}

void JotViewer::TickPlayer()
{
    UIClock::Tick();
    s32 step = UIClock::GetStepMs();
    if (step < 0)
        step = 0;
    if (step > kMaxStepMs)
        step = kMaxStepMs;
    if (gPlayer.update)
        gPlayer.update(u32(step));
    gTheGameRegistry.AddUIMilliseconds(u32(step));
}

void JotViewer::Render(ERenderDevice* device)
{
    // The UI draws from known state words every frame, with or without a movie.
    if (device)
        device->ResetFrameState(0, 0);
    if (!movieLoaded)
        return;
    mLock.Lock(-1);
    JotViewerResetDrawState();
    UIRenderCallbacks()->CallHigh(device);
    mRenderDevice = device;
    s32 width = 0, height = 0;
    if (gPlayer.getMovieSize)
        gPlayer.getMovieSize(&width, &height);
    if (width && height && !cameraReady)
        SetUpCamera(width, height);
    // A camera not set up yet (no movie size known) has no projection: applying it would only unsettle
    // what is drawn after the UI.
    if (device && cameraReady)
        Apply(device);
    JotViewerBeginShapes(device);
    if (gPlayer.render)
        gPlayer.render();
    UIRenderCallbacks()->CallLow(device);
    mLock.Unlock();
}

// Once, on the first frame with a known movie size: a display wider than the stage shows the movie scaled
// to the display's size.
void JotViewer::SetUpCamera(s32 movieWidth, s32 movieHeight)
{
    const s32 displayWidth = gRenderer ? gRenderer->GetWidth() : movieWidth;
    const s32 displayHeight = gRenderer ? gRenderer->GetHeight() : movieHeight;
    const bool wide = displayWidth > kStageWidth;
    const s32 width = wide ? displayWidth : movieWidth;
    const s32 height = wide ? displayHeight : movieHeight;
    viewport[0] = 0;
    viewport[1] = width;
    viewport[2] = 0;
    viewport[3] = height;
    if (displayWidth > movieWidth)
        SetOrthographicScaled(0.0f, f32(width), f32(height), 0.0f, 1.0f, 1000.0f, f32(displayWidth) / f32(movieWidth),
                              f32(displayHeight) / f32(movieHeight), 1.0f, 1.0f, 1.0f);
    else
        SetOrthographic(0.0f, f32(width), f32(height), 0.0f, 1.0f, 1000.0f);
    SetLookAt(EVector3{0.0f, 0.0f, 35.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
    cameraReady = 1;
}

// ---- Movie functions, listeners, input ----------------------------------------------------------------

void JotViewer::CallMovieFunction(const char* name, char* result, const char* target, u32 count, ...)
{
    const char* args[JotPlayerEntries::kMaxCallArguments] = {};
    const u32 n = count < JotPlayerEntries::kMaxCallArguments ? count : JotPlayerEntries::kMaxCallArguments;
    va_list list;
    va_start(list, count);
    for (u32 i = 0; i < n; ++i)
        args[i] = va_arg(list, const char*);
    va_end(list);
    CallMovieFunctionArray(name, result, target, n, args);
}

void JotViewer::CallMovieFunctionArray(const char* name, char* result, const char* target, u32 count,
                                       const char* const* args)
{
    if (!movieLoaded || count > JotPlayerEntries::kMaxCallArguments || !gPlayer.callFunction)
        return;
    gPlayer.callFunction(name, result, target, count, args);
}

UITarget* JotViewer::AddVariableListener(UITarget* listener) { return mListeners.Add(listener); }
u32       JotViewer::RemoveVariableListener(UITarget* listener) { return mListeners.Remove(listener); }

u32 JotViewer::GetTopButtonFilter(u32 player) const
{
    if (player >= kPlayers || filterDepth[player] <= 0 || filterDepth[player] > s32(kFilterLevels))
        return kNoFocus;
    return u32(filterStacks[player][filterDepth[player] - 1].handle);
}

u32 JotViewer::SetInputEnabled(u32 flag)
{
    const u32 previous = movieInputEnabled;
    movieInputEnabled = flag;
    return previous;
}
