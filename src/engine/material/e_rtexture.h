// Texture resources: one image the graphics device samples, in the "textures" set.
//
// A texture resource holds the engine's bookkeeping (EResource) and owns one platform texture (ETexture,
// made and destroyed through the renderer); the pixels live in the platform texture. It is read from the
// set's archive in the TXFL format, built from an image in memory (LoadFromImage), or made around a
// platform texture that other code rendered (SetPlatformTexture). Shaders hold textures by reference and
// hand their platform textures to their passes.
//
// TXFL payload (resource header "TXFL", version 9), big-endian, byte-packed:
//   the 32-byte descriptor (ETextureDesc): u32 reserved, u32 reserved, u32 flags, u32 reserved, u16 width,
//     u16 height, u16 palette entries, u16 level count (0 counts as 1), u8 format, u8 has palette,
//     u8 bits per texel, u8 palette bits per entry, u32 name (ignored: every texture is named "N/A");
//   the levels, level 0 first, each halving width and height (a side that reaches 0 stays 0): level height
//     rows of (level width x bits per texel + 7) / 8 bytes, no gaps;
//   when has palette is not 0, (entries x palette bits + 7) / 8 palette bytes.
// An image whose descriptor announces more level bytes than it holds is refused, as is one whose palette
// does not fit when the platform texture takes a palette.
//
// The resource's size is (width x height x bits per texel + entries x palette bits) / 8 of level 0.
// Objects live in the textures set's memory. Reading runs on the thread that loads the resource; a reload
// in place is bracketed by the renderer's wait for drawing so that the device never samples data being
// replaced.
#pragma once

#include <cstddef>

#include "graphics/e_texture.h"
#include "io/e_resourceheader.h"
#include "resource/e_resource.h"

class ERenderDevice;
class EStream;

class ERTexture : public EResource {
    E_STORABLE_DECLARE(ERTexture)

public:
    static constexpr u32 kSignature = ESignature("TXFL");
    static constexpr u32 kVersion = 9;

    // Makes the textures set create textures: each in the set's memory with its id, read from the stream at
    // its payload. The System installs it before the sets load.
    static void InstallReader();

    // The stored descriptor at `bytes` (ETextureDesc::kStoredSize bytes); its name is "N/A".
    static void ReadDesc(const u8* bytes, ETextureDesc* desc);
    // Bytes the levels of a stored image take after its descriptor.
    static u64  LevelBytes(const ETextureDesc& desc);

    ERTexture();
    ~ERTexture() override;

    void ReadFromFile(EStream& stream) override;      // header and payload; no texture when refused
    void Reload(EStream* stream) override;            // null stream: nothing
    bool CanPurge() override;                         // false while bound on device texture slot 0 or 1

    // Builds (or rebuilds) the platform texture from an image of `size` bytes: descriptor, levels, palette.
    // False when the image is refused or the renderer makes no texture.
    bool LoadFromImage(const void* image, u32 size);
    // The same on an image behind a 4-byte prefix (the flash resource's embedded images).
    bool LoadFromEmbeddedImage(const void* image, u32 size);
    void SetPlatformTexture(ETexture* texture);       // adopts it (owned), destroying the current one
    void DestroyPlatformTexture();
    // Binds the platform texture on a device stage.
    void Bind(ERenderDevice* device, u32 stage) const;

    ETexture* GetPlatformTexture() const { return mTexture; }

    // Texture objects live in the textures set's memory.
    static void* operator new(std::size_t size);
    static void  operator delete(void* block);
    static void* operator new(std::size_t, void* where) { return where; }   // construction in place
    static void  operator delete(void*, void*) {}

private:
    ETexture* mTexture;
};
