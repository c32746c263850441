// The rules of a person's draw (see kin/kindrawrules.h).
#include "kin/kindrawrules.h"

#include <cmath>

namespace kindraw {

namespace {

// Eases 0..1 with zero slope at both ends: 0.25 gives 0.15625, 0.5 gives 0.5. The input is not
// clamped, so callers keep it within 0..1.
f32 SmoothStep(f32 t) { return 3.0f * t * t - 2.0f * t * t * t; }

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

} // namespace

// The factor 0.0174533 turns degrees into radians. Zoom 1 at 30 degrees gives 4.32 - 1 = 3.32;
// zoom 0 gives -1, which no squared distance lies below, so nobody fades.
f32 FadeThreshold(f32 zoomFraction, f32 fieldOfViewDegrees)
{
    return zoomFraction * 4.32f - 2.0f * std::sin(fieldOfViewDegrees * 0.0174533f);
}

f32 FadeAlpha(f32 alpha, f32 squaredDistance, f32 threshold, f32 frameTime)
{
    // A distance equal to the threshold counts as far enough. At 4 per second a whole fade takes
    // 0.25 s.
    if (threshold <= squaredDistance) {
        if (alpha < 1.0f)
            alpha += 4.0f * frameTime;
    } else if (alpha > 0.0f) {
        alpha -= 4.0f * frameTime;
    }
    // An overshoot lands on exactly 0 or 1, the values that PlanDraw and CensorFade compare
    // against.
    return Clamp01(alpha);
}

f32 CensorFade(f32 alpha, s32 field30) { return (field30 & 0x80) != 0 && alpha > 0.0f && alpha < 1.0f ? 0.0f : alpha; }

DrawPlan PlanDraw(const DrawInputs& in)
{
    DrawPlan plan;
    if (in.alpha == 0.0f)
        return plan;
    auto add = [&plan](DrawStep step) { plan.steps[plan.count++] = step; };
    if (in.ordinaryPass && in.scriptedCamera) {
        add(DrawStep::kInsertCensor);
        add(DrawStep::kInsertBody);
        add(DrawStep::kInsertAttachments);
    } else if (in.alpha < 1.0f || in.specialLook) {
        add(DrawStep::kQueueBody);
        add(DrawStep::kQueueAttachments);
        add(DrawStep::kQueueCensor);
    } else {
        add(DrawStep::kDrawBody);
        add(in.sortedAttachments ? DrawStep::kQueueAttachments : DrawStep::kDrawAttachments);
        add(DrawStep::kQueueCensor);
    }
    // The marker always goes last.
    static_assert(sizeof(plan.steps) / sizeof(plan.steps[0]) == 4, "three records and the marker");
    // Each branch above adds three steps, so this one fills the fourth and last slot; `add` checks
    // no bounds.
    add(DrawStep::kQueueMarker);
    return plan;
}

f32 StepHoverRing(f32* timer, u32 pulse[2], f32 frameTime)
{
    static constexpr f32 kPulse[2] = {1.1f, 1.6f};
    *timer += frameTime;
    if (*timer > kRingPeriod) {
        const u32 swap = pulse[0];
        pulse[0] = pulse[1];
        pulse[1] = swap;
        *timer = 0.0f;
    }
    // Halfway, at 0.2 s with pulse {0, 1}, the scale is 1.1 + 0.5 x 0.5 = 1.35. After a swap the
    // ring starts from the size it was heading for, so it does not jump.
    const f32 from = kPulse[pulse[0] & 1], to = kPulse[pulse[1] & 1];
    return from + SmoothStep(*timer / kRingPeriod) * (to - from);
}

// Amount 0 gives -2, 0.5 gives -1 and 1 gives 0, level with the person.
f32 ChangeEffectOffset(f32 amount) { return 2.0f * SmoothStep(amount) - 2.0f; }

} // namespace kindraw
