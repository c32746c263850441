// A render target: a picture the engine draws into and then shows as a texture (a portrait, a preview).
//
// This is the platform-neutral base the renderer creates and destroys (ERenderer::CreateRenderTarget,
// DestroyRenderTarget): its size (-1 until Init), its flags (default 3; bit 1 clears the target whenever it is
// selected), its clear colour and two further words, all copied by Init from an eight-word description in
// that order. The console's target derives from it and supplies the drawing operations; the graphics device
// selects one target at a time (EGraphicsDevice::SelectRenderTarget), the screen when none is selected.
//
// Other names of these operations: Init is Create, GetRect is GetViewport, and the flags word is the target's
// format (SetFormat/GetFormat).
#pragma once

#include "base/e_types.h"

class ETexture;

class ERenderTargetBase {
public:
    static constexpr u32 kDescriptionWords = 8;

    ERenderTargetBase() = default;
    virtual ~ERenderTargetBase() = default;
    // Copies the description (width, height, flags, clear red, green, blue as float bits, two words); 1.
    virtual int  Init(const u32* description);
    // (0, 0, width - 1, height - 1); the mode is not used.
    virtual void GetRect(f32* out, u32 mode) const;
    virtual void SetClearColor(f32 r, f32 g, f32 b) = 0;
    virtual s32  GetWidth() const { return mWidth; }
    virtual s32  GetHeight() const { return mHeight; }
    virtual void SetFlags(u32 flags) { mFlags = flags; }
    virtual u32  GetFlags() const { return mFlags; }
    const f32*   GetClearColour() const { return mClearColor; }
    virtual void ReadPixels(void* destination) = 0;
    virtual int  CopyTo(ETexture* texture) = 0;
    virtual ETexture* GetTexture() const = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    // The console renderer releases the target's texture before it deletes the target.
    virtual void ReleaseTexture() {}

    ERenderTargetBase(const ERenderTargetBase&) = delete;
    ERenderTargetBase& operator=(const ERenderTargetBase&) = delete;

protected:
    s32 mWidth = -1;
    s32 mHeight = -1;
    u32 mFlags = 3;
    f32 mClearColor[3] = {0.0f, 0.0f, 0.0f};
    u32 mWords[2] = {1, 1};
};
