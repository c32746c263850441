// Stand-in console shader pass (see graphics/e_ngcshaderpass.h).
#include "graphics/e_ngcshaderpass.h"

#include "graphics/e_renderdevice.h"

void ENgcShaderPass::Apply(ERenderDevice* device, u32 index) { BindAndApply(device, index); }

// A null device, or a pass that is no longer alive, leaves the device state as it was.
void ENgcShaderPass::ApplyUntextured(ERenderDevice* device)
{
    if (device && IsAlive())
        device->SetFixedState();
}
