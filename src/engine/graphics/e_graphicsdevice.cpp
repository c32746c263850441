// The platform-neutral graphics device: every request does nothing until a console device overrides it (a
// list handed over for deletion is deleted).
#include "graphics/e_graphicsdevice.h"

#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"

EGraphicsDevice* EGraphicsDevice::sCurrent;

EGraphicsDevice::~EGraphicsDevice()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

ETexture* EGraphicsDevice::GetBoundTexture(u32) const { return nullptr; }
void      EGraphicsDevice::SetStageTexture(ETexture*, u32) {}
bool      EGraphicsDevice::Init(u32*, u32*) { return false; }
void      EGraphicsDevice::BeginFrame(u32) {}
void      EGraphicsDevice::Present(ESemaphore*) {}
void      EGraphicsDevice::EndFrame(u32, u32) {}
void      EGraphicsDevice::WaitIdle() {}

void EGraphicsDevice::SelectRenderTarget(ERenderTargetBase* target)
{
    if (mRenderTarget) {
        mRenderTarget->End();
        mRenderTarget = nullptr;
    }
    if (target) {
        mRenderTarget = target;
        target->Begin();
    }
}

// Without a graphics processor there is nothing to play; a list handed over for deletion still goes.
void EGraphicsDevice::PlayListRequest(ERenderList* list, u32 deleteAfter)
{
    if (list && deleteAfter && gRenderer)
        gRenderer->DeleteList(list);
}
