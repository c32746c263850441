// The engine's 4x4 matrix and the operations that build, compose, invert and take apart transforms.
//
// `EMatrix4` is sixteen floats, row-major: element (r, c) is m[4r + c]. Points and directions are row
// vectors multiplied on the left (v' = v x M): rows 0-2 are the images of the x, y and z axes, row 3 is the
// translation, and for an affine matrix column 3 is (0, 0, 0, 1). A product a x b applies a first, then b.
// Angles are radians and rotations right-handed, so (1, 0, 0) x SetRotationZ(pi/2) = (0, 1, 0); the one
// exception is the field of view of SetPerspective, given in degrees.
//
// The operations are static and take their matrices by reference in the order the callers name them; none
// allocates. Only InvertAffine and EInvertSquareMatrix check their input (singular matrices answer 0);
// degenerate input elsewhere (zero-length axes, near equal to far) gives infinities or NaNs, not errors.
// Every output may be the same matrix as an input. Any thread may call them.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

struct EMatrix4 {
    f32 m[16];

    f32&    At(int r, int c)       { return m[4 * r + c]; }
    f32     At(int r, int c) const { return m[4 * r + c]; }

    // ---- Construction (all sixteen elements are written) ---------------------------------------------
    static EMatrix4& SetIdentity(EMatrix4& m);
    static void SetTranslation(EMatrix4& m, const EVector3& v);
    static void SetScale(EMatrix4& m, const EVector3& v);
    static void SetRotationX(EMatrix4& m, f32 angle);
    static void SetRotationY(EMatrix4& m, f32 angle);
    static void SetRotationZ(EMatrix4& m, f32 angle);
    static void SetRotationAxis(EMatrix4& m, const EVector3& axis, f32 angle);   // axis not normalised
    // Turns unit direction a towards unit direction b by the fraction t of the angle between them.
    static void SetRotationArc(EMatrix4& m, const EVector3& a, const EVector3& b, f32 t);
    static void SetRotationArcAt(EMatrix4& m, const EVector3& position, const EVector3& b, const EVector3& a);
    // Camera world matrix; row 2 points away from the target, so the camera looks down its local -z.
    static void SetLookAt(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up);
    // As SetLookAt with row 2 pointing from the eye towards the target.
    static void SetFacing(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up);
    static void SetView(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up);
    static void SetScaledView(EMatrix4& m, const EVector3& eye, const EVector3& target, const EVector3& up,
                              f32 a, f32 b, f32 c, f32 d);                        // view, then x c/a, y d/b
    static void SetPerspective(EMatrix4& m, f32 fovDegrees, f32 aspect, f32 nearZ, f32 farZ);
    static void SetOrthographic(EMatrix4& m, f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ);
    // World to screen pixels: x runs 0..width, y 0..height (not flipped) after the divide by w.
    static void SetScreenProjection(EMatrix4& out, const EVector3& eye, const EVector3& target,
                                    const EVector3& up, f32 fovDegrees, f32 aspect, f32 width, f32 height);
    static void Copy(EMatrix4& dst, const EMatrix4& src);

    // ---- Composition (in place unless an output is named) --------------------------------------------
    static void Multiply(EMatrix4& out, const EMatrix4& a, const EMatrix4& b);   // out = a x b
    static void Translate(EMatrix4& m, const EVector3& v);         // m = m x T(v)
    static void PreTranslate(EMatrix4& m, const EVector3& v);      // m = T(v) x m
    static void ScaleAxes(EMatrix4& m, const EVector3& v);         // m = S(v) x m (rows 0-2 only)
    static void PostScale(EMatrix4& m, const EVector3& v);         // m = m x S(v) (translation scaled too)
    static EMatrix4& ScaleRotation(EMatrix4& m, f32 s);            // the 3x3 part times s
    static void RotateX(EMatrix4& m, f32 angle);                   // m = m x R(angle), all four rows
    static void RotateY(EMatrix4& m, f32 angle);
    static void RotateZ(EMatrix4& m, f32 angle);
    static void PreRotateX(EMatrix4& m, f32 angle);                // m = R(angle) x m, 3x3 part only
    static void PreRotateY(EMatrix4& m, f32 angle);
    static void PreRotateZ(EMatrix4& m, f32 angle);
    // Row 2 = d as given; rows 0 and 1 rebuilt square to it from the old row 1.
    static void SetForward(EMatrix4& m, const EVector3& d);
    static void NormalizeColumns(EMatrix4& m);                     // zero columns stay zero
    static void Transpose(EMatrix4& out, const EMatrix4& in);
    static int  InvertAffine(EMatrix4& out, const EMatrix4& in);   // 0: singular 3x3 part, out untouched
    // Orthonormal frame between a and b: translation and rows 1 and 2 blended linearly, then re-squared.
    static void BlendFrames(EMatrix4& out, const EMatrix4& a, const EMatrix4& b, f32 t);

    // ---- Queries ---------------------------------------------------------------------------------------
    static void TransformVector4(EVector4& out, const EVector4& v, const EMatrix4& m);   // out = v x m
    // The first three columns only: a point p goes to p.x row 0 + p.y row 1 + p.z row 2 + row 3, a
    // direction without row 3. Column 3 is ignored.
    static void TransformPoint(EVector3& out, const EVector3& p, const EMatrix4& m);
    static void TransformDirection(EVector3& out, const EVector3& d, const EMatrix4& m);
    static void GetColumn(const EMatrix4& m, int c, EVector3& out);                      // c in 0..2
    static void SetColumn(EMatrix4& m, int c, const EVector3& v);
    static f32  GetScaleX(const EMatrix4& m);                     // length of column 0 of the 3x3 part
    static f32  GetScaleY(const EMatrix4& m);
    static f32  GetScaleZ(const EMatrix4& m);
    // Bound on how far the matrix can stretch a radius: the largest column sum of absolute values.
    static f32  GetMaxAxisScale(const EMatrix4& m);
    // Angles of a matrix built as Rz(z) x Rx(x) x Ry(y); x comes back within [-pi/2, pi/2].
    static void GetEulerAngles(const EMatrix4& m, f32& y, f32& x, f32& z);
    // Inverse of SetLookAt: eye = row 3, target = eye - row 2, up = row 2 x row 0.
    static void GetLookAt(const EMatrix4& m, EVector3& eye, EVector3& target, EVector3& up);

    // ---- Through quaternions (e_quaternion.cpp) -----------------------------------------------------------
    // Rotation by the shorter-arc slerp of the two rotations, translation blended linearly; scale and shear
    // of a and b are not carried over.
    static void Interpolate(EMatrix4& out, const EMatrix4& a, const EMatrix4& b, f32 t);
    static f32  GetAngleAbout(const EMatrix4& m, const EVector3& v);   // angle of the rotation x (axis . v)
};

static_assert(sizeof(EMatrix4) == 64, "transform records store a matrix as sixteen packed floats");

// In-place inverse of an n x n matrix given as n row pointers (Gauss-Jordan with full pivoting).
// 1 on success; 0 when singular (the matrix is then left partly reduced) or when n is above 256.
int EInvertSquareMatrix(f32** rows, int n);
