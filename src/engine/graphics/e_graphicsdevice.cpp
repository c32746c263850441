// The platform-neutral graphics device: every request does nothing until a console device overrides it.
#include "graphics/e_graphicsdevice.h"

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
void      EGraphicsDevice::PlayListRequest(ERenderList*, u32) {}
void      EGraphicsDevice::Present(ESemaphore*) {}
void      EGraphicsDevice::EndFrame(u32, u32) {}
void      EGraphicsDevice::WaitIdle() {}
