// The graphics processor and video interface of the substitute: render modes, frame-buffer flips on the
// retrace, the EFB's clears and copies, breakpoints and draw syncs as interrupts, and the call trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_test.h"
#include "sdk_vi.h"

namespace gx_test {

constexpr OSTime Retrace() { return OSMillisecondsToTicks(20); }

struct GxFixture : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        SubResetVideoFrames();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
    }
    void TearDown() override { SubResetGx(); }

    // Sets the display copy up for a w x h frame into an XFB of the same size.
    void SetUpCopy(u16 w, u16 h)
    {
        GXSetDispCopySrc(0, 0, w, h);
        GXSetDispCopyDst(w, h);
        GXSetDispCopyYScale(1.0f);
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

u32 Word(const std::vector<u8>& bytes, size_t offset)
{
    return u32(bytes[offset]) << 24 | u32(bytes[offset + 1]) << 16 | u32(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

TEST(RenderModes, OverscanTakesTwoLinesOfEachSideAndMovesTheOriginDown)
{
    struct Case { const GXRenderModeObj* mode; u16 lines; u16 width, height; u32 tv; } cases[] = {
        {&GXPal528IntDf, 8, 640, 512, VI_TVMODE_PAL_INT},
        {&GXNtsc480IntDf, 16, 640, 448, VI_TVMODE_NTSC_INT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GXRenderModeObj out{};
        GXAdjustForOverscan(c.mode, &out, 0, c.lines);
        EXPECT_EQ(out.viTVmode, c.tv);
        EXPECT_EQ(out.fbWidth, c.width);
        EXPECT_EQ(out.efbHeight, c.height);
        EXPECT_EQ(out.xfbHeight, c.height);
        EXPECT_EQ(out.viHeight, c.height);
        EXPECT_EQ(out.viYOrigin, c.mode->viYOrigin + c.lines);
        EXPECT_EQ(out.viXOrigin, c.mode->viXOrigin);
        EXPECT_EQ(out.xFBmode, VI_XFBMODE_DF);
    }
}

TEST(Video, OnlyTheLastBufferFlushedBeforeARetraceIsShownAndOnlyFromThatRetrace)
{
    SubResetVideoFrames();
    VIInit();
    std::vector<u8> a(64), b(64);
    VISetNextFrameBuffer(a.data());
    VIFlush();
    VISetNextFrameBuffer(b.data());
    VIFlush();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr) << "nothing changes before the retrace";
    SubAdvanceTime(Retrace());
    EXPECT_EQ(VIGetCurrentFrameBuffer(), b.data());
    VISetNextFrameBuffer(a.data());
    SubAdvanceTime(Retrace());
    EXPECT_EQ(VIGetCurrentFrameBuffer(), b.data()) << "a next buffer without a flush is not shown";
}

u32 gRetracesSeen;
void CountRetrace(u32) { ++gRetracesSeen; }

TEST(Video, ARetraceDueWhileInterruptsAreDisabledIsDeliveredAtRestore)
{
    VIInit();
    gRetracesSeen = 0;
    VIRetraceCallback old = VISetPreRetraceCallback(CountRetrace);
    BOOL level = OSDisableInterrupts();
    SubAdvanceTime(Retrace());
    EXPECT_EQ(gRetracesSeen, 0u);
    OSRestoreInterrupts(level);
    EXPECT_EQ(gRetracesSeen, 1u);
    VISetPreRetraceCallback(old);
}

TEST_F(GxFixture, AClearedEfbDisplayCopiedGivesBlackPairs)
{
    SubGxFillEfb(0, 0, 64, 8, 0xFFFFFFFFu);
    SetUpCopy(64, 8);
    GXSetCopyClear({0, 0, 0, 127}, 0xFFFFFF);
    std::vector<u8> xfb(64 * 8 * 2, 0xAA);
    GXCopyDisp(xfb.data(), GX_TRUE);                 // copies white, then clears
    EXPECT_EQ(Word(xfb, 0), 0xEB80EB80u) << "white in limited range";
    EXPECT_EQ(SubGxEfbColour(10, 3) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(SubGxEfbDepth(10, 3), 0xFFFFFFu);
    GXCopyDisp(xfb.data(), GX_FALSE);
    for (size_t i = 0; i < xfb.size(); i += 4)
        ASSERT_EQ(Word(xfb, i), 0x10801080u) << "at byte " << i;
}

TEST_F(GxFixture, ClearsKeepWhatTheUpdateMasksProtect)
{
    SubGxFillEfb(0, 0, 4, 4, 0x80112233u);
    SetUpCopy(4, 4);
    GXSetCopyClear({0xAA, 0xBB, 0xCC, 0x7F}, 0x123456);
    GXSetColorUpdate(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
    std::vector<u8> xfb(4 * 4 * 2);
    GXCopyDisp(xfb.data(), GX_TRUE);
    EXPECT_EQ(SubGxEfbColour(1, 1), 0xFF112233u) << "only alpha is written (RGB8 stores it opaque)";
    EXPECT_EQ(SubGxEfbDepth(1, 1), 0xFFFFFFu);
}

TEST_F(GxFixture, TheFrameDumpDecodesWhatTheCopyEncodedWithinTwoPerChannel)
{
    const u32 w = 64, h = 32;
    SetUpCopy(u16(w), u16(h));
    GXSetCopyClear({0, 0, 0, 127}, 0xFFFFFF);
    std::vector<u8> xfb(w * h * 2);
    GXCopyDisp(xfb.data(), GX_TRUE);                 // whatever was there, then cleared
    struct Block { u32 x, y, w, h; u8 r, g, b; } blocks[] = {
        {0, 0, 32, 16, 255, 0, 0}, {32, 0, 32, 16, 0, 255, 0}, {0, 16, 32, 16, 0, 0, 255}, {40, 20, 16, 8, 255, 255, 255},
    };
    Picture reference = Picture::Solid(w, h, 0, 0, 0);
    for (const Block& b : blocks) {
        SubGxFillEfb(b.x, b.y, b.w, b.h, 0xFF000000u | u32(b.r) << 16 | u32(b.g) << 8 | b.b);
        reference.Fill(b.x, b.y, b.w, b.h, b.r, b.g, b.b);
    }
    GXCopyDisp(xfb.data(), GX_FALSE);
    const std::string path = "gx-dump.ppm";
    ASSERT_TRUE(SubDumpFrameBufferPpm(xfb.data(), w, h, path.c_str()));
    EXPECT_EQ(ComparePictures(ReadPpm(path), reference, 2, "gx-blocks"), "");
    std::remove(path.c_str());

    // And a cleared frame is black.
    GXCopyDisp(xfb.data(), GX_TRUE);
    GXCopyDisp(xfb.data(), GX_FALSE);
    ASSERT_TRUE(SubDumpFrameBufferPpm(xfb.data(), w, h, path.c_str()));
    EXPECT_EQ(ComparePictures(ReadPpm(path), Picture::Solid(w, h, 0, 0, 0), 2, "gx-black"), "");
    std::remove(path.c_str());
}

TEST_F(GxFixture, TheVerticalFilterWeighsTheLinesAroundEachLine)
{
    // Grey 100 everywhere; unit gain keeps it, doubled taps double it.
    SubGxFillEfb(0, 0, 8, 8, 0xFF646464u);
    SetUpCopy(8, 8);
    const u8 unit[7] = {4, 4, 16, 16, 16, 4, 4}, doubled[7] = {8, 8, 32, 32, 32, 8, 8};
    std::vector<u8> xfb(8 * 8 * 2);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, unit);
    GXCopyDisp(xfb.data(), GX_FALSE);
    const u8 grey = xfb[0];
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, doubled);
    GXCopyDisp(xfb.data(), GX_FALSE);
    EXPECT_GT(xfb[0], grey + 60) << "brighter";
    EXPECT_EQ(xfb[1], 0x80);
}

TEST_F(GxFixture, TheHalfCopyBoxFiltersIntoTiledRgb565)
{
    // A 8 x 8 EFB corner: columns alternate white and black, so each halved texel is mid-grey.
    for (u32 x = 0; x < 8; ++x)
        SubGxFillEfb(x, 0, 1, 8, x % 2 ? 0xFF000000u : 0xFFFFFFFFu);
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(4, 4, GX_TF_RGB565, GX_TRUE);
    std::vector<u8> texture(GXGetTexBufferSize(4, 4, GX_TF_RGB565, GX_FALSE, 0), 0);
    ASSERT_EQ(texture.size(), 32u);
    GXCopyTex(texture.data(), GX_FALSE);
    const u16 texel = u16(texture[0] << 8 | texture[1]);
    EXPECT_EQ(texel, u16((128 >> 3) << 11 | (128 >> 2) << 5 | (128 >> 3)));
    EXPECT_EQ(texture[30], texture[0]);
}

u32 gBreaks;
void OnBreak() { ++gBreaks; }
u16 gToken;
void OnDrawSync(u16 token) { gToken = token; }

TEST_F(GxFixture, ABreakpointAtTheWritePositionIsReachedAsAnInterruptWhenInterruptsAreRestored)
{
    gBreaks = 0;
    GXSetBreakPtCallback(OnBreak);
    GXFlush();
    BOOL level = OSDisableInterrupts();
    void* readPtr = nullptr;
    void* writePtr = nullptr;
    GXGetFifoPtrs(GXGetCPUFifo(), &readPtr, &writePtr);
    ASSERT_NE(writePtr, nullptr);
    GXEnableBreakPt(writePtr);
    EXPECT_EQ(gBreaks, 0u);
    OSRestoreInterrupts(level);
    EXPECT_EQ(gBreaks, 1u);
    GXBool status[5];
    GXGetGPStatus(&status[0], &status[1], &status[2], &status[3], &status[4]);
    EXPECT_TRUE(status[4]) << "the breakpoint flag";

    // Disarmed before delivery: nothing.
    level = OSDisableInterrupts();
    GXGetFifoPtrs(GXGetCPUFifo(), &readPtr, &writePtr);
    GXEnableBreakPt(writePtr);
    GXDisableBreakPt();
    OSRestoreInterrupts(level);
    EXPECT_EQ(gBreaks, 1u);

    GXSetDrawSyncCallback(OnDrawSync);
    GXSetDrawSync(0x1234);
    EXPECT_EQ(gToken, 0x1234);
}

TEST_F(GxFixture, TheTraceCountsMarksAndSpellsEveryCall)
{
    const u32 before = SubGxCallCount();
    GXSetCopyClear({1, 2, 3, 127}, 0xABCDEF);
    EXPECT_EQ(SubGxCallCount(), before + 1);
    EXPECT_EQ(SubGxLastCall(), "GXSetCopyClear(0102037F, ABCDEF)");
    SubGxMark();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXFlush();
    EXPECT_EQ(SubGxCallsSinceMark(), (std::vector<std::string>{"GXSetPixelFmt(1, 0)", "GXFlush( )"}));
    EXPECT_NE(SubGxTraceText().find("GXSetCopyClear(0102037F, ABCDEF)\nGXSetPixelFmt(1, 0)\n"), std::string::npos);
    EXPECT_GE(SubGetCallCount("GXFlush"), 1u) << "the per-name counter still counts";
}

// Recording is off while a test turns it off (and in a fresh process): the calls still take effect and move
// the FIFO on, but no text and no count is kept.
TEST_F(GxFixture, WithRecordingOffNoCallIsTracedOrCounted)
{
    struct RecordingBackOn {
        ~RecordingBackOn() { SubRecordCalls(true); }
    } backOn;
    ASSERT_TRUE(SubRecordingCalls()) << "the test main turns recording on";
    GXFlush();
    const u32 calls = SubGxCallCount(), flushes = SubGetCallCount("GXFlush");
    const std::string text = SubGxTraceText();
    void* before = nullptr;
    GXGetFifoPtrs(GXGetCPUFifo(), nullptr, &before);
    SubRecordCalls(false);
    GXSetCopyClear({1, 2, 3, 127}, 0xABCDEF);
    GXFlush();
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i)
        GXPosition3f32(0, 0, 0);
    GXEnd();
    void* after = nullptr;
    GXGetFifoPtrs(GXGetCPUFifo(), nullptr, &after);
    SubRecordCalls(true);
    EXPECT_EQ(SubGxCallCount(), calls);
    EXPECT_EQ(SubGetCallCount("GXFlush"), flushes);
    EXPECT_EQ(SubGxTraceText(), text);
    EXPECT_NE(after, before) << "the FIFO moves on all the same";
}

// Each call moves the FIFO's write position 32 bytes on, and back to the start when it would reach the end,
// whether the position is read after every call or after many: FIFOs whose size is and is not a multiple of
// 32, read around and well past their first and later wraps.
TEST_F(GxFixture, TheFifoWrapsAtItsEndWhetherReadAfterEachCallOrAfterMany)
{
    for (const u32 size : {64u * 1024, 64u * 1024 + 48}) {
        SCOPED_TRACE(size);
        std::vector<u8> memory(size);
        for (const u32 calls : {1u, 2047u, 2048u, 2049u, 2050u, 5000u, 7000u}) {
            SCOPED_TRACE(calls);
            ASSERT_NE(GXInit(memory.data(), size), nullptr);
            u32 expected = 0;
            for (u32 i = 0; i < calls; ++i)
                expected = expected + 32 >= size ? 0 : expected + 32;
            for (u32 i = 0; i < calls; ++i)
                GXFlush();
            void* read = nullptr;
            void* write = nullptr;
            GXGetFifoPtrs(GXGetCPUFifo(), &read, &write);
            EXPECT_EQ(static_cast<u8*>(write) - memory.data(), std::ptrdiff_t(expected));
            EXPECT_EQ(read, write);
            // The same calls again, read after each: the position moves on from where it stood.
            for (u32 i = 0; i < calls; ++i) {
                GXFlush();
                expected = expected + 32 >= size ? 0 : expected + 32;
                GXGetFifoPtrs(GXGetCPUFifo(), nullptr, &write);
                ASSERT_EQ(static_cast<u8*>(write) - memory.data(), std::ptrdiff_t(expected)) << "call " << i;
            }
        }
    }
}

// The trace keeps the text of the last kGxTraceKept calls, so that a long run's memory stays flat; the count
// goes on, and the calls since a mark older than what is kept begin with the oldest kept call.
TEST_F(GxFixture, TheTraceKeepsTheTextOfTheLastCallsOnly)
{
    SubGxMark();
    const u32 first = SubGxCallCount();
    const u32 extra = 10;
    for (u32 i = 0; i < kGxTraceKept + extra; ++i)
        GXSetDispCopyGamma(GXGamma(i % 3));
    EXPECT_EQ(SubGxCallCount(), first + kGxTraceKept + extra);
    const std::vector<std::string> since = SubGxCallsSinceMark();
    ASSERT_EQ(since.size(), size_t(kGxTraceKept));
    // The oldest kept is the loop's call `extra` (the calls before the loop and its first ones are gone).
    EXPECT_EQ(since.front(), "GXSetDispCopyGamma(" + std::to_string(extra % 3) + ")");
    EXPECT_EQ(since.back(), "GXSetDispCopyGamma(" + std::to_string((kGxTraceKept + extra - 1) % 3) + ")");
    const std::string text = SubGxTraceText();
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), size_t(kGxTraceKept));
    GXFlush();
    EXPECT_EQ(SubGxLastCall(), "GXFlush( )");
}

TEST_F(GxFixture, StatusOverflowAndMetricsAreWhatTheTestInjects)
{
    SubGxSetGpStatus(true, false, false, true);
    GXBool s[5];
    GXGetGPStatus(&s[0], &s[1], &s[2], &s[3], &s[4]);
    EXPECT_EQ((std::vector<int>{s[0], s[1], s[2], s[3]}), (std::vector<int>{1, 0, 0, 1}));
    SubGxSetOverflowCount(7);
    EXPECT_EQ(GXResetOverflowCount(), 7u);
    EXPECT_EQ(GXGetOverflowCount(), 0u);
    SubGxQueueXfRasMetrics(1, 2, 3, 4);
    SubGxQueueXfRasMetrics(5, 6, 7, 8);
    u32 m[4];
    GXReadXfRasMetric(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 1u);
    GXReadXfRasMetric(&m[0], &m[1], &m[2], &m[3]);
    GXReadXfRasMetric(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[3], 8u) << "the last reading stays";
}

TEST_F(GxFixture, InitRefusesAFifoSmallerThan64KiB)
{
    std::vector<u8> small(1024);
    EXPECT_EQ(GXInit(small.data(), u32(small.size())), nullptr);
    EXPECT_EQ(GXInit(nullptr, 65536), nullptr);
}

} // namespace gx_test
