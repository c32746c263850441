// The game application's frame: input, the vector-UI host, the root machines, audio, engine effects,
// drawing with the tiled screenshot, and the debug exit (see app/gameapplication.h).
#include "app/gameapplication.h"

#include <cstdio>

#include "app/buttonsequence.h"
#include "e_system.h"
#include "flow/gameflow.h"
#include "flow/mainmenuscene.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "input/e_controllermanager.h"
#include "material/e_rshader.h"
#include "registry/gameregistry.h"
#include "ui/framework/input/jotcontrollerkeys.h"
#include "simulator/world/worldglobals.h"
#include "states/gamestatemachine.h"
#include "states/rootstatemachinelist.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/host/jotviewer.h"
#include "simulator/world/soundcontroller.h"

namespace {

// The one mode of the simulation globals in which pause and speed change the effects' step; in
// other modes the step stays the raw frame time.
constexpr s32 kLiveModeWord = 1;
constexpr s32 kShaderGlobalA = 0;
constexpr s32 kShaderGlobalB = 5;

void UIHostSpan(bool begin)
{
    if (GameApplication::sUIHostSpan)
        GameApplication::sUIHostSpan(begin);
}

} // namespace

void GameApplication::GameUpdate() { Update(ESystem::sFrameTime); }

// Runs for both players each frame. The required flag is not cleared here, so a failed claim is
// simply tried again on the next frame. The player number indexes a two-element array unchecked
// and must be 0 or 1.
void GameApplication::ClaimController(s32 player)
{
    if (!mControllerRequired[player] || EPlayerPorts::IsAssigned(player) || !gControllers)
        return;
    if (gTheGameRegistry.ClaimControllerPort(player) < 0)
        return;
    if (JotViewer* ui = gTheGameRegistry.GetUIRoot()) {
        ui->defaultPlayer = -1;
        if (player == 1)
            ui->filtersEnabled = 1;
    }
}

// The order matters: claims come first so that a controller claimed now can already feed the
// button sequence and the UI, the machines advance before anything is drawn, and the debug exit is
// last, so a shutdown comes after the frame's drawing.
void GameApplication::Update(f32 frameTime)
{
    ClaimController(0);
    ClaimController(1);
    ++mFrameCounter;

    if (gControllerManager && gControllers)
        if (EController* controller = EPlayerPorts::GetController(0))
            if (controller->GetPressed(kNoFocus) != 0)
                ButtonSequenceDetector::Get().OnPress(*controller);

    JotViewer* ui = gTheGameRegistry.GetUIRoot();
    if (gUIUpdateSwitch && ui) {
        JotControllerKeys::TranslateInput(*ui, frameTime);   // the controllers' keys, right before the movie's step
        UIHostSpan(true);
        ui->Update();
        UIHostSpan(false);
    }

    // The hold stops only the root machines. The game flow, the audio, the effects and the drawing
    // below go on, so the screen that set the hold stays visible.
    if (!sHoldRootMachines)
        RootStateMachineList::UpdateAll(frameTime);
    GameFlow::Get().Update(frameTime);

    if (!WasMoviePlaying() && gSoundController)
        gSoundController->Update();
    UISoundRegistry::Get()->UpdateVoices();

    // Comes before Render so that the shader passes and animated shaders are drawn with this
    // frame's clock values.
    UpdateEngineEffects(frameTime);
    Render();
    UpdateDebugExit(frameTime);
}

// In live mode a frame time of 0.02 at speed multiplier 3 gives 0.06 for both the step and the
// shader time; a pause or a pending pass gives 0 for both. In the menu only the shader time and
// parameters are replaced, and the step stays the frame time.
GameApplication::EffectsClock GameApplication::ChooseEffectsClock(f32 frameTime)
{
    EffectsClock clock{frameTime, frameTime, {0, 0, 0}};
    if (gWorldGlobals) {
        if (gWorldGlobals->GetMode() == kLiveModeWord)
            clock.step = (gWorldGlobals->IsPausedVirtual() || gWorldGlobals->IsPassPending())
                             ? 0.0f
                             : frameTime * gWorldGlobals->GetSpeedMultiplier();
        clock.shaderTime = clock.step;
        if (gTheGameRegistry.GetLotLevel()) {
            // The lot's lighting byte is the lot presentation's; without it the third parameter stays 0.
            clock.parameters[0] = u32(gWorldGlobals->GetGlobal(kShaderGlobalA));
            clock.parameters[1] = u32(gWorldGlobals->GetGlobal(kShaderGlobalB));
        }
    } else if (const MainMenuScene* scene = gMainMenuScene) {
        // The menu's day clock: hour and minute; the menu has no lot lighting, so the third value stays 0.
        clock.shaderTime = scene->GetLastDelta();
        clock.parameters[0] = u32(scene->GetWholeHour());
        clock.parameters[1] = u32(scene->GetMinute());
    }
    return clock;
}

void GameApplication::UpdateEngineEffects(f32 frameTime)
{
    const EffectsClock clock = ChooseEffectsClock(frameTime);
    EShaderPass::UpdateAll(clock.step);
    ERShader::UpdateAnimatedShaders(clock.parameters[0], clock.parameters[1], clock.parameters[2], clock.shaderTime);
}

// ---- Drawing -------------------------------------------------------------------------------------------

void GameApplication::DrawFrame(ERenderDevice* device)
{
    if (gRenderer && gRenderer->IsEnvironmentEnabled())
        RootStateMachineList::DrawAll(device);
    // Without this flag neither the overlay nor the UI is drawn. It is read again after the
    // overlay's Draw, so a change made there already applies to the UI.
    if (!gStateDrawTopmostFlag)
        return;
    GameFlow& flow = GameFlow::Get();
    if (flow.overlay)
        flow.overlay->Draw(device);
    if (gStateDrawTopmostFlag && gUIRenderSwitch)
        if (JotViewer* ui = gTheGameRegistry.GetUIRoot()) {
            UIHostSpan(true);
            ui->Render(device);
            UIHostSpan(false);
        }
}

void GameApplication::Render()
{
    if (!gRenderer)
        return;
    // The member is set only while the normal frame is drawn and is null again before the
    // screenshot tiles, which use a local device pointer instead.
    mDevice = gRenderer->GetDevice(0);
    DrawFrame(mDevice);
    RootStateMachineList::DrawTopmostAll(mDevice);
    GameFlow::Get().DrawCopyright(mDevice);
    gRenderer->ReleaseDevice(mDevice);
    mDevice = nullptr;
    if (mScreenshot)
        RenderScreenshot();
}

void GameApplication::WriteScreenshot(const char* fileName) { gRenderer->WriteScreenshot(fileName); }

// Each tile needs a begin and end of its own, so the frame the System has open is ended first. The
// last frame begun here is left open, because the System ends it after GameUpdate returns.
void GameApplication::RenderScreenshot()
{
    gRenderer->EndFrame();
    for (s32 y = 0; y < mScreenshotDown; ++y) {
        for (s32 x = 0; x < mScreenshotAcross; ++x) {
            // Set before the camera is built and applied, so that the camera takes up this tile's
            // part of the picture. The tile numbers count from 0.
            ECamera::SetScreenTile(true, mScreenshotAcross, mScreenshotDown, x, y);
            gRenderer->BeginFrame();
            ERenderDevice* device = gRenderer->GetDevice(0);
            ECamera camera;
            camera.Apply(device);
            DrawFrame(device);
            gRenderer->ReleaseDevice(device);
            gRenderer->EndFrame();
            // The name is made from the two tile numbers only.
            char name[kScreenshotNameBytes];
            // File names count from 1: two tiles across and one down give screenshot-x1y1.raw and
            // screenshot-x2y1.raw.
            std::snprintf(name, sizeof name, kScreenshotName, x + 1, y + 1);
            WriteScreenshot(name);
        }
    }
    // One tile of one by one is the whole screen, which puts the full view back for the
    // replacement frame. That frame draws the root machines only, without overlay or UI.
    ECamera::SetScreenTile(true, 1, 1, 0, 0);
    gRenderer->BeginFrame();
    ERenderDevice* device = gRenderer->GetDevice(0);
    ECamera camera;
    camera.Apply(device);
    RootStateMachineList::DrawAll(device);
    gRenderer->ReleaseDevice(device);
    ECamera::SetScreenTile(false, 1, 1, 0, 0);
    mScreenshot = false;
}

// ---- Debug exit ----------------------------------------------------------------------------------------

void GameApplication::ShutdownSystem()
{
    if (!gSystem)
        return;
    gSystem->Shutdown(0);
    gSystem->PostShutdown();
}

// The hold belongs to no single controller: passing the action from one to another keeps the time
// running as long as no frame finds it released everywhere. Without a controller manager the time
// and the latch stay as they are.
void GameApplication::UpdateDebugExit(f32 frameTime)
{
    if (!gControllerManager || !gControllers)
        return;
    bool held = false;
    for (s32 port = 0; port < kControllerPorts && !held; ++port) {
        EController* controller = EControllerManager::GetController(port);
        if (controller) {
            const u32 down = controller->GetDown(kNoFocus);
            held = controller->TestAction(kDebugExitAction, down, down, false);
        }
    }
    if (!held) {
        mDebugExitHold = 0.0f;
        mDebugExitFired = false;
        return;
    }
    // The limit must be passed, not just reached: with steps of 0.5 the sixth frame gives 3.0 and
    // does nothing, and the seventh gives 3.5 and fires.
    mDebugExitHold += frameTime;
    // Once per hold: the System is shut down when the hold passes the limit, and not again until release.
    if (mDebugExitHold > kDebugExitSeconds && !mDebugExitFired) {
        mDebugExitFired = true;
        ShutdownSystem();
    }
}
