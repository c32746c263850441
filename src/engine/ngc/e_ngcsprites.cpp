// The console render device's sprites (see ngc/e_ngcrenderdevice.h): the four-value blend state goes to the
// GX device's state shadow, which hands it to the hardware before the next primitive; a sprite batch draws
// its quads through an unlit pass that modulates the bound texture by the sprites' vertex colours.
#include "graphics/e_materialstate.h"
#include "graphics/e_shaderpass.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_gxstate.h"
#include "ngc/e_ngcrenderdevice.h"
#include "sdk_gxstate.h"

namespace {

u32 BlendFactor(u32 code)
{
    switch (code) {
    case 0: return GX_BL_ZERO;
    case 1: return GX_BL_SRCALPHA;
    case 2: return GX_BL_INVSRCALPHA;
    default: return GX_BL_ONE;
    }
}

} // namespace

void ENgcRenderDevice::SetBlendState(u32 source, u32 destination, u32 blending, u32 extra)
{
    if (gGXDevice) {
        // Pending lighting recomputes the stages and their blend: it goes first, or it would undo this.
        if (gGXDevice->mLightingDirty)
            gGXDevice->FlushLighting();
        EGXStateBlock& state = *gGXDevice->GetState();
        state.BlendType = GX_BM_BLEND;
        state.BlendSrc = BlendFactor(source);
        state.BlendDst = BlendFactor(destination);
        state.BlendLogicOp = GX_LO_CLEAR;
        state.Mark(EGXStateBlock::kPixel);
    }
    // The blending bit itself goes through the device's state words, as every other state switch does.
    ERenderDevice::SetBlendState(source, destination, blending, extra);
}

void ENgcRenderDevice::CloseSpriteBatch(u32 written)
{
    if (mSpriteBatch && written != 0) {
        // Texture times vertex colour (the stage doubles the product), unlit; the batch's blend state is
        // put back over the one the pass brings.
        EShaderPass pass;
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].UScale = pass.Stages[0].VScale = 1.0f;
        ApplyPass(&pass, -1);
        SetBlendState(mBlendState[0], mBlendState[1], mBlendState[2], mBlendState[3]);
    }
    ERenderDevice::CloseSpriteBatch(written);
}
