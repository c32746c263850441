// A render device double for tests and fuzz targets of drawing code: it records the device calls the code
// makes, in order, so that a test can check what was asked for, and binds the textures of stages 0 and 1 on
// the graphics device (EGraphicsDevice::Current, when one is installed), as the console render device does.
// Operations it does not record go to the base recorder (ERenderDevice), which writes nothing without a list.
//
// It keeps what a test reads back: the calls, the rectangle batches of DrawRectList and DrawRectListXf
// (copied: the caller's records live on its stack), the matrices of the last SetMatrices, the bytes of the
// last DrawVertexStrip, the second render-state word built by EnableStates2 and DisableStates2, and the
// textures bound on its texture slots.
#pragma once

#include <utility>
#include <vector>

#include "base/e_ring.h"
#include "base/e_types.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "math/e_matrix.h"

// One recorded device call.
struct RecordedCall {
    enum Op : u32 {
        kSetTexture,           // object: the texture, stage
        kSetPassState,         // object: the applied pass's record (GetState), stage: its index
        kSetFixedState,        // a pass's alternate apply
        kSetFloatOption,       // stage: the first argument, number: the value
        kCallList,             // object: the list
        kEnableStates,         // value: the mask
        kDisableStates,
        kSetBlendMode,         // value: write mask << 16 | mode << 8 | destination alpha
        kSetMatrixPalette,     // object: the matrices, value: their count
        kSetMatrices,          // object: the matrices, value: their count (copied: GetLoadedMatrices)
        kEnableStates2,        // value: the mask
        kDisableStates2,       // value: the mask
        kSetDepthState,        // value: enable << 16 | compare << 8 | write disable
        kDrawRectList,         // value: the count, stage: the batch's index in GetQuadBatches
        kDrawRectListXf,       // value: the count, stage: the batch's index in GetQuadBatches
        kSetMatrixIndex,       // stage: the slot, value: the index
        kSetBlendEquation,     // value: the packed terms, stage: the 16-bit value, number: the fixed factor
        kSetStageOption,       // value, stage
        kDrawVertexStrip,      // object: the vertices, value: their count (copied: GetPrimitiveVertices)
        kSetAlphaTest,         // value: enable << 16 | compare << 8, number: the reference
        kSetLights,            // object: the block (copied: GetLoadedLights), value: count << 8 | second count
        kSetStates2,           // value: the bits
    };
    Op          op;
    const void* object;
    u32         stage;
    u32         value;
    f32         number = 0.0f;
};

// One recorded rectangle batch.
struct RecordedQuadBatch {
    bool                                transformed;
    std::vector<EQuadRecord>            quads;         // plain batches
    std::vector<ETransformedQuadRecord> transformedQuads;
    f32                                 colour[4];
    f32                                 z;
};

class RecordingRenderDevice : public ERenderDevice {
public:
    static constexpr u32 kSlots = 8;

    void SetTexture(ETexture* texture, u32 stage) override
    {
        Record(RecordedCall::kSetTexture, texture, stage, 0);
        if (stage < kSlots)
            mBound[stage] = texture;
        if (EGraphicsDevice* device = EGraphicsDevice::Current())
            device->SetStageTexture(texture, stage);
    }
    void SetPassState(const EShaderPass* pass, u32 index) override
    {
        Record(RecordedCall::kSetPassState, pass ? &pass->GetState() : nullptr, index, 0);
    }
    void SetFixedState() override { Record(RecordedCall::kSetFixedState, nullptr, 0, 0); }
    void SetFloatOption(u8 a, f32 value) override { Record(RecordedCall::kSetFloatOption, nullptr, a, 0, value); }
    void CallList(ERenderList* list) override { Record(RecordedCall::kCallList, list, 0, 0); }
    void EnableStates(u32 mask) override { Record(RecordedCall::kEnableStates, nullptr, 0, mask); }
    void DisableStates(u32 mask) override { Record(RecordedCall::kDisableStates, nullptr, 0, mask); }
    void SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha) override
    {
        Record(RecordedCall::kSetBlendMode, nullptr, 0, u32(writeMask) << 16 | u32(mode) << 8 | destinationAlpha);
    }
    void SetMatrixPalette(const EMatrix4* matrices, u32 count) override
    {
        Record(RecordedCall::kSetMatrixPalette, matrices, 0, count);
    }
    void SetMatrices(const EMatrix4* matrices, u32 count) override
    {
        mLoadedMatrices.clear();
        if (matrices)
            for (u32 i = 0; i < count; ++i)
                mLoadedMatrices.insert(mLoadedMatrices.end(), matrices[i].m, matrices[i].m + 16);
        Record(RecordedCall::kSetMatrices, matrices, 0, count);
    }
    void SetMatrixIndex(u32 slot, s32 index) override { Record(RecordedCall::kSetMatrixIndex, nullptr, slot, u32(index)); }
    void EnableStates2(u32 mask, u32) override
    {
        mStateWord |= mask;
        Record(RecordedCall::kEnableStates2, nullptr, 0, mask);
    }
    void DisableStates2(u32 mask, u32) override
    {
        mStateWord &= ~mask;
        Record(RecordedCall::kDisableStates2, nullptr, 0, mask);
    }
    void SetDepthState(u8 enable, u8 compare, u8 writeDisable) override
    {
        mDepthEnable = enable;
        mDepthFunction = compare;
        mDepthWriteDisable = writeDisable;
        Record(RecordedCall::kSetDepthState, nullptr, 0, u32(enable) << 16 | u32(compare) << 8 | writeDisable);
    }
    void DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth) override
    {
        if (AddBatch(&RecordedQuadBatch::quads, false, count, rects, colour, depth))
            Record(RecordedCall::kDrawRectList, nullptr, u32(mQuadBatches.size() - 1), count);
    }
    void DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth) override
    {
        if (AddBatch(&RecordedQuadBatch::transformedQuads, true, count, rects, colour, depth))
            Record(RecordedCall::kDrawRectListXf, nullptr, u32(mQuadBatches.size() - 1), count);
    }
    void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor) override
    {
        const u32 terms = u32(a & 3) | u32(b & 3) << 2 | u32(c & 3) << 4 | u32(d & 3) << 6;
        Record(RecordedCall::kSetBlendEquation, nullptr, value, terms, fixedFactor);
    }
    void SetStageOption(u32 value, u16 stage) override { Record(RecordedCall::kSetStageOption, nullptr, stage, value); }
    void SetAlphaTest(u8 enable, u8 compare, u32 word, f32 reference) override
    {
        Record(RecordedCall::kSetAlphaTest, nullptr, 0, u32(enable) << 16 | u32(compare) << 8, reference);
        ERenderDevice::SetAlphaTest(enable, compare, word, reference);
    }
    void SetLights(const ELightBlock* lights) override
    {
        mLoadedLights = lights ? *lights : ELightBlock{};
        Record(RecordedCall::kSetLights, lights, 0,
               lights ? u32(lights->count) << 8 | u32(lights->secondCount) : 0);
        ERenderDevice::SetLights(lights);
    }
    void SetStates2(u32 bits, u32 value) override
    {
        Record(RecordedCall::kSetStates2, nullptr, 0, bits);
        ERenderDevice::SetStates2(bits, value);
    }
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        if (count == 0)
            return;
        const u8* bytes = static_cast<const u8*>(vertices);
        mPrimitiveVertices.assign(bytes, bytes + (vertices ? count * kPrimitiveVertexBytes : 0));
        mVerticesDrawn += count;
        Record(RecordedCall::kDrawVertexStrip, vertices, 0, count);
    }

    ETexture* GetBoundTexture(u32 slot) const { return slot < kSlots ? mBound[slot] : nullptr; }   // null past the slots
    u32       GetStateWord() const { return mStateWord; }
    u32       GetVerticesDrawn() const { return mVerticesDrawn; }
    const std::vector<u8>&          GetPrimitiveVertices() const { return mPrimitiveVertices; }
    const ERing<RecordedQuadBatch>& GetQuadBatches() const { return mQuadBatches; }
    const std::vector<f32>&         GetLoadedMatrices() const { return mLoadedMatrices; }
    const ELightBlock&              GetLoadedLights() const { return mLoadedLights; }
    const ERing<RecordedCall>&      GetCalls() const { return mCalls; }
    void                            ClearCalls() { mCalls.clear(); }

private:
    void Record(RecordedCall::Op op, const void* object, u32 stage, u32 value, f32 number = 0.0f)
    {
        mCalls.push_back({op, object, stage, value, number});
    }

    // Copies a batch of either record kind; false for an empty batch, which draws nothing.
    template <typename Record>
    bool AddBatch(std::vector<Record> RecordedQuadBatch::*records, bool transformed, u32 count, const void* source,
                  const f32* colour, f32 z)
    {
        if (count == 0 || !source)
            return false;
        RecordedQuadBatch batch{transformed, {}, {}, {}, z};
        for (u32 i = 0; i < 4; ++i)
            batch.colour[i] = colour ? colour[i] : 1.0f;
        const Record* first = static_cast<const Record*>(source);
        (batch.*records).assign(first, first + count);
        mQuadBatches.push_back(std::move(batch));
        return true;
    }

    ETexture*                mBound[kSlots] = {};
    ERing<RecordedCall>      mCalls;
    std::vector<f32>         mLoadedMatrices;
    ELightBlock              mLoadedLights{};
    ERing<RecordedQuadBatch> mQuadBatches;
    std::vector<u8>          mPrimitiveVertices;
    u32                      mVerticesDrawn = 0;
    u32                      mStateWord = 0;
};
