// The console's renderer (see e_ngcrenderer.h).
#include "ngc/e_ngcrenderer.h"

#include "graphics/e_ngcrenderdevice.h"
#include "graphics/e_renderlist.h"
#include "ngc/e_gxdevice.h"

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
    out->stageCount = 1;
    out->passFlags = 0;
    out->materialFlags = 0;
    out->colour1[3] = 1.0f;
    out->colour2[3] = 1.0f;
    out->materialValue = 10.0f;
    // Stage 1 keeps the stage defaults; stage 0 writes depth only and keeps the colour: (dest - dest) x dest
    // + dest.
    EMaterialStage& first = out->stages[0];
    first.flags1 = 64;
    first.flags2 = 16;
    first.alphaThreshold = 0.0f;
    first.blend[0] = 2;
    first.blend[1] = 2;
    first.blend[2] = 2;
    first.blend[3] = 1;
    first.reference = 0;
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
        console->AccessEfb(mEfbProbes.first[i][0], mEfbProbes.first[i][1], mEfbProbes.second[i][0],
                           mEfbProbes.second[i][1], f32(mEfbProbes.second[i][2]));
    mEfbProbes = EfbProbes{};
}

// The device's environment hook does nothing on this console: the values are counted as applied.
void ENgcRenderer::ApplyEnvironment() { ERenderer::ApplyEnvironment(); }

ERenderList* ENgcRenderer::NewList(u32 kind) { return new ERenderList(kind, kConsoleScratchChunk); }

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
