// Packing of colours into bytes or 8.8 fixed point and back.
//
// A colour is three (RGB) or four (RGBA) floats from 0 to 1; packed it is one byte a channel. Packing clamps
// to 0..255 and truncates, so 0.5 packs to 127. The fixed-point form is the value x 256 in 16 bits, not
// clamped. The float pointer comes first and the packed pointer second, whichever way the data flows.
#pragma once

#include "base/e_types.h"

struct EColor3 {
    static void ToRgb8(const f32* rgb, u8* bytes);
    static void FromRgb8(f32* rgb, const u8* bytes);    // byte x 1/255
};

struct EColor4 {
    static void ToRgba8(const f32* rgba, u8* bytes);
    static void FromRgba8(f32* rgba, const u8* bytes);     // byte x 1/255
    static void ToFixed88(const f32* rgba, u16* fixed);    // value x 256, truncated, kept to 16 bits
    static void FromFixed88(f32* rgba, const u16* fixed);  // value x 1/256
};
