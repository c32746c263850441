// Construction, composition and queries of EMatrix4. The inverses are in e_matrixinvert.cpp.
#include "math/e_matrix.h"

#include <cmath>
#include "sdk_mtx.h"

namespace {

// Bridges to the SDK's vector type, which the PSVEC routines take by pointer; FromVec brings a
// result back.
Vec ToVec(const EVector3& v) { return Vec{ v.x, v.y, v.z }; }
EVector3 FromVec(const Vec& v) { return EVector3{ v.x, v.y, v.z }; }

// Right-handed product: x cross y gives z, so (1, 0, 0) with (0, 1, 0) answers (0, 0, 1). Swapping
// the arguments flips the sign, which is why argument order matters in each frame built below.
EVector3 CrossProduct(const EVector3& a, const EVector3& b)
{
    return EVector3{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// A zero vector is left as it is: the console normalise would turn it into NaNs.
EVector3 NormalizeNonZero(const EVector3& v)
{
    // The test is exact, so a tiny but non-zero vector is still scaled up to unit length.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) {
        return v;
    }
    Vec w = ToVec(v);
    PSVECNormalize(&w, &w);
    return FromVec(w);
}

EVector3 Row(const EMatrix4& m, int r) { return EVector3{ m.At(r, 0), m.At(r, 1), m.At(r, 2) }; }

// w goes to column 3: 0 for an axis row and 1 for the translation row of an affine matrix.
void SetRow(EMatrix4& m, int r, const EVector3& v, f32 w)
{
    m.At(r, 0) = v.x;
    m.At(r, 1) = v.y;
    m.At(r, 2) = v.z;
    m.At(r, 3) = w;
}

EVector3 Column(const EMatrix4& m, int c) { return EVector3{ m.At(0, c), m.At(1, c), m.At(2, c) }; }

// Measures rows 0-2 of the column, so the translation in row 3 never counts as scale.
f32 ColumnMagnitude(const EMatrix4& m, int c)
{
    const Vec column = ToVec(Column(m, c));
    return PSVECMag(&column);
}

// Rows 0-2 are the given axes with column 3 zero; row 3 is the translation with element 15 = 1.
void SetFrame(EMatrix4& m, const EVector3& x, const EVector3& y, const EVector3& z, const EVector3& origin)
{
    SetRow(m, 0, x, 0.0f);
    SetRow(m, 1, y, 0.0f);
    SetRow(m, 2, z, 0.0f);
    SetRow(m, 3, origin, 1.0f);
}

// x = up x z and y = z x x, each normalised, around the given z axis (already normalised).
void SetCameraFrame(EMatrix4& m, const EVector3& eye, const EVector3& z, const EVector3& up)
{
    // The order matters: x is made square to z first, and y from both, so up only has to lean the
    // right way. With up = (0, 1, 0) and z = (0, 0, 1) this gives x = (1, 0, 0) and y = (0, 1, 0).
    // An up exactly along z leaves both x and y as zero rows.
    const EVector3 x = NormalizeNonZero(CrossProduct(up, z));
    const EVector3 y = NormalizeNonZero(CrossProduct(z, x));
    SetFrame(m, x, y, z, eye);
}

// The identity with a rotation in the plane of axes i and j: (i, i) = (j, j) = c, (i, j) = s, (j, i) = -s.
// Callers pass -sin for y, as for RotateColumns.
void SetPlaneRotation(EMatrix4& m, int i, int j, f32 c, f32 s)
{
    // The identity supplies the untouched third axis, row 3 and column 3; only the four elements
    // of the plane are then replaced.
    EMatrix4::SetIdentity(m);
    m.At(i, i) = c;
    m.At(i, j) = s;
    m.At(j, i) = -s;
    m.At(j, j) = c;
}

// Post-multiplies by a rotation that mixes columns i and j: in each of the four rows the pair
// (u, v) becomes (u c - v s, u s + v c). Callers pass -sin for y, whose sine sits the other way round.
void RotateColumns(EMatrix4& m, int i, int j, f32 c, f32 s)
{
    for (int r = 0; r < 4; ++r) {
        // Both old values are read before either is written, since each result needs both.
        const f32 u = m.At(r, i);
        const f32 v = m.At(r, j);
        m.At(r, i) = u * c - v * s;
        m.At(r, j) = u * s + v * c;
    }
}

// Mixes rows (i, j) in columns 0-2 by a pre-multiplied rotation: row i = c row i + s row j, row j =
// -s row i + c row j.
void RotateRows(EMatrix4& m, int i, int j, f32 c, f32 s)
{
    // Stopping at column 2 keeps column 3 of both rows as it was.
    for (int col = 0; col < 3; ++col) {
        const f32 u = m.At(i, col);
        const f32 v = m.At(j, col);
        m.At(i, col) = c * u + s * v;
        m.At(j, col) = -s * u + c * v;
    }
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------------

EMatrix4& EMatrix4::SetIdentity(EMatrix4& m)
{
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 row-major array the diagonal sits at indices 0, 5, 10 and 15, the multiples of
        // 5.
        m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    return m;
}

void EMatrix4::SetTranslation(EMatrix4& m, const EVector3& v)
{
    SetIdentity(m);
    m.At(3, 0) = v.x;
    m.At(3, 1) = v.y;
    m.At(3, 2) = v.z;
}

void EMatrix4::SetScale(EMatrix4& m, const EVector3& v)
{
    SetIdentity(m);
    m.At(0, 0) = v.x;
    m.At(1, 1) = v.y;
    m.At(2, 2) = v.z;
}

void EMatrix4::SetRotationX(EMatrix4& m, f32 angle)
{
    SetPlaneRotation(m, 1, 2, std::cos(angle), std::sin(angle));
}

void EMatrix4::SetRotationY(EMatrix4& m, f32 angle)
{
    // The negated sine puts -sin at (0, 2) and +sin at (2, 0), so a quarter turn takes (0, 0, 1)
    // to (1, 0, 0), as a right-handed turn about y must.
    SetPlaneRotation(m, 0, 2, std::cos(angle), -std::sin(angle));
}

void EMatrix4::SetRotationZ(EMatrix4& m, f32 angle)
{
    SetPlaneRotation(m, 0, 1, std::cos(angle), std::sin(angle));
}

// Builds the axis-angle rotation laid out for row vectors. The axis must have unit length,
// otherwise the rows are no longer orthonormal. For axis (0, 0, 1) row 0 becomes (c, s, 0) and row
// 1 (-s, c, 0), the same as SetRotationZ.
void EMatrix4::SetRotationAxis(EMatrix4& m, const EVector3& axis, f32 angle)
{
    const f32 s = std::sin(angle);
    const f32 c = std::cos(angle);
    const f32 t = 1.0f - c;
    const f32 x = axis.x, y = axis.y, z = axis.z;
    SetRow(m, 0, EVector3{ x * x * t + c, x * y * t + z * s, x * z * t - y * s }, 0.0f);
    SetRow(m, 1, EVector3{ x * y * t - z * s, y * y * t + c, y * z * t + x * s }, 0.0f);
    SetRow(m, 2, EVector3{ x * z * t + y * s, y * z * t - x * s, z * z * t + c }, 0.0f);
    SetRow(m, 3, EVector3{ 0.0f, 0.0f, 0.0f }, 1.0f);
}

// The angle comes from the dot product and the axis from a cross b, so a positive angle turns a
// towards b. For a = (1, 0, 0), b = (0, 1, 0) and t = 0.5 the angle is pi/2, the axis is z, and
// the result turns a by pi/4 to about (0.707, 0.707, 0).
void EMatrix4::SetRotationArc(EMatrix4& m, const EVector3& a, const EVector3& b, f32 t)
{
    Vec va = ToVec(a);
    Vec vb = ToVec(b);
    // Unit directions that are nearly equal can give a dot product just above 1 in single precision;
    // acos would answer NaN and poison the whole matrix, so the product is clamped first.
    f32 dot = PSVECDotProduct(&va, &vb);
    dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
    const f32 angle = std::acos(dot);
    EVector3 axis = CrossProduct(a, b);
    Vec vaxis = ToVec(axis);
    const f32 length = PSVECMag(&vaxis);
    // Dividing by a zero length would make the axis NaN. For equal directions the angle is 0, so
    // the choice of axis has no effect and the result is the identity.
    if (length == 0.0f) {
        axis = EVector3::YAxis;     // equal or opposite directions turn about y
    } else {
        axis = EVector3{ axis.x / length, axis.y / length, axis.z / length };
    }
    SetRotationAxis(m, axis, t * angle);
}

void EMatrix4::SetRotationArcAt(EMatrix4& m, const EVector3& position, const EVector3& b, const EVector3& a)
{
    // The parameters arrive as b, then a, and are swapped back here: the full turn takes a onto b.
    // The position has to be written afterwards, because SetRotationArc resets row 3.
    SetRotationArc(m, a, b, 1.0f);
    m.At(3, 0) = position.x;
    m.At(3, 1) = position.y;
    m.At(3, 2) = position.z;
}

void EMatrix4::SetLookAt(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up)
{
    SetCameraFrame(m, eye, NormalizeNonZero(Sub(eye, target)), up);
}

void EMatrix4::SetFacing(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up)
{
    // Reversing z also reverses x, since x is up cross z; y keeps pointing to the side of up.
    SetCameraFrame(m, eye, NormalizeNonZero(Sub(target, eye)), up);
}

void EMatrix4::SetView(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up)
{
    // The camera's world matrix takes camera space to world space; its inverse takes world points
    // into camera space, which is what a view needs.
    EMatrix4 world;
    SetLookAt(world, eye, target, up);
    InvertAffine(m, world);
}

void EMatrix4::SetScaledView(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up,
                             f32 a, f32 b, f32 c, f32 d)
{
    SetView(m, eye, target, up);
    // Scaling after the view stretches camera-space x and y, including the translation row. With a
    // = 4 and c = 2, every camera-space x is halved.
    PostScale(m, EVector3{ c / a, d / b, 1.0f });
}

void EMatrix4::SetPerspective(EMatrix4& m, f32 fovDegrees, f32 aspect, f32 nearZ, f32 farZ)
{
    SetIdentity(m);
    const f32 half = fovDegrees * 0.017453292f * 0.5f;
    // The cotangent of half the field of view. At 90 degrees k is 1; an aspect of 2 then halves
    // the x scale to 0.5.
    const f32 k = std::cos(half) / std::sin(half);
    m.At(0, 0) = k / aspect;
    m.At(1, 1) = k;
    // Together with (3, 2), this maps depth to -1 at the near plane and 0 at the far plane after
    // the divide by w. For near 1 and far 3 the elements are -0.5 and -1.5: z = -1 gives (0.5 -
    // 1.5) / 1 = -1, and z = -3 gives (1.5 - 1.5) / 3 = 0.
    m.At(2, 2) = nearZ / (nearZ - farZ);
    // Makes w = -z, the distance in front of a camera looking down -z; the 1 that SetIdentity left
    // at (3, 3) must be cleared for this to hold.
    m.At(2, 3) = -1.0f;
    m.At(3, 2) = nearZ * farZ / (nearZ - farZ);
    m.At(3, 3) = 0.0f;
}

// Maps left..right and bottom..top to -1..1, and depth to -1 at near and 0 at far, the same depth
// range as SetPerspective. With left 0 and right 640, x = 0 goes to -1 and x = 640 to 1.
void EMatrix4::SetOrthographic(EMatrix4& m, f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ)
{
    SetIdentity(m);
    m.At(0, 0) = 2.0f / (right - left);
    m.At(1, 1) = 2.0f / (top - bottom);
    m.At(2, 2) = -1.0f / (farZ - nearZ);
    m.At(3, 0) = -(right + left) / (right - left);
    m.At(3, 1) = -(top + bottom) / (top - bottom);
    m.At(3, 2) = -farZ / (farZ - nearZ);
    m.At(3, 3) = 1.0f;
}

void EMatrix4::SetScreenProjection(EMatrix4& out, const EVector3& eye, const EVector3& target,
                                   const EVector3& up, f32 fovDegrees, f32 aspect, f32 width, f32 height)
{
    EMatrix4 view, projection, screen, viewProjection;
    SetView(view, eye, target, up);
    // With near 0 and far 1 both depth elements become zero, so the z result carries no depth;
    // only x, y and w are of use.
    SetPerspective(projection, fovDegrees, aspect, 0.0f, 1.0f);
    // Scale first, then offset: for a width of 640, x = -1 goes to -320 + 320 = 0 and x = 1 to
    // 640. The offset sits in row 3, so it is multiplied by w and comes out right after the
    // divide.
    SetScale(screen, EVector3{ width / 2.0f, height / 2.0f, 1.0f });
    Translate(screen, EVector3{ width / 2.0f, height / 2.0f, 0.0f });
    Multiply(viewProjection, view, projection);
    Multiply(out, viewProjection, screen);
}

void EMatrix4::Copy(EMatrix4& dst, const EMatrix4& src)
{
    for (int i = 0; i < 16; ++i) {
        dst.m[i] = src.m[i];
    }
}

// ---- Composition -----------------------------------------------------------------------------------------

void EMatrix4::Multiply(EMatrix4& out, const EMatrix4& a, const EMatrix4& b)
{
    // The casts view the sixteen floats as four rows of four, which matches the layout that At
    // indexes.
    PSMTX44Concat(reinterpret_cast<const f32(*)[4]>(a.m), reinterpret_cast<const f32(*)[4]>(b.m),
                  reinterpret_cast<f32(*)[4]>(out.m));
}

void EMatrix4::Translate(EMatrix4& m, const EVector3& v)
{
    // Adding to row 3 alone equals m x T(v) only while column 3 is (0, 0, 0, 1), so this is not
    // for projection matrices.
    m.At(3, 0) += v.x;
    m.At(3, 1) += v.y;
    m.At(3, 2) += v.z;
}

void EMatrix4::PreTranslate(EMatrix4& m, const EVector3& v)
{
    // Moves along the matrix's own axes: if row 0 is (2, 0, 0), v = (1, 0, 0) shifts the
    // translation by 2 in x. Rows 0-2 are only read, so updating row 3 in place is fine.
    for (int c = 0; c < 3; ++c) {
        m.At(3, c) += v.x * m.At(0, c) + v.y * m.At(1, c) + v.z * m.At(2, c);
    }
}

void EMatrix4::ScaleAxes(EMatrix4& m, const EVector3& v)
{
    // Each row takes one factor, so the scale acts along the local axes before the rotation and
    // the translation stays put.
    const f32 scale[3] = { v.x, v.y, v.z };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m.At(r, c) *= scale[r];
        }
    }
}

void EMatrix4::PostScale(EMatrix4& m, const EVector3& v)
{
    for (int r = 0; r < 4; ++r) {
        m.At(r, 0) *= v.x;
        m.At(r, 1) *= v.y;
        m.At(r, 2) *= v.z;
    }
}

EMatrix4& EMatrix4::ScaleRotation(EMatrix4& m, f32 s)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m.At(r, c) *= s;
        }
    }
    return m;
}

// Row 3 is mixed too, so the translation swings around the world origin. PreRotateX leaves row 3
// alone and turns the object about its own position instead.
void EMatrix4::RotateX(EMatrix4& m, f32 angle)
{
    RotateColumns(m, 1, 2, std::cos(angle), std::sin(angle));
}

void EMatrix4::RotateY(EMatrix4& m, f32 angle)
{
    // About y the sine enters with the opposite sign: column 2 feeds column 0 positively.
    RotateColumns(m, 0, 2, std::cos(angle), -std::sin(angle));
}

void EMatrix4::RotateZ(EMatrix4& m, f32 angle)
{
    RotateColumns(m, 0, 1, std::cos(angle), std::sin(angle));
}

void EMatrix4::PreRotateX(EMatrix4& m, f32 angle)
{
    RotateRows(m, 1, 2, std::cos(angle), std::sin(angle));
}

void EMatrix4::PreRotateY(EMatrix4& m, f32 angle)
{
    RotateRows(m, 0, 2, std::cos(angle), -std::sin(angle));
}

void EMatrix4::PreRotateZ(EMatrix4& m, f32 angle)
{
    RotateRows(m, 0, 1, std::cos(angle), std::sin(angle));
}

void EMatrix4::SetForward(EMatrix4& m, const EVector3& d)
{
    // The old row 1 serves as the up hint and must be read before it is overwritten below. d is
    // not normalised, so its length becomes the length of row 2; a d along the old row 1 leaves
    // rows 0 and 1 zero.
    const EVector3 x = NormalizeNonZero(CrossProduct(Row(m, 1), d));
    const EVector3 y = NormalizeNonZero(CrossProduct(d, x));
    // Passing the old column 3 element back in keeps that column unchanged.
    SetRow(m, 0, x, m.At(0, 3));
    SetRow(m, 1, y, m.At(1, 3));
    SetRow(m, 2, d, m.At(2, 3));
}

void EMatrix4::NormalizeColumns(EMatrix4& m)
{
    for (int c = 0; c < 3; ++c) {
        SetColumn(m, c, NormalizeNonZero(Column(m, c)));
    }
}

void EMatrix4::Transpose(EMatrix4& out, const EMatrix4& in)
{
    // Through a copy: transposing a matrix onto itself would otherwise read elements already swapped.
    const EMatrix4 source = in;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.At(r, c) = source.At(c, r);
        }
    }
}

void EMatrix4::BlendFrames(EMatrix4& out, const EMatrix4& a, const EMatrix4& b, f32 t)
{
    // Rows are read into locals before SetFrame writes, so out may be a or b. Row 0 of the inputs
    // is never used; it follows from the other two.
    const auto lerpRow = [&](int r) {
        return EVector3{ a.At(r, 0) + (b.At(r, 0) - a.At(r, 0)) * t, a.At(r, 1) + (b.At(r, 1) - a.At(r, 1)) * t,
                         a.At(r, 2) + (b.At(r, 2) - a.At(r, 2)) * t };
    };
    const EVector3 origin = lerpRow(3);
    const EVector3 up = lerpRow(1);
    const EVector3 forward = lerpRow(2);
    // Both cross products use the blended, not yet normalised rows.
    const EVector3 x = CrossProduct(up, forward);
    // Up keeps its blended direction and forward gives way: z is rebuilt square to up. With up =
    // (0, 1, 0) and forward = (0, 0, 1), x is (1, 0, 0) and z comes back as (0, 0, 1).
    const EVector3 z = CrossProduct(x, up);
    SetFrame(out, NormalizeNonZero(x), NormalizeNonZero(up), NormalizeNonZero(z), origin);
}

// ---- Queries ---------------------------------------------------------------------------------------------

void EMatrix4::TransformVector4(EVector4& out, const EVector4& v, const EMatrix4& m)
{
    // Works from a copy because out may be v, and every result needs all the old components.
    const EVector4 in = v;
    out.x = in.x * m.At(0, 0) + in.y * m.At(1, 0) + in.z * m.At(2, 0) + in.w * m.At(3, 0);
    out.y = in.x * m.At(0, 1) + in.y * m.At(1, 1) + in.z * m.At(2, 1) + in.w * m.At(3, 1);
    out.z = in.x * m.At(0, 2) + in.y * m.At(1, 2) + in.z * m.At(2, 2) + in.w * m.At(3, 2);
    out.w = in.x * m.At(0, 3) + in.y * m.At(1, 3) + in.z * m.At(2, 3) + in.w * m.At(3, 3);
}

void EMatrix4::TransformDirection(EVector3& out, const EVector3& d, const EMatrix4& m)
{
    const EVector3 in = d;
    out.x = in.x * m.At(0, 0) + in.y * m.At(1, 0) + in.z * m.At(2, 0);
    out.y = in.x * m.At(0, 1) + in.y * m.At(1, 1) + in.z * m.At(2, 1);
    out.z = in.x * m.At(0, 2) + in.y * m.At(1, 2) + in.z * m.At(2, 2);
}

void EMatrix4::TransformPoint(EVector3& out, const EVector3& p, const EMatrix4& m)
{
    // There is no divide by w here; a projection needs TransformVector4 and a divide by the
    // caller.
    TransformDirection(out, p, m);
    out.x += m.At(3, 0);
    out.y += m.At(3, 1);
    out.z += m.At(3, 2);
}

void EMatrix4::GetColumn(const EMatrix4& m, int c, EVector3& out)
{
    out = Column(m, c);
}

void EMatrix4::SetColumn(EMatrix4& m, int c, const EVector3& v)
{
    m.At(0, c) = v.x;
    m.At(1, c) = v.y;
    m.At(2, c) = v.z;
}

// Column lengths recover factors applied by PostScale to a rotation. Factors from ScaleAxes sit in
// the rows: (2, 1, 1) applied to a quarter turn about z reads back as 1 in x and 2 in y.
f32 EMatrix4::GetScaleX(const EMatrix4& m) { return ColumnMagnitude(m, 0); }
f32 EMatrix4::GetScaleY(const EMatrix4& m) { return ColumnMagnitude(m, 1); }
f32 EMatrix4::GetScaleZ(const EMatrix4& m) { return ColumnMagnitude(m, 2); }

f32 EMatrix4::GetMaxAxisScale(const EMatrix4& m)
{
    f32 largest = 0.0f;
    for (int c = 0; c < 3; ++c) {
        // For an input whose components are at most R in size, output component c is at most R
        // times this sum. A 45 degree turn about z gives 1.414, so the answer can exceed the true
        // scale.
        const f32 sum = std::fabs(m.At(0, c)) + std::fabs(m.At(1, c)) + std::fabs(m.At(2, c));
        if (sum > largest) {
            largest = sum;
        }
    }
    return largest;
}

// In a matrix of that build, row 2 is (cos x sin y, -sin x, cos x cos y), free of z, and column 1
// starts with sin z cos x and cos z cos x. The atan2 ratios cancel a uniform positive scale. Near
// x = +-pi/2 cos x vanishes, and y and z can no longer be told apart.
void EMatrix4::GetEulerAngles(const EMatrix4& m, f32& y, f32& x, f32& z)
{
    y = std::atan2(m.At(2, 0), m.At(2, 2));
    x = -std::atan2(m.At(2, 1), std::sqrt(m.At(2, 0) * m.At(2, 0) + m.At(2, 2) * m.At(2, 2)));
    z = -std::atan2(-m.At(0, 1), m.At(1, 1));
}

void EMatrix4::GetLookAt(const EMatrix4& m, EVector3& eye, EVector3& target, EVector3& up)
{
    const EVector3 row3 = Row(m, 3);
    const EVector3 row2 = Row(m, 2);
    const EVector3 row0 = Row(m, 0);
    eye = row3;
    // The distance to the original target is not stored in the matrix, so the target returned lies
    // one row 2 length from the eye, along the line of sight.
    target = Sub(row3, row2);
    up = CrossProduct(row2, row0);
}
