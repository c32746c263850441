// Stand-in console shader pass (see graphics/e_ngcshaderpass.h).
#include "graphics/e_ngcshaderpass.h"

#include "graphics/e_renderdevice.h"

void ENgcShaderPass::Apply(ERenderDevice* device, u32 index)
{
    if (!device || !IsAlive())
        return;
    for (u32 i = 0; i < StagesInUse(); ++i)
        device->SetTexture(GetStageTexture(i), i);
    device->SetPassState(this, index);
}

void ENgcShaderPass::ApplyUntextured(ERenderDevice* device)
{
    if (device && IsAlive())
        device->SetFixedState();
}
