// The camera-capture back end's picture slots for tests: every slot shader made resident in the shaders set
// (its reader installed and the set initialised by the caller), the first of each slot around a 128 x 128
// RGB5A3 texture, so that the back end's Init takes them; and the slots' pictures read back (no test
// framework: the fuzz targets use it too; eyecapture_backend.h starts the back end as the camera tests do).
#pragma once

#include <vector>

#include "base/e_endian.h"
#include "capture/eyecapture.h"
#include "flat_shader.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material/e_texturepixels.h"
#include "resource/e_resourcesets.h"

namespace eyetest {

// The slot shaders entered in the shaders set, then the back end started over them; the back end's
// references are then the only ones, so that its Shutdown leaves them to the set's purge.
inline void StartWithSlotShaders()
{
    std::vector<u32> added;
    for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot)
        for (s32 entry = 0; entry < EyeCapture::GetSlotEntryCount(slot); ++entry) {
            const u32 id = EyeCapture::GetSlotShaderId(slot, entry);
            if (gShaderSet.IsLoaded(id))
                continue;
            mattest::AddFlatShader(id);
            added.push_back(id);
            if (entry != 0)
                continue;
            ETextureDesc desc;
            desc.width = desc.height = 128;
            desc.format = 130;
            desc.bitsPerTexel = 16;
            ERTexture* texture = new ERTexture();
            texture->SetPlatformTexture(gRenderer->CreateTexture(&desc));
            static_cast<ERShader*>(gShaderSet.FindById(id))->SetTextureNoRef(texture, 0);
        }
    EyeCapture::Init();
    for (u32 id : added)
        gShaderSet.Release(gShaderSet.FindById(id), false);
}

inline void ClearSlotModes()
{
    for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot)
        EyeCapture::SetSlotMode(slot, EyeCapture::kSlotEmpty);
}

// A picture's level-0 pixels, row after row; empty for no picture.
inline std::vector<u16> PicturePixels(ETexture* picture)
{
    std::vector<u16> out;
    ETexturePixels pixels;
    if (!picture || !pixels.Begin(picture, ETexture::kAccessRead))
        return out;
    for (u32 y = 0; y < pixels.Height(); ++y)
        for (u32 x = 0; x < pixels.Width(); ++x)
            out.push_back(EBE::Read16(pixels.Row(y) + x * 2));
    return out;
}

inline std::vector<u16> SlotPixels(s32 slot) { return PicturePixels(EyeCapture::GetSlotTexture(slot)); }

} // namespace eyetest
