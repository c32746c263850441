// The view camera's world-space frustum, the culling tests against it and the projections between world,
// camera and screen. Screen positions are logical units, through the logical viewport transform.
#include <cmath>
#include <initializer_list>

#include "graphics/e_camera.h"
#include "graphics/e_cameramath.h"

using namespace ecam;

namespace {

// Builds five planes through the eye from the viewport's corners and the camera matrix, and
// answers culling, clamping, projection and ground queries. UpdateFrustum has to run again after
// the camera or a viewport changes, because the plane tests read stored planes and corner tables.
// The four side planes point outwards, so a positive distance is outside; the depth plane points
// along the view, so its distance is a depth to hold against mNear and mFar. The ground functions
// send a ray from the eye and give either a point on the ground or a direction.
constexpr f32 kDepthFar = 1.0f;           // the renderer's far depth value: the near clip plane (z = -1)
constexpr f32 kSteepestFlatSlope = 0.1736f;   // sin 10 degrees: a flatter line meets the ground too far away
constexpr f32 kNearBitsMinHeight = 2.0f;  // points below this height never mark a point list as near

// The box corner a plane's index bytes select: each byte is the byte offset of a float of the six.
void BoxCorner(f32* out, const f32* box, const u8* index)
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = box[index[axis] / 4];
}

f32 PlaneDistance(const f32* plane, const f32* p) { return Dot3(plane, p) + plane[3]; }

// The box corners nearest to and farthest along a normal: the minimum of an axis where the normal does not
// point against it, else the maximum.
void CornerIndices(const f32* normal, u8* nearIndex, u8* farIndex)
{
    for (int axis = 0; axis < 3; ++axis) {
        // A box is three minima followed by three maxima, so the maximum lies 12 bytes after the
        // minimum: for y, bytes 4 and 16, floats 1 and 4. Storing the choice per plane lets a box
        // test look at two corners instead of eight.
        const u8 low = u8(4 * axis), high = u8(4 * axis + 12);
        nearIndex[axis] = normal[axis] >= 0.0f ? low : high;
        farIndex[axis] = normal[axis] >= 0.0f ? high : low;
    }
}

// A clip-space point after the divide, in logical screen units.
void ScreenFromClip(const f32* clip, const f32* transform, f32* out)
{
    out[0] = clip[0] / clip[3] * transform[0] + transform[4];
    out[1] = clip[1] / clip[3] * transform[1] + transform[5];
}

} // namespace

// a and b are camera-space directions from the eye, so their cross product is the normal of the
// plane through the eye that holds both. Their order sets its sign: swapped, the plane would
// reject the inside.
void EViewCamera::BuildPlane(s32 plane, const f32* a, const f32* b)
{
    f32 n[3];
    Cross3(n, a, b);
    Normalise3(n);
    f32* out = mFrustumPlanes[plane];
    Rotate3(out, n, mCameraMatrix);
    const f32 eye[3] = {mEyePosition.x, mEyePosition.y, mEyePosition.z};
    out[3] = -Dot3(out, eye);
    CornerIndices(out, mNearCornerIndex[plane], mFarCornerIndex[plane]);
}

void EViewCamera::UpdateFrustum()
{
    // Both transforms come first, since the corners below are found by undoing the logical one.
    EBuildViewportTransform(mLogicalViewportTransform, mLogicalViewport);
    EBuildViewportTransform(mPixelViewportTransform, mPixelViewport);

    // The viewport's corners at the near clip depth, in camera space (not divided by w: a perspective
    // projection puts them on the plane z = -1).
    const f32* t = mLogicalViewportTransform;
    const f32  xs[4] = {mViewport[0], mViewport[2], mViewport[0], mViewport[2]};
    const f32  ys[4] = {mViewport[1], mViewport[1], mViewport[3], mViewport[3]};
    for (int i = 0; i < 4; ++i) {
        // Undoes the scale (t[0] to t[2]) and offset (t[4] to t[6]). With a scale and offset of
        // 0.5, a screen x of 1 becomes 1 and an x of 0 becomes -1.
        const f32 ndc[3] = {(xs[i] - t[4]) / t[0], (ys[i] - t[5]) / t[1], (kDepthFar - t[6]) / t[2]};
        f32 clip[4];
        Transform4(clip, ndc, mInverseProjection);
        for (int axis = 0; axis < 3; ++axis)
            mFrustumCorners[i][axis] = clip[axis];
    }
    const f32(&c)[4][3] = mFrustumCorners;
    // Mode 2 replaces the left and bottom planes further down and mode 3 the right and top ones,
    // so that pair is left out here.
    if (mFrustumMode != 2) {
        BuildPlane(kLeft, c[0], c[2]);
        BuildPlane(kBottom, c[2], c[3]);
    }
    if (mFrustumMode != 3) {
        BuildPlane(kRight, c[3], c[1]);
        BuildPlane(kTop, c[1], c[0]);
    }
    // The depth plane: the viewing direction, not normalised.
    {
        f32* depth = mFrustumPlanes[kDepth];
        const f32 minusZ[3] = {0.0f, 0.0f, -1.0f};
        Rotate3(depth, minusZ, mCameraMatrix);
        const f32 eye[3] = {mEyePosition.x, mEyePosition.y, mEyePosition.z};
        depth[3] = -Dot3(depth, eye);
        CornerIndices(depth, mNearCornerIndex[kDepth], mFarCornerIndex[kDepth]);
    }
    // The diagonal halves: one pair of planes becomes the diagonal from top-left to bottom-right.
    if (mFrustumMode == 2) {
        // Both planes of the pair become the same diagonal, so the tests need no special case for
        // the modes. Mode 2 keeps the upper right half; mode 3 swaps the corners, which turns the
        // normal round, and keeps the lower left.
        BuildPlane(kLeft, c[0], c[3]);
        BuildPlane(kBottom, c[0], c[3]);
    } else if (mFrustumMode == 3) {
        BuildPlane(kRight, c[3], c[0]);
        BuildPlane(kTop, c[3], c[0]);
    }
}

void EViewCamera::SetFrustumMode(s32 mode)
{
    if (mode == mFrustumMode)
        return;
    mFrustumMode = mode;
    // The plane tests read stored planes, so a new mode takes effect only through a rebuild.
    UpdateFrustum();
}

// The sphere is x, y, z, radius, and is culled when it lies wholly beyond one plane. With mNear 1
// and radius 2, a centre at depth -1.5 is culled and one at -0.5 is kept. Near an edge of the
// frustum, a sphere outside it can still pass.
s32 EViewCamera::IsSphereCulled(const f32* sphere) const
{
    const f32 r = sphere[3];
    const f32 depth = PlaneDistance(mFrustumPlanes[kDepth], sphere);
    if (PlaneDistance(mFrustumPlanes[kLeft], sphere) > r || PlaneDistance(mFrustumPlanes[kRight], sphere) > r
        || depth < mNear - r || PlaneDistance(mFrustumPlanes[kBottom], sphere) > r
        || PlaneDistance(mFrustumPlanes[kTop], sphere) > r || depth > mFar + r)
        return 1;
    return 0;
}

// The two corners are the extremes along the plane's normal, so when both are outside, the whole
// box is. A box that is outside without being wholly beyond any one plane is kept.
s32 EViewCamera::IsBoxCulled(const f32* box) const
{
    f32 a[3], b[3];
    auto distances = [&](s32 plane, f32& da, f32& db) {
        BoxCorner(a, box, mNearCornerIndex[plane]);
        BoxCorner(b, box, mFarCornerIndex[plane]);
        da = PlaneDistance(mFrustumPlanes[plane], a);
        db = PlaneDistance(mFrustumPlanes[plane], b);
    };
    f32 da, db, nearA, nearB;
    distances(kLeft, da, db);
    if (da > 0.0f && db > 0.0f)
        return kCulled;
    distances(kRight, da, db);
    if (da > 0.0f && db > 0.0f)
        return kCulled;
    distances(kDepth, nearA, nearB);
    if (nearA < mNear && nearB < mNear)
        return kCulled;
    distances(kBottom, da, db);
    if (da > 0.0f && db > 0.0f)
        return kCulled;
    distances(kTop, da, db);
    if (da > 0.0f && db > 0.0f)
        return kCulled;
    if (nearA > mFar && nearB > mFar)
        return kCulled;
    // The flags describe a box that was kept. With mCullNear at 10, corner depths of -1 and 4 set
    // both flags, while 3 and 20 set only kWithinCullNear.
    s32 result = 0;
    if (nearA <= 0.0f || nearB <= 0.0f)
        result |= kReachesEyePlane;
    if (nearA <= mCullNear || nearB <= mCullNear)
        result |= kWithinCullNear;
    return result;
}

s32 EViewCamera::IsBoxCulledXY(const f32* box) const
{
    for (s32 plane : {kLeft, kRight, kBottom, kTop}) {
        const f32* p = mFrustumPlanes[plane];
        f32 a[3], b[3];
        BoxCorner(a, box, mNearCornerIndex[plane]);
        BoxCorner(b, box, mFarCornerIndex[plane]);
        // Leaves out the z term, so the box is tested as if it lay at height 0, whatever its own
        // heights. Depth is not tested either.
        if (p[0] * a[0] + p[1] * a[1] + p[3] > 0.0f && p[0] * b[0] + p[1] * b[1] + p[3] > 0.0f)
            return 1;
    }
    return 0;
}

s32 EViewCamera::ClassifyPoints(const f32* points, s32 count) const
{
    if (count < 1)
        return kCulled;
    // One bit for each of the six limits. The codes are ANDed, so a bit survives only if every
    // point is beyond that same limit: codes 1 and 5 leave 1 and cull, codes 1 and 2 leave 0 and
    // keep.
    u32 common = 63;
    s32 nearBits = 0;
    for (s32 i = 0; i < count; ++i) {
        const f32* p = points + 3 * i;
        const f32 depth = PlaneDistance(mFrustumPlanes[kDepth], p);
        // Once no bit is left, none can come back, so the side tests are skipped; the loop goes on
        // for the near flags.
        if (common != 0) {
            u32 code = 0;
            code |= PlaneDistance(mFrustumPlanes[kLeft], p) > 0.0f ? 1u : 0u;
            code |= PlaneDistance(mFrustumPlanes[kRight], p) > 0.0f ? 2u : 0u;
            code |= PlaneDistance(mFrustumPlanes[kTop], p) > 0.0f ? 4u : 0u;
            code |= PlaneDistance(mFrustumPlanes[kBottom], p) > 0.0f ? 8u : 0u;
            code |= depth < mNear ? 16u : 0u;
            code |= depth > mFar ? 32u : 0u;
            common &= code;
        }
        if (p[2] >= kNearBitsMinHeight) {
            if (depth <= 0.0f)
                nearBits |= kReachesEyePlane;
            if (depth <= mCullNear)
                nearBits |= kWithinCullNear;
        }
    }
    return common != 0 ? kCulled : nearBits;
}

s32 EViewCamera::ClampToFrustum(f32* p) const
{
    s32 moved = 0;
    for (s32 plane : {kLeft, kRight, kTop, kBottom}) {
        const f32* n = mFrustumPlanes[plane];
        const f32 d = PlaneDistance(n, p);
        if (d > 0.0f) {
            // The side normals have unit length, so stepping back by the distance puts the point
            // on the plane.
            for (int axis = 0; axis < 3; ++axis)
                p[axis] -= d * n[axis];
            moved = 1;
        }
    }
    const f32* n = mFrustumPlanes[kDepth];
    const f32 t = PlaneDistance(n, p);
    // Positive moves forward along the view: with mNear 1, depth 0.25 gives 0.75; with mFar 100,
    // depth 130 gives -30.
    const f32 shift = t < mNear ? mNear - t : t > mFar ? mFar - t : 0.0f;
    if (shift != 0.0f) {
        for (int axis = 0; axis < 3; ++axis)
            p[axis] += shift * n[axis];
        moved = 1;
    }
    return moved;
}

bool EViewCamera::ProjectToScreen(const f32* point, f32* out) const
{
    f32 clip[4];
    Transform4(clip, point, mViewProjection);
    // At w = 0 the divide has no result and a negative w would mirror the point, so out is left
    // untouched.
    if (clip[3] <= 0.0f)
        return false;
    ScreenFromClip(clip, mLogicalViewportTransform, out);
    return true;
}

bool EViewCamera::ProjectToScreenDepth(const f32* point, f32* out, f32 depthBias) const
{
    f32 clip[4];
    Transform4(clip, point, mViewProjection);
    if (clip[3] <= 0.0f)
        return false;
    ScreenFromClip(clip, mLogicalViewportTransform, out);
    // The bias is added before the divide, so it weakens with w: a bias of 1 shifts the depth by
    // 0.1 at w = 10 and by 0.01 at w = 100.
    out[2] = (clip[2] + depthBias) / clip[3];
    return true;
}

// The point is already in camera space, so the projection alone is applied. Unlike
// ProjectToScreen, a negative w is still projected.
void EViewCamera::ProjectCameraPoint(const f32* point, f32* out) const
{
    f32 clip[4];
    Transform4(clip, point, mProjectionMatrix);
    if (clip[3] == 0.0f)
        return;   // on the eye plane: no screen position
    ScreenFromClip(clip, mLogicalViewportTransform, out);
    out[2] = clip[2] / clip[3];
}

bool EViewCamera::IsBackFacing(const f32* p0, const f32* p1, const f32* p2) const
{
    f32 s[3][2];
    const f32* points[3] = {p0, p1, p2};
    // A triangle with a corner that cannot be projected has no usable screen winding and counts as
    // back facing.
    for (int i = 0; i < 3; ++i)
        if (!ProjectToScreen(points[i], s[i]))
            return true;
    // The sign of the cross product of two screen edges gives the winding: (0,0), (1,0), (1,1)
    // gives 1 and faces front, while swapping the last two gives -1. A triangle without area gives
    // 0 and is not back facing.
    const f32 turn = (s[1][0] - s[0][0]) * (s[2][1] - s[1][1]) - (s[1][1] - s[0][1]) * (s[2][0] - s[1][0]);
    return turn < 0.0f;
}

bool EViewCamera::ScreenToWorldRay(const f32* screen, f32* outDirection) const
{
    const f32* t = mLogicalViewportTransform;
    const f32 nx = (screen[0] - t[4]) / t[0];
    const f32 ny = (screen[1] - t[5]) / t[1];
    // Written as a negated range test so that NaN is refused too. outDirection stays untouched on
    // failure, which GetGroundQuad relies on.
    if (!(nx >= -1.0f && nx <= 1.0f && ny >= -1.0f && ny <= 1.0f))
        return false;
    f32 sx, sy;
    GetInverseProjectionScale(&sx, &sy);
    const f32 cx = nx * sx, cy = ny * sy;
    const EMatrix4& m = mCameraMatrix;
    // Rotates the camera-space point (cx, cy, -1) into world space; the minus sign on the third
    // row is its z of -1.
    for (int axis = 0; axis < 3; ++axis)
        outDirection[axis] = cx * m.m[axis] + cy * m.m[4 + axis] - m.m[8 + axis];
    Normalise3(outDirection);
    return true;
}

void EViewCamera::GetFrustumCorner(s32 index, f32* out) const
{
    // The stored corners are camera-space offsets from the eye, so they are rotated first and then
    // moved by the eye position. The mask wraps the index: 5 reads corner 1.
    Rotate3(out, mFrustumCorners[index & 3], mCameraMatrix);
    out[0] += mEyePosition.x;
    out[1] += mEyePosition.y;
    out[2] += mEyePosition.z;
}

void EViewCamera::GetGroundDirection(f32* out, const f32* point, f32 height) const
{
    // Runs from the point back to the eye with the height dropped, hence the sign change below. A
    // point straight above or below the eye leaves x and y at zero.
    f32 u[3] = {mEyePosition.x - point[0], mEyePosition.y - point[1], 0.0f};
    Normalise3(u);
    out[0] = -u[0];
    out[1] = -u[1];
    // IntersectGround sets z to exactly height for a real point, so z tells the two results apart:
    // at height 0, -1 marks a direction.
    out[2] = height - 1.0f;   // below the ground: a direction, not a point
}

void EViewCamera::IntersectGround(f32* out, const f32* point, f32 height) const
{
    f32 u[3] = {mEyePosition.x - point[0], mEyePosition.y - point[1], mEyePosition.z - point[2]};
    Normalise3(u);
    if (u[2] >= kSteepestFlatSlope) {
        // u points back towards the eye, so t is negative when the eye is above the ground: eye z
        // 10, height 0 and u[2] 0.5 give t = -20, which is 20 units forward along the ray.
        const f32 t = (height - mEyePosition.z) / u[2];
        out[0] = mEyePosition.x + t * u[0];
        out[1] = mEyePosition.y + t * u[1];
        out[2] = height;
        return;
    }
    GetGroundDirection(out, point, height);
}

void EViewCamera::GetGroundQuad(const f32* trapezoid, f32* out, f32 height) const
{
    // The trapezoid is upper y, upper width, lower y, lower width, centred on x = 0.5: a width of
    // 0.5 spans 0.25 to 0.75.
    const f32 screens[4][2] = {{0.5f + trapezoid[1] / 2.0f, trapezoid[0]},    // upper right
                               {0.5f - trapezoid[1] / 2.0f, trapezoid[0]},    // upper left
                               {0.5f - trapezoid[3] / 2.0f, trapezoid[2]},    // lower left
                               {0.5f + trapezoid[3] / 2.0f, trapezoid[2]}};   // lower right
    for (int i = 0; i < 4; ++i) {
        // A point outside the viewport has no ray: it stands for the eye itself.
        f32 direction[3] = {0.0f, 0.0f, 0.0f};
        ScreenToWorldRay(screens[i], direction);
        // The ground functions take a point on the ray, so the direction is added to the eye. With
        // a zero direction both end in GetGroundDirection with x and y at zero.
        const f32 q[3] = {mEyePosition.x + direction[0], mEyePosition.y + direction[1],
                          mEyePosition.z + direction[2]};
        if (i < 2)
            GetGroundDirection(out + 3 * i, q, height);
        else
            IntersectGround(out + 3 * i, q, height);
    }
}

void EViewCamera::GetFrustumGroundQuad(f32* out, f32 height) const
{
    // Puts the stored corners in the order GetGroundQuad uses, so both quads read alike: two
    // directions, then two ground points or, for flat rays, directions.
    const s32 corners[4] = {1, 0, 2, 3};   // upper right, upper left, lower left, lower right
    for (int i = 0; i < 4; ++i) {
        f32 q[3];
        GetFrustumCorner(corners[i], q);
        if (i < 2)
            GetGroundDirection(out + 3 * i, q, height);
        else
            IntersectGround(out + 3 * i, q, height);
    }
}
