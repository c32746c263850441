// The EFB mosaic, the device's accessors, the swap tables set at start-up and the counter sample.
#include "gx_test_support.h"

#include "sdk_gxefb.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

namespace gxmosaic_test {

// Checks the mosaic effect on a simulated embedded frame buffer, along with device accessors,
// start-up registers and counter sampling. SetUp paints pixels whose colour encodes their own
// coordinates, so a case can tell from a block's colour where it was sampled, and puts them at the
// far plane so that a negative threshold catches them. Cases then run the effect and compare
// colours and depths, or whole pictures. Block choice depends on the shared frame clock, so the
// timing cases control it.
class GxMosaic : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        // A picture whose every pixel differs, at the far plane.
        for (u32 y = 0; y < 120; ++y)
            for (u32 x = 0; x < 160; ++x)
                SubGxFillEfb(x, y, 1, 1, 0x40000000u | x << 12 | y);
        SubGxFillEfbDepth(0, 0, 160, 120, 0xFFFFFF);
    }
    // Reads the painted 160 x 120 area row by row; changes outside it go unnoticed.
    static std::vector<u32> Picture()
    {
        std::vector<u32> p;
        for (u32 y = 0; y < 120; ++y)
            for (u32 x = 0; x < 160; ++x)
                p.push_back(SubGxEfbColour(x, y));
        return p;
    }
    // The effect takes its rectangle as fractions of these two sizes, so dividing a pixel position
    // by them gives its argument.
    static f32 W() { return f32(gGXDevice->mRenderMode.fbWidth); }
    static f32 H() { return f32(gGXDevice->mRenderMode.xfbHeight); }
};

TEST_F(GxMosaic, TheBlockSizeGrowsWithTheLargerSignedExtent)
{
    struct Case {
        f32 x0, y0, x1, y1;
        u32 size;
    };
    // Extents of 0.1, 0.03 and 0.02 give 16, 9 and 4. In the last two cases one side runs
    // backwards by 0.2; as the sign is kept, the other side's 0.02 decides and the size is 4, not
    // 16.
    const Case cases[] = {{0.1f, 0.1f, 0.2f, 0.15f, 16}, {0.1f, 0.1f, 0.12f, 0.13f, 9},
                          {0.1f, 0.1f, 0.11f, 0.12f, 4}, {0.3f, 0.1f, 0.1f, 0.12f, 4}, {0.1f, 0.3f, 0.12f, 0.1f, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(EGXDevice::MosaicBlockSize(c.x0, c.y0, c.x1, c.y1), c.size) << c.x0 << " " << c.x1;
}

TEST_F(GxMosaic, PixelsBehindTheThresholdBecomeOpaqueBlocksAtTheThresholdDepth)
{
    // A small rectangle: blocks of 4 from a block before its left and top edges.
    const f32 x0 = 16.0f / W(), y0 = 16.0f / H(), x1 = 24.0f / W(), y1 = 24.0f / H();
    // The loops and edges below are laid out for blocks of 4, so another size must stop the case
    // here.
    ASSERT_EQ(EGXDevice::MosaicBlockSize(x0, y0, x1, y1), 4u);
    device.MosaicRegion(x0, y0, x1, y1, -0.5f);
    EXPECT_TRUE(Called("GXPokeBlendMode(1, 1, 0, 0)"));
    EXPECT_TRUE(Called("GXPokeAlphaMode(7, 0)"));
    // Pixels 16 to 24 are widened by one block on each side, giving 12 to 28, or four blocks each
    // way.
    for (u32 by = 12; by < 28; by += 4)
        for (u32 bx = 12; bx < 28; bx += 4) {
            const u32 c = SubGxEfbColour(bx, by);
            EXPECT_EQ(c >> 24, 0xFFu) << bx << ", " << by;
            // The colour was sampled inside its own block.
            const u32 sx = (c >> 12) & 0xFFF, sy = c & 0xFFF;
            EXPECT_TRUE(sx >= bx && sx < bx + 4 && sy >= by && sy < by + 4) << bx << ", " << by;
            for (u32 j = 0; j < 4; ++j)
                for (u32 i = 0; i < 4; ++i) {
                    EXPECT_EQ(SubGxEfbColour(bx + i, by + j), c);
                    // The threshold depth is (1 - 0.5) x 16777215 = 8388607.5, cut to a whole
                    // number.
                    EXPECT_EQ(SubGxEfbDepth(bx + i, by + j), 8388607u);
                }
        }
    // Columns 11 and 28 are the nearest ones outside, so they must keep their painted colours.
    EXPECT_EQ(SubGxEfbColour(11, 20), 0x40000000u | 11u << 12 | 20u) << "outside the widened rectangle";
    EXPECT_EQ(SubGxEfbColour(28, 20), 0x40000000u | 28u << 12 | 20u);
}

TEST_F(GxMosaic, AThresholdOfZeroOrMoreChangesNothing)
{
    const std::vector<u32> before = Picture();
    // Zero itself counts as no effect, so the boundary is tried as well as a positive value.
    device.MosaicRegion(0.0f, 0.0f, 0.2f, 0.2f, 0.0f);
    device.MosaicRegion(0.0f, 0.0f, 0.2f, 0.2f, 0.3f);
    EXPECT_EQ(Picture(), before);
}

TEST_F(GxMosaic, OnlyPixelsDeeperThanTheLimitAreTouched)
{
    SubGxFillEfbDepth(16, 16, 4, 4, 0x100000);   // near: left alone
    const u32 kept = SubGxEfbColour(17, 17);
    // The limit is 0.9 of the depth range, about 15.1 million. The near block at 0x100000, about
    // 1.05 million, lies in front of it, while pixel (21, 21) is behind and takes the limit as its
    // new depth.
    device.MosaicRegion(16.0f / W(), 16.0f / H(), 24.0f / W(), 24.0f / H(), -0.1f);
    EXPECT_EQ(SubGxEfbColour(17, 17), kept);
    EXPECT_EQ(SubGxEfbDepth(17, 17), 0x100000u);
    EXPECT_EQ(SubGxEfbDepth(21, 21), u32((1.0f - 0.1f) * 16777215.0f));
}

TEST_F(GxMosaic, TwoCallsInTheSameSixthOfASecondGiveTheSameBlocks)
{
    const f32 x0 = 8.0f / W(), y0 = 8.0f / H(), x1 = 40.0f / W(), y1 = 30.0f / H();
    ASSERT_NE(gTimer, nullptr);
    gTimer->Reset(&EFrameClock::sClock);   // the start of a sixth, wherever earlier cases left the clock
    device.MosaicRegion(x0, y0, x1, y1, -0.5f);
    const std::vector<u32> first = Picture();
    SetUp();   // the same picture again, a retrace later
    device.MosaicRegion(x0, y0, x1, y1, -0.5f);
    EXPECT_EQ(Picture(), first);
}

TEST_F(GxMosaic, TheBlocksChangeAfterASixthOfASecondAndTheClockIsLeftAsItWas)
{
    const f32 x0 = 8.0f / W(), y0 = 8.0f / H(), x1 = 60.0f / W(), y1 = 40.0f / H();
    // A copy taken beforehand shows that the effect reads the shared clock without restarting it,
    // which would disturb its other users.
    const ETimerRecord clock = EFrameClock::sClock;
    device.MosaicRegion(x0, y0, x1, y1, -0.5f);
    const std::vector<u32> first = Picture();
    EXPECT_EQ(std::memcmp(&clock, &EFrameClock::sClock, sizeof clock), 0);
    SetUp();
    // A sixth of a second is about 166.7 ms, so 170 ms crosses a boundary wherever in the sixth
    // the first call fell.
    SubAdvanceTime(OSMillisecondsToTicks(170));
    device.MosaicRegion(x0, y0, x1, y1, -0.5f);
    EXPECT_NE(Picture(), first);
}

TEST_F(GxMosaic, ABackwardsOrClampedAwayRectangleHasNoBlocks)
{
    const std::vector<u32> before = Picture();
    // Both extents are -0.19, so the right and bottom edges come before the left and top ones and
    // the loops find nothing to do.
    device.MosaicRegion(0.2f, 0.2f, 0.01f, 0.01f, -0.5f);
    EXPECT_EQ(Picture(), before);
    // A scissor of no width holds every column at its edge.
    state.Scissor[2] = 0;
    device.MosaicRegion(0.0f, 0.0f, 0.2f, 0.2f, -0.5f);
    EXPECT_EQ(Picture(), before);
}

TEST_F(GxMosaic, TheRectangleStaysInsideTheScissor)
{
    state.Scissor[0] = 20, state.Scissor[1] = 20, state.Scissor[2] = 8, state.Scissor[3] = 8;
    device.MosaicRegion(0.0f, 0.0f, 0.01f, 0.01f, -0.5f);   // wholly left of and above it
    // The scissor covers 20 to 28 on both axes, so this pixel lies outside it and must keep its
    // painted colour.
    EXPECT_EQ(SubGxEfbColour(5, 5), 0x40000000u | 5u << 12 | 5u);
}

TEST_F(GxMosaic, AccessorsAnswerTheDeviceFields)
{
    EXPECT_EQ(device.GetState(), device.mState);
    EXPECT_EQ(device.GetCurrentXfb(), device.mCurrentXfb);
    EXPECT_EQ(device.GetCopyBuffer256(), device.mCopyBuffer256);
    // Zeroed first, so that matching sizes show the call filled the structure in.
    GXRenderModeObj mode{};
    device.GetRenderMode(&mode);
    EXPECT_EQ(mode.fbWidth, device.mRenderMode.fbWidth);
    EXPECT_EQ(mode.xfbHeight, device.mRenderMode.xfbHeight);
}

TEST_F(GxMosaic, StartUpSetsTheSwapTablesOfTwoMapTexturesAndOneChannel)
{
    const SubGxRegisterModel& r = SubGxRegisters();
    // Entries are the sources for red, green, blue and alpha. Table 1 keeps red and spreads alpha
    // over the other three; table 2 spreads blue over the colour channels and keeps alpha.
    const u32 table1[4] = {GX_CH_RED, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA};
    const u32 table2[4] = {GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(r.swapTable[1][i], table1[i]) << i;
        EXPECT_EQ(r.swapTable[2][i], table2[i]) << i;
    }
    EXPECT_EQ(r.numChans, 1u);
}

TEST_F(GxMosaic, ACounterSampleKeepsTheSmallerOfTwoReadings)
{
    // Each counter takes its own minimum: 39 comes from the second reading and 7 from the first,
    // so neither reading is returned whole.
    SubGxQueueGpMetricCounts(40, 7);
    SubGxQueueGpMetricCounts(39, 9);
    u32 out[2] = {0, 0};
    EGXDevice::ReadCounterPair(out);
    EXPECT_EQ(out[0], 39u);
    EXPECT_EQ(out[1], 7u);
    // Sampling is built off: the device's sample takes no reading.
    SubGxMark();
    // The mark restarts the call record, so the readings taken above do not count here.
    device.SampleCounters();
    EXPECT_TRUE(SubGxCallsSinceMark().empty());
    EXPECT_EQ(device.mCounterSamples[0], 0u);
}

} // namespace gxmosaic_test
