// Textures: the descriptor a texture is made from, and the platform-neutral texture base.
//
// ETextureDesc is the 32-byte record that texture payloads store (the texture resource reads it field by
// field) and that the renderer's texture creation takes; an ETexture starts with a copy of it. The renderer
// makes, counts and destroys textures (ERenderer::CreateTexture / DestroyTexture); every texture it makes
// is a console texture (EGXTexture, graphics/e_gxtexture.h), which describes the formats and the pixel
// access.
//
// Names earlier code used for these operations: Init is Create, Lock / Map is BeginAccess, GetLevel /
// GetPixels is GetLevelPixels, Unlock / Unmap is EndAccess, GetLayerCount is GetMapCount and LoadMaps is
// EGXTexture::Apply; the descriptor's kTiled flag is direct mode (the texels are given in the device layout).
#pragma once

#include <cstddef>

#include "base/e_types.h"

struct ETextureDesc {
    static constexpr u32 kStoredSize = 32;

    // flags
    static constexpr u32 kRepeatS  = 1u << 0;     // repeat horizontally (else clamp)
    static constexpr u32 kRepeatT  = 1u << 1;     // repeat vertically (else clamp)
    static constexpr u32 kMipmap   = 1u << 5;     // filter between the levels
    static constexpr u32 kTiled    = 1u << 7;     // direct mode: the levels are given in the device layout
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

// The texture base. Its fields start with the descriptor (copied by Create) and end with the alive mark: 0x900DBEEF
// while the texture exists, 0xDEADBEEF after destruction, so that the device can refuse a stale pointer.
// Virtual operations in slot order; the console texture overrides all but DebugPrint.
class ETexture {
public:
    static constexpr u32 kAliveMark = 0x900DBEEFu;
    static constexpr u32 kDeadMark = 0xDEADBEEFu;
    // Access modes of BeginAccess: read only (no re-tiling), write, and write without the wrap update or
    // the texel write-back.
    enum AccessMode : u32 { kAccessRead = 1, kAccessWrite = 2, kAccessRaw = 3 };

    ETexture() = default;
    virtual ~ETexture();
    virtual void  Hook1() {}
    virtual int   AddUse() { return 1; }
    virtual void  ReleaseUse() {}
    virtual void  Hook2() {}
    virtual void  Hook3() {}
    virtual int   BeginAccess(u32 mode) = 0;
    // A level's pixels, the bytes of one of its rows and its row count; null in the base.
    virtual void* GetLevelPixels(u32 level, u32* rowBytes, u32* rows);
    virtual void* GetPalette() { return nullptr; }
    virtual void* ReadPalette() { return GetPalette(); }
    virtual void  ClearWrap() { mDesc.flags &= ~(ETextureDesc::kRepeatS | ETextureDesc::kRepeatT); }
    virtual void  LockPixels() { mDesc.flags &= ~ETextureDesc::kTiled; }
    virtual void  UnlockPixels() { mDesc.flags |= ETextureDesc::kTiled; }
    virtual void  EndAccess() = 0;
    virtual int   Create(const ETextureDesc* desc);   // copies the descriptor; 1
    virtual void  DebugPrint();
    virtual void  EndPass() {}                        // end of a render pass

    const ETextureDesc& GetDesc() const { return mDesc; }
    u32                 GetFlags() const { return mDesc.flags; }
    u32                 GetAliveMark() const { return mAliveMark; }
    bool                IsAlive() const { return mAliveMark == kAliveMark; }

    // Textures live in the "textures" heap.
    static void* operator new(std::size_t size) noexcept;   // null when the heap is full
    static void  operator delete(void* block);

    ETexture(const ETexture&) = delete;
    ETexture& operator=(const ETexture&) = delete;

protected:
    friend struct ETextureMarkerAccess;   // tests: a live texture whose mark no longer holds

    ETextureDesc mDesc;
    u32          mReserved28 = 0;
    u32          mAliveMark = kAliveMark;
};
