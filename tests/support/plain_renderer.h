// The renderer of test programs without the console layer: the base renderer with platform-neutral objects.
// Textures are console textures (EGXTexture, from the texture heap); a shader pass binds its stages' textures
// and hands itself to the device (BindAndApply), its untextured form sets the device's fixed state; a render
// target only keeps its description and whether it is begun (it draws nothing and has no texture); movie
// players come from the maker a test installs (none: no player). The graphics open the installed graphics
// device for its frame size (640 x 480 without one).
//
// A program gets it by linking test_plain_renderer: one static PlainRenderer is then the published renderer
// (gRenderer) unless the console renderer is linked as well, to which it gives way.
#pragma once

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_shaderpass.h"

class EMovieBase;

// The plain target: Begin and End mark it active and inactive.
class PlainRenderTarget : public ERenderTargetBase {
public:
    void SetClearColor(f32 r, f32 g, f32 b) override
    {
        mClearColor[0] = r;
        mClearColor[1] = g;
        mClearColor[2] = b;
    }
    void      ReadPixels(void*) override {}
    int       CopyTo(ETexture*) override { return 0; }
    ETexture* GetTexture() const override { return nullptr; }
    void      Begin() override { mActive = 1; }
    void      End() override { mActive = 0; }
    u32       IsActive() const { return mActive; }

private:
    u32 mActive = 0;
};

class PlainShaderPass : public EShaderPass {
public:
    void Apply(ERenderDevice* device, u32 index) override { BindAndApply(device, index); }
    void ApplyUntextured(ERenderDevice* device) override
    {
        if (device && IsAlive())
            device->SetFixedState();
    }
};

class PlainRenderer final : public ERenderer {
public:
    PlainRenderer() : ERenderer(true) {}

    // The maker of the movie players NewMovie hands out; null: none.
    static EMovieBase* (*sMakeMoviePlayer)();

    int                InitGraphics() override;
    void               WriteScreenshot(const char*) override {}
    ETexture*          NewTexture() override;
    void               DeleteTexture(ETexture* texture) override;
    EShaderPass*       NewShaderPass() override { return new PlainShaderPass(); }
    void               DeleteShaderPass(EShaderPass* pass) override { delete pass; }
    ERenderTargetBase* NewRenderTarget() override { return new PlainRenderTarget(); }
    void               DeleteRenderTarget(ERenderTargetBase* target) override { delete target; }
    EMovieBase*        NewMovie(EStream*, u32, u32, u32) override;
    void               DeleteMovie(EMovieBase* movie) override;
};
