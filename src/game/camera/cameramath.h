// The small geometry the lot camera moves by: the clamped remap of its zoom-dependent rates, the approach
// steps of its smoothing, headings and elevations of view vectors, and the rig that hands the final frame to
// the engine view camera.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class LotCameraTuning;

// x above hi gives b, below lo gives a, otherwise the straight line between them; hi equal to lo gives a
// (there is no line to follow).
f32 RemapClamped(f32 a, f32 b, f32 lo, f32 hi, f32 x);

// Moves `current` toward `target` by |target - current| x rate x dt, never past it; within 0.0001 of the
// target it lands on it.
void ApproachScalar(f32& current, f32 target, f32 rate, f32 dt);
void ApproachVector(EVector3& current, const EVector3& target, f32 rate, f32 dt);

// The heading of v's planar part, radians from +x counter-clockwise, 0..2 pi.
f32 HeadingOf(const EVector3& v);
// The elevation of a view vector: positive when it looks down (the eye above the point looked at); 0 for a
// vector shorter than 0.00001. Radians.
f32 ElevationOf(const EVector3& v);

EVector3 NormalisedOrKept(const EVector3& a);   // a zero vector stays zero

// Where an orbit of `distance` at `yawDegrees` and `pitchDegrees` around `focus` puts the eye: the direction
// from the orbit base end toward its start, raised by the pitch and turned by the yaw about +z.
EVector3 OrbitEye(const EVector3& baseStart, const EVector3& baseEnd, const EVector3& focus, f32 distance,
                  f32 yawDegrees, f32 pitchDegrees);

// The frame the camera hands to the view: target eye, look and up, and the current ones (with the unit
// direction from current eye to current look). Owned by its camera.
class CameraRig {
public:
    explicit CameraRig(LotCameraTuning* tuning) : mTuning(tuning) {}

    void SetTargets(const EVector3& eye, const EVector3& look, const EVector3& up);
    // The current frame becomes the target frame; the direction is kept when look equals eye.
    void Snap();
    void Update() { Snap(); }   // the only mode there is jumps as well

    const EVector3& GetEye() const { return mEye; }
    const EVector3& GetLook() const { return mLook; }
    const EVector3& GetUp() const { return mUp; }
    const EVector3& GetDirection() const { return mDirection; }
    LotCameraTuning* GetTuning() const { return mTuning; }

private:
    u32              mMode = 0;
    LotCameraTuning* mTuning;
    EVector3         mTargetEye{}, mTargetLook{}, mTargetUp{0.0f, 0.0f, 1.0f};
    EVector3         mEye{}, mLook{}, mUp{0.0f, 0.0f, 1.0f};
    EVector3         mDirection{1.0f, 0.0f, 0.0f};
};
