// Textures ("TXFL"): the descriptor, the levels and the palette copied into the platform texture, read as the
// textures set makes a texture, read again in place over the texture it built, and taken as an image of the
// flash resource's embedded form from an exact-size copy of the bytes.
#include <string>

#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "recording_render_device.h"
#include "stage_binding_device.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "resource/e_resourcesets.h"

namespace {

// The devices live outside console memory, where the leak checker sees the call record it keeps. The render
// device binds stages 0 and 1 on the graphics device, which the purge check asks.
StageBindingDevice gBindings;
RecordingRenderDevice   gDevice;

constexpr u64 kMaxTexels = 128 * 128;

void SetUp()
{
    gTextureSet.Init("textures");
    ERTexture::InstallReader();
}

// A texture in use on the device and let go: the device must not keep it.
void UseAndRelease(ERTexture* texture)
{
    if (texture->GetPlatformTexture()) {
        texture->Bind(&gDevice, 0);
        if (texture->CanPurge())
            fuzz::Fail("a texture bound on the device may be purged");
        u32 pitch = 0, rows = 0;
        texture->GetPlatformTexture()->GetLevelPixels(0, &pitch, &rows);
    }
    texture->Release();
    if (gBindings.GetBoundTexture(0))
        fuzz::Fail("the device still samples a texture that is gone");
}

// Texels of the descriptor at `at`, 0 when the bytes end before its size fields.
u64 TexelsAt(const u8* data, size_t size, u64 at)
{
    if (at + 20 > size)
        return 0;
    const u8* d = data + at;
    return u64(u32(d[16]) << 8 | d[17]) * u64(u32(d[18]) << 8 | d[19]);
}

void Input(const u8* data, size_t size)
{
    // The stand-in platform texture converts its rows texel by texel: a descriptor of a large texture whose
    // rows take no bytes (0 bits a texel) would make each run take seconds. They are passed over, at both
    // places a descriptor is read from (behind the header and its name, and behind the embedded prefix).
    const u64 named = size >= 16 ? u64(u32(data[12]) << 24 | u32(data[13]) << 16 | u32(data[14]) << 8 | data[15]) : 0;
    if (TexelsAt(data, size, 20 + named) > kMaxTexels || TexelsAt(data, size, 4) > kMaxTexels)
        return;
    gDevice.ClearCalls();
    const u32 textures = gRenderer->GetTextureCount();
    const fuzz::Bytes bytes(data, data + size);
    if (ERTexture* texture = fuzz::Make<ERTexture>(gTextureSet, bytes, 2)) {
        fuzz::Reload(*texture, bytes);
        UseAndRelease(texture);
    }

    fuzz::ExactCopy image(data, size);
    ERTexture* embedded = new ERTexture();
    if (embedded) {
        embedded->LoadFromEmbeddedImage(image.Data(), u32(image.Size()));
        UseAndRelease(embedded);
    }
    if (gRenderer->GetTextureCount() != textures)
        fuzz::Fail("a platform texture outlived its texture resource");
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace mattest;
    struct Seed {
        const char* name;
        TextureSpec spec;
        u32         bodyBytes;
    } seeds[] = {
        {"32-bit", {8, 8, 0, 0, 1, 0, 32, 0}, 256},
        {"levels", {8, 8, 0, 7, 1, 0, 32, 0}, 256 + 64 + 16 + 4},
        {"palette", {6, 3, 16, 3, 137, 1, 4, 32}, 9 + 2 + 64},
        {"24-bit", {5, 2, 0, 1, 1, 0, 24, 0}, 30},
    };
    for (const Seed& s : seeds) {
        const Bytes image = Image(s.spec, s.bodyBytes);
        out.Add(s.name, TextureFile(image));
        // The embedded form: four bytes, then the image.
        out.Add(std::string("embedded-") + s.name, Concat({Bytes(4, 0), image}));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
