/*
 * Holds one player's view of the lot as an orbit (focus, distance, yaw, pitch) in two copies: the
 * wanted one, which follow, input and reset code write, and an eased one that chases it. A frame
 * picks an animation state, moves the wanted orbit, then sets projection, eases, turns the orbit
 * into an eye through the rig, and adds shake as the frame goes to the engine view. Screen tests
 * for the safe area use the view as last placed, so placement must precede them. While the
 * director holds the camera, follow and stick input are skipped and the stored eye is used
 * directly.
 */
#include "camera/lotcamera.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "camera/lotcameraworld.h"
#include "font/e_rfont.h"
#include "graphics/e_shapes.h"
#include "math/e_angles.h"
#include "math/e_geometry.h"
#include "math/e_random.h"
#include "threads/e_frameclock.h"

namespace {

// Replaces the tuned near plane during a zoom transition and when a followed person's bone is
// close ahead, so that nearby geometry is not cut away.
constexpr f32 kCloseNearPlane = 0.15f;
// Indexed by animation state, so the order must match the per-state arrays of the tuning. An id of
// 0 would mean the state has no animation.
constexpr u32 kStateAnimations[kCameraAnimStateCount] = {0x880340C4, 0xFF047052, 0x660D21E8, 0x110A117E,
                                                         0x6FFE7E2E, 0x6F8552F4, 0xAD04DB0A};

EVector3 Planar(const EVector3& v) { return {v.x, v.y, 0.0f}; }

f32 PlanarLengthSquared(const EVector3& v) { return v.x * v.x + v.y * v.y; }

f32 Clamp(f32 x, f32 lo, f32 hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The unclamped line from the camera's zoom range onto (a, b); a when the range is empty.
f32 ZoomLine(const LotCameraTuning& t, f32 zoom, f32 a, f32 b)
{
    const f32 range = t.maxZoom - t.minZoom;
    if (range == 0.0f)
        return a;
    return a + (zoom - t.minZoom) / range * (b - a);
}

// The nearest point of segment a-b to p, in the ground plane.
EVector3 NearestOnSegment(const EVector3& p, const EVector3& a, const EVector3& b)
{
    const f32 dx = b.x - a.x, dy = b.y - a.y;
    const f32 length2 = dx * dx + dy * dy;
    // A segment of zero length has no direction to project on; t stays 0 and its start point is
    // the answer.
    f32 t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = Clamp(t, 0.0f, 1.0f);
    return {a.x + t * dx, a.y + t * dy, 0.0f};
}

} // namespace

// The tuning belongs to ForPlayer's store and is only referenced here, while the rig is owned. The
// rig's initialiser reads mTuning, so mTuning must be declared before mRig in the class.
LotCamera::LotCamera(s32 player)
    : mTuning(&LotCameraTuning::ForPlayer(player))
    , mPlayer(player)
    , mRig(new CameraRig(mTuning))
{
    for (s32 s = 0; s < kCameraAnimStateCount; ++s)
        mStateAnimations[s] = kStateAnimations[s];
}

LotCamera::~LotCamera()
{
    delete mRig;
    mTrackAnimation = 0;
}

// The pointer is dereferenced unchecked, so the world must exist before the camera calls anything
// that goes through here.
LotCameraWorld& LotCamera::World() const { return *LotCameraWorld::Get(); }

void LotCamera::ResetControl()
{
    // Both modes are set so that a later return to the previous mode (mode 2 in SetControlMode)
    // also lands on the default.
    mControlMode = mPreviousControlMode = sDefaultControlMode;
    mTargetMode = 0;
    mTargetObjects[0] = mTargetObjects[1] = nullptr;
    mSnap = 0;
}

bool LotCamera::DirectorBusy() const
{
    // States 0 and 8 both leave the camera to the player. State 8 is told apart by
    // DirectorInCloseUp, which stops the follow but not the stick.
    const u32 state = World().DirectorState(mPlayer);
    return state != 0 && state != 8;
}

bool LotCamera::DirectorInCloseUp() const { return World().DirectorState(mPlayer) == 8; }

// ---- Per frame ------------------------------------------------------------------------------------------

void LotCamera::Update()
{
    mTuning->ResetCurrent();

    SetAnimState(IsToolBusy() ? 5 : 6);
    CameraPerson person;
    if (World().GetPerson(mPlayer, &person)) {
        // State 4 may outrank 5 and 6 by priority, so the request above could not displace it once
        // its reason is gone. Passing -1 clears it regardless of priority, and the next frame can
        // then take 5 or 6.
        if (person.attribute17 != 0 && person.hasInstance && person.instanceMode == 1)
            SetAnimState(4);
        else if (mAnimState == 4)
            SetAnimState(-1);
    }

    // The wanted orbit is left untouched here, so neither the cursor nor the stick can pull
    // against the director.
    if (DirectorBusy()) {
        UpdateView();
        return;
    }
    if (!DirectorInCloseUp()) {
        if (mControlMode == 1)
            DirectFollow();
        else if (mControlMode == 0)
            CursorFollow();
    }
    // The stick is ignored until SmoothingStep sees the zoom arrive and clears these flags;
    // otherwise input could move the zoom target during the transition.
    if (mZoomTransition[0] || mZoomTransition[1]) {
        mInputMoved = 0;
    } else {
        // Both calls are made before they are combined: joining the calls themselves with || would
        // skip the zoom in any frame that turned.
        const bool turned = TurnInput();
        const bool zoomed = ZoomInput();
        mInputMoved = turned || zoomed ? 1 : 0;
    }
    UpdateView();
}

// The projection is set before the view is placed, so GetNearPlane measures bones against the view
// matrix of the previous placement. The eye room and the footprint come last because they need the
// new mEye.
void LotCamera::UpdateView()
{
    const f32 full[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mView.SetViewport(full);
    s32 width = 0, height = 0;
    World().ScreenSize(&width, &height);
    // Scales the field of view by height over width: on a 640 by 480 screen the ratio is 0.75, so
    // 60 becomes 45. A width of zero falls back to 1 instead of dividing by it.
    const f32 ratio = width > 0 ? f32(height) / f32(width) : 1.0f;
    mView.SetPerspective(GetFieldOfView() * ratio, World().Aspect(), GetNearPlane(), GetFarPlane());
    PlaceView(&mView);
    FindEyeRoom();
    if (DirectorBusy())
        return;
    BuildFootprint();
}

void LotCamera::FindEyeRoom()
{
    f32 originX = 0.0f, originY = 0.0f;
    World().GridOrigin(&originX, &originY);
    // The lot's axes are swapped against the world's.
    const s32 tileX = s32(std::floor(mEye.y - originX + 0.5f));
    // Adding 0.5 before the floor rounds to the nearest tile: an offset of 2.6 gives floor(3.1) =
    // 3. Tiles below 1 count as outside, so RoomAt is not asked about them.
    const s32 tileY = s32(std::floor(mEye.x - originY + 0.5f));
    mEyeRoom = tileX < 1 || tileY < 1 ? kNoRoom : World().RoomAt(tileX, tileY);
    mEyeRoomFlagged = mEyeRoom != kNoRoom && World().RoomCutawayFlagged(mEyeRoom, mPlayer) ? 1 : 0;
}

void LotCamera::BuildFootprint()
{
    const CameraCursorTuning& c = CameraCursorTuning::Shared();
    // The unit direction on the ground from the focus toward the eye. With the eye straight above
    // the focus it is zero, and all four corners collapse onto the focus.
    const EVector3 d = NormalisedOrKept(Planar(Sub(mEye, mTarget.focus)));
    const f32 s = c.footprintScale;
    const EVector3 nearPoint = Add(mTarget.focus, Scale(d, c.footprintNearOffset * s));
    const EVector3 farPoint = Add(mTarget.focus, Scale(d, c.footprintFarOffset * s));
    // d turned a quarter clockwise. Half of each width goes to either side, and the corners are
    // stored in ring order so that they can be drawn as a closed loop.
    const EVector3 p{d.y, -d.x, 0.0f};
    mFootprint[0] = Add(nearPoint, Scale(p, c.footprintNearWidth * s / 2.0f));
    mFootprint[1] = Sub(nearPoint, Scale(p, c.footprintNearWidth * s / 2.0f));
    mFootprint[2] = Sub(farPoint, Scale(p, c.footprintFarWidth * s / 2.0f));
    mFootprint[3] = Add(farPoint, Scale(p, c.footprintFarWidth * s / 2.0f));
}

// ---- Zoom, angles and projection ------------------------------------------------------------------------

f32 LotCamera::GetZoomFraction() const
{
    // Works from the wanted zoom rather than the eased one, so the field of view and near plane
    // change at once while the eye is still on its way.
    const f32 range = mTuning->maxZoom - mTuning->minZoom;
    if (range == 0.0f)
        return 0.0f;
    return Clamp((mTarget.zoom - mTuning->minZoom) / range, 0.0f, 1.0f);
}

f32 LotCamera::GetFieldOfView() const
{
    const f32 f = GetZoomFraction();
    return mTuning->minFieldOfView * (1.0f - f) + mTuning->maxFieldOfView * f;
}

// The inverse of GetFieldOfView: with fields of 30 to 60 and zooms of 10 to 30, a field of 45
// gives 10 + 15/30 * 20 = 20. The zoom is not clamped and the pitch is not refreshed, so a field
// outside the range gives a zoom outside its range.
f32 LotCamera::SetZoomFromFieldOfView(f32 fieldOfView)
{
    const f32 range = mTuning->maxFieldOfView - mTuning->minFieldOfView;
    mTarget.zoom = range == 0.0f ? mTuning->minZoom
                                 : mTuning->minZoom + (fieldOfView - mTuning->minFieldOfView) / range *
                                                          (mTuning->maxZoom - mTuning->minZoom);
    return mTarget.zoom;
}

f32 LotCamera::GetNearPlane() const
{
    const f32 f = GetZoomFraction();
    f32 base = mTuning->nearPlaneMin;
    if (mZoomTransition[0] || mZoomTransition[1]) {
        base = kCloseNearPlane;
    } else {
        CameraPerson person;
        if (World().GetPerson(mPlayer, &person) && person.dataWord30 != 0 && World().InteractorIsDirect(mPlayer) &&
            person.hasInstance) {
            // Only the view-space z of each bone is computed, and negative z lies ahead of the
            // eye. With nearPlaneMin at 1, a bone 1.5 ahead has z = -1.5 and is closer than 2, so
            // the close plane is chosen. One such bone is enough.
            const EMatrix4& m = mView.GetViewMatrix();
            for (const EVector3* bone : {&person.bone2, &person.bone1}) {
                const f32 z = bone->x * m.m[2] + bone->y * m.m[6] + bone->z * m.m[10] + m.m[14];
                if (z < 0.0f && -z < 2.0f * mTuning->nearPlaneMin) {
                    base = kCloseNearPlane;
                    break;
                }
            }
        }
    }
    // The close plane replaces only the near end of the blend, so its effect fades as the camera
    // zooms out and is gone at fraction 1.
    return mTuning->nearPlaneMax * f + base * (1.0f - f);
}

f32 LotCamera::GetPitchForZoom(f32 zoom) const
{
    return ZoomLine(*mTuning, zoom, mTuning->pitchMin, mTuning->pitchMax);
}

f32 LotCamera::LerpByZoom() const
{
    return ZoomLine(*mTuning, mTarget.zoom, mTuning->cursorScaleMin, mTuning->cursorScaleMax);
}

// A positive delta brings the eye nearer. The pitch is recomputed from the clamped zoom every
// time, so a pitch set beforehand does not survive this call or SetZoom.
void LotCamera::ClampZoomDelta(f32 delta)
{
    mTarget.zoom = Clamp(mTarget.zoom - delta, mTuning->minZoom, mTuning->maxZoom);
    mTarget.pitch = GetPitchForZoom(mTarget.zoom);
}

void LotCamera::SetZoom(f32 zoom)
{
    mTarget.zoom = zoom;
    ClampZoomDelta(0.0f);
}

// Takes off or adds a single turn, so a step must not exceed 360 degrees. For example, 350 plus 20
// becomes 370 and then 10.
void LotCamera::AddYaw(f32 degrees)
{
    mTarget.yaw += degrees;
    if (mTarget.yaw > 360.0f)
        mTarget.yaw -= 360.0f;
    else if (mTarget.yaw < 0.0f)
        mTarget.yaw += 360.0f;
}

void LotCamera::ResetZoomTuning()
{
    // A default-constructed tuning supplies the values. They are written into the player's tuning,
    // not a copy, and must be in place before ResetView because SetZoom clamps to these limits.
    const LotCameraTuning defaults;
    mTuning->maxFieldOfView = defaults.maxFieldOfView;
    mTuning->minFieldOfView = defaults.minFieldOfView;
    mTuning->nearPlaneMin = defaults.nearPlaneMin;
    mTuning->nearPlaneMax = defaults.nearPlaneMax;
    mTuning->minZoom = defaults.minZoom;
    mTuning->maxZoom = defaults.maxZoom;
    ResetView(kNoYaw);
}

// ---- Control modes ---------------------------------------------------------------------------------------

void LotCamera::SetControlMode(s32 mode)
{
    if (DirectorBusy())
        return;
    // Mode 2 swaps the current and previous modes. From current 1 and previous 0 it leaves current
    // 0 and previous 1, which is why next is read before the previous mode is overwritten.
    const s32 next = mode == 2 ? mPreviousControlMode : mode;
    mPreviousControlMode = mControlMode;
    mControlMode = next;
}

// Unlike SetControlMode this leaves the previous mode alone, so a later mode 2 returns to the mode
// remembered before the event.
void LotCamera::ApplyControlMode(s32 event)
{
    switch (event) {
    case 0:
    case 3:
    case 4:
        mControlMode = World().InteractorIsDirect(mPlayer) ? 1 : 0;
        break;
    case 8:
        mControlMode = 0;
        break;
    default:
        break;
    }
}

// ---- Placement and frames -------------------------------------------------------------------------------

void LotCamera::SetTargetMode(s32 mode, CameraTargetObject* first, CameraTargetObject* second)
{
    // The objects are kept as plain pointers and read again at each placement in modes 1 to 3.
    // They must outlive the mode or be replaced; null is allowed and PlaceView supplies defaults.
    mTargetMode = mode;
    mTargetObjects[0] = first;
    mTargetObjects[1] = second;
}

// The eye and the look point shift by the same amount, so shake slides the view without turning
// it. The shaken position goes only to the view: storing it in mEye would feed it back into later
// offsets.
void LotCamera::PlaceEye(const EVector3& eye, const EVector3& look, EViewCamera* view)
{
    EVector3 shaken;
    ApplyAnimOffset(&shaken, eye);
    const EVector3 offset = Sub(shaken, eye);
    view->SetLookAt(shaken, Add(look, offset), mUp);
}

void LotCamera::PlaceView(EViewCamera* view)
{
    // The rig is bypassed and mEye is used as it stands. The eased orbit is kept equal to the
    // wanted one, so nothing is left to catch up on when control returns.
    if (DirectorBusy()) {
        mSmoothed = mTarget;
        EVector3 shaken;
        ApplyAnimOffset(&shaken, mEye);
        view->SetLookAt(shaken, mSmoothed.focus, mUp);
        return;
    }
    const LotCameraTuning& t = *mTuning;
    auto position = [](const CameraTargetObject* o) { return o ? o->GetPosition() : EVector3{0.0f, 0.0f, 0.0f}; };
    auto direction = [](const CameraTargetObject* o) { return o ? o->GetDirection() : EVector3{0.0f, 0.0f, 1.0f}; };
    switch (mTargetMode) {
    // Orbits the object: its position becomes the focus while distance and angles stay the
    // player's. There is no easing, so the view sticks to the object.
    case 1:
        mTarget.focus = position(mTargetObjects[0]);
        mSmoothed = mTarget;
        mRig->SetTargets(OrbitEye(t.orbitBaseStart, t.orbitBaseEnd, mSmoothed.focus, mSmoothed.zoom, mSmoothed.yaw,
                                  mSmoothed.pitch),
                         mSmoothed.focus, mUp);
        break;
    // Looks out from the object along its direction. The focus is one direction vector ahead of
    // the eye, and the orbit angles play no part.
    case 2: {
        const EVector3 a = position(mTargetObjects[0]);
        mTarget.focus = Add(a, direction(mTargetObjects[0]));
        mSmoothed = mTarget;
        mRig->SetTargets(a, mSmoothed.focus, mUp);
        break;
    }
    case 3: {
        const EVector3 eye = position(mTargetObjects[0]);
        mTarget.focus = position(mTargetObjects[1]);
        mSmoothed = mTarget;
        mRig->SetTargets(eye, mSmoothed.focus, mUp);
        break;
    }
    // Leaves the eye where the rig last had it and only re-aims at the wanted focus.
    case 4:
        mSmoothed = mTarget;
        mRig->SetTargets(mRig->GetEye(), mSmoothed.focus, mUp);
        mSnap = 1;
        break;
    default:
        if (!DirectorInCloseUp())
            mTarget.focus.z = t.focusHeight;
        // The one case that eases. Each placement in this mode advances the easing by a whole
        // frame time, so an extra placement within a frame moves the view further.
        SmoothingStep(EFrameClock::sFrameTime);
        mRig->SetTargets(OrbitEye(t.orbitBaseStart, t.orbitBaseEnd, mSmoothed.focus, mSmoothed.zoom, mSmoothed.yaw,
                                  mSmoothed.pitch),
                         mSmoothed.focus, mUp);
        break;
    }
    if (mSnap) {
        mSnap = 0;
        mRig->Snap();
    } else {
        mRig->Update();
    }
    mEye = mRig->GetEye();
    mUp = mRig->GetUp();
    // The look point is one unit ahead along the rig's direction. Because the rig keeps its old
    // direction when look and eye coincide, the view is not handed a look point equal to its eye.
    PlaceEye(mEye, Add(mEye, mRig->GetDirection()), view);
}

// A given yaw turns the view about the current focus; kNoYaw also restores the default focus, up
// vector and heading. The sentinel is compared exactly, so it must be passed unchanged.
void LotCamera::ResetView(f32 yaw)
{
    mSnap = 1;
    if (yaw != kNoYaw) {
        mTarget.yaw = yaw;
        mTarget.pitch = mTuning->currentPitchBase;
    } else {
        mTarget.focus = mTuning->orbitBaseEnd;
        mUp = mTuning->defaultUp;
        mTarget.pitch = mTuning->currentPitchBase;
        mTarget.yaw = mTuning->defaultYaw;
    }
    SetZoom(mTuning->currentZoom);
    // The next placement jumps the smoothed block onto the new targets.
    mSmoothingStarted = 0;
    // The cursor moves to the person's tile before the snap below, which may read the cursor to
    // decide how far to push the focus.
    if (World().HasInteractor(mPlayer)) {
        f32 x = 0.0f, y = 0.0f;
        if (World().PersonTile(mPlayer, &x, &y))
            World().SetCursor(mPlayer, x, y);
    }
    // SnapToTarget projects the person through mView, so the view has to be placed from the reset
    // values first.
    UpdateView();
    SnapToTarget();
}

// Brings the focus to the player's person or, with the bounds check off and the game in play, only
// pushes it by the amount the cursor or person lies outside the cursor box. Without a person or an
// interactor nothing changes.
void LotCamera::SnapToTarget()
{
    LotCameraWorld& world = World();
    CameraPerson person;
    if (!world.GetPerson(mPlayer, &person) || !world.HasInteractor(mPlayer))
        return;
    EVector3 p{person.bone2.x, person.bone2.y, 0.0f};
    // The bone is used only with an instance and when it lies at least about 0.71 from the world
    // origin (squared length 0.5); otherwise the tile position stands in.
    if (!person.hasInstance || PlanarLengthSquared(p) < 0.5f)
        p = {person.tileX, person.tileY, 0.0f};

    const CameraCursorTuning& cursor = CameraCursorTuning::Shared();
    s32 width = 0, height = 0;
    world.LotSize(&width, &height);
    if (mBoundsCheckOff == 0) {
        // One unit is kept free along each edge: on a lot 64 wide, x may run from 1 to 63. For a
        // person beyond that the focus stays put, and a direct follow falls back to the previous
        // mode.
        if (p.x < 1.0f || p.x > f32(width - 1) || p.y < 1.0f || p.y > f32(height - 1)) {
            if (mControlMode == 1)
                mControlMode = mPreviousControlMode;
            return;
        }
        if (IsOutsideSafeBox(p))
            mSnap = 1;
        mTarget.focus = {p.x, p.y, mTuning->focusHeight};
        UpdateView();
        return;
    }
    if (DirectorBusy() || !world.InPlay()) {
        mTarget.focus = p;
        UpdateView();
        return;
    }
    bool pushed = false;
    if (world.HasInteractor(mPlayer) && cursor.cursorMayLeaveBox == 1) {
        // Set as soon as the cursor is consulted, even if it turns out to lie inside the box, so
        // the person's push below does not run as well.
        pushed = true;
        EVector3 c = Planar(GetCursorPoint());
        EVector3 nearest;
        if (OutsideCursorBox(c, &nearest)) {
            // Moves the focus by a share of the overshoot: a cursor 3 units outside the box with a
            // snapPush of 0.5 shifts it by 1.5. The clamps that follow keep it on the lot.
            mTarget.focus = Add(mTarget.focus, Scale(Sub(c, nearest), cursor.snapPush));
            mTarget.focus.x = Clamp(mTarget.focus.x, 1.0f, f32(width - 1));
            mTarget.focus.y = Clamp(mTarget.focus.y, 1.0f, f32(height - 1));
        }
        mLastCursor = c;
    }
    if (!pushed && cursor.personPush) {
        EVector3 nearest;
        if (OutsideCursorBox(p, &nearest) && Length(Sub(p, nearest)) > 0.0f)
            mTarget.focus = Add(mTarget.focus, Scale(Sub(p, nearest), cursor.snapPush));
    }
    UpdateView();
}

// Returns the eye without shake and the wanted focus, not the eased one, so during easing the pair
// need not match what is on screen.
void LotCamera::GetFrame(EVector3* eye, EVector3* focus, EVector3* up) const
{
    *eye = mEye;
    *focus = mTarget.focus;
    *up = mUp;
}

// Turns a free frame back into an orbit, the reverse of OrbitEye, so that later input continues
// from it. Outside the director's states PlaceView then recomputes the eye, and in the default
// target mode it also resets the focus height.
void LotCamera::SetFrame(const EVector3& eye, const EVector3& look, const EVector3& up)
{
    mEye = eye;
    const EVector3 v = Sub(look, eye);
    // A frame whose look equals its eye has no heading: the angles stay as they were.
    if (Length(v) > 0.0f) {
        mTarget.pitch = ElevationOf(v) * EMath::kDegreesPerRadian;
        // Yaw is measured from the heading of the orbit base. Both headings lie in 0..2 pi, so one
        // added turn is enough: a view at 30 degrees against a base at 90 gives -60, stored as
        // 300.
        f32 yaw = HeadingOf(v) - HeadingOf(Sub(mTuning->orbitBaseEnd, mTuning->orbitBaseStart));
        if (yaw < 0.0f)
            yaw += 2.0f * std::numbers::pi_v<f32>;
        mTarget.yaw = yaw * EMath::kDegreesPerRadian;
    }
    mTarget.zoom = Length(v);
    mTarget.focus = look;
    mUp = up;
    // Without this copy the view would ease across from the old orbit instead of starting at the
    // given frame.
    mSmoothed = mTarget;
    PlaceView(&mView);
}

void LotCamera::SetFrameAndSnap(const EVector3& eye, const EVector3& look, const EVector3& up)
{
    // Must be set before SetFrame, because the placement inside it consumes the flag.
    mSnap = 1;
    SetFrame(eye, look, up);
}

// Takes only the heading and focus from the frame. Distance and pitch come from the tuning, so the
// eye that results generally differs from the one passed in.
void LotCamera::SetFrameDefaultZoom(const EVector3& eye, const EVector3& look, const EVector3& up)
{
    mEye = eye;
    const EVector3 v = Sub(look, eye);
    if (Length(v) > 0.0f) {
        f32 yaw = HeadingOf(v) - HeadingOf(Sub(mTuning->orbitBaseEnd, mTuning->orbitBaseStart));
        if (yaw < 0.0f)
            yaw += 2.0f * std::numbers::pi_v<f32>;
        mTarget.yaw = yaw * EMath::kDegreesPerRadian;
    }
    mTarget.pitch = mTuning->pitchMin;
    mTarget.zoom = mTuning->currentZoom;
    mTarget.focus = look;
    mUp = up;
    mSmoothed = mTarget;
    PlaceView(&mView);
}

// Keeps the distance and angles and carries the whole orbit to the new point. SetFrame then
// derives the same orbit back from the eye computed here.
void LotCamera::LookAtPoint(const EVector3& point)
{
    mTarget.focus = point;
    const EVector3 eye = OrbitEye(mTuning->orbitBaseStart, mTuning->orbitBaseEnd, mTarget.focus, mTarget.zoom,
                                  mTarget.yaw, mTarget.pitch);
    SetFrameAndSnap(eye, point, mUp);
}

// Returns one bit per crossed edge: 1 left, 2 right, 4 top, 8 bottom. A point past the left and
// top gives 5, and 0 means inside, with the edges themselves counted as inside.
u32 LotCamera::IsOutsideSafeBox(const EVector3& point) const
{
    const f32 p[3] = {point.x, point.y, point.z};
    f32 s[3] = {0.0f, 0.0f, 0.0f};
    // A point behind the eye is outside every edge.
    if (!mView.ProjectToScreen(p, s))
        return 0xF;
    u32 code = 0;
    if (s[0] < mTuning->safeLeft)
        code |= 1;
    if (s[0] > mTuning->safeRight)
        code |= 2;
    if (s[1] < mTuning->safeTop)
        code |= 4;
    if (s[1] > mTuning->safeBottom)
        code |= 8;
    return code;
}

// Expects four corners in ring order, since OutsideCursorBox joins neighbours as edges. Either
// winding works.
void LotCamera::SetCursorBox(const EVector3* corners)
{
    for (s32 i = 0; i < 4; ++i)
        mCursorBox[i] = corners[i];
}

void LotCamera::UpdateCursorBox(EVector3* point)
{
    // The vertical margin is written into the shared cursor tuning, so its value there is that of
    // the camera that updated last.
    CameraCursorTuning& cursor = CameraCursorTuning::Shared();
    const f32 f = ZoomLine(*mTuning, mTarget.zoom, 0.0f, 1.0f);
    cursor.boxVerticalMargin = cursor.verticalMarginMin + (cursor.verticalMarginMax - cursor.verticalMarginMin) * f;
    // The screen rectangle below the vertical margin, inside the horizontal margin at both sides and below.
    const f32 width = 1.0f - 2.0f * cursor.boxHorizontalMargin;
    // Top edge, its width, bottom edge, its width: a horizontal margin of 0.1 gives a width of 0.8
    // and a bottom at 0.9.
    const f32 trapezoid[4] = {cursor.boxVerticalMargin, width, 1.0f - cursor.boxHorizontalMargin, width};
    f32 quad[12];
    mView.GetGroundQuad(trapezoid, quad, 0.0f);
    for (s32 i = 0; i < 4; ++i)
        mCursorBox[i] = {quad[3 * i], quad[3 * i + 1], quad[3 * i + 2]};
    // When both far corners come back below the ground they are used as directions, not points.
    // Each is flattened and laid off from the near corner on its side (0 from 3, 1 from 2). With
    // depths of 10 to 30 and f at 0.5, it is scaled by 20.
    if (mCursorBox[0].z < 0.0f && mCursorBox[1].z < 0.0f) {
        mCursorBox[0].z = mCursorBox[1].z = 0.0f;
        const f32 d = cursor.farEdgeDepthMin + (cursor.farEdgeDepthMax - cursor.farEdgeDepthMin) * f;
        mCursorBox[0] = Add(mCursorBox[3], Scale(mCursorBox[0], d));
        mCursorBox[1] = Add(mCursorBox[2], Scale(mCursorBox[1], d));
    }
    if (point && cursor.cursorMayLeaveBox == 0) {
        EVector3 nearest;
        if (OutsideCursorBox(*point, &nearest)) {
            point->x = nearest.x;
            point->y = nearest.y;
        }
    }
}

// Fills nearest in every case, with z 0: the point itself when inside, otherwise the closest point
// on the outline. Callers can therefore subtract it without checking first.
bool LotCamera::OutsideCursorBox(const EVector3& point, EVector3* nearest) const
{
    // A box never built (every corner the same) holds every point.
    f32 area = 0.0f;
    for (s32 i = 0; i < 4; ++i) {
        const EVector3& a = mCursorBox[i];
        const EVector3& b = mCursorBox[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0.0f) {
        *nearest = Planar(point);
        return false;
    }
    // The sign of the summed area gives the winding, and multiplying by it makes the inside test
    // work for both. The test holds for a convex box only.
    const f32 sign = area > 0.0f ? 1.0f : -1.0f;
    bool inside = true;
    for (s32 i = 0; i < 4 && inside; ++i) {
        const EVector3& a = mCursorBox[i];
        const EVector3& b = mCursorBox[(i + 1) % 4];
        // Negative when the point is right of the edge. For a counter-clockwise edge from (0,0) to
        // (1,0) and the point (0.5,-1) it is -1, so the point is outside. A point on the edge
        // gives 0 and counts as inside.
        const f32 cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        if (cross * sign < 0.0f)
            inside = false;
    }
    if (inside) {
        *nearest = Planar(point);
        return false;
    }
    // -1 marks that no edge has been measured yet, as squared distances cannot be negative. On a
    // tie the earlier edge wins.
    f32 best = -1.0f;
    for (s32 i = 0; i < 4; ++i) {
        const EVector3 n = NearestOnSegment(point, mCursorBox[i], mCursorBox[(i + 1) % 4]);
        const f32 d2 = PlanarLengthSquared(Sub(point, n));
        if (best < 0.0f || d2 < best) {
            best = d2;
            *nearest = n;
        }
    }
    return true;
}

EVector3 LotCamera::GetCursorPoint() const
{
    f32 x = 0.0f, y = 0.0f;
    if (!World().HasInteractor(mPlayer) || !World().GetCursor(mPlayer, &x, &y))
        x = y = 0.0f;
    return {x, y, mTuning->focusHeight};
}

void LotCamera::RefreshSplitView()
{
    if (!World().SecondPlayerActive())
        return;
    PlaceView(&mView);
    const f32 full[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mView.SetViewport(full);
}

// ---- Follow, input and smoothing ------------------------------------------------------------------------

void LotCamera::CursorFollow()
{
    // The box acts as a dead zone: the focus rests while the cursor is inside and otherwise moves
    // by a share of the overshoot. That share applies per call, not per second.
    if (!World().HasInteractor(mPlayer))
        return;
    const EVector3 c = Planar(GetCursorPoint());
    EVector3 nearest;
    if (OutsideCursorBox(c, &nearest) && Length(Sub(c, nearest)) > 0.0f)
        mTarget.focus = Add(mTarget.focus, Scale(Sub(c, nearest), CameraCursorTuning::Shared().cursorPush));
    mLastCursor = c;
}

// With smoothing on, this only sets the wanted focus and yaw and leaves the motion to
// SmoothingStep. With it off, it moves the focus in direct steps or swings the orbit around the
// cursor.
void LotCamera::DirectFollow()
{
    LotCameraWorld& world = World();
    CameraPerson person;
    if (!world.GetPerson(mPlayer, &person) || !world.HasInteractor(mPlayer))
        return;
    const LotCameraTuning& t = *mTuning;
    const EVector3 cursor = GetCursorPoint();
    if (t.smoothingEnabled) {
        if (DirectorInCloseUp())
            return;
        EVector3 target = Planar(cursor);
        if (person.hasInstance)
            target = Planar(person.bone2);
        // Compared with a squared distance, so a value of 0.25 means half a unit. It applies only
        // while the focus is nearly at rest: once moving, the camera keeps following until its
        // speed drops below 0.1.
        const f32 deadZone = RemapClamped(t.deadZoneMin, t.deadZoneMax, t.minZoom, t.maxZoom, mTarget.zoom);
        if (mFocusSpeed < 0.1f && PlanarLengthSquared(Sub(target, mTarget.focus)) < deadZone)
            return;
        mTarget.focus.x = target.x;
        mTarget.focus.y = target.y;
        // The camera turns to face its travel only while the player is not turning it. TurnInput
        // runs after this in a frame, so the flag is the one from the previous frame.
        if (mNoTurnInput) {
            // Adding 315 is the same as taking off 45 degrees around the circle: a heading of 90
            // gives 405 and then 45.
            f32 yaw = HeadingOf(Sub(mTarget.focus, mEye)) * EMath::kDegreesPerRadian + 315.0f;
            if (yaw > 360.0f)
                yaw -= 360.0f;
            mTarget.yaw = yaw;
        }
        return;
    }
    const EVector3 d = Planar(Sub(cursor, mTarget.focus));
    const f32 d2 = PlanarLengthSquared(d);
    if (d2 == 0.0f)
        return;
    // Beyond about 0.71 units the focus closes 30 percent of the gap per call, with no change of
    // yaw.
    if (d2 > 0.5f) {
        mTarget.focus.x += 0.3f * d.x;
        mTarget.focus.y += 0.3f * d.y;
        mTarget.focus.z = 0.0f;
        return;
    }
    // Close by, the camera swings around the cursor.
    const EVector3 e = Planar(Sub(mEye, mTarget.focus));
    const EVector3 p = NormalisedOrKept(EVector3{e.y, -e.x, 0.0f});
    // The cursor's sideways part, scaled by the distance, shifts the line through the eye. Where
    // that line cuts a circle of radius zoom around the cursor are candidate eye positions at the
    // orbit distance; with no cut, the orbit stays as it is.
    const f32 s = (p.x * d.x + p.y * d.y) * mTarget.zoom / 5.0f;
    const EVector3 lineStart = Sub(Planar(mEye), Scale(p, s));
    const EVector3 lineEnd = Add(lineStart, e);
    const f32 p0[2] = {lineStart.x, lineStart.y}, p1[2] = {lineEnd.x, lineEnd.y};
    const f32 centre[2] = {cursor.x, cursor.y};
    f32 q1[2], q2[2];
    if (CircleLineIntersect(p0, p1, centre, q1, q2, mTarget.zoom) == 0)
        return;
    const EVector3 i1{q1[0], q1[1], 0.0f}, i2{q2[0], q2[1], 0.0f};
    const EVector3 chosen =
        PlanarLengthSquared(Sub(i2, lineEnd)) <= PlanarLengthSquared(Sub(i1, lineStart)) ? i2 : i1;
    mTarget.focus = cursor;
    // The heading runs from the chosen eye position to the cursor. fmod brings the sum back within
    // a turn: 100 + 315 = 415 becomes 55.
    mTarget.yaw = std::fmod(HeadingOf(Sub(cursor, chosen)) * EMath::kDegreesPerRadian + 315.0f, 360.0f);
}

bool LotCamera::TurnInput()
{
    LotCameraWorld& world = World();
    const LotCameraTuning& t = *mTuning;
    const f32 s = world.RightStickX(mPlayer, mInputFocus);
    // Squares the stick while keeping its sign, for finer control near the centre: 0.5 gives 0.25
    // and -0.5 gives -0.25. The threshold is squared to match, so it is tuned in plain stick
    // units.
    const f32 q = s * std::fabs(s);
    f32 rate = std::fabs(q) > t.fastYawThreshold * t.fastYawThreshold ? t.fastYawRate : t.slowYawRate;
    if (world.InvertTurn(mPlayer, world.InteractorIsDirectOrSocial(mPlayer)))
        rate = -rate;
    const f32 delta = q * EFrameClock::sFrameTime * rate;
    if (delta == 0.0f) {
        mNoTurnInput = 1;
        return false;
    }
    mNoTurnInput = 0;
    AddYaw(delta);
    const EVector3 cursor = GetCursorPoint();
    // Turning can swing the cursor out of view, so the focus is drawn toward it by 1 percent of
    // the gap per degree turned. The pull is dropped once the gap reaches 1.5 times the eye's
    // height.
    if (IsOutsideSafeBox(cursor) && !DirectorInCloseUp()) {
        const EVector3 v = Sub(mTarget.focus, cursor);
        if (Length(v) / mEye.z < 1.5f)
            mTarget.focus = Sub(mTarget.focus, Scale(v, std::fabs(delta) * 0.01f));
    }
    return true;
}

bool LotCamera::ZoomInput()
{
    const f32 z = World().RightStickY(mPlayer, mInputFocus) * mTuning->zoomStickScale;
    if (z == 0.0f)
        return false;
    ClampZoomDelta(z);
    const EVector3 cursor = GetCursorPoint();
    // Zooming in narrows what is visible, so only then is the focus pulled toward a cursor off the
    // safe area: z of 0.5 closes 5 percent of the gap.
    if (IsOutsideSafeBox(cursor) && !DirectorInCloseUp() && z > 0.0f) {
        const EVector3 v = Sub(mTarget.focus, cursor);
        if (Length(v) / mEye.z < 1.5f)
            mTarget.focus = Sub(mTarget.focus, Scale(v, std::fabs(z) * 0.1f));
    }
    return true;
}

void LotCamera::SmoothingStep(f32 dt)
{
    // The first step has no earlier orbit to ease from, so it jumps. ResetView clears the flag to
    // get the same jump.
    if (!mSmoothingStarted) {
        mSmoothed = mTarget;
        mFocusSpeed = 0.0f;
        mSmoothingStarted = 1;
        return;
    }
    const LotCameraTuning& t = *mTuning;
    const EVector3 before = mSmoothed.focus;
    if (t.smoothingEnabled) {
        const f32 zoom = mTarget.zoom;
        ApproachVector(mSmoothed.focus, mTarget.focus,
                       RemapClamped(t.focusRateMin, t.focusRateMax, t.minZoom, t.maxZoom, zoom), dt);
        ApproachScalar(mSmoothed.zoom, mTarget.zoom,
                       RemapClamped(t.zoomRateMin, t.zoomRateMax, t.minZoom, t.maxZoom, zoom), dt);
        const f32 angleRate = RemapClamped(t.angleRateMin, t.angleRateMax, t.minZoom, t.maxZoom, zoom);
        // Shifts the eased angle by a turn so that it takes the short way. From 350 to a target of
        // 10 it becomes -10 and covers 20 degrees instead of 340; a result still below zero is
        // wrapped back afterwards.
        for (auto [smoothed, target] : {std::pair{&mSmoothed.yaw, mTarget.yaw}, std::pair{&mSmoothed.pitch, mTarget.pitch}}) {
            if (*smoothed - target > 180.0f)
                *smoothed -= 360.0f;
            else if (target - *smoothed > 180.0f)
                *smoothed += 360.0f;
            ApproachScalar(*smoothed, target, angleRate, dt);
            if (*smoothed > 360.0f)
                *smoothed -= 360.0f;
            else if (*smoothed < 0.0f)
                *smoothed += 360.0f;
        }
    } else {
        mSmoothed = mTarget;
    }
    // Ends the zoom transition once the eased zoom arrives, which lets stick input through again
    // and starts the effect's fade-out.
    if ((mZoomTransition[0] || mZoomTransition[1]) && std::fabs(mSmoothed.zoom - mTarget.zoom) < 0.0001f) {
        mZoomTransition[0] = mZoomTransition[1] = 0;
        World().FadeOutCloseUpEffect(mPlayer);
    }
    const EVector3 moved = Planar(Sub(mSmoothed.focus, before));
    // The ground speed of the eased focus, read by DirectFollow's dead zone in the next frame. A
    // zero time step reports rest instead of dividing by it.
    mFocusSpeed = dt > 0.0f ? Length(moved) / dt : 0.0f;
}

// ---- Animation states and shake --------------------------------------------------------------------------

bool LotCamera::IsToolBusy() const { return World().HasInteractor(mPlayer) && World().InteractorBusy(mPlayer); }

// The state must be a valid index. Asking again for the animation already recorded does nothing,
// so callers may repeat the request each frame.
void LotCamera::StartStateAnimation(s32 state)
{
    const u32 id = mStateAnimations[state];
    if (!mTuning->playAnimation[state] || id == 0 || mTrackAnimation == id)
        return;
    // Every track stops; the state's animation starts on track 1.
    mTrackAnimation = id;
}

void LotCamera::SetAnimState(s32 state)
{
    if (state == mAnimState)
        return;
    // An invalid state or a world-wide block clears the state without looking at priorities, which
    // is how Update drops state 4.
    if (state < 0 || state >= kCameraAnimStateCount || World().AnimationStatesBlocked()) {
        mAnimState = -1;
        return;
    }
    // Only a lower priority is refused; a state of equal priority replaces the current one.
    if (mAnimState >= 0 && mTuning->statePriority[state] < mTuning->statePriority[mAnimState])
        return;
    mAnimState = state;
    StartStateAnimation(state);
}

// With length and direction at zero, the shake rests for a full period before ApplyAnimOffset
// picks its first random point.
void LotCamera::ClearShake()
{
    mShakeBase = mShakeDirection = mShakeSegment = {0.0f, 0.0f, 0.0f};
    mShakeElapsed = mShakeLength = 0.0f;
}

void LotCamera::ApplyAnimOffset(EVector3* out, const EVector3& eye)
{
    const LotCameraTuning& t = *mTuning;
    // The first trigger set, in index order, takes over directly, bypassing the priorities and the
    // block that SetAnimState applies.
    for (s32 s = 0; s < kCameraAnimStateCount; ++s) {
        if (t.stateTrigger[s]) {
            mAnimState = s;
            StartStateAnimation(s);
            break;
        }
    }
    if (mAnimState < 0 || World().Paused()) {
        ClearShake();
        *out = eye;
        return;
    }
    if (t.playAnimation[mAnimState]) {
        // The camera animation's root translation is not evaluated here yet: the eye stays.
        *out = eye;
        return;
    }
    const f32* shake = t.shake[mAnimState];
    // Zero amplitudes with a period of 1 stand for no shake, so leftover motion is cleared instead
    // of being played out.
    if (shake[0] == 0.0f && shake[1] == 0.0f && shake[2] == 0.0f && shake[3] == 1.0f) {
        ClearShake();
        *out = eye;
        return;
    }
    const f32 period = shake[3];
    if (mShakeElapsed >= period) {
        // The base moves to where the finished segment really ended, so the next one starts
        // without a jump. Its goal is a random point within the amplitudes around the unshaken
        // eye, which keeps the wander from drifting off.
        mShakeBase = Add(mShakeBase, Scale(mShakeDirection, mShakeLength));
        const f32 r1 = ERandomSignedFloat();
        const f32 r2 = ERandomSignedFloat();
        const f32 r3 = ERandomSignedFloat();
        const EVector3 point{r1 * shake[0], r2 * shake[1], r3 * shake[2]};
        mShakeSegment = Sub(point, mShakeBase);
        mShakeLength = Length(mShakeSegment);
        mShakeSegment = NormalisedOrKept(mShakeSegment);
        mShakeElapsed = 0.0f;
    }
    // The direction bends toward the new segment a little on each call, so the path curves instead
    // of turning sharply. A larger steering value makes it swing round sooner.
    mShakeDirection = NormalisedOrKept(Add(mShakeDirection, Scale(mShakeSegment, t.shakeSteering[mAnimState])));
    mShakeElapsed += EFrameClock::sFrameTime;
    // Held at 1 because the elapsed time can pass the period before the next segment begins. With
    // a period of 0.5, 0.1 elapsed and a length of 0.2, the offset is 0.2 * 0.2 = 0.04.
    const f32 f = period > 0.0f ? std::fmin(mShakeElapsed / period, 1.0f) : 1.0f;
    *out = Add(Add(eye, mShakeBase), Scale(mShakeDirection, mShakeLength * f));
}

void LotCamera::DrawDebugText(ERenderDevice* device) const
{
    // The font is fetched only when the overlay is on, so a null font covers both the switched-off
    // case and a font that is not available.
    ERFont* font = mTuning->debugOverlay ? World().DebugFont() : nullptr;
    if (!font || !device)
        return;
    font->SetSize(1, 15.0f, 1.0f);
    font->Prepare();
    font->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    char lines[6][96];
    std::snprintf(lines[0], sizeof lines[0], "Camera Pos: %.2f %.2f %.2f", double(mEye.x), double(mEye.y),
                  double(mEye.z));
    std::snprintf(lines[1], sizeof lines[1], "Target Pos: %.2f %.2f %.2f", double(mTarget.focus.x),
                  double(mTarget.focus.y), double(mTarget.focus.z));
    std::snprintf(lines[2], sizeof lines[2], "FOV: %.2f", double(GetFieldOfView()));
    std::snprintf(lines[3], sizeof lines[3], "MIN FOV: %.2f", double(mTuning->minFieldOfView));
    std::snprintf(lines[4], sizeof lines[4], "MAX FOV: %.2f", double(mTuning->maxFieldOfView));
    std::snprintf(lines[5], sizeof lines[5], "CAM DIR: %d", DirectorBusy() ? 1 : 0);
    // Matched to the lines by index, so a new line needs an entry here and a larger loop count.
    // The wider step after the third sets the field-of-view limits apart.
    const f32 rows[6] = {0.1f, 0.15f, 0.2f, 0.3f, 0.35f, 0.4f};
    for (u32 i = 0; i < 6; ++i)
        font->DrawUtf8Text(device, lines[i], EVector2{0.2f, rows[i]}, ERFont::kLeft, ERFont::kTop, nullptr, nullptr,
                           0, nullptr, true);
}

void LotCamera::DrawDebugShapes(ERenderDevice* device) const
{
    static constexpr f32 kBoxColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    static constexpr f32 kFootprintColour[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    const CameraCursorTuning& shared = CameraCursorTuning::Shared();
    // Packs four corners into the flat x, y, z array the wire loop takes. They must be in ring
    // order, or the outline would cross itself.
    const auto outline = [device](const EVector3* corners, const f32* colour) {
        f32 points[12];
        for (u32 i = 0; i < 4; ++i) {
            points[3 * i] = corners[i].x;
            points[3 * i + 1] = corners[i].y;
            points[3 * i + 2] = corners[i].z;
        }
        EShapes::DrawWireLoop(device, points, 4, colour);
    };
    if (shared.debugCursorBox)
        outline(mCursorBox, kBoxColour);
    if (shared.debugFootprint)
        outline(mFootprint, kFootprintColour);
}
