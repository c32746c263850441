// The console's render target: a rectangle at the top left of the embedded frame buffer (EFB) that is drawn
// like the screen and, when the target is left (End), copied into the target's 32-bit texture and cleared.
//
// The console renderer creates it (constructor, then Init, which makes the texture), the graphics device
// selects it (EGXDevice::SetRenderTarget: End of the target before, Begin of the new one, its rectangle
// cleared when flag bit 1 is set), and the renderer calls ReleaseTexture before it deletes it. The texture
// keeps the GX-native tiled layout: 4 x 4 pixel blocks of 64 bytes in row order, in each block the (alpha,
// red) pairs of its sixteen pixels and then their (green, blue) pairs.
//
// A target larger than the EFB cannot be copied whole: Init refuses it. Application thread only.
#pragma once

#include "graphics/e_rendertarget.h"

class ERenderTarget : public ERenderTargetBase {
public:
    static constexpr u32 kFlagClearOnSelect = 2;

    ERenderTarget() = default;
    ~ERenderTarget() override = default;       // the texture is released by ReleaseTexture, not here

    // Makes the texture (width x height, 32 bits, one level) and copies the description; 0 when the texture
    // cannot be made or the target does not fit in the EFB.
    int  Init(const u32* description) override;
    void SetClearColor(f32 r, f32 g, f32 b) override;
    // The texture's whole 4 x 4 blocks as bytes red, green, blue, alpha, (y x width + x) x 4 apart.
    void ReadPixels(void* destination) override;
    // Into a texture of the same bits per pixel byte for byte, or a 16-bit one as 1-5-5-5 pixels; 0 for any
    // other pair.
    int  CopyTo(ETexture* texture) override;
    ETexture* GetTexture() const override { return mTexture; }
    void Begin() override { mActive = 1; }
    void End() override;
    void ReleaseTexture() override;

    u32        IsActive() const { return mActive; }
    const f32* GetClearColor() const { return mClearColor; }

private:
    u32       mActive = 0;
    ETexture* mTexture = nullptr;
};
