/*
 * Checks EMatrix4, EInvertSquareMatrix and the random generator against hand-worked matrices,
 * explicit products and round trips. Vectors are rows multiplied from the left, so translation
 * sits in row 3 and Multiply(out, a, b) applies a before b; the expected products rely on that
 * order. SampleAffine supplies a matrix with rotation, uneven scale and translation, on which a
 * swapped order shows up. In-place operations run on copies, so the base matrix stays available
 * for the comparison.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "math/e_matrix.h"
#include "math/e_random.h"

namespace matrix_test {

constexpr f32 kPi = 3.14159265f;

EMatrix4 Identity()
{
    EMatrix4 m;
    return EMatrix4::SetIdentity(m);
}

// A general affine matrix: rotation, non-uniform scale and translation.
EMatrix4 SampleAffine()
{
    // The axis is of unit length (0.2304 + 0.36 + 0.4096 = 1). Scale comes first, then rotation,
    // so rows 0 to 2 have lengths 2, 0.5 and 3. Translating last puts (4, -5, 6) into row 3
    // unrotated and unscaled.
    EMatrix4 r, s, m;
    EMatrix4::SetRotationAxis(r, EVector3{ 0.48f, 0.6f, 0.64f }, 0.9f);
    EMatrix4::SetScale(s, EVector3{ 2.0f, 0.5f, 3.0f });
    EMatrix4::Multiply(m, s, r);
    EMatrix4::Translate(m, EVector3{ 4.0f, -5.0f, 6.0f });
    return m;
}

// The tolerance is absolute and applies to each element. An eps of 0 demands equal values, and a
// NaN element fails because no comparison with it holds.
void ExpectNear(const EMatrix4& actual, const EMatrix4& expected, f32 eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], eps) << "element " << i;
    }
}

// The default w of 1 makes v a point, so translation applies. The result's w is dropped without a
// divide, which suits affine and orthographic matrices; the perspective cases call
// TransformVector4 and divide themselves.
EVector3 Apply(const EVector3& v, const EMatrix4& m, f32 w = 1.0f)
{
    EVector4 out;
    EMatrix4::TransformVector4(out, EVector4{ v.x, v.y, v.z, w }, m);
    return EVector3{ out.x, out.y, out.z };
}

void ExpectNear(const EVector3& actual, const EVector3& expected, f32 eps = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}


TEST(MatrixRotation, RightHandedAboutEachAxisAndMatchesTheAxisForm)
{
    // The quarter turns run y to z, z to x and x to y, the cyclic order of a right-handed system.
    // A wrong sign would send `from` to the opposite of `to`.
    struct Case {
        void (*set)(EMatrix4&, f32);
        EVector3 axis;
        EVector3 from;
        EVector3 to;        // image of `from` under a quarter turn
    } cases[] = {
        { EMatrix4::SetRotationX, EVector3::XAxis, EVector3::YAxis, EVector3::ZAxis },
        { EMatrix4::SetRotationY, EVector3::YAxis, EVector3::ZAxis, EVector3::XAxis },
        { EMatrix4::SetRotationZ, EVector3::ZAxis, EVector3::XAxis, EVector3::YAxis },
    };
    for (const Case& c : cases) {
        EMatrix4 quarter, byAxis;
        c.set(quarter, kPi / 2);
        ExpectNear(Apply(c.from, quarter), c.to);
        EMatrix4::SetRotationAxis(byAxis, c.axis, kPi / 2);
        ExpectNear(byAxis, quarter);

        // At a quarter turn the cosine is 0, so errors in the cosine terms can hide. At 0.7 both
        // sine (0.64) and cosine (0.76) take part.
        EMatrix4 general, generalByAxis;
        c.set(general, 0.7f);
        EMatrix4::SetRotationAxis(generalByAxis, c.axis, 0.7f);
        ExpectNear(generalByAxis, general);
    }
}

TEST(MatrixComposition, InPlaceOperationsEqualTheirProducts)
{
    const EMatrix4 base = SampleAffine();
    const EVector3 v = { 1.5f, -2.0f, 0.25f };
    EMatrix4 t, s;
    EMatrix4::SetTranslation(t, v);
    EMatrix4::SetScale(s, v);

    // Exactly one of left and right is set in each entry, and it tells on which side of base the
    // factor goes. With row vectors, a factor on the right acts after base and one on the left
    // before it.
    struct Case {
        const char* name;
        void (*apply)(EMatrix4&, const EVector3&);
        const EMatrix4* left;     // expected = left x base, or base x right
        const EMatrix4* right;
    } cases[] = {
        { "Translate", EMatrix4::Translate, nullptr, &t },
        { "PreTranslate", EMatrix4::PreTranslate, &t, nullptr },
        { "PostScale", EMatrix4::PostScale, nullptr, &s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operation changes its matrix in place, so it gets a fresh copy and base stays intact
        // for the product below.
        EMatrix4 actual = base, expected;
        c.apply(actual, v);
        if (c.left) {
            EMatrix4::Multiply(expected, *c.left, base);
        } else {
            EMatrix4::Multiply(expected, base, *c.right);
        }
        ExpectNear(actual, expected, 1e-4f);
    }

    // ScaleAxes is S x m on the axes only: unlike PostScale it leaves the translation alone.
    EMatrix4 scaled = base, expected;
    EMatrix4::ScaleAxes(scaled, v);
    EMatrix4::Multiply(expected, s, base);
    ExpectNear(scaled, expected, 1e-4f);
    // Row 3 of s is (0, 0, 0, 1), so s x base passes the translation row through, and ScaleAxes
    // must keep it exactly.
    EXPECT_EQ(scaled.At(3, 0), base.At(3, 0));
    EMatrix4 post = base;
    EMatrix4::PostScale(post, v);
    // Scaling after base multiplies the translation too: 4 x 1.5 = 6.
    EXPECT_FLOAT_EQ(post.At(3, 0), base.At(3, 0) * v.x);

    EMatrix4 uniform = base;
    EMatrix4::ScaleRotation(uniform, 2.0f);
    // ScaleRotation multiplies the 3x3 part by one factor, and the translation in row 3 keeps its
    // value.
    EXPECT_FLOAT_EQ(uniform.At(1, 2), 2.0f * base.At(1, 2));
    EXPECT_EQ(uniform.At(3, 2), base.At(3, 2));
}

TEST(MatrixComposition, RotationsAppliedAfterAndBefore)
{
    const EMatrix4 base = SampleAffine();
    struct Case {
        void (*set)(EMatrix4&, f32);
        void (*post)(EMatrix4&, f32);
        void (*pre)(EMatrix4&, f32);
    } cases[] = {
        { EMatrix4::SetRotationX, EMatrix4::RotateX, EMatrix4::PreRotateX },
        { EMatrix4::SetRotationY, EMatrix4::RotateY, EMatrix4::PreRotateY },
        { EMatrix4::SetRotationZ, EMatrix4::RotateZ, EMatrix4::PreRotateZ },
    };
    for (const Case& c : cases) {
        EMatrix4 r;
        c.set(r, 0.6f);

        // Rotating after base also turns the translation in row 3, so the whole matrix is compared
        // with base x r.
        EMatrix4 post = base, expected;
        c.post(post, 0.6f);
        EMatrix4::Multiply(expected, base, r);
        ExpectNear(post, expected, 1e-4f);

        // Pre-rotation acts on the 3x3 part only: the translation row and column 3 stay.
        EMatrix4 pre = base;
        c.pre(pre, 0.6f);
        EMatrix4::Multiply(expected, r, base);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_NEAR(pre.At(row, col), expected.At(row, col), 1e-4f);
            }
            EXPECT_EQ(pre.At(row, 3), base.At(row, 3));
        }
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(pre.At(3, col), base.At(3, col));
        }
    }
}

TEST(MatrixRotation, ArcBetweenDirections)
{
    EMatrix4 m;
    // Equal directions need no turn, and the result must be the identity although their cross
    // product is zero.
    EMatrix4::SetRotationArc(m, EVector3::XAxis, EVector3::XAxis, 1.0f);
    ExpectNear(m, Identity());

    // Opposite directions have no cross product: the half turn goes about y.
    EMatrix4 half;
    EMatrix4::SetRotationArc(m, EVector3::ZAxis, EVector3{ 0.0f, 0.0f, -1.0f }, 1.0f);
    EMatrix4::SetRotationY(half, kPi);
    ExpectNear(m, half);

    // Half of the way from x to y is an eighth turn about z.
    EMatrix4::SetRotationArc(m, EVector3::XAxis, EVector3::YAxis, 0.5f);
    ExpectNear(Apply(EVector3::XAxis, m), EVector3{ 0.70710678f, 0.70710678f, 0.0f });

    // The "at" form turns a onto b and then places the result.
    EMatrix4::SetRotationArcAt(m, EVector3{ 7.0f, 8.0f, 9.0f }, EVector3::YAxis, EVector3::XAxis);
    // X turns into (0, 1, 0) and the position is added: (7, 8 + 1, 9). The last argument is thus
    // turned onto the one before it, the reverse of SetRotationArc, which turns its first
    // direction towards its second.
    ExpectNear(Apply(EVector3::XAxis, m), EVector3{ 7.0f, 9.0f, 9.0f });
}

TEST(MatrixRotation, ArcOfNearlyEqualDirectionsIsNotNaN)
{
    // Normalised in single precision, this direction's dot product with itself comes out as 1.0000001.
    const EVector3 a = { 0.957790732f, 0.00862011686f, 0.287337244f };
    // This confirms the premise: the dot product really exceeds 1 in f32, where an arc cosine is
    // NaN. Without it the test could pass on input that does not reach the edge case.
    ASSERT_GT(a.x * a.x + a.y * a.y + a.z * a.z, 1.0f);
    EMatrix4 m;
    EMatrix4::SetRotationArc(m, a, a, 1.0f);
    ExpectNear(m, Identity());
}

TEST(MatrixCamera, LookAtAndBack)
{
    EMatrix4 m;
    // Row 2 of a look-at matrix points from the target back to the eye. Seen from (0, 0, 5) that
    // is +z, so the axes are those of the identity and only row 3 holds the eye.
    EMatrix4::SetLookAt(m, EVector3{ 0, 0, 5 }, EVector3{ 0, 0, 0 }, EVector3::YAxis);
    EMatrix4 expected = Identity();
    expected.At(3, 2) = 5.0f;
    ExpectNear(m, expected);

    EVector3 eye, target, up;
    EMatrix4::GetLookAt(m, eye, target, up);
    ExpectNear(eye, EVector3{ 0, 0, 5 });
    // The matrix does not store the distance to the target, so GetLookAt returns a point one unit
    // ahead of the eye: (0, 0, 4) and not the original (0, 0, 0).
    ExpectNear(target, EVector3{ 0, 0, 4 });
    ExpectNear(up, EVector3::YAxis);

    // Facing turns row 2 towards the target instead of away from it.
    EMatrix4::SetFacing(m, EVector3{ 0, 0, 5 }, EVector3{ 0, 0, 0 }, EVector3::YAxis);
    ExpectNear(EVector3{ m.At(2, 0), m.At(2, 1), m.At(2, 2) }, EVector3{ 0, 0, -1 });

    // An up vector along the view direction leaves the side axes zero rather than NaN.
    EMatrix4::SetLookAt(m, EVector3{ 0, 5, 0 }, EVector3{ 0, 0, 0 }, EVector3::YAxis);
    // Elements 0 to 7 are rows 0 and 1. Both derive from the cross product of up and the view
    // direction, which is zero when the two are parallel.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.m[i], 0.0f) << i;
    }
}

TEST(MatrixCamera, ViewIsTheInverseOfTheCameraMatrix)
{
    const EVector3 eye = { 3, 4, 5 }, target = { -1, 0, 2 }, up = EVector3::YAxis;
    EMatrix4 world, view, product;
    EMatrix4::SetLookAt(world, eye, target, up);
    EMatrix4::SetView(view, eye, target, up);
    // SetLookAt maps camera space to world space and SetView maps back, so applying one after the
    // other must cancel out.
    EMatrix4::Multiply(product, world, view);
    ExpectNear(product, Identity());
    // The target lies straight ahead of the camera, down its -z.
    const EVector3 seen = Apply(target, view);
    EXPECT_NEAR(seen.x, 0.0f, 1e-5f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-5f);
    EXPECT_LT(seen.z, 0.0f);

    EMatrix4 scaled;
    EMatrix4::SetScaledView(scaled, eye, target, up, 2.0f, 4.0f, 1.0f, 1.0f);
    const EVector3 p = Apply(EVector3{ 1, 2, 3 }, view), q = Apply(EVector3{ 1, 2, 3 }, scaled);
    // The scaled view divides view-space x by 2 and y by 4 and leaves z as it was.
    ExpectNear(q, EVector3{ p.x * 0.5f, p.y * 0.25f, p.z });
}

TEST(MatrixProjection, DepthRangesAndScreenMapping)
{
    EMatrix4 m;
    EMatrix4::SetPerspective(m, 60.0f, 1.5f, 2.0f, 100.0f);
    // The camera looks down -z, so the near distance 2 is z = -2 and the far distance 100 is z =
    // -100. After the divide by w, depth runs from -1 at the near plane to 0 at the far plane.
    struct Case { f32 z; f32 depth; } cases[] = { { -2.0f, -1.0f }, { -100.0f, 0.0f } };
    for (const Case& c : cases) {
        EVector4 out;
        EMatrix4::TransformVector4(out, EVector4{ 0, 0, c.z, 1 }, m);
        EXPECT_NEAR(out.z / out.w, c.depth, 1e-5f);
    }
    // The angle is the full vertical field of view in degrees: half of 60 is 30, and 1 / tan 30 is
    // about 1.732. The x scale is that divided by the aspect ratio, about 1.155.
    EXPECT_NEAR(m.At(1, 1), 1.0f / std::tan(30.0f * kPi / 180.0f), 1e-4f);
    EXPECT_NEAR(m.At(0, 0), m.At(1, 1) / 1.5f, 1e-5f);

    EMatrix4::SetOrthographic(m, -4, 4, -2, 2, 1, 11);
    // Like the perspective form, the near plane maps to depth -1 and the far plane to 0.
    ExpectNear(Apply(EVector3{ 4, 2, -1 }, m), EVector3{ 1, 1, -1 });
    ExpectNear(Apply(EVector3{ -4, -2, -11 }, m), EVector3{ -1, -1, 0 });

    // The look-at target lands in the middle of the screen; a point up and right of it lands up and right.
    EMatrix4::SetScreenProjection(m, EVector3{ 0, 0, 10 }, EVector3{ 0, 0, 0 }, EVector3::YAxis, 90.0f, 1.0f,
                                  640.0f, 480.0f);
    // At distance 10 a 90 degree view reaches 10 x tan 45 = 10 to each side, so (10, 10, 0) is the
    // upper right corner. Screen y grows upwards here: that corner lands at 480, not 0.
    struct Point { EVector3 world; f32 x, y; } points[] = {
        { { 0, 0, 0 }, 320, 240 },
        { { 10, 10, 0 }, 640, 480 },
    };
    for (const Point& p : points) {
        EVector4 out;
        EMatrix4::TransformVector4(out, EVector4{ p.world.x, p.world.y, p.world.z, 1 }, m);
        EXPECT_NEAR(out.x / out.w, p.x, 1e-2f);
        EXPECT_NEAR(out.y / out.w, p.y, 1e-2f);
        // z is compared before any divide: the screen projection flattens depth to 0.
        EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    }
}

TEST(MatrixInverse, AffineInverse)
{
    const EMatrix4 m = SampleAffine();
    EMatrix4 inverse, product;
    // ASSERT stops the test here on failure, since the product below would otherwise use an
    // inverse that was not written.
    ASSERT_EQ(EMatrix4::InvertAffine(inverse, m), 1);
    EMatrix4::Multiply(product, m, inverse);
    ExpectNear(product, Identity(), 1e-5f);

    EMatrix4 t, expected;
    EMatrix4::SetTranslation(t, EVector3{ 1, -2, 3 });
    EMatrix4::SetTranslation(expected, EVector3{ -1, 2, -3 });
    ASSERT_EQ(EMatrix4::InvertAffine(inverse, t), 1);
    ExpectNear(inverse, expected);

    // The output may be the input itself.
    EMatrix4 separate, inPlace = m;
    ASSERT_EQ(EMatrix4::InvertAffine(separate, m), 1);
    ASSERT_EQ(EMatrix4::InvertAffine(inPlace, inPlace), 1);
    // Zero tolerance: inverting in place must give the same values as inverting into another
    // matrix, so no input element may be overwritten before its last use.
    ExpectNear(inPlace, separate, 0.0f);
}

TEST(MatrixInverse, SingularAffineLeavesTheOutputAlone)
{
    EMatrix4 singular = Identity();
    singular.At(2, 0) = 1.0f;
    singular.At(2, 1) = 0.0f;
    singular.At(2, 2) = 0.0f;      // row 2 equals row 0
    EMatrix4 out;
    // The fill pattern makes any write visible, and memcmp checks the raw bytes, so even a partly
    // written result fails.
    std::memset(&out, 0x5A, sizeof out);
    EMatrix4 before = out;
    EXPECT_EQ(EMatrix4::InvertAffine(out, singular), 0);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
}

TEST(MatrixInverse, GaussJordan)
{
    // Needs a row exchange: the first column has a zero on the diagonal.
    f32 a[3][3] = { { 0, 2, 1 }, { 1, 1, 0 }, { 3, 0, 1 } };
    // The inversion overwrites a through the row pointers, so the product check needs its own copy
    // of the input.
    const f32 original[3][3] = { { 0, 2, 1 }, { 1, 1, 0 }, { 3, 0, 1 } };
    f32* rows[3] = { a[0], a[1], a[2] };
    ASSERT_EQ(EInvertSquareMatrix(rows, 3), 1);
    // The determinant is -5, so an inverse exists. The check reads a and not rows, so after the
    // row exchange each result row must still stand at its own place in a.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            f32 sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += original[r][k] * a[k][c];
            }
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }

    EMatrix4 identity = Identity();
    // The sixteen floats lie row by row, so rows start at elements 0, 4, 8 and 12.
    f32* identityRows[4] = { &identity.m[0], &identity.m[4], &identity.m[8], &identity.m[12] };
    ASSERT_EQ(EInvertSquareMatrix(identityRows, 4), 1);
    ExpectNear(identity, Identity(), 0.0f);

    // Two equal rows make the determinant 0, so there is no inverse and the call returns 0.
    f32 equal[3][3] = { { 1, 2, 3 }, { 1, 2, 3 }, { 0, 1, 4 } };
    f32* equalRows[3] = { equal[0], equal[1], equal[2] };
    EXPECT_EQ(EInvertSquareMatrix(equalRows, 3), 0);
}

TEST(MatrixInverse, GaussJordanRefusesMoreThan256Rows)
{
    // The work arrays hold 256 pivots; a larger order is refused before anything is touched.
    std::vector<f32> storage(257 * 257, 0.0f);
    std::vector<f32*> rows(257);
    for (int i = 0; i < 257; ++i) {
        rows[i] = &storage[i * 257];
        // A diagonal of 2 is invertible, so the refusal comes from the size alone. Had the
        // inversion run, rows[0][0] would be 0.5 and not 2.
        rows[i][i] = 2.0f;
    }
    EXPECT_EQ(EInvertSquareMatrix(rows.data(), 257), 0);
    EXPECT_EQ(rows[0][0], 2.0f);
}

TEST(MatrixQueries, TransposeScaleAndEuler)
{
    const EMatrix4 m = SampleAffine();
    EMatrix4 t = m;
    EMatrix4::Transpose(t, t);     // aliased
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t.At(r, c), m.At(c, r));
        }
    }

    EMatrix4 s, rz, rs;
    EMatrix4::SetScale(s, EVector3{ 2, 3, 4 });
    EXPECT_FLOAT_EQ(EMatrix4::GetScaleX(s), 2.0f);
    EXPECT_FLOAT_EQ(EMatrix4::GetScaleY(s), 3.0f);
    EXPECT_FLOAT_EQ(EMatrix4::GetScaleZ(s), 4.0f);
    EXPECT_FLOAT_EQ(EMatrix4::GetMaxAxisScale(s), 4.0f);
    EMatrix4::SetRotationZ(rz, 0.8f);
    EMatrix4::SetScale(s, EVector3{ 2, 2, 2 });
    EMatrix4::Multiply(rs, rz, s);
    EXPECT_NEAR(EMatrix4::GetScaleX(rs), 2.0f, 1e-5f);
    // Column sums of absolute values bound the stretch: 2 (|cos| + |sin|) for a turn about z.
    EXPECT_NEAR(EMatrix4::GetMaxAxisScale(rs), 2.0f * (std::cos(0.8f) + std::sin(0.8f)), 1e-5f);
    // An all-zero matrix must give a scale of 0.
    EMatrix4 zero{};
    EXPECT_EQ(EMatrix4::GetMaxAxisScale(zero), 0.0f);

    EMatrix4 rx, ry, zx, zxy;
    EMatrix4::SetRotationZ(rz, 0.5f);
    EMatrix4::SetRotationX(rx, 0.2f);
    EMatrix4::SetRotationY(ry, 0.3f);
    // The turns apply about z first, then x, then y. GetEulerAngles takes matrices apart in that
    // order but returns the angles as y, x, z, so its arguments are easy to swap.
    EMatrix4::Multiply(zx, rz, rx);
    EMatrix4::Multiply(zxy, zx, ry);
    f32 y, x, z;
    EMatrix4::GetEulerAngles(zxy, y, x, z);
    EXPECT_NEAR(y, 0.3f, 1e-5f);
    EXPECT_NEAR(x, 0.2f, 1e-5f);
    EXPECT_NEAR(z, 0.5f, 1e-5f);

    EVector3 column;
    EMatrix4::GetColumn(m, 1, column);
    ExpectNear(column, EVector3{ m.At(0, 1), m.At(1, 1), m.At(2, 1) }, 0.0f);
    EMatrix4 c = Identity();
    // Only rows 0 to 2 of the column are written; row 3, the translation, keeps its 0.
    EMatrix4::SetColumn(c, 2, EVector3{ 7, 8, 9 });
    EXPECT_EQ(c.At(1, 2), 8.0f);
    EXPECT_EQ(c.At(3, 2), 0.0f);
}

TEST(MatrixFrames, ForwardNormalizeAndBlend)
{
    EMatrix4 m = Identity();
    m.At(3, 0) = 5.0f;
    // Row 2 takes the forward vector as given, length 2 included. Row 0 is still of unit length:
    // (0, 1, 0) x (0, 0, -1) = (-1, 0, 0). Row 3 must survive, which the 5 set above shows.
    EMatrix4::SetForward(m, EVector3{ 0, 0, -2 });
    ExpectNear(EVector3{ m.At(0, 0), m.At(0, 1), m.At(0, 2) }, EVector3{ -1, 0, 0 });
    ExpectNear(EVector3{ m.At(1, 0), m.At(1, 1), m.At(1, 2) }, EVector3{ 0, 1, 0 });
    ExpectNear(EVector3{ m.At(2, 0), m.At(2, 1), m.At(2, 2) }, EVector3{ 0, 0, -2 });   // not normalised
    EXPECT_EQ(m.At(3, 0), 5.0f);

    EMatrix4 n = Identity();
    // Column 0 has length 5, so 3 and 4 become 0.6 and 0.8.
    EMatrix4::SetColumn(n, 0, EVector3{ 3, 4, 0 });
    EMatrix4::SetColumn(n, 1, EVector3{ 0, 0, 0 });
    EMatrix4::NormalizeColumns(n);
    EXPECT_FLOAT_EQ(n.At(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(n.At(1, 0), 0.8f);
    EXPECT_EQ(n.At(0, 1), 0.0f);      // a zero column stays zero
    EXPECT_EQ(n.At(2, 2), 1.0f);

    EMatrix4 a = Identity(), b, expected;
    EMatrix4::SetRotationZ(b, kPi / 2);
    b.At(3, 0) = 2.0f;
    EMatrix4 blended;
    // Averaging the entries would put 0.5 on the diagonal, between 1 and 0. The expected matrix
    // has cos 45 = 0.707 there, so the blended axes must be of unit length again, while the
    // translation is the plain mean of 0 and 2.
    EMatrix4::BlendFrames(blended, a, b, 0.5f);
    EMatrix4::SetRotationZ(expected, kPi / 4);
    expected.At(3, 0) = 1.0f;
    ExpectNear(blended, expected);
}

// The child process exits with 0 either way, so the message on stderr decides the result. The &&
// chain draws the three numbers from left to right and stops at the first mismatch. Draws in the
// child do not advance the generator of this process.
TEST(Random, SequenceFromStartUp)
{
    // The generator's state is the program's and the cases before this one may have drawn from it, so the
    // start-up sequence is read in a fresh run of this program (a death test re-runs it for this case alone).
    EXPECT_EXIT(
        {
            const bool fromStartUp = ERandomFloat() == 16838.0f / 32768.0f &&
                                     ERandomFloat() == 8484.0f / 32768.0f &&
                                     ERandomFloat() == 13074.0f / 32768.0f;
            std::fprintf(stderr, fromStartUp ? "the start-up sequence\n" : "another sequence\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "the start-up sequence");
    // The range is half open: -1 may occur, 1 may not.
    for (int i = 0; i < 1000; ++i) {
        const f32 v = ERandomSignedFloat();
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
    }
}

} // namespace matrix_test
