// The sample lot's procedural textures (textures.txt): each a small pattern of shades over a base colour,
// written as a texture resource ("TXFL" version 9) with its half-size levels, in RGB5A3's opaque form.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

enum class TextureKind : u8 { kBoards, kTiles, kCarpet, kSpeckle, kGrass, kStones, kStripes, kWeave };

struct TextureSource {
    std::string name;
    u32         size = 0;          // 16, 32 or 64 texels a side
    TextureKind kind = TextureKind::kCarpet;
    u8          base[3] = {0, 0, 0};
    u32         amplitude = 0;     // 0..64
    u32         seed = 0;
};

constexpr u32 kLowestTextureLevelSide = 4;   // the last level stored: a whole RGB5A3 tile

// Reads `sources`/textures.txt; false (with the reason) when it cannot be read, a line is malformed, a name
// is given twice, a size is not 16, 32 or 64 or a number is out of its range.
bool ReadTextureSources(const std::string& sources, std::vector<TextureSource>* out, std::string* problem);

// The texture of that name among `textures`, or null.
const TextureSource* FindTexture(const std::vector<TextureSource>& textures, const std::string& name);

// The shade the pattern gives texel (x, y) (before the base colour is added and the sum held to 0..255).
s32 TextureShade(const TextureSource& texture, u32 x, u32 y);
// Texel (x, y) of level 0 in 8 bits a channel, before RGB5A3 keeps 5 of them.
void TextureTexel(const TextureSource& texture, u32 x, u32 y, u8 rgb[3]);
// An 8-bit channel as RGB5A3's 5 bits, rounded.
u32 FiveBits(u8 value);

// The texture resource: flags repeat in s and t and mipmap, format 130 (RGB5A3) at 16 bits a texel, the
// levels from SIZE down to 4 x 4, each texel big-endian 0x8000 | r << 10 | g << 5 | b.
streamtest::Bytes TextureResource(const TextureSource& texture);
// The texture's id in the "textures" set: the identifier of "lot-texture-NAME".
u32 TextureId(const std::string& name);

} // namespace sampledisc
