// Shader passes: record assignment, texture sequences, UV scrolling and the animated list.
#include "graphics/e_shaderpass.h"

#include <cmath>
#include <new>

#include "graphics/e_renderer.h"

EShaderPass::AnimationRecord* EShaderPass::sAnimatedHead;
EShaderPass::AnimationRecord* EShaderPass::sAnimatedTail;
EMutex                        EShaderPass::sAnimatedLock;

namespace {

constexpr u32 kScrollSources[2] = {5, 6};   // first or second coordinate set through a texture matrix

// Brings a texture offset back into -1..1 by whole steps of 1.0. Offsets too large for a step of 1.0 to
// change them (or not numbers) restart at 0 instead of looping for ever.
f32 WrapOffset(f32 v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 8388608.0f)
        return 0.0f;
    while (v > 1.0f)
        v -= 1.0f;
    while (v < -1.0f)
        v += 1.0f;
    return v;
}

} // namespace

EShaderPass::EShaderPass()
    : mPassMagic(kAliveMagic), mScrollState(nullptr), mCurrentTexture(0), mSequencePosition(0), mFrameCounter(0)
{
}

EShaderPass::~EShaderPass()
{
    UnregisterAnimated();
    // Written through a volatile access: a plain store into an object whose life ends here may be dropped
    // by the compiler, and the marker exists for the stale pointers that read it afterwards.
    *static_cast<volatile u32*>(&mPassMagic) = kDestroyedMagic;
}

void EShaderPass::Apply(ERenderDevice*, u32) {}

int EShaderPass::Assign(const EMaterialState* record)
{
    if (!record)
        return 0;
    if (record != this)
        static_cast<EMaterialState&>(*this) = *record;
    if (passFlags & (kScrolls | kAnimated))
        RegisterAnimated();
    return 1;
}

void EShaderPass::SetStageTexture(ETexture* texture, u32 stage)
{
    if (stage < kStages)
        stages[stage].texture = texture;
}

void EShaderPass::SetSequenceTexture(ETexture* texture, u32 index)
{
    EMaterialStage& first = stages[0];
    if (first.frameTextures && index < first.frameCount)
        first.frameTextures[index] = texture;
}

void EShaderPass::SetAlphaTestThreshold(u32 stage, f32 value)
{
    if (stage < kStages)
        stages[stage].alphaThreshold = value;
}

ETexture* EShaderPass::GetStageTexture(u32 stage) const
{
    if (passFlags & kAnimated) {
        const EMaterialStage& first = stages[0];
        if (!first.frameTextures || mCurrentTexture >= first.frameCount)
            return nullptr;
        return first.frameTextures[mCurrentTexture];
    }
    return stage < kStages ? stages[stage].texture : nullptr;
}

void EShaderPass::Update(f32 timeStep)
{
    const EMaterialStage& first = stages[0];
    if ((passFlags & (kAnimated | kHeld)) == kAnimated && first.framesPerTexture != 0 && first.sequenceLength != 0) {
        if (timeStep > 0.0f)
            ++mFrameCounter;
        if (mFrameCounter >= first.framesPerTexture) {
            mFrameCounter = 0;
            mSequencePosition = u8((mSequencePosition + 1u) % first.sequenceLength);
        }
        if (mSequencePosition >= first.sequenceLength)
            mSequencePosition = 0;
        if (first.frameSequence)
            mCurrentTexture = first.frameSequence[mSequencePosition];
    }
    if ((passFlags & kScrolls) && mScrollState) {
        for (u32 i = 0; i < StagesInUse(); ++i) {
            const EMaterialStage& s = stages[i];
            if (!(s.flags2 & EMaterialStage::kScrolls))
                continue;
            f32* uv = mScrollState->offsets[i];
            uv[0] = WrapOffset(uv[0] + timeStep * s.scrollU);
            uv[1] = WrapOffset(uv[1] + timeStep * s.scrollV);
        }
    }
}

EShaderPass* EShaderPass::Clone() const
{
    EShaderPass* copy = gRenderer ? gRenderer->CreateShaderPass(this) : nullptr;
    if (!copy)
        return nullptr;
    copy->mPassMagic = mPassMagic;
    copy->mCurrentTexture = mCurrentTexture;
    copy->mSequencePosition = mSequencePosition;
    copy->mFrameCounter = mFrameCounter;
    return copy;
}

void EShaderPass::UpdateAll(f32 timeStep)
{
    EScopedLock lock(sAnimatedLock);
    for (AnimationRecord* r = sAnimatedHead; r; r = r->next)
        r->owner->Update(timeStep);
}

void EShaderPass::RegisterAnimated()
{
    if (mScrollState)
        return;
    AnimationRecord* record = new (std::nothrow) AnimationRecord{this, {{0, 0}, {0, 0}, {0, 0}}, nullptr, nullptr};
    if (!record)
        return;   // no memory: the pass stays still
    EScopedLock lock(sAnimatedLock);
    record->prev = sAnimatedTail;
    if (sAnimatedTail)
        sAnimatedTail->next = record;
    else
        sAnimatedHead = record;
    sAnimatedTail = record;
    mScrollState = record;
}

void EShaderPass::UnregisterAnimated()
{
    if (!mScrollState)
        return;
    {
        EScopedLock lock(sAnimatedLock);
        AnimationRecord* r = mScrollState;
        (r->prev ? r->prev->next : sAnimatedHead) = r->next;
        (r->next ? r->next->prev : sAnimatedTail) = r->prev;
    }
    delete mScrollState;
    mScrollState = nullptr;
}

void EShaderPass::SetUVScroll(u32 stage, const f32* speeds, bool enable)
{
    if (stage >= kStages)
        return;
    EMaterialStage& s = stages[stage];
    if (enable) {
        passFlags |= kScrolls;
        s.flags2 |= EMaterialStage::kScrolls;
        if (speeds) {
            s.scrollU = speeds[0];
            s.scrollV = speeds[1];
        }
        s.coordKind = u8(kScrollSources[stage]);
        RegisterAnimated();
        return;
    }
    s.coordKind = 0;
    for (u32 i = 0; i < StagesInUse(); ++i)
        if (stages[i].coordKind == 5 || stages[i].coordKind == 6)
            return;
    passFlags &= ~kScrolls;
    s.flags2 &= ~EMaterialStage::kScrolls;
    UnregisterAnimated();
}

bool EShaderPass::UsesIndexTable() const
{
    return (stages[0].flags2 & EMaterialStage::kSelectable) || (stages[1].flags2 & EMaterialStage::kSelectable);
}

bool EShaderPass::BlendsWithDestination() const
{
    const EMaterialStage& s = stages[0];
    return (s.flags1 & EMaterialStage::kBlend) && (s.blend[0] == 1 || s.blend[1] == 1 || s.blend[3] == 1);
}

f32 EShaderPass::GetScrollOffset(u32 stage, u32 axis) const
{
    return mScrollState && stage < kStages ? mScrollState->offsets[stage][axis & 1] : 0.0f;
}
