/*
 * Decides whether a box stands in front of a focus point in three ways: five planes built from an
 * eye, a band between two points that yields an opacity, and a straight segment. BuildFromEye
 * fills the planes and footprint, from which UpdateAxisTests derives the cheaper tests that
 * TestBox uses in footprint mode. The band recomputes its planes lazily, in the first enabled
 * GetFade after `dirty` is set. The quad functions at the end work in x and y alone and share one
 * edge normal.
 */
#include "math/e_cullvolume.h"

#include <cmath>

namespace {

struct V3 {
    f32 x, y, z;
};

V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(const V3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
f32 Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 From(const EVector3& v) { return {v.x, v.y, v.z}; }
V3 From(const f32* p) { return {p[0], p[1], p[2]}; }

// Unit length; a zero vector stays zero.
V3 Normalise(const V3& v)
{
    const f32 length = std::sqrt(Dot(v, v));
    return length == 0.0f ? v : Scale(v, 1.0f / length);
}

// Unit length in the xy plane (z 0); a zero vector stays zero.
V3 Normalise2D(f32 x, f32 y)
{
    const f32 length = std::sqrt(x * x + y * y);
    return length == 0.0f ? V3{x, y, 0.0f} : V3{x / length, y / length, 0.0f};
}

void SetPlane(ECullPlane& record, const V3& normal, f32 d)
{
    const f32 abcd[4] = {normal.x, normal.y, normal.z, d};
    record.Set(abcd);
}

void StorePlane(f32* out, const V3& normal, f32 d)
{
    out[0] = normal.x;
    out[1] = normal.y;
    out[2] = normal.z;
    out[3] = d;
}

constexpr f32 kTinyDelta = 0.000005f;
constexpr f32 kFlatReciprocal = 10000.0f;

} // namespace

ECullVolume  gCullVolume;
// Static storage zeroes this, so `enabled` starts at 0 and GetFade answers 1.0 until the fields
// are filled.
EFadeVolume  gFadeVolume;
ELineSegment gLineSegment = {{}, {}, {}, {}, {}, 1};

// ---- ECullPlane ----------------------------------------------------------------------------------------

void ECullPlane::Set(const f32* abcd)
{
    for (int i = 0; i < 4; ++i)
        plane[i] = abcd[i];
    // The near corner gives the smallest plane value of the eight: the minimum where the normal
    // component is positive, otherwise the maximum. With plane (1, 0, 0, -5), a box from x 6 to 8
    // is tested at 6, giving 1, so all of it is outside; one from 4 to 8 gives -1 and is kept. The
    // indices go stale if `plane` is written without Set.
    for (int i = 0; i < 3; ++i) {
        const bool positive = plane[i] > 0.0f;
        nearIndex[i] = u8(positive ? i : i + 3);
        farIndex[i] = u8(positive ? i + 3 : i);
    }
}

bool ECullPlane::IsOutside(const f32* box) const
{
    return plane[0] * box[nearIndex[0]] + plane[1] * box[nearIndex[1]] + plane[2] * box[nearIndex[2]] + plane[3]
           > 0.0f;
}

// ---- ECullVolume ---------------------------------------------------------------------------------------

ECullVolume::ECullVolume()
    : exempt1(nullptr), exempt2(nullptr), planes{}, footprint{}, axisOffset{}, axisSign{}, axisIndex{},
      enabled(1), footprintMode(1), fadeHeight(0.0f), minimumAlpha(0.0f), instant(0)
{
    // Against a zero plane each box evaluates to 0, which is not above 0, so an unbuilt plane
    // rejects nothing.
    const f32 zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (ECullPlane& p : planes)
        p.Set(zero);
}

// The normals point out of the pyramid only for the corner order the header gives; swapping P0, P1
// with P3, P2 would flip them. Each normal is a cross product with an earlier one, so n0 must come
// first and n1 (plane 4, the top) before n2 (plane 1, the side through P3).
void ECullVolume::BuildFromEye(const EVector3& eye, const EVector3* rectangle)
{
    const V3 E = From(eye);
    const V3 P0 = From(rectangle[0]), P1 = From(rectangle[1]), P2 = From(rectangle[2]), P3 = From(rectangle[3]);
    const V3 a = Sub(P1, E), b = Sub(P2, E), c = Sub(P3, E);

    const V3 n0 = Normalise(Cross(a, b));
    SetPlane(planes[0], n0, -Dot(E, n0));
    const V3 n1 = Normalise(Cross(n0, b));
    SetPlane(planes[4], n1, -Dot(E, n1));
    const V3 n2 = Normalise(Cross(n1, c));
    SetPlane(planes[1], n2, -Dot(E, n2));
    // The far plane holds the upright edge P1 to P2 and is perpendicular to plane 0, so it depends
    // on the eye's direction as well as on the rectangle.
    const V3 n3 = Normalise(Cross(n0, Sub(P1, P2)));
    SetPlane(planes[2], n3, -Dot(P1, n3));
    const V3 n4 = Normalise(Cross(a, n0));
    SetPlane(planes[3], n4, -Dot(E, n4));

    footprint[0] = (P0.x + P1.x) / 2.0f;
    footprint[1] = (P0.y + P1.y) / 2.0f;
    // Must come last: it reads the sign of plane 2's normal and the new footprint.
    UpdateAxisTests();
}

void ECullVolume::UpdateAxisTests()
{
    // Each axis asks whether the box lies wholly beyond the focus in the direction plane 2 faces.
    // With footprint x 10 and a positive normal, the minimum is tested with sign 1 and offset -10,
    // so a box starting at 12 gives 2 and is outside. With a negative normal, the maximum is
    // tested with sign -1 and offset 10, so a box ending at 8 also gives 2.
    for (int i = 0; i < 2; ++i) {
        const bool positive = planes[2].plane[i] > 0.0f;
        axisIndex[i] = u8(positive ? i : i + 3);
        axisSign[i] = positive ? 1.0f : -1.0f;
        axisOffset[i] = -axisSign[i] * footprint[i];
    }
    if (enabled == 0) {
        // The x test then reports every box outside.
        axisOffset[0] = 1.0f;
        axisSign[0] = 0.0f;
    }
}

void ECullVolume::SetEnabled(s32 flag)
{
    if (flag == enabled)
        return;
    enabled = flag;
    UpdateAxisTests();
}

// Passing each plane does not prove an overlap: a box near a pyramid edge can straddle two planes
// and still be reported as 0.
s32 ECullVolume::TestBox(const EInstance* instance, const f32* box) const
{
    if (planes[1].IsOutside(box) || planes[0].IsOutside(box))
        return 1;
    if (footprintMode) {
        for (int i = 0; i < 2; ++i)
            if (box[axisIndex[i]] * axisSign[i] + axisOffset[i] > 0.0f)
                return 1;
        if (planes[3].IsOutside(box) || planes[4].IsOutside(box))
            return 1;
        // An instance whose ground footprint holds the focus is never faded.
        if (box[0] <= footprint[0] && footprint[0] <= box[3] && box[1] <= footprint[1] && footprint[1] <= box[4])
            return 1;
    } else if (planes[2].IsOutside(box) || planes[3].IsOutside(box) || planes[4].IsOutside(box)) {
        return 1;
    }
    // The null check matters because an unused exemption is null too, and a null instance would
    // otherwise match it.
    return instance && (instance == exempt1 || instance == exempt2) ? 1 : 0;
}

// ---- EFadeVolume ---------------------------------------------------------------------------------------

void EFadeVolume::Rebuild()
{
    // Ground mode flattens everything to x and y and stores planes relative to A; the 3D mode
    // stores them in world coordinates. GetFade must subtract `origin` in the first case only.
    const bool ground = spatialMode == 0;
    const V3 A = From(pointA), B = From(pointB);
    origin[0] = A.x;
    origin[1] = A.y;
    origin[2] = ground ? 0.0f : A.z;
    V3 D = Sub(B, A);
    if (ground)
        D.z = 0.0f;

    V3 n;
    if (ground) {
        const f32 length = std::sqrt(D.x * D.x + D.y * D.y);
        n = length == 0.0f ? V3{D.x, D.y, 0.0f} : V3{D.x / length, D.y / length, 0.0f};
        // The far plane lies slightly beyond B: for a ground distance of 10 it sits sqrt(101),
        // about 10.05, from A. The added 1 also keeps it off A when both points coincide.
        StorePlane(planes[1], n, -std::sqrt(Dot(D, D) + 1.0f));
    } else {
        n = Normalise(D);
        StorePlane(planes[1], n, -Dot(B, n));
    }

    // Points to the right of the direction A to B seen from above. The band runs from widthA at A
    // to widthB at B, so its sides need not be parallel.
    const V3 perp = {n.y, -n.x, 0.0f};
    const V3 paMinus = Sub(A, Scale(perp, widthA / 2.0f));
    const V3 pbMinus = Sub(B, Scale(perp, widthB / 2.0f));
    const V3 paPlus = Add(A, Scale(perp, widthA / 2.0f));
    const V3 pbPlus = Add(B, Scale(perp, widthB / 2.0f));

    if (ground) {
        // Relative to A: the side offsets lie in the ground plane.
        const V3 eMinus = Sub(paMinus, pbMinus);
        const V3 nMinus = Normalise2D(eMinus.y, -eMinus.x);
        StorePlane(planes[0], nMinus, -Dot(Sub(paMinus, A), nMinus));
        const V3 ePlus = Sub(pbPlus, paPlus);
        const V3 nPlus = Normalise2D(ePlus.y, -ePlus.x);
        StorePlane(planes[2], nPlus, -Dot(Sub(paPlus, A), nPlus));
    } else {
        const V3 U = From(up);
        // Lifting a point along `up` gives the third point that fixes the side plane; the 5
        // affects only its distance, because the normal is normalised afterwards.
        const V3 qMinus = Add(paMinus, Scale(U, 5.0f));
        const V3 qPlus = Add(paPlus, Scale(U, 5.0f));
        const V3 nMinus = Normalise(Cross(Sub(pbMinus, paMinus), Sub(pbMinus, qMinus)));
        StorePlane(planes[0], nMinus, -Dot(paMinus, nMinus));
        const V3 nPlus = Normalise(Cross(Sub(paPlus, pbPlus), Sub(paPlus, qPlus)));
        StorePlane(planes[2], nPlus, -Dot(pbPlus, nPlus));
    }
    dirty = 0;
}

// The opacity grows with the signed distance of the box's centre from the band, so the size of the
// box plays no part. A largest distance of 2 with bias 0.5 and scale 0.5 gives 0.75, returned as
// it is when it lies between the two limits.
f32 EFadeVolume::GetFade(const f32* box)
{
    if (!enabled)
        return 1.0f;
    if (dirty)
        Rebuild();
    V3 c = {(box[0] + box[3]) / 2.0f, (box[1] + box[4]) / 2.0f, (box[2] + box[5]) / 2.0f};
    if (spatialMode == 0)
        c = {c.x - origin[0], c.y - origin[1], 0.0f};
    // The count is written by the caller; only the five stored planes exist.
    const s32 count = planeCount < 0 ? 0 : planeCount > 5 ? 5 : planeCount;
    // The largest distance wins: being outside one plane is enough to be outside the band. With a
    // count of 0 this starting value goes through the limits unchanged.
    f32 m = -100.0f;
    for (s32 i = 0; i < count; ++i) {
        const f32 distance = Dot(From(planes[i]), c) + planes[i][3] - distanceBias;
        if (distance > m)
            m = distance;
    }
    const f32 v = m * fadeScale;
    if (v >= opaqueLimit)
        return 1.0f;
    if (v < lowerLimit)
        return floorAlpha;
    return v;
}

// ---- ELineSegment --------------------------------------------------------------------------------------

void ELineSegment::Set(const f32* from, const f32* to)
{
    for (int i = 0; i < 3; ++i) {
        start[i] = from[i];
        end[i] = to[i];
        target[i] = to[i];
        delta[i] = to[i] - from[i];
        // An axis the segment barely moves along gets a large finite value instead of a division
        // by almost zero, which puts t far outside 0..1 unless the face practically touches the
        // start.
        reciprocal[i] = std::fabs(delta[i]) > kTinyDelta ? 1.0f / delta[i] : kFlatReciprocal;
    }
    if (!enabled) {
        // No face is ever reached and no footprint holds the target.
        for (f32& r : reciprocal)
            r = kFlatReciprocal;
        target[0] = -10000.0f;
        target[1] = -10000.0f;
    }
}

void ELineSegment::SetEnabled(s32 flag)
{
    if (flag == enabled)
        return;
    // Stored before Set runs, since Set reads it. The true end survives in `end` while disabled,
    // so enabling can restore `target` and the reciprocals.
    enabled = flag;
    const f32 from[3] = {start[0], start[1], start[2]};
    const f32 to[3] = {end[0], end[1], end[2]};
    Set(from, to);
}

s32 ELineSegment::IntersectsBox(const f32* box) const
{
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Only the face the segment meets first on this axis is tried. From x 0 to 10 against a
        // box from 4 to 6, t is 0.4. A segment starting strictly inside the box has these faces
        // behind it, so the result is 0.
        const f32 face = reciprocal[i] > 0.0f ? box[i] : box[i + 3];
        const f32 t = (face - start[i]) * reciprocal[i];
        if (t < 0.0f || t > 1.0f)
            continue;
        const f32 pj = start[j] + t * delta[j];
        const f32 pk = start[k] + t * delta[k];
        if (box[j] <= pj && pj <= box[j + 3] && box[k] <= pk && pk <= box[k + 3])
            return 1;
    }
    return 0;
}

// ---- Ground-plane quads --------------------------------------------------------------------------------

namespace {

// The outward normal of edge i of a counter-clockwise quad, in the ground plane.
V3 EdgeNormal(const EVector3* quad, int i)
{
    const EVector3& a = quad[i];
    const EVector3& b = quad[(i + 1) % 4];
    // Turns the edge a quarter clockwise: (0, 0) to (4, 0) gives (0, -1), pointing away from the
    // quad.
    return Normalise2D(b.y - a.y, -(b.x - a.x));
}

} // namespace

s32 QuadContainsXY(const EVector3* quad, const EVector3& point)
{
    for (int i = 0; i < 4; ++i) {
        const V3 n = EdgeNormal(quad, i);
        // A point exactly on an edge counts as outside.
        if (n.x * (point.x - quad[i].x) + n.y * (point.y - quad[i].y) >= 0.0f)
            return 0;
    }
    return 1;
}

s32 QuadClampXY(const EVector3* quad, EVector3& point)
{
    s32 moved = 0;
    // Each edge works on the point as the previous ones left it. For a square from 0 to 4, the
    // point (6, -2) goes to (6, 0) at the first edge and to (4, 0) at the second.
    for (int i = 0; i < 4; ++i) {
        const V3 n = EdgeNormal(quad, i);
        const f32 s = Dot(n, Sub(From(point), From(quad[i])));
        if (s >= 0.0f) {
            point.x -= n.x * s;
            point.y -= n.y * s;
            moved = 1;
        }
    }
    return moved;
}
