// The console's renderer (see e_ngcrenderer.h).
#include "ngc/e_ngcrenderer.h"

#include "graphics/e_gxtexture.h"
#include "graphics/e_renderlist.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_gxshaderpass.h"
#include "ngc/e_gxrendertarget.h"
#include "ngc/e_ngcmovie.h"
#include "ngc/e_ngcrenderdevice.h"

ENgcRenderer* gNgcRenderer;

namespace {

ENgcRenderer gConsoleRenderer;

constexpr u32 kConsoleScratchChunk = 1024;   // a render list's scratch chunks on the console

} // namespace

ENgcRenderer::ENgcRenderer()
{
    gNgcRenderer = this;
}

ENgcRenderer::~ENgcRenderer()
{
    if (gNgcRenderer == this)
        gNgcRenderer = nullptr;
}

void ENgcRenderer::DefaultPassDescription(EMaterialState* out)
{
    *out = EMaterialState{};
    out->TextureCount = 1;
    out->PassFlags = 0;
    out->MaterialFlags = 0;
    out->DiffuseColor[3] = 1.0f;
    out->AmbientColor[3] = 1.0f;
    out->ColorParam = 10.0f;
    // Stage 1 keeps the stage defaults; stage 0 writes depth only and keeps the colour: (dest - dest) x dest
    // + dest.
    EShaderStage& first = out->Stages[0];
    first.BlendFlags = 64;
    first.StateFlags = 16;
    first.AlphaTestThreshold = 0.0f;
    first.BlendEquation[0] = 2;
    first.BlendEquation[1] = 2;
    first.BlendEquation[2] = 2;
    first.BlendEquation[3] = 1;
    first.BlendFix = 0;
}

int ENgcRenderer::InitGraphics()
{
    if (!ERenderer::InitGraphics())
        return 0;
    if (!gGXDevice)
        return 0;
    u32 width = 0, height = 0;
    if (!gGXDevice->Init(&width, &height))
        return 0;
    mWidth = s32(width);
    mHeight = s32(height);
    // The device is open now: it takes the clear colour set before it was.
    SetClearColor(mClearColor, mClearAlpha, mClearFlag);
    EMaterialState description;
    DefaultPassDescription(&description);
    if (!mDefaultPass)
        mDefaultPass = CreateShaderPass(&description);
    return 1;
}

void ENgcRenderer::SetClearColor(const f32* rgb, u32 alpha, u32 flag)
{
    ERenderer::SetClearColor(rgb, alpha, flag);
    if (gGXDevice)
        gGXDevice->SetClearColor(rgb[0], rgb[1], rgb[2], flag);
}

void ENgcRenderer::FlushEfbProbes(ERenderDevice* device)
{
    ENgcRenderDevice* console = static_cast<ENgcRenderDevice*>(device);
    for (u32 i = 0; i < mEfbProbes.count && console; ++i)
        console->AccessEfb(f32(mEfbProbes.first[i][0]), f32(mEfbProbes.first[i][1]), f32(mEfbProbes.second[i][0]),
                           f32(mEfbProbes.second[i][1]), f32(mEfbProbes.second[i][2]));
    mEfbProbes = EfbProbes{};
}

// The device's environment hook does nothing on this console: the values are counted as applied.
void ENgcRenderer::ApplyEnvironment() { ERenderer::ApplyEnvironment(); }

ERenderList* ENgcRenderer::NewList(u32 kind) { return new ERenderList(kind, kConsoleScratchChunk); }

// Textures come from the "textures" set's heap (the texture heap, ETexture's allocation); null when it is full.
ETexture* ENgcRenderer::NewTexture() { return new EGXTexture(); }
void      ENgcRenderer::DeleteTexture(ETexture* texture) { delete texture; }

// Passes come from the "shaders" set's heap (EShaderPass's allocation); null when it is full.
EShaderPass* ENgcRenderer::NewShaderPass() { return new EGXShaderPass(); }
void         ENgcRenderer::DeleteShaderPass(EShaderPass* pass) { delete pass; }

ENgcRenderDevice* ENgcRenderer::GetFrameDevice()
{
    static ENgcRenderDevice sFrameDevice;
    return &sFrameDevice;
}

ERenderDevice* ENgcRenderer::NewDevice(u32 kind)
{
    if (kind == 1)
        return new ENgcRenderDevice();
    return GetFrameDevice();
}

void ENgcRenderer::DeleteDevice(ERenderDevice* device, u32 kind)
{
    if (kind == 1)
        delete device;
}

u32 ENgcRenderer::FramesPerSecond() const { return gGXDevice ? gGXDevice->mFramesPerSecond : 0; }

EMovieBase* ENgcRenderer::NewMovie(EStream*, u32, u32, u32) { return new ENgcMovie(); }
void        ENgcRenderer::DeleteMovie(EMovieBase* movie) { delete movie; }

ERenderTargetBase* ENgcRenderer::NewRenderTarget() { return new ERenderTarget(); }

void ENgcRenderer::DeleteRenderTarget(ERenderTargetBase* target)
{
    target->ReleaseTexture();
    delete target;
}
