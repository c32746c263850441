// Stand-ins for the console renderer's object factories until the console's texture, render-target and
// resource-set pools exist: textures (the console textures, EGXTexture) and console shader passes come from
// their own heaps (the textures' operator new, MainHeap) rather than from the sets' pools, and a render target is a plain target that only
// keeps its description and whether it is begun (it draws nothing and has no texture; the console renderer
// makes console render targets instead). Shared by the console renderer and by the stand-in renderer of
// programs without the console layer.
#pragma once

#include "graphics/e_rendertarget.h"

class EShaderPass;
class ETexture;

namespace ERendererDoubles {
ETexture*          NewTexture();
void               DeleteTexture(ETexture* texture);
EShaderPass*       NewShaderPass();
void               DeleteShaderPass(EShaderPass* pass);
ERenderTargetBase* NewRenderTarget();
void               DeleteRenderTarget(ERenderTargetBase* target);

// The plain target: Begin and End mark it active and inactive.
class RenderTarget : public ERenderTargetBase {
public:
    void      SetClearColor(f32 r, f32 g, f32 b) override;
    void      ReadPixels(void*) override {}
    int       CopyTo(ETexture*) override { return 0; }
    ETexture* GetTexture() const override { return nullptr; }
    void      Begin() override { mActive = 1; }
    void      End() override { mActive = 0; }
    u32       IsActive() const { return mActive; }

private:
    u32 mActive = 0;
};
} // namespace ERendererDoubles
