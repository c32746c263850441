// The edge overlay drawn by the graphics device: the picture drawn into a render target, the edge image
// blended over it with the step's equation, the result copied back. Behind gCompositeEdgesOnDevice: the
// console's fixed blend table has no entry for some of the equations the filters use, and the scratch
// textures' format is not one the device samples as 16-bit colour, so the processor path is the default.
#include "base/e_endian.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_texture.h"
#include "material/e_imagefilters.h"
#include "material/e_texturepixels.h"

u32 gCompositeEdgesOnDevice = 0;

namespace {

ETexture* PictureTexture(const u16* pixels, u32 w, u32 h)
{
    ETextureDesc desc;
    desc.width = u16(w);
    desc.height = u16(h);
    desc.format = 130;   // 16-bit colour
    desc.bitsPerTexel = 16;
    ETexture* texture = gRenderer->CreateTexture(&desc);
    if (!texture || !pixels)
        return texture;
    ETexturePixels mapped;
    if (mapped.Begin(texture, ETexture::kAccessWrite))
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x)
                EBE::Write16(mapped.Row(y) + x * 2, pixels[y * w + x]);
    return texture;
}

} // namespace

bool CompositeEdgeImageOnDevice(u16* edges, const u16* picture, u32 w, u32 h, const u8* terms, f32 factor)
{
    if (!gRenderer)
        return false;
    ETexture* edgeTexture = PictureTexture(edges, w, h);
    ETexture* pictureTexture = PictureTexture(picture, w, h);
    ETexture* result = PictureTexture(nullptr, w, h);
    const u32 description[8] = {w, h, 0, 0, 0, 0, 0, 1};
    ERenderTargetBase* target = gRenderer->CreateRenderTarget(description);
    bool done = false;
    if (edgeTexture && pictureTexture && result && target) {
        static const f32 kCorner0[2] = {0.0f, 0.0f};
        static const f32 kCorner1[2] = {1.0f, 1.0f};
        static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        ECamera camera;
        camera.SetTarget(target, 5);
        ERenderDevice* device = gRenderer->GetDevice(0);
        if (device) {
            camera.Apply(device);
            device->SetStageOption(1, 0);
            device->SetDepthState(0, 2, 0);
            device->SetAlphaTest(0, 5, 0, 0.5f);
            device->SetStates(0);
            device->SetTexture(pictureTexture, 0);
            device->SetStates2(16, 0);
            device->DrawRect(kCorner0, kCorner1, kCorner0, kCorner1, kWhite, 1.0f);
            device->SetTexture(edgeTexture, 0);
            device->SetStates2(80, 0);
            device->SetBlendEquation(terms[0], terms[1], terms[2], terms[3], 0, factor / 255.0f);
            device->DrawRect(kCorner0, kCorner1, kCorner0, kCorner1, kWhite, 1.0f);
            device->SetTexture(nullptr, 0);
            gRenderer->ReleaseDevice(device);
            if (target->CopyTo(result)) {
                ETexturePixels mapped;
                if (mapped.Begin(result, ETexture::kAccessRead)) {
                    for (u32 y = 0; y < h; ++y)
                        for (u32 x = 0; x < w; ++x)
                            edges[y * w + x] = EBE::Read16(mapped.Row(y) + x * 2);
                    done = true;
                }
            }
        }
        camera.SetTarget(nullptr, 0);
    }
    if (target)
        gRenderer->DestroyRenderTarget(target);
    gRenderer->DestroyTexture(result);
    gRenderer->DestroyTexture(pictureTexture);
    gRenderer->DestroyTexture(edgeTexture);
    return done;
}
