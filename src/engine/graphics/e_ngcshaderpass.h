// The shader pass the stand-in renderer of programs without the console layer creates: Apply binds each
// stage's texture (GetStageTexture) on the device for the stages in use and hands the pass to the device
// (SetPassState); the untextured form sets the device's fixed state.
//
// Stand-in: the console renderer makes the console's own pass (ngc/e_gxshaderpass.h) instead.
#pragma once

#include "graphics/e_shaderpass.h"

class ENgcShaderPass : public EShaderPass {
public:
    void Apply(ERenderDevice* device, u32 index) override;
    void ApplyUntextured(ERenderDevice* device) override;
};
