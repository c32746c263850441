// The rules of a person's draw that need nothing but numbers and flags: the camera fade, the order in which
// the body, censor, attachments and marker records are drawn or queued, the hover ring's pulse and the change
// effect's rise. The character instance's draw applies them. Application thread only.
#pragma once

#include "base/e_types.h"

namespace kindraw {

// The camera fade: the distance below which a person fades out grows with the camera's zoom and shrinks
// with its field of view: zoom fraction x 4.32 - 2 sin(field of view). Compared with the squared distance
// from the eye to the body centre raised to 2.0.
f32  FadeThreshold(f32 zoomFraction, f32 fieldOfViewDegrees);
// The alpha after a frame: rising by 4 x frame time while the eye is far enough and the alpha below 1,
// falling while it is too near and the alpha above 0; kept within 0..1.
f32  FadeAlpha(f32 alpha, f32 squaredDistance, f32 threshold, f32 frameTime);
// Bit 0x80 of person data field 30 makes a half-faded person vanish at once.
f32  CensorFade(f32 alpha, s32 field30);

// What the draw does with its four records, in order.
enum class DrawStep : u8 {
    kInsertCensor,       // straight into the level's order table
    kInsertBody,
    kInsertAttachments,
    kQueueBody,          // sorted with the scene
    kQueueAttachments,
    kQueueCensor,
    kDrawBody,           // at once
    kDrawAttachments,
    kQueueMarker,
};
struct DrawInputs {
    f32  alpha = 1.0f;
    bool ordinaryPass = true;        // the draw context's pass word is 0
    bool scriptedCamera = false;     // the person (or its link) is the view's selection under a camera script
    bool specialLook = false;        // display flag 4
    bool sortedAttachments = false;  // an attached prop is marked for sorted drawing
};
struct DrawPlan {
    DrawStep steps[4];
    u32      count = 0;              // 0: nothing is drawn (alpha 0)
};
DrawPlan PlanDraw(const DrawInputs& in);

// The hover ring under a cursor: it pulses between 1.1 and 1.6 over 0.4 s, then the pulse turns round.
// `timer` and the two pulse indices (from, to) are the instance's; answers the ring's scale.
constexpr f32 kRingPeriod = 0.4f;
f32  StepHoverRing(f32* timer, u32 pulse[2], f32 frameTime);

// How far below the person the change effect stands at an amount 0..1 (it rises from 2 units below).
f32  ChangeEffectOffset(f32 amount);

} // namespace kindraw
