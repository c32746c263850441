// The director's interpolated camera move.
#include "camera/cameradirectormove.h"

#include <cmath>

#include "math/e_quaternion.h"

namespace {

struct Pivot {
    f32 p[3];   // the pivot point
    f32 k;      // the reach along the forward axis
};

Pivot PivotOf(const EMatrix4& m, f32 height)
{
    const f32 f[3] = {-m.At(2, 0), -m.At(2, 1), -m.At(2, 2)};
    const f32 o[3] = {m.At(3, 0), m.At(3, 1), m.At(3, 2)};
    Pivot pivot;
    // Distance along the forward axis to the plane z = height: from z 10 with forward z -0.5 and
    // height 0.5 it is 19. A nearly level view would divide by almost zero, so it takes a reach of
    // 1 instead.
    pivot.k = std::fabs(f[2]) > 0.001f ? (height - o[2]) / f[2] : 1.0f;
    for (int i = 0; i < 3; ++i)
        pivot.p[i] = o[i] + f[i] * pivot.k;
    return pivot;
}

} // namespace

f32 CameraMoveDuration(const EMatrix4& start, const EMatrix4& target, f32 startFov, f32 targetFov, f32 value,
                       bool byDuration)
{
    if (byDuration)
        return value > 0.0f ? value : 0.0f;
    if (!(value > 0.0f))
        return 0.0f;
    f32 d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const f32 d = target.At(3, i) - start.At(3, i);
        d2 += d * d;
    }
    EQuaternion a, b;
    EQuaternion::FromMatrix(a, start);
    EQuaternion::FromMatrix(b, target);
    const f32 q[4] = {b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w};
    const f32 rotation = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    f32 longest = std::sqrt(d2);
    // Distance, rotation and angle compete as plain numbers: 6, 0.5 and 0.2 at a value of 3 last 2
    // seconds.
    if (rotation > longest)
        longest = rotation;
    const f32 fov = std::fabs(startFov - targetFov);
    if (fov > longest)
        longest = fov;
    return longest / value;
}

void CameraMoveFrame(EMatrix4& out, const EMatrix4& start, const EMatrix4& target, f32 pivotHeight, f32 t)
{
    if (t >= 1.0f) {
        out = target;
        return;
    }
    const Pivot a = PivotOf(start, pivotHeight), b = PivotOf(target, pivotHeight);
    EMatrix4::Interpolate(out, start, target, t);
    const f32 k = a.k + (b.k - a.k) * t;
    for (int i = 0; i < 3; ++i) {
        const f32 p = a.p[i] + (b.p[i] - a.p[i]) * t;
        // The pivot is position plus forward times reach, solved here for the position. The
        // forward axis is read from the interpolated rotation, so Interpolate must run first; the
        // translation it wrote is replaced.
        out.At(3, i) = p - (-out.At(2, i)) * k;
    }
}
