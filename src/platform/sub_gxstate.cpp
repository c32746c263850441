// GX state calls: the register model they write and the validator that checks it before each primitive.
//
// Every call is traced with its arguments (through the GX trace) and then writes the registers it sets.
// GXInit puts the model back to the processor's start state: defaults in every register, nothing loaded
// but the identity texture matrix (60) and post-transform matrix (125).
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_internal.h"
#include "sub_rastertev.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// The register model, the validator's findings and its mode sit together so that one lock,
// ModelLock(), covers them. SubGxResetRegisters replaces regs and empties findings but leaves
// strict as it was set.
struct Model {
    SubGxRegisterModel        regs;
    std::vector<SubGxFinding> findings;
    bool                      strict = false;
};

SubQuickMutex& ModelLock()
{
    // Created on the first call and kept behind a plain pointer, so no destructor runs at exit and
    // a late GX call can still take the lock.
    static SubQuickMutex* m = SubHostNew<SubQuickMutex>();
    return *m;
}

// Hands out the one model without locking. Code that changes it or reads several fields together
// takes ModelLock() first.
Model& M()
{
    static Model* model = SubHostNew<Model>();
    return *model;
}

// Zero bytes are 0.0f, so after the clear only the diagonal needs writing; the fourth column, the
// translation, stays zero.
void SetIdentity(GXMtx34 m)
{
    std::memset(m, 0, sizeof(GXMtx34));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// A 3 x 4 matrix fills three rows of matrix memory, so ids go up in threes: 3 and 6 name matrices,
// 4 does not. The test also guards the arrays indexed by id, so it must come before any such
// access.
bool IsPosId(u32 id) { return id <= GX_PNMTX_LAST && id % 3 == 0; }
bool IsTexId(u32 id) { return id == GX_IDENTITY || (id >= GX_TEXMTX0 && id <= GX_TEXMTX_LAST && id % 3 == 0); }
// The step of three is counted from GX_PTTEXMTX0 here, not from 0 as in the two tests above, and
// the identity is accepted by its own id.
bool IsPostId(u32 id)
{
    return id == GX_PTIDENTITY || (id >= GX_PTTEXMTX0 && id <= GX_PTTEXMTX_LAST && (id - GX_PTTEXMTX0) % 3 == 0);
}

// Records a finding (the caller holds the model lock).
void AddFinding(Model& m, const char* code, const std::string& text)
{
    // In strict mode a finding goes straight to OSFatal; the list below gets it only if that call
    // returns.
    if (m.strict)
        OSFatal("GX validator: %s: %s", code, text.c_str());
    m.findings.push_back({code, text});
}

} // namespace

// Runs write with the model lock held, so its stores appear as one step to whoever takes the lock,
// such as SubGxValidateDraw. The context pointer carries the caller's data, since a plain function
// pointer cannot capture any.
void SubGxWriteRegisterModel(void (*write)(SubGxRegisterModel&, const void*), const void* context)
{
    SubHostLock g(ModelLock());
    write(M().regs, context);
}

void SubGxResetRegisters()
{
    SubGxResetVertexPath();
    SubHostLock g(ModelLock());
    SubGxRegisterModel& r = M().regs;
    // Clears the loaded flags together with the values, so the two identity matrices have to be
    // set after this assignment, not before it.
    r = SubGxRegisterModel{};
    SetIdentity(r.texMtx[GX_IDENTITY]);
    r.texLoaded[GX_IDENTITY] = true;
    SetIdentity(r.postMtx[GX_PTIDENTITY]);
    r.postLoaded[GX_PTIDENTITY] = true;
    M().findings.clear();
}

// For callers that do not hold the model lock. Code already under it, like the validator, calls
// AddFinding directly.
void SubGxFind(const char* code, const std::string& text)
{
    SubHostLock g(ModelLock());
    AddFinding(M(), code, text);
}

// What a primitive uses: the current matrix, the TEV stages with their maps and coordinates, the generators
// with their matrices, and the lights the enabled channels name.
void SubGxValidateDraw()
{
    // Held through the whole check, so that the registers cannot change between a range test and
    // the access it guards. That is also why findings go through AddFinding here and not through
    // SubGxFind, which takes this lock itself.
    SubHostLock g(ModelLock());
    Model&                    m = M();
    const SubGxRegisterModel& r = m.regs;
    // The setters store most values unchecked, and they are judged here, when a primitive uses
    // them. The id test comes first because it bounds the index into posLoaded: id 4 gives
    // "matrix-id", while id 3 with nothing loaded gives "matrix-unloaded".
    if (!IsPosId(r.currentMtx))
        AddFinding(m, "matrix-id", "current matrix " + std::to_string(r.currentMtx) + " is no position matrix");
    else if (!r.posLoaded[r.currentMtx])
        AddFinding(m, "matrix-unloaded", "current matrix " + std::to_string(r.currentMtx) + " not loaded");
    // A count out of range is reported once and the stages are skipped, since the loop would
    // otherwise index past the stage registers.
    if (r.tevStageCount < 1 || r.tevStageCount > GX_MAX_TEVSTAGE) {
        AddFinding(m, "tev-count", "TEV stage count " + std::to_string(r.tevStageCount));
    } else {
        for (u32 s = 0; s < r.tevStageCount; ++s) {
            const SubGxTevStageRegs& t = r.tev[s];
            // GX_TEXMAP_NULL means the stage samples nothing. For other values the range test must
            // stay ahead of the mapLoaded lookup, because GXSetTevOrder stores any number it is
            // given.
            if (t.map != GX_TEXMAP_NULL && (t.map >= GX_MAX_TEXMAP || !r.mapLoaded[t.map]))
                AddFinding(m, "tev-map", "stage " + std::to_string(s) + " reads map " + std::to_string(t.map));
            // A stage may read only coordinates that a live generator makes: with two generators,
            // 0 and 1 pass and 2 is reported.
            if (t.coordinate != GX_TEXCOORD_NULL && t.coordinate >= r.texGenCount)
                AddFinding(m, "tev-coord", "stage " + std::to_string(s) + " reads coordinate " +
                                         std::to_string(t.coordinate) + " of " + std::to_string(r.texGenCount));
        }
    }
    // There is no lower limit, as there is for the stages: a draw with no generators is valid and
    // the loop below does nothing.
    if (r.texGenCount > GX_MAX_TEXCOORD) {
        AddFinding(m, "texgen-count", std::to_string(r.texGenCount) + " generators");
    } else {
        for (u32 i = 0; i < r.texGenCount; ++i) {
            const SubGxTexGenRegs& t = r.texGens[i];
            // A generator may take its matrix from texture or from position memory. The kind of id
            // then decides which loaded flags are looked up, so an id of neither kind must be
            // caught first.
            if (!IsTexId(t.matrix) && !IsPosId(t.matrix))
                AddFinding(m, "matrix-id", "generator " + std::to_string(i) + " matrix " + std::to_string(t.matrix));
            else if (IsTexId(t.matrix) ? !r.texLoaded[t.matrix] : !r.posLoaded[t.matrix])
                AddFinding(m, "matrix-unloaded",
                           "generator " + std::to_string(i) + " matrix " + std::to_string(t.matrix));
            // The post-transform matrix is checked even when the first matrix has already failed,
            // so one generator can give two findings. GX_PTIDENTITY is loaded by the reset, so a
            // generator that needs no second transform passes with it.
            if (!IsPostId(t.postMatrix))
                AddFinding(m, "matrix-id", "generator " + std::to_string(i) + " post " + std::to_string(t.postMatrix));
            else if (!r.postLoaded[t.postMatrix])
                AddFinding(m, "matrix-unloaded",
                           "generator " + std::to_string(i) + " post " + std::to_string(t.postMatrix));
        }
    }
    // Entries 0 and 1 are the colour channels and 2 and 3 their alpha channels, as GXSetChanCtrl
    // stores them. The light mask of a disabled channel is ignored.
    for (u32 c = 0; c < 4; ++c) {
        const SubGxChannelRegs& ch = r.channels[c];
        if (!ch.enable)
            continue;
        // Bit l of the mask stands for light l: a mask of 5 names lights 0 and 2, and each one not
        // loaded gives its own finding.
        for (u32 l = 0; l < GX_MAX_LIGHT; ++l)
            if ((ch.lightMask & (1u << l)) && !r.lightLoaded[l])
                AddFinding(m, "light-unloaded", "channel " + std::to_string(c) + " names light " + std::to_string(l));
    }
}

// The reference stays valid across SubGxResetRegisters, which assigns into the same model.
// Pointers into its colour tables do not: GXLoadTlut may resize those vectors.
const SubGxRegisterModel& SubGxRegisters()
{
    return M().regs;
}

// Returns a copy made under the lock, so the caller can walk it while later draws add findings.
std::vector<SubGxFinding> SubGxFindings()
{
    SubHostLock g(ModelLock());
    return M().findings;
}

void SubGxClearFindings()
{
    SubHostLock g(ModelLock());
    M().findings.clear();
}

// Affects findings made from now on; those already in the list stay there.
void SubGxSetStrict(bool strict)
{
    SubHostLock g(ModelLock());
    M().strict = strict;
}

// ---- Vertex descriptors, blending, matrices ----------------------------------------------------------------

void GXClearVtxDesc()
{
    SubGxTracef("GXClearVtxDesc", " ");
    // Zero is GX_NONE, so after this no attribute is part of a vertex until GXSetVtxDesc adds it.
    SubGxWriteRegisters([](SubGxRegisterModel& r) { std::memset(r.vtxDesc, 0, sizeof r.vtxDesc); });
}

void GXSetVtxDesc(u32 attribute, u32 type)
{
    // The trace comes before the range check, here and in the other setters, so a call whose write
    // is then dropped still shows up in it.
    SubGxTracef("GXSetVtxDesc", "%u, %u", attribute, type);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (attribute < GX_VA_COUNT)
            r.vtxDesc[attribute] = type;
    });
}

void GXSetBlendMode(u32 type, u32 sourceFactor, u32 destinationFactor, u32 logicOp)
{
    SubGxTracef("GXSetBlendMode", "%u, %u, %u, %u", type, sourceFactor, destinationFactor, logicOp);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        r.blend[0] = type, r.blend[1] = sourceFactor, r.blend[2] = destinationFactor, r.blend[3] = logicOp;
    });
}

void GXSetZCompLoc(GXBool beforeTexture)
{
    SubGxTracef("GXSetZCompLoc", "%u", u32(beforeTexture));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.zBeforeTexture = beforeTexture; });
}

// The matrix is copied during the call, so the caller may reuse its own at once. A bad id stores
// nothing and reports nothing here; the validator complains when a draw uses that id.
void GXLoadPosMtxImm(const GXMtx34 m, u32 id)
{
    SubGxTracef("GXLoadPosMtxImm", "%u", id);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (IsPosId(id)) {
            std::memcpy(r.posMtx[id], m, sizeof(GXMtx34));
            r.posLoaded[id] = true;
        }
    });
}

// Normal matrices use the same ids as position matrices but their own arrays, so the two loaded
// under one id belong together.
void GXLoadNrmMtxImm(const GXMtx34 m, u32 id)
{
    SubGxTracef("GXLoadNrmMtxImm", "%u", id);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (IsPosId(id)) {
            std::memcpy(r.nrmMtx[id], m, sizeof(GXMtx34));
            r.nrmLoaded[id] = true;
        }
    });
}

// One call serves two matrix memories, and the id decides which: texture ids are tried first, then
// post-transform ids. The type is only traced; three full rows are copied whatever it says, so m
// must hold a whole GXMtx34.
void GXLoadTexMtxImm(const GXMtx34 m, u32 id, u32 type)
{
    SubGxTracef("GXLoadTexMtxImm", "%u, %u", id, type);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (IsTexId(id)) {
            std::memcpy(r.texMtx[id], m, sizeof(GXMtx34));
            r.texLoaded[id] = true;
        } else if (IsPostId(id)) {
            std::memcpy(r.postMtx[id], m, sizeof(GXMtx34));
            r.postLoaded[id] = true;
        }
    });
}

// Stored even when it is no matrix id, so that SubGxValidateDraw can report it at the next
// primitive.
void GXSetCurrentMtx(u32 id)
{
    SubGxTracef("GXSetCurrentMtx", "%u", id);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.currentMtx = id; });
}

// The type is kept beside the matrix because GXGetProjectionv needs it to pick the right column.
void GXSetProjection(const GXMtx44 m, u32 type)
{
    SubGxTracef("GXSetProjection", "%u", type);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        std::memcpy(r.projection, m, sizeof(GXMtx44));
        r.projectionType = type;
    });
}

// ---- Texture environment -----------------------------------------------------------------------------------

void GXSetNumTevStages(u8 count)
{
    SubGxTracef("GXSetNumTevStages", "%u", u32(count));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.tevStageCount = count; });
}

// Writes one stage's registers, or nothing when the stage is out of range. It uses the caller's
// variable named stage and offers the body the stage as t. A body with several assignments needs
// its own parentheses, or the preprocessor takes its commas as argument separators.
#define TEV_STAGE_WRITE(body)                                              \
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {                       \
        if (stage < GX_MAX_TEVSTAGE) {                                     \
            SubGxTevStageRegs& t = r.tev[stage];                           \
            body;                                                          \
        }                                                                  \
    })

void GXSetTevSwapMode(u32 stage, u32 rasterSelection, u32 textureSelection)
{
    SubGxTracef("GXSetTevSwapMode", "%u, %u, %u", stage, rasterSelection, textureSelection);
    TEV_STAGE_WRITE((t.swapRaster = rasterSelection, t.swapTexture = textureSelection));
}

void GXSetTevOrder(u32 stage, u32 coordinate, u32 map, u32 channel)
{
    SubGxTracef("GXSetTevOrder", "%u, %u, %u, %u", stage, coordinate, map, channel);
    TEV_STAGE_WRITE((t.coordinate = coordinate, t.map = map, t.channel = channel));
}

void GXSetTevColorIn(u32 stage, u32 a, u32 b, u32 c, u32 d)
{
    SubGxTracef("GXSetTevColorIn", "%u, %u, %u, %u, %u", stage, a, b, c, d);
    TEV_STAGE_WRITE((t.colourIn[0] = a, t.colourIn[1] = b, t.colourIn[2] = c, t.colourIn[3] = d));
}

void GXSetTevAlphaIn(u32 stage, u32 a, u32 b, u32 c, u32 d)
{
    SubGxTracef("GXSetTevAlphaIn", "%u, %u, %u, %u, %u", stage, a, b, c, d);
    TEV_STAGE_WRITE((t.alphaIn[0] = a, t.alphaIn[1] = b, t.alphaIn[2] = c, t.alphaIn[3] = d));
}

void GXSetTevColorOp(u32 stage, u32 op, u32 bias, u32 scale, GXBool clamp, u32 output)
{
    SubGxTracef("GXSetTevColorOp", "%u, %u, %u, %u, %u, %u", stage, op, bias, scale, u32(clamp), output);
    // The output register goes into slot 3, right after the scale, although clamp stands between
    // them in the arguments; clamp has a field of its own.
    TEV_STAGE_WRITE((t.colourOp[0] = op, t.colourOp[1] = bias, t.colourOp[2] = scale, t.colourOp[3] = output,
                     t.colourClamp = clamp));
}

void GXSetTevAlphaOp(u32 stage, u32 op, u32 bias, u32 scale, GXBool clamp, u32 output)
{
    SubGxTracef("GXSetTevAlphaOp", "%u, %u, %u, %u, %u, %u", stage, op, bias, scale, u32(clamp), output);
    TEV_STAGE_WRITE((t.alphaOp[0] = op, t.alphaOp[1] = bias, t.alphaOp[2] = scale, t.alphaOp[3] = output,
                     t.alphaClamp = clamp));
}

void GXSetTevKColorSel(u32 stage, u32 selection)
{
    SubGxTracef("GXSetTevKColorSel", "%u, %u", stage, selection);
    TEV_STAGE_WRITE(t.kColourSel = selection);
}

void GXSetTevKAlphaSel(u32 stage, u32 selection)
{
    SubGxTracef("GXSetTevKAlphaSel", "%u, %u", stage, selection);
    TEV_STAGE_WRITE(t.kAlphaSel = selection);
}

#undef TEV_STAGE_WRITE

void GXSetTevKColor(u32 id, GXColor colour)
{
    SubGxTracef("GXSetTevKColor", "%u, %02X%02X%02X%02X", id, colour.r, colour.g, colour.b, colour.a);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (id < 4)
            r.kColour[id] = colour;
    });
}

void GXSetTevColor(u32 reg, GXColor colour)
{
    SubGxTracef("GXSetTevColor", "%u, %02X%02X%02X%02X", reg, colour.r, colour.g, colour.b, colour.a);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (reg < 4) {
            // The register is kept in two forms, 8-bit and signed, and this call sets both.
            // GXSetTevColorS10 sets only the signed one, so tevColourS10 has the latest value
            // whichever call came last.
            r.tevColour[reg] = colour;
            r.tevColourS10[reg] = {s16(colour.r), s16(colour.g), s16(colour.b), s16(colour.a)};
        }
    });
}

// ---- Channels and lights -------------------------------------------------------------------------------------

// Channels 0 and 2 (colour 0, alpha 0) share register set 0, 1 and 3 set 1; channel 4 is colour 0 with alpha 0.
void GXSetChanAmbColor(u32 channel, GXColor colour)
{
    SubGxTracef("GXSetChanAmbColor", "%u, %02X%02X%02X%02X", channel, colour.r, colour.g, colour.b, colour.a);
    // The comparison's result, 0 or 1, is the index: channel 5 picks set 1, and a number not
    // listed falls to set 0 instead of past the array.
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.ambient[channel == 1 || channel == 3 || channel == 5] = colour; });
}

void GXSetChanMatColor(u32 channel, GXColor colour)
{
    SubGxTracef("GXSetChanMatColor", "%u, %02X%02X%02X%02X", channel, colour.r, colour.g, colour.b, colour.a);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.material[channel == 1 || channel == 3 || channel == 5] = colour; });
}

void GXSetChanCtrl(u32 channel, GXBool enable, u32 ambientSource, u32 materialSource, u32 lightMask,
                   u32 diffuseFn, u32 attenuationFn)
{
    SubGxTracef("GXSetChanCtrl", "%u, %u, %u, %u, %u, %u, %u", channel, u32(enable), ambientSource, materialSource, lightMask,
         diffuseFn, attenuationFn);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        // Channel 4 and 5 set colour and alpha together.
        const u32 first = channel >= 4 ? channel - 4 : channel;
        const u32 count = channel >= 4 ? 2 : 1;
        // A colour channel and its alpha lie two entries apart, so channel 5 starts at 1 and
        // writes entries 1 and 3, while channel 2 writes entry 2 alone. The bound on the index
        // keeps larger channel numbers inside the four entries.
        for (u32 i = 0; i < count && first + 2 * i < 4; ++i)
            r.channels[first + 2 * i] = {enable, ambientSource, materialSource, lightMask, diffuseFn, attenuationFn};
    });
}

// The GXInitLight calls fill the caller's object and ignore a null one. Nothing reaches the
// registers until GXLoadLightObjImm copies the object.
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z)
{
    if (light)
        light->pos[0] = x, light->pos[1] = y, light->pos[2] = z;
}

void GXInitLightDir(GXLightObj* light, f32 x, f32 y, f32 z)
{
    if (light)
        light->dir[0] = x, light->dir[1] = y, light->dir[2] = z;
}

void GXInitLightColor(GXLightObj* light, GXColor colour)
{
    if (light)
        light->colour = colour;
}

// Sets the same three coefficients that GXInitLightSpot derives, so the later of the two calls
// wins. GXInitLightAttnK and GXInitLightDistAttn share k in the same way.
void GXInitLightAttnA(GXLightObj* light, f32 a0, f32 a1, f32 a2)
{
    if (light)
        light->a[0] = a0, light->a[1] = a1, light->a[2] = a2;
}

void GXInitLightAttnK(GXLightObj* light, f32 k0, f32 k1, f32 k2)
{
    if (light)
        light->k[0] = k0, light->k[1] = k1, light->k[2] = k2;
}

// Derives the angular coefficients a and leaves k alone, so it can be called before or after
// GXInitLightDistAttn.
void GXInitLightSpot(GXLightObj* light, f32 cutoff, u32 spotFn)
{
    if (!light)
        return;
    // Spot off (or a cut-off outside 0..90 degrees): no angular attenuation.
    if (spotFn == GX_SP_OFF || cutoff <= 0.0f || cutoff > 90.0f) {
        // The angular factor is a0 + a1 x + a2 x^2, with x the cosine of the angle off the light's
        // axis; 1, 0, 0 makes it 1 at every angle.
        light->a[0] = 1.0f, light->a[1] = 0.0f, light->a[2] = 0.0f;
        return;
    }
    const f32 c = std::cos(cutoff * 3.14159265f / 180.0f);
    // The factor becomes 1000 (x - c), which is zero at the cut-off angle. For 60 degrees c is 0.5
    // and a0 is -500: a cosine of 0.501 already gives 1, and anything below 0.5 is negative.
    light->a[0] = -1000.0f * c, light->a[1] = 1000.0f, light->a[2] = 0.0f;   // a sharp cut-off
}

void GXInitLightDistAttn(GXLightObj* light, f32 referenceDistance, f32 referenceBrightness, u32 distFn)
{
    if (!light)
        return;
    // Brightness must lie strictly between 0 and 1: it is a divisor below, and at 1 or more the
    // light would not fade with distance. Other values turn the attenuation off.
    if (referenceDistance < 0.0f || referenceBrightness <= 0.0f || referenceBrightness >= 1.0f)
        distFn = GX_DA_OFF;
    const f32 d = referenceDistance, b = referenceBrightness;
    // With d = 100 and b = 0.5, k1 is 0.5 / 50 = 0.01, so at distance 100 the light has 1 / (1 +
    // 1) = 0.5. The quadratic form below reaches the same point with k2 = 0.5 / 5000 = 0.0001.
    if (distFn == GX_DA_GENTLE)   // 1 / (1 + k1 d): brightness b at the reference distance
        light->k[0] = 1.0f, light->k[1] = (1.0f - b) / (b * d), light->k[2] = 0.0f;
    else if (distFn != GX_DA_OFF) // 1 / (1 + k2 d^2)
        light->k[0] = 1.0f, light->k[1] = 0.0f, light->k[2] = (1.0f - b) / (b * d * d);
    else
        light->k[0] = 1.0f, light->k[1] = 0.0f, light->k[2] = 0.0f;
}

void GXLoadLightObjImm(const GXLightObj* light, u32 lightId)
{
    SubGxTracef("GXLoadLightObjImm", "%u", lightId);
    if (!light)
        return;
    // The id is a single bit, not an index: 4 loads light 2. Zero or several bits together match
    // no light and store nothing.
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        for (u32 i = 0; i < GX_MAX_LIGHT; ++i)
            if (lightId == (1u << i)) {
                // A copy, so later changes to the caller's object have no effect until it is
                // loaded again.
                r.lights[i] = *light;
                r.lightLoaded[i] = true;
            }
    });
}

// ---- Texture-coordinate generation, destination alpha, textures --------------------------------------------------

void GXSetNumTexGens(u8 count)
{
    SubGxTracef("GXSetNumTexGens", "%u", u32(count));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.texGenCount = count; });
}

void GXSetTexCoordGen2(u32 destination, u32 function, u32 source, u32 matrix, GXBool normalise, u32 postMatrix)
{
    SubGxTracef("GXSetTexCoordGen2", "%u, %u, %u, %u, %u, %u", destination, function, source, matrix, u32(normalise),
         postMatrix);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        // Entries at or above the count from GXSetNumTexGens may be set too; the validator looks
        // at them only once the count includes them.
        if (destination < GX_MAX_TEXCOORD)
            r.texGens[destination] = {function, source, matrix, normalise, postMatrix};
    });
}

void GXSetDstAlpha(GXBool enable, u8 alpha)
{
    SubGxTracef("GXSetDstAlpha", "%u, %u", u32(enable), u32(alpha));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.dstAlphaEnable = enable, r.dstAlpha = alpha; });
}

namespace {

// The bytes a texture object's image covers, for the pending copies into it (see SubGxResolveCopies): its
// buffer when known, else its level 0.
size_t TextureBytes(const GXTexObj& o)
{
    return o.bytes ? o.bytes : GXGetTexBufferSize(o.width, o.height, o.format, GX_FALSE, 0);
}

} // namespace

void GXInvalidateTexAll()
{
    SubGxTracef("GXInvalidateTexAll", " ");
    // From here draws read the loaded maps' memory afresh: texture copies pending into it convert now.
    GXTexObj loaded[GX_MAX_TEXMAP] = {};
    // The write only copies the loaded objects out; the conversions follow after it, so pixel work
    // does not run inside the register write. Maps not loaded keep a null image and are skipped
    // below.
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        ++r.textureInvalidations;
        for (u32 m = 0; m < GX_MAX_TEXMAP; ++m)
            if (r.mapLoaded[m])
                loaded[m] = r.mapObject[m];
    });
    for (const GXTexObj& o : loaded)
        if (o.image)
            SubGxResolveCopies(o.image, TextureBytes(o));
}

void GXLoadTexObj(const GXTexObj* obj, u32 map)
{
    SubGxTracef("GXLoadTexObj", "%u", map);
    // The map is sampled from this memory: a texture copy pending into it converts first.
    if (obj && obj->image)
        SubGxResolveCopies(obj->image, TextureBytes(*obj));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (map < GX_MAX_TEXMAP) {
            r.mapLoaded[map] = true;
            // The object is copied but its texels are not: the map still refers to the memory at
            // image, which is why copies into that memory had to be resolved before this write.
            r.mapObject[map] = obj ? *obj : GXTexObj{};
        }
    });
}

// ---- Texture and colour-table objects, signed colour registers, swap tables, channel count ---------------------

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                  GXBool mipmap, u32 bytes)
{
    // GX_MAX_TLUT is one past the last table slot, so it stands for no colour table.
    GXInitTexObjCI(obj, image, width, height, format, wrapS, wrapT, mipmap, GX_MAX_TLUT, bytes);
}

// The object is put back to its defaults before these fields are set, so filter and LOD settings
// made earlier are lost: GXInitTexObjLOD has to come after this call.
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                    GXBool mipmap, u32 tlut, u32 bytes)
{
    if (!obj)
        return;
    *obj = GXTexObj{};
    obj->image = image, obj->width = width, obj->height = height, obj->format = format;
    obj->wrapS = wrapS, obj->wrapT = wrapT, obj->mipmap = mipmap, obj->tlut = tlut, obj->bytes = bytes;
}

void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool edgeLod, u32 maxAniso)
{
    if (!obj)
        return;
    obj->minFilter = minFilter, obj->magFilter = magFilter, obj->filter = magFilter;
    obj->minLod = minLod, obj->maxLod = maxLod, obj->lodBias = lodBias;
    obj->biasClamp = biasClamp, obj->edgeLod = edgeLod, obj->maxAniso = maxAniso;
}

void GXInitTexObjTlut(GXTexObj* obj, u32 tlut)
{
    if (obj)
        obj->tlut = tlut;
}

u16 GXGetTexObjHeight(const GXTexObj* obj) { return obj ? obj->height : 0; }

// Keeps only the pointer to the table. The entries are read by GXLoadTlut, so the memory must be
// filled in and still valid by then.
void GXInitTlutObj(GXTlutObj* obj, const void* table, u32 format, u16 entries)
{
    if (obj)
        *obj = {table, format, entries};
}

// The table's entries are read as big-endian 16-bit words. A table is loaded with each texture that has one,
// every frame, mostly the same table into the same slot: its widened colours are made again only when its
// entries or format changed, and only while the pixel pipeline, their one reader, is on (without them a sample
// decodes its entry, to the same colour).
void GXLoadTlut(const GXTlutObj* obj, u32 tlut)
{
    SubGxTracef("GXLoadTlut", "%u, %u", tlut, obj ? u32(obj->entries) : 0u);
    if (!obj || tlut >= GX_MAX_TLUT)
        return;
    const bool widen = SubRasterEnabled();
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        // The count and both ends in locals: read through the table's bytes, which may alias anything, they
        // were read again at every entry.
        const u32         entries = obj->entries;
        const u8*         bytes = static_cast<const u8*>(obj->table);
        std::vector<u16>& table = r.tlut[tlut];
        std::vector<u32>& colours = r.tlutColours[tlut];
        // Has to be worked out before the lines below overwrite the format and the size. It tells
        // whether the stored colours were made from a table of this format and length, which
        // leaves only the words to compare.
        const bool        wasWidened = r.tlutFormat[tlut] == obj->format && table.size() == entries &&
                                colours.size() == entries;
        r.tlutFormat[tlut] = obj->format;
        // Resizing keeps the old words in place, and the loop needs them for its comparison.
        table.resize(entries);
        u16* out = table.data();
        u32  changed = 0;
        for (u32 i = 0; i < entries; ++i) {
            // The high byte comes first: bytes 0x12, 0x34 make 0x1234 on any host. A null table
            // loads as zeros.
            const u16 word = bytes ? u16(bytes[2 * i] << 8 | bytes[2 * i + 1]) : 0;
            // Collects every differing bit without a branch: 0x1235 over 0x1234 leaves 1, and a
            // single changed entry is enough to keep the result from being 0.
            changed |= u32(out[i] ^ word);
            out[i] = word;
        }
        if (!widen) {
            // The words are up to date but the colours no longer match them. Emptying the colours
            // makes the size test above fail for a table with entries, so the next load with the
            // pipeline on decodes them again.
            colours.clear();
            return;
        }
        if (wasWidened && changed == 0)
            return;
        colours.resize(entries);
        SubTexDecodeTlut(obj->format, out, entries, colours.data());
    });
}

void GXSetTevColorS10(u32 reg, GXColorS10 colour)
{
    SubGxTracef("GXSetTevColorS10", "%u, %d, %d, %d, %d", reg, colour.r, colour.g, colour.b, colour.a);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (reg < 4)
            r.tevColourS10[reg] = colour;
    });
}

void GXSetTevSwapModeTable(u32 table, u32 red, u32 green, u32 blue, u32 alpha)
{
    SubGxTracef("GXSetTevSwapModeTable", "%u, %u, %u, %u, %u", table, red, green, blue, alpha);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (table < 4) {
            // Each row names the component that goes to red, green, blue and alpha in turn: 0, 1,
            // 2, 3 changes nothing, and 0, 0, 0, 3 spreads red over the three colours. Stages pick
            // a row through GXSetTevSwapMode.
            r.swapTable[table][0] = red, r.swapTable[table][1] = green;
            r.swapTable[table][2] = blue, r.swapTable[table][3] = alpha;
        }
    });
}

void GXSetNumChans(u8 count)
{
    SubGxTracef("GXSetNumChans", "%u", u32(count));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.numChans = count; });
}

// ---- Read-back ---------------------------------------------------------------------------------------------------

void GXGetViewportv(f32 viewport[6])
{
    // The lock makes the six values come from one state, not from halves of two writes.
    SubHostLock g(ModelLock());
    std::memcpy(viewport, M().regs.viewport, sizeof M().regs.viewport);
}

void GXGetScissor(u32* left, u32* top, u32* width, u32* height)
{
    SubHostLock g(ModelLock());
    const u32* s = M().regs.scissor;
    *left = s[0], *top = s[1], *width = s[2], *height = s[3];
}

void GXGetCullMode(GXCullMode* mode)
{
    SubHostLock g(ModelLock());
    *mode = GXCullMode(M().regs.cullMode);
}

// Packs the projection into seven floats: the type, then the six matrix elements that differ
// between projections of that type.
void GXGetProjectionv(f32 p[7])
{
    SubHostLock g(ModelLock());
    const SubGxRegisterModel& r = M().regs;
    p[0] = f32(r.projectionType);
    p[1] = r.projection[0][0];
    // An orthographic matrix has its x and y offsets in column 3, a perspective one in column 2,
    // where they are multiplied by z. The type picks the column in use, here and for p[4].
    p[2] = r.projection[0][r.projectionType == GX_ORTHOGRAPHIC ? 3 : 2];
    p[3] = r.projection[1][1];
    p[4] = r.projection[1][r.projectionType == GX_ORTHOGRAPHIC ? 3 : 2];
    p[5] = r.projection[2][2];
    p[6] = r.projection[2][3];
}
