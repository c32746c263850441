#include "body/skinblend.h"

#include "base/e_endian.h"
#include "graphics/e_texture.h"
#include "material/e_texturepixels.h"

bool SkinTexels::From(const ETexturePixels& pixels)
{
    const ETexture* texture = pixels.Texture();
    if (texture == nullptr)
        return false;
    const ETextureDesc& desc = texture->GetDesc();
    if (desc.hasPalette ? desc.bitsPerTexel != 8 : desc.bitsPerTexel != 32)
        return false;
    rows = pixels.Row(0);
    pitch = pixels.Pitch();
    width = pixels.Width();
    height = pixels.Height();
    bits = desc.bitsPerTexel;
    palette = pixels.Palette();
    paletteEntries = pixels.PaletteEntries();
    return true;
}

u32 SkinTexels::At(u32 x, u32 y) const
{
    const u8* row = rows + u64(y) * pitch;
    if (bits == 32)
        return EBE::Read32(row + u64(x) * 4);
    const u32 index = row[x];
    return palette != nullptr && index < paletteEntries ? EBE::Read32(palette + index * 4) : 0u;
}

namespace {

u32 SmallerOfLayer(u32 a, u32 b) { return a < b ? a : b; }

}   // namespace

namespace {

// The "over" blend of BlendRgbaOver (material/e_texturepixels.h) for a texel whose alpha is neither 0 nor
// 255, kept here so that the per-texel loop needs no call: each of red, green and blue mixed with integer
// division by 255, the alpha 255.
inline u32 OverPartial(u32 under, u32 over, u32 alpha)
{
    const u32 rest = 255u - alpha;
    const u32 r = (alpha * (over >> 24) + rest * (under >> 24)) / 255u;
    const u32 g = (alpha * ((over >> 16) & 0xFFu) + rest * ((under >> 16) & 0xFFu)) / 255u;
    const u32 b = (alpha * ((over >> 8) & 0xFFu) + rest * ((under >> 8) & 0xFFu)) / 255u;
    return r << 24 | g << 16 | b << 8 | 0xFFu;
}

// One layer's rows; the texel reader and the mask are fixed per call so that the loop does not test them.
template <bool kThirtyTwoBits>
void BlendRows(SkinPage& page, u32 x0, u32 y0, u32 w, u32 h, const SkinTexels& layer, const SkinTexels* mask,
               bool replace)
{
    for (u32 y = 0; y < h; ++y) {
        u8*       row = page.pixels + u64(y0 + y) * page.pitch + u64(x0) * 4;
        u8*       maskRow = page.mask + u64(y0 + y) * page.size + x0;
        const u8* source = layer.rows + u64(y) * layer.pitch;
        for (u32 x = 0; x < w; ++x) {
            const u32 texel = kThirtyTwoBits ? EBE::Read32(source + u64(x) * 4) : layer.At(x, y);
            const u32 alpha = texel & 0xFFu;
            if (alpha == 0)
                continue;
            u8* pixel = row + u64(x) * 4;
            EBE::Write32(pixel, replace || alpha == 0xFFu ? texel : OverPartial(EBE::Read32(pixel), texel, alpha));
            // A 32-bit mask gives its alpha, as a palettised one gives its colour's low byte.
            maskRow[x] = u8(mask != nullptr ? mask->At(x, y) & 0xFFu : alpha);
        }
    }
}

}   // namespace

void SkinBlendLayer(SkinPage& page, u32 x0, u32 y0, u32 w, u32 h, const SkinTexels& layer, const SkinTexels* mask,
                    bool replace)
{
    if (page.pixels == nullptr || page.mask == nullptr || layer.rows == nullptr || x0 >= page.size ||
        y0 >= page.size)
        return;
    w = SmallerOfLayer(SmallerOfLayer(w, layer.width), page.size - x0);
    h = SmallerOfLayer(SmallerOfLayer(h, layer.height), page.size - y0);
    if (mask != nullptr) {
        if (mask->rows == nullptr)
            return;
        w = SmallerOfLayer(w, mask->width);
        h = SmallerOfLayer(h, mask->height);
    }
    if (layer.bits == 32)
        BlendRows<true>(page, x0, y0, w, h, layer, mask, replace);
    else
        BlendRows<false>(page, x0, y0, w, h, layer, mask, replace);
}

void SkinMergeMask(SkinPage& page)
{
    if (page.pixels == nullptr || page.mask == nullptr)
        return;
    for (u32 y = 0; y < page.size; ++y) {
        u8*       row = page.pixels + u64(y) * page.pitch;
        const u8* maskRow = page.mask + u64(y) * page.size;
        for (u32 x = 0; x < page.size; ++x) {
            u8* pixel = row + u64(x) * 4;
            EBE::Write32(pixel, EBE::Read32(pixel) | (maskRow[x] & 0xE0u));
        }
    }
}
