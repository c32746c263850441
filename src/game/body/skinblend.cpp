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

    for (u32 y = 0; y < h; ++y) {
        u8* row = page.pixels + u64(y0 + y) * page.pitch + u64(x0) * 4;
        u8* maskRow = page.mask + u64(y0 + y) * page.size + x0;
        for (u32 x = 0; x < w; ++x) {
            const u32 texel = layer.At(x, y);
            const u32 alpha = texel & 0xFFu;
            if (alpha == 0)
                continue;
            u8* pixel = row + u64(x) * 4;
            EBE::Write32(pixel, replace ? texel : BlendRgbaOver(EBE::Read32(pixel), texel));
            // A 32-bit mask gives its alpha, as a palettised one gives its colour's low byte.
            maskRow[x] = u8(mask != nullptr ? mask->At(x, y) & 0xFFu : alpha);
        }
    }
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
