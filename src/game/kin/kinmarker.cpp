// The character's side of the selection marker (see kinmarker.h).
#include "kin/kinmarker.h"

#include <cmath>

namespace KinMarkerMachine {

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
// The address is kept, not the value, so each read sees the current frame time; the pointed-to
// variable must outlive its use here.
const f32*    gSimulationFrameTime = nullptr;

// The change at once: the shrink is skipped and the new marker grows from nothing.
ModelSwitch SwitchNow(u32& state, f32& timer, u32 to)
{
    state = to;
    timer = 0.0f;
    return to == 7 ? kToOrdinary : kToAlternate;
}

} // namespace

ModelSwitch RequestMode(u32& state, f32& timer, u32 mode)
{
    switch (mode) {
    case 1:
    case 2: {
        const u32 shown = mode;                  // 1 or 2: the resting alternate state
        const u32 shrinking = mode + 2;          // 3 or 4
        const u32 growing = mode + 7;            // 8 or 9
        // A repeated request leaves the timer alone; otherwise asking every frame would restart
        // the shrink or growth and it would never finish.
        if (state == shown || state == shrinking || state == growing)
            return kKeepModel;
        // Only the resting ordinary marker gets a shrink. Mode 2 from state 0 runs 4, 9, 2, while
        // mode 2 from state 1 jumps straight to 9.
        if (state == 0) {
            state = shrinking;
            timer = 0.0f;
            return kKeepModel;
        }
        return SwitchNow(state, timer, growing);
    }
    case 0:
        if (state == 1 || state == 2) {
            // Adding 4 turns 1 into 5 and 2 into 6, which keeps the colour while shrinking, as
            // Colours picks it from the state.
            state += 4;
            timer = 0.0f;
            return kKeepModel;
        }
        if (state == 0 || state == 5 || state == 6 || state == 7)
            return kKeepModel;
        // States 3, 4, 8, 9 and 10 end here: a half-finished change to the alternate marker is
        // abandoned and the ordinary one grows from zero.
        return SwitchNow(state, timer, 7);
    case kHidden:
        // The timer may stay stale, because the ways out of the hidden state go through SwitchNow,
        // which clears it.
        state = kHidden;
        return kKeepModel;
    default:
        return kKeepModel;
    }
}

bool DrawnByCharacter(u32 state)
{
    return state == 1 || state == 2 || state == 5 || state == 6 || state == 8 || state == 9;
}

bool TimerRuns(u32 state) { return state >= 3 && state <= 9; }

// Two straight lines: at 0.105 s the scale is 0.75, at 0.21 s it peaks at 1.5, and at 0.255 s it
// is back to 1.25.
f32 GrowScale(f32 timer, bool* done)
{
    *done = false;
    if (timer < kOvershootSeconds)
        return timer * kOvershoot / kOvershootSeconds;
    if (timer < kShrinkSeconds)
        return 1.0f + (1.0f - (timer - kOvershootSeconds) / (kShrinkSeconds - kOvershootSeconds)) *
                          (kOvershoot - 1.0f);
    *done = true;
    return 1.0f;
}

f32 SharedScale(u32& state, f32& timer, ModelSwitch* change)
{
    *change = kKeepModel;
    if (state == 3 || state == 4) {
        if (timer >= kShrinkSeconds) {
            state += 5;                          // 8 or 9
            // The growing state reads the same timer, so it must restart at zero or the growth
            // would begin already finished.
            timer = 0.0f;
            *change = kToAlternate;
            return -1.0f;
        }
        return 1.0f - timer / kShrinkSeconds;
    }
    if (state == 7) {
        bool done = false;
        const f32 scale = GrowScale(timer, &done);
        // The last growing frame already returns 1.0, the value of resting state 0, so the
        // handover shows no jump.
        if (done)
            state = 0;
        return scale;
    }
    return 1.0f;
}

f32 AlternateScale(u32& state, f32& timer, ModelSwitch* change)
{
    *change = kKeepModel;
    if (state == 5 || state == 6) {
        if (timer >= kShrinkSeconds) {
            // Both colours meet in state 7, as the ordinary marker has no variants. The zero scale
            // makes the caller skip drawing, its model having just been switched.
            state = 7;
            timer = 0.0f;
            *change = kToOrdinary;
            return 0.0f;
        }
        return 1.0f - timer / kShrinkSeconds;
    }
    if (state == 8 || state == 9) {
        bool done = false;
        const f32 scale = GrowScale(timer, &done);
        if (done)
            state -= 7;                          // 1 or 2
        return scale;
    }
    return 1.0f;
}

Animation& SharedAnimation()
{
    static Animation animation;
    return animation;
}

void Advance(Animation& a, f32 seconds)
{
    a.bobTimer += seconds;
    // One leg lasts two half periods, 1 s; swapping the indices then sends the bob back the other
    // way.
    if (a.bobTimer > 2.0f * kBobHalfPeriod) {
        const u32 first = a.bob[0];
        a.bob[0] = a.bob[1];
        a.bob[1] = first;
        a.bobTimer = 0.0f;
    }
    // The timer in seconds serves directly as the blend factor, which works because a leg lasts
    // exactly 1 s: at 0.25 s the first leg gives -0.012 + 0.25 x 0.024 = -0.006. Changing
    // kBobHalfPeriod alone would break this.
    a.bobOffset = kBobTable[a.bob[0]] + a.bobTimer * (kBobTable[a.bob[1]] - kBobTable[a.bob[0]]);
    a.spin += seconds * kSpinRate;
    if (a.spin < 0.0f)
        a.spin = kTwoPi;
    else if (a.spin > kTwoPi)
        a.spin = 0.0f;
}

void SetSimulationFrameTime(const f32* seconds) { gSimulationFrameTime = seconds; }

f32 SimulationFrameTime() { return gSimulationFrameTime ? *gSimulationFrameTime : 0.0f; }

void Colours(u32 state, f32 colour[3], f32 bright[3])
{
    const f32* base = state == 1 || state == 5 || state == 8 ? kColourA : kColourB;
    for (u32 i = 0; i < 3; ++i) {
        colour[i] = base[i];
        bright[i] = base[i] * kBrightness;
    }
}

void LightDirection(const f32 look[2], f32 headZ, f32 out[3])
{
    // The look is turned a quarter turn about z, and the head's height is used as the z part. Look
    // (3, 0) with height 4 gives (0, 3, 4), normalised to (0, 0.6, 0.8).
    const f32 v[3] = {-look[1], look[0], headZ};
    const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is passed through unchanged, avoiding a division by zero.
    for (u32 i = 0; i < 3; ++i)
        out[i] = length != 0.0f ? v[i] / length : v[i];
}

void LightSets(u32 state, const f32 direction[3], ELightSet* a, ELightSet* b)
{
    f32 colour[3], bright[3];
    Colours(state, colour, bright);
    *a = ELightSet{};
    *b = ELightSet{};
    for (u32 i = 0; i < 3; ++i) {
        a->ambient[i] = colour[i];
        a->directionalColour[i] = colour[i];
        b->ambient[i] = kBrightAmbient * bright[i];
        b->directionalColour[i] = bright[i];
        a->direction[i] = b->direction[i] = direction[i];
    }
    a->hasDirectional = b->hasDirectional = 1;
}

void Matrices(const f32 head[3], f32 size, f32 scale, f32 fill, const Animation& animation, EMatrix4& m1,
              EMatrix4& m2)
{
    // Only z takes the animated scale, so the marker shrinks and grows in height while its width
    // stays fixed.
    EMatrix4::SetScale(m1, EVector3{size, size, size * scale});
    // The position is written after the scale, straight into the translation row, so it is not
    // scaled itself.
    m1.At(3, 0) = head[0];
    m1.At(3, 1) = head[1];
    m1.At(3, 2) = head[2] + kBaseHeight + animation.bobOffset;
    EMatrix4 turn;
    EMatrix4::SetRotationZ(turn, animation.spin);
    EMatrix4::ScaleAxes(turn, EVector3{1.0f, 1.0f, fill});
    // With the turn on the left, fill and spin act about the marker's own origin before m1 sizes
    // and places it, so m1 must be complete by now.
    EMatrix4::Multiply(m2, turn, m1);
}

} // namespace KinMarkerMachine
