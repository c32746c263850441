/*
 * Numeric helpers for placing and easing a camera, plus a rig that keeps target and current frames
 * apart. The free functions hold no state; the approach functions change their first argument in
 * place, by a step scaled with the elapsed time. The rig records new targets without moving, and
 * Snap then copies them into its current frame.
 */
#include "camera/cameramath.h"

#include <cmath>
#include <numbers>

f32 RemapClamped(f32 a, f32 b, f32 lo, f32 hi, f32 x)
{
    if (x > hi)
        return b;
    if (x < lo)
        return a;
    // When hi equals lo, only an x equal to both gets this far; returning here avoids dividing
    // zero by zero.
    if (hi == lo)
        return a;
    return a + (b - a) * (x - lo) / (hi - lo);
}

void ApproachScalar(f32& current, f32 target, f32 rate, f32 dt)
{
    const f32 d = target - current;
    const f32 distance = std::fabs(d);
    if (distance <= 0.0001f) {
        current = target;
        return;
    }
    // The step is a share of what remains, so motion slows near the target: from 0 towards 10 at
    // rate 2 and dt 0.1 it reaches 2, then 3.6. A share of 1 or more lands on the target.
    const f32 step = distance * rate * dt;
    if (step >= distance)
        current = target;
    else
        current += d > 0.0f ? step : -step;
}

void ApproachVector(EVector3& current, const EVector3& target, f32 rate, f32 dt)
{
    const EVector3 d = Sub(target, current);
    const f32 distance = Length(d);
    if (distance <= 0.0001f) {
        current = target;
        return;
    }
    const f32 step = distance * rate * dt;
    if (step >= distance)
        current = target;
    else
        current = Add(current, Scale(d, step / distance));
}

f32 HeadingOf(const EVector3& v)
{
    const f32 planar = std::sqrt(v.x * v.x + v.y * v.y);
    f32 c = planar > 0.0f ? v.x / planar : 0.0f;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const f32 heading = std::acos(c);
    // acos covers only half a turn, so a negative y picks the other half: (0, -1) gives 3 pi / 2.
    // With no planar part c is 0 and the heading is pi / 2.
    return v.y < 0.0f ? 2.0f * std::numbers::pi_v<f32> - heading : heading;
}

f32 ElevationOf(const EVector3& v)
{
    const f32 length = Length(v);
    if (length < 0.00001f)
        return 0.0f;
    f32 c = std::sqrt(v.x * v.x + v.y * v.y) / length;
    c = c > 1.0f ? 1.0f : c;
    const f32 elevation = std::acos(c);
    // Downward vectors give up to pi / 2, while upward ones count back from a full turn: (1, 0, 1)
    // gives 7 pi / 4.
    return v.z > 0.0f ? 2.0f * std::numbers::pi_v<f32> - elevation : elevation;
}

EVector3 NormalisedOrKept(const EVector3& a)
{
    const f32 length = Length(a);
    return length > 0.0f ? Scale(a, 1.0f / length) : a;
}

EVector3 OrbitEye(const EVector3& baseStart, const EVector3& baseEnd, const EVector3& focus, f32 distance,
                  f32 yawDegrees, f32 pitchDegrees)
{
    constexpr f32 kRadians = std::numbers::pi_v<f32> / 180.0f;
    const EVector3 base = NormalisedOrKept(Sub(baseStart, baseEnd));
    const f32 planar = std::sqrt(base.x * base.x + base.y * base.y);
    const f32 pitch = pitchDegrees * kRadians, yaw = yawDegrees * kRadians;
    // Raised about the horizontal axis perpendicular to the base: the planar part shrinks by cos, z grows by
    // sin of the pitch (a base with a z part keeps its own elevation added to the pitch).
    const f32 baseElevation = std::atan2(base.z, planar);
    const f32 up = baseElevation + pitch;
    // A vertical or zero base has no heading, so +x stands in for it.
    const f32 px = planar > 0.0f ? base.x / planar : 1.0f, py = planar > 0.0f ? base.y / planar : 0.0f;
    const EVector3 raised{px * std::cos(up), py * std::cos(up), std::sin(up)};
    const f32 c = std::cos(yaw), s = std::sin(yaw);
    const EVector3 d{raised.x * c - raised.y * s, raised.x * s + raised.y * c, raised.z};
    return Add(focus, Scale(d, distance));
}

void CameraRig::SetTargets(const EVector3& eye, const EVector3& look, const EVector3& up)
{
    mTargetEye = eye;
    mTargetLook = look;
    mTargetUp = up;
}

void CameraRig::Snap()
{
    (void)mMode;
    mEye = mTargetEye;
    mLook = mTargetLook;
    mUp = mTargetUp;
    const EVector3 d = Sub(mLook, mEye);
    // With eye and look at the same point, the previous direction stays.
    if (Length(d) > 0.0f)
        mDirection = NormalisedOrKept(d);
}
