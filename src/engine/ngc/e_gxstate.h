// The GX state shadow: everything the graphics device wants the graphics processor to hold, kept in one
// record and sent just before each primitive.
//
// State operations write the block and raise its dirty bits; EGXStateBlock::Apply compares the block with
// sApplied (what the hardware last received) group by group, field by field, and issues GX calls only for
// what differs. A block whose Dirty is all ones is applied whole. Two small save stacks keep the pixel state
// (depth, alpha compare, the two state bit sets) and the viewport with the scissor for screen-space draws and
// render targets; a push beyond a stack's capacity is refused with a report and its matching pop is skipped.
//
// Matrices are GX matrices (3 x 4, column vectors: row r is output coordinate r, column 3 the translation).
// Application thread only; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "sdk_gxstate.h"

struct EGXTevStage {
    u32 TexCoord, TexMap, Channel;              // GX order arguments; 255 = none
    u32 ColorIn[4];
    u32 ColorOp, ColorBias, ColorScale;
    u8  ColorClamp;
    u32 ColorOut;
    u32 AlphaIn[4];
    u32 AlphaOp, AlphaBias, AlphaScale;
    u8  AlphaClamp;
    u32 AlphaOut;
    u32 RasSwap, TexSwap;                       // swap-table selections

    // The reset stage: no texture, colour 0 with alpha 0, the rasterised colour and alpha passed through.
    static EGXTevStage Reset();
    // Equal in everything but the swap selections.
    bool SameProgram(const EGXTevStage& o) const;
};

struct EGXChannel {
    u8  Enable;
    u32 AmbientSource, MaterialSource, LightMask, DiffuseFn, AttenuationFn;
};

struct EGXTexGen {
    u32 Destination, Function, Source, Matrix;
    u8  Normalise;
    u32 PostMatrix;
    u32 Side;                                   // nonzero: the generator's matrix is the side projection
    bool operator==(const EGXTexGen&) const = default;
};

class EGXStateBlock {
public:
    // Dirty bits.
    static constexpr u32 kVertexDesc = 1u << 0;
    static constexpr u32 kModelMatrices = 1u << 1;
    static constexpr u32 kViewMatrix = 1u << 2;
    static constexpr u32 kTexGenMatrices = 1u << 3;
    static constexpr u32 kPostMatrices = 1u << 4;
    static constexpr u32 kProjection = 1u << 5;
    static constexpr u32 kPixel = 1u << 6;
    static constexpr u32 kTev = 1u << 7;
    static constexpr u32 kLighting = 1u << 8;
    static constexpr u32 kViewport = 1u << 9;
    static constexpr u32 kScissor = 1u << 10;
    static constexpr u32 kChanged = 1u << 31;
    static constexpr u32 kAll = 0xFFFFFFFFu;
    // TevDirty bit 16 and LightDirty bits.
    static constexpr u32 kTevSwaps = 1u << 16;
    static constexpr u32 kChannelBits = 8;      // LightDirty bits 8..11: channels 0..3
    static constexpr u32 kAmbientColor = 1u << 15;
    static constexpr u32 kMaterialColor = 1u << 16;
    // Render-state bits of States and States2.
    static constexpr u32 kStateCullFront = 2, kStateCullBack = 4, kStateLit = 8, kStateNoStrips = 64,
                         kStateProjection0 = 128, kStateProjection1 = 256, kStateShadow = 16384;
    static constexpr u32 kStates2Blend = 64;
    // The matrix ids the device uses.
    static constexpr u32 kSceneMatrix = 12, kScreenMatrix = 15;
    static constexpr u32 kTevStages = 9, kLights = 8, kTexGens = 6, kAttributes = 26;
    static constexpr u32 kPixelStackDepth = 9, kViewportStackDepth = 5;

    u32         CurrentMatrix;
    u32         VertexDesc[kAttributes];
    u8          TevStageCount;
    EGXTevStage TevStages[kTevStages];
    u8          DepthEnable;
    u32         DepthFunc;
    u8          DepthUpdate;
    u32         AlphaComp0;
    u8          AlphaRef0;
    u32         AlphaOp;
    u32         AlphaComp1;
    u8          AlphaRef1;
    u8          DepthBeforeTexture;
    u8          ChannelAmbient[4];
    u8          ChannelMaterial[4];
    EGXChannel  Channels[4];
    GXLightObj  Lights[kLights];
    u32         Skinned;
    u32         Dirty;
    u32         TevDirty;
    u32         LightDirty;
    u32         BlendType, BlendSrc, BlendDst, BlendLogicOp;
    u32         States;
    u32         States2;
    u8          TexGenCount;
    EGXTexGen   TexGens[kTexGens];
    u32         CullMode;
    GXMtx34     ModelMatrices[4];
    GXMtx34     ViewMatrix;
    GXMtx34     ModelViewMatrix;
    GXMtx34     NormalMatrix;
    GXMtx34     TexGenMatrices[2];
    GXMtx34     PostMatrices[2];
    f32         Viewport[6];
    u32         Scissor[4];
    u32         ProjectionKind;

    // The three projections kind 0..2 select (held by the device) and its state-change counter.
    const GXMtx44* mProjections;
    u32*           mChangeCounter;

    // What the hardware last received; zeroed at start, then written only by Apply.
    static EGXStateBlock sApplied;
    // Debug builds: Apply calls whose result the hardware's read-back registers contradicted.
    static u32 sMismatches;

    // The values after the device's reset, for a screen of viWidth x viHeight; Dirty all ones.
    void Reset(u32 viWidth, u32 viHeight);
    void Mark(u32 bits) { Dirty |= bits | kChanged; }
    void MarkTevStage(u32 stage) { Mark(kTev); TevDirty |= 1u << stage; }
    void MarkLight(u32 bits) { Mark(kLighting); LightDirty |= bits; }

    static void Apply(EGXStateBlock& block, u32 skinned);

    // Save stacks; a refused push answers false.
    static bool PushPixelState(EGXStateBlock& block);
    static void PopPixelState(EGXStateBlock& block);
    static bool PushViewport(EGXStateBlock& block);
    static void PopViewport(EGXStateBlock& block);
    static u32  GetPixelDepth();
    static u32  GetViewportDepth();
    static void ResetStacks();

    // GX 3 x 4 helpers: out = a x b (affine); the inverse transpose with a zero translation (false when
    // singular, out untouched); the identity.
    static void Concat(const GXMtx34 a, const GXMtx34 b, GXMtx34 out);
    static bool InverseTranspose(const GXMtx34 m, GXMtx34 out);
    static void Identity(GXMtx34 m);
};
