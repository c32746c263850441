// A renderer that makes nothing: every factory answers null and the screenshot writes nothing. It is the
// published renderer (`gRenderer`) while it lives, with the screen size given (none: the renderer's own), for
// tests of code that reads or sets the renderer's state.
#pragma once

#include "graphics/e_renderer.h"

class BareRenderer final : public ERenderer {
public:
    BareRenderer() : ERenderer(true), mSaved(gRenderer) { gRenderer = this; }
    BareRenderer(s32 width, s32 height) : BareRenderer()
    {
        mWidth = width;
        mHeight = height;
    }
    ~BareRenderer() override { gRenderer = mSaved; }
    BareRenderer(const BareRenderer&) = delete;
    BareRenderer& operator=(const BareRenderer&) = delete;

    void               WriteScreenshot(const char*) override {}
    ETexture*          NewTexture() override { return nullptr; }
    void               DeleteTexture(ETexture*) override {}
    EShaderPass*       NewShaderPass() override { return nullptr; }
    void               DeleteShaderPass(EShaderPass*) override {}
    ERenderTargetBase* NewRenderTarget() override { return nullptr; }
    void               DeleteRenderTarget(ERenderTargetBase*) override {}
    EMovieBase*        NewMovie(EStream*, u32, u32, u32) override { return nullptr; }
    void               DeleteMovie(EMovieBase*) override {}

private:
    ERenderer* mSaved;
};
