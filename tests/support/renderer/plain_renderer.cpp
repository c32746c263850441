// The renderer of test programs without the console layer (see plain_renderer.h) and its one instance.
#include "plain_renderer.h"

#include "graphics/e_graphicsdevice.h"
#include "graphics/e_gxtexture.h"
#include "graphics/e_moviebase.h"

// Brings up graphics at the current device's size, if there is one, and makes and deletes textures
// and movies; movies come from the function stored here, which starts null.
EMovieBase* (*PlainRenderer::sMakeMoviePlayer)();

int PlainRenderer::InitGraphics()
{
    if (!ERenderer::InitGraphics())
        return 0;
    // This size stands when no device is current. Otherwise the device's Init supplies the size,
    // and its failure makes the whole call return 0.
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

ETexture* PlainRenderer::NewTexture() { return new EGXTexture(); }
void      PlainRenderer::DeleteTexture(ETexture* texture) { delete texture; }

// The arguments are ignored, and without a maker the caller gets null.
EMovieBase* PlainRenderer::NewMovie(EStream*, u32, u32, u32) { return sMakeMoviePlayer ? sMakeMoviePlayer() : nullptr; }
void        PlainRenderer::DeleteMovie(EMovieBase* movie) { delete movie; }

namespace {
PlainRenderer gPlainRenderer;
} // namespace
