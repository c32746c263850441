// Stand-in console render device (see graphics/e_ngcrenderdevice.h).
#include "graphics/e_ngcrenderdevice.h"

#include "graphics/e_graphicsdevice.h"

#include <cstring>

#include "math/e_matrix.h"

namespace {

// Copies a batch of either record kind into the recorded list; false for an empty batch, which draws nothing.
template <typename Record>
bool AddBatch(ERing<EQuadBatch>& batches, std::vector<Record> EQuadBatch::*records, bool transformed,
              u32 count, const void* source, const f32* colour, f32 z)
{
    // Returns before anything is stored, and the callers then record no call either.
    if (count == 0 || !source)
        return false;
    // Only the vector chosen by `records` gets filled; the other stays empty, and `transformed`
    // tells which one to read.
    EQuadBatch batch{transformed, {}, {}, {}, z};
    for (u32 i = 0; i < 4; ++i)
        batch.colour[i] = colour ? colour[i] : 1.0f;
    // The records are copied, so the caller may reuse its array after the call. The void pointer
    // hides their type: source has to hold count items of exactly this Record.
    const Record* first = static_cast<const Record*>(source);
    (batch.*records).assign(first, first + count);
    batches.push_back(std::move(batch));
    return true;
}

} // namespace

ENgcRenderDevice::ENgcRenderDevice() : mBound{} {}

ENgcRenderDevice::~ENgcRenderDevice() {}

ETexture* ENgcRenderDevice::GetBoundTexture(u32 slot) const { return slot < kSlots ? mBound[slot] : nullptr; }

void ENgcRenderDevice::SetTexture(ETexture* texture, u32 stage)
{
    // Recorded and forwarded for any stage, but a stage of kSlots or more leaves the bound
    // textures as they are.
    Record(ERenderDeviceCall::kSetTexture, texture, stage, 0);
    if (stage < kSlots)
        mBound[stage] = texture;
    if (EGraphicsDevice* device = EGraphicsDevice::Current())
        device->SetStageTexture(texture, stage);
}

void ENgcRenderDevice::SetPassState(const EMaterialState* state) { Record(ERenderDeviceCall::kSetPassState, state, 0, 0); }

void ENgcRenderDevice::SetFixedState() { Record(ERenderDeviceCall::kSetFixedState, nullptr, 0, 0); }

void ENgcRenderDevice::SetFloatOption(u8 a, f32 value) { Record(ERenderDeviceCall::kSetFloatOption, nullptr, a, 0, value); }

void ENgcRenderDevice::CallList(ERenderList* list) { Record(ERenderDeviceCall::kCallList, list, 0, 0); }

void ENgcRenderDevice::EnableStates(u32 mask) { Record(ERenderDeviceCall::kEnableStates, nullptr, 0, mask); }

void ENgcRenderDevice::DisableStates(u32 mask) { Record(ERenderDeviceCall::kDisableStates, nullptr, 0, mask); }

void ENgcRenderDevice::SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha)
{
    // Packed as write mask, mode, destination alpha from the high end: 1, 2, 3 are recorded as
    // 0x010203.
    Record(ERenderDeviceCall::kSetBlendMode, nullptr, 0, u32(writeMask) << 16 | u32(mode) << 8 | destinationAlpha);
}

void ENgcRenderDevice::SetMatrixPalette(const EMatrix4* matrices, u32 count)
{
    Record(ERenderDeviceCall::kSetMatrixPalette, matrices, 0, count);
}

void ENgcRenderDevice::SetMatrices(const EMatrix4* matrices, u32 count)
{
    // Cleared first, so the list holds the last call's matrices only, 16 floats each. A null
    // pointer leaves it empty, though the count is still recorded.
    mLoadedMatrices.clear();
    if (matrices)
        for (u32 i = 0; i < count; ++i)
            mLoadedMatrices.insert(mLoadedMatrices.end(), matrices[i].m, matrices[i].m + 16);
    Record(ERenderDeviceCall::kSetMatrices, matrices, 0, count);
}

void ENgcRenderDevice::SetMatrixIndex(u32 slot, s32 index)
{
    // The signed index is recorded by its bits, so -1 reads back as 0xFFFFFFFF.
    Record(ERenderDeviceCall::kSetMatrixIndex, nullptr, slot, u32(index));
}

void ENgcRenderDevice::EnableStates2(u32 mask, u32)
{
    // Unlike EnableStates, which is only recorded, this pair also maintains a running word: from
    // 0, enabling 0x5 and then disabling 0x1 leaves 0x4. The second argument is ignored.
    mStateWord |= mask;
    Record(ERenderDeviceCall::kEnableStates2, nullptr, 0, mask);
}

void ENgcRenderDevice::DisableStates2(u32 mask, u32)
{
    mStateWord &= ~mask;
    Record(ERenderDeviceCall::kDisableStates2, nullptr, 0, mask);
}

void ENgcRenderDevice::SetDepthState(u8 enable, u8 compare, u8 writeDisable)
{
    // The members hold the latest depth state, while the record packs it into one word: enable 1,
    // compare 3, writeDisable 0 gives 0x010300.
    mDepthEnable = enable;
    mDepthFunction = compare;
    mDepthWriteDisable = writeDisable;
    Record(ERenderDeviceCall::kSetDepthState, nullptr, 0, u32(enable) << 16 | u32(compare) << 8 | writeDisable);
}

void ENgcRenderDevice::DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth)
{
    // The batch has to be stored before the call is recorded: size minus one is then its index,
    // which ties the record to its quads.
    if (AddBatch(mQuadBatches, &EQuadBatch::quads, false, count, rects, colour, depth))
        Record(ERenderDeviceCall::kDrawRectList, nullptr, u32(mQuadBatches.size() - 1), count);
}

void ENgcRenderDevice::DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth)
{
    if (AddBatch(mQuadBatches, &EQuadBatch::transformedQuads, true, count, rects, colour, depth))
        Record(ERenderDeviceCall::kDrawRectListXf, nullptr, u32(mQuadBatches.size() - 1), count);
}

void ENgcRenderDevice::SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor)
{
    // Two bits a term, a lowest; higher bits are cut off. Terms 1, 2, 3, 0 give 1 + 8 + 48 = 0x39.
    const u32 terms = u32(a & 3) | u32(b & 3) << 2 | u32(c & 3) << 4 | u32(d & 3) << 6;
    Record(ERenderDeviceCall::kSetBlendEquation, nullptr, value, terms, fixedFactor);
}

void ENgcRenderDevice::SetStageOption(u32 value, u16 stage) { Record(ERenderDeviceCall::kSetStageOption, nullptr, stage, value); }

void ENgcRenderDevice::DrawVertexStrip(const void* vertices, u32 count)
{
    // An empty strip leaves the previous strip's bytes and the running total untouched.
    if (count == 0)
        return;
    const u8* bytes = static_cast<const u8*>(vertices);
    // Replaces the last strip's bytes, whereas mVerticesDrawn adds up over all strips. With null
    // vertices the copy is empty, but the count is still added and recorded.
    mPrimitiveVertices.assign(bytes, bytes + (vertices ? count * kPrimitiveVertexBytes : 0));
    mVerticesDrawn += count;
    Record(ERenderDeviceCall::kDrawVertexStrip, vertices, 0, count);
}

void ENgcRenderDevice::AccessEfb(s32 x0, s32 y0, s32 x1, s32 y1, f32 value)
{
    // Each corner is packed with x in the high half and y in the low half, the second corner in
    // the stage argument. The mask keeps a negative y from overwriting x: (2, -1) becomes
    // 0x0002FFFF.
    Record(ERenderDeviceCall::kAccessEfb, nullptr, u32(x1) << 16 | (u32(y1) & 0xFFFF), u32(x0) << 16 | (u32(y0) & 0xFFFF),
           value);
}
