// The GX state shadow and the device's state operations, read from the substitute's register model and the
// GX trace.
#include "gx_test_support.h"

#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "gx_texture_probe.h"

namespace gxstate_test {

using GxState = GxStateFixture;

// Sends recorded commands to the device, draws, and checks what arrived: the register model shows
// the values held, the trace shows which calls were made. Operations change a shadow state and
// mark groups of it dirty; applying it sends only the groups that are dirty and also differ from
// the copy of what was last sent. SubGxMark starts a fresh stretch of trace, so it has to come
// right before the step being measured. Many cases clear the dirty bits or state bits first for
// the same reason. The later cases cover the push and pop stacks, matrices and ClearRect, which
// rely on that same comparison.
TEST_F(GxState, TheFirstApplyAfterInitStateIssuesEveryGroupAndASecondNothing)
{
    SubGxMark();
    // Counts the applies that sent something, not the single calls: the first draw adds one, and
    // the two empty applies below add none.
    const u32 before = device.mStateChanges;
    Draw();
    for (const char* call : {"GXClearVtxDesc", "GXSetViewport", "GXSetScissor", "GXSetCullMode", "GXSetBlendMode",
                             "GXSetZMode", "GXSetZCompLoc", "GXSetAlphaCompare", "GXLoadPosMtxImm", "GXLoadNrmMtxImm",
                             "GXSetCurrentMtx", "GXSetProjection", "GXSetNumTevStages", "GXSetTevSwapMode",
                             "GXSetChanAmbColor", "GXSetChanMatColor", "GXSetNumTexGens", "GXSetTexCoordGen2",
                             "GXLoadTexMtxImm"})
        EXPECT_GE(CountCalls(call), 1u) << call;
    // Every TEV stage and light slot is sent the first time, used or not, so the whole copy of
    // sent values is known to match the hardware from then on.
    EXPECT_EQ(CountCalls("GXSetTevOrder"), EGXStateBlock::kTevStages);
    EXPECT_EQ(CountCalls("GXLoadLightObjImm"), EGXStateBlock::kLights);
    EXPECT_EQ(CountCalls("GXSetChanCtrl"), 4u);
    EXPECT_EQ(device.mStateChanges, before + 1);

    SubGxMark();
    EGXStateBlock::Apply(state, 0);   // nothing dirty
    // Marking alone must not cause calls; the comparison with the last sent values has to filter
    // them out.
    state.Mark(EGXStateBlock::kPixel | EGXStateBlock::kViewport);   // dirty, but nothing differs
    EGXStateBlock::Apply(state, 0);
    EXPECT_TRUE(SubGxCallsSinceMark().empty()) << SubGxTraceText();
    EXPECT_EQ(device.mStateChanges, before + 1);
}

// The input is a half size and a centre, with y pointing up. Left is 480 - 160 = 320, top is 120 -
// 120 = 0, and the size is twice the scales, 320 by 240. The negative y scale must not give a
// negative height.
TEST_F(GxState, SetViewportTurnsScalesAndOffsetsIntoTheHardwareViewport)
{
    struct Case {
        f32 sx, sy, ox, oy;
        f32 expected[6];
    };
    const Case cases[] = {
        {160, -120, 480, 120, {320, 0, 320, 240, 0, 1}},
        {320, -240, 320, 240, {0, 0, 640, 480, 0, 1}},
    };
    for (const Case& c : cases) {
        const f32 s[8] = {c.sx, c.sy, 0, 0, c.ox, c.oy, 0, 0};
        device.SetViewport(Block(s).data());
        Draw();
        for (u32 i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(SubGxRegisters().viewport[i], c.expected[i]) << i;
    }
}

// The right and bottom edges count as inside and one more is added, so the width is r - l + 2: 9 -
// 10 + 2 = 1. With r = 7 it would be -1, and then both sizes become zero, though the height alone
// would have been 12.
TEST_F(GxState, SetScissorAddsTwoAndEmptiesAnInvertedRectangle)
{
    struct Case {
        f32 l, t, r, b;
        u32 expected[4];
    };
    const Case cases[] = {
        {10, 20, 9, 30, {10, 20, 1, 12}},
        {10, 20, 7, 30, {10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        const f32 s[4] = {c.l, c.t, c.r, c.b};
        device.SetScissor(Block(s).data());
        Draw();
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(SubGxRegisters().scissor[i], c.expected[i]) << i;
    }
}

// The renderer's offset is added to the positions and leaves the sizes alone, except where the
// rectangle leaves the frame. The scissor is cut there, while the viewport keeps its negative top.
TEST_F(GxState, TheDisplayOffsetMovesEveryViewportAndScissor)
{
    ASSERT_NE(gRenderer, nullptr);
    gRenderer->SetCameraOffsets(19, -6);
    const f32 v[8] = {320, -240, 0, 0, 320, 240, 0, 0};
    device.SetViewport(Block(v).data());
    struct Case {
        f32 l, t, r, b;
        u32 expected[4];
    };
    // First row: left 10 + 19 = 29, top 20 - 6 = 14. Second row: top 2 - 6 = -4 is raised to 0,
    // and those four lines come off the height, 28 - 4 = 24.
    const Case cases[] = {
        {10, 20, 108, 48, {29, 14, 100, 30}},
        {0, 2, 98, 28, {19, 0, 100, 24}},   // pushed past the top: the part above the frame is cut off
    };
    for (const Case& c : cases) {
        const f32 s[4] = {c.l, c.t, c.r, c.b};
        device.SetScissor(Block(s).data());
        Draw();
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(SubGxRegisters().scissor[i], c.expected[i]) << i;
    }
    const f32 expected[6] = {19, -6, 640, 480, 0, 1};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(SubGxRegisters().viewport[i], expected[i]) << i;
    // The offsets belong to the global renderer and not to the device under test, so they are put
    // back to zero.
    gRenderer->SetCameraOffsets(0, 0);
}

// The request is 100 wide from column 600, but only 640 - 600 = 40 columns exist. The shadow of
// sent values keeps the uncut 100: if it held 40, the same request would look different each time
// and be sent again.
TEST_F(GxState, AScissorPastTheRightEdgeIsCutForTheHardwareOnly)
{
    const f32 s[4] = {600, 0, 698, 10};   // width 100
    device.SetScissor(Block(s).data());
    Draw();
    EXPECT_EQ(SubGxRegisters().scissor[2], 40u) << "cut at the EFB's right edge, column 639 kept";
    EXPECT_EQ(EGXStateBlock::sApplied.Scissor[2], 100u);
    SubGxMark();
    device.SetScissor(Block(s).data());
    Draw();
    EXPECT_EQ(CountCalls("GXSetScissor"), 0u);
}

// Bit 4 asks for back faces culled and bit 2 for front faces, whichever operation set the bits: the cull mode
// follows the bits, not the operation that last touched them.
TEST_F(GxState, EveryStateOperationDerivesTheCullModeFromTheBitsAlone)
{
    // kDisableOther sets the bits and then clears an unrelated one, to show that clearing also
    // works out the cull mode afresh from the bits that remain.
    enum Op { kEnable, kSet, kDisableOther };
    struct Case {
        Op  op;
        u32 bits;
        u32 cull;
    };
    // Bits 4 and 2 together, value 6, give back-face culling: bit 4 wins.
    const Case cases[] = {
        {kEnable, 4, GX_CULL_BACK},  {kSet, 4, GX_CULL_BACK},   {kEnable, 6, GX_CULL_BACK},
        {kSet, 6, GX_CULL_BACK},     {kSet, 2, GX_CULL_FRONT},  {kEnable, 2, GX_CULL_FRONT},
        {kEnable, 0, GX_CULL_NONE},  {kDisableOther, 4, GX_CULL_BACK}, {kDisableOther, 2, GX_CULL_FRONT},
    };
    for (const Case& c : cases) {
        // Starts each case from no bits at all, so the result cannot come from the case before.
        device.SetStates(Cmd(0, 0, 0, 0).data());
        switch (c.op) {
        case kEnable: device.EnableStates(Cmd(0, 0, 0, c.bits).data()); break;
        case kSet: device.SetStates(Cmd(0, 0, 0, c.bits).data()); break;
        case kDisableOther:
            // Enabled, then another bit cleared (the recorder stores the complement of the mask).
            device.EnableStates(Cmd(0, 0, 0, c.bits).data());
            device.DisableStates(Cmd(0, 0, 0, ~u32(EGXStateBlock::kStateLit)).data());
            break;
        }
        Draw();
        EXPECT_EQ(SubGxRegisters().cullMode, c.cull) << c.op << " " << c.bits;
    }
}

// The same number means different things in the two commands: 2 is less-or-equal for depth but
// less for alpha. The third depth argument is inverted, so 1 turns depth writes off.
TEST_F(GxState, DepthAndAlphaCommandsUseTheirOwnCompareTables)
{
    device.SetDepthState(Cmd(1, 3, 1).data());
    Draw();
    EXPECT_EQ(SubGxRegisters().zEnable, 1);
    EXPECT_EQ(SubGxRegisters().zFunction, u32(GX_LESS));
    EXPECT_EQ(SubGxRegisters().zUpdate, 0);
    device.SetDepthState(Cmd(1, 2, 0).data());
    device.SetAlphaTest(Cmd(1, 2, 128).data());
    Draw();
    EXPECT_EQ(SubGxRegisters().zFunction, u32(GX_LEQUAL));
    EXPECT_EQ(SubGxRegisters().zUpdate, 1);
    // The second comparison always passes and is joined with AND, so the first one alone decides.
    const u32 alpha[5] = {GX_LESS, 128, GX_AOP_AND, GX_ALWAYS, 0};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(SubGxRegisters().alphaCompare[i], alpha[i]) << i;
    // With an alpha test the depth comparison must come after texturing; otherwise a pixel that
    // the test throws away would already have written its depth.
    EXPECT_EQ(SubGxRegisters().zBeforeTexture, 0);
}

// 0.002 * 255 = 0.51 would be cut to 0, and a greater-or-equal test against 0 lets every pixel
// through. It is raised to 1, so fully transparent pixels are still rejected. An exact 0 stays 0,
// and 0.5 gives 127.
TEST_F(GxState, ApplyPassRaisesATinyAlphaThresholdToOne)
{
    struct Case {
        f32 threshold;
        u32 reference;
    };
    for (const Case& c : {Case{0.002f, 1}, Case{0.0f, 0}, Case{0.5f, 127}}) {
        EShaderPass pass;
        pass.Stages[0].StateFlags |= EShaderStage::kAlphaTest;
        pass.Stages[0].AlphaTestThreshold = c.threshold;
        device.ApplyPass(&pass, -1);
        Draw();
        EXPECT_EQ(SubGxRegisters().alphaCompare[0], u32(GX_GEQUAL));
        EXPECT_EQ(SubGxRegisters().alphaCompare[1], c.reference) << c.threshold;
    }
}

// A pass whose marker a test can spoil, as a stale pointer to a destroyed pass would show it.
struct SpoiledPass : EShaderPass {
    // Writes the marker of a destroyed pass while the object is still alive, so the check can be
    // tried without touching freed memory.
    void Spoil() { mPassMagic = kDestroyedMagic; }
};

// ApplyPass looks at the marker before it uses any other field and returns at once for a destroyed
// pass.
TEST_F(GxState, ADeadPassChangesNothing)
{
    SpoiledPass pass;
    pass.Stages[0].StateFlags = 0;
    pass.Spoil();
    const u8 depthBefore = state.DepthEnable;
    // Cleared first, so that any write of the flag by ApplyPass would show.
    device.mLightingDirty = 0;
    device.ApplyPass(&pass, -1);
    EXPECT_EQ(state.DepthEnable, depthBefore);
    EXPECT_EQ(device.mLightingDirty, 0u);
}

TEST_F(GxState, PaletteIndicesSelectPaletteMatricesOrTheIdentity)
{
    EMatrix4 palette[3];
    for (u32 i = 0; i < 3; ++i) {
        EMatrix4::SetIdentity(palette[i]);
        // The engine keeps translation in row 3, the hardware matrix in column 3, so this value is
        // expected at [0][3] below.
        palette[i].At(3, 0) = f32(i + 1);   // translation x
    }
    device.SetMatrixPalette(Block(palette, 3).data());
    EMatrix4 shorter;
    EMatrix4::SetIdentity(shorter);
    shorter.At(3, 0) = 9.0f;
    // Uploads a single matrix over the three: entry 0 now holds 9, while entries 1 and 2 keep 2
    // and 3 although the count drops to 1.
    device.SetMatrixPalette(Block(shorter, 1).data());
    EXPECT_EQ(device.mPaletteCount, 1u);
    struct Case {
        u32 index;
        f32 tx;
    };
    // Beyond the count the palette keeps what it held; 248..255 are the identity.
    for (const Case& c : {Case{0, 9.0f}, Case{2, 3.0f}, Case{255, 0.0f}, Case{250, 0.0f}}) {
        // Cleared so that the mark checked below must come from this SetMatrixIndex call.
        state.Dirty = 0;
        device.SetMatrixIndex(1, c.index);
        EXPECT_TRUE(state.Dirty & EGXStateBlock::kModelMatrices);
        EXPECT_FLOAT_EQ(state.ModelMatrices[1][0][3], c.tx) << c.index;
        EXPECT_FLOAT_EQ(state.ModelMatrices[1][0][0], 1.0f);
    }
}

// The count is limited to the capacity, since a larger one would write past the end of the
// palette.
TEST_F(GxState, APaletteCountAboveCapacityIsCut)
{
    device.SetMatrixPalette(Cmd(250, 0, 0, 0).data());
    EXPECT_EQ(device.mPaletteCount, EGXDevice::kPaletteCapacity);
}

// The colour, alpha and destination-alpha writes are looked for before any draw, so they go
// straight to the hardware. The blend factors wait in the shadow and are used only while the
// blending bit is set.
TEST_F(GxState, SetBlendModeWritesMasksAtOnceAndBlendsOnlyWithBlendingOn)
{
    SubGxMark();
    device.SetBlendMode(Cmd(0, 1, 1).data());
    EXPECT_TRUE(Called("GXSetColorUpdate(1)"));
    EXPECT_TRUE(Called("GXSetAlphaUpdate(1)"));
    EXPECT_TRUE(Called("GXSetDstAlpha(1, 64)"));
    EXPECT_EQ(SubGxRegisters().dstAlpha, 64);
    device.EnableStates2(Cmd(0, 0, 0, EGXStateBlock::kStates2Blend).data());
    Draw();
    // Source times inverse destination alpha plus destination times destination alpha: the frame's
    // stored alpha does the mixing.
    const u32 blend[4] = {GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_DSTALPHA, GX_LO_CLEAR};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(SubGxRegisters().blend[i], blend[i]) << i;

    // Clearing the blending bit turns blending off though the blend words did not change.
    SubGxMark();
    // The disable command carries the bits to keep, so the mask is passed inverted.
    device.DisableStates2(Cmd(0, 0, 0, ~EGXStateBlock::kStates2Blend).data());
    Draw();
    EXPECT_TRUE(Called("GXSetBlendMode(0, 0, 0, 0)")) << SubGxTraceText();
    EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_NONE);
}

// The block has room for four lights of each kind, and later loops run up to these counts, so 7
// and 5 both become 4.
TEST_F(GxState, LightCountsAboveFourAreCut)
{
    ELightBlock lights{};
    device.SetLights(Block(lights, 7, 5).data());
    EXPECT_EQ(device.mLightBlock.count, 4);
    EXPECT_EQ(device.mLightBlock.secondCount, 4);
}

// Only stages 0 and 1 exist. An index of 2 must neither take a use of the texture nor spill over
// into stage 1's settings.
TEST_F(GxState, StagesAboveOneAreIgnored)
{
    ETexture* texture = MakeProbeTexture();
    ASSERT_NE(texture, nullptr);
    device.SetTexture(texture, 2);
    EXPECT_EQ(ProbeUseCount(texture), 0);
    EXPECT_EQ(device.mTextureUseCount, 0);
    const u8 before = device.mStages[1].textureColourOnly;
    Record option = Cmd(0, 0, 0, 1);
    // The stage number is a 16-bit big-endian field at byte 2 of the record, so it is written in
    // by hand after the record is built.
    EBE::Write16(option.data() + 2, 2);
    device.SetStageOption(option.data());
    EXPECT_EQ(device.mStages[1].textureColourOnly, before);
    delete texture;
}

// The split texture fills maps 0 and 1, so the one on stage 1 loads into map 2. Binding takes a
// use of the texture and unbinding releases it: the device's total goes from 2 back to 1 when
// stage 1 is cleared.
TEST_F(GxState, ATextureOnStageOneLoadsAfterTheMapsOfStageZero)
{
    ETexture* split = MakeProbeTexture(138, 8);   // two maps
    ETexture* plain = MakeProbeTexture();
    device.SetTexture(split, 0);
    SubGxMark();
    device.SetTexture(plain, 1);
    EXPECT_TRUE(Called("GXLoadTexObj(2)")) << SubGxTraceText();
    EXPECT_EQ(ProbeUseCount(plain), 1);
    EXPECT_EQ(device.mTextureUseCount, 2);
    device.SetTexture(nullptr, 1);
    EXPECT_EQ(ProbeUseCount(plain), 0);
    EXPECT_EQ(device.mTextureUseCount, 1);
    device.SetTexture(nullptr, 0);
    delete split;
    delete plain;
}

// Pop only puts the saved values back into the shadow. It must also mark the pixel group dirty, or
// the next draw would skip the group and leave the hardware with the changed state.
TEST_F(GxState, PushChangePopRestoresDepthAndBlendAndMarksThePixelState)
{
    device.EnableStates2(Cmd(0, 0, 0, EGXStateBlock::kStates2Blend).data());
    Draw();
    EGXStateBlock::PushPixelState(state);
    device.SetDepthState(Cmd(0, 1, 1).data());
    device.DisableStates2(Cmd(0, 0, 0, ~EGXStateBlock::kStates2Blend).data());
    Draw();
    EXPECT_EQ(SubGxRegisters().zEnable, 0);
    EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_NONE);
    // Without this the mark left by earlier operations could hide a pop that forgets to set it.
    state.Dirty = 0;
    EGXStateBlock::PopPixelState(state);
    EXPECT_TRUE(state.Dirty & EGXStateBlock::kPixel);
    Draw();
    EXPECT_EQ(SubGxRegisters().zEnable, 1);
    EXPECT_EQ(SubGxRegisters().zFunction, u32(GX_LEQUAL));
    EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_BLEND);
}

// Callers pair every push with a pop, even when the push was refused. The stack therefore
// remembers the refusal and skips one pop; otherwise that pop would remove an entry that belongs
// to an outer caller.
TEST_F(GxState, APushBeyondAStackIsRefusedAndItsPopSkipped)
{
    struct Case {
        bool (*push)(EGXStateBlock&);
        void (*pop)(EGXStateBlock&);
        u32 (*depth)();
        u32 capacity;
    };
    const Case cases[] = {
        {&EGXStateBlock::PushPixelState, &EGXStateBlock::PopPixelState, &EGXStateBlock::GetPixelDepth,
         EGXStateBlock::kPixelStackDepth},
        {&EGXStateBlock::PushViewport, &EGXStateBlock::PopViewport, &EGXStateBlock::GetViewportDepth,
         EGXStateBlock::kViewportStackDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        for (u32 i = 0; i < c.capacity; ++i) {
            // Both marker fields are set each round, and each stack saves the one it covers; the
            // loop number then shows which entry comes back.
            state.States = i;
            state.Viewport[0] = f32(i);
            EXPECT_TRUE(c.push(state));
        }
        EXPECT_FALSE(c.push(state)) << "beyond capacity";
        c.pop(state);   // the refused push's pop: skipped
        EXPECT_EQ(c.depth(), c.capacity);
        // Counts down without letting the unsigned index go below zero inside the body: the test
        // reads i before the decrement, so the body sees capacity - 1 down to 0.
        for (u32 i = c.capacity; i-- > 0;) {
            c.pop(state);
            // Tells the two stacks apart by their capacity, so this line depends on the two
            // capacities being different.
            EXPECT_EQ(c.capacity == EGXStateBlock::kPixelStackDepth ? state.States : u32(state.Viewport[0]), i);
        }
        EXPECT_EQ(c.depth(), 0u);
        // A pop on an empty stack must leave the depth at 0; an unsigned depth would otherwise
        // wrap round.
        c.pop(state);   // unbalanced: ignored
        EXPECT_EQ(c.depth(), 0u);
    }
    state.States = 0;
    state.Viewport[0] = 0;
}

// The scene matrix has not changed in the shadow between these draws, so a plain comparison would
// find nothing to send. The skinned draw in between makes the reload of slot 12 necessary, along
// with selecting it as current.
TEST_F(GxState, SkinnedThenUnskinnedReloadsTheSceneMatrix)
{
    Draw();
    Draw(1);
    SubGxMark();
    Draw(0);
    EXPECT_TRUE(Called("GXLoadPosMtxImm(12)")) << SubGxTraceText();
    EXPECT_TRUE(Called("GXSetCurrentMtx(12)"));
}

// A generator that reads positions is given a texture matrix built from model matrix 0, although
// the generator itself asks for the identity. The last field chooses between the plain matrix and
// a sideways projection.
TEST_F(GxState, APositionGeneratorTakesItsOwnMatrixFromModelMatrixZero)
{
    for (u32 side : {0u, 1u}) {
        SCOPED_TRACE(side);
        EGXStateBlock::Identity(state.ModelMatrices[0]);
        state.ModelMatrices[0][0][3] = 5.0f;
        state.ModelMatrices[0][2][3] = 2.0f;
        state.Mark(EGXStateBlock::kModelMatrices);
        state.TexGenCount = 1;
        state.TexGens[0] = {0, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY, 0, GX_PTIDENTITY, side};
        Draw();
        EXPECT_EQ(SubGxRegisters().texGens[0].matrix, GX_TEXMTX0);
        const GXMtx34& m = SubGxRegisters().texMtx[GX_TEXMTX0];
        // In the sideways form, row 0 is 0.7071 * (row x + row y) and row 1 is the z row. The
        // translation (5, 0, 2) thus becomes 0.7071 * 5 and 2.
        if (side) {
            EXPECT_FLOAT_EQ(m[0][0], 0.7071f);
            EXPECT_FLOAT_EQ(m[0][1], 0.7071f);
            EXPECT_FLOAT_EQ(m[0][3], 0.7071f * 5.0f);
            EXPECT_FLOAT_EQ(m[1][2], 1.0f);
            EXPECT_FLOAT_EQ(m[1][3], 2.0f);
        } else {
            EXPECT_FLOAT_EQ(m[0][0], 1.0f);
            EXPECT_FLOAT_EQ(m[0][3], 5.0f);
            EXPECT_FLOAT_EQ(m[2][3], 2.0f);
        }
        // Puts the generator back to texture coordinates, so the second round and the draw after
        // the loop do not start from a position source.
        state.TexGens[0] = {0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, 0, GX_PTIDENTITY, 0};
    }
    Draw();
}

// On generator 2 a position source is replaced by that generator's own coordinate set, with the
// identity matrix; the built matrix seen in the case above does not apply here.
TEST_F(GxState, APositionSourceOnALaterGeneratorReadsItsCoordinateSet)
{
    state.TexGenCount = 3;
    state.TexGens[2] = {2, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY, 0, GX_PTIDENTITY, 0};
    Draw();
    EXPECT_EQ(SubGxRegisters().texGens[2].source, GX_TG_TEX0 + 2);
    EXPECT_EQ(SubGxRegisters().texGens[2].matrix, GX_IDENTITY);
}

// One element decides the type: -1 at (2, 3) means that w depends on depth, which is perspective;
// 0 means orthographic.
TEST_F(GxState, AProjectionIsSentAsPerspectiveOrOrthographicByItsMatrix)
{
    struct Case {
        f32 m23;   // row 2, column 3 of the engine matrix: row 3, column 2 of the hardware one
        u32 type;
    };
    for (const Case& c : {Case{-1.0f, GX_PERSPECTIVE}, Case{0.0f, GX_ORTHOGRAPHIC}}) {
        EMatrix4 p;
        EMatrix4::SetIdentity(p);
        p.At(2, 3) = c.m23;
        // Completes a consistent matrix: w is the constant 1 for orthographic and has no constant
        // part for perspective.
        p.At(3, 3) = c.m23 == 0.0f ? 1.0f : 0.0f;
        device.SetProjectionMatrix(Block(p).data());
        Draw();
        EXPECT_EQ(SubGxRegisters().projectionType, c.type);
        EXPECT_FLOAT_EQ(SubGxRegisters().projection[3][2], c.m23);
    }
}

// What Apply believes it sent is what the hardware holds.
TEST_F(GxState, TheAppliedShadowMatchesTheRegisterModel)
{
    // Two stages, blending, an alpha test, a second coordinate set and half opacity move many
    // groups away from their defaults, so a register that was not sent is more likely to show.
    EShaderPass pass;
    pass.TextureCount = 2;
    pass.Stages[0].BlendFlags |= EShaderStage::kBlend;
    pass.Stages[0].StateFlags |= EShaderStage::kAlphaTest;
    pass.Stages[1].TextureCoordinateSource = 1;
    device.ApplyPass(&pass, -1);
    device.SetOpacity(0.5f);
    Draw();
    const EGXStateBlock&      h = EGXStateBlock::sApplied;
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_EQ(r.tevStageCount, h.TevStageCount);
    // Goes only as far as the stages in use, the number just compared with the hardware's own
    // count.
    for (u32 s = 0; s < h.TevStageCount; ++s) {
        const EGXTevStage& t = h.TevStages[s];
        EXPECT_EQ(r.tev[s].coordinate, t.TexCoord);
        EXPECT_EQ(r.tev[s].map, t.TexMap);
        EXPECT_EQ(r.tev[s].channel, t.Channel);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(r.tev[s].colourIn[i], t.ColorIn[i]) << s;
            EXPECT_EQ(r.tev[s].alphaIn[i], t.AlphaIn[i]) << s;
        }
        EXPECT_EQ(r.tev[s].colourOp[2], t.ColorScale);
        EXPECT_EQ(r.tev[s].colourOp[3], t.ColorOut);
        EXPECT_EQ(r.tev[s].swapTexture, t.TexSwap);
    }
    EXPECT_EQ(r.texGenCount, h.TexGenCount);
    for (u32 i = 0; i < h.TexGenCount; ++i) {
        EXPECT_EQ(r.texGens[i].source, h.TexGens[i].Source);
        EXPECT_EQ(r.texGens[i].matrix, h.TexGens[i].Matrix);
        EXPECT_EQ(r.texGens[i].postMatrix, h.TexGens[i].PostMatrix);
    }
    const u32 blend[4] = {h.BlendType, h.BlendSrc, h.BlendDst, h.BlendLogicOp};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(r.blend[i], blend[i]);
    EXPECT_EQ(r.zEnable, h.DepthEnable);
    EXPECT_EQ(r.zFunction, h.DepthFunc);
    EXPECT_EQ(r.alphaCompare[1], h.AlphaRef0);
    EXPECT_EQ(r.currentMtx, h.CurrentMatrix);
    EXPECT_EQ(r.channels[0].lightMask, h.Channels[0].LightMask);
    EXPECT_EQ(r.channels[0].materialSource, h.Channels[0].MaterialSource);
    // Compares the matrices byte for byte: both should be copies of the same values, so no
    // tolerance is needed.
    EXPECT_EQ(std::memcmp(r.posMtx[EGXStateBlock::kSceneMatrix], h.ModelViewMatrix, sizeof(GXMtx34)), 0);
}

// ClearRect saves the pixel and viewport state, draws its quad and restores the shadow. The
// hardware still holds the screen matrix afterwards, and only the next draw brings back the
// scene's viewport, depth compare and matrix.
TEST_F(GxState, ClearRectPutsTheSceneStateBack)
{
    const f32 s[8] = {160, -120, 0, 0, 480, 120, 0, 0};
    device.SetViewport(Block(s).data());
    device.SetDepthState(Cmd(1, 3, 0).data());
    Draw();
    f32 rect[4] = {0, 0, 64, 64};
    const f32 colour[4] = {1, 1, 1, 1};
    device.ClearRect(rect, colour);
    // Both stacks are empty again, so each push inside ClearRect had its pop.
    EXPECT_EQ(EGXStateBlock::GetPixelDepth(), 0u);
    EXPECT_EQ(EGXStateBlock::GetViewportDepth(), 0u);
    EXPECT_EQ(SubGxRegisters().currentMtx, EGXStateBlock::kScreenMatrix) << "the quad was drawn in screen space";
    Draw();
    // Left edge of the scene viewport set above: 480 - 160 = 320.
    EXPECT_FLOAT_EQ(SubGxRegisters().viewport[0], 320.0f);
    EXPECT_EQ(SubGxRegisters().zFunction, u32(GX_LESS));
    EXPECT_EQ(SubGxRegisters().currentMtx, EGXStateBlock::kSceneMatrix);
}

} // namespace gxstate_test
