// The settings as the options screens' sliders show them (see ui/base/uisliders.h).
#include "ui/base/uisliders.h"

#include <algorithm>
#include <cmath>

namespace UISliders {

namespace {

// The slider kept on its track; a text that reads as no number (NaN) is its low end.
f32 OnTrack(f32 slider) { return slider >= 0.0f ? std::min(slider, 1.0f) : 0.0f; }

} // namespace

f32 LevelToSlider(s32 level) { return f32(level) / f32(kVolumeTop); }

s32 SliderToLevel(f32 slider) { return std::clamp(s32(OnTrack(slider) * 10.0f + 0.5f), 0, kVolumeTop); }

f32 OffsetToSlider(s32 offset)
{
    if (offset < 0)
        return f32(offset + kOffsetLimit) / f32(kOffsetLimit) * 0.5f;
    return f32(offset) / f32(kOffsetLimit) * 0.5f + 0.5f;
}

s8 SliderToOffset(f32 slider)
{
    const f32 s = OnTrack(slider);
    const f32 offset = s >= 0.5f ? 2.0f * (s - 0.5f) * f32(kOffsetLimit) + 0.5f : (1.0f - 2.0f * s) * -f32(kOffsetLimit);
    return s8(std::trunc(offset));
}

} // namespace UISliders
