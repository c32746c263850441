// Processor access to the EFB through the poke modes, RGBA8 texture copies, texture and colour-table objects
// and the registers they fill.
#include <gtest/gtest.h>

#include <vector>

#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_rastertev.h"

namespace gxefb_test {

struct GxEfb : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
    }
    void TearDown() override { SubResetGx(); }

    static u32 Peek(u16 x, u16 y)
    {
        u32 c = 0xDEADBEEF;
        GXPeekARGB(x, y, &c);
        return c;
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

TEST_F(GxEfb, PeeksAndPokesReachOnlyPixelsInsideTheEfb)
{
    GXPokeARGB(639, 527, 0x80112233);
    EXPECT_EQ(Peek(639, 527), 0x80112233u);
    EXPECT_EQ(SubGxEfbColour(639, 527), 0x80112233u);
    GXPokeARGB(640, 0, 0x12345678);
    GXPokeARGB(0, 528, 0x12345678);
    EXPECT_EQ(Peek(640, 0), 0u);
    EXPECT_EQ(Peek(0, 528), 0u);
    EXPECT_EQ(SubGxEfbColour(0, 0), 0xFF000000u) << "a poke past the edge must not wrap onto another pixel";

    GXPokeZ(10, 10, 0x1234567);           // depth keeps 24 bits
    u32 z = 0;
    GXPeekZ(10, 10, &z);
    EXPECT_EQ(z, 0x234567u);
    GXPeekZ(700, 10, &z);
    EXPECT_EQ(z, 0u);
}

TEST_F(GxEfb, PokesGoThroughTheAlphaCompareBlendAndUpdateModes)
{
    SubGxFillEfb(0, 0, 8, 1, 0xFF204060);
    // Alpha compare: only colours whose alpha passes are written.
    GXPokeAlphaMode(GX_GREATER, 0x80);
    GXPokeARGB(0, 0, 0x10FFFFFF);
    GXPokeARGB(1, 0, 0x90FFFFFF);
    EXPECT_EQ(Peek(0, 0), 0xFF204060u);
    EXPECT_EQ(Peek(1, 0), 0x90FFFFFFu);
    GXPokeAlphaMode(GX_ALWAYS, 0);

    // Blend one/zero replaces; source alpha mixes; a logic clear writes zero.
    GXPokeBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXPokeARGB(2, 0, 0x00000000);
    EXPECT_EQ(Peek(2, 0), 0x00000000u);
    GXPokeBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXPokeARGB(3, 0, 0xFFFFFFFF);
    EXPECT_EQ(Peek(3, 0), 0xFFFFFFFFu);
    GXPokeBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXPokeARGB(4, 0, 0xFFFFFFFF);
    EXPECT_EQ(Peek(4, 0), 0u);
    GXPokeBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);

    // Update masks keep what they protect.
    GXPokeColorUpdate(GX_FALSE);
    GXPokeARGB(5, 0, 0x11AABBCC);
    EXPECT_EQ(Peek(5, 0), 0x11204060u);
    GXPokeColorUpdate(GX_TRUE);
    GXPokeAlphaUpdate(GX_FALSE);
    GXPokeARGB(6, 0, 0x11AABBCC);
    EXPECT_EQ(Peek(6, 0), 0xFFAABBCCu);
}

TEST_F(GxEfb, TheZPokeModeComparesAndMayKeepTheDepth)
{
    SubGxFillEfbDepth(0, 0, 2, 1, 1000);
    GXPokeZMode(GX_TRUE, GX_LESS, GX_TRUE);
    GXPokeZ(0, 0, 2000);
    GXPokeZ(1, 0, 500);
    u32 a = 0, b = 0;
    GXPeekZ(0, 0, &a);
    GXPeekZ(1, 0, &b);
    EXPECT_EQ(a, 1000u);
    EXPECT_EQ(b, 500u);
    GXPokeZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXPokeZ(1, 0, 7);
    GXPeekZ(1, 0, &b);
    EXPECT_EQ(b, 500u);
}

TEST_F(GxEfb, AnRgba8CopyWritesTiledAlphaRedThenGreenBlueAndClears)
{
    // A 5 x 5 copy spans 2 x 2 tiles; pixel (4, 4) lands in the fourth tile's first texel.
    for (u16 y = 0; y < 5; ++y)
        for (u16 x = 0; x < 5; ++x)
            SubGxFillEfb(x, y, 1, 1, u32(0x10 + x) << 24 | u32(y) << 16 | u32(x) << 8 | u32(x + y));
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0x123456);
    GXSetTexCopySrc(0, 0, 5, 5);
    GXSetTexCopyDst(5, 5, GX_TF_RGBA8, GX_FALSE);
    std::vector<u8> out(4 * 64, 0xEE);
    GXCopyTex(out.data(), GX_TRUE);
    // Tile 0, texel (1, 2): index 9.
    EXPECT_EQ(out[18], 0x11);                // alpha
    EXPECT_EQ(out[19], 2);                   // red
    EXPECT_EQ(out[32 + 18], 1);              // green
    EXPECT_EQ(out[32 + 19], 3);              // blue
    // Tile 3 (second row, second column), texel (0, 0).
    EXPECT_EQ(out[3 * 64 + 0], 0x14);
    EXPECT_EQ(out[3 * 64 + 1], 4);
    EXPECT_EQ(out[3 * 64 + 32], 4);
    EXPECT_EQ(out[3 * 64 + 33], 8);
    // The copied rectangle is cleared (RGBA6 keeps six bits a channel), what lies outside it is not.
    EXPECT_EQ(SubGxEfbDepth(4, 4), 0x123456u);
    EXPECT_EQ(SubGxEfbColour(5, 0), 0xFF000000u);
    EXPECT_NE(SubGxEfbColour(4, 4), u32(0x14) << 24 | 4u << 16 | 4u << 8 | 8u);
}

TEST_F(GxEfb, TextureAndColourTableObjectsLandInTheRegisterModel)
{
    const u8 table[6] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF};   // big-endian entries
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, table, GX_TL_IA8, 3);
    GXLoadTlut(&tlut, 5);
    const u8 image[32] = {};
    GXTexObj obj;
    GXInitTexObjCI(&obj, image, 8, 4, GX_TF_C8, GX_REPEAT, GX_CLAMP, GX_FALSE, 5);
    GXLoadTexObj(&obj, 3);
    const SubGxRegisterModel& r = SubGxRegisters();
    ASSERT_EQ(r.tlut[5].size(), 3u);
    EXPECT_EQ(r.tlut[5][0], 0x1234);
    EXPECT_EQ(r.tlut[5][1], 0xABCD);
    EXPECT_EQ(r.tlut[5][2], 0x00FF);
    EXPECT_TRUE(r.mapLoaded[3]);
    EXPECT_EQ(r.mapObject[3].image, image);
    EXPECT_EQ(r.mapObject[3].width, 8);
    EXPECT_EQ(r.mapObject[3].tlut, 5u);
    EXPECT_EQ(r.mapObject[3].wrapS, GX_REPEAT);

    // Level-of-detail settings and a new TLUT travel with the object; the loaded copy keeps them.
    GXInitTexObjLOD(&obj, GX_LIN_MIP_NEAR, GX_NEAR, 0.0f, 2.0f, -0.5f, GX_FALSE, GX_TRUE, GX_ANISO_4);
    GXInitTexObjTlut(&obj, 7);
    GXLoadTexObj(&obj, 4);
    EXPECT_EQ(r.mapObject[4].minFilter, GX_LIN_MIP_NEAR);
    EXPECT_EQ(r.mapObject[4].magFilter, GX_NEAR);
    EXPECT_EQ(r.mapObject[4].filter, GX_NEAR) << "level 0 is sampled with the magnification filter";
    EXPECT_EQ(r.mapObject[4].maxLod, 2.0f);
    EXPECT_EQ(r.mapObject[4].lodBias, -0.5f);
    EXPECT_TRUE(r.mapObject[4].edgeLod);
    EXPECT_FALSE(r.mapObject[4].biasClamp);
    EXPECT_EQ(r.mapObject[4].maxAniso, GX_ANISO_4);
    EXPECT_EQ(r.mapObject[4].tlut, 7u);
    EXPECT_EQ(r.mapObject[3].tlut, 5u) << "the earlier load keeps its own copy";
    EXPECT_EQ(GXGetTexObjHeight(&obj), 4);
    GXInitTexObj(&obj, image, 8, 6, GX_TF_RGB5A3, GX_CLAMP, GX_CLAMP, GX_FALSE);
    EXPECT_EQ(obj.tlut, GX_MAX_TLUT) << "a direct object reads no TLUT";
    EXPECT_EQ(obj.filter, GX_LINEAR) << "a fresh object forgets the earlier settings";
    EXPECT_EQ(obj.maxAniso, GX_ANISO_1);
    EXPECT_EQ(GXGetTexObjHeight(&obj), 6);

    GXSetTevColorS10(3, GXColorS10{-90, 0, -114, 135});
    EXPECT_EQ(r.tevColourS10[3].r, -90);
    EXPECT_EQ(r.tevColourS10[3].a, 135);
    GXSetTevSwapModeTable(2, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
    EXPECT_EQ(r.swapTable[2][0], GX_CH_BLUE);
    EXPECT_EQ(r.swapTable[2][3], GX_CH_ALPHA);
    GXSetNumChans(2);
    EXPECT_EQ(r.numChans, 2u);
    GXPixModeSync();
    EXPECT_EQ(r.pixModeSyncs, 1u);
}

// A colour table's widened colours, which the pixel pipeline samples, always match the entries last loaded: a
// table loaded again as it was keeps them, a changed entry, length or format makes them again, and a load while
// the pipeline is off keeps none (a sample then decodes its entry).
TEST_F(GxEfb, AColourTablesWidenedColoursFollowEveryLoadWhileThePipelineIsOn)
{
    struct Step {
        const char*      what;
        bool             pipeline;
        u32              format;
        std::vector<u16> entries;
    };
    const Step steps[] = {
        {"first load", true, GX_TL_IA8, {0x1234, 0xABCD, 0x00FF}},
        {"the same again", true, GX_TL_IA8, {0x1234, 0xABCD, 0x00FF}},
        {"one entry changed", true, GX_TL_IA8, {0x1234, 0xABCE, 0x00FF}},
        {"another format", true, GX_TL_RGB565, {0x1234, 0xABCE, 0x00FF}},
        {"longer", true, GX_TL_RGB565, {0x1234, 0xABCE, 0x00FF, 0xF800}},
        {"shorter", true, GX_TL_RGB565, {0x1234, 0xABCE}},
        {"pipeline off", false, GX_TL_RGB5A3, {0x8421, 0x7FFF}},
        {"on again, the same table", true, GX_TL_RGB5A3, {0x8421, 0x7FFF}},
    };
    const SubGxRegisterModel& r = SubGxRegisters();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<u8> bytes;
        for (u16 e : s.entries)
            bytes.push_back(u8(e >> 8)), bytes.push_back(u8(e));
        GXTlutObj tlut;
        GXInitTlutObj(&tlut, bytes.data(), s.format, u16(s.entries.size()));
        SubRasterEnable(s.pipeline);
        GXLoadTlut(&tlut, 6);
        bytes.assign(bytes.size(), 0xEE);   // the load keeps its own copy
        EXPECT_EQ(r.tlut[6], s.entries);
        EXPECT_EQ(r.tlutFormat[6], s.format);
        std::vector<u32> widened(s.entries.size());
        SubTexDecodeTlut(s.format, s.entries.data(), u32(s.entries.size()), widened.data());
        EXPECT_EQ(r.tlutColours[6], s.pipeline ? widened : std::vector<u32>{});
    }
    SubRasterEnable(false);
}

} // namespace gxefb_test
