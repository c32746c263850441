// Texture pixel operations on the processor: copies between the two layouts the compositing code accepts
// (32-bit colour and 8-bit palette indices), halving a 32-bit image with an alpha key, flipping, a sepia
// tint and blending one 32-bit colour over another. The character code builds skins and portrait textures
// with them.
//
// Colours here are u32 with red in bits 24-31, green 16-23, blue 8-15 and alpha 0-7; a texture keeps them
// as the bytes red, green, blue, alpha. 8-bit textures hold one palette index a texel and a palette of
// 32-bit entries. Format code 143 is never converted; format 138 keeps its palette behind ReadPalette.
//
// Every operation brackets its work with ETexturePixels (pixel lock when the texture needs one, BeginAccess,
// EndAccess), and answers 0 without touching the destination when a texture is null or refused. Application
// thread, while no rendering uses the textures.
#pragma once

#include "base/e_types.h"

class ETexture;

// 1 when the texture keeps its pixels in the device layout (ETextureDesc::kTiled) and they were made
// linear now; EUnlockTexturePixels ends that when given a non-zero value.
int  ELockTexturePixels(ETexture* texture);
void EUnlockTexturePixels(ETexture* texture, int locked);

// A texture's level-0 pixels, mapped for the processor for as long as the object holds them.
class ETexturePixels {
public:
    ETexturePixels() = default;
    ~ETexturePixels() { End(); }
    // False (nothing held) for a null or invalid texture, or when its rows cannot be had.
    bool Begin(ETexture* texture, u32 mode);
    void End();

    u8*       Row(u32 y) const { return mPixels + u64(y) * mPitch; }
    u8*       Palette() const { return mPalette; }            // null without a palette
    u32       PaletteEntries() const { return mPaletteEntries; }
    u32       Width() const { return mWidth; }
    u32       Height() const { return mHeight; }
    u32       Pitch() const { return mPitch; }
    ETexture* Texture() const { return mTexture; }

    ETexturePixels(const ETexturePixels&) = delete;
    ETexturePixels& operator=(const ETexturePixels&) = delete;

private:
    ETexture* mTexture = nullptr;
    int       mLocked = 0;
    u8*       mPixels = nullptr;
    u8*       mPalette = nullptr;
    u32       mPaletteEntries = 0;
    u32       mWidth = 0;
    u32       mHeight = 0;
    u32       mPitch = 0;
};

// The texture of resource `id` of the textures set copied into `destination` by the layouts' converter:
// (32, 32), (8, 32), (32, 8) and (8, 8) bits a texel. 0 when either is missing, the resource is the
// destination's own texture, or the layouts are any other.
int CopyTextureFromResource(u32 id, ETexture* destination);

// Equal sizes; the destination's palette gets at most 255 colours (no more than it has entries).
int ConvertRgbaToIndexed(ETexture* source, ETexture* destination);
// The destination's size, read from a source at least as large; indices past the palette give 0.
int ConvertIndexedToRgba(ETexture* source, ETexture* destination);
// The source's rows (and palette) into a destination at least as large (and with room for the palette).
int CopyRgbaToRgba(ETexture* source, ETexture* destination);
int CopyIndexedToIndexed(ETexture* source, ETexture* destination);
// A source of exactly twice the destination's width and height: each 2 x 2 block averaged per channel;
// a block whose averaged alpha is below `alphaThreshold` becomes `replacement`.
int DownsampleRgba2x(ETexture* source, ETexture* destination, u32 alphaThreshold, u32 replacement);

void FlipTextureVertically(ETexture* texture);
// 32-bit textures: luminance Y = trunc(0.299 R + 0.587 G + 0.114 B) mod 256; R = Y + 49 (255 from Y 207 on),
// G = Y - 14, B = Y - 56 (at least 0); alpha kept. Other layouts are left as they are.
void TintTextureSepia(ETexture* texture);
// `over` on `under` by over's alpha: 0 gives under, 255 over, else each of R, G, B mixed (integer /255)
// with alpha 255.
u32  BlendRgbaOver(u32 under, u32 over);
