// The sprite records of emitter instances (see scene/e_iemittersprite.h).
#include "scene/e_iemittersprite.h"

#include <cmath>
#include <cstring>

#include "effects/e_particlesystem.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;
using EMath::kTwoPi;

constexpr f32 kHalfPi = 0.5f * kPi;

// Copies the bit pattern without converting the value: 1.0f is stored as 0x3F800000.
void PutF32(u32* word, f32 value) { std::memcpy(word, &value, sizeof value); }

} // namespace

// For example 3.5 lies above pi and becomes -2.783, which lies below -pi/2, so pi is added: the
// result is 0.358 with the flip toggled. An angle that is not finite leaves the flip alone.
f32 EEmitterSprites::ReduceAngle(f32 angle, u32* flip)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // One remainder instead of repeated steps of 2 pi: a step does not change a large angle at all.
    if (angle > kPi || angle < -kPi) {
        // fmod keeps the sign and stays within one full turn, so a single correction of 2 pi is
        // enough to reach -pi .. pi.
        angle = std::fmod(angle, kTwoPi);
        if (angle > kPi)
            angle -= kTwoPi;
        else if (angle < -kPi)
            angle += kTwoPi;
    }
    if (angle > kHalfPi) {
        angle -= kPi;
        *flip ^= 1u;
    } else if (angle < -kHalfPi) {
        angle += kPi;
        *flip ^= 1u;
    }
    return angle;
}

u32 EEmitterSprites::FrameOf(const EEmitterSpriteLook& look, f32 age)
{
    // The comparisons are written negated so that NaN also lands here. Otherwise an age of 1.3
    // with a frame time of 0.25 and 4 frames makes 5 whole steps, which is frame 1.
    if (!(look.frameTime > 0.0f) || look.frameCount == 0 || !(age >= 0.0f))
        return 0;
    const f32 steps = age / look.frameTime;
    // A step count beyond what a word holds wraps like any other: only its place in the cycle counts.
    const f64 whole = std::floor(f64(steps));
    // Dividing by a tiny frame time can overflow to infinity, which has no place in the cycle and
    // gives frame 0.
    return std::isfinite(whole) ? u32(std::fmod(whole, f64(look.frameCount))) : 0;
}

void EEmitterSprites::CellRectangle(const EEmitterSpriteLook& look, u32 frame, f32* rectangle)
{
    const f32 w = look.cellWidth;
    const f32 h = look.cellHeight;
    // kCells covers two bits and either one is enough; one of them is kFrameByAge, so a look that
    // only follows the age also uses cells.
    if (!(look.flags & EEmitterSpriteLook::kCells) || !(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) ||
        !std::isfinite(h)) {
        rectangle[0] = rectangle[1] = 0.0f;
        rectangle[2] = rectangle[3] = 1.0f;
        return;
    }
    const f32 across = std::floor(1.0f / w);
    // At least one column keeps the division below valid for a cell wider than the texture, and
    // the upper limit keeps the conversion in range. With cells of 0.25 x 0.5, frame 6 falls in
    // column 2, row 1: u 0.5 .. 0.75, v 0.5 .. 1.
    const u32 columns = across < 1.0f ? 1u : across > 65536.0f ? 65536u : u32(across);
    rectangle[0] = f32(frame % columns) * w;
    rectangle[1] = f32(frame / columns) * h;
    rectangle[2] = rectangle[0] + w;
    rectangle[3] = rectangle[1] + h;
}

u32 EEmitterSprites::ColourWord(f32 value, f32 scale)
{
    const f32 scaled = value * scale;
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled <= -2147483648.0f)
        return 0;
    // Keeps the low byte, so large values wrap and do not saturate: 2.0 x 140 = 280 is stored as
    // 24. The range test above keeps the conversion to s32 defined.
    return u32(s32(scaled)) & 0xFFu;
}

u32 EEmitterSprites::Write(const EEmitterSpriteLook& look, EParticle& particle, u32 emitterFlags,
                           const f32* emitterPosition, const f32* position, const f32* colour, f32 angle, f32 size,
                           u32* out)
{
    // The frame is stored back into the particle; without this flag the frame it already holds is
    // used.
    if (look.flags & EEmitterSpriteLook::kFrameByAge)
        particle.frame = f32(FrameOf(look, particle.age));
    const f32 frame = particle.frame;
    const u32 frameIndex = frame >= 0.0f && frame < 4294967296.0f ? u32(frame) : 0u;
    f32 rectangle[4];
    CellRectangle(look, frameIndex, rectangle);

    // Works on copies, so adding the emitter's position below does not alter the particle's stored
    // history.
    f32 at[3][3];
    for (u32 i = 0; i < 3; ++i) {
        at[0][i] = position[i];
        at[1][i] = particle.previous[i];
        at[2][i] = particle.previous2[i];
    }
    if (emitterFlags & kLocalSpace)
        for (f32* point : at)
            for (u32 i = 0; i < 3; ++i)
                point[i] += emitterPosition[i];

    u32 flip = 0;
    const f32 reduced = ReduceAngle(angle, &flip);
    // The lambda captures this by reference, so each fade below reaches the next record: with both
    // trails the second one has 0.95 x 0.95 = 0.9025 of the alpha.
    f32 alpha = colour[3];
    auto record = [&](const f32* point, f32 scale, u32* words) {
        for (u32 i = 0; i < 3; ++i)
            PutF32(words + i, point[i]);
        PutF32(words + 3, reduced);
        PutF32(words + 4, size * scale * look.width * 0.5f);
        PutF32(words + 5, size * scale * look.height * 0.5f);
        words[6] = flip;
        for (u32 i = 0; i < 3; ++i)
            words[8 + i] = ColourWord(colour[i], kColourScale);
        words[11] = ColourWord(alpha, kAlphaScale);
        for (u32 i = 0; i < 4; ++i)
            PutF32(words + 12 + i, rectangle[i]);
    };
    u32 written = 0;
    record(at[0], 1.0f, out);
    ++written;
    // kTrails gates both trail bits. Records are packed without gaps: with kTrailTwo alone, the
    // half-size record goes into the second slot and is faded only once.
    if (look.flags & EEmitterSpriteLook::kTrails) {
        if (look.flags & EEmitterSpriteLook::kTrailOne) {
            alpha *= kTrailFade;
            record(at[1], 0.75f, out + kRecordWords * written++);
        }
        if (look.flags & EEmitterSpriteLook::kTrailTwo) {
            alpha *= kTrailFade;
            record(at[2], 0.5f, out + kRecordWords * written++);
        }
    }
    return written;
}
