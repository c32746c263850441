/*
 * Packs directions into signed bytes and back, normalises and crosses raw float triples, and logs
 * vectors. Packing truncates towards zero, so 0.5 becomes 63.5, is stored as 63 and reads back as
 * about 0.496. No call keeps state for the next.
 */
#include "math/e_vector.h"

#include <cmath>

#include "text/e_log.h"

const EVector3 EVector3::XAxis = { 1.0f, 0.0f, 0.0f };
const EVector3 EVector3::YAxis = { 0.0f, 1.0f, 0.0f };
const EVector3 EVector3::ZAxis = { 0.0f, 0.0f, 1.0f };

namespace {

s8 ToSignedByte(f32 c)
{
    const f32 x = c * 127.0f;
    // The clamp must precede the cast: converting a float outside the s8 range is undefined.
    if (x < -127.0f) {
        return -127;
    }
    if (x > 127.0f) {
        return 127;
    }
    return s8(x);
}

} // namespace

void EVector3::ToSignedBytes(const EVector3& v, s8* bytes)
{
    bytes[0] = ToSignedByte(v.x);
    bytes[1] = ToSignedByte(v.y);
    bytes[2] = ToSignedByte(v.z);
}

void EVector3::FromSignedBytes(EVector3& v, const s8* bytes)
{
    // 1/127 rounded to single precision, as the stored directions were always decoded.
    const f32 scale = 0.007874016f;
    v.x = f32(bytes[0]) * scale;
    v.y = f32(bytes[1]) * scale;
    v.z = f32(bytes[2]) * scale;
}

void EVector2::Print(const EVector2& v)
{
    ELog("%f %f\n", v.x, v.y);
}

void EVector3::Print(const EVector3& v)
{
    ELog("%f %f %f\n", v.x, v.y, v.z);
}

void EVector3::NormalizeOrKeep(f32* v)
{
    const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void EVector3::Cross(const f32* a, const f32* b, f32* out)
{
    // out[0] is stored before a[0] and b[0] are read below, so a shared array would spoil the
    // other two components.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

f32 Length(const EVector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
