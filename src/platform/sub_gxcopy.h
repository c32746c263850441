// The EFB's copies out of the graphics processor, as conversions over plain buffers: the display copy (vertical
// filter, YUV 4:2:2 into an XFB) and the texture copies (RGB565 with the optional 2 x 2 box filter, RGBA8) into
// tiled texels. sub_gx.cpp owns the EFB and the copy registers and calls these under the GX lock.
//
// A source whose copied area is known to hold one colour (a clear no draw has touched since) is given as that
// colour: the copy then writes the one result every pixel of it converts to, without reading the EFB, and its
// bytes are the same as a copy of the pixels would write.
#pragma once

#include "sdk_types.h"

// The EFB as a copy reads it: colour rows of `width` pixels (0xAARRGGBB), or one colour for the whole area.
struct SubCopySource {
    const u32* colour = nullptr;   // null when `uniform`
    u32        width = 0, height = 0;
    bool       uniform = false;
    u32        value = 0;          // the colour of every pixel when `uniform`
};

// The display copy's registers.
struct SubDisplayCopy {
    u16  src[4];             // left, top, width, height in EFB pixels
    u32  stride;             // XFB pixels a line (the destination width; the source width when 0)
    f32  yScale;
    bool verticalFilter;
    u8   taps[7];            // 0-1 the line above, 2-4 the line, 5-6 the line below; 64 is unit gain
};

// The texture copy's registers (only GX_TF_RGB565 and GX_TF_RGBA8 are written; other formats write nothing).
struct SubTextureCopy {
    u16  src[4];             // left, top (the width and height are the destination's, times 2 with mipmap)
    u16  width, height;      // texels
    u32  format;             // GXTexFmt
    bool mipmap;             // RGB565: each texel the rounded mean of a 2 x 2 box
};

// Writes the display copy into `xfb` (bytes Y0 Cb Y1 Cr a pixel pair): the source lines scaled by yScale, each
// pixel through the vertical filter, each pair's chroma from its mean colour. Pixels outside the EFB read its
// nearest edge; lines outside the copied area read its first or last line.
void SubCopyDisplay(const SubCopySource& source, const SubDisplayCopy& copy, u8* xfb);

// Writes the texture copy into `texels` in the format's 4 x 4 tiles (32 bytes each for RGB565, 64 for RGBA8 as
// (alpha, red) pairs then (green, blue) pairs). Pixels outside the EFB read its nearest edge.
void SubCopyTexture(const SubCopySource& source, const SubTextureCopy& copy, u8* texels);
