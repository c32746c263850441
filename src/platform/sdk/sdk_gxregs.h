// The GX substitute's register model and validator, for tests.
//
// The register model is what the hardware holds after each call: GXInit puts it back to the processor's
// start state (nothing loaded but the identity texture and post-transform matrices), every state call of
// sdk_gxstate.h and sdk_gx.h writes its registers. The validator checks the state a primitive would use at
// every GXBegin and records a finding (a code and a text) for each fault; in strict mode a finding stops the
// program instead.
#pragma once

#include <string>
#include <vector>

#include "sdk_gxefb.h"
#include "sdk_gxstate.h"

struct SubGxTevStageRegs {
    u32    coordinate = GX_TEXCOORD_NULL, map = GX_TEXMAP_NULL, channel = GX_COLOR_NULL;
    u32    colourIn[4] = {15, 15, 15, 10};
    u32    alphaIn[4] = {7, 7, 7, 5};
    u32    colourOp[4] = {0, 0, 0, 0};        // op, bias, scale, output
    GXBool colourClamp = 1;
    u32    alphaOp[4] = {0, 0, 0, 0};
    GXBool alphaClamp = 1;
    u32    swapRaster = 0, swapTexture = 0;
    u32    kColourSel = 0, kAlphaSel = 0;
};

struct SubGxChannelRegs {
    GXBool enable = 0;
    u32    ambientSource = GX_SRC_REG, materialSource = GX_SRC_VTX, lightMask = 0;
    u32    diffuseFn = GX_DF_NONE, attenuationFn = GX_AF_NONE;
};

struct SubGxTexGenRegs {
    u32    function = GX_TG_MTX2x4, source = GX_TG_TEX0, matrix = GX_IDENTITY;
    GXBool normalise = 0;
    u32    postMatrix = GX_PTIDENTITY;
};

struct SubGxRegisterModel {
    u32        vtxDesc[GX_VA_COUNT] = {};
    f32        viewport[6] = {};
    u32        scissor[4] = {};
    u32        cullMode = GX_CULL_BACK;
    u32        blend[4] = {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR};
    GXBool     zEnable = 1;
    u32        zFunction = GX_LEQUAL;
    GXBool     zUpdate = 1;
    GXBool     zBeforeTexture = 1;
    u32        alphaCompare[5] = {GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0};
    GXBool     colourUpdate = 1, alphaUpdate = 1;
    GXBool     dstAlphaEnable = 0;
    u8         dstAlpha = 0;
    // Matrix memory by id (position 0..29, normal by the same ids, texture and post-transform by theirs).
    GXMtx34    posMtx[30] = {};
    GXMtx34    nrmMtx[30] = {};
    GXMtx34    texMtx[61] = {};
    GXMtx34    postMtx[126] = {};
    bool       posLoaded[30] = {}, nrmLoaded[30] = {}, texLoaded[61] = {}, postLoaded[126] = {};
    u32        currentMtx = GX_PNMTX0;
    GXMtx44    projection = {};
    u32        projectionType = GX_PERSPECTIVE;
    u32        tevStageCount = 1;
    SubGxTevStageRegs tev[GX_MAX_TEVSTAGE];
    GXColor    kColour[4] = {};
    GXColor    tevColour[4] = {};
    GXColor    ambient[2] = {}, material[2] = {};
    SubGxChannelRegs channels[4];
    GXLightObj lights[GX_MAX_LIGHT] = {};
    bool       lightLoaded[GX_MAX_LIGHT] = {};
    u32        texGenCount = 1;
    SubGxTexGenRegs texGens[GX_MAX_TEXCOORD];
    bool       mapLoaded[GX_MAX_TEXMAP] = {};
    u32        textureInvalidations = 0;
    // Texture objects and colour tables as loaded, signed colour registers, swap tables, channel count.
    GXTexObj   mapObject[GX_MAX_TEXMAP] = {};
    u32        tlutFormat[GX_MAX_TLUT] = {};
    std::vector<u16> tlut[GX_MAX_TLUT];
    // Each table's entries widened once as it loads (red, green, blue, alpha bytes in memory order), so that a
    // sample reads its colour instead of decoding the entry again.
    std::vector<u32> tlutColours[GX_MAX_TLUT];
    GXColorS10 tevColourS10[4] = {};
    u32        swapTable[4][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    u32        numChans = 0;
    u32        pixModeSyncs = 0;
};

const SubGxRegisterModel& SubGxRegisters();

struct SubGxFinding {
    std::string code;      // "matrix-id", "matrix-unloaded", "tev-count", "tev-map", "tev-coord", "texgen-count",
                           // "light-unloaded"
    std::string text;
};
std::vector<SubGxFinding> SubGxFindings();
void SubGxClearFindings();
void SubGxSetStrict(bool strict);          // a finding stops the program

// ---- The vertex path --------------------------------------------------------------------------------------

// One attribute of a vertex as it reached the processor: direct data (values, as floats) or an index.
struct SubGxAttributeWrite {
    u32 attribute;        // GX_VA_*
    u32 kind;             // GX_DIRECT, GX_INDEX8 or GX_INDEX16
    f32 values[4];
    u32 index;
};

// One primitive: sent between GXBegin and GXEnd or read from a called display list.
struct SubGxPrimitive {
    u32  type;            // GXPrimitive
    u32  format;
    u32  declared;        // the vertex count it was opened with
    bool fromList;
    std::vector<std::vector<SubGxAttributeWrite>> vertices;
};

// The primitives drawn since the last clear (GXInit and each test case clear them too).
std::vector<SubGxPrimitive> SubGxPrimitives();
void                        SubGxClearPrimitives();
// Whether drawn primitives are kept for SubGxPrimitives (on at start and again at each test case). A host
// program turns it off: it never reads them, and a game frame's thousands of primitives, kept frame after
// frame, would grow without bound. Turning it off clears what was kept.
void                        SubGxKeepPrimitives(bool keep);

// Reads a display list under the given descriptors (GX_VA_COUNT entries) and array element counts (null: not
// checked). Every attribute the descriptors name must be indexed, with its index below its array's count; the
// list's address and size are multiples of 32, and it holds only primitive commands (whose vertex format's
// descriptors apply) and zero padding. Answers "" and the primitives, or the finding code of the first fault
// ("dl-align", "dl-command", "dl-truncated", "dl-direct", "vtx-order", "vtx-index-range") with nothing in `out`.
std::string SubGxParseDisplayList(const void* list, u32 bytes, const u32* vtxDesc, const u32* elements,
                                  std::vector<SubGxPrimitive>* out);

// EFB test hooks: the depth of a rectangle; a reading of the two performance counters GXReadGPMetric answers
// (one queued reading a call, the last one stays).
void SubGxFillEfbDepth(u32 left, u32 top, u32 width, u32 height, u32 z);
void SubGxQueueGpMetricCounts(u32 count0, u32 count1);
