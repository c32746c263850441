// Console texel layouts (see e_gxtexel.h).
#include "graphics/e_gxtexel.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies whole tile rows: each tile is `tileRows` rows of `rowBytes` bytes of the linear image.
void TileRows(const u8* linear, u32 lineBytes, u32 imageRows, u32 rowBytes, u32 tileRows, u8* tiled)
{
    // The output pointer simply runs on while the tiles are walked left to right, then down. In a
    // 16 x 8 C8 image (16-byte lines, 4 rows of 8 bytes a tile) the tile at tx 8, ty 4 starts at
    // linear byte 4 * 16 + 8 = 72 and lands at tiled byte 96, after three tiles of 32.
    for (u32 ty = 0; ty < imageRows; ty += tileRows)
        for (u32 tx = 0; tx < lineBytes; tx += rowBytes)
            for (u32 r = 0; r < tileRows; ++r, tiled += rowBytes)
                std::memcpy(tiled, linear + u64(ty + r) * lineBytes + tx, rowBytes);
}

// Takes the same walk as TileRows with source and destination swapped; the two must change
// together or a round trip no longer gives the image back.
void UntileRows(const u8* tiled, u32 lineBytes, u32 imageRows, u32 rowBytes, u32 tileRows, u8* linear)
{
    for (u32 ty = 0; ty < imageRows; ty += tileRows)
        for (u32 tx = 0; tx < lineBytes; tx += rowBytes)
            for (u32 r = 0; r < tileRows; ++r, tiled += rowBytes)
                std::memcpy(linear + u64(ty + r) * lineBytes + tx, tiled, rowBytes);
}

u32 RoundUp(u32 value, u32 step)
{
    // The sum is made in 64 bits so that a value near the 32-bit limit cannot wrap. 5 with step 4
    // gives 8 / 4 * 4 = 8, 0 stays 0, and a step of 0 leaves the value alone.
    return step ? u32((u64(value) + step - 1) / step * step) : value;
}

} // namespace

void EGXTileC4(const void* linear, u32 width, u32 height, void* tiled)
{
    // Two indices share a byte, so a line is width / 2 bytes.
    TileRows(static_cast<const u8*>(linear), width / 2, height, 4, 8, static_cast<u8*>(tiled));
}

void EGXTileC8(const void* linear, u32 width, u32 height, void* tiled)
{
    TileRows(static_cast<const u8*>(linear), width, height, 8, 4, static_cast<u8*>(tiled));
}

void EGXTileRGB5A3(const void* linear, u32 width, u32 height, void* tiled)
{
    // The two bytes of a texel are copied unswapped, so the linear texels must already be
    // big-endian.
    TileRows(static_cast<const u8*>(linear), width * 2, height, 8, 4, static_cast<u8*>(tiled));
}

void EGXUntileC8(const void* tiled, u32 width, u32 height, void* linear)
{
    UntileRows(static_cast<const u8*>(tiled), width, height, 8, 4, static_cast<u8*>(linear));
}

void EGXUntileRGB5A3(const void* tiled, u32 width, u32 height, void* linear)
{
    UntileRows(static_cast<const u8*>(tiled), width * 2, height, 8, 4, static_cast<u8*>(linear));
}

namespace {

// 32-bit colour tiles from linear texels of 4 bytes (red, green, blue, alpha) or 3 (opaque).
void TileColour(const u8* in, u32 width, u32 height, u32 texelBytes, u8* out)
{
    for (u32 ty = 0; ty < height; ty += 4)
        for (u32 tx = 0; tx < width; tx += 4, out += 64)
            for (u32 i = 0; i < 16; ++i) {
                // i / 4 is the row and i % 4 the column within the tile. With width 8, tx 4, ty 0
                // and i 5 this is texel 1 * 8 + 4 + 1 = 13, at byte 52 for 4-byte texels or 39 for
                // 3-byte ones.
                const u8* t = in + (u64(ty + i / 4) * width + tx + i % 4) * texelBytes;
                out[i * 2] = texelBytes == 4 ? t[3] : 0xFF;
                out[i * 2 + 1] = t[0];
                out[32 + i * 2] = t[1];
                out[32 + i * 2 + 1] = t[2];
            }
}

void UntileColour(const u8* in, u32 width, u32 height, u32 texelBytes, u8* out)
{
    for (u32 ty = 0; ty < height; ty += 4)
        for (u32 tx = 0; tx < width; tx += 4, in += 64)
            for (u32 i = 0; i < 16; ++i) {
                u8* t = out + (u64(ty + i / 4) * width + tx + i % 4) * texelBytes;
                // A 3-byte texel has no room for alpha, so the stored value is dropped.
                if (texelBytes == 4)
                    t[3] = in[i * 2];
                t[0] = in[i * 2 + 1];
                t[1] = in[32 + i * 2];
                t[2] = in[32 + i * 2 + 1];
            }
}

} // namespace

void EGXTileRGBA8(const void* linear, u32 width, u32 height, void* tiled)
{
    TileColour(static_cast<const u8*>(linear), width, height, 4, static_cast<u8*>(tiled));
}

void EGXUntileRGBA8(const void* tiled, u32 width, u32 height, void* linear)
{
    UntileColour(static_cast<const u8*>(tiled), width, height, 4, static_cast<u8*>(linear));
}

void EGXTileRGB8(const void* linear, u32 width, u32 height, void* tiled)
{
    TileColour(static_cast<const u8*>(linear), width, height, 3, static_cast<u8*>(tiled));
}

void EGXUntileRGB8(const void* tiled, u32 width, u32 height, void* linear)
{
    UntileColour(static_cast<const u8*>(tiled), width, height, 3, static_cast<u8*>(linear));
}

u32 EGXLevelLayout::PaddedWidth(u32 level) const
{
    // The level test keeps the shift below the width of the type. A width of 20 at level 2 is 5
    // texels, padded to 8 with tiles of 4; a side shifted down to 0 stays 0, so that level takes
    // no bytes.
    return RoundUp(level < 16 ? u32(u16(width) >> level) : 0u, tileWidth);
}

u32 EGXLevelLayout::PaddedHeight(u32 level) const
{
    return RoundUp(level < 16 ? u32(u16(height) >> level) : 0u, tileHeight);
}

u64 EGXLevelLayout::LevelBytes(u32 level) const
{
    // 24-bit texels are stored in RGBA8 tiles, hence 32 bits: a 4 x 4 level takes 64 bytes, not
    // 48.
    const u64 b = bits == 24 ? 32 : bits;
    const u64 bytes = (u64(PaddedWidth(level)) * PaddedHeight(level) * b + 7) / 8;
    return (bytes + 31) & ~u64(31);
}

u64 EGXLevelLayout::LevelOffset(u32 level) const
{
    // Levels from the seventeenth on hold nothing (a 16-bit side shifted that far is 0), so the walk stops
    // there: a stored count of up to 65535 levels costs no more than sixteen.
    u64 offset = 0;
    for (u32 i = 0; i < std::min(level, 17u); ++i)
        offset += LevelBytes(i);
    return offset;
}

u32 EGXLevelLayout::RowBytes(u32 level) const
{
    // Here 24 bits stay 24, since a linear row really holds 3 bytes a texel: 4 texels give 12
    // bytes.
    return u32((u64(PaddedWidth(level)) * bits + 7) / 8);
}
