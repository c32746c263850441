// Shader passes: record assignment, texture sequences, UV scrolling and the animated list.
#include "graphics/e_shaderpass.h"

#include <cmath>
#include <new>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "memory/e_heap.h"

// Keeps the running state of a material pass: which texture it shows, how far its coordinates have
// scrolled and whether it is still alive. Assigning a record that scrolls or has a sequence, or
// turning scrolling on, allocates an animation record and links it into a global list. UpdateAll
// walks that list and moves the offsets and sequence positions on; BindAndApply and
// LoadTextureMatrices later read the results to give the device the current textures and matrices.
// The list lock covers linking, unlinking and the walk, not the other fields of a pass.
EShaderPass::AnimationRecord* EShaderPass::sAnimatedHead;
EShaderPass::AnimationRecord* EShaderPass::sAnimatedTail;
EMutex                        EShaderPass::sAnimatedLock;

namespace {

// Indexed by stage: stage 0 gets source 5 and stage 1 source 6, which LoadTextureMatrices turns
// into kinds 2 and 3.
constexpr u32 kScrollSources[2] = {5, 6};   // first or second coordinate set through a texture matrix

// Brings a texture offset back into -1..1 by whole steps of 1.0. Offsets too large for a step of 1.0 to
// change them (or not numbers) restart at 0 instead of looping for ever.
f32 WrapOffset(f32 v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 8388608.0f)
        return 0.0f;
    // 2.5 becomes 1.5 and then 0.5; exactly 1.0 and -1.0 are left as they are.
    while (v > 1.0f)
        v -= 1.0f;
    while (v < -1.0f)
        v += 1.0f;
    return v;
}

constexpr u32 kPassAlignment = 8;
constexpr f32 kSideAxis = 0.7071f;          // the side projection's u axis: (x + y) / sqrt 2

} // namespace

EHeap* EShaderPass::GetHeap()
{
    return EHeap::GetVMHeap();
}

void* EShaderPass::operator new(std::size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor.
    return GetHeap()->AllocAligned(u32(size), kPassAlignment);
}

void EShaderPass::operator delete(void* block)
{
    if (block)
        GetHeap()->Free(block);
}

EShaderPass::EShaderPass()
    : mPassMagic(kAliveMagic), mScrollState(nullptr), mCurrentTexture(0), mSequencePosition(0), mFrameCounter(0)
{
}

EShaderPass::~EShaderPass()
{
    // Unlinked first, so that the list keeps no owner pointer to a pass that is gone.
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
    // Only the record part is copied, so the alive marker, the sequence position and the scroll
    // offsets survive a new assignment.
    if (record != this)
        static_cast<EMaterialState&>(*this) = *record;
    // A pass that already has an animation record keeps it, so assigning again does not restart
    // its scrolling.
    if (PassFlags & (kScrolls | kAnimated))
        RegisterAnimated();
    return 1;
}

void EShaderPass::BindAndApply(ERenderDevice* device, u32 index)
{
    if (!device || !IsAlive())
        return;
    for (u32 i = 0; i < StagesInUse(); ++i)
        device->SetTexture(GetStageTexture(i), i);
    // The device samples whatever stage 0 holds, whatever the stage count of the pass it applies: a pass
    // without stages unbinds it, or it would draw with the texture of the pass before it. Stage 1 is read
    // only for a pass of two stages, which binds it.
    if (StagesInUse() == 0)
        device->SetTexture(nullptr, 0);
    device->SetPassState(this, index);
}

void EShaderPass::SetStageTexture(ETexture* texture, u32 stage)
{
    if (stage < kStages)
        Stages[stage].Texture = texture;
}

void EShaderPass::SetSequenceTexture(ETexture* texture, u32 index)
{
    EShaderStage& first = Stages[0];
    if (first.SequenceTextures && index < first.SequenceTextureCount)
        first.SequenceTextures[index] = texture;
}

void EShaderPass::SetAlphaTestThreshold(u32 stage, f32 value)
{
    if (stage < kStages)
        Stages[stage].AlphaTestThreshold = value;
}

ETexture* EShaderPass::GetStageTexture(u32 stage) const
{
    if (PassFlags & kAnimated) {
        const EShaderStage& first = Stages[0];
        if (!first.SequenceTextures || mCurrentTexture >= first.SequenceTextureCount)
            return nullptr;
        return first.SequenceTextures[mCurrentTexture];
    }
    return stage < kStages ? Stages[stage].Texture : nullptr;
}

void EShaderPass::Update(f32 timeStep)
{
    const EShaderStage& first = Stages[0];
    // SequenceCount is the divisor below, so zero must be kept out here; zero FramesPerTexture
    // leaves the sequence standing still.
    if ((PassFlags & (kAnimated | kHeld)) == kAnimated && first.FramesPerTexture != 0 && first.SequenceCount != 0) {
        // The length of the step does not matter, only that it is positive: the sequence counts
        // calls, and a step of zero pauses it. With FramesPerTexture 3 the position moves on the
        // third, sixth and ninth running calls.
        if (timeStep > 0.0f)
            ++mFrameCounter;
        if (mFrameCounter >= first.FramesPerTexture) {
            mFrameCounter = 0;
            // The sum is made in a wider type before the remainder, so it cannot wrap at 255. With
            // SequenceCount 4, position 3 goes to 4 % 4 = 0.
            mSequencePosition = u8((mSequencePosition + 1u) % first.SequenceCount);
        }
        // Assign keeps the position, so a shorter sequence may have replaced the one it was
        // counted in; it must be back in range before it indexes the order array.
        if (mSequencePosition >= first.SequenceCount)
            mSequencePosition = 0;
        if (first.SequenceOrder)
            mCurrentTexture = first.SequenceOrder[mSequencePosition];
    }
    // kHeld is not tested here: holding a pass stops its texture sequence but not its scrolling.
    // The state is null when its allocation failed.
    if ((PassFlags & kScrolls) && mScrollState) {
        for (u32 i = 0; i < StagesInUse(); ++i) {
            const EShaderStage& s = Stages[i];
            if (!(s.StateFlags & EShaderStage::kScrolls))
                continue;
            f32* uv = mScrollState->offsets[i];
            // An offset of 0.9 with speed 0.5 and a step of 0.4 reaches 1.1 and is wrapped to 0.1.
            uv[0] = WrapOffset(uv[0] + timeStep * s.UScroll);
            uv[1] = WrapOffset(uv[1] + timeStep * s.VScroll);
        }
    }
}

EShaderPass* EShaderPass::Clone() const
{
    EShaderPass* copy = gRenderer ? gRenderer->CreateShaderPass(this) : nullptr;
    if (!copy)
        return nullptr;
    // The sequence progress is carried over so that the copy shows the same texture. mScrollState
    // is left alone, because each pass frees its own animation record.
    copy->mPassMagic = mPassMagic;
    copy->mCurrentTexture = mCurrentTexture;
    copy->mSequencePosition = mSequencePosition;
    copy->mFrameCounter = mFrameCounter;
    return copy;
}

void EShaderPass::UpdateAll(f32 timeStep)
{
    // Held for the whole walk: a record unlinked and freed part way through would leave the loop
    // reading its next link from freed memory.
    EScopedLock lock(sAnimatedLock);
    for (AnimationRecord* r = sAnimatedHead; r; r = r->next)
        r->owner->Update(timeStep);
}

void EShaderPass::RegisterAnimated()
{
    // One record per pass, so repeated calls neither leak a block nor put the pass on the list
    // twice.
    if (mScrollState)
        return;
    void* block = GetHeap()->AllocAligned(u32(sizeof(AnimationRecord)), kPassAlignment);
    if (!block)
        return;   // no memory: the pass stays still
    AnimationRecord* record = new (block) AnimationRecord{this, {{0, 0}, {0, 0}, {0, 0}}, nullptr, nullptr};
    // The record is complete before the lock is taken; only the linking touches shared state.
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
        // A missing neighbour means that the record stands at that end, so the head or tail
        // pointer is changed instead. Removing the only record leaves both null.
        AnimationRecord* r = mScrollState;
        (r->prev ? r->prev->next : sAnimatedHead) = r->next;
        (r->next ? r->next->prev : sAnimatedTail) = r->prev;
    }
    // Freed only after it is unlinked, when a walk can no longer reach it. Clearing the pointer
    // lets the pass register again.
    GetHeap()->Free(mScrollState);
    mScrollState = nullptr;
}

void EShaderPass::SetUVScroll(u32 stage, const f32* speeds, bool enable)
{
    if (stage >= kStages)
        return;
    EShaderStage& s = Stages[stage];
    if (enable) {
        PassFlags |= kScrolls;
        s.StateFlags |= EShaderStage::kScrolls;
        // Null speeds keep those the stage already has, for instance from its record.
        if (speeds) {
            s.UScroll = speeds[0];
            s.VScroll = speeds[1];
        }
        s.TextureCoordinateSource = u8(kScrollSources[stage]);
        RegisterAnimated();
        return;
    }
    // Cleared before the loop, so that this stage no longer counts among those still scrolling.
    s.TextureCoordinateSource = 0;
    for (u32 i = 0; i < StagesInUse(); ++i)
        if (Stages[i].TextureCoordinateSource == 5 || Stages[i].TextureCoordinateSource == 6)
            return;
    PassFlags &= ~kScrolls;
    s.StateFlags &= ~EShaderStage::kScrolls;
    UnregisterAnimated();
}

bool EShaderPass::UsesIndexTable() const
{
    return (Stages[0].StateFlags & EShaderStage::kSelectable) || (Stages[1].StateFlags & EShaderStage::kSelectable);
}

bool EShaderPass::BlendsWithDestination() const
{
    const EShaderStage& s = Stages[0];
    // Entry 2 of the equation is not looked at, so a 1 found only there answers false.
    return (s.BlendFlags & EShaderStage::kBlend) && (s.BlendEquation[0] == 1 || s.BlendEquation[1] == 1 || s.BlendEquation[3] == 1);
}

f32 EShaderPass::GetScrollOffset(u32 stage, u32 axis) const
{
    // The mask keeps the axis within the pair: even values read u, odd ones v.
    return mScrollState && stage < kStages ? mScrollState->offsets[stage][axis & 1] : 0.0f;
}

void EShaderPass::BuildStageMatrix(u32 stage, bool sideProjection, EMatrix4& out) const
{
    EMatrix4::SetIdentity(out);
    if (stage >= kStages)
        return;
    const EShaderStage& s = Stages[stage];
    if (s.StateFlags & EShaderStage::kScrolls)
        EMatrix4::SetTranslation(out, EVector3{GetScrollOffset(stage, 0), GetScrollOffset(stage, 1), 0.0f});
    if (sideProjection) {
        // Only the upper three by three part is replaced, so the scroll translation set above
        // stays in the matrix. A point (1, 1, 2) gives u = 1.4142 and v = 2 before offsets and
        // scales.
        const f32 rows[3][3] = {{kSideAxis, 0.0f, 0.0f}, {kSideAxis, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 3; ++c)
                out.m[r * 4 + c] = rows[r][c];
        // The first two rows both feed u and the third feeds v, so the U offset and scale are
        // given twice.
        EMatrix4::PreTranslate(out, EVector3{s.UOffset, s.UOffset, s.VOffset});
        EMatrix4::ScaleAxes(out, EVector3{s.UScale, s.UScale, s.VScale});
        return;
    }
    EMatrix4::PreTranslate(out, EVector3{s.UOffset, s.VOffset, 0.0f});
    EMatrix4::ScaleAxes(out, EVector3{s.UScale, s.VScale, 1.0f});
}

void EShaderPass::LoadTextureMatrices(ERenderDevice* device) const
{
    if (!device || !(PassFlags & kTextureMatrix))
        return;
    for (u32 i = 0; i < StagesInUse(); ++i) {
        const EShaderStage& s = Stages[i];
        u8 kind;
        switch (s.TextureCoordinateSource) {
        case 4: kind = 0; break;
        case 5: kind = 2; break;
        case 6: kind = 3; break;
        // This continues the stage loop, not the switch: a stage with another source gets no
        // matrix and the next stage is tried.
        default: continue;
        }
        EMatrix4 m;
        BuildStageMatrix(i, s.TextureCoordinateSource == 4 && s.Projection != 0, m);
        device->SetTextureProjection(&m, kind, false, false, i);
    }
}
