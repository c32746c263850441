// The movie base's own operations (see e_moviebase.h).
#include "graphics/e_moviebase.h"

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"

int EMovieBase::Open(u32, u32) { return 0; }

void EMovieBase::Start(u32 x, u32 y)
{
    mX = x;
    mY = y;
}

bool EMovieBase::IsDone() { return true; }

bool EMovieBase::Draw() { return false; }

int EMovieBase::Present()
{
    // The call is virtual, so a player that overrides IsDone can get past this line.
    if (IsDone())
        return 1;
    // Without a renderer or device the answer is also 0, though no frame was handed over.
    if (!gRenderer)
        return 0;
    ERenderDevice* device = gRenderer->GetDevice(0);
    if (!device)
        return 0;
    device->DrawMovieFrame(this);
    gRenderer->ReleaseDevice(device);
    return 0;
}
