// The console render device as the host stand-in: it records the device calls drawing code makes, in order,
// so that tests can check what was asked for, and binds the textures of stages 0 and 1 on the graphics
// device (EGraphicsDevice::Current, when one is installed), as the console render device does. The graphics
// work replaces it with the console render device, which executes state operations at once.
//
// It keeps what a test reads back: the calls, the rectangle batches of DrawRectList and DrawRectListXf
// (copied: the caller's records live on its stack), the matrices of the last SetMatrices, the bytes of the
// last DrawVertexStrip, the second render-state word built by EnableStates2 and DisableStates2, and the
// textures bound on its texture slots.
#pragma once

#include <vector>

#include "base/e_ring.h"
#include "base/e_types.h"
#include "graphics/e_renderdevice.h"

// One recorded device call.
struct ERenderDeviceCall {
    enum Op : u32 {
        kSetTexture,           // object: the texture, stage
        kSetPassState,         // object: the record a pass applied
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
        kAccessEfb,            // value: x0 << 16 | y0, stage: x1 << 16 | y1, number: the value
    };
    Op          op;
    const void* object;
    u32         stage;
    u32         value;
    f32         number = 0.0f;
};

// One recorded rectangle batch.
struct EQuadBatch {
    bool                                transformed;
    std::vector<EQuadRecord>            quads;         // plain batches
    std::vector<ETransformedQuadRecord> transformedQuads;
    f32                                 colour[4];
    f32                                 z;
};

class ENgcRenderDevice : public ERenderDevice {
public:
    static constexpr u32 kSlots = 8;

    ENgcRenderDevice();
    ~ENgcRenderDevice() override;

    void SetTexture(ETexture* texture, u32 stage) override;
    void SetPassState(const EMaterialState* state) override;
    void SetFixedState() override;
    void SetFloatOption(u8 a, f32 value) override;
    void CallList(ERenderList* list) override;
    void EnableStates(u32 mask) override;
    void DisableStates(u32 mask) override;
    void SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha) override;
    void SetMatrixPalette(const EMatrix4* matrices, u32 count) override;
    void SetMatrices(const EMatrix4* matrices, u32 count) override;
    void SetMatrixIndex(u32 slot, s32 index) override;
    void EnableStates2(u32 mask, u32 value) override;
    void DisableStates2(u32 mask, u32 value) override;
    void SetDepthState(u8 enable, u8 compare, u8 writeDisable) override;
    void DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth) override;
    void DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth) override;
    void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor) override;
    void SetStageOption(u32 value, u16 stage) override;
    void DrawVertexStrip(const void* vertices, u32 count) override;

    // Reads or writes the embedded frame buffer between two points (the renderer's queued probes).
    void AccessEfb(s32 x0, s32 y0, s32 x1, s32 y1, f32 value);

    ETexture* GetBoundTexture(u32 slot) const;      // null when none or past the slots

    u32  GetStateWord() const { return mStateWord; }
    u32  GetVerticesDrawn() const { return mVerticesDrawn; }
    const std::vector<u8>&                GetPrimitiveVertices() const { return mPrimitiveVertices; }
    const ERing<EQuadBatch>&              GetQuadBatches() const { return mQuadBatches; }
    const std::vector<f32>&               GetLoadedMatrices() const { return mLoadedMatrices; }
    const ERing<ERenderDeviceCall>&       GetCalls() const { return mCalls; }
    void                                  ClearCalls() { mCalls.clear(); }

private:
    void Record(ERenderDeviceCall::Op op, const void* object, u32 stage, u32 value, f32 number = 0.0f)
    {
        mCalls.push_back({op, object, stage, value, number});
    }

    ETexture*                      mBound[kSlots];
    ERing<ERenderDeviceCall>       mCalls;
    std::vector<f32>               mLoadedMatrices;
    ERing<EQuadBatch>              mQuadBatches;
    std::vector<u8>                mPrimitiveVertices;
    u32                            mVerticesDrawn = 0;
    u32                            mStateWord = 0;
};
