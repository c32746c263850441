// Stand-in render device operations for text drawing (replaced by the graphics subsystem): the render-state
// word, the depth mode and quad batches, recorded for tests.
#include "graphics/e_renderdevice.h"

namespace {

// Copies a batch of either record kind into the recorded list; false for an empty batch, which draws nothing.
template <typename Record>
bool AddBatch(std::vector<EQuadBatch>& batches, std::vector<Record> EQuadBatch::*records, bool transformed,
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
