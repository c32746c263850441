#include "math/e_color.h"

namespace {

u8 ToByte(f32 c)
{
    const f32 x = c * 255.0f;
    if (x < 0.0f) {
        return 0;
    }
    if (x > 255.0f) {
        return 255;
    }
    return u8(x);
}

} // namespace

void EColor3::ToRgb8(const f32* rgb, u8* bytes)
{
    for (int i = 0; i < 3; ++i) {
        bytes[i] = ToByte(rgb[i]);
    }
}

void EColor3::FromRgb8(f32* rgb, const u8* bytes)
{
    // 1/255 rounded to single precision, as stored colours were always decoded.
    const f32 scale = 0.003921569f;
    for (int i = 0; i < 3; ++i) {
        rgb[i] = f32(bytes[i]) * scale;
    }
}
