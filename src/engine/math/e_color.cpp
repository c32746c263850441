#include "math/e_color.h"

namespace {

u8 ToByte(f32 c)
{
    const f32 x = c * 255.0f;
    if (!(x >= 0.0f)) {   // below 0, or not a number
        return 0;
    }
    if (x > 255.0f) {
        return 255;
    }
    return u8(x);
}

// 1/255 rounded to single precision, as stored colours were always decoded.
constexpr f32 kByteScale = 0.003921569f;

} // namespace

void EColor3::ToRgb8(const f32* rgb, u8* bytes)
{
    for (int i = 0; i < 3; ++i) {
        bytes[i] = ToByte(rgb[i]);
    }
}

void EColor3::FromRgb8(f32* rgb, const u8* bytes)
{
    for (int i = 0; i < 3; ++i) {
        rgb[i] = f32(bytes[i]) * kByteScale;
    }
}

void EColor4::ToRgba8(const f32* rgba, u8* bytes)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = ToByte(rgba[i]);
    }
}

void EColor4::FromRgba8(f32* rgba, const u8* bytes)
{
    for (int i = 0; i < 4; ++i) {
        rgba[i] = f32(bytes[i]) * kByteScale;
    }
}

void EColor4::ToFixed88(const f32* rgba, u16* fixed)
{
    for (int i = 0; i < 4; ++i) {
        // Truncated to an integer and kept to its low 16 bits; values beyond the 32-bit range (or not a
        // number) would make the conversion undefined, so they are held at its ends first.
        f32 x = rgba[i] * 256.0f;
        s64 v = x >= 2147483647.0f ? 2147483647 : x <= -2147483648.0f ? -2147483647 - 1 : x == x ? s64(x) : 0;
        fixed[i] = u16(u32(v));
    }
}

void EColor4::FromFixed88(f32* rgba, const u16* fixed)
{
    for (int i = 0; i < 4; ++i) {
        rgba[i] = f32(fixed[i]) * 0.00390625f;
    }
}

