// The external frame buffer's colour form: YUV 4:2:2 (bytes Y0 Cb Y1 Cr for each pixel pair) in the BT.601
// limited range (luma 16..235, chroma 16..240 around 128; black is 0x10801080). The display copy encodes
// with these and the frame dump decodes with them, so that a dumped frame shows what was copied.
#pragma once

#include "sdk_types.h"

inline u8 SubClampByte(int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

inline u8 SubRgbToY(int r, int g, int b) { return SubClampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
inline u8 SubRgbToCb(int r, int g, int b) { return SubClampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128); }
inline u8 SubRgbToCr(int r, int g, int b) { return SubClampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

inline void SubYuvToRgb(int y, int cb, int cr, u8* rgb)
{
    const int c = y - 16, d = cb - 128, e = cr - 128;
    rgb[0] = SubClampByte((298 * c + 409 * e + 128) >> 8);
    rgb[1] = SubClampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
    rgb[2] = SubClampByte((298 * c + 516 * d + 128) >> 8);
}
