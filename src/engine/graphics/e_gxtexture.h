// Console textures. Every texture the renderer makes is an EGXTexture: an ETexture that wraps one format
// object, an EGXTextureImage subclass chosen by the descriptor's format code. The format object owns the
// texels in the graphics processor's tiled layout (graphics/e_gxtexel.h), an optional linear working copy
// for pixel access, the palette and the graphics library's texture and palette objects, and binds itself to
// texture maps.
//
// Format codes: 1 and 133 RGBA8; 129 block-compressed; 130 RGB5A3; 131 C4 and 132 C8 with a 16-bit RGB5A3
// palette; 137 (and 0 with 4 bits a texel and a 32-bit palette) C4 split and 138 (and 0 with 8 bits and a
// 32-bit palette) C8 split: the 32-bit palette entry b0 b1 b2 b3 is held as two IA8 palettes, (b1, b0) and
// (b3, b2), read through two texture maps. Any other code makes no format object and Create answers 0.
//
// Flags: kRepeatS / kRepeatT repeat (else clamp); kMipmap filters between the levels; kTiled is direct mode
// (no linear working copy: pixel access goes straight to the tiled texels); kKeepRows keeps the linear copy
// after EndAccess. A block-compressed texture is always accessed as its stored blocks, whatever its flags.
//
// Pixel access: BeginAccess (mode) takes the texture's mutex; GetLevelPixels gives a level (the tiled texels
// in direct mode, else the linear copy, made from the texels when missing); EndAccess tiles a written linear
// copy into the texels (not for kAccessRead), writes the texels and the palette back from the data cache
// (kAccessRaw skips the wrap update and the texel write-back) and releases the mutex.
#pragma once

#include "graphics/e_gxtexel.h"
#include "graphics/e_texture.h"
#include "sdk_gxefb.h"
#include "sync/e_sync.h"

// What all console textures share: the live format objects and their texel bytes, the palette slot cycle
// and the mipmap level-of-detail bias. Application thread only.
struct EGXTextureGlobals {
    u32 liveCount = 0;
    u64 texelBytes = 0;
    u32 nextTlutSlot = 0;
    f32 lodBias = 0.0f;

    static EGXTextureGlobals& Get();
    u32 TakeTlutSlot();   // 0..15, cycling
};

class EGXTextureImage : public ETexture {
public:
    // Texel data beyond this is refused whatever the heaps hold: no console texture comes near it.
    static constexpr u64 kMaxTexelBytes = 64u << 20;
    static constexpr u32 kTlutSlots = 16;

    // The format object for a descriptor's format code (and bits), or null; made in the textures heap.
    static EGXTextureImage* Make(const ETextureDesc& desc);

    ~EGXTextureImage() override;
    int   AddUse() override;
    void  ReleaseUse() override;
    int   BeginAccess(u32 mode) override;
    void* GetLevelPixels(u32 level, u32* rowBytes, u32* rows) override;
    void* GetPalette() override { return mPalette; }
    void  ClearWrap() override;
    void  LockPixels() override;
    void  UnlockPixels() override;
    void  EndAccess() override;
    int   Create(const ETextureDesc* desc) override;
    void  EndPass() override {}
    virtual u32  GetStageCount() const { return 1; }
    virtual u32  GetMapCount() const { return 1; }
    virtual void Apply(u32 map);
    virtual void TileLevel(const void* linear, u32 width, u32 height, void* tiled) = 0;
    // Whether the format's conversions take texels of `bits` (the descriptor's bits per texel size the
    // levels, so a mismatch would convert past them).
    virtual bool TakesBits(u32 bits) const { return bits == TexelBits(); }
    virtual void UntileLevel(const void*, u32, u32, void*) {}
    // Whether the format has a linear form to work on. Block-compressed texels have none: pixel access goes
    // to the stored blocks in every mode (a linear copy would be a zeroed block that no tiling reads back, so
    // whatever was written to it would be lost).
    virtual bool HasLinearForm() const { return true; }

    u32             GetGxFormat() const { return mGxFormat; }
    bool            IsPalettised() const { return mGxFormat == GX_TF_C4 || mGxFormat == GX_TF_C8 || mGxFormat == GX_TF_C14X2; }
    u8*             GetTexels() const { return mTexels; }
    u32             GetTexelBytes() const { return mTexelBytes; }
    u8*             GetLinear() const { return mLinear; }
    u32             GetPaletteBytes() const { return (u32(mDesc.paletteEntries) * mDesc.paletteBits + 7) / 8; }
    s32             GetUseCount() const { return mUseCount; }
    u32             GetWrapS() const { return mWrapS; }
    u32             GetWrapT() const { return mWrapT; }
    u32             GetTlutSlot() const { return mTlutSlot; }
    u32             GetAccessMode() const { return mAccessMode; }
    bool            IsInitialised() const { return mInitialised != 0; }
    EGXLevelLayout  GetLayout() const;

protected:
    EGXTextureImage(u32 gxFormat, u8 tileWidth, u8 tileHeight);
    u32          TexelBits() const;
    // Builds the texture object(s) once; binds them from `map` on (palettised: through fresh palette slots).
    virtual void BuildTextureObjects();
    virtual void LoadTextureObjects(u32 map);
    // Palette hooks of the split classes: their halves rebuilt at EndAccess and written back.
    virtual void CommitPalette(bool rebuild);
    virtual bool CreatePalettes() { return true; }
    void         LodSettings(GXTexObj* obj, bool palettised, bool edgeAndAniso);
    void         ForEachLevel(bool tile);
    bool         MakeLinear();
    void         FreeBlocks();

    EMutex    mMutex;
    s32       mUseCount = 0;
    GXTexObj  mTexObj{};
    u32       mWrapS = 0, mWrapT = 0;
    u32       mGxFormat;
    u8*       mTexels = nullptr;        // textures heap, 32-byte aligned
    u8*       mLinear = nullptr;        // virtual-memory heap, 32-byte aligned
    u8        mTileWidth, mTileHeight;
    u32       mInitialised = 0;
    GXTlutObj mTlutObj{};
    u8*       mPalette = nullptr;       // textures heap, 32-byte aligned
    u32       mTlutSlot = 0;
    u32       mAccessMode = 0;
    u32       mTexelBytes = 0;          // all levels; counted in the globals while nonzero
};

class EGXTextureRGBA8 final : public EGXTextureImage {
public:
    EGXTextureRGBA8() : EGXTextureImage(GX_TF_RGBA8, 4, 4) {}
    bool TakesBits(u32 bits) const override { return bits == 32 || bits == 24; }
    // A 24-bit descriptor's linear rows hold 3-byte texels (its row bytes count 24 bits).
    void TileLevel(const void* l, u32 w, u32 h, void* t) override
    {
        (mDesc.bitsPerTexel == 24 ? EGXTileRGB8 : EGXTileRGBA8)(l, w, h, t);
    }
    void UntileLevel(const void* t, u32 w, u32 h, void* l) override
    {
        (mDesc.bitsPerTexel == 24 ? EGXUntileRGB8 : EGXUntileRGBA8)(t, w, h, l);
    }
};

class EGXTextureCmpr final : public EGXTextureImage {
public:
    EGXTextureCmpr() : EGXTextureImage(GX_TF_CMPR, 8, 8) {}
    bool TakesBits(u32) const override { return true; }        // never converted
    void TileLevel(const void*, u32, u32, void*) override {}   // the data is already tiled blocks
    bool HasLinearForm() const override { return false; }
};

class EGXTextureRGB5A3 final : public EGXTextureImage {
public:
    EGXTextureRGB5A3() : EGXTextureImage(GX_TF_RGB5A3, 4, 4) {}
    void TileLevel(const void* l, u32 w, u32 h, void* t) override { EGXTileRGB5A3(l, w, h, t); }
    void UntileLevel(const void* t, u32 w, u32 h, void* l) override { EGXUntileRGB5A3(t, w, h, l); }
};

class EGXTextureC4 final : public EGXTextureImage {
public:
    EGXTextureC4() : EGXTextureImage(GX_TF_C4, 8, 8) {}
    void TileLevel(const void* l, u32 w, u32 h, void* t) override { EGXTileC4(l, w, h, t); }
};

class EGXTextureC8 final : public EGXTextureImage {
public:
    EGXTextureC8() : EGXTextureImage(GX_TF_C8, 8, 4) {}
    void TileLevel(const void* l, u32 w, u32 h, void* t) override { EGXTileC8(l, w, h, t); }
    void UntileLevel(const void* t, u32 w, u32 h, void* l) override { EGXUntileC8(t, w, h, l); }
};

// The split-palette classes: two IA8 palettes, two texture objects over the same texels, two maps.
class EGXTextureSplit : public EGXTextureImage {
public:
    ~EGXTextureSplit() override;
    u32  GetStageCount() const override { return 2; }
    u32  GetMapCount() const override { return 2; }
    u8*  GetPaletteA() const { return mPaletteA; }
    u8*  GetPaletteB() const { return mPaletteB; }
    const GXTexObj& GetSecondTexObj() const { return mTexObj2; }

protected:
    using EGXTextureImage::EGXTextureImage;
    void BuildTextureObjects() override;
    void LoadTextureObjects(u32 map) override;
    void CommitPalette(bool rebuild) override;
    bool CreatePalettes() override;
    // The 32-bit palette the halves are rebuilt from.
    virtual const u8* SplitSource() const { return mPalette; }

    GXTexObj  mTexObj2{};
    GXTlutObj mTlutObj2{};
    u8*       mPaletteA = nullptr;
    u8*       mPaletteB = nullptr;
    bool      mOwnsHalves = false;   // separate blocks (else they are the two halves of `palette`)
};

class EGXTextureC4Split final : public EGXTextureSplit {
public:
    EGXTextureC4Split() : EGXTextureSplit(GX_TF_C4, 8, 8) {}
    void TileLevel(const void* l, u32 w, u32 h, void* t) override { EGXTileC4(l, w, h, t); }
};

class EGXTextureC8Split final : public EGXTextureSplit {
public:
    EGXTextureC8Split() : EGXTextureSplit(GX_TF_C8, 8, 4) {}
    ~EGXTextureC8Split() override;
    void  TileLevel(const void* l, u32 w, u32 h, void* t) override { EGXTileC8(l, w, h, t); }
    void  UntileLevel(const void* t, u32 w, u32 h, void* l) override { EGXUntileC8(t, w, h, l); }
    // A temporary 32-bit copy rebuilt from the two halves; EndAccess splits from it and frees it.
    void* ReadPalette() override;

private:
    const u8* SplitSource() const override { return mWide ? mWide : mPalette; }
    void      CommitPalette(bool rebuild) override;

    u8* mWide = nullptr;
};

// The texture the renderer hands out: the base and its format object. Every operation but Create and the
// destructor forwards to the format object (ClearWrap, LockPixels and UnlockPixels change the wrapper's
// flags too); with no format object they answer 0 or null.
class EGXTexture final : public ETexture {
public:
    EGXTexture() = default;
    ~EGXTexture() override;
    void  Hook1() override;
    int   AddUse() override { return mImage ? mImage->AddUse() : 0; }
    void  ReleaseUse() override;
    void  Hook2() override;
    void  Hook3() override;
    int   BeginAccess(u32 mode) override { return mImage ? mImage->BeginAccess(mode) : 0; }
    void* GetLevelPixels(u32 level, u32* rowBytes, u32* rows) override;
    void* GetPalette() override { return mImage ? mImage->GetPalette() : nullptr; }
    void* ReadPalette() override { return mImage ? mImage->ReadPalette() : nullptr; }
    void  ClearWrap() override;
    void  LockPixels() override;
    void  UnlockPixels() override;
    void  EndAccess() override;
    int   Create(const ETextureDesc* desc) override;
    void  EndPass() override;

    void        Apply(u32 map);
    u32         GetGxFormat() const { return mImage ? mImage->GetGxFormat() : 0; }
    void        FlushCache(bool write);
    u32         GetStageCount() const { return mImage ? mImage->GetStageCount() : 1; }
    u32         GetMapCount() const { return mImage ? mImage->GetMapCount() : 1; }
    ETexture*   Clone();
    EGXTextureImage* GetImage() const { return mImage; }

private:
    EGXTextureImage* mImage = nullptr;
};


// The console texture behind a texture the renderer made (every one is an EGXTexture); null stays null.
inline EGXTexture* EGXTextureOf(ETexture* texture) { return static_cast<EGXTexture*>(texture); }
inline const EGXTexture* EGXTextureOf(const ETexture* texture) { return static_cast<const EGXTexture*>(texture); }
