// The EFB's copies into console memory wait until something looks at their memory: a display copy writes nothing until a cache call
// over its destination, a picture decoded from it or the scan-out of a dumped frame, and then writes the bytes
// it would have written at once, from the pixels the EFB held at the copy, whatever the clear and the draws
// after it did to the EFB. A copy replaced by a later one over the same memory never converts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_memory.h"
#include "sdk_picture.h"
#include "sdk_test.h"
#include "sdk_vi.h"
#include "sub_gxcopy.h"
#include "sub_window.h"

namespace gxpending_test {

constexpr u32 kEfbWidth = 640, kEfbHeight = 528;
constexpr u16 kLeft = 16, kTop = 8, kWidth = 320, kHeight = 240;
constexpr size_t kXfbBytes = size_t(kWidth) * kHeight * 2;
constexpr u8 kTaps[7] = {4, 4, 16, 16, 16, 4, 4};

// The colour of pixel (x, y) in the pattern `seed` fills the EFB with: blocks of 8 x 4, each its own colour.
u32 PatternPixel(u32 x, u32 y, u32 seed)
{
    x &= ~7u, y &= ~3u;
    return 0xFF000000u | ((x * 7 + seed) % 256) << 16 | ((y * 3 + seed * 5) % 256) << 8 | ((x + y + seed) % 256);
}

struct GxPending : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        SubResetVideoFrames();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, kTaps);
        GXSetCopyClear({0x20, 0x40, 0x60, 0xFF}, 0xFFFFFF);
        SetUpCopy(kLeft, kTop, kWidth, kHeight);
    }
    void TearDown() override
    {
        SubResetGx();
        SubResetVideoFrames();
        SubSetFrameDump("", SubPictureFormat::Ppm);
    }

    static void SetUpCopy(u16 left, u16 top, u16 width, u16 height)
    {
        GXSetDispCopySrc(left, top, width, height);
        GXSetDispCopyDst(kWidth, height);   // the XFB's lines stay kWidth pixels long
        GXSetDispCopyYScale(1.0f);
    }

    // A buffer of `bytes` in console memory (a copy into host memory converts at once), filled with 0xAA;
    // buffers of different slots never overlap.
    static u8* ConsoleBuffer(u32 slot, size_t bytes)
    {
        u8* p = SubConsoleMemoryBase() + 0x01000000 + size_t(slot) * 0x100000;
        std::memset(p, 0xAA, bytes);
        return p;
    }
    static std::vector<u8> Bytes(const u8* p, size_t n) { return std::vector<u8>(p, p + n); }
    static std::vector<u8> Untouched(size_t n) { return std::vector<u8>(n, 0xAA); }

    // Fills the EFB with pattern `seed` and answers the same pixels as a plane.
    static std::vector<u32> Pattern(u32 seed)
    {
        std::vector<u32> plane(size_t(kEfbWidth) * kEfbHeight);
        for (u32 y = 0; y < kEfbHeight; y += 4)
            for (u32 x = 0; x < kEfbWidth; x += 8) {
                SubGxFillEfb(x, y, 8, 4, PatternPixel(x, y, seed));
                for (u32 j = 0; j < 4; ++j)
                    for (u32 i = 0; i < 8; ++i)
                        plane[size_t(y + j) * kEfbWidth + x + i] = PatternPixel(x, y, seed);
            }
        return plane;
    }

    // What the display copy of `plane`'s area (left, top, width, height) writes into `xfb` at once.
    static void ConvertInto(const std::vector<u32>& plane, u16 left, u16 top, u16 width, u16 height, u8* xfb)
    {
        SubCopySource source;
        source.colour = plane.data();
        source.width = kEfbWidth, source.height = kEfbHeight;
        SubDisplayCopy copy{};
        copy.src[0] = left, copy.src[1] = top, copy.src[2] = width, copy.src[3] = height;
        copy.stride = kWidth;
        copy.yScale = 1.0f;
        copy.verticalFilter = true;
        std::copy(std::begin(kTaps), std::end(kTaps), copy.taps);
        SubCopyDisplay(source, copy, xfb);
    }

    static std::vector<u8> Converted(const std::vector<u32>& plane)
    {
        std::vector<u8> out(kXfbBytes, 0xAA);
        ConvertInto(plane, kLeft, kTop, kWidth, kHeight, out.data());
        return out;
    }

    // Changes every pixel of the EFB after a copy: a fill, which writes the copy's clear first, and a poke.
    static void DrawOver()
    {
        SubGxFillEfb(100, 100, 200, 100, 0xFF00FF00u);
        GXPokeARGB(20, 10, 0xFFFFFFFFu);
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

// Each observer of the display buffer finds the bytes an immediate conversion of the EFB as the copy found it
// writes, although the copy cleared the EFB and more was drawn before anything looked.
TEST_F(GxPending, EachObserverFindsWhatTheCopyWouldHaveWrittenAtOnce)
{
    struct Observer {
        const char* name;
        void (*observe)(u8* xfb);
    };
    const Observer observers[] = {
        {"the processor's cache lines invalidated", [](u8* xfb) { DCInvalidateRange(xfb, u32(kXfbBytes)); }},
        {"the processor's cache lines flushed", [](u8* xfb) { DCFlushRange(xfb, u32(kXfbBytes)); }},
        {"the processor's cache lines stored", [](u8* xfb) { DCStoreRange(xfb, u32(kXfbBytes)); }},
        {"one line of it invalidated", [](u8* xfb) { DCInvalidateRange(xfb + kXfbBytes / 2, 32); }},
        {"a picture decoded from it", [](u8* xfb) { SubDecodeFrameBuffer(xfb, kWidth, kHeight); }},
    };
    for (const Observer& o : observers) {
        SCOPED_TRACE(o.name);
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, kTaps);
        SetUpCopy(kLeft, kTop, kWidth, kHeight);
        const std::vector<u32> seen = Pattern(3);
        u8* xfb = ConsoleBuffer(0, kXfbBytes);
        GXCopyDisp(xfb, GX_TRUE);
        DrawOver();
        EXPECT_EQ(Bytes(xfb, kXfbBytes), Untouched(kXfbBytes)) << "nothing looked yet: nothing converted";
        EXPECT_EQ(SubGxCopyCounters().pending, 1u);
        o.observe(xfb);
        EXPECT_EQ(Bytes(xfb, kXfbBytes), Converted(seen));
        const SubGxCopyCounts counts = SubGxCopyCounters();
        EXPECT_EQ(counts.converted, 1u);
        EXPECT_EQ(counts.pending, 0u);
        DCInvalidateRange(xfb, u32(kXfbBytes));
        EXPECT_EQ(SubGxCopyCounters().converted, 1u) << "a copy converts once";
    }
}

// Memory next to the destination is not the copy's: a cache call over it converts nothing.
TEST_F(GxPending, ACacheCallBesideTheDestinationConvertsNothing)
{
    Pattern(1);
    u8* memory = ConsoleBuffer(0, kXfbBytes + 256);
    GXCopyDisp(memory + 128, GX_FALSE);
    DCInvalidateRange(memory, 128);
    DCFlushRange(memory + 128 + kXfbBytes, 128);
    EXPECT_EQ(SubGxCopyCounters().converted, 0u);
    EXPECT_EQ(SubGxCopyCounters().pending, 1u);
}

// The clear the copy makes reaches the next frame: inside its rectangle the clear colour, outside it the
// pixels the EFB held, while the copy's own bytes still come from the pixels before the clear.
TEST_F(GxPending, TheCopysClearReachesTheNextFrameAndNotTheCopy)
{
    const std::vector<u32> seen = Pattern(7);
    u8* first = ConsoleBuffer(0, kXfbBytes);
    GXCopyDisp(first, GX_TRUE);
    GXPokeARGB(400, 300, 0xFF123456u);   // the next frame's first change, outside the cleared rectangle
    EXPECT_EQ(SubGxEfbColour(kLeft + 5, kTop + 5), 0xFF204060u) << "cleared";
    EXPECT_EQ(SubGxEfbColour(kLeft + 5, kTop + kHeight + 3), seen[size_t(kTop + kHeight + 3) * kEfbWidth + kLeft + 5])
        << "below the rectangle: as before";
    EXPECT_EQ(SubGxEfbColour(kLeft + kWidth + 9, kTop + 5), seen[size_t(kTop + 5) * kEfbWidth + kLeft + kWidth + 9])
        << "right of it: as before";
    EXPECT_EQ(SubGxEfbColour(400, 300), 0xFF123456u);
    // The next frame's copy: the clear colour, and the poke.
    std::vector<u32> next = seen;
    for (u32 y = kTop; y < kTop + kHeight; ++y)
        for (u32 x = kLeft; x < kLeft + kWidth; ++x)
            next[size_t(y) * kEfbWidth + x] = 0xFF204060u;
    next[size_t(300) * kEfbWidth + 400] = 0xFF123456u;
    u8* second = ConsoleBuffer(1, kXfbBytes);
    GXCopyDisp(second, GX_FALSE);
    DCInvalidateRange(second, u32(kXfbBytes));
    DCInvalidateRange(first, u32(kXfbBytes));
    EXPECT_EQ(Bytes(first, kXfbBytes), Converted(seen));
    EXPECT_EQ(Bytes(second, kXfbBytes), Converted(next));
}

// A copy that a later copy over the same memory replaces before anything looked is never converted; the
// observer finds the later one.
TEST_F(GxPending, ACopyReplacedBeforeAnyoneLookedIsNeverConverted)
{
    u8* xfb = ConsoleBuffer(0, kXfbBytes);
    for (u32 frame = 0; frame < 5; ++frame) {
        Pattern(frame);
        GXCopyDisp(xfb, GX_TRUE);
    }
    const std::vector<u32> last = Pattern(11);
    GXCopyDisp(xfb, GX_TRUE);
    SubGxCopyCounts counts = SubGxCopyCounters();
    EXPECT_EQ(counts.recorded, 6u);
    EXPECT_EQ(counts.dropped, 5u);
    EXPECT_EQ(counts.converted, 0u);
    DCInvalidateRange(xfb, u32(kXfbBytes));
    EXPECT_EQ(Bytes(xfb, kXfbBytes), Converted(last));
    EXPECT_EQ(SubGxCopyCounters().converted, 1u);
}

// A later copy over part of a pending one converts the earlier one first: the bytes it leaves keep the earlier
// copy's.
TEST_F(GxPending, ALaterCopyOverPartOfAnEarlierOneConvertsTheEarlierFirst)
{
    const std::vector<u32> first = Pattern(2);
    u8* xfb = ConsoleBuffer(0, kXfbBytes);
    GXCopyDisp(xfb, GX_TRUE);
    const std::vector<u32> second = Pattern(9);
    SetUpCopy(64, 32, 96, 16);
    GXCopyDisp(xfb, GX_FALSE);
    EXPECT_EQ(SubGxCopyCounters().converted, 1u) << "the earlier copy, at the later one";
    EXPECT_EQ(SubGxCopyCounters().dropped, 0u);
    DCFlushRange(xfb, u32(kXfbBytes));
    std::vector<u8> expected = Converted(first);
    ConvertInto(second, 64, 32, 96, 16, expected.data());
    EXPECT_EQ(Bytes(xfb, kXfbBytes), expected);
}

// The scan-out is an observer only when something watches it: a frame dump converts the shown buffer at the
// retrace and writes the picture an immediate conversion gives; without a dump (headless) frames of copies,
// flips and retraces convert nothing.
TEST_F(GxPending, TheFrameDumpConvertsTheShownBufferAndAHeadlessRunNothing)
{
    GXRenderModeObj mode = GXPal528IntDf;
    mode.fbWidth = kWidth, mode.xfbHeight = kHeight;
    VIInit();
    VIConfigure(&mode);
    u8* xfb[2] = {ConsoleBuffer(0, kXfbBytes), ConsoleBuffer(1, kXfbBytes)};
    for (u32 frame = 0; frame < 6; ++frame) {
        Pattern(frame);
        GXCopyDisp(xfb[frame % 2], GX_TRUE);
        VISetNextFrameBuffer(xfb[frame % 2]);
        VIFlush();
        SubAdvanceTime(OSMillisecondsToTicks(20));
    }
    EXPECT_EQ(SubGxCopyCounters().converted, 0u) << "no one watched";
    EXPECT_EQ(SubGxCopyCounters().dropped, 4u);

    const std::string dir = MakeScratchDir("gxpending-dump");
    SubSetFrameDump(dir, SubPictureFormat::Ppm);
    const std::vector<u32> seen = Pattern(21);
    GXCopyDisp(xfb[0], GX_TRUE);
    DrawOver();
    VISetNextFrameBuffer(xfb[0]);
    VIFlush();
    EXPECT_EQ(SubGxCopyCounters().converted, 0u) << "the flip alone reads nothing";
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_EQ(SubFrameDumpCount(), 1u);
    EXPECT_EQ(SubGxCopyCounters().converted, 1u);
    SubPicture dumped;
    ASSERT_EQ(SubReadPicture(SubFrameDumpPath(0), &dumped), SubPictureError::None);
    const std::vector<u8> expected = Converted(seen);
    EXPECT_EQ(dumped.rgb, SubDecodeFrameBuffer(expected.data(), kWidth, kHeight).rgb);
}

void LoadMap(u8* texels)
{
    GXTexObj o;
    GXInitTexObj(&o, texels, 64, 32, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(&o, GX_TEXMAP0);
}

// The window's scan-out: the frame a retrace shows reaches the window converted.
std::vector<u8> gWindowFrame;

TEST_F(GxPending, TheWindowReceivesTheShownBufferConverted)
{
    static const SubWindowBackend backend{
        [] { return std::string(); }, [] { return true; },
        [](const void* xfb, u32 width, u32 height, bool) {
            gWindowFrame.assign(static_cast<const u8*>(xfb), static_cast<const u8*>(xfb) + size_t(width) * height * 2);
        },
        [](u32) { return true; }, [](s32, s32, u32*) { return false; }, [] {}, [] {}};
    GXRenderModeObj mode = GXPal528IntDf;
    mode.fbWidth = kWidth, mode.xfbHeight = kHeight;
    VIInit();
    VIConfigure(&mode);
    SubSetWindowBackend(&backend);
    const std::vector<u32> seen = Pattern(13);
    u8* xfb = ConsoleBuffer(0, kXfbBytes);
    GXCopyDisp(xfb, GX_TRUE);
    DrawOver();
    VISetNextFrameBuffer(xfb);
    VIFlush();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    SubSetWindowBackend(nullptr);
    EXPECT_EQ(gWindowFrame, Converted(seen));
    EXPECT_EQ(SubGxCopyCounters().converted, 1u);
}

// A texture copy waits for what lets a draw sample it: the map loaded from its memory, a pixel-mode sync (what
// a program waits on for its copies to land), or the texture cache invalidated while a map is loaded from it.
// Each finds the bytes an immediate conversion writes, from the EFB as the copy found it.
TEST_F(GxPending, ATextureCopyConvertsWhenADrawMaySampleIt)
{
    struct Observer {
        const char* name;
        bool        loadFirst;   // the map is loaded from the memory before the copy
        void (*observe)(u8* texels);
    };
    const Observer observers[] = {
        {"the map loaded from it", false, [](u8* texels) { LoadMap(texels); }},
        {"a pixel-mode sync", false, [](u8*) { GXPixModeSync(); }},
        {"the texture cache invalidated with a map loaded from it", true, [](u8*) { GXInvalidateTexAll(); }},
        {"the processor's cache lines invalidated", false,
         [](u8* texels) { DCInvalidateRange(texels, GXGetTexBufferSize(64, 32, GX_TF_RGB565, GX_FALSE, 0)); }},
    };
    const size_t bytes = GXGetTexBufferSize(64, 32, GX_TF_RGB565, GX_FALSE, 0);
    for (const Observer& o : observers) {
        SCOPED_TRACE(o.name);
        const std::vector<u32> seen = Pattern(5);
        u8* texels = ConsoleBuffer(0, bytes);
        if (o.loadFirst)
            LoadMap(texels);
        GXSetTexCopySrc(40, 20, 128, 64);
        GXSetTexCopyDst(64, 32, GX_TF_RGB565, GX_TRUE);
        GXCopyTex(texels, GX_TRUE);
        DrawOver();
        EXPECT_EQ(Bytes(texels, bytes), Untouched(bytes)) << "nothing looked yet";
        const u32 converted = SubGxCopyCounters().converted;
        o.observe(texels);
        EXPECT_EQ(SubGxCopyCounters().converted, converted + 1);
        SubCopySource source;
        source.colour = seen.data();
        source.width = kEfbWidth, source.height = kEfbHeight;
        SubTextureCopy copy{};
        copy.src[0] = 40, copy.src[1] = 20, copy.width = 64, copy.height = 32;
        copy.format = GX_TF_RGB565, copy.mipmap = true;
        std::vector<u8> expected(bytes, 0xAA);
        SubCopyTexture(source, copy, expected.data());
        EXPECT_EQ(Bytes(texels, bytes), expected);
    }
}

// The texture cache invalidated while no map is loaded from a copy's memory converts nothing: the copy waits
// for its own map.
TEST_F(GxPending, TheTextureCacheInvalidatedConvertsOnlyCopiesIntoLoadedMaps)
{
    Pattern(4);
    const size_t bytes = GXGetTexBufferSize(64, 32, GX_TF_RGB565, GX_FALSE, 0);
    u8* loaded = ConsoleBuffer(0, bytes);
    u8* other = ConsoleBuffer(1, bytes);
    LoadMap(loaded);
    GXSetTexCopySrc(0, 0, 64, 32);
    GXSetTexCopyDst(64, 32, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(other, GX_FALSE);
    GXInvalidateTexAll();
    EXPECT_EQ(SubGxCopyCounters().converted, 0u);
    EXPECT_EQ(Bytes(other, bytes), Untouched(bytes));
    LoadMap(other);
    EXPECT_EQ(SubGxCopyCounters().converted, 1u);
    EXPECT_NE(Bytes(other, bytes), Untouched(bytes));
}

// A copy into host memory (a host tool's or a test's buffer, read and freed without the console's cache calls)
// is written at once.
TEST_F(GxPending, ACopyIntoHostMemoryIsWrittenAtOnce)
{
    const std::vector<u32> seen = Pattern(6);
    std::vector<u8> xfb(kXfbBytes, 0xAA);
    GXCopyDisp(xfb.data(), GX_TRUE);
    EXPECT_EQ(xfb, Converted(seen));
    EXPECT_EQ(SubGxCopyCounters().pending, 0u);
}

} // namespace gxpending_test
