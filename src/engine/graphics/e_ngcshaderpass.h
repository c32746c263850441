// The console's shader pass as the renderer creates it: Apply binds each stage's texture (GetStageTexture)
// on the device for the stages in use and hands the pass to the device (SetPassState, the console render
// device's pass application); the alternate form sets the device's fixed state.
//
// Stand-in until the console back end brings its own (which also merges two-stage passes that keep the
// destination into one stage when assigned).
#pragma once

#include "graphics/e_shaderpass.h"

class ENgcShaderPass : public EShaderPass {
public:
    void Apply(ERenderDevice* device, u32 index) override;
    void ApplyAlternate(ERenderDevice* device) override;
};
