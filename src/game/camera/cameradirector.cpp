// The camera director: capture and release of the camera, anchors, camera objects, camera animations and their
// mirroring, flights, holds, the close-up, the return to the player, the stick mask and the per-frame update.
#include "camera/cameradirector.h"

#include "anim/e_ranim.h"
#include "base/e_endian.h"
#include "camera/cameradirectormove.h"
#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "math/e_angles.h"
#include "resource/e_resourcesets.h"
#include "threads/e_frameclock.h"

namespace {

// One clock serves every director, and any of its hooks may be left null. The helpers below supply
// a default for a missing hook: not suspended, speed 1, in play.
CameraDirectorClock sClock;
// Head of the list chained through mNextLive. The constructor adds a director and the destructor
// takes it out, so LetGoOf can reach each one that exists.
CameraDirector*     sLiveDirectors = nullptr;

constexpr f32 kRadians = 1.0f / EMath::kDegreesPerRadian;
constexpr f32 kNearAtMaxZoom = 0.6f, kNearAtMinZoom = 0.5f;
constexpr u32 kSkeletonLayout = 2;
constexpr s32 kCameraBone = 0;
constexpr u8  kStopAtEnd = 2;   // a track that stops at its end stops every track with it
// In the anchor's space; StartCloseUp takes it through the anchor frame before the camera sees it.
const EVector3 kCloseUpFocus{0.0f, 0.2f, 1.4f};
const EVector3 kUnitScale{1.0f, 1.0f, 1.0f};

// Without an installed clock the frame clock's running time: a flight measured against a time that never
// moves would never end.
f32 Now() { return sClock.now ? sClock.now() : f32(EFrameClock::sTotalTime); }
f32 FrameDelta() { return sClock.frameDelta ? sClock.frameDelta() : EFrameClock::sFrameTime; }
bool Suspended() { return sClock.suspended && sClock.suspended(); }
f32 Speed() { return sClock.speed ? sClock.speed() : 1.0f; }
bool InPlay() { return !sClock.inPlay || sClock.inPlay(); }

s32 PoseStamp() { return s32(EFrameClock::sFrameCount); }

// A point (with TransformPoint) or a direction (with TransformDirection) taken into the anchor's space with
// `into`, its x negated, and brought back with `back`.
using VectorTransform = void (*)(EVector3&, const EVector3&, const EMatrix4&);
// `into` must be the inverse of `back`. With an unrotated anchor at x = 10, a point at x = 12 is 2
// in the anchor's space, becomes -2 and comes back as 8. A direction needs TransformDirection, or
// the anchor's translation would be added to it.
EVector3 Mirror(const EVector3& v, const EMatrix4& into, const EMatrix4& back, VectorTransform transform)
{
    EVector3 local, out;
    transform(local, v, into);
    local.x = -local.x;
    transform(out, local, back);
    return out;
}

} // namespace

void SetCameraDirectorClock(const CameraDirectorClock& clock) { sClock = clock; }

CameraDirector::CameraDirector(s32 player) : player(player), effects(new EEffectGroup)
{
    mNextLive = sLiveDirectors;
    sLiveDirectors = this;
    EMatrix4::SetIdentity(ownIdentity);
    EMatrix4::SetIdentity(startMatrix);
    animPlayer.forceReevaluation = 1;   // the pose is asked for against more than one root in a frame
    // The result is not needed here: if the skeleton is not resident yet, each animation request
    // and the close-up try again.
    SkeletonBound();
    Reset();
}

CameraDirector::~CameraDirector()
{
    // Dropped first, so nothing below can reach the camera. The stick mask can still be lifted,
    // because UnmaskStick goes by maskedPlayer and not by the camera's player.
    camera = nullptr;
    animPlayer.Clear();
    delete effects;
    effects = nullptr;
    Reset();
    for (CameraDirector** at = &sLiveDirectors; *at; at = &(*at)->mNextLive)
        if (*at == this) {
            *at = mNextLive;
            break;
        }
}

// To be called while the holder's matrices can still be read. Each anchor that points at one is
// copied into the director's own storage and the pointer moved to the copy, so the shot stays
// where the holder last stood instead of following freed memory.
void CameraDirector::LetGoOf(const void* holder)
{
    // A director without a holder stores null, so a null argument would match every such director.
    if (!holder)
        return;
    for (CameraDirector* director = sLiveDirectors; director; director = director->mNextLive) {
        if (director->anchorHolder != holder)
            continue;
        for (u32 i = 0; i < 2; ++i) {
            // ownIdentity is a member of the director and outlives the holder, so it needs no
            // copy.
            const EMatrix4* anchor = director->anchors[i];
            if (!anchor || anchor == &director->ownIdentity)
                continue;
            director->heldAnchors[i] = *anchor;
            director->anchors[i] = &director->heldAnchors[i];
        }
        // The anchors are the director's own now; a second call for the same holder finds nothing
        // to do.
        director->anchorHolder = nullptr;
    }
}

void CameraDirector::ClearAnchors()
{
    anchors[0] = anchors[1] = nullptr;
    anchorHolder = nullptr;
}

bool CameraDirector::SkeletonBound()
{
    if (animPlayer.GetCharacter())
        return true;
    // Only a resident skeleton is taken: asking the set for a missing one every request would queue loads.
    if (!gCharacterSet.IsInitialised() || !gCharacterSet.FindById(LotCamera::kCameraSkeleton))
        return false;
    return animPlayer.SetCharacter(LotCamera::kCameraSkeleton, kSkeletonLayout, 0);
}

// Clears the director's state without writing to the camera. The tuning values that Begin replaced
// are put back by Release or ComputeReturn, not here.
void CameraDirector::Reset()
{
    lock &= ~kLockBit;
    UnmaskStick();
    state = pendingState = 0;
    shot = 0;
    skipMode = 0;
    mirrored = 0;
    EMatrix4::SetIdentity(returnMatrices[0]);
    EMatrix4::SetIdentity(returnMatrices[1]);
    EMatrix4::SetIdentity(targetMatrix);
    camera = nullptr;
    capturedFov = startFov = targetFov = 0.0f;
    ClearAnchors();
    animationOption = 0;
    animationTime = 0.0f;
    eventSource = nullptr;
    eventClock.Reset();
    letterbox = 1;
    relative = 1;
    moving = 0;
    if (animPlayer.GetTrackCount() > 0)
        animPlayer.StopAllTracks();
    exclusive = 0;
}

// Taking the same camera again, or null, does nothing unless forced. A forced null drops the
// camera, and Begin then only clears the target, the anchors and the event state.
void CameraDirector::SetCamera(LotCamera* newCamera, bool force)
{
    if ((newCamera && newCamera != camera) || force) {
        camera = newCamera;
        Begin();
    }
}

void CameraDirector::CurrentFrame(EMatrix4& out) const
{
    EVector3 eye, focus, up;
    camera->GetFrame(&eye, &focus, &up);
    EMatrix4::SetLookAt(out, eye, focus, up);
}

void CameraDirector::ApplyFrame(const EMatrix4& m)
{
    EVector3 eye, look, up;
    EMatrix4::GetLookAt(m, eye, look, up);
    camera->SetFrame(eye, look, up);
}

// Records the frame, field of view and tuning limits that the release gives back later. It saves
// whatever the tuning holds at that moment, so a caller that has altered the limits must restore
// them first, as ComputeReturn does. It also wipes the target and the anchors, so those are set
// after it.
void CameraDirector::Begin()
{
    if (camera) {
        EVector3 eye;
        camera->GetFrame(&eye, &capturedFocus, &capturedUp);
        EMatrix4::SetLookAt(startMatrix, eye, capturedFocus, capturedUp);
        camera->SetZoomTransition(0, 0);
        // The camera and its tuning work in degrees, the director's own fields of view in radians.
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
    relative = 1;
    eventClock.Reset();
    eventSource = nullptr;
    targetFov = 0.0f;
    ClearAnchors();
    animationTime = 0.0f;
}

// Gives the tuning back and drops the camera, leaving state 0. Anything that still needs the
// camera, such as restoring the zoom limits in StopCommon, has to run before this.
void CameraDirector::Release()
{
    lock &= ~kLockBit;
    UnmaskStick();
    if (camera) {
        LotCameraTuning* tuning = camera->GetTuning();
        // SetFieldOfView may have widened these two limits during the shot, so both are written
        // back even if no shot set them directly.
        tuning->maxFieldOfView = savedMaxFov;
        tuning->minFieldOfView = savedMinFov;
        tuning->nearPlaneMax = savedNearMax;
        tuning->nearPlaneMin = savedNearMin;
        camera->SetAnimState(-1);
    }
    state = pendingState = 0;
    shot = 0;
    mirrored = 0;
    camera = nullptr;
    eventSource = nullptr;
    eventClock.Reset();
    capturedFov = startFov = targetFov = 0.0f;
    letterbox = 1;
    EMatrix4::SetIdentity(targetMatrix);
    ClearAnchors();
    moving = 0;
    if (sClock.setScreenParams)
        sClock.setScreenParams(0.0f, 0.0f, 0.0f, 0.0f);
    if (sClock.setLightParams)
        sClock.setLightParams(0.0f, 0.0f, 1.0f, 0.15f);
    // Forgotten only now, since UnmaskStick above needs it to find the controller.
    maskedPlayer = -1;
    exclusive = 0;
}

// ---- Stick mask ------------------------------------------------------------------------------------------

void CameraDirector::MaskLeftStick()
{
    // A nonzero handle means the mask is already up. Every shot request calls this, and a second
    // push would overwrite the handle needed to pop the first.
    if (stickMask != 0 || !camera || !EPlayerPorts::IsAssigned(camera->GetPlayer()))
        return;
    EController* controller = EPlayerPorts::GetController(camera->GetPlayer());
    if (!controller)
        return;
    stickMask = controller->PushFocus(kLeftStickBits, kStickMaskName, kStickMaskPriority);
    // Remembered separately because the camera can be dropped before the mask is lifted.
    maskedPlayer = camera->GetPlayer();
}

void CameraDirector::UnmaskStick()
{
    if (stickMask == 0)
        return;
    EController* controller = maskedPlayer >= 0 ? EPlayerPorts::GetController(maskedPlayer) : nullptr;
    if (!controller)
        return;
    controller->PopFocus(stickMask);
    stickMask = 0;
}

// True when either stick moved by at least the skip amount, but only while skipping is allowed and
// the director is not locked. Update sets skipMode to kSkipped on the first hit, so one push
// starts one return.
bool CameraDirector::SkipRequested() const
{
    if (skipMode != kSkipAllowed || (lock & kLockBit) != 0 || !camera)
        return false;
    const EController* controller = EPlayerPorts::GetController(camera->GetPlayer());
    if (!controller)
        return false;
    // Read through the mask's own layer, which sees the stick it hides from the layers below.
    const u32 handle = stickMask != 0 ? stickMask : kNoFocus;
    return controller->StickMoved(0, handle, kSkipStickMove) || controller->StickMoved(1, handle, kSkipStickMove);
}

// ---- Anchors and targets ------------------------------------------------------------------------------

void CameraDirector::SetTargets(const EMatrix4* object, const EMatrix4* matrix, const void* holder)
{
    if (Refused())
        return;
    if (object) {
        anchors[0] = object;
        anchors[1] = matrix ? matrix : &ownIdentity;
    } else if (!matrix) {
        ClearAnchors();
        return;
    } else {
        anchors[0] = &ownIdentity;
        anchors[1] = matrix;
    }
    anchorHolder = holder;
    relative = 1;
    // Drops the time left by an earlier PoseTarget, so an animation played next starts from 0.
    animationTime = 0.0f;
    eventSource = nullptr;
    MaskLeftStick();
}

// Multiplies the anchors in order, the first applied before the second. Missing anchors are passed
// over, so with none the result is the identity and shots are in world space.
void CameraDirector::AnchorFrame(EMatrix4& out) const
{
    EMatrix4::SetIdentity(out);
    for (const EMatrix4* anchor : anchors) {
        if (!anchor)
            continue;
        EMatrix4 product;
        EMatrix4::Multiply(product, out, *anchor);
        out = product;
    }
}

void CameraDirector::RebuildTargetFromAnchors()
{
    // The anchored frame is followed as it moves: identity x anchor 1 x anchor 2.
    AnchorFrame(targetMatrix);
}

// Needs the anchors set beforehand. The object's matrix is relative to them, and its field of view
// is in radians with 0 meaning unset, which takes the default given in degrees.
void CameraDirector::TargetFrom(const CameraObject* object)
{
    if (!object) {
        EMatrix4::SetIdentity(targetMatrix);
        targetFov = kNoObjectFov * kRadians;
        return;
    }
    EMatrix4 anchor;
    AnchorFrame(anchor);
    EMatrix4::Multiply(targetMatrix, object->matrix, anchor);
    targetFov = object->fieldOfView != 0.0f ? object->fieldOfView : kDefaultObjectFov * kRadians;
}

void CameraDirector::SetCameraObject(const CameraObject* object)
{
    if (Refused())
        return;
    // Keeps Update from replacing the object's frame with the bare anchor frame once the camera
    // has arrived.
    relative = 0;
    animationTime = 0.0f;
    TargetFrom(object);
    if (!object)
        return;
    eventSource = nullptr;
    // State 3 is a cut: the next Update puts the camera on the target and goes on to state 1.
    state = 3;
    shot = 1;
    MaskLeftStick();
}

void CameraDirector::MoveToCameraObject(const CameraObject* object, bool byDuration, f32 value)
{
    if (Refused())
        return;
    relative = 0;
    animationTime = 0.0f;
    TargetFrom(object);
    if (!object || !camera)
        return;
    // The target and its field of view must be in place first, as the move's duration is worked
    // out from both ends.
    StartMove(value, byDuration);
    eventSource = nullptr;
    state = 5;
    shot = 1;
    MaskLeftStick();
}

// ---- Camera animations --------------------------------------------------------------------------------

bool CameraDirector::StartPoseAnimation(u32 animation)
{
    animPlayer.StopAllTracks();
    eventSource = nullptr;
    // The player starts a track even for an animation that is not resident; without its animation the track
    // has no pose to give, and the request fails.
    const EAnimTrack* track = animPlayer.StartTrack(kStartMask, animation, -1, nullptr, -1.0f);
    if (track && track->anim)
        return true;
    animPlayer.StopAllTracks();
    return false;
}

// Poses the skeleton under `root` and reads the camera bone. The field of view comes from the
// bone's first scalar in radians; a missing or zero scalar gives the default. False when there are
// no bones, and then neither output is written.
bool CameraDirector::CameraFrameOfPose(const EMatrix4& root, EMatrix4& frame, f32* fov)
{
    animPlayer.EvaluatePose(root, PoseStamp());
    if (animPlayer.GetBoneCount() == 0)
        return false;
    animPlayer.GetBoneTransform(kCameraBone, frame);
    const EAnimSample* samples = animPlayer.GetSamples();
    const bool hasNode = samples && (samples[kCameraBone].flags & EAnimSample::kScalar0) != 0;
    const f32 nodeFov = hasNode ? samples[kCameraBone].scalars[0] : 0.0f;
    *fov = nodeFov != 0.0f ? nodeFov : kDefaultObjectFov * kRadians;
    return true;
}

// The animation's first pose as the target, anchored and mirrored onto the side of the anchor where the camera
// stands.
bool CameraDirector::PoseTarget(u32 animation)
{
    if (Refused() || !camera || !SkeletonBound() || !StartPoseAnimation(animation))
        return false;
    EMatrix4 identity, local;
    EMatrix4::SetIdentity(identity);
    f32 fov = 0.0f;
    if (!CameraFrameOfPose(identity, local, &fov))
        return false;
    EMatrix4 anchor, inverse;
    AnchorFrame(anchor);
    EMatrix4::SetIdentity(inverse);
    EMatrix4::InvertAffine(inverse, anchor);
    // Kept for ApplyAnimation, which mirrors every later frame about the anchor as it stood here,
    // even if the anchor moves afterwards.
    returnMatrices[0] = inverse;
    returnMatrices[1] = anchor;
    // Both positions in the anchor's space: the present eye and the pose's camera (the pose is already there).
    EVector3 eye, focus, up, eyeLocal;
    camera->GetFrame(&eye, &focus, &up);
    EMatrix4::TransformPoint(eyeLocal, eye, inverse);
    EVector3 poseEye, poseLook, poseUp;
    EMatrix4::GetLookAt(local, poseEye, poseLook, poseUp);
    mirrored = 0;
    // The sides are compared by the sign of x, with 0 counted as the negative side. An eye at x =
    // 2 and a pose at x = -1.5 differ, so the pose moves to x = 1.5; an eye at x = -2 would leave
    // it alone.
    if ((eyeLocal.x > 0.0f) != (poseEye.x > 0.0f)) {
        poseEye.x = -poseEye.x;
        poseLook.x = -poseLook.x;
        poseUp.x = -poseUp.x;
        EMatrix4::SetLookAt(local, poseEye, poseLook, poseUp);
        mirrored = 1;
    }
    EMatrix4::Multiply(targetMatrix, local, anchor);
    targetFov = fov;
    // PlayCameraAnimation picks this time up, so playback continues from the pose the camera was
    // brought to.
    animationTime = animPlayer.GetTrackTime(kAnimationTrack);
    return true;
}

bool CameraDirector::HoldAnimationPose(u32 animation)
{
    if (!PoseTarget(animation))
        return false;
    state = 3;
    shot = 1;
    // Update shows the pose once and then rebuilds the target from the anchors, which is the root
    // that playing the animation needs.
    relative = 1;
    MaskLeftStick();
    return true;
}

bool CameraDirector::MoveToAnimationPose(u32 animation, f32 speed, f32 duration)
{
    if (!PoseTarget(animation))
        return false;
    relative = 0;   // the flight ends on the pose as computed, not on the anchors alone
    // A positive duration wins over the speed; with 0 or less the speed decides how long the
    // flight takes.
    const bool byDuration = duration > 0.0f;
    StartMove(byDuration ? duration : speed, byDuration);
    state = 5;
    shot = 1;
    MaskLeftStick();
    return true;
}

// Plays from animationTime with targetMatrix as the root. The mirrored flag is left as PoseTarget
// set it, so an animation begun after a held or approached pose stays on the same side.
bool CameraDirector::PlayCameraAnimation(u32 animation, u32 option, bool releaseAfterwards)
{
    if (Refused() || !camera || !SkeletonBound())
        return false;
    if (!StartPoseAnimation(animation))
        return false;
    animPlayer.SetTrackTime(kAnimationTrack, false, animationTime);
    CurrentFrame(startMatrix);
    if (relative)
        RebuildTargetFromAnchors();
    animationOption = option;
    state = 6;
    // Taken up in state 1 once the animation has ended: 2 holds for holdTime and then releases the
    // camera, 1 keeps it where it is.
    pendingState = releaseAfterwards ? 2 : 1;
    eventClock.Reset();
    holdTime = kAfterAnimationHold;
    MaskLeftStick();
    return true;
}

bool CameraDirector::PlayCameraAnimationFor(const u8* reference, u32 option, bool releaseAfterwards)
{
    if (!reference || !PlayCameraAnimation(EBE::Read32(reference), option, releaseAfterwards))
        return false;
    const EAnimTrack* track = animPlayer.GetTrack(kAnimationTrack);
    // Must follow the start, because StartPoseAnimation clears the event source. The markers
    // belong to the animation, so Update drops them when the track finishes.
    SetEventSource(track && track->anim ? &track->anim->markers : nullptr);
    return true;
}

void CameraDirector::ApplyAnimation()
{
    if (!camera) {
        if (animPlayer.IsTrackActive(kAnimationTrack))
            animPlayer.StopAllTracks();
        return;
    }
    if (!animPlayer.IsTrackActive(kAnimationTrack))
        return;
    // Outside play the game's speed is ignored and the animation runs at normal rate.
    animPlayer.speed = InPlay() ? Speed() : 1.0f;
    animPlayer.Update(nullptr, nullptr, kUnitScale);
    EMatrix4 frame;
    f32 fov = 0.0f;
    if (!CameraFrameOfPose(targetMatrix, frame, &fov))
        return;
    EVector3 eye, look, up;
    EMatrix4::GetLookAt(frame, eye, look, up);
    if (mirrored) {
        eye = Mirror(eye, returnMatrices[0], returnMatrices[1], &EMatrix4::TransformPoint);
        look = Mirror(look, returnMatrices[0], returnMatrices[1], &EMatrix4::TransformPoint);
        // The up vector is a direction, so the anchor's position must not enter into it.
        up = Mirror(up, returnMatrices[0], returnMatrices[1], &EMatrix4::TransformDirection);
    }
    camera->SetFrame(eye, look, up);
    SetFieldOfView(fov);
}

// ---- Field of view and moves --------------------------------------------------------------------------

void CameraDirector::SetFieldOfView(f32 radians)
{
    if (!camera)
        return;
    const f32 degrees = radians * EMath::kDegreesPerRadian;
    LotCameraTuning* tuning = camera->GetTuning();
    if (tuning->maxFieldOfView < degrees)
        tuning->maxFieldOfView = degrees;
    if (tuning->minFieldOfView > degrees)
        tuning->minFieldOfView = degrees;
    camera->SetZoomFromFieldOfView(degrees);
}

// Needs a camera and a finished target. It overwrites startMatrix, which until then held the frame
// where the camera was taken over.
void CameraDirector::StartMove(f32 value, bool byDuration)
{
    CurrentFrame(startMatrix);
    startFov = camera->GetFieldOfView() * kRadians;
    moveDuration = CameraMoveDuration(startMatrix, targetMatrix, startFov, targetFov, value, byDuration);
    moveStart = Now();
    moving = 1;
}

// The field of view runs linearly: 0.5 s into a 2 s move t is 0.25, and from 1.0 to 0.6 radians
// that gives 0.9. At t of 1 or more the target value is used as it is, so a long frame cannot
// overshoot it. Returns true while the move goes on.
bool CameraDirector::StepMove()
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

void CameraDirector::HoldFor(f32 seconds)
{
    holdTime = seconds;
    state = 2;
}

void CameraDirector::StartCloseUp()
{
    if (Refused() || !camera || !SkeletonBound())
        return;
    LotCameraTuning* tuning = camera->GetTuning();
    // StopCommon reads a nonzero value in either of these as a sign that there are limits to
    // restore.
    savedMinZoom = tuning->minZoom;
    savedMaxZoom = tuning->maxZoom;
    tuning->minZoom = kCloseUpMinZoom;
    tuning->maxZoom = kCloseUpMaxZoom;
    camera->SetZoom(camera->GetTarget().zoom);
    EMatrix4 anchor;
    AnchorFrame(anchor);
    LotCamera::Block target = camera->GetTarget();
    EMatrix4::TransformPoint(target.focus, kCloseUpFocus, anchor);
    camera->SetTargetBlock(target);
    ShowCloseUpEffect(effects);
    camera->SetZoomTransition(1, 0);
    // Update has no case for this state, so the close-up stays until another request or a stop;
    // only the event clock keeps running.
    state = 8;
}

bool CameraDirector::StopCommon()
{
    HideEndEffect(effects);
    if (camera && (savedMinZoom != 0.0f || savedMaxZoom != 0.0f)) {
        camera->GetTuning()->minZoom = savedMinZoom;
        camera->GetTuning()->maxZoom = savedMaxZoom;
    }
    // Cleared so that a later stop does not write old limits into the camera's tuning again.
    savedMinZoom = savedMaxZoom = 0.0f;
    letterbox = 0;
    return true;
}

bool CameraDirector::Stop()
{
    if (Refused())
        return false;
    StopCommon();
    Release();
    return true;
}

bool CameraDirector::StopKeepingCloseUp()
{
    if (Refused() || !camera)
        return false;
    // Runs before the close-up effect is shown and before Release, which drops the camera these
    // lines still use.
    StopCommon();
    camera->SetZoom(camera->GetTarget().zoom);
    ShowCloseUpEffect(effects);
    camera->SetZoomTransition(1, 0);
    Release();
    state = 0;
    return true;
}

// ---- Return to the player -----------------------------------------------------------------------------

void CameraDirector::ComputeReturn()
{
    // a: where the camera is now.
    EVector3 eyeA, focusA, upA;
    camera->GetFrame(&eyeA, &focusA, &upA);
    const f32 fovA = camera->GetFieldOfView() * kRadians;
    state = 0;
    mirrored = 0;
    // Stand where the camera was taken over, give the tuning back and let the camera place itself.
    EVector3 takenEye, unusedLook, unusedUp;
    EMatrix4::GetLookAt(startMatrix, takenEye, unusedLook, unusedUp);
    // The eye comes from startMatrix, while the focus and up are the captured vectors themselves.
    camera->SetFrame(takenEye, capturedFocus, capturedUp);
    LotCameraTuning* tuning = camera->GetTuning();
    // These have to be back before Begin below, or it would save the shot's widened limits as the
    // camera's own.
    tuning->minFieldOfView = savedMinFov;
    tuning->maxFieldOfView = savedMaxFov;
    tuning->nearPlaneMax = savedNearMax;
    tuning->nearPlaneMin = savedNearMin;
    if (camera->GetBoundsCheckOff() == 0)
        camera->ResetView(LotCamera::kNoYaw);
    EVector3 eyeB, focusB, upB;
    camera->GetFrame(&eyeB, &focusB, &upB);
    // Pairs the present eye with the focus and up the camera chose for itself, so the flight ends
    // on the player's view seen from the side where the shot left the camera.
    camera->SetFrameDefaultZoom(eyeA, focusB, upB);
    camera->Update();
    // The released camera's frame becomes the start of the capture; the camera goes back to frame a.
    Begin();
    state = 7;
    shot = 0;
    camera->SetFrame(eyeA, focusA, upA);
    SetFieldOfView(fovA);
    camera->Update();
    // Begin has just recorded the released frame in startMatrix and cleared the target, so the
    // copy can only be made after it.
    targetMatrix = startMatrix;
    targetFov = capturedFov;
}

bool CameraDirector::ReturnToPlayer(bool byDuration, bool recompute, f32 value)
{
    if (!camera || (lock & kLockBit) != 0)
        return false;
    ComputeReturn();
    recomputeReturn = recompute ? 1 : 0;
    StartMove(value, byDuration);
    animationTime = 0.0f;
    MaskLeftStick();
    return true;
}

void CameraDirector::SetLetterbox(bool on)
{
    if ((lock & kLockBit) == 0)
        letterbox = on ? 1 : 0;
}

bool CameraDirector::IsExclusive() const { return exclusive == 1 && !(sClock.twoPlayer && sClock.twoPlayer()); }

// ---- The frame ----------------------------------------------------------------------------------------

void CameraDirector::Update()
{
    // State 7 is the return itself and cannot be skipped.
    if (IsBusy() && state != 7 && SkipRequested()) {
        skipMode = kSkipped;
        ReturnToPlayer(false, false, kSkipReturnSpeed);
    }
    switch (state) {
    case 1:
        if (animPlayer.IsTrackActive(kAnimationTrack))
            ApplyAnimation();
        // A following state left by PlayCameraAnimation is taken up once; with none the camera
        // rests here.
        if (pendingState != 0) {
            state = pendingState;
            pendingState = 0;
        }
        break;
    case 2:
        // The hold does not run down while the game is suspended.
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
            // A relative shot gives up the exact frame for the anchor frame once shown, ready as
            // the root of an animation.
            if (relative)
                RebuildTargetFromAnchors();
        }
        break;
    case 4:
        // StepMove clears `moving` on the step that arrives, so the final frame is shown and the
        // release follows on the next Update.
        if (!moving)
            Release();
        else
            StepMove();
        break;
    case 5:
        if (!moving) {
            state = 1;
            if (relative)
                RebuildTargetFromAnchors();
        } else {
            StepMove();
        }
        break;
    case 6: {
        ApplyAnimation();
        const EAnimTrack* track = animPlayer.GetTrack(kAnimationTrack);
        if (animPlayer.IsTrackFinished(kAnimationTrack)) {
            state = 1;
            // Tracks with another end mode stay active, and state 1 goes on applying their pose.
            if (track && track->playback.endMode == kStopAtEnd)
                animPlayer.StopAllTracks();
            eventSource = nullptr;
            animationTime = 0.0f;
        }
        break;
    }
    case 7:
        if (camera) {
            camera->SetAnimState(0);
            if (recomputeReturn)
                ComputeReturn();
        }
        if (!moving)
            Release();
        else
            StepMove();
        break;
    default:
        break;
    }
    // Tested after the switch, so a release in this same frame already stops the events.
    if (state != 0)
        eventClock.Step(FrameDelta(), Speed(), eventSource, player, effects);
}
