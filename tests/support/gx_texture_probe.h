// Reading a console texture back in tests: a texel of its tiled texels, and an entry of a split palette.
// The addressing is written out here independently of the texture's own conversions, so that a fault in
// those shows up as a wrong texel.
#pragma once

#include "graphics/e_gxtexture.h"

// Level `level`'s texel (x, y) from the tiled texels: RGBA8 as red << 24 | green << 16 | blue << 8 | alpha,
// RGB5A3 as its 16-bit value, C4 and C8 as the index; 0 outside the level or for block-compressed data.
inline u32 ProbeTexel(const ETexture* texture, u32 level, u32 x, u32 y)
{
    const EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    if (!image || !image->GetTexels())
        return 0;
    const EGXLevelLayout layout = image->GetLayout();
    if (level >= layout.levels || x >= layout.PaddedWidth(level) || y >= layout.PaddedHeight(level))
        return 0;
    const u8* base = image->GetTexels() + layout.LevelOffset(level);
    const u32 tilesAcross = layout.PaddedWidth(level) / layout.tileWidth;
    const u32 tile = (y / layout.tileHeight) * tilesAcross + x / layout.tileWidth;
    const u32 inTile = (y % layout.tileHeight) * layout.tileWidth + x % layout.tileWidth;
    switch (image->GetGxFormat()) {
    case GX_TF_RGBA8: {
        const u8* ar = base + tile * 64 + inTile * 2;
        return u32(ar[1]) << 24 | u32(ar[32]) << 16 | u32(ar[33]) << 8 | ar[0];
    }
    case GX_TF_RGB5A3: {
        const u8* p = base + tile * 32 + inTile * 2;
        return u32(p[0]) << 8 | p[1];
    }
    case GX_TF_C8: return base[tile * 32 + inTile];
    case GX_TF_C4: {
        const u8 b = base[tile * 32 + inTile / 2];
        return inTile % 2 ? b & 0xFu : b >> 4;
    }
    default: return 0;
    }
}

// Entry `entry` of a split texture's first (0) or second (1) 16-bit palette, as its big-endian value.
inline u16 ProbeSplitPalette(const ETexture* texture, u32 half, u32 entry)
{
    const auto* split = texture ? dynamic_cast<const EGXTextureSplit*>(EGXTextureOf(texture)->GetImage()) : nullptr;
    if (!split || entry >= texture->GetDesc().paletteEntries)
        return 0;
    const u8* p = (half ? split->GetPaletteB() : split->GetPaletteA()) + entry * 2;
    return u16(p[0] << 8 | p[1]);
}

// The tiled texels of all levels and their size (null and 0 for a texture without a format object).
inline u8* ProbeTexels(const ETexture* texture)
{
    const EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    return image ? image->GetTexels() : nullptr;
}
inline u32 ProbeTexelBytes(const ETexture* texture)
{
    const EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    return image ? image->GetTexelBytes() : 0;
}
// Pixel access goes through the linear copy (a direct texture after LockPixels).
inline bool ProbeIsLinear(const ETexture* texture)
{
    return texture && !(texture->GetFlags() & ETextureDesc::kTiled);
}
inline s32 ProbeUseCount(const ETexture* texture)
{
    const EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    return image ? image->GetUseCount() : 0;
}

// A console texture of the textures heap, made from a format code, bits a texel and size (colour-index
// formats get 16 palette entries: 32 bits for the split classes, else 16); null when it cannot be made.
inline EGXTexture* MakeProbeTexture(u8 format = 1, u8 bits = 32, u16 width = 64, u16 height = 64, u32 flags = 0)
{
    ETextureDesc d;
    d.format = format, d.bitsPerTexel = bits, d.width = width, d.height = height, d.flags = flags;
    const bool split = format == 0 || format == 137 || format == 138;
    d.paletteBits = split ? 32 : format == 131 || format == 132 ? 16 : 0;
    d.paletteEntries = d.paletteBits ? 16 : 0;
    d.hasPalette = d.paletteEntries != 0;
    EGXTexture* t = new EGXTexture();
    if (t && !t->Create(&d)) {
        delete t;
        t = nullptr;
    }
    return t;
}
