// The platform-neutral graphics device: what the engine's graphics code asks of the console's device
// without depending on the console layer, which sits above it.
//
// The console device derives from it and installs itself as the current device (Install) when it is
// constructed. Through it the render scheduler forwards the frame requests, the renderer opens the device,
// and texture code asks which textures are bound (a texture bound on stage 0 or 1 must not be deleted).
// With no device installed (programs without the console layer) the current device is null. This class is
// the engine's device-thread base (EDeviceThread): an EThread the console device derives from.
#pragma once

#include "base/e_types.h"
#include "threads/e_thread.h"

class ERenderList;
class ERenderTargetBase;
class ESemaphore;
class ETexture;

class EGraphicsDevice : public EThread {
public:
    EGraphicsDevice() = default;
    ~EGraphicsDevice() override;

    virtual ETexture* GetBoundTexture(u32 stage) const;           // null when none or past the stages
    virtual void      SetStageTexture(ETexture* texture, u32 stage);

    // Opening the device: the frame size out; false when the device could not be set up.
    virtual bool Init(u32* width, u32* height);
    // The frame requests of the render scheduler.
    virtual void BeginFrame(u32 parity);
    virtual void PlayListRequest(ERenderList* list, u32 deleteAfter);
    virtual void Present(ESemaphore* frameSemaphore);
    virtual void EndFrame(u32 parity, u32 frameSteps);
    virtual void WaitIdle();

    // The render target drawing goes to, null for the screen. Selecting one leaves (End) the target selected
    // before and begins the new one.
    ERenderTargetBase* GetRenderTarget() const { return mRenderTarget; }
    virtual void       SelectRenderTarget(ERenderTargetBase* target);

    static EGraphicsDevice* Current() { return sCurrent; }
    static void             Install(EGraphicsDevice* device) { sCurrent = device; }

protected:
    ERenderTargetBase* mRenderTarget = nullptr;

private:
    static EGraphicsDevice* sCurrent;
};
