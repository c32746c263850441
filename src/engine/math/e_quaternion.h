// Rotation quaternions and their conversions to and from matrices, axis-angle pairs and Euler angles.
//
// `EQuaternion` is four floats x, y, z, w: the rotation by angle a about the unit axis n is
// (n sin(a/2), cos(a/2)), and (0, 0, 0, 1) is the identity. A quaternion's matrix (`ToMatrix`) rotates row
// vectors the way the quaternion rotates vectors by q v q*, so it agrees with `EMatrix4::SetRotationAxis`
// and `EMatrix4::SetRotationZ` of the same axis and angle.
//
// The operations are static, write their results to caller storage (an output may be the same object as an
// input) and do not normalise their inputs unless they say so. `Slerp` may negate its second argument in the
// caller's storage to take the shorter arc: pass a copy to keep it. None allocates; any thread may call them.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

struct EQuaternion {
    f32 x, y, z, w;

    static EQuaternion& SetIdentity(EQuaternion& q);                                 // (0, 0, 0, 1)
    static void Scale(EQuaternion& out, const EQuaternion& q, f32 s);               // all four times s
    static void Lerp(EQuaternion& out, const EQuaternion& a, const EQuaternion& b, f32 t);   // not normalised
    // Unit length by all four components; a zero-length quaternion becomes the identity.
    static void Normalize(EQuaternion& out, const EQuaternion& q);
    // p x q: the rotation q followed by the rotation p.
    static void Multiply(EQuaternion& out, const EQuaternion& p, const EQuaternion& q);

    static void FromAngleAxis(EQuaternion& q, const EVector3& axis, f32 angle);     // axis not normalised
    // Unit axis and angle in radians; the identity (and anything with |w| >= 1) gives 0 about (1, 0, 0).
    static void ToAxisAngle(const EQuaternion& q, EVector3& axis, f32& angle);
    // About x by ax, then about y by ay, then about z by az: the matrix RotX(ax) x RotY(ay) x RotZ(az).
    static void FromEuler(EQuaternion& q, f32 ax, f32 ay, f32 az);
    // The rotation matrix: translation 0, column 3 (0, 0, 0, 1).
    static void ToMatrix(const EQuaternion& q, EMatrix4& m);
    static void FromMatrix(EQuaternion& q, const EMatrix4& m);                      // the 3x3 part, a rotation
    static f32  GetAngleAbout(const EQuaternion& q, const EVector3& v);             // angle x (axis . v)

    // Spherical interpolation along the shorter arc: b is negated in place when a . b < 0. t = 0 and t = 1
    // give a and b exactly; nearly equal ends (a . b >= 0.999) are blended linearly and normalised.
    static void Slerp(EQuaternion& out, const EQuaternion& a, EQuaternion& b, f32 t);
    // The same without the shorter-arc test (a negative a . b interpolates along the longer arc).
    static void SlerpDirect(EQuaternion& out, const EQuaternion& a, const EQuaternion& b, f32 t);
    // The fraction t of the rotation q, along the shorter arc from the identity.
    static void Fraction(EQuaternion& out, const EQuaternion& q, f32 t);
};

static_assert(sizeof(EQuaternion) == 16, "quaternions are stored as four packed floats");
