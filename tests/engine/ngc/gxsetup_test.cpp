// The GX device's light set-up and material-stage set-up, read from the state shadow, the register model and
// the GX trace.
#include "gx_test_support.h"

#include <cmath>

#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "gx_texture_probe.h"

namespace gxsetup_test {

// Puts the device through pass, light, state, opacity and texture operations, draws, and compares
// what reached the register model with values worked out by hand. Registers are read after the
// draw, since that is when the state shadow is sent on. Two builders feed the cases: one packs a
// light block byte by byte, the other unpacks two blend codes into a blended two-stage pass. Cases
// that change opacity, textures or state bits set them back at their end. The sphere-map case
// stands apart: it calls a static function and needs no draw.
class GxSetup : public GxStateFixture {
protected:
    // A light block: directional lights (colour, direction) and point lights (position, range, colour).
    struct Directional {
        // Six floats, exactly the 24 bytes that Lights copies per entry, so the member order is
        // the layout of the block.
        f32 colour[3], dir[3];
    };
    // Seven floats, 28 bytes copied into an entry of 32; the last four bytes of the entry stay
    // zero.
    struct Point {
        f32 pos[3], range, colour[3];
    };
    // Packs the lights at fixed byte offsets: ambient at 0, directional lights from 16 in steps of
    // 24, point lights from 112 in steps of 32. It leaves count and secondCount at zero, so a test
    // must set them itself or no light is used. More than four directional lights would run into
    // the point lights.
    static ELightBlock Lights(std::vector<Directional> d, std::vector<Point> p)
    {
        ELightBlock block{};
        const f32 ambient[3] = {0.5f, 0.5f, 0.5f};
        std::memcpy(block.lights, ambient, sizeof ambient);
        for (size_t i = 0; i < d.size(); ++i)
            std::memcpy(block.lights + 16 + 24 * i, &d[i], 24);
        // The point lights start after room for four directional ones, however many were given: 16
        // + 4 * 24 = 112.
        for (size_t i = 0; i < p.size(); ++i)
            std::memcpy(block.lights + 112 + 32 * i, &p[i], 28);
        return block;
    }
    // Applies a default pass, sends the block with its own two counts and draws, so the caller can
    // read the channel and light registers straight afterwards.
    void Lit(const ELightBlock& block)
    {
        EShaderPass pass;   // MaterialFlags bit 3: lit with the pass's colours
        device.ApplyPass(&pass, -1);
        device.SetLights(Block(block, u8(block.count), u8(block.secondCount)).data());
        Draw();
    }
    // Fills both stages from packed codes, two bits for each selector with the lowest bits first:
    // 0x4A unpacks to (2, 2, 0, 1) and 0x58 to (0, 2, 1, 1). Both stages get the blend flag; the
    // remaining fields keep their defaults.
    static void TwoStagePass(EShaderPass& pass, u32 e0, u32 e1)
    {
        pass.TextureCount = 2;
        for (u32 i = 0; i < 2; ++i) {
            const u32 e = i ? e1 : e0;
            for (u32 t = 0; t < 4; ++t)
                pass.Stages[i].BlendEquation[t] = u8((e >> (2 * t)) & 3);
            pass.Stages[i].BlendFlags |= EShaderStage::kBlend;
        }
    }
};

TEST_F(GxSetup, ASkippedPointLightDoesNotTakeALightSlot)
{
    // One directional light and two point lights, the first with a range of 0.005, which is small
    // enough to be skipped.
    ELightBlock block = Lights({{{1, 1, 1}, {0, 0, -1}}}, {{{0, 0, 0}, 0.005f, {1, 0, 0}}, {{1, 2, 3}, 2.0f, {0, 1, 0}}});
    block.count = 1;
    block.secondCount = 2;
    Lit(block);
    // Two lights survive out of three, so the mask is 1 | 2 = 3. Had the skipped light kept its
    // slot, the green one would sit at bit 2 and the mask would differ.
    EXPECT_EQ(state.Channels[0].LightMask, 3u);
    EXPECT_EQ(SubGxRegisters().channels[0].lightMask, 3u);
    EXPECT_EQ(SubGxRegisters().channels[0].enable, 1);
    EXPECT_EQ(SubGxRegisters().channels[0].attenuationFn, GX_AF_SPOT);
    // Light 1 is the second point light: green, at its place, k = (0.8, 0.0, 2 / range squared).
    const GXLightObj& point = SubGxRegisters().lights[1];
    // 1.0 becomes 0.5, and 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(point.colour.g, 127) << "halved by SetLights, then times the pass's diffuse 1.0";
    EXPECT_EQ(point.colour.r, 0);
    EXPECT_FLOAT_EQ(point.pos[2], 3.0f);
    EXPECT_FLOAT_EQ(point.k[0], 0.8f);
    EXPECT_FLOAT_EQ(point.k[1], 0.0f);
    // The range is 2, so 2 / (2 * 2) = 0.5.
    EXPECT_FLOAT_EQ(point.k[2], 0.5f);
    EXPECT_FLOAT_EQ(point.a[0], 1.0f);
    // Light 0 is the directional light, far away against its direction.
    EXPECT_FLOAT_EQ(SubGxRegisters().lights[0].pos[2], 3.4028234e15f);
    EXPECT_EQ(SubGxRegisters().ambient[0].r, 63) << "0.5 halved, times the pass's ambient 1.0";
}

// A zero vector cannot be normalised, so this guards against a division by its length: a NaN in
// the position would fail each of the three comparisons.
TEST_F(GxSetup, AZeroLengthDirectionPutsTheLightAtTheOrigin)
{
    ELightBlock block = Lights({{{1, 1, 1}, {0, 0, 0}}}, {});
    block.count = 1;
    Lit(block);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(SubGxRegisters().lights[0].pos[i], 0.0f);
}

// Runs the shadow draw with the lit bit clear and set and expects the same registers both times:
// channel 0 disabled, no lights in its mask, and a black material at half alpha.
TEST_F(GxSetup, ShadowColourIgnoresTheLightsWhateverTheLitBitSays)
{
    ELightBlock block = Lights({{{1, 1, 1}, {0, 0, -1}}}, {});
    block.count = 1;
    for (u32 lit : {0u, EGXStateBlock::kStateLit}) {
        SCOPED_TRACE(lit);
        // An opaque draw first: the shadow does not keep its blend.
        EShaderPass opaque;
        device.SetStates(Cmd(0, 0, 0, 0).data());
        device.ApplyPass(&opaque, -1);
        Draw();
        // Proves that blending was off just before the shadow draw, so the blend registers read
        // below come from the shadow state and are not left over.
        ASSERT_EQ(SubGxRegisters().blend[0], GX_BM_NONE);
        device.SetLights(Block(block, 1, 0).data());
        device.SetStates(Cmd(0, 0, 0, EGXStateBlock::kStateShadow | lit).data());
        Draw();
        const GXColor a = SubGxRegisters().ambient[0], m = SubGxRegisters().material[0];
        // Packs red to alpha from the high byte down, so one comparison covers the four components
        // and a failure shows the whole colour.
        EXPECT_EQ(u32(a.r) << 24 | u32(a.g) << 16 | u32(a.b) << 8 | a.a, 0x00000000u);
        // Black with alpha 0x7F, which is 127 = 0.5 * 255 cut to a whole number.
        EXPECT_EQ(u32(m.r) << 24 | u32(m.g) << 16 | u32(m.b) << 8 | m.a, 0x0000007Fu);
        EXPECT_EQ(SubGxRegisters().channels[0].enable, 0);
        EXPECT_EQ(SubGxRegisters().channels[0].lightMask, 0u);
        EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_BLEND) << "drawn blended";
        EXPECT_EQ(SubGxRegisters().blend[1], GX_BL_SRCALPHA) << "at the material's half opacity";
        EXPECT_EQ(SubGxRegisters().blend[2], GX_BL_INVSRCALPHA);
    }
    device.SetStates(Cmd(0, 0, 0, 0).data());
}

// A second TEV stage appears when the pass has a tint for the chosen index or the opacity is below
// one; with neither, the pass stays at one stage.
TEST_F(GxSetup, ATintStageComesWithATintOrAnOpacity)
{
    struct Case {
        s32 tint;
        f32 opacity;
        u32 stages;
        // Read only when two stages are expected; the 0 of the first case is never compared.
        u8  alpha;
    };
    // -1 means no tint. The tinted case has a zero top byte yet expects alpha 255, because the
    // alpha comes from the opacity and not from the tint; at 0.5 it is 127.
    for (const Case& c : {Case{-1, 1.0f, 1, 0}, Case{0x00112233, 1.0f, 2, 255}, Case{-1, 0.5f, 2, 127}}) {
        SCOPED_TRACE(c.tint);
        EShaderPass pass;
        // Marks the stage as one that takes its tint from the pass's index table.
        pass.Stages[0].StateFlags |= EShaderStage::kSelectable;
        pass.IndexTable[3] = u32(c.tint);
        // Index 3 picks IndexTable[3], the entry filled in just above.
        device.ApplyPass(&pass, 3);
        device.SetOpacity(c.opacity);
        Draw();
        EXPECT_EQ(SubGxRegisters().tevStageCount, c.stages);
        if (c.stages == 2) {
            EXPECT_EQ(SubGxRegisters().kColour[3].a, c.alpha);
            // Input 0 is the previous stage's colour, so the tint stage works on the result of
            // stage 0 and takes its constant from K3.
            EXPECT_EQ(SubGxRegisters().tev[1].colourIn[2], 0u);
            EXPECT_EQ(SubGxRegisters().tev[1].kColourSel, GX_TEV_KCSEL_K3);
            EXPECT_EQ(SubGxRegisters().tev[1].kAlphaSel, GX_TEV_KASEL_K3_A);
        }
        if (c.tint != -1) {
            // The tint is laid out as 0x00RRGGBB: 0x00112233 gives red 0x11 and blue 0x33.
            EXPECT_EQ(SubGxRegisters().kColour[3].r, 0x11);
            EXPECT_EQ(SubGxRegisters().kColour[3].b, 0x33);
        }
    }
    device.SetOpacity(1.0f);
}

// With every selector at zero and no blend flag set here, one texture needs one TEV stage, and the
// frame is simply overwritten.
TEST_F(GxSetup, OneTexturedOpaqueStageModulatesTheRasterisedColour)
{
    ETexture* texture = MakeProbeTexture();
    device.SetTexture(texture, 0);
    EShaderPass pass;
    pass.Stages[0].BlendEquation[0] = 0, pass.Stages[0].BlendEquation[1] = 0;
    pass.Stages[0].BlendEquation[2] = 0, pass.Stages[0].BlendEquation[3] = 0;
    device.ApplyPass(&pass, -1);
    Draw();
    const SubGxTevStageRegs& t = SubGxRegisters().tev[0];
    EXPECT_EQ(SubGxRegisters().tevStageCount, 1u);
    EXPECT_EQ(t.map, 0u);
    EXPECT_EQ(t.coordinate, 0u);
    // Inputs a, b, c, d of the TEV's d + (1 - c) * a + c * b. With zero in a and d, the rasterised
    // colour in b and the texture in c, what remains is their product.
    const u32 colour[4] = {15, 10, 8, 15};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(t.colourIn[i], colour[i]);
    // The product is doubled, so a rasterised colour of one half gives the texture at full
    // strength.
    EXPECT_EQ(t.colourOp[2], GX_CS_SCALE_2);
    EXPECT_EQ(state.BlendSrc, GX_BL_ONE);
    EXPECT_EQ(state.BlendDst, GX_BL_ZERO);
    EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_NONE) << "an opaque pass does not blend";
    // The texture is taken off the device before it is deleted, so that the stage does not keep a
    // pointer to freed memory.
    device.SetTexture(nullptr, 0);
    delete texture;
}

// Stage 0's code 0x4A, selectors (2, 2, 0, 1), leaves the frame as it is. It then has no colour of
// its own to add, and the hardware blend has to follow stage 1's code.
TEST_F(GxSetup, StageZeroKeepingTheDestinationHandsTheBlendToStageOne)
{
    struct Case {
        u32 e1;
        u32 source, destination;
    };
    // The codes differ only in the second selector, 2 in 0x58 and 1 in 0x54. That alone turns the
    // destination factor from one into the inverse source alpha.
    for (const Case& c : {Case{0x58, GX_BL_ONE, GX_BL_ONE}, Case{0x54, GX_BL_ONE, GX_BL_INVSRCALPHA}}) {
        SCOPED_TRACE(c.e1);
        EShaderPass pass;
        TwoStagePass(pass, 0x4A, c.e1);
        device.ApplyPass(&pass, -1);
        Draw();
        EXPECT_EQ(SubGxRegisters().blend[0], GX_BM_BLEND);
        EXPECT_EQ(SubGxRegisters().blend[1], c.source);
        EXPECT_EQ(SubGxRegisters().blend[2], c.destination);
        EXPECT_EQ(SubGxRegisters().blend[3], GX_LO_CLEAR);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(SubGxRegisters().tev[0].colourIn[i], 15u) << "stage 0's colour is black";
    }
}

// Two blended stages that both produce colour need a third TEV stage to join them, since the
// hardware blends with the frame only once. Its inputs depend on stage 1's code.
TEST_F(GxSetup, TheCombiningStageMixesByStageOnesCode)
{
    struct Case {
        u32 e1;
        u32 colour[4];
    };
    // In the 0x44 row the inputs are register 2, the previous colour, the previous alpha and zero:
    // stage 0's colour is mixed towards stage 1's by stage 1's alpha.
    const Case cases[] = {
        {0x44, {6, 0, 1, 15}}, {0x58, {15, 0, 7, 6}}, {0x64, {6, 0, 14, 15}},
        {0x01, {15, 12, 0, 15}},   // not in the table: stage 1's result, not what the stage held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e1);
        EShaderPass pass;
        TwoStagePass(pass, 0x00, c.e1);
        device.ApplyPass(&pass, -1);
        Draw();
        // Stage 0 (to register 2), stage 1 pass-through, the combining stage.
        ASSERT_EQ(SubGxRegisters().tevStageCount, 3u);
        // Stage 0 writes to register 2 because stage 1 overwrites the previous-result register;
        // without that the combining stage could not reach stage 0's colour.
        EXPECT_EQ(SubGxRegisters().tev[0].colourOp[3], GX_TEVREG2);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(SubGxRegisters().tev[2].colourIn[i], c.colour[i]) << i;
        EXPECT_EQ(SubGxRegisters().tev[2].alphaIn[3], 3u);
    }
}

// The count of five is three stages for the split texture, one for the plain texture and one to
// combine them. Map numbers run on across the stages: the split texture holds 0 and 1, so the
// plain one gets 2.
TEST_F(GxSetup, ATwoMapTextureTakesThreeStagesAndStageOneStartsAtMapTwo)
{
    ETexture* split = MakeProbeTexture(138, 8);   // two maps
    ETexture* plain = MakeProbeTexture();
    device.SetTexture(split, 0);
    device.SetTexture(plain, 1);
    EShaderPass pass;
    TwoStagePass(pass, 0x00, 0x00);
    // Sends stage 1 to the second coordinate set, so its coordinate index can be told apart from
    // stage 0's.
    pass.Stages[1].TextureCoordinateSource = 1;
    device.ApplyPass(&pass, -1);
    Draw();
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_EQ(r.tev[0].map, 0u);
    EXPECT_EQ(r.tev[1].map, 1u);
    EXPECT_EQ(r.tev[2].map, GX_TEXMAP_NULL);
    // The two maps are read through different swap tables, and the third stage reads no map at
    // all.
    EXPECT_EQ(r.tev[0].swapTexture, 1u);
    EXPECT_EQ(r.tev[1].swapTexture, 2u);
    EXPECT_EQ(r.tev[3].map, 2u) << "stage 1's texture";
    EXPECT_EQ(r.tev[3].coordinate, 1u);
    EXPECT_EQ(r.tevStageCount, 5u);
    EXPECT_EQ(r.tevColour[GX_TEVREG0].r, 255);
    EXPECT_EQ(r.tevColour[GX_TEVREG1].b, 255);
    device.SetTexture(nullptr, 1);
    device.SetTexture(nullptr, 0);
    delete split;
    delete plain;
}

// Varies the source on stage 1 only, so the results are read from generator 1; stage 0 keeps its
// default and accounts for the first of the two generators.
TEST_F(GxSetup, CoordinateSourcesChooseGeneratorsAndDeviceFlags)
{
    struct Case {
        u8   source;
        u32  genSource, post;
        bool secondUv, envMap;
    };
    // Sources 1 and 6 read the second set and raise the flag for it. Source 3 reads the same
    // generator input but raises only the environment-map flag. Sources 4, 5 and 6 go through a
    // post matrix, three rows past the first one.
    const Case cases[] = {
        {0, GX_TG_TEX0, GX_PTIDENTITY, false, false},
        {1, GX_TG_TEX0 + 1, GX_PTIDENTITY, true, false},
        {3, GX_TG_TEX0 + 1, GX_PTIDENTITY, false, true},   // on stage 1: its own coordinate set
        {5, GX_TG_TEX0, GX_PTTEXMTX0 + 3, false, false},
        {6, GX_TG_TEX0 + 1, GX_PTTEXMTX0 + 3, true, false},
        {4, GX_TG_POS, GX_PTTEXMTX0 + 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.source));
        EShaderPass pass;
        TwoStagePass(pass, 0x00, 0x00);
        pass.Stages[1].TextureCoordinateSource = c.source;
        pass.Stages[1].UScale = 1.0f;
        pass.Stages[1].VScale = 1.0f;
        pass.Stages[1].UOffset = 0.25f;
        device.ApplyPass(&pass, -1);
        Draw();
        EXPECT_EQ(SubGxRegisters().texGenCount, 2u);
        EXPECT_EQ(SubGxRegisters().texGens[1].source, c.genSource);
        EXPECT_EQ(SubGxRegisters().texGens[1].postMatrix, c.post);
        EXPECT_EQ(device.mSecondUvSet != 0, c.secondUv);
        EXPECT_EQ(device.mEnvMapOnCpu != 0, c.envMap);
        // Only a stage with a post matrix carries its offset there; the identity slot has no
        // offset to check.
        if (c.post != GX_PTIDENTITY) {
            EXPECT_FLOAT_EQ(SubGxRegisters().postMtx[c.post][0][3], 0.25f) << "the stage's u offset";
            EXPECT_TRUE(state.States & EGXStateBlock::kStateProjection1);
        }
    }
}

// The normal is at right angles to the position, so the reflection stays (1, 0, 0). Adding its
// length 1 and a further 1 to z gives (1, 0, 2), of length 2.2361. Normalised, that is (0.4472, 0,
// 0.8944), and halving x and adding 0.5 gives 0.7236. With only one of the two added, u would be
// 0.8536.
TEST_F(GxSetup, SphereMapCoordinatesAddBothTheLengthAndOne)
{
    GXMtx34 identity;
    EGXStateBlock::Identity(identity);
    const f32 position[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    f32 r[3];
    EGXDevice::ComputeSphereMapUV(position, normal, identity, identity, r);
    EXPECT_NEAR(r[0], 0.7236f, 1e-4f);
    EXPECT_NEAR(r[1], 0.5f, 1e-6f);
    EXPECT_NEAR(r[2], 0.8944f, 1e-4f);
}

} // namespace gxsetup_test
