// The console's shader pass: the pass the console renderer creates (ENgcRenderer::NewShaderPass) for every
// pass it needs, from the "shaders" set's heap like every pass.
//
// Apply binds each stage's texture (GetStageTexture: the stage's texture or the current frame of its
// sequence) to its stage on the device, for the stages in use, then has the device apply the pass state;
// the device binds a texture's maps with the texture's own Apply. ApplyUntextured binds no texture, applies
// the pass state with index 0 and then sets the device's state flag 0x4000, its material flag 0x40 and the
// depth state (off, compare 2, writing). A pass that is no longer alive applies nothing.
//
// Assign (the pass's set-up from a record) clears bits 0x1E0 of the pass flags and turns a two-stage pass
// whose first stage adds nothing to the frame, (0 - 0) x C + destination with its blend in force, followed by
// a stage of the forms source x C + destination, into a one-stage pass holding the second stage's record.
//
// Older callers knew this class as ENgcShaderPass and Assign as Init.
#pragma once

#include "graphics/e_shaderpass.h"

class EGXShaderPass : public EShaderPass {
public:
    static constexpr u32 kClearedPassFlags = 0x1E0;

    void Apply(ERenderDevice* device, u32 index) override;
    void ApplyUntextured(ERenderDevice* device) override;
    int  Assign(const EMaterialState* record) override;

    // A stage's blend selectors packed as A | B << 2 | C << 4 | D << 6.
    static u32 BlendPattern(const EShaderStage& stage);
    // Whether stage 0 (pattern p0, 0 when its blend is not in force) and stage 1 (p1) make one stage.
    static bool MergesIntoOneStage(u32 p0, u32 p1);
};
