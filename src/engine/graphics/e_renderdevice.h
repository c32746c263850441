// The render device as resources and passes use it: binding textures on stages and setting a pass's state;
// as models draw with it: per-group values and display lists, render flags, the three-value mode
// command and the matrix palettes; and as text draws with it: batches of textured quads, bits of the
// render-state word and the depth mode.
//
// Quads come as records of plain floats (EQuadRecord, ETransformedQuadRecord), drawn with the texture
// state in force, in one colour at one z. The device keeps the three depth-mode bytes it was last given,
// which a caller that applies a pass may read first and set back afterwards.
//
// The console device (EGXDevice) also answers which texture is bound on its texture slots 0 and 1, which
// the texture resource asks before letting a purge delete a texture; it is reached through gGXDevice, null
// before the device exists.
//
// This is the host stand-in, kept until the graphics work replaces it: it binds nothing on a graphics
// processor and records every call in order, so that tests can check what drawing code asked for.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

class ETexture;
struct EMaterialState;
struct EMatrix4;

// One recorded device call.
struct ERenderDeviceCall {
    enum Op : u32 {
        kSetStageTexture,      // object: the texture, stage
        kSetPassState,         // object: the record a pass applied
        kSetFixedState,        // a pass's alternate apply
        kSetGroupValue,        // stage: the first argument, number: the value
        kDrawGroup,            // value: the display list
        kEnableFlags,          // value: the render flags
        kDisableFlags,
        kSetModeTriple,        // value: a << 16 | b << 8 | c
        kLoadSkinMatrices,     // object: the bone palette
        kLoadMatrices,         // object: the matrices, value: their count (copied: GetLoadedMatrices)
        kSetStateBits,         // value: the mask
        kClearStateBits,       // value: the mask
        kSetDepthMode,         // value: enable << 16 | function << 8 | update
        kDrawQuads,            // value: the count, stage: the batch's index in GetQuadBatches
        kDrawTransformedQuads, // value: the count, stage: the batch's index in GetQuadBatches
        kSetStateIndex,        // stage: the first value, value: the second
        kSetBlend,             // value: the packed blend word, stage, number: the alpha threshold
        kSetStageByte,         // value, stage
        kDrawPrimitive,        // object: the vertices, value: their count (copied: GetPrimitiveVertices)
    };
    Op          op;
    const void* object;
    u32         stage;
    u32         value;
    f32         number = 0.0f;
};

// A textured quad: the corners (x0, y0) and (x1, y1) and the texture coordinates at each.
struct EQuadRecord {
    f32 x0, y0, x1, y1;
    f32 u0, v0, u1, v1;
};
static_assert(sizeof(EQuadRecord) == 32, "the device reads quad records as eight packed floats");

// A quad with its 2-D transform: the x and y of the two axis rows and of the translation row.
struct ETransformedQuadRecord {
    EQuadRecord quad;
    f32 m00, m01, m30, pad0;
    f32 m10, m11, m31, pad1;
};
static_assert(sizeof(ETransformedQuadRecord) == 64, "the device reads transformed quads as sixteen floats");

// One recorded quad batch, copied: the caller's records live on its stack.
struct EQuadBatch {
    bool                                transformed;
    std::vector<EQuadRecord>            quads;         // plain batches
    std::vector<ETransformedQuadRecord> transformedQuads;
    f32                                 colour[4];
    f32                                 z;
};

class ERenderDevice {
public:
    ERenderDevice() = default;
    virtual ~ERenderDevice() { ReleaseScratch(); }
    // Binds a texture (null: none) on a device texture stage.
    virtual void SetStageTexture(ETexture* texture, u32 stage, u32 value = 0);
    // The device state a pass sets from its record (the renderer's state calls, recorded as one).
    virtual void SetPassState(const EMaterialState* state);
    // The fixed device state of a pass's alternate apply.
    virtual void SetFixedState();

    virtual void SetGroupValue(u32 index, f32 value);        // the drawing value of the next group
    virtual void DrawGroup(u32 displayList);                  // one group's display list
    virtual void EnableFlags(u32 bits);                       // render flags on
    virtual void DisableFlags(u32 bits);                      // render flags off
    virtual void SetModeTriple(u8 a, u8 b, u8 c);             // (0, 0, 0) is the default
    virtual void LoadSkinMatrices(const EMatrix4* bones);     // the skinned bone palette
    virtual void LoadMatrices(const EMatrix4* matrices, u32 count);   // a plain palette; one: a model matrix

    virtual void SetStateBits(u32 mask, u32 = 0);             // ORs mask into the state word, to be re-sent
    virtual void ClearStateBits(u32 mask, u32 = 0);           // clears mask from it, to be re-sent
    virtual void SetDepthMode(bool enable, u8 function, u8 update, u32 = 0);
    // Count quads in one colour (red, green, blue, alpha) at z; nothing for count 0.
    virtual void DrawQuads(u32 count, const EQuadRecord* records, const f32* colour, f32 z);
    virtual void DrawTransformedQuads(u32 count, const ETransformedQuadRecord* records, const f32* colour, f32 z);

    // Memory from the per-frame scratch allocator (alignment up to 32), valid until the frame's drawing is
    // submitted (ReleaseScratch); null when it is used up.
    virtual void* AllocScratch(u32 size, u32 alignment);
    void          ReleaseScratch();
    // Untextured drawing: the device's state index back to (0, 254), the blend word (four 2-bit modes in
    // bits 0..7, the alpha threshold x 255 in bits 8..15) of a stage, a per-stage byte, and vertices drawn
    // as one primitive (their count is added to the device's statistics).
    virtual void ResetStateIndex();
    virtual void SetBlend(f32 alphaThreshold, u32 packedModes, u32 stage);
    virtual void SetStageByte(u8 value, u32 stage);
    virtual void DrawPrimitive(const void* vertices, u32 count);
    static constexpr u32 kPrimitiveVertexBytes = 80;   // position, normal, texture coordinates, colour

    u32  GetStateWord() const { return mStateWord; }
    bool IsStateDirty() const { return mStateDirty; }
    void MarkStateSent() { mStateDirty = false; }
    // The three depth-mode bytes in force: test enable, compare function, update.
    u8   GetDepthEnable() const { return mDepthEnable; }
    u8   GetDepthFunction() const { return mDepthFunction; }
    u8   GetDepthUpdate() const { return mDepthUpdate; }

    u32  GetVerticesDrawn() const { return mVerticesDrawn; }
    // The bytes of the vertices the last DrawPrimitive drew.
    const std::vector<u8>& GetPrimitiveVertices() const { return mPrimitiveVertices; }
    // Test control: how many scratch bytes a frame may take before AllocScratch answers null.
    void SetScratchLimit(u32 bytes) { mScratchLimit = bytes; }

    // Every batch a draw of quads handed over, in order.
    const ERing<EQuadBatch>& GetQuadBatches() const { return mQuadBatches; }

    // The sixteen floats of each matrix the last LoadMatrices loaded.
    const std::vector<f32>& GetLoadedMatrices() const { return mLoadedMatrices; }

    const ERing<ERenderDeviceCall>& GetCalls() const { return mCalls; }
    void                            ClearCalls() { mCalls.clear(); }

    ERenderDevice(const ERenderDevice&) = delete;
    ERenderDevice& operator=(const ERenderDevice&) = delete;

protected:
    void Record(ERenderDeviceCall::Op op, const void* object, u32 stage, u32 value, f32 number = 0.0f)
    {
        mCalls.push_back({op, object, stage, value, number});
    }

private:
    ERing<ERenderDeviceCall>       mCalls;
    std::vector<f32>               mLoadedMatrices;
    ERing<EQuadBatch>              mQuadBatches;
    std::vector<void*>             mScratch;
    u32                            mScratchUsed = 0;
    u32                            mScratchLimit = 64u << 10;
    u32                            mVerticesDrawn = 0;
    std::vector<u8>                mPrimitiveVertices;
    u32                            mStateWord = 0;
    bool                           mStateDirty = false;
    // Depth testing on, compare function 2 ("less or equal"), updates on: the device's frame default.
    u8                             mDepthEnable = 1;
    u8                             mDepthFunction = 2;
    u8                             mDepthUpdate = 1;
};

// The console device: remembers the textures bound on its texture slots. Constructing one makes it the
// device gGXDevice answers; destroying it clears gGXDevice.
class EGXDevice : public ERenderDevice {
public:
    static constexpr u32 kSlots = 8;

    EGXDevice();
    ~EGXDevice() override;
    void      SetStageTexture(ETexture* texture, u32 stage, u32 value = 0) override;
    ETexture* GetBoundTexture(u32 slot) const;      // null when none or past the slots

private:
    ETexture* mBound[kSlots];
};

extern EGXDevice* gGXDevice;
