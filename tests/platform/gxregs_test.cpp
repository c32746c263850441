// The GX substitute's register model and validator: what the state calls leave in the hardware, and the
// findings a primitive over inconsistent state gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk_gxregs.h"
#include "sdk_test.h"

namespace gxregs_test {

// SetUp resets the processor model and loads what a draw without findings needs, so a finding in a
// test comes from the state that the test itself changed.
struct GxRegs : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        // A consistent start: the position matrix the current matrix names is loaded.
        GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        SubGxClearFindings();
    }
    void TearDown() override
    {
        // The strict test switches strict mode on in this process and leaves it to this line to
        // switch it off again.
        SubGxSetStrict(false);
        SubResetGx();
    }

    // Draws one quad of four direct positions so that the validator looks at the current state,
    // then returns the finding codes in order and empties the list. Apart from the position
    // descriptor the state stays as it was, so a later call checks it again.
    static std::vector<std::string> Codes()
    {
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; ++i)
            GXPosition3f32(0, 0, 0);
        GXEnd();
        std::vector<std::string> codes;
        for (const SubGxFinding& f : SubGxFindings())
            codes.push_back(f.code);
        SubGxClearFindings();
        return codes;
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

using CodeList = std::vector<std::string>;

TEST_F(GxRegs, StateCallsLandInTheRegisters)
{
    GXSetTevOrder(2, 1, 3, GX_COLOR0A0);
    GXSetTevColorIn(2, 15, 8, 10, 15);
    GXSetTevColorOp(2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVREG2);
    GXSetTexCoordGen2(1, GX_TG_MTX2x4, GX_TG_TEX0 + 1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, 5, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_EQ(r.tev[2].coordinate, 1u);
    EXPECT_EQ(r.tev[2].map, 3u);
    EXPECT_EQ(r.tev[2].colourIn[1], 8u);
    EXPECT_EQ(r.tev[2].colourOp[2], GX_CS_SCALE_2);
    // Index 3 is the destination register, although the call passes the clamp flag between the
    // scale and the destination.
    EXPECT_EQ(r.tev[2].colourOp[3], GX_TEVREG2);
    EXPECT_EQ(r.texGens[1].source, GX_TG_TEX0 + 1);
    EXPECT_EQ(r.channels[0].lightMask, 5u) << "channel 4 sets colour 0";
    EXPECT_EQ(r.channels[2].lightMask, 5u) << "and alpha 0";
    EXPECT_EQ(r.channels[1].lightMask, 0u);
    EXPECT_EQ(r.blend[1], GX_BL_SRCALPHA);
    EXPECT_EQ(r.zFunction, u32(GX_LESS));
    EXPECT_EQ(r.zUpdate, 0);
    // The text gives the arguments as numbers. It matches only while GXSetZMode is the last state
    // call above; reading the registers does not replace it.
    EXPECT_EQ(SubGxLastCall(), "GXSetZMode(1, 1, 0)");
}

TEST_F(GxRegs, LightObjectsCarryWhatTheyWereGiven)
{
    GXLightObj light{};
    GXInitLightPos(&light, 1, 2, 3);
    GXInitLightColor(&light, {10, 20, 30, 255});
    GXInitLightAttnK(&light, 0.8f, 0.0f, 0.5f);
    GXInitLightDistAttn(&light, 0.0f, 0.0f, GX_DA_OFF);
    EXPECT_FLOAT_EQ(light.k[0], 1.0f) << "distance attenuation off";
    // Switching distance attenuation off replaced the 0.8 in k[0] with 1.0, so the coefficients
    // are given again before the light is loaded.
    GXInitLightAttnK(&light, 0.8f, 0.0f, 0.5f);
    // The light is named by a bit, not by an index: 1u << 3 is 8 and fills slot 3.
    GXLoadLightObjImm(&light, 1u << 3);
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_TRUE(r.lightLoaded[3]);
    EXPECT_FALSE(r.lightLoaded[2]);
    EXPECT_FLOAT_EQ(r.lights[3].pos[1], 2.0f);
    EXPECT_FLOAT_EQ(r.lights[3].k[2], 0.5f);
    EXPECT_EQ(r.lights[3].colour.b, 30);
}

TEST_F(GxRegs, AConsistentStartHasNoFindings)
{
    EXPECT_EQ(Codes(), CodeList{});
}

TEST_F(GxRegs, TheValidatorNamesEachFault)
{
    struct Case {
        const char* name;
        void (*make)();
        const char* code;
    };
    const Case cases[] = {
        {"current matrix not loaded", [] { GXSetCurrentMtx(6); }, "matrix-unloaded"},
        {"current matrix of no kind", [] { GXSetCurrentMtx(31); }, "matrix-id"},
        {"no TEV stage", [] { GXSetNumTevStages(0); }, "tev-count"},
        {"seventeen TEV stages", [] { GXSetNumTevStages(17); }, "tev-count"},
        {"a map never loaded", [] { GXSetTevOrder(0, GX_TEXCOORD_NULL, 1, GX_COLOR0A0); }, "tev-map"},
        {"a coordinate beyond the generators", [] { GXSetTevOrder(0, 1, GX_TEXMAP_NULL, GX_COLOR0A0); }, "tev-coord"},
        {"nine generators", [] { GXSetNumTexGens(9); }, "texgen-count"},
        {"a generator's texture matrix not loaded",
         [] { GXSetTexCoordGen2(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY); }, "matrix-unloaded"},
        {"a post matrix id of no kind",
         [] { GXSetTexCoordGen2(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, 65); }, "matrix-id"},
        {"a light mask naming an unloaded light",
         [] { GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, 2, GX_DF_CLAMP, GX_AF_SPOT); },
         "light-unloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        c.make();
        const CodeList codes = Codes();
        // Only the presence of the expected code is required, so a fault may give other findings
        // beside it.
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end());
    }
    // Loading what was missing mends it.
    GXLightObj light{};
    // The last case is still in force here: its mask 2 is bit 1, which names light 1, and this
    // load fills that slot. A case added after it would leave its own fault in place instead.
    GXLoadLightObjImm(&light, 1u << 1);
    EXPECT_EQ(Codes(), CodeList{});
}

TEST_F(GxRegs, StrictModeStopsAtTheFirstFinding)
{
    SubGxSetStrict(true);
    GXSetNumTevStages(0);
    // The statement runs in a child process that dies, so this process goes on to TearDown with
    // strict mode still on.
    EXPECT_DEATH(Codes(), "GX validator: tev-count");
}

} // namespace gxregs_test
