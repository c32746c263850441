// The console's renderer: the one renderer of the program, a static object that publishes itself in
// gRenderer and registers as subsystem 4 when it is constructed.
//
// Over the base renderer it opens the graphics device (EGXDevice) when the graphics are set up and takes
// the screen size from it, creates the default shader pass (one stage that writes depth and leaves the
// colour as it is), hands the clear colour to the device, plays the queued EFB probes through a device,
// makes the console render devices (a recorded list's device on the heap, the one frame device static)
// and supplies the object factories. Screenshots write nothing on the console.
#pragma once

#include "graphics/e_renderer.h"

class ENgcRenderDevice;

class ENgcRenderer : public ERenderer {
public:
    ENgcRenderer();
    ~ENgcRenderer() override;

    int  InitGraphics() override;
    void SetClearColor(const f32* rgb, u32 alpha, u32 flag) override;
    void FlushEfbProbes(ERenderDevice* device) override;
    void WriteScreenshot(const char*) override {}
    void ApplyEnvironment() override;
    ERenderList*       NewList(u32 kind) override;
    ERenderDevice*     NewDevice(u32 kind) override;
    void               DeleteDevice(ERenderDevice* device, u32 kind) override;
    ETexture*          NewTexture() override;
    void               DeleteTexture(ETexture* texture) override;
    EShaderPass*       NewShaderPass() override;
    void               DeleteShaderPass(EShaderPass* pass) override;
    ERenderTargetBase* NewRenderTarget() override;
    void               DeleteRenderTarget(ERenderTargetBase* target) override;
    EMovieBase*        NewMovie(EStream* stream, u32 position, u32 size, u32 word) override;
    void               DeleteMovie(EMovieBase* movie) override;

    EShaderPass* GetDefaultPass() const { return mDefaultPass; }
    // The one frame device (kind 0), made on first use.
    ENgcRenderDevice* GetFrameDevice();
    // The default pass's description: one stage that writes depth only.
    static void DefaultPassDescription(EMaterialState* out);

protected:
    u32 FramesPerSecond() const override;

private:
    EShaderPass* mDefaultPass = nullptr;
};

extern ENgcRenderer* gNgcRenderer;
