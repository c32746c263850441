// Packing of RGB colours into bytes and back.
//
// A colour is three floats from 0 to 1 (red, green, blue); packed it is three bytes. Packing clamps to
// 0..255 and truncates, so 0.5 packs to 127. The float pointer comes first and the byte pointer second,
// whichever way the data flows.
#pragma once

#include "base/e_types.h"

struct EColor3 {
    static void ToRgb8(const f32* rgb, u8* bytes);
    static void FromRgb8(f32* rgb, const u8* bytes);    // byte x 1/255
};
