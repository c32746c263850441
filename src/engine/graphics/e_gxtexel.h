// Console texel layouts: the conversions between a linear image (rows of texels, the first row first) and
// the graphics processor's tiled layout, and the byte layout of a texture's levels.
//
// Tiled layout: the image is cut into tiles (the format's tile width x height in texels), tiles follow each
// other in row-major order and each tile is stored as consecutive bytes, its rows one after the other.
// Width and height passed to a conversion are multiples of the format's tile size.
//   C4 (4-bit indices): 8 x 8 tiles of 8 rows of 4 bytes.
//   C8 (8-bit indices): 8 x 4 tiles of 4 rows of 8 bytes.
//   RGB5A3 (16-bit big-endian texels): 4 x 4 tiles of 4 rows of 8 bytes.
//   RGBA8: linear texels are 4 bytes red, green, blue, alpha; a 4 x 4 tile becomes 32 bytes of (alpha, red)
//   pairs followed by 32 bytes of (green, blue) pairs, texels in row-major order within the tile.
//   Block-compressed data is already tiled and has no conversion; C4 has no untiling.
// These are also used directly by the memory-card thumbnails and the render targets.
#pragma once

#include "base/e_types.h"

void EGXTileC4(const void* linear, u32 width, u32 height, void* tiled);
void EGXTileC8(const void* linear, u32 width, u32 height, void* tiled);
void EGXTileRGB5A3(const void* linear, u32 width, u32 height, void* tiled);
void EGXTileRGBA8(const void* linear, u32 width, u32 height, void* tiled);
void EGXUntileC8(const void* tiled, u32 width, u32 height, void* linear);
void EGXUntileRGB5A3(const void* tiled, u32 width, u32 height, void* linear);
void EGXUntileRGBA8(const void* tiled, u32 width, u32 height, void* linear);
// 24-bit colour (bytes red, green, blue) into the RGBA8 tiles, opaque, and back.
void EGXTileRGB8(const void* linear, u32 width, u32 height, void* tiled);
void EGXUntileRGB8(const void* tiled, u32 width, u32 height, void* linear);

// The byte layout of a texture's levels. Level i of a w x h texture is (w >> i) x (h >> i) texels, padded
// to whole tiles; its bytes are the padded texels at `bits` per texel (24 counts as 32), rounded up to 32;
// the levels follow each other. Sizes are computed in 64 bits: they come from stored descriptors.
struct EGXLevelLayout {
    u32 width = 0, height = 0;       // level 0, texels
    u32 levels = 1;                  // at least 1
    u32 bits = 0;                    // bits per texel as stored (24 stays 24 for row bytes)
    u32 tileWidth = 1, tileHeight = 1;

    u32 PaddedWidth(u32 level) const;
    u32 PaddedHeight(u32 level) const;
    u64 LevelBytes(u32 level) const;
    u64 LevelOffset(u32 level) const;   // sum of the levels before it
    u64 TotalBytes() const { return LevelOffset(levels); }
    u32 RowBytes(u32 level) const;      // a linear row of the padded level at the stored bits
};
