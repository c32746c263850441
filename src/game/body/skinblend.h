// The pixel work of the skin compositor: laying one layer texture into its rectangle of a page, with the
// page's reflection mask, and merging the mask into the page's alpha.
//
// Pages and layers hold colours as 32-bit words 0xRRGGBBAA (alpha in the low byte), stored as the bytes red,
// green, blue, alpha and read and written as big-endian words. A layer is read from its top-left corner and
// never scaled. Sizes come from textures: every blend is clamped to the rectangle, the layer, the mask and
// the page, so no buffer is read or written past what its owner reports.
#pragma once

#include "base/e_types.h"

class ETexturePixels;

// A layer's or a mask's texels as the blend reads them: 32-bit colours, or 8-bit palette indexes.
struct SkinTexels {
    const u8* rows = nullptr;
    u32       pitch = 0;
    u32       width = 0;
    u32       height = 0;
    u32       bits = 32;             // 32 or 8
    const u8* palette = nullptr;     // 8 bits: 32-bit entries
    u32       paletteEntries = 0;

    // The texels a lock holds; false (nothing taken) unless they are 32-bit or 8-bit indexes.
    bool From(const ETexturePixels& pixels);
    u32  At(u32 x, u32 y) const;     // the colour; an index past the palette gives 0
};

// A page being painted: size x size colours in rows of `pitch` bytes and one mask byte a pixel.
struct SkinPage {
    u8* pixels = nullptr;
    u32 pitch = 0;
    u32 size = 0;
    u8* mask = nullptr;
};

// Lays `layer` into (x0, y0) .. (x0 + w, y0 + h) of the page. A texel of alpha 0 changes nothing; else the
// page pixel becomes the texel (`replace`, the accessory page) or the texel over it (BlendRgbaOver), and its
// mask value becomes the low byte of the mask's colour or, without a mask, the texel's alpha.
void SkinBlendLayer(SkinPage& page, u32 x0, u32 y0, u32 w, u32 h, const SkinTexels& layer, const SkinTexels* mask,
                    bool replace);

// Every pixel's alpha takes the top three bits of its mask value.
void SkinMergeMask(SkinPage& page);
