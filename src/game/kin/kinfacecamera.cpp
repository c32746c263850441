// The face camera (see kin/kinfacecamera.h).
#include "kin/kinfacecamera.h"

#include <algorithm>
#include <cmath>

#include "body/kinbody.h"
#include "body/kinlightset.h"
#include "e_system.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "kin/kin.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/registryselection.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_frameclock.h"

u32 KinFaceCamera::sHeld = 0;

namespace {

// The device states every face and box draw starts from: the source colour replaces the frame's, and
// pixels below half opacity are left out.
void SetDefaultStates(ERenderDevice* device)
{
    device->SetBlendEquation(2, 2, 2, 0, 0, 0.0f);
    device->SetAlphaTest(1, 5, 0, 0.5f);
}

// Makes the camera that was current before the draw current again (the view camera when there was one) and
// gives it back to the device.
void RestoreCamera(ECamera* camera, EViewCamera* view, ERenderDevice* device)
{
    ECamera* back = view ? view : camera;
    if (back) {
        back->Apply(device);
        return;
    }
    // With no earlier camera to go back to, both current pointers are cleared, so this face camera
    // does not stay current after its draw.
    ECamera::SetCurrent(nullptr);
    EViewCamera::SetCurrentView(nullptr);
}

// Rows 0 to 2 of a matrix are its axes and row 3 is its position.
EVector3 Row(const EMatrix4& m, int row) { return EVector3{m.At(row, 0), m.At(row, 1), m.At(row, 2)}; }

// Mixes the head's axes into one unit direction; `uSign` flips the `u` part alone, which sets the
// two lights on opposite sides along that axis. FillLights passes `f` and `u` at length 1.25, so
// the weights on unit axes are 12.5, -3 and -12.5, or about 0.70, -0.17 and -0.70 once normalised.
void Direction(const f32* u, const f32* s, const f32* f, f32 uSign, f32* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = uSign * 10.0f * u[c] - 3.0f * s[c] - 10.0f * f[c];
    EVector3::NormalizeOrKeep(out);
}

} // namespace

// The owner may be null, which leaves the camera without a person. Both orientations start as
// identity, so the first follow step is measured from there.
KinFaceCamera::KinFaceCamera(EKin* owner) : mOwner(owner)
{
    SetPerson(owner ? owner->GetPerson() : nullptr);
    EMatrix4::SetIdentity(mHeadOrientation);
    EMatrix4::SetIdentity(mFollowedOrientation);
}

// The remembered orientations are kept on a change of person, so the next follow step starts from
// the previous person's head.
void KinFaceCamera::SetPerson(Person* person)
{
    mPerson = person;
    SetPerspective(kFieldOfView, kAspect, kNear, kFar);
}

// ---- Class shaders ----------------------------------------------------------------------------------------

void KinFaceCamera::LoadShaders()
{
    // Leaving before any bit is set lets a later call still take the shaders.
    if (!gShaderSet.IsInitialised())
        return;
    for (u32 i = 0; i < 2; ++i) {
        if (sHeld & (1u << i))
            continue;
        // Answered or queued, the reference is ours until ReleaseShaders.
        gShaderSet.GetAsync(kShaders[i], nullptr, 0);
        sHeld |= 1u << i;
    }
}

void KinFaceCamera::ReleaseShaders()
{
    for (u32 i = 0; i < 2; ++i) {
        if (!(sHeld & (1u << i)))
            continue;
        // The bit is cleared even when the set is already gone, so a second release does nothing
        // and a later load takes a new reference.
        sHeld &= ~(1u << i);
        if (gShaderSet.IsInitialised())
            gShaderSet.ReleaseById(kShaders[i]);
    }
}

void KinFaceCamera::ApplyShader(u32 id, ERenderDevice* device)
{
    if (!device || !gShaderSet.IsInitialised())
        return;
    // The shader is looked up at each use because a queued load may not have arrived; until it has
    // a pass, the step is skipped.
    ERShader* shader = static_cast<ERShader*>(gShaderSet.FindById(id));
    if (EShaderPass* pass = shader ? shader->GetPass() : nullptr)
        pass->Apply(device, 0);
}

// ---- Placement, framing, lights ---------------------------------------------------------------------------

bool KinFaceCamera::Placement(const Person* person, f32* x, f32* y)
{
    const bool twoPlayers = gGameFlowFlags.twoPlayer != 0;
    // The null test matters: without it, a null person would match an empty second selection and
    // be placed as player 2's.
    const bool secondPlayers = person && RegistrySelection::GetPlayerSelection(1) == person;
    if (secondPlayers && !twoPlayers)
        return false;
    if (twoPlayers) {
        *x = secondPlayers ? kRightX : kLeftX;
        *y = secondPlayers ? kBottomY : kTopY;
    } else {
        *x = kLeftX;
        *y = kBottomY;
    }
    return true;
}

// Row 0 serves both as the target's offset and as the camera's up vector, so the aim moves upwards
// in the picture. With the head at (0, 0, 5), row 0 (0, 0, 1) and row 1 (0, 1, 0), the target is
// (0, 0, 5.185) and the eye (0, 1.25, 5.185), looking back at the face.
void KinFaceCamera::FrameHead(const EMatrix4& head, EVector3* eye, EVector3* target, EVector3* up)
{
    const EVector3 h = Row(head, 3), s = Row(head, 0), forward = Row(head, 1);
    *target = EVector3{h.x + kSideOffset * s.x, h.y + kSideOffset * s.y, h.z + kSideOffset * s.z};
    *eye = EVector3{target->x + kEyeDistance * forward.x, target->y + kEyeDistance * forward.y,
                    target->z + kEyeDistance * forward.z};
    *up = s;
}

void KinFaceCamera::FillLights(const EMatrix4& orientation, u32 displayFlags, KinLightSet* out)
{
    *out = KinLightSet();
    // The special look wins when both flags are set.
    const f32* ambient = (displayFlags & Person::kDisplaySpecialLook) ? kSpecialAmbient
                         : (displayFlags & Person::kDisplayFlatLight) ? kFlatAmbient
                                                                      : kPlainAmbient;
    std::copy(ambient, ambient + 3, out->ambient);
    const f32 s[3] = {orientation.At(0, 0), orientation.At(0, 1), orientation.At(0, 2)};
    const f32 f[3] = {kEyeDistance * orientation.At(1, 0), kEyeDistance * orientation.At(1, 1),
                      kEyeDistance * orientation.At(1, 2)};
    f32 u[3];
    // `f` carries the length 1.25, so the cross product has it too, and Direction weighs both
    // alike.
    EVector3::Cross(s, f, u);
    std::copy(kLight0Colour, kLight0Colour + 3, out->directional[0].colour);
    std::copy(kLight1Colour, kLight1Colour + 3, out->directional[1].colour);
    Direction(u, s, f, 1.0f, out->directional[0].direction);
    Direction(u, s, f, -1.0f, out->directional[1].direction);
    out->directionalCount = 2;
    out->pointCount = 0;
}

// The angle is taken between the forward rows alone, so a pure roll about that axis counts as
// settled and is taken at once.
void KinFaceCamera::FollowOrientation(const EMatrix4& from, const EMatrix4& to, f32 frameTime, f32 speed,
                                      EMatrix4* out)
{
    const EVector3 a = Row(from, 1), b = Row(to, 1);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would answer
    // NaN.
    const f32 dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const f32 angle = std::acos(dot);
    // This also keeps the division below away from an angle of 0.
    if (angle < kSettledAngle) {
        *out = to;
        return;
    }
    // The share of the turn allowed this frame. At 1/30 s and speed 1 the step is about 0.00524
    // radians, so an angle of 0.1 gives t = 0.052. At speed 0 t is 0 and the result stays at
    // `from`, unless the angle is large enough to jump.
    f32 t = std::min(1.0f, frameTime * kTurnRate * speed / angle);
    if (angle > kJumpAngle)
        t = 1.0f;
    EMatrix4::Interpolate(*out, from, to, t);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void KinFaceCamera::ClearViewport(ERenderDevice* device)
{
    if (!device)
        return;
    // Depth is reset so that what the scene left there does not hide the face. Both callers apply
    // this camera first.
    device->FillDepthRect(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    SetDefaultStates(device);
}

// The rectangle is left, top, right, bottom. In a one-player game it is (0.189063, 0.788627,
// 0.273563, 0.912627). When no face is shown, the viewport and the stored corner keep their
// earlier values.
bool KinFaceCamera::PlaceViewport(f32 rect[4])
{
    f32 x = 0.0f, y = 0.0f;
    if (!Placement(mPerson, &x, &y))
        return false;
    mViewportX = x;
    mViewportY = y;
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + kViewportWidth;
    rect[3] = y + kViewportHeight + kViewportExtraHeight;
    SetViewport(rect);
    return true;
}

void KinFaceCamera::Draw(ERenderDevice* device)
{
    // The cameras are noted before Apply can replace them. The early return below needs no
    // restore, since nothing has been applied by then.
    ECamera* savedCamera = ECamera::GetCurrent();
    EViewCamera* savedView = EViewCamera::GetCurrentView();
    f32 rect[4];
    if (!PlaceViewport(rect))
        return;

    // A busy owner's pose and body are not touched here; the box stands in for them.
    if (mOwner && mOwner->IsBusy()) {
        Apply(device);
        ApplyShader(kFaceShader, device);
        ClearViewport(device);
        // The earlier camera comes back before the box is drawn, because the box's corners are
        // fractions of the screen and not of the face viewport.
        RestoreCamera(savedCamera, savedView, device);
        ApplyShader(kBoxShader, device);
        if (device) {
            const bool twoPlayers = gGameFlowFlags.twoPlayer != 0;
            const bool secondPlayers = mPerson && RegistrySelection::GetPlayerSelection(1) == mPerson;
            const f32* colour = twoPlayers && secondPlayers ? kPlayer2Colour : kPlayer1Colour;
            // The margin widens the box sideways only: a left edge of 0.189063 becomes 0.184063,
            // while top and bottom stay.
            const f32 c0[2] = {rect[0] - kBoxMargin, rect[1]};
            const f32 c1[2] = {rect[2] + kBoxMargin, rect[3]};
            const f32 uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
            device->DrawRect(c0, c1, uv0, uv1, colour, 0.0f);
        }
        return;
    }
    if (mOwner) {
        mOwner->NotifyPerson();
        EMatrix4 world;
        mOwner->GetMatrix(world);
        DrawFace(device, mOwner->animPlayer, world, mOwner->GetBody(), mPerson ? mPerson->GetDisplayFlags() : 0u,
                 mOwner->IsBodyDrawSuppressed());
    }
    RestoreCamera(savedCamera, savedView, device);
}

// No owner is consulted, so there is no busy box, and body drawing counts as not suppressed.
bool KinFaceCamera::DrawPose(ERenderDevice* device, EAnimPlayer& player, const EMatrix4& world, const KinBody* body,
                             u32 displayFlags)
{
    ECamera* savedCamera = ECamera::GetCurrent();
    EViewCamera* savedView = EViewCamera::GetCurrentView();
    f32 rect[4];
    if (!PlaceViewport(rect))
        return false;
    DrawFace(device, player, world, body, displayFlags, false);
    RestoreCamera(savedCamera, savedView, device);
    return true;
}

void KinFaceCamera::DrawFace(ERenderDevice* device, EAnimPlayer& player, const EMatrix4& world, const KinBody* body,
                             u32 displayFlags, bool bodySuppressed)
{
    // The pose comes first: the skinning matrices and the head bone read below are its results.
    player.EvaluatePose(world, s32(EFrameClock::sFrameCount));
    if (device && player.GetBoneMatrices() && player.GetBoneCount() != 0)
        device->SetMatrixPalette(player.GetBoneMatrices(), player.GetBoneCount());

    EMatrix4 head;
    player.GetBoneMatrix(kHeadBone, head);
    EMatrix4 orientation = head;
    // The position is dropped so that the follow step and the lights work on rotation alone;
    // `head` keeps it for the framing.
    orientation.At(3, 0) = orientation.At(3, 1) = orientation.At(3, 2) = 0.0f;
    const f32 speed = gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 1.0f;
    FollowOrientation(mHeadOrientation, orientation, ESystem::sFrameTime, speed, &mFollowedOrientation);
    // Stored after the follow step, which needs the previous frame's value as its start.
    mHeadOrientation = orientation;

    EVector3 eye, target, up;
    FrameHead(head, &eye, &target, &up);
    // The look-at must be set before Apply hands the camera to the device, and the viewport clear
    // comes after both.
    SetLookAt(eye, target, up);
    Apply(device);

    ApplyShader(kFaceShader, device);
    ClearViewport(device);
    if (!device)
        return;

    KinLightSet lights;
    FillLights(orientation, displayFlags, &lights);
    ELightBlock block;
    lights.ToLightBlock(&block);
    // The face's own lights are sent before any part is drawn.
    device->SetLights(&block);

    if (!body)
        return;
    // Slots are copied into a plain array because DrawParts takes parts by slot and needs no
    // KinBody. Empty slots stay null and are skipped there.
    EIStaticModel* parts[kKinSlots];
    for (u32 slot = 0; slot < kKinSlots; ++slot)
        parts[slot] = body->GetPart(slot);
    DrawParts(device, parts, bodySuppressed, player.GetBoneMatrices(), player.GetBoneCount());
}

void KinFaceCamera::DrawParts(ERenderDevice* device, EIStaticModel* const* parts, bool bodySuppressed,
                              const EMatrix4* bones, u32 boneCount)
{
    if (!device || !parts)
        return;
    if (!bodySuppressed)
        for (u32 slot : kPartSlots)
            if (EIStaticModel* part = parts[slot])
                part->DrawWithDevice(device, nullptr);
    // The glasses thus do not depend on what the part draws left in the device's palette.
    if (bones && boneCount != 0)
        device->SetMatrixPalette(bones, boneCount);
    // The glasses do not look at the suppression.
    if (EIStaticModel* glasses = parts[kGlassesSlot])
        glasses->DrawWithDevice(device, nullptr);
}
