// ERTexture: the TXFL reader and the platform texture it builds.
#include "material/e_rtexture.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "io/e_stream.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"

// Loads texture resources and looks after the platform texture a resource owns. ReadFromFile
// stages the payload in a temporary heap block, and LoadFromImage does the main work on it: it
// decodes the descriptor, compares the sizes with the bytes at hand, creates or rebuilds the
// texture, then copies levels and palette. Reload takes the same path between two waits for
// drawing. The methods share mTexture, null until a texture is built or adopted, and gRenderer,
// through which new textures are made and old ones destroyed.
E_STORABLE_DEFINE(ERTexture, EResource, 0)

namespace {

constexpr u32 kMaxTextureSize = 0xFFFFFFu;    // what the 24-bit size field holds

} // namespace

void ERTexture::InstallReader()
{
    gTextureSet.SetReader(&EReadStorableKind<ERTexture>);
}

void* ERTexture::operator new(std::size_t size)
{
    return gTextureSet.Alloc(u32(size), 8);
}

void ERTexture::operator delete(void* block)
{
    gTextureSet.Free(block);
}

ERTexture::ERTexture() : mTexture(nullptr) {}

ERTexture::~ERTexture()
{
    DestroyPlatformTexture();
}

// Fields are picked out by byte offset, so neither the host's byte order nor the struct's layout
// matters: bytes 01 00 at offset 16 give width 256. The caller must have checked that the whole
// descriptor is there.
void ERTexture::ReadDesc(const u8* bytes, ETextureDesc* desc)
{
    desc->reserved0 = EBE::Read32(bytes + 0);
    desc->reserved4 = EBE::Read32(bytes + 4);
    desc->flags = EBE::Read32(bytes + 8);
    desc->reserved12 = EBE::Read32(bytes + 12);
    desc->width = EBE::Read16(bytes + 16);
    desc->height = EBE::Read16(bytes + 18);
    desc->paletteEntries = EBE::Read16(bytes + 20);
    desc->levelCount = EBE::Read16(bytes + 22);
    desc->format = bytes[24];
    desc->hasPalette = bytes[25];
    desc->bitsPerTexel = bytes[26];
    desc->paletteBits = bytes[27];
    // The stored name word is a console address that means nothing here: every texture read is unnamed.
    desc->name = "N/A";
}

u64 ERTexture::LevelBytes(const ETextureDesc& desc)
{
    u64 total = 0;
    u32 width = desc.width;
    u32 height = desc.height;
    // Stops early once both sides are 0, so a huge level count costs nothing. At 32 bits an 8x2
    // image adds 64 bytes, then 16 for 4x1, then 0 for 2x0.
    for (u32 i = 0; i < desc.Levels() && (width || height); ++i) {
        total += u64(desc.RowBytes(width)) * height;
        width >>= 1;
        height >>= 1;
    }
    return total;
}

void ERTexture::ReadFromFile(EStream& stream)
{
    EResourceHeader header;
    if (!header.Read(stream, kSignature, kVersion, kVersion))
        return;
    // Provisional: LoadFromImage replaces it with the size worked out from the descriptor once the
    // image's levels fit.
    SetSize(header.mPayloadSize);

    // Never more than the stream still holds: a corrupt size must not ask the heaps for gigabytes.
    u32 wanted = header.mPayloadSize;
    if (wanted > stream.Remaining())
        wanted = stream.Remaining();
    // The variable keeps track of which heap supplied the block, because the block must go back to
    // that same heap below.
    EHeap* heap = EHeap::GetRootHeap();
    void*  staging = wanted ? heap->Alloc(wanted) : nullptr;
    if (!staging && wanted) {
        heap = EHeap::GetVMHeap();
        staging = heap->Alloc(wanted);
    }
    if (!staging) {
        ELog("ERTexture: no room for a payload of %u bytes\n", header.mPayloadSize);
        return;
    }
    // The count really read is passed on, so a short read is caught by the size checks in
    // LoadFromImage.
    u32 read = stream.Read(staging, wanted);
    LoadFromImage(staging, read);
    heap->Free(staging);
}

void ERTexture::Reload(EStream* stream)
{
    if (!stream)
        return;
    // With no texture or no renderer there is no drawing to wait for.
    if (!mTexture || !gRenderer) {
        ReadFromFile(*stream);
        return;
    }
    gRenderer->WaitForDrawing();
    ReadFromFile(*stream);
    gRenderer->WaitForDrawing();
}

bool ERTexture::CanPurge()
{
    const EGraphicsDevice* device = EGraphicsDevice::Current();
    if (!mTexture || !device)
        return true;
    return device->GetBoundTexture(0) != mTexture && device->GetBoundTexture(1) != mTexture;
}

bool ERTexture::LoadFromImage(const void* image, u32 size)
{
    if (!image || size < ETextureDesc::kStoredSize) {
        ELog("ERTexture: an image of %u bytes holds no descriptor\n", size);
        return false;
    }
    const u8*    source = static_cast<const u8*>(image);
    ETextureDesc desc;
    ReadDesc(source, &desc);
    u64 levelBytes = LevelBytes(desc);
    // Cannot wrap, since the size was compared with the descriptor's above. The check that follows
    // does the same for the later available - levelBytes.
    u32 available = size - ETextureDesc::kStoredSize;
    if (levelBytes > available) {
        ELog("ERTexture: %ux%u levels need %llu bytes, the image holds %u\n", u32(desc.width), u32(desc.height),
             static_cast<unsigned long long>(levelBytes), available);
        return false;
    }

    // Level 0 and palette only: 256x256 at 8 bits with 256 entries of 32 bits gives 66560. Larger
    // results are capped to what the size field holds.
    u64 bytes = (u64(desc.width) * desc.height * desc.bitsPerTexel + u64(desc.paletteEntries) * desc.paletteBits) / 8;
    SetSize(bytes > kMaxTextureSize ? kMaxTextureSize : u32(bytes));

    if (mTexture) {
        // A texture the new descriptor cannot rebuild has no memory to fill: nothing is copied.
        if (!mTexture->Create(&desc))
            return false;
    } else if (gRenderer) {
        mTexture = gRenderer->CreateTexture(&desc);
    }
    if (!mTexture)
        return false;

    u8* palette = desc.hasPalette ? static_cast<u8*>(mTexture->GetPalette()) : nullptr;
    u32 paletteBytes = desc.PaletteBytes();
    if (palette && paletteBytes > available - levelBytes) {
        ELog("ERTexture: the palette needs %u bytes, the image holds %u\n", paletteBytes, u32(available - levelBytes));
        // The texture already has the new descriptor's shape but no pixels yet, so it is dropped
        // rather than left to be drawn.
        DestroyPlatformTexture();
        return false;
    }

    mTexture->BeginAccess(ETexture::kAccessWrite);
    source += ETextureDesc::kStoredSize;
    u32 width = desc.width;
    u32 height = desc.height;
    for (u32 i = 0; i < desc.Levels(); ++i) {
        u32 pitch = 0;
        u32 rows = 0;
        u8* target = static_cast<u8*>(mTexture->GetLevelPixels(i, &pitch, &rows));
        u32 rowBytes = desc.RowBytes(width);
        // Only what the level's memory holds is written.
        if (target && rowBytes * height != 0 && pitch >= rowBytes && rows >= height) {
            if (rowBytes == pitch) {
                std::memcpy(target, source, size_t(pitch) * height);
            } else {
                for (u32 row = 0; row < height; ++row)
                    std::memcpy(target + size_t(row) * pitch, source + size_t(row) * rowBytes, rowBytes);
            }
        }
        // Moves on even when the level was skipped, otherwise the next level and the palette would
        // be read from the wrong place.
        source += size_t(rowBytes) * height;
        width >>= 1;
        height >>= 1;
    }
    if (palette)
        std::memcpy(palette, source, paletteBytes);
    mTexture->EndAccess();
    return true;
}

bool ERTexture::LoadFromEmbeddedImage(const void* image, u32 size)
{
    // Also keeps size - 4 from wrapping round to a huge value.
    if (!image || size < 4)
        return false;
    return LoadFromImage(static_cast<const u8*>(image) + 4, size - 4);
}

void ERTexture::SetPlatformTexture(ETexture* texture)
{
    // Adopting the current texture again would otherwise destroy it and keep a dangling pointer.
    if (texture == mTexture)
        return;
    DestroyPlatformTexture();
    mTexture = texture;
}

void ERTexture::DestroyPlatformTexture()
{
    // Without a renderer the pointer is only forgotten.
    if (gRenderer)
        gRenderer->DestroyTexture(mTexture);
    mTexture = nullptr;
}

void ERTexture::Bind(ERenderDevice* device, u32 stage) const
{
    if (device)
        device->SetTexture(mTexture, stage);
}
