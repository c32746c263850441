// The settings as the options screens' sliders show them: fractions 0..1 that the movies move in steps.
//
// A volume level 0..10 shows as level / 10; a fraction v becomes level (v x 10 + 0.5) truncated, kept
// within 0..10. A screen offset -25..25 shows with 0.5 for no offset: s >= 0 as 0.5 + (s / 25) x 0.5, s < 0
// as ((s + 25) / 25) x 0.5; a fraction v becomes, for v >= 0.5, (v - 0.5) x 50 + 0.5 truncated, and for
// v < 0.5, (1 - 2v) x -25 truncated toward zero (0.0 is -25, 0.5 is 0, 1.0 is 25). A fraction outside
// 0..1 is taken as the nearer end: a level or offset past its range would be stored in the settings'
// signed byte and come back as a different value.
#pragma once

#include "base/e_types.h"

namespace UISliders {

constexpr s32 kVolumeTop = 10;
constexpr s32 kOffsetLimit = 25;
constexpr f32 kVolumeStep = 0.1f;
constexpr f32 kOffsetStep = 0.02f;

f32 LevelToSlider(s32 level);
s32 SliderToLevel(f32 slider);    // 0..10
f32 OffsetToSlider(s32 offset);
s8  SliderToOffset(f32 slider);   // -25..25

} // namespace UISliders
