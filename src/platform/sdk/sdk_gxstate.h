// Graphics processor (GX) state: vertex descriptors, blending and depth location, matrices, the texture
// environment (TEV), colour channels and light objects, texture-coordinate generation, constant colours and
// destination alpha. Every call is traced and lands in the substitute's register model (what the hardware
// holds), which the tests read and the validator checks before each primitive.
//
// Matrices are GX matrices: they take column vectors (row r of a 3 x 4 matrix is the r-th output
// coordinate, its fourth column the translation); callers transpose the engine's row-vector matrices.
#pragma once

#include "sdk_gx.h"

typedef f32 GXMtx34[3][4];
typedef f32 GXMtx44[4][4];

// Vertex attributes and how they are sent.
constexpr u32 GX_VA_PNMTXIDX = 0;
constexpr u32 GX_VA_POS = 9;
constexpr u32 GX_VA_NRM = 10;
constexpr u32 GX_VA_CLR0 = 11;
constexpr u32 GX_VA_TEX0 = 13;         // texture coordinates 0..7 are 13..20
constexpr u32 GX_VA_COUNT = 26;
constexpr u32 GX_NONE = 0, GX_DIRECT = 1, GX_INDEX8 = 2, GX_INDEX16 = 3;

// Blending.
constexpr u32 GX_BM_NONE = 0, GX_BM_BLEND = 1;
constexpr u32 GX_BL_ZERO = 0, GX_BL_ONE = 1, GX_BL_SRCALPHA = 4, GX_BL_INVSRCALPHA = 5, GX_BL_DSTALPHA = 6,
              GX_BL_INVDSTALPHA = 7;
constexpr u32 GX_LO_CLEAR = 0;

// Matrix ids: position/normal matrices 0, 3, .. 27; texture matrices 30, 33, .. 57 and the identity 60;
// post-transform matrices 64, 67, .. 124 and the identity 125.
constexpr u32 GX_PNMTX0 = 0;
constexpr u32 GX_PNMTX_LAST = 27;
constexpr u32 GX_TEXMTX0 = 30;
constexpr u32 GX_TEXMTX_LAST = 57;
constexpr u32 GX_IDENTITY = 60;
constexpr u32 GX_PTTEXMTX0 = 64;
constexpr u32 GX_PTTEXMTX_LAST = 124;
constexpr u32 GX_PTIDENTITY = 125;
constexpr u32 GX_MTX3x4 = 0, GX_MTX2x4 = 1;
constexpr u32 GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1;

// Texture environment.
constexpr u32 GX_MAX_TEVSTAGE = 16;
constexpr u32 GX_TEXCOORD_NULL = 255, GX_TEXMAP_NULL = 255, GX_COLOR_NULL = 255;
constexpr u32 GX_TEXCOORD0 = 0, GX_TEXCOORD1 = 1, GX_TEXMAP0 = 0, GX_TEXMAP1 = 1;
constexpr u32 GX_COLOR0A0 = 4;
constexpr u32 GX_TEV_ADD = 0, GX_TEV_SUB = 1, GX_TB_ZERO = 0, GX_CS_SCALE_1 = 0, GX_CS_SCALE_2 = 1,
              GX_CS_SCALE_4 = 2;
// Colour inputs of a stage (previous, registers 0..2 colour and alpha, texture, rasterised, one, half, konst,
// zero) and the alpha input zero.
constexpr u32 GX_CC_CPREV = 0, GX_CC_C0 = 2, GX_CC_C1 = 4, GX_CC_C2 = 6, GX_CC_TEXC = 8, GX_CC_RASC = 10,
              GX_CC_ONE = 12, GX_CC_HALF = 13, GX_CC_KONST = 14, GX_CC_ZERO = 15;
constexpr u32 GX_CA_ZERO = 7;
constexpr u32 GX_TEVPREV = 0, GX_TEVREG0 = 1, GX_TEVREG1 = 2, GX_TEVREG2 = 3;
constexpr u32 GX_KCOLOR0 = 0, GX_KCOLOR1 = 1, GX_KCOLOR2 = 2, GX_KCOLOR3 = 3;
constexpr u32 GX_MAX_TEXMAP = 8;
constexpr u32 GX_TEV_KCSEL_K0 = 12, GX_TEV_KCSEL_K1 = 13, GX_TEV_KCSEL_K2 = 14, GX_TEV_KCSEL_K3 = 15,
              GX_TEV_KCSEL_K1_A = 29;
constexpr u32 GX_TEV_KASEL_K0_A = 28, GX_TEV_KASEL_K1_A = 29, GX_TEV_KASEL_K3_A = 31;

// Channels and lights.
constexpr u32 GX_SRC_REG = 0, GX_SRC_VTX = 1;
constexpr u32 GX_DF_NONE = 0, GX_DF_SIGN = 1, GX_DF_CLAMP = 2;
constexpr u32 GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2;
constexpr u32 GX_SP_OFF = 0;
constexpr u32 GX_DA_OFF = 0, GX_DA_GENTLE = 1;
constexpr u32 GX_MAX_LIGHT = 8;

// Texture-coordinate generation.
constexpr u32 GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1;
constexpr u32 GX_TG_POS = 0, GX_TG_NRM = 1, GX_TG_TEX0 = 4;   // coordinate set i is 4 + i
constexpr u32 GX_MAX_TEXCOORD = 8;

// A light object: colour, angular and distance attenuation, position and direction (64 bytes).
struct GXLightObj {
    u32     reserved[3];
    GXColor colour;
    f32     a[3];
    f32     k[3];
    f32     pos[3];
    f32     dir[3];
};
static_assert(sizeof(GXLightObj) == 64, "a light object is 64 bytes");

void GXClearVtxDesc();
void GXSetVtxDesc(u32 attribute, u32 type);
void GXSetBlendMode(u32 type, u32 sourceFactor, u32 destinationFactor, u32 logicOp);
void GXSetZCompLoc(GXBool beforeTexture);
void GXLoadPosMtxImm(const GXMtx34 m, u32 id);
void GXLoadNrmMtxImm(const GXMtx34 m, u32 id);
void GXLoadTexMtxImm(const GXMtx34 m, u32 id, u32 type);
void GXSetCurrentMtx(u32 id);
void GXSetProjection(const GXMtx44 m, u32 type);

void GXSetNumTevStages(u8 count);
void GXSetTevSwapMode(u32 stage, u32 rasterSelection, u32 textureSelection);
void GXSetTevOrder(u32 stage, u32 coordinate, u32 map, u32 channel);
void GXSetTevColorIn(u32 stage, u32 a, u32 b, u32 c, u32 d);
void GXSetTevAlphaIn(u32 stage, u32 a, u32 b, u32 c, u32 d);
void GXSetTevColorOp(u32 stage, u32 op, u32 bias, u32 scale, GXBool clamp, u32 output);
void GXSetTevAlphaOp(u32 stage, u32 op, u32 bias, u32 scale, GXBool clamp, u32 output);
void GXSetTevKColor(u32 id, GXColor colour);
void GXSetTevKColorSel(u32 stage, u32 selection);
void GXSetTevKAlphaSel(u32 stage, u32 selection);
void GXSetTevColor(u32 reg, GXColor colour);

void GXSetChanAmbColor(u32 channel, GXColor colour);
void GXSetChanMatColor(u32 channel, GXColor colour);
void GXSetChanCtrl(u32 channel, GXBool enable, u32 ambientSource, u32 materialSource, u32 lightMask,
                   u32 diffuseFn, u32 attenuationFn);
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* light, f32 x, f32 y, f32 z);
void GXInitLightColor(GXLightObj* light, GXColor colour);
void GXInitLightAttnA(GXLightObj* light, f32 a0, f32 a1, f32 a2);
void GXInitLightAttnK(GXLightObj* light, f32 k0, f32 k1, f32 k2);
void GXInitLightSpot(GXLightObj* light, f32 cutoff, u32 spotFn);
// Distance attenuation from a reference distance and the brightness there (0 < brightness < 1).
void GXInitLightDistAttn(GXLightObj* light, f32 referenceDistance, f32 referenceBrightness, u32 distFn);
void GXLoadLightObjImm(const GXLightObj* light, u32 lightId);   // id: 1 << index

void GXSetNumTexGens(u8 count);
void GXSetTexCoordGen2(u32 destination, u32 function, u32 source, u32 matrix, GXBool normalise, u32 postMatrix);

void GXSetDstAlpha(GXBool enable, u8 alpha);
void GXInvalidateTexAll();
// Loads a texture object (sdk_gxefb.h) into a texture map; the register model keeps a copy of it.
struct GXTexObj;
void GXLoadTexObj(const GXTexObj* textureObject, u32 map);

// What the hardware holds, for the few registers the SDK reads back.
void GXGetViewportv(f32 viewport[6]);
void GXGetScissor(u32* left, u32* top, u32* width, u32* height);
void GXGetCullMode(GXCullMode* mode);
void GXGetProjectionv(f32 projection[7]);   // type, then the six values that describe it
