// The in-game mode's picture: the lot drawn once a player view (the whole screen for one player, two halves
// with a divider bar between them for two), the intermission's dimming and the scene's background colour.
#include "modes/ingamemode.h"

#include "camera/lotcamera.h"
#include "e_system.h"
#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "interactors/interactormanager.h"
#include "lot/lotlevel.h"
#include "modes/ingameshared.h"
#include "marker/beacon.h"
#include "math/e_vector.h"
#include "drawnballoons/drawnballoonlist.h"
#include "registry/gameregistry.h"
#include "scene/e_instance.h"
#include "camera/cameradirector.h"
#include "modes/gameflowshared.h"
#include "simulator/people/personkin.h"
#include "simulator/world/gameflowflags.h"

namespace {

constexpr f32 kScreenWidth = 640.0f;
constexpr f32 kScreenHeight = 480.0f;

void MakeViewCurrent(EViewCamera* view)
{
    ECamera::SetCurrent(view);
    EViewCamera::SetCurrentView(view);
}

// The view becomes the current one and hands its viewport, view and projection to the device that draws with
// it next (only current without a device).
void ApplyView(EViewCamera* view, ERenderDevice* device)
{
    if (device)
        view->Apply(device);
    else
        MakeViewCurrent(view);
}

f32 AspectRatio() { return gRenderer ? gRenderer->GetAspectRatio() : kScreenWidth / kScreenHeight; }

// The screen's height over its width (the lot camera's field of view is given across the height).
f32 HeightOverWidth()
{
    if (!gRenderer)
        return kScreenHeight / kScreenWidth;
    return gRenderer->GetInvWidth() / gRenderer->GetInvHeight();
}

void SetLotPerspective(LotCamera* camera, f32 aspect)
{
    EViewCamera* view = camera->GetView();
    view->SetPerspective(camera->GetFieldOfView() * HeightOverWidth(), aspect, camera->GetNearPlane(),
                         camera->GetFarPlane());
    view->SetFrustumMode(1);
    camera->PlaceView(view);
}

} // namespace

void InGameMode::Draw(ERenderDevice* device)
{
    if (exited || !initialised)
        return;
    DrawViews(device);
    if (intermission == 1) {
        DrawIntermission(device);
    } else if (!leaving) {
        LotLevel* level = CurrentLotLevel();
        if (level && level->GetLevel()) {
            const f32* first = level->GetSceneColour(0);
            const f32* second = level->GetSceneColour(1);
            f32 mix[3];
            for (s32 c = 0; c < 3; ++c)
                mix[c] = 0.9f * first[c] + 0.1f * second[c];
            GameRegistry::SetBackgroundColour(mix);
        }
    } else if (gRenderer) {
        gRenderer->Sync();
    }
}

void InGameMode::DrawIntermission(ERenderDevice* device)
{
    if (intermissionFade == 1 && !(Registry() && Registry()->Live().fadeOff)) {
        if (!device)
            return;
        const f32 corner0[2] = {0.0f, 0.0f};
        const f32 corner1[2] = {kScreenWidth, kScreenHeight};
        const f32 uv0[2] = {0.0f, 0.0f};
        const f32 uv1[2] = {1.0f, 1.0f};
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        device->DrawRect(corner0, corner1, uv0, uv1, black, 1.0f);
        return;
    }
    // The prompt blinks once a second. Its text ("start_storymode_house") is taken through the empty-string
    // look-up, so there is never anything to draw while it is visible.
    promptTimer += ESystem::sFrameTime;
    if (promptTimer > 1.0f) {
        promptTimer = 0.0f;
        promptVisible = !promptVisible;
    }
}

void InGameMode::QueueCursorAndMarker(s32 player, ERenderDevice* device)
{
    InteractorManager* tools = InteractorManager::Instance();
    tools->QueueCursorVisuals(player);
    // The live tools draw the marker with their cursor; under any other tool the registry draws it.
    const s32 kind = tools->GetActiveKind(player);
    if (Registry() && kind != kInteractorCursor && kind != kInteractorDirect)
        Registry()->DrawSelectionMarker(player, device);
}

void InGameMode::DrawViews(ERenderDevice* device)
{
    LotCamera* first = LotCamera::ForPlayer(0);
    s32 views = TwoPlayers() ? 2 : 1;
    if (first && first->fullScreen)
        views = 1;
    const bool single = views != 2;
    const bool split = !single;
    const s32 only = gGameFlow.singleViewPlayer;

    for (s32 i = 0; i < kPlayers; ++i) {
        if (split && only != -1 && only != i)
            continue;
        if (single && i > 0)
            break;
        if (split)
            if (Beacon* marker = Beacon::ForPlayer(i))
                marker->SetEmittersHidden(0);
        EInstance::SetActiveView(i);
        LotCamera* camera = hold ? nullptr : LotCamera::ForPlayer(i);
        if (camera) {
            MakeActive(i, camera);
            if (single || only != -1) {
                SetLotPerspective(camera, AspectRatio());
                const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                camera->GetView()->SetViewport(whole);
                ApplyView(camera->GetView(), device);
            } else {
                SetSplitView(device, camera->GetView(), i);
            }
            if (Registry())
                Registry()->Live().currentView = i;
            DrawnBalloonList* balloons = Registry() ? Registry()->GetBalloonList() : nullptr;
            if (LotLevel* level = CurrentLotLevel()) {
                // The cursor visuals: queued before the level's draw, whose order table draws them. The
                // character cursor draws the player's selection marker with them; under the other tools it is
                // drawn here.
                QueueCursorAndMarker(i, device);
                if (TwoPlayers() && first && first->fullScreen)
                    QueueCursorAndMarker(1, device);
                if (balloons)
                    balloons->Place();
                level->Draw(device);
            } else if (balloons) {
                balloons->Draw(device);
            }
            if (CameraDirector* director = Director(i))
                director->DrawLetterbox(device);
            camera->DrawDebugText(device);
            if (split)
                if (Beacon* marker = Beacon::ForPlayer(i))
                    marker->SetEmittersHidden(1);
            UpdateDirectorEffects(i, device);
        }
    }

    if (LotCamera* selected = Registry() ? static_cast<LotCamera*>(Registry()->GetCurrentCamera()) : nullptr) {
        selected->PlaceView(selected->GetView());
        MakeViewCurrent(selected->GetView());
    }
    if (split) {
        if (only == -1)
            DrawDivider(device);
        for (s32 i = 0; i < kPlayers; ++i)
            if (LotCamera* camera = LotCamera::ForPlayer(i))
                camera->PlaceView(camera->GetView());
    }
}

void InGameMode::SetSplitView(ERenderDevice* device, EViewCamera* view, s32 player)
{
    if (device)
        device->SetDepthState(1, device->GetDepthFunction(), 0);   // test and writes on
    LotCamera* camera = LotCamera::ForPlayer(player);
    if (!camera || !view)
        return;
    MakeActive(player, camera);
    SetLotPerspective(camera, AspectRatio() * 0.5f);
    const f32 left[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    const f32 right[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    const f32* rect = player == 0 ? left : right;
    view->SetViewport(rect);
    view->ECamera::SetViewport(rect);
    ApplyView(view, device);
}

void InGameMode::DrawDivider(ERenderDevice* device)
{
    LotCamera* camera = LotCamera::ForPlayer(0);
    if (!camera || !device)
        return;
    MakeActive(0, camera);
    EViewCamera* view = camera->GetView();
    view->SetOrthographic(0.0f, kScreenWidth, kScreenHeight, 0.0f, 1.0f, 1000.0f);
    view->SetLookAt(EVector3{0.0f, 0.0f, 35.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
    const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    view->SetViewport(whole);
    ApplyView(view, device);

    ERenderVertex strip[4] = {};
    const f32 corners[4][2] = {{kDividerLeft, 0.0f}, {kDividerRight, 0.0f}, {kDividerLeft, kScreenHeight},
                               {kDividerRight, kScreenHeight}};
    for (s32 v = 0; v < 4; ++v) {
        strip[v].position[0] = corners[v][0];
        strip[v].position[1] = corners[v][1];
        strip[v].position[2] = kDividerDepth;
        strip[v].position[3] = 1.0f;
        for (s32 c = 0; c < 4; ++c)
            strip[v].colour[c] = kDividerGrey;
    }
    device->DrawVertexStrip(strip, 4);
    SetSplitView(device, view, 0);
}

void InGameMode::UpdateDirectorEffects(s32 player, ERenderDevice* device)
{
    CameraDirector* director = Director(player);
    if (!director)
        return;
    director->GetEffects()->GetSecond()->Update(device, ESystem::sFrameTime);
    director->GetEffects()->GetFirst()->Update(device, ESystem::sFrameTime);
}
