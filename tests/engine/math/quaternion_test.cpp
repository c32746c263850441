/*
 * Checks EQuaternion and the matrix functions built on rotations against EMatrix4 rotations and
 * known angles. AboutZ gives turns about one axis, whose angles simply add and interpolate, so
 * slerp results can be stated as plain angles. A quaternion and its negation are the same rotation
 * but compare as different here, which several cases use on purpose. Slerp may negate its second
 * end in the caller's storage, so that argument has to be a modifiable copy.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "math/e_quaternion.h"

namespace quaternion_test {

constexpr f32 kPi = 3.14159265f;

// A turn about z is (0, 0, sin(angle / 2), cos(angle / 2)), so adding a full turn to the angle
// flips the sign of every component.
EQuaternion AboutZ(f32 angle)
{
    EQuaternion q;
    EQuaternion::FromAngleAxis(q, EVector3::ZAxis, angle);
    return q;
}

// Components are compared one by one, so q and -q do not match although they rotate alike.
void ExpectNear(const EQuaternion& q, const EQuaternion& expected, f32 eps = 1e-6f)
{
    EXPECT_NEAR(q.x, expected.x, eps);
    EXPECT_NEAR(q.y, expected.y, eps);
    EXPECT_NEAR(q.z, expected.z, eps);
    EXPECT_NEAR(q.w, expected.w, eps);
}

void ExpectExactly(const EQuaternion& q, const EQuaternion& expected)
{
    EXPECT_EQ(q.x, expected.x);
    EXPECT_EQ(q.y, expected.y);
    EXPECT_EQ(q.z, expected.z);
    EXPECT_EQ(q.w, expected.w);
}

void ExpectNear(const EMatrix4& m, const EMatrix4& expected, f32 eps = 1e-6f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected.m[i], eps) << "element " << i;
}

// With two entries -1 and one entry 1 this is a half turn about the axis that has the 1.
EMatrix4 Diagonal(f32 a, f32 b, f32 c)
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    m.At(0, 0) = a;
    m.At(1, 1) = b;
    m.At(2, 2) = c;
    return m;
}


TEST(QuaternionMatrix, AgreesWithTheMatrixRotations)
{
    const f32 angles[] = { 0.0f, 0.3f, kPi / 2, 2.5f, -1.2f };
    for (f32 a : angles) {
        EMatrix4 fromQuat, expected;
        EQuaternion::ToMatrix(AboutZ(a), fromQuat);
        // The z turn checks the direction of rotation against a simple matrix; the slanted axis
        // further down also brings in the mixed terms of x, y and z.
        EMatrix4::SetRotationZ(expected, a);
        ExpectNear(fromQuat, expected);

        const EVector3 axis = { 0.48f, 0.6f, 0.64f };
        EQuaternion q;
        EQuaternion::FromAngleAxis(q, axis, a);
        EQuaternion::ToMatrix(q, fromQuat);
        EMatrix4::SetRotationAxis(expected, axis, a);
        ExpectNear(fromQuat, expected);
    }
}

TEST(QuaternionMatrix, FromMatrixTakesTheTraceOrTheLargestDiagonal)
{
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    // w comes from the trace: trace 3 gives w = 1, but a half turn has trace -1 and w = 0, which
    // cannot serve as a divisor. Those cases start from the largest diagonal element instead.
    struct Case { EMatrix4 m; EQuaternion q; } cases[] = {
        { identity, { 0.0f, 0.0f, 0.0f, 1.0f } },                 // trace 3
        { Diagonal(1.0f, -1.0f, -1.0f), { 1.0f, 0.0f, 0.0f, 0.0f } },  // half turn about x: trace -1, i = 0
        { Diagonal(-1.0f, 1.0f, -1.0f), { 0.0f, 1.0f, 0.0f, 0.0f } },  // i = 1
        { Diagonal(-1.0f, -1.0f, 1.0f), { 0.0f, 0.0f, 1.0f, 0.0f } },  // i = 2
    };
    for (const Case& c : cases) {
        EQuaternion q;
        EQuaternion::FromMatrix(q, c.m);
        ExpectExactly(q, c.q);
    }

    // General rotations come back (up to sign) through every branch.
    const EVector3 axes[] = { { 0.0f, 0.0f, 1.0f }, { 0.8f, 0.6f, 0.0f }, { 0.0f, 0.6f, -0.8f }, { 0.6f, 0.0f, 0.8f } };
    for (const EVector3& axis : axes) {
        // The trace is 1 + 2 cos a: about 2.84, 0.17 and -0.98 for these angles, so the last one
        // has a negative trace.
        for (f32 a : { 0.4f, 2.0f, 3.0f }) {
            EQuaternion q, back;
            EQuaternion::FromAngleAxis(q, axis, a);
            EMatrix4 m;
            EQuaternion::ToMatrix(q, m);
            EQuaternion::FromMatrix(back, m);
            // The matrix cannot tell q from -q. w is cos(a / 2), above 0 for all three angles, so
            // its sign settles which one came back.
            if (back.w * q.w < 0.0f)
                EQuaternion::Scale(back, back, -1.0f);
            ExpectNear(back, q, 1e-5f);
        }
    }
}

TEST(QuaternionAxisAngle, RoundTripsAndTheIdentityHasNoAxis)
{
    EVector3 axis;
    f32 angle = -1.0f;
    EQuaternion identity;
    EQuaternion::ToAxisAngle(EQuaternion::SetIdentity(identity), axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis.x, 1.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 0.0f);

    EQuaternion q;
    EQuaternion::FromAngleAxis(q, EVector3{ 0.0f, 0.6f, 0.8f }, 1.5f);
    EQuaternion::ToAxisAngle(q, axis, angle);
    EXPECT_NEAR(angle, 1.5f, 1e-5f);
    EXPECT_NEAR(axis.y, 0.6f, 1e-5f);
    EXPECT_NEAR(axis.z, 0.8f, 1e-5f);
    // The result is the rotation vector's component along the given axis: angle 1.5 times 0.8 =
    // 1.2.
    EXPECT_NEAR(EQuaternion::GetAngleAbout(q, EVector3::ZAxis), 1.5f * 0.8f, 1e-5f);

    EMatrix4 m;
    EMatrix4::SetRotationZ(m, -0.7f);   // the axis comes out as -z, so the angle about +z is negative
    EXPECT_NEAR(EMatrix4::GetAngleAbout(m, EVector3::ZAxis), -0.7f, 1e-5f);
}

TEST(QuaternionEuler, MatchesTheProductOfAxisRotations)
{
    const f32 ax = 0.3f, ay = -0.8f, az = 1.9f;
    EQuaternion q;
    EQuaternion::FromEuler(q, ax, ay, az);
    EMatrix4 rx, ry, rz, xy, expected, m;
    EMatrix4::SetRotationX(rx, ax);
    EMatrix4::SetRotationY(ry, ay);
    EMatrix4::SetRotationZ(rz, az);
    // FromEuler turns about x, then y, then z. EMatrix4::GetEulerAngles uses the order z, x, y, so
    // the two are not inverses of each other.
    EMatrix4::Multiply(xy, rx, ry);
    EMatrix4::Multiply(expected, xy, rz);
    EQuaternion::ToMatrix(q, m);
    ExpectNear(m, expected, 1e-5f);
}

TEST(QuaternionSlerp, EndsAreExactAndTheMiddleFollowsTheArc)
{
    const EQuaternion a = AboutZ(0.2f);
    const EQuaternion b0 = AboutZ(1.4f);
    EQuaternion b = b0, out;
    EQuaternion::Slerp(out, a, b, 0.0f);
    ExpectExactly(out, a);
    EQuaternion::Slerp(out, a, b, 1.0f);
    ExpectExactly(out, b0);
    // A quarter of the way from 0.2 to 1.4 is 0.2 + 0.25 x 1.2 = 0.5.
    EQuaternion::Slerp(out, a, b, 0.25f);
    ExpectNear(out, AboutZ(0.5f));
    EQuaternion::SlerpDirect(out, a, b0, 0.5f);
    ExpectNear(out, AboutZ(0.8f));

    // t = 1 with a negated end gives the negated end.
    EQuaternion negated = { -b0.x, -b0.y, -b0.z, -b0.w };
    // The negated end has a negative dot product with a, so Slerp flips it in place, and both out
    // and the variable end up as b0.
    EQuaternion::Slerp(out, a, negated, 1.0f);
    ExpectExactly(out, b0);
    ExpectExactly(negated, b0);
}

TEST(QuaternionSlerp, OppositeSignsTakeTheShorterArcAndEqualEndsBlendLinearly)
{
    // Once -a is flipped both ends are equal. The arc is then 0 and so is its sine, so the
    // spherical weights would divide by zero.
    const EQuaternion a = AboutZ(0.6f);
    for (f32 t : { 0.1f, 0.5f, 0.9f }) {
        EQuaternion minusA = { -a.x, -a.y, -a.z, -a.w }, out;
        EQuaternion::Slerp(out, a, minusA, t);
        ExpectExactly(minusA, a);   // negated in the caller's storage
        ExpectNear(out, a);
    }
    // a = b through the linear branch: the result is normalised.
    const EQuaternion longer = { 0.0f, 0.0f, 0.0f, 2.0f };
    EQuaternion same = longer, out;
    EQuaternion::Slerp(out, longer, same, 0.5f);
    ExpectNear(out, EQuaternion{ 0.0f, 0.0f, 0.0f, 1.0f });

    // Without the shorter-arc test a quarter turn towards its own negation runs the long way.
    EQuaternion::SlerpDirect(out, AboutZ(0.0f), AboutZ(kPi / 2 - 2 * kPi), 0.5f);
    ExpectNear(out, AboutZ(kPi / 4 - kPi), 1e-5f);
}

TEST(QuaternionFraction, HalfAQuarterTurnIsAnEighthTurnWhateverTheSign)
{
    const EQuaternion quarter = AboutZ(kPi / 2);
    // This is the same quarter turn with its signs flipped. Taking half of it as it stands would
    // follow the long way round.
    const EQuaternion negativeW = { 0.0f, 0.0f, -0.70710678f, -0.70710678f };
    for (const EQuaternion& q : { quarter, negativeW }) {
        EQuaternion out;
        EQuaternion::Fraction(out, q, 0.5f);
        ExpectNear(out, AboutZ(kPi / 4));
    }
    EQuaternion out;
    EQuaternion::Fraction(out, quarter, 0.0f);
    ExpectExactly(out, EQuaternion{ 0.0f, 0.0f, 0.0f, 1.0f });
    // At 1 the input comes back unchanged, negative w included; at 0 the result is exactly the
    // identity.
    EQuaternion::Fraction(out, negativeW, 1.0f);
    ExpectExactly(out, negativeW);
}

TEST(QuaternionNormalize, ZeroLengthGivesTheIdentity)
{
    EQuaternion out;
    // A zero length cannot be divided by, so the identity stands in as a valid rotation.
    EQuaternion::Normalize(out, EQuaternion{ 0.0f, 0.0f, 0.0f, 0.0f });
    ExpectExactly(out, EQuaternion{ 0.0f, 0.0f, 0.0f, 1.0f });
    EQuaternion::Normalize(out, EQuaternion{ 0.0f, 3.0f, 0.0f, 4.0f });
    ExpectNear(out, EQuaternion{ 0.0f, 0.6f, 0.0f, 0.8f });
}

TEST(MatrixInterpolate, SlerpsTheRotationAndBlendsTheTranslation)
{
    EMatrix4 a, b, out, expected;
    EMatrix4::SetIdentity(a);
    EMatrix4::SetRotationZ(b, kPi / 2);
    b.At(3, 0) = 2.0f;
    EMatrix4::Interpolate(out, a, b, 0.5f);
    EMatrix4::SetRotationZ(expected, kPi / 4);
    expected.At(3, 0) = 1.0f;
    ExpectNear(out, expected, 1e-6f);

    // The output may be an input: the translation of both is taken before the rotation is written.
    EMatrix4::SetRotationZ(a, 0.2f);
    a.At(3, 1) = 4.0f;
    // Here b is both input and output. Angles 0.2 and pi / 2 meet at their mean, and the
    // translations (0, 4) and (2, 0) at (1, 2).
    EMatrix4::Interpolate(b, a, b, 0.5f);
    EMatrix4::SetRotationZ(expected, (0.2f + kPi / 2) / 2);
    expected.At(3, 0) = 1.0f;
    expected.At(3, 1) = 2.0f;
    ExpectNear(b, expected, 1e-6f);
}

class QuaternionStream : public heaptest::WithMainHeap {};

TEST_F(QuaternionStream, IsFourBigEndianFloatsXYZW)
{
    // These values have exact binary forms, so bytes and floats can be compared for equality.
    const EQuaternion q = { 1.0f, -2.0f, 0.5f, 0.25f };
    EMemoryStream out;
    out.WriteQuaternion(q);
    // ASSERT stops a short stream before ByteAt reads beyond its end.
    ASSERT_EQ(out.GetSize(), 16u);
    const u8 expected[16] = { 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0, 0x3E, 0x80, 0, 0 };
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(out.ByteAt(i), expected[i]) << i;

    // The reader gets the fixed bytes and not the written stream, so a matching mistake in writer
    // and reader cannot cancel out.
    EMemoryReadStream in(expected, sizeof(expected));
    EQuaternion back = {};
    in.ReadQuaternion(back);
    ExpectExactly(back, q);
}

} // namespace quaternion_test
