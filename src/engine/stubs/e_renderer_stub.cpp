// Stand-in renderer objects (see stubs/e_renderer_stub.h) and the stand-in renderer of programs without the
// console layer: the base renderer with these factories, its platform-neutral recording devices, the movie
// players the console layer's maker gives (sMakeMoviePlayer) and, when a graphics device is installed, the
// device opened for its frame size (640 x 480 without one). It gives way to the console renderer when that
// is linked.
#include "stubs/e_renderer_stub.h"

#include "graphics/e_graphicsdevice.h"
#include "graphics/e_moviebase.h"
#include "graphics/e_ngcshaderpass.h"
#include "graphics/e_renderer.h"
#include "graphics/e_gxtexture.h"

// The global renderer pointer lives beside the stand-in, so that every program that reaches the renderer links
// the stand-in as well (a static library member is linked only when something refers to it).
ERenderer* gRenderer;

ETexture* ERendererDoubles::NewTexture() { return new EGXTexture(); }
void      ERendererDoubles::DeleteTexture(ETexture* texture) { delete texture; }
EShaderPass* ERendererDoubles::NewShaderPass() { return new ENgcShaderPass(); }
void         ERendererDoubles::DeleteShaderPass(EShaderPass* pass) { delete pass; }
ERenderTargetBase* ERendererDoubles::NewRenderTarget() { return new RenderTarget(); }
void               ERendererDoubles::DeleteRenderTarget(ERenderTargetBase* target) { delete target; }

void ERendererDoubles::RenderTarget::SetClearColor(f32 r, f32 g, f32 b)
{
    mClearColor[0] = r;
    mClearColor[1] = g;
    mClearColor[2] = b;
}

namespace {

class StandInRenderer final : public ERenderer {
public:
    StandInRenderer() : ERenderer(true) {}

    int InitGraphics() override
    {
        if (!ERenderer::InitGraphics())
            return 0;
        mWidth = 640;
        mHeight = 480;
        if (EGraphicsDevice* device = EGraphicsDevice::Current()) {
            u32 width = 0, height = 0;
            if (!device->Init(&width, &height))
                return 0;
            mWidth = s32(width);
            mHeight = s32(height);
        }
        return 1;
    }
    void WriteScreenshot(const char*) override {}
    ETexture*          NewTexture() override { return ERendererDoubles::NewTexture(); }
    void               DeleteTexture(ETexture* texture) override { ERendererDoubles::DeleteTexture(texture); }
    EShaderPass*       NewShaderPass() override { return ERendererDoubles::NewShaderPass(); }
    void               DeleteShaderPass(EShaderPass* pass) override { ERendererDoubles::DeleteShaderPass(pass); }
    ERenderTargetBase* NewRenderTarget() override { return ERendererDoubles::NewRenderTarget(); }
    void DeleteRenderTarget(ERenderTargetBase* target) override { ERendererDoubles::DeleteRenderTarget(target); }
    EMovieBase*        NewMovie(EStream*, u32, u32, u32) override { return sMakeMoviePlayer ? sMakeMoviePlayer() : nullptr; }
    void               DeleteMovie(EMovieBase* movie) override { delete movie; }
};

StandInRenderer gStandInRenderer;

} // namespace
