// Stand-in render device operations for text and debug drawing (replaced by the graphics subsystem): the
// render-state word, the depth mode, quad batches, scratch memory and untextured primitives, recorded for
// tests.
#include "graphics/e_renderdevice.h"

#include <cstring>
#include <new>

namespace {

// Copies a batch of either record kind into the recorded list; false for an empty batch, which draws nothing.
template <typename Record>
bool AddBatch(ERing<EQuadBatch>& batches, std::vector<Record> EQuadBatch::*records, bool transformed,
              u32 count, const Record* source, const f32* colour, f32 z)
{
    if (count == 0 || !source)
        return false;
    EQuadBatch batch{transformed, {}, {}, {}, z};
    for (u32 i = 0; i < 4; ++i)
        batch.colour[i] = colour ? colour[i] : 1.0f;
    (batch.*records).assign(source, source + count);
    batches.push_back(std::move(batch));
    return true;
}

} // namespace

void ERenderDevice::SetStateBits(u32 mask, u32)
{
    mStateWord |= mask;
    mStateDirty = true;
    Record(ERenderDeviceCall::kSetStateBits, nullptr, 0, mask);
}

void ERenderDevice::ClearStateBits(u32 mask, u32)
{
    mStateWord &= ~mask;
    mStateDirty = true;
    Record(ERenderDeviceCall::kClearStateBits, nullptr, 0, mask);
}

void ERenderDevice::SetDepthMode(bool enable, u8 function, u8 update, u32)
{
    mDepthEnable = enable ? 1 : 0;
    mDepthFunction = function;
    mDepthUpdate = update;
    Record(ERenderDeviceCall::kSetDepthMode, nullptr, 0,
           u32(mDepthEnable) << 16 | u32(function) << 8 | u32(update));
}

void ERenderDevice::DrawQuads(u32 count, const EQuadRecord* records, const f32* colour, f32 z)
{
    if (AddBatch(mQuadBatches, &EQuadBatch::quads, false, count, records, colour, z))
        Record(ERenderDeviceCall::kDrawQuads, nullptr, u32(mQuadBatches.size() - 1), count);
}

void ERenderDevice::DrawTransformedQuads(u32 count, const ETransformedQuadRecord* records, const f32* colour, f32 z)
{
    if (AddBatch(mQuadBatches, &EQuadBatch::transformedQuads, true, count, records, colour, z))
        Record(ERenderDeviceCall::kDrawTransformedQuads, nullptr, u32(mQuadBatches.size() - 1), count);
}

void* ERenderDevice::AllocScratch(u32 size, u32 alignment)
{
    // Every block is 32-byte aligned, which serves every alignment the device accepts.
    if (alignment > 32 || size > mScratchLimit - mScratchUsed)
        return nullptr;
    void* block = ::operator new(size ? size : 1, std::align_val_t{32}, std::nothrow);
    if (!block)
        return nullptr;
    mScratch.push_back(block);
    mScratchUsed += size;
    return block;
}

void ERenderDevice::ReleaseScratch()
{
    for (void* block : mScratch)
        ::operator delete(block, std::align_val_t{32});
    mScratch.clear();
    mScratchUsed = 0;
}

void ERenderDevice::ResetStateIndex() { Record(ERenderDeviceCall::kSetStateIndex, nullptr, 0, 254); }

void ERenderDevice::SetBlend(f32 alphaThreshold, u32 packedModes, u32 stage)
{
    Record(ERenderDeviceCall::kSetBlend, nullptr, stage, packedModes, alphaThreshold);
}

void ERenderDevice::SetStageByte(u8 value, u32 stage) { Record(ERenderDeviceCall::kSetStageByte, nullptr, stage, value); }

void ERenderDevice::DrawPrimitive(const void* vertices, u32 count)
{
    const u8* bytes = static_cast<const u8*>(vertices);
    mPrimitiveVertices.assign(bytes, bytes + (vertices ? count * kPrimitiveVertexBytes : 0));
    mVerticesDrawn += count;
    Record(ERenderDeviceCall::kDrawPrimitive, vertices, 0, count);
}
