// The camera director's core: capture and release of the camera, camera objects, flights, holds, the
// close-up and the per-frame update.
#include "camera/cameradirector.h"

#include "camera/cameradirectormove.h"
#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "threads/e_frameclock.h"

namespace {

CameraDirectorClock sClock;

constexpr f32 kDegrees = 57.295776f;
constexpr f32 kRadians = 1.0f / kDegrees;
constexpr f32 kNearAtMaxZoom = 0.6f, kNearAtMinZoom = 0.5f;

// Without an installed clock the frame clock's running time: a flight measured against a time that never
// moves would never end.
f32 Now() { return sClock.now ? sClock.now() : f32(EFrameClock::sTotalTime); }
f32 FrameDelta() { return sClock.frameDelta ? sClock.frameDelta() : EFrameClock::sFrameTime; }
bool Suspended() { return sClock.suspended && sClock.suspended(); }
f32 Speed() { return sClock.speed ? sClock.speed() : 1.0f; }

} // namespace

void SetCameraDirectorClock(const CameraDirectorClock& clock) { sClock = clock; }

CameraDirectorCore::CameraDirectorCore(s32 player) : player(player), effects(new EEffectGroup)
{
    EMatrix4::SetIdentity(startMatrix);
    Reset();
}

CameraDirectorCore::~CameraDirectorCore()
{
    camera = nullptr;
    delete effects;
    effects = nullptr;
    Reset();
}

void CameraDirectorCore::Reset()
{
    lock &= ~kLockBit;
    state = pendingState = 0;
    skipMode = 0;
    EMatrix4::SetIdentity(targetMatrix);
    camera = nullptr;
    capturedFov = startFov = targetFov = 0.0f;
    eventSource = nullptr;
    eventClock.Reset();
    letterbox = 1;
    moving = 0;
}

void CameraDirectorCore::SetCamera(LotCamera* newCamera, bool force)
{
    if ((newCamera && newCamera != camera) || force) {
        camera = newCamera;
        Begin();
    }
}

void CameraDirectorCore::CurrentFrame(EMatrix4& out) const
{
    EVector3 eye, focus, up;
    camera->GetFrame(&eye, &focus, &up);
    EMatrix4::SetLookAt(out, eye, focus, up);
}

void CameraDirectorCore::ApplyFrame(const EMatrix4& m)
{
    EVector3 eye, look, up;
    EMatrix4::GetLookAt(m, eye, look, up);
    camera->SetFrame(eye, look, up);
}

void CameraDirectorCore::Begin()
{
    if (camera) {
        CurrentFrame(startMatrix);
        camera->SetZoomTransition(0, 0);
        capturedFov = camera->GetFieldOfView() * kRadians;
        LotCameraTuning* tuning = camera->GetTuning();
        savedMinFov = tuning->minFieldOfView;
        savedMaxFov = tuning->maxFieldOfView;
        savedNearMax = tuning->nearPlaneMax;
        savedNearMin = tuning->nearPlaneMin;
        savedPitch = camera->GetTarget().pitch;
        pivotHeight = 0.5f;
        tuning->nearPlaneMax = kNearAtMaxZoom;
        tuning->nearPlaneMin = kNearAtMinZoom;
    }
    EMatrix4::SetIdentity(targetMatrix);
    eventClock.Reset();
    eventSource = nullptr;
    targetFov = 0.0f;
}

void CameraDirectorCore::Release()
{
    lock &= ~kLockBit;
    if (camera) {
        LotCameraTuning* tuning = camera->GetTuning();
        tuning->maxFieldOfView = savedMaxFov;
        tuning->minFieldOfView = savedMinFov;
        tuning->nearPlaneMax = savedNearMax;
        tuning->nearPlaneMin = savedNearMin;
        camera->SetAnimState(-1);
    }
    state = pendingState = 0;
    camera = nullptr;
    eventSource = nullptr;
    eventClock.Reset();
    capturedFov = startFov = targetFov = 0.0f;
    letterbox = 1;
    EMatrix4::SetIdentity(targetMatrix);
    moving = 0;
    if (sClock.setScreenParams)
        sClock.setScreenParams(0.0f, 0.0f, 0.0f, 0.0f);
    if (sClock.setLightParams)
        sClock.setLightParams(0.0f, 0.0f, 1.0f, 0.15f);
}

void CameraDirectorCore::SetFieldOfView(f32 radians)
{
    if (!camera)
        return;
    const f32 degrees = radians * kDegrees;
    LotCameraTuning* tuning = camera->GetTuning();
    if (tuning->maxFieldOfView < degrees)
        tuning->maxFieldOfView = degrees;
    if (tuning->minFieldOfView > degrees)
        tuning->minFieldOfView = degrees;
    camera->SetZoomFromFieldOfView(degrees);
}

void CameraDirectorCore::TargetFrom(const CameraObject* object)
{
    if (!object) {
        EMatrix4::SetIdentity(targetMatrix);
        targetFov = kNoObjectFov * kRadians;
        return;
    }
    targetMatrix = object->matrix;
    targetFov = object->fieldOfView != 0.0f ? object->fieldOfView : kDefaultObjectFov * kRadians;
}

void CameraDirectorCore::SetCameraObject(const CameraObject* object)
{
    if (Refused())
        return;
    TargetFrom(object);
    if (!object)
        return;
    eventSource = nullptr;
    state = 3;
}

void CameraDirectorCore::MoveToCameraObject(const CameraObject* object, bool byDuration, f32 value)
{
    if (Refused())
        return;
    TargetFrom(object);
    if (!object || !camera)
        return;
    StartMove(value, byDuration);
    eventSource = nullptr;
    state = 5;
}

void CameraDirectorCore::StartMove(f32 value, bool byDuration)
{
    CurrentFrame(startMatrix);
    startFov = camera->GetFieldOfView() * kRadians;
    moveDuration = CameraMoveDuration(startMatrix, targetMatrix, startFov, targetFov, value, byDuration);
    moveStart = Now();
    moving = 1;
}

bool CameraDirectorCore::StepMove()
{
    if (!moving || !camera)
        return false;
    // A move of no length arrives at once.
    const f32 t = moveDuration > 0.0f ? (Now() - moveStart) / moveDuration : 1.0f;
    EMatrix4 m;
    CameraMoveFrame(m, startMatrix, targetMatrix, pivotHeight, t);
    if (t >= 1.0f)
        moving = 0;
    ApplyFrame(m);
    SetFieldOfView(t >= 1.0f ? targetFov : startFov + (targetFov - startFov) * t);
    return moving != 0;
}

void CameraDirectorCore::HoldFor(f32 seconds)
{
    holdTime = seconds;
    state = 2;
}

void CameraDirectorCore::StartCloseUp()
{
    if (Refused() || !camera)
        return;
    LotCameraTuning* tuning = camera->GetTuning();
    savedMinZoom = tuning->minZoom;
    savedMaxZoom = tuning->maxZoom;
    tuning->minZoom = kCloseUpMinZoom;
    tuning->maxZoom = kCloseUpMaxZoom;
    camera->SetZoom(camera->GetTarget().zoom);
    LotCamera::Block target = camera->GetTarget();
    target.focus = EVector3{0.0f, 0.2f, 1.4f};
    camera->SetTargetBlock(target);
    ShowCloseUpEffect(effects);
    camera->SetZoomTransition(1, 0);
    state = 8;
}

bool CameraDirectorCore::Stop()
{
    if (Refused())
        return false;
    HideEndEffect(effects);
    if (camera && (savedMinZoom != 0.0f || savedMaxZoom != 0.0f)) {
        camera->GetTuning()->minZoom = savedMinZoom;
        camera->GetTuning()->maxZoom = savedMaxZoom;
    }
    savedMinZoom = savedMaxZoom = 0.0f;
    letterbox = 0;
    Release();
    return true;
}

void CameraDirectorCore::SetLetterbox(bool on)
{
    if ((lock & kLockBit) == 0)
        letterbox = on ? 1 : 0;
}

bool CameraDirectorCore::SkipRequested() const
{
    // The stick sample through the mask handle is not here yet: only skip mode 1 could answer true.
    return false;
}

void CameraDirectorCore::Update()
{
    switch (state) {
    case 1:
        if (pendingState != 0) {
            state = pendingState;
            pendingState = 0;
        }
        break;
    case 2:
        if (holdTime > 0.0f && !Suspended()) {
            holdTime -= FrameDelta();
            if (holdTime < 0.0f) {
                Release();
                state = 0;
            }
        }
        break;
    case 3:
        if (camera) {
            ApplyFrame(targetMatrix);
            SetFieldOfView(targetFov);
            state = 1;
        }
        break;
    case 4:
        if (!moving)
            Release();
        else
            StepMove();
        break;
    case 5:
        if (!moving)
            state = 1;
        else
            StepMove();
        break;
    default:
        break;
    }
    if (state != 0)
        eventClock.Step(FrameDelta(), Speed(), eventSource, player, effects);
}
