// Texture pixel operations: layouts, copies, halving, flipping, sepia and blending.
#include "material/e_texturepixels.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_texture.h"
#include "material/e_colorquantizer4.h"
#include "material/e_rtexture.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"

namespace {

// Copies, converts and edits the level-0 pixels of textures on the processor. Each operation first
// checks formats and sizes, then maps its textures with ETexturePixels and works row by row
// through Row, which steps by the texture's own pitch. Early returns need no cleanup of their own,
// because the ETexturePixels destructor ends access and unlocks. CopyTextureFromResource picks one
// of the four copy routines by the pixel sizes of the two textures. Smaller mip levels are not
// updated here.
constexpr u8  kNeverConverted = 143;
constexpr u8  kAltPalette = 138;
constexpr u32 kIndexedColours = 255;
constexpr u32 kPoolBytesPerColumn = 512;

u32 Bits(const ETexture* t) { return t->GetDesc().bitsPerTexel; }

// A texture a converter takes: present, not of the excluded format, of the converter's pixel size.
bool Accepts(const ETexture* t, u32 bits)
{
    return t && t->GetDesc().format != kNeverConverted && Bits(t) == bits;
}

u32 PaletteEntry(const ETexturePixels& p, u32 index)
{
    // A missing palette or an index past its end gives 0, which is black with alpha 0, instead of
    // a read outside the palette.
    return p.Palette() && index < p.PaletteEntries() ? EBE::Read32(p.Palette() + index * 4) : 0u;
}

} // namespace

int ELockTexturePixels(ETexture* texture)
{
    if (!texture || !(texture->GetDesc().flags & ETextureDesc::kTiled))
        return 0;
    texture->LockPixels();
    return 1;
}

void EUnlockTexturePixels(ETexture* texture, int locked)
{
    if (texture && locked)
        texture->UnlockPixels();
}

// Takes the pixel lock first and access second; End undoes them in the opposite order. mTexture is
// set only when both have succeeded, and that is how End knows there is something to release.
bool ETexturePixels::Begin(ETexture* texture, u32 mode)
{
    // Lets one object be used for several textures in turn without leaving the previous one
    // locked.
    End();
    if (!texture || !texture->IsAlive())
        return false;
    const ETextureDesc& desc = texture->GetDesc();
    mLocked = ELockTexturePixels(texture);
    if (!texture->BeginAccess(mode)) {
        // End would do nothing here, as mTexture is still null, so the lock is undone by hand.
        EUnlockTexturePixels(texture, mLocked);
        mLocked = 0;
        return false;
    }
    mTexture = texture;
    u32 rows = 0;
    mPixels = static_cast<u8*>(texture->GetLevelPixels(0, &mPitch, &rows));
    mWidth = desc.width;
    mHeight = desc.height;
    // From here on, callers may rely on Height() rows of at least RowBytes(Width()) bytes each,
    // and they do not check again.
    if (!mPixels || rows < mHeight || mPitch < desc.RowBytes(mWidth)) {
        End();
        return false;
    }
    if (desc.hasPalette) {
        // Palette() can be non-null while PaletteEntries() is 0, when the entries are not 32 bits
        // wide. Code that reads colours has to go by the count.
        mPalette = static_cast<u8*>(desc.format == kAltPalette ? texture->ReadPalette() : texture->GetPalette());
        // Entries of 32 bits only: the converters read and write no other kind.
        mPaletteEntries = mPalette && desc.paletteBits == 32 ? desc.paletteEntries : 0;
    }
    return true;
}

void ETexturePixels::End()
{
    // Makes a second call harmless, as when the destructor runs after an explicit End.
    if (!mTexture)
        return;
    mTexture->EndAccess();
    EUnlockTexturePixels(mTexture, mLocked);
    mTexture = nullptr;
    mLocked = 0;
    mPixels = mPalette = nullptr;
    mPaletteEntries = mWidth = mHeight = mPitch = 0;
}

// ---- Copies and conversions -------------------------------------------------------------------------------

int CopyTextureFromResource(u32 id, ETexture* destination)
{
    if (!destination || id == 0)
        return 0;
    EResource* resource = gTextureSet.GetAndWait(id);
    ERTexture* texture = EStorableCast<ERTexture>(resource);
    int copied = 0;
    // A resource that is not a texture leaves copied at 0 but still reaches the Release below.
    ETexture* source = texture ? texture->GetPlatformTexture() : nullptr;
    if (source && source != destination) {
        const u32 from = Bits(source), to = Bits(destination);
        if (from == 32 && to == 32)
            copied = CopyRgbaToRgba(source, destination);
        else if (from == 8 && to == 32)
            copied = ConvertIndexedToRgba(source, destination);
        else if (from == 32 && to == 8)
            copied = ConvertRgbaToIndexed(source, destination);
        else if (from == 8 && to == 8)
            copied = CopyIndexedToIndexed(source, destination);
    }
    // Released only after the copy, because the source texture belongs to the resource.
    if (resource)
        resource->Release();
    return copied;
}

// Works in two passes over the source: the first feeds its texels to the quantizer, the second
// replaces each texel by the index of a palette colour.
int ConvertRgbaToIndexed(ETexture* source, ETexture* destination)
{
    if (!Accepts(source, 32) || !Accepts(destination, 8) || source == destination)
        return 0;
    const ETextureDesc& s = source->GetDesc();
    const ETextureDesc& d = destination->GetDesc();
    if (s.width != d.width || s.height != d.height)
        return 0;

    ETexturePixels from, to;
    if (!from.Begin(source, ETexture::kAccessRead))
        return 0;
    // A palette whose entries are not 32 bits counts as having none, so such a destination is
    // refused here.
    if (!to.Begin(destination, ETexture::kAccessWrite) || to.PaletteEntries() == 0)
        return 0;
    // The palette gets no more colours than the destination has entries for.
    const u32 limit = to.PaletteEntries() < kIndexedColours ? to.PaletteEntries() : kIndexedColours;
    EColorQuantizer4 quantizer;
    // The second argument grows with the width alone: a texture 256 wide passes 131072.
    if (!quantizer.Init(limit, d.width * kPoolBytesPerColumn, nullptr, nullptr, 1))
        return 0;
    for (u32 y = 0; y < s.height; ++y)
        for (u32 x = 0; x < s.width; ++x) {
            const u8* c = from.Row(y) + x * 4;
            quantizer.AddColour(c[0], c[1], c[2], c[3]);
        }
    // Has to come after the last AddColour and before the palette is read or a colour is mapped.
    quantizer.Build();
    const u32 colours = quantizer.GetColourCount();
    // Entries from the colour count onwards are not written.
    for (u32 i = 0; i < colours && i < to.PaletteEntries(); ++i) {
        u8 rgba[4];
        quantizer.GetPaletteColour(i, rgba);
        std::memcpy(to.Palette() + i * 4, rgba, 4);     // bytes red, green, blue, alpha
    }
    for (u32 y = 0; y < s.height; ++y)
        for (u32 x = 0; x < s.width; ++x) {
            const u8* c = from.Row(y) + x * 4;
            // The index fits a byte because the quantizer was limited to 255 colours.
            to.Row(y)[x] = u8(quantizer.MapColour(c[0], c[1], c[2], c[3]));
        }
    return 1;
}

int ConvertIndexedToRgba(ETexture* source, ETexture* destination)
{
    if (!Accepts(source, 8) || !Accepts(destination, 32) || source == destination)
        return 0;
    const ETextureDesc& s = source->GetDesc();
    const ETextureDesc& d = destination->GetDesc();
    // A larger source is cropped, not scaled: 128x64 into 64x64 takes the first 64 texels of each
    // row.
    if (s.width < d.width || s.height < d.height)
        return 0;
    ETexturePixels from, to;
    if (!from.Begin(source, ETexture::kAccessRead) || !to.Begin(destination, ETexture::kAccessWrite))
        return 0;
    for (u32 y = 0; y < d.height; ++y)
        for (u32 x = 0; x < d.width; ++x)
            EBE::Write32(to.Row(y) + x * 4, PaletteEntry(from, from.Row(y)[x]));
    return 1;
}

namespace {

// Rows of `rowBytes` from the source into the destination, then `paletteBytes` of palette.
int CopyRows(ETexture* source, ETexture* destination, u32 bits, bool withPalette)
{
    if (!Accepts(source, bits) || !Accepts(destination, bits))
        return 0;
    // The texture already holds its own contents, so this counts as done and avoids mapping it
    // twice.
    if (source == destination)
        return 1;
    const ETextureDesc& s = source->GetDesc();
    const ETextureDesc& d = destination->GetDesc();
    if (d.width < s.width || d.height < s.height)
        return 0;
    // 256 entries of 32 bits make 1024 bytes. The size is compared with the destination's palette
    // before a single row is written.
    const u32 paletteBytes = withPalette ? u32(s.paletteBits / 8) * s.paletteEntries : 0;
    if (withPalette && paletteBytes > d.PaletteBytes())
        return 0;
    ETexturePixels from, to;
    if (!from.Begin(source, ETexture::kAccessRead) || !to.Begin(destination, ETexture::kAccessWrite))
        return 0;
    // The length comes from the source's width, not from a pitch, so padding is not copied and
    // texels beyond that width in a wider destination keep their values.
    const u32 rowBytes = s.RowBytes(s.width);
    for (u32 y = 0; y < s.height; ++y)
        std::memcpy(to.Row(y), from.Row(y), rowBytes);
    if (paletteBytes) {
        const u8* sp = static_cast<const u8*>(s.format == kAltPalette ? source->ReadPalette() : source->GetPalette());
        u8* dp = static_cast<u8*>(d.format == kAltPalette ? destination->ReadPalette() : destination->GetPalette());
        if (!sp || !dp)
            return 0;
        std::memcpy(dp, sp, paletteBytes);
    }
    return 1;
}

} // namespace

int CopyRgbaToRgba(ETexture* source, ETexture* destination)
{
    return CopyRows(source, destination, 32, false);
}

int CopyIndexedToIndexed(ETexture* source, ETexture* destination)
{
    // The indices mean nothing without the colours they point to, so the palette goes along.
    return CopyRows(source, destination, 8, true);
}

int DownsampleRgba2x(ETexture* source, ETexture* destination, u32 alphaThreshold, u32 replacement)
{
    if (!Accepts(source, 32) || !Accepts(destination, 32) || source == destination)
        return 0;
    const ETextureDesc& s = source->GetDesc();
    const ETextureDesc& d = destination->GetDesc();
    // Multiplies rather than halves, so odd sizes are refused: 129 / 2 would pass for 64.
    if (u32(s.width) != 2u * d.width || u32(s.height) != 2u * d.height)
        return 0;
    ETexturePixels from, to;
    if (!from.Begin(source, ETexture::kAccessRead) || !to.Begin(destination, ETexture::kAccessWrite))
        return 0;
    for (u32 y = 0; y < d.height; ++y)
        for (u32 x = 0; x < d.width; ++x) {
            u32 sums[4] = {};
            for (u32 dy = 0; dy < 2; ++dy)
                for (u32 dx = 0; dx < 2; ++dx) {
                    const u8* c = from.Row(2 * y + dy) + (2 * x + dx) * 4;
                    for (u32 k = 0; k < 4; ++k)
                        sums[k] += c[k];
                }
            // Dividing by 4 drops the remainder: alphas 255, 255, 0 and 0 add up to 510 and give
            // 127. Colours are not weighted by alpha, so transparent texels count fully.
            u32 colour = (sums[0] >> 2) << 24 | (sums[1] >> 2) << 16 | (sums[2] >> 2) << 8 | (sums[3] >> 2);
            // A threshold of 128 replaces an average of 127, alpha included; a threshold of 0
            // replaces nothing.
            if ((sums[3] >> 2) < alphaThreshold)
                colour = replacement;
            EBE::Write32(to.Row(y) + x * 4, colour);
        }
    return 1;
}

// ---- In place ----------------------------------------------------------------------------------------

void FlipTextureVertically(ETexture* texture)
{
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessWrite))
        return;
    const u32 rowBytes = texture->GetDesc().RowBytes(pixels.Width());
    const u32 height = pixels.Height();
    if (height < 2 || rowBytes == 0)
        return;
    u8* temporary = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(rowBytes));
    if (!temporary)
        return;
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays
    // where it is.
    for (u32 i = 0; i < height / 2; ++i) {
        std::memcpy(temporary, pixels.Row(i), rowBytes);
        std::memcpy(pixels.Row(i), pixels.Row(height - 1 - i), rowBytes);
        std::memcpy(pixels.Row(height - 1 - i), temporary, rowBytes);
    }
    EHeap::GetVMHeap()->Free(temporary);
}

void TintTextureSepia(ETexture* texture)
{
    if (!texture || Bits(texture) != 32)
        return;
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessWrite))
        return;
    for (u32 y = 0; y < pixels.Height(); ++y)
        for (u32 x = 0; x < pixels.Width(); ++x) {
            u8* c = pixels.Row(y) + x * 4;
            // Red 200, green 100, blue 50 give 124.2, cut to 124, and the texel becomes 173, 110,
            // 68.
            const u32 luminance = u32(s64(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])) & 0xFFu;
            // The bounds are tested before the arithmetic: 207 + 49 is 256 and would become 0 in a
            // byte, and the unsigned subtractions below would wrap under zero.
            c[0] = u8(luminance < 207 ? luminance + 49 : 255);
            c[1] = u8(luminance < 14 ? 0 : luminance - 14);
            c[2] = u8(luminance < 56 ? 0 : luminance - 56);
        }
}

u32 BlendRgbaOver(u32 under, u32 over)
{
    const u32 a = over & 0xFFu;
    if (a == 0)
        return under;
    if (a >= 255)
        return over;
    u32 result = 0xFFu;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const u32 o = (over >> shift) & 0xFFu, u = (under >> shift) & 0xFFu;
        // With alpha 128, 200 over 100 gives (25600 + 12700) / 255 = 150. The sum never exceeds
        // 255 * 255, so it cannot overflow.
        result |= ((a * o + (255 - a) * u) / 255) << shift;
    }
    return result;
}
