// What the players' camera directors reach through this registry: the clocks and renderer parameters they read
// and write, and the receivers of their camera animations' events (the sound controller, the registry's
// camera-event word, the loading screen and the frame-effect tuning loaders, for the partner's group too), and
// what a person's draw reads of the view being drawn (its lot camera, selection and director).
#include "registry/gameregistry.h"

#include "camera/cameradirector.h"
#include "camera/lotcamera.h"
#include "graphics/e_camera.h"
#include "kin/kindraw.h"
#include "graphics/e_renderer.h"
#include "loading/loadingscreen.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "tuning/frameeffectstuning.h"

namespace {

GameRegistry* sDirectorRegistry = nullptr;

constexpr s16 kNoOwner = 0;
constexpr s32 kBloomEvent = 13, kMotionBlurEvent = 14;

constexpr s32 kDirectorPlaysAnimation = 6, kDirectorCloseUp = 8;

// The view `view` as a person's draw sees it: the view camera's matrix, the player's lot camera, selected
// person and camera director.
bool KinDrawViewOf(s32 view, KinDrawView* out)
{
    if (!sDirectorRegistry)
        return false;
    if (const EViewCamera* camera = ECamera::GetCurrentView())
        out->camera = camera->GetCameraMatrix();
    if (const LotCamera* lot = LotCamera::ForPlayer(view)) {
        out->hasLotCamera = true;
        out->eye[0] = lot->GetEye().x;
        out->eye[1] = lot->GetEye().y;
        out->eye[2] = lot->GetEye().z;
        out->zoomFraction = lot->GetZoomFraction();
        out->fieldOfView = lot->GetFieldOfView();
    }
    out->selected = dynamic_cast<const Person*>(sDirectorRegistry->GetPlayerSelection(view));
    const CameraDirector* director = sDirectorRegistry->GetCameraDirector(view);
    out->scriptedCamera = director && director->state == kDirectorPlaysAnimation;
    for (s32 player = 0; player < 2; ++player) {
        const CameraDirector* d = sDirectorRegistry->GetCameraDirector(player);
        out->ringShown[player] = !d || d->state != kDirectorCloseUp;
    }
    return true;
}

bool DirectorSuspended() { return gWorldGlobals && gWorldGlobals->IsPaused() != 0; }
f32  DirectorSpeed() { return gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 1.0f; }
bool DirectorTwoPlayer() { return gGameFlowFlags.twoPlayer != 0; }

// The other player's effect group when the game is two-player and the selected person of `player` is paired
// with the other player's selected person (the person's partner query answers it).
EEffectGroup* PartnerEffects(s32 player)
{
    if (!sDirectorRegistry || !DirectorTwoPlayer() || (player != 0 && player != 1))
        return nullptr;
    const s32 other = 1 - player;
    Person* mine = PersonFacetOf(sDirectorRegistry->GetPlayerSelection(player));
    Person* theirs = PersonFacetOf(sDirectorRegistry->GetPlayerSelection(other));
    if (!mine || !theirs || mine->GetSocialPartner() != static_cast<PersonInterface*>(theirs))
        return nullptr;
    CameraDirector* director = sDirectorRegistry->GetCameraDirector(other);
    return director ? director->GetEffects() : nullptr;
}

void DirectorLightParams(f32 a, f32 b, f32 c, f32 d)
{
    if (gRenderer)
        gRenderer->SetLightParams(a, b, c, d);
}

void DirectorScreenParams(f32 a, f32 b, f32 c, f32 d)
{
    if (gRenderer)
        gRenderer->SetEnvironment(a, b, c, d);
}

void EventSound(u32 nameId)
{
    if (gSoundController)
        gSoundController->QueueSound(nameId, kNoOwner);
}

void EventClearWord()
{
    if (sDirectorRegistry)
        sDirectorRegistry->SetCameraEventWord(-1);
}

void EventLoadingScreen(s32 kind) { LoadingScreen::Request(kind); }

// The tuning tables live in the objects' quick data.
void EventFrameEffect(EEffectGroup* group, s32 type, const char* name)
{
    const FrameEffectsPreset preset{gObjectDatabase ? gObjectDatabase->GetObjectsData() : nullptr, name};
    if (type == kBloomEvent)
        FrameEffectsBloomDataElement::Load(preset, group);
    else if (type == kMotionBlurEvent)
        FrameEffectsMotionBlurDataElement::Load(preset, group);
    else
        FrameEffectsDepthOfFieldDataElement::Load(preset, group);
}

} // namespace

void GameRegistry::InstallCameraDirectorServices(bool on)
{
    if (!on) {
        if (sDirectorRegistry == this) {
            SetCameraDirectorClock({});
            SetCameraDirectorWorld({});
            KinDrawing::SetViewHook(nullptr);
            sDirectorRegistry = nullptr;
        }
        return;
    }
    sDirectorRegistry = this;
    CameraDirectorClock clock;
    clock.suspended = &DirectorSuspended;
    clock.speed = &DirectorSpeed;
    clock.setLightParams = &DirectorLightParams;
    clock.setScreenParams = &DirectorScreenParams;
    clock.twoPlayer = &DirectorTwoPlayer;
    SetCameraDirectorClock(clock);
    CameraDirectorWorld world;
    world.queueSound = &EventSound;
    world.clearRegistryWord = &EventClearWord;
    world.requestLoadingScreen = &EventLoadingScreen;
    world.loadFrameEffect = &EventFrameEffect;
    world.partnerGroup = &PartnerEffects;
    SetCameraDirectorWorld(world);
    KinDrawing::SetViewHook(&KinDrawViewOf);
}
