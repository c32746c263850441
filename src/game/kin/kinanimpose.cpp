// The animation controller's geometry and frame rules (see kin/kinanimpose.h).
#include "kin/kinanimpose.h"

#include <cmath>

#include "sdk_mtx.h"

namespace kinpose {

namespace {

// These are calculations on plain numbers: angles, frame speed, boxes, a direction and bone
// numbers. They keep no state between calls, apart from the shared masks, which are all zero until
// FillBoneMasks has run.
constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kTwoPi = 6.28318530717959f;

void SetRange(f32* mask, u32 first, u32 last)
{
    // The last bone is included, and the second test keeps the range inside the mask.
    for (u32 bone = first; bone <= last && bone < kBoneCount; ++bone)
        mask[bone] = 1.0f;
}

} // namespace

BoneMasks gBoneMasks = {};

f32 WrapAngle(f32 angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // The remainder keeps its sign and lies within one turn of zero, so a single correction is
    // enough. Exactly -pi becomes pi.
    angle = std::fmod(angle, kTwoPi);
    if (angle <= -kPi)
        angle += kTwoPi;
    else if (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

// Direction 2 gives 0; direction 7 gives -5pi/4, which wraps to 3pi/4.
f32 FacingOfDirection(s32 direction) { return WrapAngle(f32(direction - 2) * -(kPi / 4.0f)); }

EVector3 WorldPosition(f32 positionX, f32 positionY) { return EVector3{positionY / 16.0f, positionX / 16.0f, 0.0f}; }

void SetTargetFacing(f32 angle, f32* targetFacing, f32* walkStartFacing)
{
    // Wrapping the difference keeps a small turn across pi small: from 3.1 to -3.1 is about 0.08,
    // not 6.2, so the start facing stays.
    if (*targetFacing != kNoFacing && std::fabs(WrapAngle(angle - *targetFacing)) > kPi / 8.0f)
        *walkStartFacing = kNoFacing;
    *targetFacing = angle;
}

f32 FrameSpeed(const FrameSpeedInputs& in)
{
    // Walking lifts only the stop for pending loads; the other three stop a walking person too.
    if (in.paused || in.passPending || in.held || (in.pendingLoads > 0 && !in.walking))
        return 0.0f;
    return in.multiplier;
}

f32 EventAdvance(f32 frameTime, f32 speed, f32 animSpeedFactor) { return frameTime * 1000.0f * speed * animSpeedFactor; }

void InstanceBounds(const EBoundSphere& sphere, EBoundBox* out)
{
    const f32 c[3] = {sphere.centre.x, sphere.centre.y, sphere.centre.z};
    for (int i = 0; i < 3; ++i) {
        // The lower corner fills v[0] to v[2], the upper corner v[3] to v[5].
        out->v[i] = c[i] - sphere.radius;
        out->v[i + 3] = c[i] + sphere.radius;
    }
}

void ShadowBounds(const EBoundSphere& sphere, EBoundBox* out)
{
    const f32 across = 3.0f * sphere.radius;
    out->v[0] = sphere.centre.x - across;
    out->v[1] = sphere.centre.y - across;
    out->v[2] = 0.0f;
    out->v[3] = sphere.centre.x + across;
    out->v[4] = sphere.centre.y + across;
    out->v[5] = 1.0f;
}

EVector3 BodyDirection(const EVector3& thirdAxis)
{
    Vec v = {thirdAxis.x, thirdAxis.y, 0.0f};
    // A zero vector has no length to divide by, so it skips the normalising.
    if (v.x != 0.0f || v.y != 0.0f)
        PSVECNormalize(&v, &v);
    return EVector3{v.x, v.y, v.z};
}

void BoneIndices(s32 bodyKind, s32 out[4])
{
    if (bodyKind == 2 || bodyKind == 3) {
        out[0] = 2;
        out[1] = 23;
        out[2] = 6;
        out[3] = 0;
        return;
    }
    out[0] = bodyKind == 4 ? 23 : 53;
    out[1] = 16;
    out[2] = 2;
    out[3] = bodyKind == 4 ? 14 : 12;
}

void FillBoneMasks()
{
    // SetRange writes only ones, so the masks are cleared first; the paired calls below then add
    // ranges to one mask.
    gBoneMasks = BoneMasks{};
    SetRange(gBoneMasks.carry, 47, 54);
    SetRange(gBoneMasks.arm, 39, 43);
    SetRange(gBoneMasks.twoArmCarry, 39, 43);
    SetRange(gBoneMasks.twoArmCarry, 47, 51);
    SetRange(gBoneMasks.mood, 16, 16);
    SetRange(gBoneMasks.effect, 57, 57);
    SetRange(gBoneMasks.upperBody, 12, 16);
    SetRange(gBoneMasks.upperBody, 39, 43);
    SetRange(gBoneMasks.upperBody, 47, 51);
}

} // namespace kinpose
