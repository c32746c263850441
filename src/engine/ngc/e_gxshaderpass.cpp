// The console's shader pass (see e_gxshaderpass.h).
#include "ngc/e_gxshaderpass.h"

#include "graphics/e_renderdevice.h"

namespace {
constexpr u32 kUntexturedMaterial = 0x40;
}

void EGXShaderPass::Apply(ERenderDevice* device, u32 index) { BindAndApply(device, index); }

void EGXShaderPass::ApplyUntextured(ERenderDevice* device)
{
    if (!device || !IsAlive())
        return;
    device->SetTexture(nullptr, 0);
    device->SetPassState(this, 0);
    device->EnableStates(ERenderDevice::kShadowState);
    device->EnableStates2(kUntexturedMaterial, 0);
    device->SetDepthState(0, 2, 0);
}

// Each selector is cut to two bits, so the pattern fits in eight. Selectors 2, 2, 1, 1 give 2 + 8
// + 16 + 64 = 90, one of the first-stage patterns MergesIntoOneStage accepts.
u32 EGXShaderPass::BlendPattern(const EShaderStage& stage)
{
    const u8* e = stage.BlendEquation;
    return u32(e[0] & 3) | u32(e[1] & 3) << 2 | u32(e[2] & 3) << 4 | u32(e[3] & 3) << 6;
}

bool EGXShaderPass::MergesIntoOneStage(u32 p0, u32 p1)
{
    // Stage 0: (zero - zero) x C + destination, whatever C: the frame unchanged.
    const bool firstKeepsFrame = p0 == 90 || p0 == 74 || p0 == 106;
    // Stage 1: (source - zero or destination) x C + destination.
    const bool secondAddsToFrame = p1 == 72 || p1 == 68 || p1 == 100 || p1 == 104;
    return firstKeepsFrame && secondAddsToFrame;
}

int EGXShaderPass::Assign(const EMaterialState* record)
{
    if (!EShaderPass::Assign(record))
        return 0;
    // Reached only when the base set-up succeeded; after a failure neither flags nor stages are
    // touched here.
    PassFlags &= ~kClearedPassFlags;
    if (TextureCount == 2) {
        // A first stage without kBlend gets pattern 0, which matches no accepted value, so the
        // pass keeps both stages.
        const u32 p0 = (Stages[0].BlendFlags & EShaderStage::kBlend) ? BlendPattern(Stages[0]) : 0;
        const u32 p1 = BlendPattern(Stages[1]);
        if (MergesIntoOneStage(p0, p1)) {
            Stages[0] = Stages[1];
            // Slot 1 keeps its old contents but now lies beyond the count.
            TextureCount = 1;
        }
    }
    return 1;
}
