// Platform textures: the image the graphics device samples, and the descriptor it is built from.
//
// ETextureDesc is the 32-byte record that texture payloads store (the texture resource reads it field by
// field) and that the renderer's texture creation takes. An ETexture starts with a copy of its descriptor;
// the renderer makes, counts and destroys it (ERenderer::CreateTexture / DestroyTexture) and the texture
// resource owns it.
//
// Filling a texture: Lock (2), then for each level write plain rows into the memory GetLevel gives (rows of
// `pitch` bytes, the level's width and height padded to whole device tiles), the palette into GetPalette,
// then Unlock, which converts the rows into the device's tiled layout and flushes the image from the data
// cache. A descriptor with kTiled gives the device image itself, already tiled, and Unlock converts nothing.
//
// Formats (descriptor `format`): 0 colour indices with 32-bit palette entries (8 bits per texel: 8-bit
// indices, 8 x 4 tiles; 4 bits: 4-bit indices, 8 x 8 tiles; any other combination is refused); 1 and 133
// 32-bit colour given as bytes red, green, blue, alpha, 4 x 4 tiles (24 bits per texel count as 32 in the
// device image); 129 block-compressed colour, 8 x 8; 130 16-bit colour, 4 x 4; 131 4-bit indices, 8 x 8;
// 132 8-bit indices, 8 x 4; 137 and 138 as 0 with 4-bit and 8-bit indices. Init answers 0 for any other.
//
// This is the host stand-in of the console's texture classes, kept until the graphics work replaces it. Its
// device layout: each level padded to whole tiles, tiles in row order, each tile's rows one after the other
// (32-bit colour split into an alpha-red half and a green-blue half per tile, as the console device keeps
// it), each level rounded up to 32 bytes; block-compressed levels are kept as given.
#pragma once

#include <cstddef>

#include "base/e_types.h"
#include "sync/e_sync.h"

struct GXTexObj;
struct GXTlutObj;

struct ETextureDesc {
    static constexpr u32 kStoredSize = 32;

    // flags
    static constexpr u32 kRepeatS  = 1u << 0;     // repeat horizontally (else clamp)
    static constexpr u32 kRepeatT  = 1u << 1;     // repeat vertically (else clamp)
    static constexpr u32 kMipmap   = 1u << 5;     // filter between the levels
    static constexpr u32 kTiled    = 1u << 7;     // the levels are given in the device layout
    static constexpr u32 kKeepRows = 1u << 11;    // keep the plain-row copy after conversion

    u32         reserved0 = 0;
    u32         reserved4 = 0;
    u32         flags = 0;
    u32         reserved12 = 0;
    u16         width = 64;
    u16         height = 64;
    u16         paletteEntries = 0;
    u16         levelCount = 0;                   // 0 counts as 1
    u8          format = 1;
    u8          hasPalette = 0;
    u8          bitsPerTexel = 32;
    u8          paletteBits = 0;
    const char* name = nullptr;

    u32 Levels() const { return levelCount ? levelCount : 1u; }
    // Bytes of one plain row of `width` texels, and of the palette.
    u32 RowBytes(u32 levelWidth) const { return (levelWidth * bitsPerTexel + 7) / 8; }
    u32 PaletteBytes() const { return (u32(paletteEntries) * paletteBits + 7) / 8; }
};

// How a format code is laid out on the device.
struct ETextureFormat {
    u8   tileWidth;
    u8   tileHeight;
    u8   deviceBits;       // bits a texel takes in the device image
    bool indexed;          // colour indices: the texture has a palette buffer
    bool compressed;       // blocks, kept as given
};

class ETexture {
public:
    enum LockMode : u32 { kLockRead = 1, kLockWrite = 2, kLockNoConversion = 3 };

    // The format's device layout; false for a format code (or bits combination) the device cannot take.
    static bool DescribeFormat(const ETextureDesc& desc, ETextureFormat* out);

    ETexture();
    virtual ~ETexture();
    virtual int   Init(const ETextureDesc* desc);              // (re)builds from a descriptor; 0 when refused
    virtual int   Lock(u32 mode);                              // takes the texture's lock; 1
    // A level's memory (the plain-row copy, made on demand for a write lock; with kTiled the device image),
    // its row pitch in bytes and its row count (both padded to whole tiles; with kTiled the pitch is of the
    // device's bits a texel, so that pitch x rows never exceeds the level); null past the last level.
    virtual void* GetLevel(u32 level, u32* pitch, u32* rows);
    virtual void* GetPalette();                                // colour-index formats only, else null
    virtual void  Unlock();                                    // converts, flushes, releases the lock

    // The validity marker: kAliveMarker from construction to destruction, kDestroyedMarker after, so that
    // the device can ignore a stale pointer it is handed.
    static constexpr u32 kAliveMarker = 0x54455854u;       // "TEXT"
    static constexpr u32 kDestroyedMarker = 0xDEADBEEFu;
    bool IsAlive() const { return mAliveMarker == kAliveMarker; }

    const ETextureDesc& GetDesc() const { return mDesc; }
    u32                 GetValid() const { return mValid; }    // 1 once Init succeeded
    u32                 GetRepeat() const { return mRepeat; }  // repeat bits recorded by the last Unlock

    // Reading back the device image: the texel at (x, y) of a level as its plain-row bits (up to 32, the
    // first byte of the row in the most significant place); 0 outside the level. Not for compressed formats.
    u32 ReadTexel(u32 level, u32 x, u32 y) const;
    // The device palette: entry i as the two 16-bit halves the device keeps for 32-bit entries.
    u16 ReadPaletteHalf(u32 table, u32 entry) const;
    const u8* GetDeviceImage() const { return mImage; }
    u32       GetDeviceImageSize() const { return mImageSize; }
    bool      HasRowCopy() const { return mRows != nullptr; }

    // Pixel access in the device's own terms. BeginAccess (1 read, 2 write) takes the texture's lock (waiting
    // without limit) and remembers the mode; GetLevelPixels gives a level's pixels: the device image, or the
    // linear copy (rows of the level's padded width) while the texture is made linear (LockPixels); EndAccess
    // converts a written linear copy back into the device image, writes the image back from the data cache and
    // releases the lock. UnlockPixels makes the device image the valid one again and drops the linear copy
    // (kept with kKeepRows).
    int   BeginAccess(u32 mode);
    void  EndAccess();
    void* GetLevelPixels(u32 level, u32* rowBytes, u32* height);
    int   LockPixels();        // 1 when it made the pixels linear now, 0 when they already were or cannot be
    void  UnlockPixels();

    // Pixel access for code that reads and writes plain rows on the processor. Map (kMapReadWrite,
    // kMapRead, kMapWrite) takes the texture's lock and makes sure a plain-row copy exists (made from the
    // device image when there is none); GetPixels gives a level's rows (the level's width padded to whole
    // tiles: `rowBytes` apart, `rows` of them; texels of up to 32 bits with the row's first byte most
    // significant, 32-bit colour as bytes red, green, blue, alpha); GetPalette / GetPaletteAlt the palette
    // (the stand-in keeps one, so both give it); Unmap converts written rows and palette back into the
    // device's form and releases the lock. A texture whose flags hold kPixelLock keeps its pixels in the
    // device layout: LockPixels before Map, UnlockPixels after Unmap.
    static constexpr u32 kPixelLock = ETextureDesc::kTiled;
    enum MapMode : u32 { kMapReadWrite = 0, kMapRead = 1, kMapWrite = 2 };
    int   Map(u32 mode);                                        // 1, or 0 (nothing locked) when not valid
    void* GetPixels(u32 level, u32* rowBytes, u32* rows);       // null while not mapped or past the levels
    void* GetPaletteAlt() { return GetPalette(); }
    void  Unmap();
    bool  IsLinear() const { return mLinear; }
    // Bytes of the first `levels` levels in the device image, each level padded to whole tiles and rounded
    // up to 32 bytes; the first level's padded size out.
    u32   GetDataSize(u32 levels, u32* width, u32* height) const;
    // The device image (all levels) and the GX format a texture copy writes into it: RGBA8 for 32 bits a
    // texel, RGB565 for 16.
    void* GetImageData() { return mImage; }
    u32   GetCopyFormat() const;

    // The GX texture maps the texture takes: its layer count (1, or 2 for textures held in two maps) is its
    // map count. LoadMaps loads its maps into the device's texture maps from `firstMap` on.
    u32  GetLayerCount() const { return mLayerCount; }
    u32  GetMapCount() const { return mLayerCount; }
    void SetLayerCount(u32 layers) { mLayerCount = layers == 2 ? 2 : 1; }
    void LoadMaps(u32 stage, u32 firstMap);
    // Bindings of the texture to a device stage.
    void AddUse() { ++mUseCount; }
    void ReleaseUse() { mUseCount -= mUseCount ? 1 : 0; }
    u32  GetUseCount() const { return mUseCount; }

    // Texture objects live in the textures' heap (TextureHeap).
    static void* operator new(std::size_t size);
    static void  operator delete(void* block);
    static void* operator new(std::size_t, void* where) { return where; }   // construction in place
    static void  operator delete(void*, void*) {}

    ETexture(const ETexture&) = delete;
    ETexture& operator=(const ETexture&) = delete;

private:
    friend struct ETextureMarkerAccess;   // tests: a live texture whose marker no longer holds

    struct Level {
        u32 width, height;           // texels
        u32 paddedWidth, paddedHeight;
        u32 rowPitch;                // plain-row copy: bytes a row
        u32 rowOffset;               // plain-row copy
        u32 imageOffset;             // device image
        u32 imageBytes;
    };
    static constexpr u32 kMaxLevels = 16;

    void FreeBuffers();
    bool MakeRowCopy();
    void ConvertLevel(u32 level, bool toDevice);
    void ConvertPalette();
    void Locate(const Level& level, u32 x, u32 y, u32* tileByte, u32* inTile) const;

    u32            mAliveMarker = kAliveMarker;
    ETextureDesc   mDesc;
    u32            mValid;
    ETextureFormat mFormat;
    u32            mLevelCount;      // levels laid out (at most kMaxLevels)
    Level          mLevels[kMaxLevels];
    u8*            mImage;           // TextureHeap, 32-byte aligned
    u32            mImageSize;
    u8*            mRows;            // plain-row copy, VMHeap
    u32            mRowsSize;
    u8*            mPalette;         // as given (TextureHeap)
    u32            mPaletteSize;
    u8*            mDevicePalette;   // big-endian 16-bit entries: (alpha, red) then (green, blue) tables for
                                     // 32-bit entries, else the entries as given
    u32            mLockMode;
    u32            mRepeat;
    EMutex         mLock;
    u32            mLayerCount = 1;
    u32            mUseCount = 0;
    bool           mLinear = false;   // the linear copy holds the pixels (LockPixels)
    bool           mMapped = false;   // between Map and Unmap
    GXTexObj*      mTexObj = nullptr; // the GX texture objects (one a map), built by the first LoadMaps
    GXTlutObj*     mTlutObj = nullptr;
};
