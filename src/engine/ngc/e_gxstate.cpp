// The GX state shadow: reset values, the apply that sends what differs, and the save stacks.
#include "ngc/e_gxstate.h"

#include <cstring>

#include "sdk_os.h"

// Holds the wanted graphics state in blocks that callers fill and mark, and sends the hardware
// what differs from one shared record, sApplied. Reset gives a block its starting values and a
// Dirty mask of kAll, which makes its next Apply send without comparing; later calls go by the
// dirty bits and the recorded values, then record what they sent. The push and pop calls only copy
// block fields, so a restored state reaches the hardware at the next Apply. The record and both
// stacks are shared by all blocks, so GX calls made elsewhere for the same state put the record
// out of step.
EGXStateBlock EGXStateBlock::sApplied;
u32           EGXStateBlock::sMismatches;

namespace {

// One pixel-state entry: depth, the alpha compare (with the depth-compare location) and the state bits.
struct PixelEntry {
    // PushPixelState fills this struct by position, so a change to the order of the fields here
    // must be made there too. Blend type and factors are not part of an entry; a pop leaves the
    // block's current ones.
    u8  DepthEnable, DepthUpdate, AlphaRef0, AlphaRef1, DepthBeforeTexture;
    u32 DepthFunc, AlphaComp0, AlphaOp, AlphaComp1, States, States2;
};
struct ViewportEntry {
    f32 Viewport[6];
    u32 Scissor[4];
};

// The stacks belong to no particular block: an entry does not record where it came from, so a pop
// writes the latest entry into whichever block it is given.
PixelEntry    gPixelStack[EGXStateBlock::kPixelStackDepth];
u32           gPixelDepth;
u32           gPixelRefused;         // pushes refused beyond the stack: their pops are skipped
ViewportEntry gViewportStack[EGXStateBlock::kViewportStackDepth];
u32           gViewportDepth;
u32           gViewportRefused;

// About the square root of one half: the side matrix maps (x, y, z) to (0.7071 * (x + y), z, 0),
// so (1, 1, 2) becomes (1.4142, 2, 0).
constexpr f32 kSideAxis = 0.7071f;
const GXMtx34 kSideMatrix = {{kSideAxis, kSideAxis, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};

// Array parameters decay to pointers, so the size must come from the type. The comparison is by
// bytes: 0.0 and -0.0 count as different, which costs at most a needless load.
bool SameMatrix(const GXMtx34 a, const GXMtx34 b) { return std::memcmp(a, b, sizeof(GXMtx34)) == 0; }

// Compares by value, unlike SameMatrix. A NaN never equals itself, so an array holding one always
// counts as changed.
template <typename T, size_t N> bool SameArray(const T (&a)[N], const T (&b)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

void CopyMatrix(GXMtx34 to, const GXMtx34 from) { std::memcpy(to, from, sizeof(GXMtx34)); }

// Sends everything about a stage except its swap modes, which Apply sends separately. SameProgram
// compares the same set of fields; a field added to one belongs in the other.
void IssueTevStage(u32 s, const EGXTevStage& t)
{
    GXSetTevOrder(s, t.TexCoord, t.TexMap, t.Channel);
    GXSetTevColorIn(s, t.ColorIn[0], t.ColorIn[1], t.ColorIn[2], t.ColorIn[3]);
    GXSetTevAlphaIn(s, t.AlphaIn[0], t.AlphaIn[1], t.AlphaIn[2], t.AlphaIn[3]);
    GXSetTevColorOp(s, t.ColorOp, t.ColorBias, t.ColorScale, t.ColorClamp, t.ColorOut);
    GXSetTevAlphaOp(s, t.AlphaOp, t.AlphaBias, t.AlphaScale, t.AlphaClamp, t.AlphaOut);
}

// The scissor width sent to the hardware: cut at the EFB's right edge (640 columns). The original cut at 639
// (639 - left), so a whole-screen scissor never reached the last column, and a clear or draw over the whole
// frame left column 639 as it was.
u32 HardwareScissorWidth(const u32* scissor)
{
    constexpr u32 kEfbColumns = 640;
    // Without this exit the unsigned subtraction below could wrap for a left edge beyond 640. With
    // left 600 and width 100 the sum is 700, so the result is 640 - 600 = 40.
    if (scissor[0] >= kEfbColumns)
        return 0;
    return scissor[0] + scissor[2] > kEfbColumns ? kEfbColumns - scissor[0] : scissor[2];
}

// Debug builds: the registers the SDK reads back hold what Apply believes it sent.
void CheckHardware(const EGXStateBlock& h)
{
#ifndef NDEBUG
    f32 viewport[6];
    GXGetViewportv(viewport);
    u32 s[4];
    GXGetScissor(&s[0], &s[1], &s[2], &s[3]);
    // The record keeps the width the caller asked for, so it has to be cut again before it can be
    // compared with the register.
    const u32 width = HardwareScissorWidth(h.Scissor);
    GXCullMode cull;
    GXGetCullMode(&cull);
    if (std::memcmp(viewport, h.Viewport, sizeof viewport) != 0 || s[0] != h.Scissor[0] || s[1] != h.Scissor[1] ||
        s[2] != width || s[3] != h.Scissor[3] || u32(cull) != h.CullMode) {
        // A mismatch is counted and reported, nothing more: neither the record nor the hardware is
        // changed.
        ++EGXStateBlock::sMismatches;
        OSReport("GX state shadow: the hardware holds another viewport, scissor or cull mode\n");
    }
#else
    (void)h;
#endif
}

} // namespace

EGXTevStage EGXTevStage::Reset()
{
    // The empty braces zero every field, so the operations, biases and swap modes not named below
    // start at 0.
    EGXTevStage t{};
    t.TexCoord = GX_TEXCOORD_NULL;
    t.TexMap = GX_TEXMAP_NULL;
    t.Channel = GX_COLOR0A0;
    const u32 colour[4] = {15, 15, 15, 10}, alpha[4] = {7, 7, 7, 5};
    std::memcpy(t.ColorIn, colour, sizeof colour);
    std::memcpy(t.AlphaIn, alpha, sizeof alpha);
    t.ColorScale = t.AlphaScale = GX_CS_SCALE_1;
    t.ColorClamp = t.AlphaClamp = 1;
    t.ColorOut = t.AlphaOut = GX_TEVPREV;
    return t;
}

// Leaves out RasSwap and TexSwap, because IssueTevStage does not send them; a difference in those
// alone must not cause the stage to be sent again.
bool EGXTevStage::SameProgram(const EGXTevStage& o) const
{
    return TexCoord == o.TexCoord && TexMap == o.TexMap && Channel == o.Channel && SameArray(ColorIn, o.ColorIn) &&
           ColorOp == o.ColorOp && ColorBias == o.ColorBias && ColorScale == o.ColorScale &&
           ColorClamp == o.ColorClamp && ColorOut == o.ColorOut && SameArray(AlphaIn, o.AlphaIn) &&
           AlphaOp == o.AlphaOp && AlphaBias == o.AlphaBias && AlphaScale == o.AlphaScale &&
           AlphaClamp == o.AlphaClamp && AlphaOut == o.AlphaOut;
}

void EGXStateBlock::Identity(GXMtx34 m)
{
    std::memset(m, 0, sizeof(GXMtx34));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// Treats both matrices as having an implied fourth row of 0, 0, 0, 1, which is why a's own
// translation is added only in column 3. The product is built in a local, so out may be the same
// matrix as a or b.
void EGXStateBlock::Concat(const GXMtx34 a, const GXMtx34 b, GXMtx34 out)
{
    GXMtx34 r;
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + (j == 3 ? a[i][3] : 0.0f);
    CopyMatrix(out, r);
}

// Returns false for a determinant of exactly zero and leaves out unwritten, so a caller that
// ignores the result must have put a usable matrix there first. For a scale of 2, 1, 1 the
// cofactors are 1, 2, 2 and the determinant is 2, giving 0.5, 1, 1. The translation is dropped,
// since normals are directions.
bool EGXStateBlock::InverseTranspose(const GXMtx34 m, GXMtx34 out)
{
    // The inverse transpose of the 3 x 3 part is the cofactor matrix over the determinant.
    const f32 c[3][3] = {
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2], m[1][0] * m[2][1] - m[1][1] * m[2][0]},
        {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1]},
        {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2], m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    const f32 det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    if (det == 0.0f)
        return false;
    for (u32 i = 0; i < 3; ++i) {
        for (u32 j = 0; j < 3; ++j)
            out[i][j] = c[i][j] / det;
        out[i][3] = 0.0f;
    }
    return true;
}

void EGXStateBlock::Reset(u32 viWidth, u32 viHeight)
{
    // The two pointers lead to data outside the block, so they are carried across the memset,
    // which would otherwise set them to null.
    const GXMtx44* projections = mProjections;
    u32*           counter = mChangeCounter;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    mProjections = projections;
    mChangeCounter = counter;
    CurrentMatrix = kSceneMatrix;
    VertexDesc[GX_VA_POS] = VertexDesc[GX_VA_NRM] = VertexDesc[GX_VA_CLR0] = VertexDesc[GX_VA_TEX0] = GX_DIRECT;
    TevStageCount = 1;
    for (EGXTevStage& t : TevStages)
        t = EGXTevStage::Reset();
    DepthEnable = 1;
    DepthFunc = GX_LEQUAL;
    DepthUpdate = 1;
    AlphaComp0 = AlphaComp1 = GX_ALWAYS;
    AlphaOp = GX_AOP_OR;
    DepthBeforeTexture = 1;
    for (EGXChannel& c : Channels)
        c = {0, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_CLAMP, GX_AF_NONE};
    // With all bits set, the next Apply of this block is a forced one, whatever sApplied holds at
    // that time.
    Dirty = kAll;
    TexGenCount = 1;
    // Generator i reads coordinate set i and writes coordinate i through the identity matrices, so
    // coordinates pass unchanged.
    for (u32 i = 0; i < kTexGens; ++i)
        TexGens[i] = {i, GX_TG_MTX2x4, GX_TG_TEX0 + i, GX_IDENTITY, 0, GX_PTIDENTITY, 0};
    // Only the first model matrix becomes the identity. Entries 1 to 3 stay zero and must be
    // filled before a skinned Apply.
    Identity(ModelMatrices[0]);
    Identity(ViewMatrix);
    for (u32 i = 0; i < 2; ++i) {
        Identity(TexGenMatrices[i]);
        Identity(PostMatrices[i]);
    }
    Viewport[2] = f32(viWidth);
    Viewport[3] = f32(viHeight);
    Viewport[5] = 1.0f;
    Scissor[2] = viWidth;
    Scissor[3] = viHeight;
    ProjectionKind = 2;
}

// Works through the state in numbered steps, each sending its part if the call is forced or the
// part has changed. The order matters where one step feeds another: step 11-12 may fill texture
// matrices that step 13 loads. The call also writes to b: derived matrices, adjusted generators
// and cleared dirty masks.
void EGXStateBlock::Apply(EGXStateBlock& b, u32 skinned)
{
    EGXStateBlock& h = sApplied;
    // Some fields, such as CullMode and TexGenCount, are compared without a bit of their own, but
    // a change to them still goes unsent until some bit in Dirty is set.
    if (b.Dirty == 0)
        return;
    // Taken once at the start, because later steps change b.Dirty: step 1 clears kVertexDesc,
    // after which the mask would no longer equal kAll.
    const bool forced = b.Dirty == kAll;
    bool       issued = false;

    // 1. Vertex descriptors.
    static constexpr u32 kApplied[10] = {GX_VA_PNMTXIDX, GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, 13, 14, 15, 16, 17, 18};
    bool descChanged = false;
    for (u32 a : kApplied)
        descChanged |= b.VertexDesc[a] != h.VertexDesc[a];
    if (forced || ((b.Dirty & kVertexDesc) && descChanged)) {
        // The clear drops every descriptor, so all ten attributes are set again even if only one
        // of them changed.
        GXClearVtxDesc();
        for (u32 a : kApplied) {
            GXSetVtxDesc(a, b.VertexDesc[a]);
            h.VertexDesc[a] = b.VertexDesc[a];
        }
        b.Dirty &= ~kVertexDesc;
        h.Dirty &= ~kVertexDesc;
        issued = true;
    }
    // 2-3. Viewport and scissor.
    if (forced || ((b.Dirty & kViewport) && !SameArray(b.Viewport, h.Viewport))) {
        GXSetViewport(b.Viewport[0], b.Viewport[1], b.Viewport[2], b.Viewport[3], b.Viewport[4], b.Viewport[5]);
        std::memcpy(h.Viewport, b.Viewport, sizeof h.Viewport);
        issued = true;
    }
    if (forced || ((b.Dirty & kScissor) && !SameArray(b.Scissor, h.Scissor))) {
        const u32 width = HardwareScissorWidth(b.Scissor);
        GXSetScissor(b.Scissor[0], b.Scissor[1], width, b.Scissor[3]);
        // Records the uncut width, the form in which blocks hold it. Recording the cut one would
        // make a scissor with left 600 and width 100 differ from the record (40) at every marked
        // Apply.
        std::memcpy(h.Scissor, b.Scissor, sizeof h.Scissor);
        issued = true;
    }
    // 4. Cull mode.
    if (forced || b.CullMode != h.CullMode) {
        GXSetCullMode(GXCullMode(b.CullMode));
        h.CullMode = b.CullMode;
        issued = true;
    }
    // 5. Pixel state.
    const bool blendBitChanged = ((b.States2 ^ h.States2) & kStates2Blend) != 0;
    // The blend bit is tested on its own, so switching blending on or off takes effect even
    // without kPixel.
    if (forced || (b.Dirty & kPixel) || blendBitChanged) {
        if (forced || blendBitChanged || b.BlendType != h.BlendType || b.BlendSrc != h.BlendSrc ||
            b.BlendDst != h.BlendDst || b.BlendLogicOp != h.BlendLogicOp) {
            if (b.States2 & kStates2Blend)
                GXSetBlendMode(b.BlendType, b.BlendSrc, b.BlendDst, b.BlendLogicOp);
            else
                GXSetBlendMode(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_CLEAR);
            // The block's factors are recorded even when GX_BM_NONE was sent. That is sound
            // because turning the blend bit on later counts as a change by itself and sends the
            // real factors.
            h.BlendType = b.BlendType, h.BlendSrc = b.BlendSrc, h.BlendDst = b.BlendDst;
            h.BlendLogicOp = b.BlendLogicOp;
            h.States2 = (h.States2 & ~kStates2Blend) | (b.States2 & kStates2Blend);
            issued = true;
        }
        if (forced || b.DepthEnable != h.DepthEnable || b.DepthFunc != h.DepthFunc || b.DepthUpdate != h.DepthUpdate) {
            GXSetZMode(b.DepthEnable, GXCompare(b.DepthFunc), b.DepthUpdate);
            h.DepthEnable = b.DepthEnable, h.DepthFunc = b.DepthFunc, h.DepthUpdate = b.DepthUpdate;
            issued = true;
        }
        if (forced || b.DepthBeforeTexture != h.DepthBeforeTexture) {
            GXSetZCompLoc(b.DepthBeforeTexture);
            h.DepthBeforeTexture = b.DepthBeforeTexture;
            issued = true;
        }
        if (forced || b.AlphaComp0 != h.AlphaComp0 || b.AlphaRef0 != h.AlphaRef0 || b.AlphaOp != h.AlphaOp ||
            b.AlphaComp1 != h.AlphaComp1 || b.AlphaRef1 != h.AlphaRef1) {
            GXSetAlphaCompare(GXCompare(b.AlphaComp0), b.AlphaRef0, GXAlphaOp(b.AlphaOp), GXCompare(b.AlphaComp1),
                              b.AlphaRef1);
            h.AlphaComp0 = b.AlphaComp0, h.AlphaRef0 = b.AlphaRef0, h.AlphaOp = b.AlphaOp;
            h.AlphaComp1 = b.AlphaComp1, h.AlphaRef1 = b.AlphaRef1;
            issued = true;
        }
    }
    // 6. Model, view and normal matrices.
    b.Skinned = skinned;
    // The matrices are not compared with the record: a set bit is enough to load them. A change of
    // skinned also forces a load, as the two branches fill matrix slots differently.
    if (forced || (b.Dirty & (kModelMatrices | kViewMatrix)) || skinned != h.Skinned) {
        if (skinned == 0) {
            Concat(b.ViewMatrix, b.ModelMatrices[0], b.ModelViewMatrix);
            // The result is not checked: if the model-view matrix cannot be inverted, NormalMatrix
            // keeps its previous value and that is loaded.
            InverseTranspose(b.ModelViewMatrix, b.NormalMatrix);
            GXLoadPosMtxImm(b.ModelViewMatrix, kSceneMatrix);
            GXLoadNrmMtxImm(b.NormalMatrix, kSceneMatrix);
            GXSetCurrentMtx(b.CurrentMatrix);
            h.CurrentMatrix = b.CurrentMatrix;
        } else {
            // A position matrix takes three rows of matrix memory, so the four go to slots 0, 3, 6
            // and 9. The products are locals, so the block's ModelViewMatrix and NormalMatrix
            // still hold the last unskinned result.
            for (u32 i = 0; i < 4; ++i) {
                GXMtx34 mv, n;
                Concat(b.ViewMatrix, b.ModelMatrices[i], mv);
                // InverseTranspose writes nothing for a singular matrix, so the identity stands in
                // for the normals of such a bone.
                Identity(n);
                InverseTranspose(mv, n);
                GXLoadPosMtxImm(mv, 3 * i);
                GXLoadNrmMtxImm(n, 3 * i);
            }
        }
        std::memcpy(h.ModelMatrices, b.ModelMatrices, sizeof h.ModelMatrices);
        CopyMatrix(h.ViewMatrix, b.ViewMatrix);
        CopyMatrix(h.ModelViewMatrix, b.ModelViewMatrix);
        CopyMatrix(h.NormalMatrix, b.NormalMatrix);
        h.Skinned = skinned;
        issued = true;
    }
    // 7. Projection.
    if (forced || (b.Dirty & kProjection) || b.ProjectionKind != h.ProjectionKind) {
        if (b.mProjections && b.ProjectionKind <= 2) {
            const GXMtx44& p = b.mProjections[b.ProjectionKind];
            // Kinds 0 and 1 are always sent as orthographic. Kind 2 is judged by its matrix: a
            // perspective one has a nonzero term at [3][2], which divides by depth, while an
            // orthographic one has 0 there.
            const u32 type = b.ProjectionKind < 2 || p[3][2] == 0.0f ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
            GXSetProjection(p, type);
            issued = true;
        }
        h.ProjectionKind = b.ProjectionKind;
    }
    // 8. TEV stages.
    if (forced || (b.Dirty & kTev)) {
        if (forced || b.TevStageCount != h.TevStageCount) {
            GXSetNumTevStages(b.TevStageCount);
            h.TevStageCount = b.TevStageCount;
            issued = true;
        }
        // TevDirty is read only when kTev is set in Dirty, so a stage or swap bit alone sends
        // nothing and is cleared at the end of the call.
        if (forced || (b.TevDirty & kTevSwaps)) {
            for (u32 s = 0; s < kTevStages; ++s) {
                EGXTevStage& t = b.TevStages[s];
                if (forced || t.RasSwap != h.TevStages[s].RasSwap || t.TexSwap != h.TevStages[s].TexSwap) {
                    GXSetTevSwapMode(s, t.RasSwap, t.TexSwap);
                    h.TevStages[s].RasSwap = t.RasSwap, h.TevStages[s].TexSwap = t.TexSwap;
                    issued = true;
                }
            }
        }
        for (u32 s = 0; s < kTevStages; ++s) {
            const EGXTevStage& t = b.TevStages[s];
            if (forced || ((b.TevDirty & (1u << s)) && !t.SameProgram(h.TevStages[s]))) {
                IssueTevStage(s, t);
                // IssueTevStage did not send the swap modes, so the recorded ones are put back
                // after the whole-stage copy. Otherwise the record would claim swaps that the
                // hardware never received, and a later kTevSwaps pass would skip them.
                const u32 ras = h.TevStages[s].RasSwap, tex = h.TevStages[s].TexSwap;
                h.TevStages[s] = t;
                h.TevStages[s].RasSwap = ras, h.TevStages[s].TexSwap = tex;
                issued = true;
            }
        }
    }
    // 9. Colours, lights and channels.
    if (forced || (b.Dirty & kLighting)) {
        if (forced || ((b.LightDirty & kAmbientColor) && !SameArray(b.ChannelAmbient, h.ChannelAmbient))) {
            GXSetChanAmbColor(GX_COLOR0A0, {b.ChannelAmbient[0], b.ChannelAmbient[1], b.ChannelAmbient[2],
                                            b.ChannelAmbient[3]});
            std::memcpy(h.ChannelAmbient, b.ChannelAmbient, 4);
            issued = true;
        }
        if (forced || ((b.LightDirty & kMaterialColor) && !SameArray(b.ChannelMaterial, h.ChannelMaterial))) {
            GXSetChanMatColor(GX_COLOR0A0, {b.ChannelMaterial[0], b.ChannelMaterial[1], b.ChannelMaterial[2],
                                            b.ChannelMaterial[3]});
            std::memcpy(h.ChannelMaterial, b.ChannelMaterial, 4);
            issued = true;
        }
        // Lights and channels go out on their LightDirty bit alone, without a comparison. Light i
        // uses bit i, both as its dirty bit and as its GX light name; channel c uses bit
        // kChannelBits + c.
        for (u32 i = 0; i < kLights; ++i)
            if (forced || (b.LightDirty & (1u << i))) {
                GXLoadLightObjImm(&b.Lights[i], 1u << i);
                h.Lights[i] = b.Lights[i];
                issued = true;
            }
        for (u32 c = 0; c < 4; ++c)
            if (forced || (b.LightDirty & (1u << (kChannelBits + c)))) {
                const EGXChannel& ch = b.Channels[c];
                GXSetChanCtrl(c, ch.Enable, ch.AmbientSource, ch.MaterialSource, ch.LightMask, ch.DiffuseFn,
                              ch.AttenuationFn);
                h.Channels[c] = ch;
                issued = true;
            }
    }
    // 10. Current matrix.
    if (b.CurrentMatrix != h.CurrentMatrix && b.Skinned == 0) {
        GXSetCurrentMtx(b.CurrentMatrix);
        h.CurrentMatrix = b.CurrentMatrix;
        issued = true;
    }
    // 11-12. Texture-coordinate generators; position and normal sources use the generator's own matrix.
    if (forced || b.TexGenCount != h.TexGenCount) {
        GXSetNumTexGens(b.TexGenCount);
        h.TexGenCount = b.TexGenCount;
        issued = true;
    }
    // Generators at or beyond the count are skipped, so their record still shows what was last
    // sent for them.
    for (u32 i = 0; i < b.TexGenCount && i < kTexGens; ++i) {
        EGXTexGen& g = b.TexGens[i];
        if (!forced && g == h.TexGens[i])
            continue;
        if ((g.Source == GX_TG_POS || g.Source == GX_TG_NRM) && i > 1) {
            // Only generators 0 and 1 have a texture matrix of their own: a later one reads its coordinate set.
            OSReport("GX state: generator %u cannot take a position or normal source; coordinate set %u used\n", i, i);
            // Written to the block itself, so the next Apply finds the generator equal to the
            // record and does not report again unless the caller sets the source anew.
            g.Source = GX_TG_TEX0 + i;
        }
        if (g.Source == GX_TG_POS || g.Source == GX_TG_NRM) {
            g.Matrix = GX_TEXMTX0 + 3 * i;
            if (g.Side)
                Concat(kSideMatrix, b.ModelMatrices[0], b.TexGenMatrices[i]);
            else
                CopyMatrix(b.TexGenMatrices[i], b.ModelMatrices[0]);
            // Without this bit step 13 would pass over the matrix just built, unless the call is
            // forced or the caller had marked it.
            b.Dirty |= kTexGenMatrices;
        }
        GXSetTexCoordGen2(g.Destination, g.Function, g.Source, g.Matrix, g.Normalise, g.PostMatrix);
        h.TexGens[i] = g;
        issued = true;
    }
    // 13. Texture and post-transform matrices of generators 0 and 1.
    for (u32 i = 0; i < 2; ++i) {
        if (forced || ((b.Dirty & kPostMatrices) && !SameMatrix(b.PostMatrices[i], h.PostMatrices[i]))) {
            // Each matrix takes three rows, so generator 1 uses the slot three above generator 0,
            // matching the 3 * i used for g.Matrix.
            GXLoadTexMtxImm(b.PostMatrices[i], GX_PTTEXMTX0 + 3 * i, GX_MTX3x4);
            CopyMatrix(h.PostMatrices[i], b.PostMatrices[i]);
            issued = true;
        }
        if (forced || ((b.Dirty & kTexGenMatrices) && !SameMatrix(b.TexGenMatrices[i], h.TexGenMatrices[i]))) {
            GXLoadTexMtxImm(b.TexGenMatrices[i], GX_TEXMTX0 + 3 * i, GX_MTX3x4);
            CopyMatrix(h.TexGenMatrices[i], b.TexGenMatrices[i]);
            issued = true;
        }
    }
    // 14. Bookkeeping.
    if (issued && b.mChangeCounter)
        ++*b.mChangeCounter;
    b.Dirty = b.TevDirty = b.LightDirty = 0;
    h.Dirty = h.TevDirty = h.LightDirty = 0;
    // Both words are recorded in full, though the blend bit is the only part of them that leads to
    // a GX call in this function.
    h.States = b.States;
    h.States2 = b.States2;
    CheckHardware(h);
}

bool EGXStateBlock::PushPixelState(EGXStateBlock& b)
{
    // Refused pushes are counted so that pops stay paired. With the stack full, one more push sets
    // the count to 1; the next pop only brings it back to 0, and the one after restores the top
    // entry.
    if (gPixelDepth >= kPixelStackDepth) {
        ++gPixelRefused;
        OSReport("GX state: pixel-state push beyond %u entries refused\n", kPixelStackDepth);
        return false;
    }
    gPixelStack[gPixelDepth++] = {b.DepthEnable, b.DepthUpdate, b.AlphaRef0, b.AlphaRef1, b.DepthBeforeTexture,
                                  b.DepthFunc, b.AlphaComp0, b.AlphaOp, b.AlphaComp1, b.States, b.States2};
    return true;
}

void EGXStateBlock::PopPixelState(EGXStateBlock& b)
{
    if (gPixelRefused) {
        --gPixelRefused;   // the pop of a refused push
        return;
    }
    if (gPixelDepth == 0) {
        OSReport("GX state: pixel-state pop without a push ignored\n");
        return;
    }
    const PixelEntry& e = gPixelStack[--gPixelDepth];
    b.DepthEnable = e.DepthEnable, b.DepthFunc = e.DepthFunc, b.DepthUpdate = e.DepthUpdate;
    b.AlphaComp0 = e.AlphaComp0, b.AlphaRef0 = e.AlphaRef0, b.AlphaOp = e.AlphaOp;
    b.AlphaComp1 = e.AlphaComp1, b.AlphaRef1 = e.AlphaRef1, b.DepthBeforeTexture = e.DepthBeforeTexture;
    b.States = e.States, b.States2 = e.States2;
    // Apply still compares each group with the record, so a push and pop with no Apply between
    // them sends no depth or alpha state that the hardware already has.
    b.Mark(kPixel);
}

bool EGXStateBlock::PushViewport(EGXStateBlock& b)
{
    // Follows the same refusal rule as the pixel stack, with its own counter, so the two kinds of
    // push may be interleaved freely.
    if (gViewportDepth >= kViewportStackDepth) {
        ++gViewportRefused;
        OSReport("GX state: viewport push beyond %u entries refused\n", kViewportStackDepth);
        return false;
    }
    ViewportEntry& e = gViewportStack[gViewportDepth++];
    std::memcpy(e.Viewport, b.Viewport, sizeof e.Viewport);
    std::memcpy(e.Scissor, b.Scissor, sizeof e.Scissor);
    return true;
}

void EGXStateBlock::PopViewport(EGXStateBlock& b)
{
    if (gViewportRefused) {
        --gViewportRefused;
        return;
    }
    if (gViewportDepth == 0) {
        OSReport("GX state: viewport pop without a push ignored\n");
        return;
    }
    const ViewportEntry& e = gViewportStack[--gViewportDepth];
    std::memcpy(b.Viewport, e.Viewport, sizeof b.Viewport);
    std::memcpy(b.Scissor, e.Scissor, sizeof b.Scissor);
    // Viewport and scissor are saved as a pair, so both are marked; Apply sends just the one that
    // differs from the record.
    b.Mark(kViewport | kScissor);
}

u32 EGXStateBlock::GetPixelDepth() { return gPixelDepth; }
u32 EGXStateBlock::GetViewportDepth() { return gViewportDepth; }

void EGXStateBlock::ResetStacks()
{
    // The refusal counters must be cleared with the depths, or the first pops afterwards would be
    // skipped as belonging to refused pushes. Entries are simply abandoned, and no block is
    // restored.
    gPixelDepth = gPixelRefused = gViewportDepth = gViewportRefused = 0;
}
