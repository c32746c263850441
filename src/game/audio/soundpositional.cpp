/*
 * Places a listener near the camera, adds up how strongly a source reaches it, and reduces the
 * sums to a volume and a pan. AddListenerGains accumulates, so the caller zeroes the gains before
 * the first listener.
 */
#include "audio/soundpositional.h"

#include <algorithm>
#include <cmath>

namespace SoundPositional {

void ListenerOfCamera(const SoundVec& eye, const SoundVec& direction, SoundVec* position, SoundVec* facing)
{
    SoundVec f = direction;
    const f32 length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (length > 0.0f) {
        f.x /= length;
        f.y /= length;
        f.z /= length;
    }
    // The listener stands 2 units along the view and 2 lower, never below 0: a level view from
    // height 10 gives 8.
    position->x = eye.x + 2.0f * f.x;
    position->y = eye.y + 2.0f * f.y;
    position->z = std::max(eye.z + 2.0f * f.z - 2.0f, 0.0f);
    *facing = f;
}

bool AddListenerGains(const SoundVec& listener, const SoundVec& facing, const SoundVec& source, f32 min, f32 max,
                      SoundGains* gains)
{
    // Keeps max at least 1 above min, so the division below cannot be by zero.
    min = std::max(min, 1.0f);
    max = std::max(max, min + 1.0f);
    const SoundVec v{source.x - listener.x, source.y - listener.y, source.z - listener.z};
    const f32 d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // With max 10 the cutoff is 22, with max 20 it is 40. Between max and the cutoff the result is
    // true but nothing is added.
    if (d >= std::max(2.0f * max, max + 12.0f))
        return false;
    if (d >= max)
        return true;
    if (d <= 1.0f) {
        gains->a += 1024;
        gains->b += 1024;
        gains->c += 1024;
        gains->d += 1024;
        return true;
    }
    // Falls linearly: min 5, max 25 and distance 15 give 0.5.
    const f32 a = std::min(1.0f - (d - min) / (max - min), 1.0f);
    if (a < 0.001f)
        return true;
    f32 fx = facing.x;
    f32 fy = facing.y;
    const f32 fl = std::sqrt(fx * fx + fy * fy);
    if (fl > 0.0f) {
        fx /= fl;
        fy /= fl;
    }
    f32 s = v.x * fy - v.y * fx;
    f32 c = v.x * fx + v.y * fy;
    const f32 sl = std::sqrt(s * s + c * c);
    if (sl > 0.0f) {
        s /= sl;
        c /= sl;
    }
    const f32 g = 1024.0f * a;
    // The squares of a and b sum to g squared: dead ahead at g 1024, both get 724.
    gains->a += s32(g * std::sqrt(std::max((1.0f - s) / 2.0f, 0.0f)));
    gains->b += s32(g * std::sqrt(std::max((1.0f + s) / 2.0f, 0.0f)));
    gains->c += s32(g * std::sqrt(std::max((1.0f + c) / 2.0f, 0.0f)));
    gains->d += s32(g * std::sqrt(std::max((1.0f - c) / 2.0f, 0.0f)));
    return true;
}

void GainsToVolumePan(const SoundGains& gains, s32* volume, s32* pan)
{
    const s32 a = gains.a;
    const s32 b = gains.b;
    if (a + b == 0) {
        *volume = 0;
        *pan = 512;
        return;
    }
    const s32 high = std::max(a, b);
    const s32 low = std::min(a, b);
    *volume = std::clamp(high, 0, 1024);
    const f32 p = (1.0f - f32(low) / f32(high)) * 512.0f;
    // For a 256 and b 1024, p is 384: pan 896 in front, 1152 behind.
    if (gains.d > gains.c)
        *pan = a < b ? s32(1536.0f - p) : s32(p - 512.0f);
    else
        *pan = a < b ? s32(512.0f + p) : s32(512.0f - p);
}

}   // namespace SoundPositional
