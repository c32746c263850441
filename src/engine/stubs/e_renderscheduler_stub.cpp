// Stand-in render scheduler: the frame requests forwarded to the graphics device on the caller's thread.
#include "graphics/e_renderscheduler.h"

#include "graphics/e_graphicsdevice.h"

ERenderScheduler* gRenderScheduler;

namespace {
ERenderScheduler gScheduler;
}

// The scheduler built last becomes the global one; gScheduler installs itself this way during
// static initialisation.
ERenderScheduler::ERenderScheduler() { gRenderScheduler = this; }

// Clears the global pointer only while it still names this object, so destroying an older
// scheduler leaves its successor in place.
ERenderScheduler::~ERenderScheduler()
{
    if (gRenderScheduler == this)
        gRenderScheduler = nullptr;
}

int ERenderScheduler::Start() { return 1; }

// The current device is looked up anew on each request, so a device may be installed or removed
// between calls; without one, nothing happens.
void ERenderScheduler::BeginFrame(u32 parity)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->BeginFrame(parity);
}

void ERenderScheduler::SubmitList(ERenderList* list, u32 deleteAfter)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->PlayListRequest(list, deleteAfter);
}

void ERenderScheduler::EndFrame(u32 parity, u32 frameSteps)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->EndFrame(parity, frameSteps);
}

void ERenderScheduler::Present(ESemaphore* frameSemaphore)
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->Present(frameSemaphore);
}

void ERenderScheduler::WaitIdle()
{
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->WaitIdle();
}
