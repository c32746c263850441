// Stand-in platform texture (replaced by the graphics subsystem): a host image in the console device's
// tiled layout, converted from plain rows at unlock.
#include <cstring>

#include "graphics/e_texture.h"
#include "memory/e_heap.h"
#include "sdk_gxefb.h"
#include "sdk_gxstate.h"
#include "sdk_os.h"

namespace {

// Images larger than this are refused: the console's whole memory is far smaller.
constexpr u64 kMaxImageBytes = 64u << 20;

// Rounds up to whole tiles: 5 with a tile of 4 gives 8 / 4 * 4 = 8, while 4 stays 4 and 0 stays 0.
u32 PadTo(u32 value, u32 tile)
{
    return (value + tile - 1) / tile * tile;
}

// Bits [offset, offset + count) of a byte string, the first bit the most significant of byte 0.
u32 ReadBits(const u8* bytes, u64 offset, u32 count)
{
    // The bits read gather at the low end: from the byte 0xA5, offset 4 and count 4 give 0101,
    // which is 5.
    u32 value = 0;
    for (u32 i = 0; i < count; ++i) {
        u64 bit = offset + i;
        value = (value << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1u);
    }
    return value;
}

// The reverse of ReadBits: the highest of the count bits is written first. Bits outside the range
// are kept, which matters when two 4-bit texels share a byte, and value bits above count are
// ignored.
void WriteBits(u8* bytes, u64 offset, u32 count, u32 value)
{
    for (u32 i = 0; i < count; ++i) {
        u64 bit = offset + i;
        u8  mask = u8(0x80u >> (bit & 7));
        if ((value >> (count - 1 - i)) & 1u)
            bytes[bit >> 3] |= mask;
        else
            bytes[bit >> 3] &= u8(~mask);
    }
}

} // namespace

// Turns the descriptor's format number into tile width, tile height, device bits a texel, and the
// indexed and compressed flags. The output may be null for a mere check and is written only on
// success.
bool ETexture::DescribeFormat(const ETextureDesc& desc, ETextureFormat* out)
{
    ETextureFormat f{};
    switch (desc.format) {
    case 0:
        // This format is indexed and needs 32-bit palette entries; the index size, 8 or 4 bits,
        // chooses the tile shape.
        if (desc.paletteBits != 32 || (desc.bitsPerTexel != 8 && desc.bitsPerTexel != 4))
            return false;
        f = desc.bitsPerTexel == 8 ? ETextureFormat{8, 4, 8, true, false} : ETextureFormat{8, 8, 4, true, false};
        break;
    case 1:
    case 133: f = {4, 4, 32, false, false}; break;
    case 129: f = {8, 8, 4, false, true}; break;
    case 130: f = {4, 4, 16, false, false}; break;
    case 131:
    case 137: f = {8, 8, 4, true, false}; break;
    case 132:
    case 138: f = {8, 4, 8, true, false}; break;
    default: return false;
    }
    // The conversion reads texels of up to 32 bits; a texel of no bits would make a texture of any size out
    // of no stored bytes.
    if (desc.bitsPerTexel > 32 || desc.bitsPerTexel == 0)
        return false;
    if (out)
        *out = f;
    return true;
}

ETexture::ETexture()
    : mValid(0), mFormat{}, mLevelCount(0), mLevels{}, mImage(nullptr), mImageSize(0), mRows(nullptr),
      mRowsSize(0), mPalette(nullptr), mPaletteSize(0), mDevicePalette(nullptr), mLockMode(0), mRepeat(0)
{
}

ETexture::~ETexture()
{
    FreeBuffers();
    mAliveMarker = kDestroyedMarker;
}

// The object itself lives in the texture heap, so the matching operator delete must return it
// there.
void* ETexture::operator new(std::size_t size)
{
    return EHeap::GetTextureHeap()->AllocAligned(u32(size), 8);
}

void ETexture::operator delete(void* block)
{
    if (block)
        EHeap::GetTextureHeap()->Free(block);
}

u32 ETexture::GetCopyFormat() const
{
    return mFormat.deviceBits == 16 ? GX_TF_RGB565 : GX_TF_RGBA8;
}

namespace {

u32 GxFormatOf(const ETextureFormat& f)
{
    // The flags are asked before the depth, since 4 bits a texel alone does not tell a compressed
    // image from a 4-bit indexed one.
    if (f.compressed)
        return GX_TF_CMPR;
    if (f.indexed)
        return f.deviceBits == 4 ? GX_TF_C4 : GX_TF_C8;
    return f.deviceBits == 16 ? GX_TF_RGB565 : GX_TF_RGBA8;
}

} // namespace

// The texture objects are built once, one a map: with a palette of 32-bit entries the first map reads the
// (alpha, red) table and the second the (green, blue) table, each as intensity-alpha pairs.
void ETexture::LoadMaps(u32, u32 firstMap)
{
    EHeap* textures = EHeap::GetTextureHeap();
    if (!mTexObj) {
        mTexObj = static_cast<GXTexObj*>(textures->AllocAligned(u32(sizeof(GXTexObj)) * 2, 8));
        if (!mTexObj)
            return;
        if (mFormat.indexed && mDevicePalette) {
            mTlutObj = static_cast<GXTlutObj*>(textures->AllocAligned(u32(sizeof(GXTlutObj)) * 2, 8));
            if (!mTlutObj) {
                // Both objects are given up together, so the next call starts afresh instead of
                // loading an indexed texture without its palette.
                textures->Free(mTexObj);
                mTexObj = nullptr;
                return;
            }
            // The second table starts two bytes an entry further on, at byte 512 for 256 entries.
            // A 16-bit palette has a single table, so both palette objects point to the same
            // place.
            const bool wide = mDesc.paletteBits == 32;
            for (u32 i = 0; i < 2; ++i)
                GXInitTlutObj(&mTlutObj[i], mDevicePalette + (wide ? i * u32(mDesc.paletteEntries) * 2 : 0),
                              wide ? GX_TL_IA8 : GX_TL_RGB565, mDesc.paletteEntries);
        }
        const u32 wrapS = mDesc.flags & ETextureDesc::kRepeatS ? GX_REPEAT : GX_CLAMP;
        const u32 wrapT = mDesc.flags & ETextureDesc::kRepeatT ? GX_REPEAT : GX_CLAMP;
        const GXBool mip = (mDesc.flags & ETextureDesc::kMipmap) && mLevelCount > 1;
        for (u32 i = 0; i < 2; ++i) {
            if (mTlutObj)
                GXInitTexObjCI(&mTexObj[i], mImage, mDesc.width, mDesc.height, GxFormatOf(mFormat), wrapS, wrapT,
                               mip, 0, mImageSize);
            else
                GXInitTexObj(&mTexObj[i], mImage, mDesc.width, mDesc.height, GxFormatOf(mFormat), wrapS, wrapT, mip,
                             mImageSize);
        }
    }
    for (u32 i = 0; i < mLayerCount; ++i) {
        const u32 map = firstMap + i;
        if (mTlutObj) {
            // Each map uses the palette slot of its own number, and the texture object must name
            // that slot before it is loaded below.
            GXLoadTlut(&mTlutObj[i], map);
            mTexObj[i].tlut = map;
        }
        GXLoadTexObj(&mTexObj[i], map);
    }
}

// Takes the lock and keeps it until EndAccess, so each call needs its partner, even for a texture
// that is not valid.
int ETexture::BeginAccess(u32 mode)
{
    mLock.Lock();
    mLockMode = mode;
    return 1;
}

// Gives the plain rows after LockPixels and the device's tiled image otherwise; the caller must
// know which layout it gets. A bad level or an invalid texture gives null with both sizes 0.
void* ETexture::GetLevelPixels(u32 level, u32* rowBytes, u32* height)
{
    if (rowBytes)
        *rowBytes = 0;
    if (height)
        *height = 0;
    if (!mValid || level >= mLevelCount)
        return nullptr;
    const Level& l = mLevels[level];
    if (mLinear && mRows) {
        if (rowBytes)
            *rowBytes = l.rowPitch;
        if (height)
            *height = l.paddedHeight;
        return mRows + l.rowOffset;
    }
    if (rowBytes)
        *rowBytes = u32(u64(l.paddedWidth) * mFormat.deviceBits / 8);
    if (height)
        *height = l.paddedHeight;
    return mImage + l.imageOffset;
}

void ETexture::EndAccess()
{
    if (mValid) {
        // Only a linear texture opened for writing can have rows newer than the image.
        if (mLinear && mRows && mLockMode == kLockWrite)
            for (u32 i = 0; i < mLevelCount; ++i)
                ConvertLevel(i, true);
        // The graphics hardware reads main memory, not the processor's cache, so written data must
        // be flushed before it is drawn. Four bytes an entry cover both two-byte tables.
        if (mDevicePalette)
            DCFlushRange(mDevicePalette, u32(mDesc.paletteEntries) * 4);
        DCFlushRange(mImage, mImageSize);
    }
    mLockMode = 0;
    mLock.Unlock();
}

// Switches to plain rows filled from the device image. A texture that is already linear is
// refused, so edits in its rows are not overwritten. It takes no lock itself.
int ETexture::LockPixels()
{
    if (!mValid || mLinear)
        return 0;
    if (!MakeRowCopy())
        return 0;
    for (u32 i = 0; i < mLevelCount; ++i)
        ConvertLevel(i, false);
    mLinear = true;
    return 1;
}

// A return of 1 means the lock is held until Unmap, even if the rows could not be allocated;
// GetPixels then gives null, so its result must be checked. An invalid texture returns 0 without
// locking.
int ETexture::Map(u32 mode)
{
    if (!mValid)
        return 0;
    mLock.Lock();
    mLockMode = mode == kMapRead ? kLockRead : kLockWrite;
    mMapped = true;
    // Only a fresh copy is filled from the image; rows that already exist are used as they stand.
    if (!mRows && MakeRowCopy())
        for (u32 i = 0; i < mLevelCount; ++i)
            ConvertLevel(i, false);
    return 1;
}

void* ETexture::GetPixels(u32 level, u32* rowBytes, u32* rows)
{
    if (rowBytes)
        *rowBytes = 0;
    if (rows)
        *rows = 0;
    if (!mValid || !mMapped || !mRows || level >= mLevelCount)
        return nullptr;
    const Level& l = mLevels[level];
    if (rowBytes)
        *rowBytes = l.rowPitch;
    if (rows)
        *rows = l.paddedHeight;
    return mRows + l.rowOffset;
}

void ETexture::Unmap()
{
    // Without a matching Map the lock is not held, so it must not be released here.
    if (!mMapped)
        return;
    // The rows must be converted before they are freed below, or the writes would be lost. A read
    // mapping skips this.
    if (mValid && mLockMode == kLockWrite && mRows) {
        for (u32 i = 0; i < mLevelCount; ++i)
            ConvertLevel(i, true);
        ConvertPalette();
        DCFlushRange(mImage, mImageSize);
    }
    // The device image is the valid one again: a copy kept past here could go stale behind a later copy
    // into the image, so only a linear texture (or one that asks for it) keeps its rows.
    if (mRows && !mLinear && !(mDesc.flags & ETextureDesc::kKeepRows)) {
        EHeap::GetVMHeap()->Free(mRows);
        mRows = nullptr;
    }
    mMapped = false;
    mLockMode = 0;
    mLock.Unlock();
}

// Nothing is converted here: changes to the rows reach the image through EndAccess after a write
// access, which therefore has to come first.
void ETexture::UnlockPixels()
{
    mLinear = false;
    if (mRows && !(mDesc.flags & ETextureDesc::kKeepRows)) {
        EHeap::GetVMHeap()->Free(mRows);
        mRows = nullptr;
    }
}

// Sums the stored bytes of the first levels, each already rounded up to 32; asking for more levels
// than exist is harmless. Width and height are level 0's padded sizes, not the descriptor's.
u32 ETexture::GetDataSize(u32 levels, u32* width, u32* height) const
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!mValid)
        return 0;
    u32 size = 0;
    for (u32 i = 0; i < levels && i < mLevelCount; ++i)
        size += mLevels[i].imageBytes;
    if (mLevelCount) {
        if (width)
            *width = mLevels[0].paddedWidth;
        if (height)
            *height = mLevels[0].paddedHeight;
    }
    return size;
}

// Each buffer goes back to the heap it came from: the rows to the VM heap, the others to the
// texture heap. Pointers and sizes are then reset, so it can run again, as it does at the start of
// Init and in the destructor.
void ETexture::FreeBuffers()
{
    EHeap* textures = EHeap::GetTextureHeap();
    if (mImage)
        textures->Free(mImage);
    if (mPalette)
        textures->Free(mPalette);
    if (mDevicePalette)
        textures->Free(mDevicePalette);
    if (mTexObj)
        textures->Free(mTexObj);
    if (mTlutObj)
        textures->Free(mTlutObj);
    mTexObj = nullptr;
    mTlutObj = nullptr;
    mLinear = false;
    if (mRows)
        EHeap::GetVMHeap()->Free(mRows);
    mImage = mRows = mPalette = nullptr;
    mDevicePalette = nullptr;
    mImageSize = mRowsSize = mPaletteSize = 0;
    mLevelCount = 0;
    mValid = 0;
}

// Lays out the levels, then allocates. mValid is set last, so after a failure the accessors refuse
// the texture; buffers obtained by then stay until the next FreeBuffers.
int ETexture::Init(const ETextureDesc* desc)
{
    FreeBuffers();
    if (!desc)
        return 0;
    mDesc = *desc;
    if (!DescribeFormat(mDesc, &mFormat))
        return 0;

    // Levels halve without stopping at 1; past kMaxLevels both sides of a 16-bit size are 0.
    mLevelCount = mDesc.Levels() < kMaxLevels ? mDesc.Levels() : kMaxLevels;
    u64 image = 0;
    u64 rows = 0;
    for (u32 i = 0; i < mLevelCount; ++i) {
        Level& l = mLevels[i];
        l.width = u32(mDesc.width) >> i;
        l.height = u32(mDesc.height) >> i;
        // Example with 4 x 4 tiles of 16 bits: a 20 x 10 level is padded to 20 x 12 and takes 480
        // bytes. The next, 10 x 5, is padded to 12 x 8, takes 192 bytes and starts at image offset
        // 480.
        l.paddedWidth = PadTo(l.width, mFormat.tileWidth);
        l.paddedHeight = PadTo(l.height, mFormat.tileHeight);
        // Rows use the descriptor's bits a texel and the image the device's, so the two need
        // separate offsets: 12 texels of 24 bits take 36 bytes in a row but 48 in a 32-bit image.
        l.rowPitch = (l.paddedWidth * mDesc.bitsPerTexel + 7) / 8;
        l.rowOffset = u32(rows);
        l.imageOffset = u32(image);
        u64 bytes = u64(l.paddedWidth) * l.paddedHeight * mFormat.deviceBits / 8;
        l.imageBytes = u32((bytes + 31) & ~u64(31));
        image += l.imageBytes;
        rows += u64(l.rowPitch) * l.paddedHeight;
        if (image > kMaxImageBytes || rows > kMaxImageBytes)
            return 0;
    }

    mImageSize = u32(image);
    mRowsSize = u32(rows);
    mPaletteSize = mFormat.indexed ? mDesc.PaletteBytes() : 0;
    EHeap* textures = EHeap::GetTextureHeap();
    // An empty image still gets 32 bytes, so a null pointer can only mean a failed allocation. The
    // 32-byte alignment matches the cache lines that are flushed.
    mImage = static_cast<u8*>(textures->AllocAligned(mImageSize ? mImageSize : 32, 32));
    if (!mImage)
        return 0;
    std::memset(mImage, 0, mImageSize);
    // A tiled texture is written directly in the device's layout and needs no rows.
    if (!(mDesc.flags & ETextureDesc::kTiled) && !MakeRowCopy())
        return 0;
    if (mFormat.indexed) {
        mPalette = static_cast<u8*>(textures->AllocAligned(mPaletteSize ? mPaletteSize : 32, 32));
        // Four bytes an entry hold the two tables that ConvertPalette makes of a 32-bit palette.
        mDevicePalette = static_cast<u8*>(textures->AllocAligned(u32(mDesc.paletteEntries) * 4 + 32, 32));
        if (!mPalette || !mDevicePalette)
            return 0;
        std::memset(mPalette, 0, mPaletteSize);
    }
    mValid = 1;
    return 1;
}

// Does nothing if rows exist. A new copy is zeroed, not filled from the image; LockPixels and Map
// run ConvertLevel afterwards for that.
bool ETexture::MakeRowCopy()
{
    if (mRows)
        return true;
    mRows = static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(mRowsSize ? mRowsSize : 32, 32));
    if (mRows)
        std::memset(mRows, 0, mRowsSize);
    return mRows != nullptr;
}

// Holds the lock until Unlock; the mode kept here decides what GetLevel may allocate and what
// Unlock converts.
int ETexture::Lock(u32 mode)
{
    mLock.Lock();
    mLockMode = mode;
    return 1;
}

void* ETexture::GetLevel(u32 level, u32* pitch, u32* rows)
{
    if (pitch)
        *pitch = 0;
    if (rows)
        *rows = 0;
    if (!mValid || level >= mLevelCount)
        return nullptr;
    const Level& l = mLevels[level];
    u8* base;
    u32 rowBytes;
    if (mDesc.flags & ETextureDesc::kTiled) {
        // The device image's rows are of the device's bits a texel, whatever the descriptor's bits per texel
        // say: a pitch of the stored width would let a writer run past the level.
        base = mImage + l.imageOffset;
        rowBytes = u32(u64(l.paddedWidth) * mFormat.deviceBits / 8);
    } else {
        // Rows freed by an earlier Unlock are made again for writing, but start zeroed. Since
        // Unlock converts every level, a writer has to fill them all.
        if (mLockMode == kLockWrite && !MakeRowCopy())
            return nullptr;
        // Other modes do not rebuild the rows, so the caller must be ready for null.
        if (!mRows)
            return nullptr;
        base = mRows + l.rowOffset;
        rowBytes = l.rowPitch;
    }
    if (pitch)
        *pitch = rowBytes;
    if (rows)
        *rows = l.paddedHeight;
    return base;
}

void* ETexture::GetPalette()
{
    return mFormat.indexed && mValid ? mPalette : nullptr;
}

// Finds the byte where a texel's tile starts and the texel's number inside the tile. With 4 x 4
// tiles of 16 bits and a padded width of 16, texel (5, 6) is in tile 1 * 4 + 1 = 5, at byte 160,
// as number 2 * 4 + 1 = 9.
void ETexture::Locate(const Level& l, u32 x, u32 y, u32* tileByte, u32* inTile) const
{
    u32 tilesAcross = l.paddedWidth / mFormat.tileWidth;
    u32 tile = (y / mFormat.tileHeight) * tilesAcross + x / mFormat.tileWidth;
    *tileByte = tile * (u32(mFormat.tileWidth) * mFormat.tileHeight * mFormat.deviceBits / 8);
    *inTile = (y % mFormat.tileHeight) * mFormat.tileWidth + x % mFormat.tileWidth;
}

// Copies a level between its plain rows and the device image, in either direction.
void ETexture::ConvertLevel(u32 index, bool toDevice)
{
    const Level& l = mLevels[index];
    u8*          rows = mRows + l.rowOffset;
    u8*          image = mImage + l.imageOffset;
    if (mFormat.compressed) {
        // Compressed data is held in the same block order on both sides, so it is copied whole;
        // the smaller of the two sizes bounds the copy.
        u32 bytes = l.rowPitch * l.paddedHeight;
        bytes = bytes < l.imageBytes ? bytes : l.imageBytes;
        std::memcpy(toDevice ? image : rows, toDevice ? rows : image, bytes);
        return;
    }
    u32 bits = mDesc.bitsPerTexel;
    for (u32 y = 0; y < l.paddedHeight; ++y) {
        for (u32 x = 0; x < l.paddedWidth; ++x) {
            u32 tileByte, inTile;
            Locate(l, x, y, &tileByte, &inTile);
            const u64 rowBit = u64(x) * bits, imageBit = u64(tileByte) * 8 + u64(inTile) * mFormat.deviceBits;
            // Texels of other depths move as plain numbers: only the count of bits changes, and
            // colours are not rescaled.
            if (mFormat.deviceBits != 32) {
                if (toDevice)
                    WriteBits(image, imageBit, mFormat.deviceBits, ReadBits(rows + y * l.rowPitch, rowBit, bits));
                else
                    WriteBits(rows + y * l.rowPitch, rowBit, bits, ReadBits(image, imageBit, mFormat.deviceBits));
                continue;
            }
            // Bytes red, green, blue (, alpha); 24-bit texels are opaque. A tile keeps alpha and red of its
            // sixteen texels in its first 32 bytes, green and blue in the next 32.
            u8* ar = image + tileByte + inTile * 2;
            if (toDevice) {
                const u32 texel = ReadBits(rows + y * l.rowPitch, rowBit, bits);
                // The 24-bit texel 0x112233 becomes 0x112233FF, stored as FF 11 in the first half
                // of the tile and 22 33 in the second.
                const u32 rgba = bits == 24 ? (texel << 8) | 0xFFu : texel;
                ar[0] = u8(rgba);
                ar[1] = u8(rgba >> 24);
                ar[32] = u8(rgba >> 16);
                ar[33] = u8(rgba >> 8);
            } else {
                const u32 rgba = (u32(ar[1]) << 24) | (u32(ar[32]) << 16) | (u32(ar[33]) << 8) | ar[0];
                // On the way back a 24-bit texel drops the alpha that was added for the device.
                WriteBits(rows + y * l.rowPitch, rowBit, bits, bits == 24 ? rgba >> 8 : rgba);
            }
        }
    }
}

void ETexture::ConvertPalette()
{
    if (!mFormat.indexed)
        return;
    for (u32 i = 0; i < mDesc.paletteEntries; ++i) {
        // The size test keeps the read inside mPalette if it holds fewer bytes than the entry
        // count asks for.
        if (mDesc.paletteBits == 32 && (i + 1) * 4 <= mPaletteSize) {
            const u8* e = mPalette + i * 4;     // red, green, blue, alpha
            u8* ar = mDevicePalette + i * 2;
            // The second table follows the whole of the first: with 16 entries, entry 2 has alpha
            // and red at byte 4, green and blue at byte 36.
            u8* gb = mDevicePalette + (u32(mDesc.paletteEntries) + i) * 2;
            ar[0] = e[3], ar[1] = e[0];
            gb[0] = e[1], gb[1] = e[2];
        } else if (mDesc.paletteBits == 16 && (i + 1) * 2 <= mPaletteSize) {
            // A 16-bit entry is already in the device's form and is copied unchanged.
            mDevicePalette[i * 2] = mPalette[i * 2];
            mDevicePalette[i * 2 + 1] = mPalette[i * 2 + 1];
        }
    }
    DCFlushRange(mDevicePalette, u32(mDesc.paletteEntries) * 4);
}

void ETexture::Unlock()
{
    // kLockNoConversion only releases the lock. A read lock leaves the image's texels alone, yet
    // the palette is still converted.
    if (mValid && mLockMode != kLockNoConversion) {
        mRepeat = mDesc.flags & (ETextureDesc::kRepeatS | ETextureDesc::kRepeatT);
        if (!(mDesc.flags & ETextureDesc::kTiled) && mLockMode != kLockRead && mRows) {
            for (u32 i = 0; i < mLevelCount; ++i)
                ConvertLevel(i, true);
            // Once converted, the image holds all the texels, so the rows are dropped unless the
            // descriptor asks to keep them.
            if (!(mDesc.flags & ETextureDesc::kKeepRows)) {
                EHeap::GetVMHeap()->Free(mRows);
                mRows = nullptr;
            }
        }
        ConvertPalette();
        DCFlushRange(mImage, mImageSize);
    }
    mLockMode = 0;
    mLock.Unlock();
}

// Reads the device image, so edits in the rows show only after conversion. Coordinates are checked
// against the real size, which keeps padding out of reach. A 32-bit image gives red in the top
// byte and alpha in the lowest; others give the stored number, an index for indexed formats.
u32 ETexture::ReadTexel(u32 level, u32 x, u32 y) const
{
    if (!mValid || level >= mLevelCount || mFormat.compressed)
        return 0;
    const Level& l = mLevels[level];
    if (x >= l.width || y >= l.height)
        return 0;
    const u8* image = mImage + l.imageOffset;
    u32       tileByte, inTile;
    Locate(l, x, y, &tileByte, &inTile);
    if (mFormat.deviceBits == 32) {
        const u8* ar = image + tileByte + inTile * 2;
        return (u32(ar[1]) << 24) | (u32(ar[32]) << 16) | (u32(ar[33]) << 8) | ar[0];
    }
    return ReadBits(image, u64(tileByte) * 8 + u64(inTile) * mFormat.deviceBits, mFormat.deviceBits);
}

// Reads the converted palette. For a 32-bit entry 11 22 33 44 (red to alpha), table 0 gives 0x4411
// and table 1 gives 0x2233; a 16-bit entry is whole in table 0.
u16 ETexture::ReadPaletteHalf(u32 table, u32 entry) const
{
    if (!mDevicePalette || entry >= mDesc.paletteEntries || table > 1)
        return 0;
    const u8* e = mDevicePalette + (table * u32(mDesc.paletteEntries) + entry) * 2;
    return u16(e[0] << 8 | e[1]);
}
