// Quaternion arithmetic, conversions and interpolation, and the two matrix operations that work through
// quaternions.
#include "math/e_quaternion.h"

#include <cmath>

#include "io/e_storable.h"

namespace {

// Ends closer than this (by their four-component dot product) are blended linearly: the sine of the angle
// between them is too small to divide by.
constexpr f32 kSlerpLinearDot = 0.999f;

// Slerp steps 3 to 5, once the shorter-arc choice (if any) has been made.
void SlerpFrom(EQuaternion& out, const EQuaternion& a, const EQuaternion& b, f32 d, f32 t)
{
    // Exact ends return the input as it is, with no rounding and no normalising.
    if (t == 0.0f) {
        out = a;
        return;
    }
    if (t == 1.0f) {
        out = b;
        return;
    }
    // A NaN dot product takes the linear branch too.
    if (!(d < kSlerpLinearDot)) {
        // This branch also keeps a dot product rounded to just above 1 away from acos. A straight
        // blend falls slightly inside the unit sphere, so it is normalised.
        EQuaternion blended;
        EQuaternion::Lerp(blended, a, b, t);
        EQuaternion::Normalize(out, blended);
        return;
    }
    // The weights are sin((1 - t) theta) / sin(theta) and sin(t theta) / sin(theta). For d = 0 and
    // t = 0.5, theta is pi/2 and both weights are 0.707, which keeps unit length.
    const f32 theta = std::acos(d);
    const f32 r = 1.0f / std::sin(theta);
    const f32 sa = std::sin((1.0f - t) * theta) * r;
    const f32 sb = std::sin(t * theta) * r;
    out = EQuaternion{ a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb };
}

f32 QuatDot(const EQuaternion& a, const EQuaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

// Returns q so that the call can stand as an argument, as in Fraction.
EQuaternion& EQuaternion::SetIdentity(EQuaternion& q)
{
    q = EQuaternion{ 0.0f, 0.0f, 0.0f, 1.0f };
    return q;
}

void EQuaternion::Scale(EQuaternion& out, const EQuaternion& q, f32 s)
{
    out = EQuaternion{ q.x * s, q.y * s, q.z * s, q.w * s };
}

// Blends component by component without normalising; SlerpFrom does that afterwards.
void EQuaternion::Lerp(EQuaternion& out, const EQuaternion& a, const EQuaternion& b, f32 t)
{
    out = EQuaternion{ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                       a.w + (b.w - a.w) * t };
}

void EQuaternion::Normalize(EQuaternion& out, const EQuaternion& q)
{
    const f32 length = std::sqrt(QuatDot(q, q));
    // A zero quaternion has no direction to keep, so it becomes the identity instead of being
    // divided by zero.
    if (length == 0.0f) {
        SetIdentity(out);
        return;
    }
    Scale(out, q, 1.0f / length);
}

// The Hamilton product: as a rotation, p x q applies q first and then p, the reverse of
// EMatrix4::Multiply. All components are computed before out is assigned, so out may be p or q.
void EQuaternion::Multiply(EQuaternion& out, const EQuaternion& p, const EQuaternion& q)
{
    out = EQuaternion{ p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                       p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                       p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                       p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z };
}

// Uses half the angle and expects a unit axis: pi/2 about z gives (0, 0, 0.707, 0.707).
void EQuaternion::FromAngleAxis(EQuaternion& q, const EVector3& axis, f32 angle)
{
    const f32 s = std::sin(angle * 0.5f);
    q = EQuaternion{ axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f) };
}

void EQuaternion::ToAxisAngle(const EQuaternion& q, EVector3& axis, f32& angle)
{
    const f32 sinSquared = 1.0f - q.w * q.w;
    // Covers w at +-1, and slightly beyond through rounding, where acos would give NaN and the
    // axis would be divided by zero. With no turn the axis is arbitrary, so x is used.
    if (sinSquared <= 0.0f) {
        angle = 0.0f;
        axis = EVector3::XAxis;
        return;
    }
    // The angle lies between 0 and 2 pi; a negative w gives more than pi, the long way round.
    angle = 2.0f * std::acos(q.w);
    const f32 r = 1.0f / std::sqrt(sinSquared);
    axis = EVector3{ q.x * r, q.y * r, q.z * r };
}

void EQuaternion::FromEuler(EQuaternion& q, f32 ax, f32 ay, f32 az)
{
    EQuaternion qx, qy, qz, yx;
    FromAngleAxis(qx, EVector3::XAxis, ax);
    FromAngleAxis(qy, EVector3::YAxis, ay);
    FromAngleAxis(qz, EVector3::ZAxis, az);
    // Since the right factor acts first, the result turns about x, then y, then z. This is not the
    // order that EMatrix4::GetEulerAngles takes apart, which is z, x, y.
    Multiply(yx, qy, qx);
    Multiply(q, qz, yx);
}

// Expects a unit quaternion and resets the translation to zero. For (0, 0, 0.707, 0.707), zz and
// wz are both 1, so row 0 becomes (0, 1, 0): x turns to y.
void EQuaternion::ToMatrix(const EQuaternion& q, EMatrix4& m)
{
    const f32 x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const f32 xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const f32 xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const f32 wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    f32* e = m.m;
    e[0] = 1.0f - (yy + zz);
    e[1] = xy + wz;
    e[2] = xz - wy;
    e[3] = 0.0f;
    e[4] = xy - wz;
    e[5] = 1.0f - (xx + zz);
    e[6] = yz + wx;
    e[7] = 0.0f;
    e[8] = xz + wy;
    e[9] = yz - wx;
    e[10] = 1.0f - (xx + yy);
    e[11] = 0.0f;
    e[12] = 0.0f;
    e[13] = 0.0f;
    e[14] = 0.0f;
    e[15] = 1.0f;
}

void EQuaternion::FromMatrix(EQuaternion& q, const EMatrix4& m)
{
    // For a pure rotation the trace is 4 w w - 1, so s below is 2 w and r is 1 / (4 w). A positive
    // trace means w is above 0.5, which keeps the division well away from zero.
    const f32 trace = m.At(0, 0) + m.At(1, 1) + m.At(2, 2);
    if (trace > 0.0f) {
        const f32 s = std::sqrt(trace + 1.0f);
        const f32 r = 0.5f / s;
        q = EQuaternion{ (m.At(1, 2) - m.At(2, 1)) * r, (m.At(2, 0) - m.At(0, 2)) * r,
                         (m.At(0, 1) - m.At(1, 0)) * r, s * 0.5f };
        return;
    }
    // The largest diagonal element picks the component computed from the square root; ties keep the lower.
    static const int kNext[3] = { 1, 2, 0 };
    int i = 0;
    if (m.At(1, 1) > m.At(0, 0))
        i = 1;
    if (m.At(2, 2) > m.At(i, i))
        i = 2;
    const int j = kNext[i];
    const int k = kNext[j];
    // Here s is twice the size of component i. With no positive trace the largest component is at
    // least 0.5, so s is at least 1. A half turn about x has diagonal (1, -1, -1): s = 2 and the
    // result is (1, 0, 0, 0).
    const f32 s = std::sqrt(m.At(i, i) - m.At(j, j) - m.At(k, k) + 1.0f);
    const f32 r = 0.5f / s;
    f32 v[3];
    v[i] = s * 0.5f;
    v[j] = (m.At(i, j) + m.At(j, i)) * r;
    v[k] = (m.At(i, k) + m.At(k, i)) * r;
    // The cyclic order i, j, k from kNext gives w its sign; swapping j and k would reverse the
    // rotation.
    q = EQuaternion{ v[0], v[1], v[2], (m.At(j, k) - m.At(k, j)) * r };
}

f32 EQuaternion::GetAngleAbout(const EQuaternion& q, const EVector3& v)
{
    EVector3 axis;
    f32 angle;
    ToAxisAngle(q, axis, angle);
    // The dot product weights the angle by how far the axis agrees with v: a quarter turn about z
    // gives pi/2 for v = z, -pi/2 for -z and 0 for x.
    return angle * (axis.x * v.x + axis.y * v.y + axis.z * v.z);
}

void EQuaternion::Slerp(EQuaternion& out, const EQuaternion& a, EQuaternion& b, f32 t)
{
    f32 d = QuatDot(a, b);
    if (d < 0.0f) {
        // q and -q are the same rotation, so negating b picks the shorter arc. This changes the
        // caller's b, which is why it is not const.
        b = EQuaternion{ -b.x, -b.y, -b.z, -b.w };
        d = -d;
    }
    SlerpFrom(out, a, b, d, t);
}

// Keeps the sign of b, so the path may take the longer arc, and b is left unchanged.
void EQuaternion::SlerpDirect(EQuaternion& out, const EQuaternion& a, const EQuaternion& b, f32 t)
{
    SlerpFrom(out, a, b, QuatDot(a, b), t);
}

void EQuaternion::Fraction(EQuaternion& out, const EQuaternion& q, f32 t)
{
    if (t == 0.0f) {
        SetIdentity(out);
        return;
    }
    if (t == 1.0f) {
        out = q;
        return;
    }
    // From the identity the dot product is q.w: a negative w turns q to its shorter-arc form first.
    EQuaternion identity, end = q;
    // Slerp may negate its end, so it gets the local copy. A quarter turn with t = 0.5 gives an
    // eighth turn about the same axis.
    Slerp(out, SetIdentity(identity), end, t);
}

// ---- Matrix operations through quaternions ----------------------------------------------------------------

void EMatrix4::Interpolate(EMatrix4& out, const EMatrix4& a, const EMatrix4& b, f32 t)
{
    // Blended before anything is written, because out may be a or b and ToMatrix clears row 3; the
    // result is stored last for the same reason.
    f32 translation[3];
    for (int c = 0; c < 3; ++c)
        translation[c] = a.At(3, c) + (b.At(3, c) - a.At(3, c)) * t;
    EQuaternion qa, qb, q;
    EQuaternion::FromMatrix(qa, a);
    EQuaternion::FromMatrix(qb, b);
    EQuaternion::Slerp(q, qa, qb, t);
    EQuaternion::ToMatrix(q, out);
    for (int c = 0; c < 3; ++c)
        out.At(3, c) = translation[c];
}

f32 EMatrix4::GetAngleAbout(const EMatrix4& m, const EVector3& v)
{
    EQuaternion q;
    EQuaternion::FromMatrix(q, m);
    return EQuaternion::GetAngleAbout(q, v);
}

// ---- Storable stream --------------------------------------------------------------------------------------

EStorableStream& EStorableStream::WriteQuaternion(const EQuaternion& q)
{
    // The stored order is x, y, z, w, and ReadQuaternion must match it.
    const f32 v[4] = { q.x, q.y, q.z, q.w };
    return WriteVector4(v);
}

EStorableStream& EStorableStream::ReadQuaternion(EQuaternion& q)
{
    f32 v[4];
    ReadVector4(v);
    q = EQuaternion{ v[0], v[1], v[2], v[3] };
    return *this;
}
