// Stand-in shader pass (replaced by the graphics subsystem): keeps its record, applies it to the device as
// recorded calls, and runs the frame animation and texture scrolling of the record.
#include <cmath>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"

namespace {

// Brings a texture offset back into -1..1 by whole steps of 1.0. Offsets too large for a step of 1.0 to
// change them (or not numbers) restart at 0 instead of looping for ever.
f32 WrapOffset(f32 v)
{
    // 8388608 is 2^23, the size from which a 32-bit float has no fraction bits left, so no useful
    // offset is lost by the restart.
    if (!std::isfinite(v) || std::fabs(v) >= 8388608.0f)
        return 0.0f;
    // The limits themselves are kept: 2.5 steps down to 0.5, while 2.0 stops at 1.0.
    while (v > 1.0f)
        v -= 1.0f;
    while (v < -1.0f)
        v += 1.0f;
    return v;
}

} // namespace

EShaderPass::EShaderPass()
    : mUpdateLink{this, nullptr, nullptr, false}, mValid(0), mScroll{}, mCurrentFrame(0),
      mSequencePosition(0), mStepCount(0)
{
}

EShaderPass::~EShaderPass() {}

// Copies the record, so the pass does not depend on the caller's one staying alive. A null state
// returns 0 and changes nothing. The pass is registered for updates only if it scrolls or is
// animated and a renderer exists.
int EShaderPass::Init(const EMaterialState* state)
{
    if (!state)
        return 0;
    mState = *state;
    mValid = 1;
    if (IsUpdatedEveryFrame() && gRenderer)
        gRenderer->AddUpdatedPass(this);
    return 1;
}

bool EShaderPass::IsUpdatedEveryFrame() const
{
    return (mState.passFlags & (EMaterialState::kScrolls | EMaterialState::kAnimated)) != 0;
}

// Only stage 0 can be animated: its texture then comes from the frame list, and a missing list or
// a frame past its end gives null. Other stages give their fixed texture.
ETexture* EShaderPass::GetAppliedTexture(u32 stage) const
{
    if (stage >= EMaterialState::kStages)
        return nullptr;
    const EMaterialStage& s = mState.stages[stage];
    if (stage == 0 && mState.IsAnimated()) {
        if (!s.frameTextures || mCurrentFrame >= s.frameCount)
            return nullptr;
        return s.frameTextures[mCurrentFrame];
    }
    return s.texture;
}

void EShaderPass::Apply(ERenderDevice* device, u32)
{
    if (!device)
        return;
    for (u32 i = 0; i < mState.StagesInUse(); ++i)
        device->SetTexture(GetAppliedTexture(i), i);
    device->SetPassState(&mState);
}

void EShaderPass::ApplyAlternate(ERenderDevice* device)
{
    if (device)
        device->SetFixedState();
}

void EShaderPass::Update(f32 timeStep)
{
    const EMaterialStage& first = mState.stages[0];
    // Both bits are compared at once: kAnimated must be set and kHeld clear, so a held pass keeps
    // its current frame.
    bool animated = (mState.passFlags & (EMaterialState::kAnimated | EMaterialState::kHeld)) == EMaterialState::kAnimated;
    if (animated && first.framesPerTexture != 0 && first.sequenceLength != 0) {
        // Animation counts calls, not time: a positive step of whatever length adds one, and a
        // zero step adds none. With framesPerTexture 3, the sequence moves on at every third such
        // call.
        if (timeStep > 0.0f)
            ++mStepCount;
        if (mStepCount >= first.framesPerTexture) {
            mStepCount = 0;
            mSequencePosition = u8((mSequencePosition + 1u) % first.sequenceLength);
        }
        // The position is looked up in the sequence, so frames may repeat or come in any order;
        // without a sequence, frame 0 is shown.
        mCurrentFrame = first.frameSequence ? first.frameSequence[mSequencePosition] : 0;
    }
    if (mState.passFlags & EMaterialState::kScrolls) {
        for (u32 i = 0; i < mState.StagesInUse(); ++i) {
            const EMaterialStage& s = mState.stages[i];
            if (!(s.flags2 & EMaterialStage::kScrolls))
                continue;
            // Scrolling, unlike the animation, follows the length of the step: from -0.8 with
            // scrollU -0.5 and a step of 1, the sum -1.3 wraps to -0.3.
            mScroll[i][0] = WrapOffset(mScroll[i][0] + s.scrollU * timeStep);
            mScroll[i][1] = WrapOffset(mScroll[i][1] + s.scrollV * timeStep);
        }
    }
}

// The copy is made by the renderer's CreatePass, so it is counted there and must go back through
// DestroyPass. It carries on from the same animation frame; without a renderer, or if creation
// fails, the result is null.
EShaderPass* EShaderPass::Clone() const
{
    EShaderPass* copy = gRenderer ? gRenderer->CreatePass(&mState) : nullptr;
    if (!copy)
        return nullptr;
    copy->mValid = mValid;
    copy->mCurrentFrame = mCurrentFrame;
    copy->mSequencePosition = mSequencePosition;
    copy->mStepCount = mStepCount;
    return copy;
}

void EShaderPass::SetStageTexture(ETexture* texture, u32 stage)
{
    if (stage < EMaterialState::kStages)
        mState.stages[stage].texture = texture;
}

void EShaderPass::SetFrameTexture(ETexture* texture, u32 frame)
{
    EMaterialStage& first = mState.stages[0];
    if (first.frameTextures && frame < first.frameCount)
        first.frameTextures[frame] = texture;
}

void EShaderPass::SetStageValue(f32 alphaThreshold, u32 stage)
{
    if (stage < EMaterialState::kStages)
        mState.stages[stage].alphaThreshold = alphaThreshold;
}
