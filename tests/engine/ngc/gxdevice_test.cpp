// The console graphics device over the substitute's graphics processor and video interface: set-up, the
// frame cycle paced by retraces, the copy filter and clear colour, ClearRect and the hang report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/e_graphicsdevice.h"
#include "graphics/e_texture.h"
#include "ngc/e_ngcrenderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderscheduler.h"
#include "memory/e_heap.h"
#include "ngc/e_display.h"
#include "ngc/e_gxdevice.h"
#include "ngc_fixture.h"
#include "picture_compare.h"
#include "sdk_test.h"
#include "sync/e_sync.h"
#include "gx_texture_probe.h"

namespace gxdevice_test {

// One retrace at 50 fields a second: 1000 ms / 50 = 20 ms, which matches the frame rate Init
// reports in these cases.
constexpr OSTime kRetrace = OSMillisecondsToTicks(20);

// Composes the word from bytes, highest first, so the result depends on neither the host's byte
// order nor the alignment of `p + offset`: bytes 01 02 03 04 give 0x01020304.
u32 Word(const void* p, u32 offset)
{
    const u8* b = static_cast<const u8*>(p) + offset;
    return u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3];
}

// Each case begins with the device started and nothing presented yet: mXfb[0] is on its way to the
// screen and mXfb[1] is the next copy target. The retrace counts in the cases build on that state.
class GxDevice : public NgcFixture {
protected:
    void SetUp() override
    {
        NgcFixture::SetUp();
        ASSERT_NE(gGXDevice, nullptr);
        // sBrightness is static and the device writes clamped values back to it, so a case can
        // leave it at 0. Without this reset the next case in the same process would start with all
        // filter taps at 0.
        EGXDevice::sBrightness = 1.0f;
        // The clear colour outlives a start, as on the console: each case starts from the device's default.
        gGXDevice->SetClearColor(0.0f, 0.0f, 0.0f, 1);
        // Marked before Init, not after, because the set-up case reads the calls Init itself made.
        SubGxMark();
        ASSERT_TRUE(gGXDevice->Init(&width, &height));
        frames.Init(2, 0);
    }

    // Steps the virtual clock by whole retraces.
    static void Retraces(u32 n) { SubAdvanceTime(kRetrace * n); }

    EGXDevice& device = *gGXDevice;
    u32        width = 0, height = 0;
    ESemaphore frames;   // stands for the System's frame semaphore
};

// 640 is already a multiple of 16, so 640 * 2 = 1280. 650 rounds up to 656, giving 1312, and a
// single pixel still takes 16 * 2 = 32 bytes.
TEST(GxDeviceLines, AnXfbLineIsTwoBytesAPixelRoundedUpTo16Pixels)
{
    EXPECT_EQ(EGXDevice::XfbLineSize(640), 1280u);
    EXPECT_EQ(EGXDevice::XfbLineSize(650), 1312u);
    EXPECT_EQ(EGXDevice::XfbLineSize(1), 32u);
}

// Bytes MainHeap has in use, by its own walk of its chunks.
u32 MainHeapBytesInUse()
{
    EHeap* heap = EHeap::GetMainHeap();
    heap->Consolidate();
    alignas(8) u8 buffer[sizeof(EHeapWalkRecord)];
    EHeapWalkRecord* walk = heap->BeginWalk(nullptr, EHEAP_WALK_INUSE, 0, buffer, sizeof(buffer));
    u32 bytes = 0;
    // The kind is checked again on each item, so the sum counts in-use blocks alone. It compares
    // totals, not addresses: a restart may place its buffers elsewhere as long as the size
    // matches.
    while (EHeapWalkItem* item = heap->NextWalkItem(walk, 0))
        if (item->kind == EHEAP_WALK_INUSE)
            bytes += item->size;
    heap->EndWalk(walk);
    return bytes;
}

// The baseline is taken after the Init in SetUp. Three restarts follow because a buffer that is
// not given back adds to the total each time; the first word of each XFB shows that the new start
// painted it black again.
TEST_F(GxDevice, ARestartGivesBackTheBuffersTheStartBeforeTook)
{
    const u32 afterFirst = MainHeapBytesInUse();
    for (u32 restart = 1; restart <= 3; ++restart) {
        u32 w = 0, h = 0;
        ASSERT_TRUE(device.Init(&w, &h));
        EXPECT_EQ(MainHeapBytesInUse(), afterFirst) << "restart " << restart;
        for (void* xfb : device.mXfb)
            ASSERT_EQ(Word(xfb, 0), EGXDevice::kBlackPair) << "restart " << restart;
    }
}

TEST_F(GxDevice, InitChoosesThe50HzModeLessOverscanAndFillsBothXfbsWithBlack)
{
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 512u);
    const GXRenderModeObj& mode = device.mRenderMode;
    EXPECT_EQ(mode.viTVmode, VI_TVMODE_PAL_INT);
    EXPECT_EQ(mode.xfbHeight, 512u);
    // The 528-line mode loses 16 lines to reach 512. Moving the origin down by 8, half of that,
    // keeps the picture centred.
    EXPECT_EQ(mode.viYOrigin, GXPal528IntDf.viYOrigin + 8u);
    EXPECT_EQ(std::vector<u8>(mode.vfilter, mode.vfilter + 7), (std::vector<u8>{4, 4, 16, 16, 16, 4, 4}));
    EXPECT_EQ(SubGetVideoMode().efbHeight, 512u) << "the VI is configured";
    EXPECT_EQ(device.mXfbLineSize, 1280u);
    EXPECT_EQ(device.mXfbSize, 1280u * 512u);
    EXPECT_EQ(device.mFrameRate, 50u);
    for (void* xfb : device.mXfb) {
        ASSERT_NE(xfb, nullptr);
        // A word covers two pixels at two bytes each, so steps of 4 visit the whole buffer: 1280 *
        // 512 / 4 = 163840 words.
        for (u32 at = 0; at < device.mXfbSize; at += 4)
            ASSERT_EQ(Word(xfb, at), EGXDevice::kBlackPair) << "at byte " << at;
    }
    // The first XFB was display-copied twice, clearing first, with the device's vertical filter.
    std::vector<std::string> calls = SubGxCallsSinceMark();
    std::vector<std::string> copies;
    for (const std::string& c : calls)
        if (c.rfind("GXCopyDisp", 0) == 0)
            copies.push_back(c);
    // The argument is the clear flag, and a copy clears the EFB only after reading it. The first
    // copy may therefore carry old EFB contents into the XFB; the second overwrites them with the
    // cleared picture.
    EXPECT_EQ(copies, (std::vector<std::string>{"GXCopyDisp(1)", "GXCopyDisp(0)"}));
    EXPECT_NE(SubGxTraceText().find("GXSetCopyFilter(0, 1, 4 4 16 16 16 4 4)"), std::string::npos);
    EXPECT_NE(SubGxTraceText().find("GXSetPixelFmt(1, 0)"), std::string::npos) << "RGBA6 without anti-aliasing";
    // Flip put mXfb[0] on screen and the next copy goes to mXfb[1].
    EXPECT_EQ(device.mCurrentXfb, device.mXfb[1]);
    EXPECT_EQ(EDisplay::GetFrameBuffer(), device.mXfb[0]);
    EXPECT_EQ(EDisplay::GetVideoMode(), &device.mRenderMode);
}

TEST_F(GxDevice, TheFirstFrameOnScreenIsBlackInTheDump)
{
    // VI takes over the next frame buffer at a retrace, so one must pass before the current buffer
    // is the one Init flipped to.
    Retraces(1);
    void* shown = VIGetCurrentFrameBuffer();
    ASSERT_EQ(shown, device.mXfb[0]);
    const std::string path = mScratch + "/frame.ppm";
    ASSERT_TRUE(SubDumpFrameBufferPpm(shown, width, device.mRenderMode.xfbHeight, path.c_str()));
    EXPECT_EQ(ComparePictures(ReadPpm(path), Picture::Solid(width, device.mRenderMode.xfbHeight, 0, 0, 0), 2,
                              mScratch + "/gxdevice-first-frame"),
              "");
}

// Follows one frame through the device. Present copies to the current XFB, swaps the target and
// leaves the frame ready; the retrace handler takes it only at `last + 2`, signals the semaphore
// and hands the XFB to VI, which displays it one retrace later. Two retraces a frame at 50 Hz give
// 50 / 2 = 25 frames a second.
TEST_F(GxDevice, APresentedFrameIsShownNoSoonerThanTwoRetracesAfterTheLastAndSignalsTheFrameOnce)
{
    const u32 last = device.mLastRetrace;
    // Read before Present, which moves mCurrentXfb on to the other buffer.
    void* copiedTo = device.mCurrentXfb;
    device.Present(&frames);                      // the first Present does not block
    EXPECT_EQ(device.mFrameReady, 1u) << "the breakpoint was reached when interrupts came back";
    EXPECT_EQ(device.mCurrentXfb, device.mXfb[0]) << "the next copy goes to the other XFB";
    Retraces(1);                                  // retrace last + 1: too soon
    EXPECT_EQ(VIGetRetraceCount(), last + 1);
    EXPECT_EQ(frames.GetCount(), 0);
    EXPECT_EQ(device.mFrameReady, 1u);
    Retraces(1);                                  // last + 2: shown
    EXPECT_EQ(frames.GetCount(), 1);
    EXPECT_EQ(VIGetNextFrameBuffer(), copiedTo);
    EXPECT_EQ(device.mFramesPerSecond, 25u);
    EXPECT_EQ(gRenderer->mShownFrameRetraces, 2) << "published for the System's timing";
    EXPECT_EQ(device.mLastRetrace, last + 2);
    Retraces(1);
    EXPECT_EQ(VIGetCurrentFrameBuffer(), copiedTo) << "on screen from the following retrace";
    // No new frame is ready during these retraces, so a handler that failed to consume the old one
    // would signal again here.
    Retraces(4);
    EXPECT_EQ(frames.GetCount(), 1) << "signalled once per shown frame";
}

TEST_F(GxDevice, ARestartForgetsAFrameTheStartBeforeLeftWaitingForARetrace)
{
    device.Present(&frames);
    ASSERT_EQ(device.mFrameReady, 1u) << "a frame waits for its retrace";
    u32 w = 0, h = 0;
    ASSERT_TRUE(device.Init(&w, &h));
    EXPECT_EQ(device.mFrameReady, 0u);
    EXPECT_EQ(device.mPendingSemaphore, nullptr);
    // Four retraces are well past the two-retrace minimum, so a frame or semaphore pointer
    // surviving Init would have been signalled by now.
    Retraces(4);
    EXPECT_EQ(frames.GetCount(), 0) << "the earlier start's frame is not signalled";
    device.Present(&frames);
    Retraces(2);
    EXPECT_EQ(frames.GetCount(), 1) << "frames of the new start are";
}

// Two retraces pass with nothing ready, so the frame is already old enough to be shown at the
// third. The rate is a whole-number division: 50 / 3 = 16.
TEST_F(GxDevice, AFrameReadyThreeRetracesAfterTheLastGives16FramesASecond)
{
    Retraces(2);
    device.Present(&frames);
    Retraces(1);
    EXPECT_EQ(device.mFramesPerSecond, 16u);
    EXPECT_EQ(gRenderer->mShownFrameRetraces, 3);
}

TEST_F(GxDevice, ASecondPresentWaitsUntilTheFirstFrameIsOnScreen)
{
    // The scheduler's counter is compared with its value at this point, so the case does not
    // depend on it starting from 0.
    const u32 shownBefore = gRenderScheduler->mFramesDone;
    device.Present(&frames);
    device.Present(&frames);                      // blocks on the XFB-free semaphore; the clock runs on
    EXPECT_EQ(frames.GetCount(), 1) << "the first frame was shown before the second copy began";
    EXPECT_EQ(gRenderScheduler->mFramesDone, shownBefore + 1);
    Retraces(2);
    EXPECT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(gRenderScheduler->mFramesDone, shownBefore + 2) << "the scheduler counts every finished frame";
}

// Present clamps the brightness to 0..2 and multiplies each tap by it: 2.5 becomes 2, so 4 and 16
// turn into 8 and 32, while -1 becomes 0 and blanks every tap.
TEST_F(GxDevice, BrightnessIsClampedAndScalesTheFilterTaps)
{
    EGXDevice::sBrightness = 2.5f;
    SubGxMark();
    device.Present(&frames);
    EXPECT_FLOAT_EQ(EGXDevice::sBrightness, 2.0f) << "stored back";
    const std::vector<std::string> calls = SubGxCallsSinceMark();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GXSetCopyFilter(0, 1, 8 8 32 32 32 8 8)"), calls.end());
    EGXDevice::sBrightness = -1.0f;
    // Lets the first frame reach the screen, so the next Present finds a free XFB and need not
    // wait.
    Retraces(2);
    SubGxMark();
    device.Present(&frames);
    EXPECT_FLOAT_EQ(EGXDevice::sBrightness, 0.0f);
    const std::vector<std::string> dark = SubGxCallsSinceMark();
    EXPECT_NE(std::find(dark.begin(), dark.end(), "GXSetCopyFilter(0, 1, 0 0 0 0 0 0 0)"), dark.end());
}

// The last argument of SetClearColor is the clear flag, not an alpha. Channels are scaled by 255
// and truncated: 0.5 gives 127, or 7F, so the colour is FF7F007F with the fixed alpha last. The
// depth is the largest 24-bit value.
TEST_F(GxDevice, TheClearColourAlwaysClearsWithAlpha127)
{
    device.SetClearColor(1.0f, 0.5f, 0.0f, 0);
    EXPECT_EQ(device.mClearFlag, 0u);
    EXPECT_EQ(device.mClearColor.a, 127u);
    EXPECT_EQ(device.mClearZ, 0xFFFFFFu);
    SubGxMark();
    device.Present(&frames);
    const std::vector<std::string> calls = SubGxCallsSinceMark();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GXSetCopyClear(FF7F007F, FFFFFF)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GXCopyDisp(0)"), calls.end()) << "no clear with flag 0";
}

TEST_F(GxDevice, APresentedClearFrameIsWhatTheCopyWrote)
{
    // An EFB with a red square, presented with the clear on: the XFB shows it, the EFB is cleared after.
    device.SetClearColor(0.0f, 0.0f, 0.0f, 1);
    SubGxFillEfb(64, 32, 128, 64, 0xFFFF0000u);
    void* xfb = device.mCurrentXfb;
    device.Present(&frames);
    // The mask drops the top byte, the alpha, which the clear does not set to 0. The point (100,
    // 50) lies inside the square, so it was red before the copy.
    EXPECT_EQ(SubGxEfbColour(100, 50) & 0xFFFFFFu, 0u) << "cleared by the copy";
    const std::string path = mScratch + "/red.ppm";
    ASSERT_TRUE(SubDumpFrameBufferPpm(xfb, width, device.mRenderMode.xfbHeight, path.c_str()));
    Picture reference = Picture::Solid(width, device.mRenderMode.xfbHeight, 0, 0, 0);
    reference.Fill(64, 32, 128, 64, 255, 0, 0);
    // The vertical filter blends the square's first and last lines with their neighbours.
    Picture actual = ReadPpm(path);
    for (u32 x = 64; x < 192; ++x)
        for (u32 y : {31u, 32u, 95u, 96u}) {
            reference.At(x, y)[0] = actual.At(x, y)[0];
            reference.At(x, y)[1] = actual.At(x, y)[1];
            reference.At(x, y)[2] = actual.At(x, y)[2];
        }
    EXPECT_EQ(ComparePictures(actual, reference, 2, mScratch + "/gxdevice-red"), "");
}

TEST_F(GxDevice, ClearRectTurnsTheRectangleIntoScreenFractions)
{
    f32 rect[4] = {64.0f, 128.0f, 320.0f, 512.0f};
    const f32 colour[4] = {1.0f, 0.5f, 0.0f, 2.0f};
    SubGxMark();
    device.ClearRect(rect, colour);
    EXPECT_FLOAT_EQ(rect[0], 0.1f);
    EXPECT_FLOAT_EQ(rect[1], 0.25f);
    EXPECT_FLOAT_EQ(rect[2], 0.5f);
    EXPECT_FLOAT_EQ(rect[3], 1.0f);
    const std::vector<std::string> calls = SubGxCallsSinceMark();
    const std::vector<std::string> quad = {"GXBegin(128, 2, 4)",
                                           "GXPosition3f32(0.1, 0.25, 1)", "GXColor4u8(255, 127, 0, 255)",
                                           "GXPosition3f32(0.1, 1, 1)",    "GXColor4u8(255, 127, 0, 255)",
                                           "GXPosition3f32(0.5, 1, 1)",    "GXColor4u8(255, 127, 0, 255)",
                                           "GXPosition3f32(0.5, 0.25, 1)", "GXColor4u8(255, 127, 0, 255)",
                                           "GXEnd( )"};
    // Looks for the quad as one unbroken run, so another call between its vertices, or a different
    // corner order, fails the case.
    auto at = std::search(calls.begin(), calls.end(), quad.begin(), quad.end());
    EXPECT_NE(at, calls.end()) << SubGxTraceText();
}

// DiagnoseHang compares two samples of four counters. In the status text the second digit follows
// commandIdle; the third and fourth are 1 while counters [1] and [0] stand still, the fifth and
// sixth are 1 when [3] and [2] have moved. In the second case [0] goes from 1 to 9 and [3] from 4
// to 5, hence 111010 and the XF stall verdict.
TEST_F(GxDevice, TheHangReportNamesTheFirstVerdictThatHolds)
{
    struct Case {
        bool readIdle, commandIdle;
        u32  first[4], second[4];
        const char* line;
    } cases[] = {
        {true, true, {1, 2, 3, 4}, {1, 2, 3, 4}, "GP status 111100 --> GP is in unknown state.\n"},
        {true, true, {1, 2, 3, 4}, {9, 2, 3, 5}, "GP status 111010 --> GP hang due to XF stall bug.\n"},
        {true, true, {1, 2, 3, 4}, {1, 9, 3, 5}, "GP status 110110 --> GP hang due to unterminated primitive.\n"},
        {true, false, {1, 2, 3, 4}, {1, 2, 3, 5}, "GP status 101110 --> GP hang due to illegal instruction.\n"},
        {true, true, {1, 2, 3, 4}, {1, 2, 7, 5}, "GP status 111111 --> GP appears to be not hung (waiting for input).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SubGxSetGpStatus(false, false, c.readIdle, c.commandIdle);
        // The samples are handed out in the order queued, so the earlier reading must go in first.
        SubGxQueueXfRasMetrics(c.first[0], c.first[1], c.first[2], c.first[3]);
        SubGxQueueXfRasMetrics(c.second[0], c.second[1], c.second[2], c.second[3]);
        // Emptied for each case so that a line logged by the one before cannot satisfy the search.
        mLog.clear();
        device.DiagnoseHang();
        EXPECT_NE(mLog.find(c.line), std::string::npos) << mLog;
    }
}

TEST_F(GxDevice, TheRetraceSamplesStatusAndTakesTheOverflowCount)
{
    SubGxSetOverflowCount(3);
    SubGxSetGpStatus(true, false, true, false);
    Retraces(1);
    EXPECT_EQ(device.mOverflowCount, 3u);
    EXPECT_EQ(GXGetOverflowCount(), 0u) << "read and reset";
    EXPECT_EQ(device.mGpStatus[0], 1);
    EXPECT_EQ(device.mGpStatus[3], 0);
}

TEST_F(GxDevice, TexturesBoundOnTheRenderDeviceAreWhatTheGraphicsDeviceAnswers)
{
    EXPECT_EQ(EGraphicsDevice::Current(), gGXDevice);
    ETextureDesc desc;
    desc.width = 8, desc.height = 8;
    ETexture* texture = new EGXTexture();
    ASSERT_EQ(texture->Create(&desc), 1);
    ENgcRenderDevice renderDevice;
    renderDevice.SetTexture(texture, 1);
    EXPECT_EQ(gGXDevice->GetBoundTexture(1), texture);
    EXPECT_EQ(gGXDevice->GetBoundTexture(2), nullptr);
    // Unbound before the delete below, so the device does not keep a pointer to a freed texture.
    renderDevice.SetTexture(nullptr, 1);
    EXPECT_EQ(gGXDevice->GetBoundTexture(1), nullptr);
    delete texture;
}

// 640 x 512 halves to 320 x 256. The pointer is fetched before Present and still serves
// afterwards, because the copy refills the same buffer. White in RGB565 is 0xFFFF, so both bytes
// of the first pixel read FF.
TEST_F(GxDevice, TheHalfFrameIsTheEfbHalvedAtEachPresent)
{
    u32 w = 0, h = 0;
    void* half = device.GetHalfFrame(&w, &h);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 256u);
    SubGxFillEfb(0, 0, 640, 512, 0xFFFFFFFFu);
    device.Present(&frames);
    // The processor reads what the graphics processor copied once its own cache lines of it are dropped.
    DCInvalidateRange(half, GXGetTexBufferSize(u16(w), u16(h), GX_TF_RGB565, GX_FALSE, 0));
    EXPECT_EQ(static_cast<u8*>(half)[0], 0xFF);
    EXPECT_EQ(static_cast<u8*>(half)[1], 0xFF);
}

TEST_F(GxDevice, TheRendererOpensTheDeviceAndPresentsAtItsFrameEnd)
{
    ASSERT_EQ(gRenderer->InitGraphics(), 1);
    EXPECT_EQ(gRenderer->GetWidth(), 640);
    EXPECT_EQ(gRenderer->GetHeight(), 512);
    // Set before EndFrame, since the frame presented there is the one that has to signal it.
    gRenderer->SetFrameSemaphore(&frames);
    gRenderer->EndFrame();
    Retraces(3);
    EXPECT_EQ(frames.GetCount(), 1) << "the frame reached the screen through the scheduler and the device";
}

using GxDeviceDeathTest = GxDevice;

// EXPECT_EXIT runs the lambda in a child process, so the exhausted heap and the exit do not touch
// the other cases. The DeathTest suffix makes gtest run this suite ahead of the ordinary ones.
TEST_F(GxDeviceDeathTest, AStartWithoutMemoryForTheFrameBuffersStops)
{
    // A device of its own: a restart of the fixture's device would first give back the buffers it holds.
    auto startWithoutMemory = [] {
        // Takes 64 KB blocks until none is left. Any gaps that remain are smaller than that, far
        // too small for an XFB of 655360 bytes.
        while (EHeap::GetMainHeap()->AllocAligned(64 * 1024, 32)) {
        }
        EGXDevice fresh;
        u32 w = 0, h = 0;
        fresh.Init(&w, &h);
    };
    EXPECT_EXIT(startWithoutMemory(), testing::ExitedWithCode(1), "GX init: out of memory for the external frame buffers");
}

} // namespace gxdevice_test
