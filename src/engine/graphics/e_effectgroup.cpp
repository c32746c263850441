// Frame effect objects: fades, parameter blocks and the passes they draw.
#include "graphics/e_effectgroup.h"

#include <cmath>

// Runs the fades of three full-screen effects and turns their current parameters into pass
// descriptions. SetVisible starts a fade and has the current values saved as its starting point;
// each Update then blends from there, draws, and finally checks whether the fade has ended.
// Drawing goes through the one installed runner, so an effect still advances its fade when no
// runner is set. New tuning goes to the target block and reaches the picture through a fade-in.
EFrameEffectPasses::Runner EFrameEffectPasses::sRunner = nullptr;

namespace {

constexpr f32 kNear = 0.001f;

// A colour channel from a value in 0..255 truncated; values outside are clamped first.
u8 Channel(f32 v)
{
    // The negated test also catches NaN, whose conversion to u8 would be undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : u8(v);
}

void SetConstant(u8 (&out)[4], f32 r, f32 g, f32 b, u8 a)
{
    out[0] = Channel(r);
    out[1] = Channel(g);
    out[2] = Channel(b);
    out[3] = a;
}

// 256 >> shift texels, at least 1; a negative shift counts as 0.
u32 Reduction(s32 shift)
{
    if (shift < 0)
        shift = 0;
    // Shifts above 8 would give 0 texels, and from 32 on the shift itself is undefined, so both
    // end at 1. A shift of 2 gives 64.
    return shift >= 8 ? 1u : 256u >> shift;
}

void Run(void* arg, const EFrameEffectPass& pass)
{
    if (EFrameEffectPasses::sRunner)
        EFrameEffectPasses::sRunner(arg, pass);
}

} // namespace

f32 EEffectRemap(f32 a, f32 b, f32 t0, f32 t1, f32 t)
{
    // Tested first, so the division below never sees an empty span; a fade time of 0 lands on b at
    // once. From 0 to 10 over 0 to 2, t = 0.5 gives 2.5.
    if (std::fabs(t1 - t0) < kNear || t > t1 - kNear)
        return b;
    if (t < t0 + kNear)
        return a;
    return a + (b - a) * (t - t0) / (t1 - t0);
}

void EEffectObject::SetVisible(bool show)
{
    // Hiding an effect that is off would start a fade-out and draw it again. Showing is not
    // filtered: an effect already on fades in anew from its current values.
    if (!show && state == kOff)
        return;
    state = show ? kFadingIn : kFadingOut;
    // The saved start is whatever the last fade had reached, so reversing half way causes no jump
    // in the blended values.
    OnFadeStart(state);
    timer = 0.0f;
}

void EEffectObject::Update(void* arg, f32 dt)
{
    timer += dt;
    if (IsFading())
        UpdateParams(arg, timer);
    if (state != kOff)
        Draw(arg);
    // Checked after the draw, so the last step of a fade is still drawn, with its end values,
    // before the state changes.
    if (state == kFadingIn && IsFadeInDone(timer)) {
        state = kOn;
        OnFadeStart(kOn);
    } else if (state == kFadingOut && IsFadeOutDone(timer)) {
        state = kOff;
        OnFadeStart(kOff);
    }
}

// ---- Motion blur -------------------------------------------------------------------------------------------

void EMotionBlurEffect::UpdateParams(void*, f32 t)
{
    const f32 f = FadeLength();
    if (state == kFadingIn) {
        current.colorOffset = EEffectRemap(fadeStart.colorOffset, target.colorOffset, 0.0f, f, t);
        current.previousFrameBlendAmount =
            EEffectRemap(fadeStart.previousFrameBlendAmount, target.previousFrameBlendAmount, 0.0f, f, t);
        // A whole-number level cannot be blended, so it switches at the first step of the fade,
        // here and in the fade-out.
        current.downSampleLevel = target.downSampleLevel;
    } else if (state == kFadingOut) {
        current.colorOffset = EEffectRemap(fadeStart.colorOffset, 0.0f, 0.0f, f, t);
        current.previousFrameBlendAmount = EEffectRemap(fadeStart.previousFrameBlendAmount, 0.0f, 0.0f, f, t);
        current.downSampleLevel = 0;
    }
}

// Fields beyond count keep their earlier target. A running fade-in picks the change up at its next
// step; an effect that is fully on keeps its current values until shown again.
void EMotionBlurEffect::SetTuning(const f32* values, u32 count)
{
    if (count > 0)
        target.colorOffset = values[0];
    if (count > 1)
        target.previousFrameBlendAmount = values[1];
    if (count > 2)
        target.downSampleLevel = s32(values[2]);
}

EFrameEffectPass EMotionBlurEffect::Pass() const
{
    EFrameEffectPass pass;
    pass.kind = EFrameEffectPass::kMotionBlur;
    // Level 0 stays at full size, level 1 gives 256 texels and level 2 gives 128.
    pass.reduction = current.downSampleLevel < 1 ? 0 : Reduction(current.downSampleLevel - 1);
    // A blend amount of 0.7 gives 76 in constant0 (0.3 * 255 = 76.5) and 44 in constant1 (0.7 *
    // 0.25 * 255 = 44.6).
    const f32 g = (1.0f - current.previousFrameBlendAmount) * 255.0f;
    const f32 h = current.previousFrameBlendAmount * 0.25f * 255.0f;
    SetConstant(pass.constant0, g, g, g, 0xFF);
    SetConstant(pass.constant1, h, h, h, 0x40);
    return pass;
}

void EMotionBlurEffect::Draw(void* arg) { Run(arg, Pass()); }

// ---- Bloom -------------------------------------------------------------------------------------------------

void EBloomEffect::UpdateParams(void*, f32 t)
{
    const f32 f = FadeLength();
    if (state == kFadingIn) {
        const f32 threshold = EEffectRemap(fadeStart.bloomThreshold, target.bloomThreshold, 0.0f, f, t);
        // Copies the whole target, then puts the blended threshold back: the other fields jump at
        // once. The fade-out moves the threshold to 1.0 and leaves the rest alone.
        current = target;
        current.bloomThreshold = threshold;
    } else if (state == kFadingOut) {
        current.bloomThreshold = EEffectRemap(fadeStart.bloomThreshold, 1.0f, 0.0f, f, t);
    }
}

void EBloomEffect::SetTuning(const f32* values, u32 count)
{
    // The order of this table is the order of the tuning values: three single fields, then the
    // eight blends at 3 to 10.
    f32* fields[11] = {&target.frameAmp, &target.bloomThreshold, &target.bloomAmp};
    for (u32 i = 0; i < 8; ++i)
        fields[3 + i] = &target.bloomFrameBlends[i];
    for (u32 i = 0; i < count && i < 11; ++i)
        *fields[i] = values[i];
}

EFrameEffectPass EBloomEffect::Pass() const
{
    EFrameEffectPass pass;
    pass.kind = EFrameEffectPass::kBloom;
    pass.reduction = kReduction;
    const f32 g = current.bloomFrameBlends[3] * 255.0f;
    const f32 h = current.bloomFrameBlends[2] * 0.25f * 255.0f;
    SetConstant(pass.constant0, g, g, g, 0xFF);
    SetConstant(pass.constant1, h, h, h, 0x40);
    pass.frameAmp = current.frameAmp;
    pass.bloomThreshold = current.bloomThreshold;
    pass.bloomAmp = current.bloomAmp;
    return pass;
}

void EBloomEffect::Draw(void* arg) { Run(arg, Pass()); }

// ---- Depth of field ----------------------------------------------------------------------------------------

void EDepthOfFieldEffect::UpdateParams(void*, f32 t)
{
    const f32 f = FadeLength();
    const bool in = state == kFadingIn;
    if (!in && state != kFadingOut)
        return;
    // Unlike the motion blur's, this level is kept during the fade-out, so the reduced size does
    // not change while the blur fades.
    if (in)
        current.downSampleLevel = target.downSampleLevel;
    // The vector form: one factor for the three channels.
    for (u32 i = 0; i < 3; ++i)
        current.tint[i] = EEffectRemap(fadeStart.tint[i], in ? target.tint[i] : 1.0f, 0.0f, f, t);
    // Hiding ends at a blur factor of 0, for which Pass gives 255 in constant0 and 0 in the
    // colours of constant1.
    current.blurFactor = EEffectRemap(fadeStart.blurFactor, in ? target.blurFactor : 0.0f, 0.0f, f, t);
}

void EDepthOfFieldEffect::SetTuning(const f32* values, u32 count)
{
    if (count > 0)
        target.downSampleLevel = s32(values[0]);
    for (u32 i = 0; i < 3 && i + 1 < count; ++i)
        target.tint[i] = values[i + 1];
    if (count > 4)
        target.blurFactor = values[4];
}

EFrameEffectPass EDepthOfFieldEffect::Pass() const
{
    EFrameEffectPass pass;
    pass.kind = EFrameEffectPass::kDepthOfField;
    pass.reduction = Reduction(current.downSampleLevel);
    const f32 g = (1.0f - current.blurFactor) * 255.0f;
    SetConstant(pass.constant0, g, g, g, 0xFF);
    f32 c[3];
    // With the default tint of 0.7 and blur factor of 1, each channel is 0.7 * 255 * 0.25 = 44.6,
    // stored as 44, while constant0 is 0.
    for (u32 i = 0; i < 3; ++i)
        c[i] = current.tint[i] * 255.0f * current.blurFactor * 0.25f;
    SetConstant(pass.constant1, c[0], c[1], c[2], 0x40);
    return pass;
}

void EDepthOfFieldEffect::Draw(void* arg) { Run(arg, Pass()); }

// ---- Group -------------------------------------------------------------------------------------------------

EEffectGroup::EEffectGroup()
    : mMotionBlur(new EMotionBlurEffect), mBloom(new EBloomEffect), mDepthOfField(new EDepthOfFieldEffect)
{
}

EEffectGroup::~EEffectGroup()
{
    delete mMotionBlur;
    mMotionBlur = nullptr;
    delete mBloom;
    mBloom = nullptr;
    delete mDepthOfField;
    mDepthOfField = nullptr;
}
