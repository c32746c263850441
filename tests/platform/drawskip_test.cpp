// A dump that writes only the frames listed (--dump-only) draws only what they can show, and its listed frames
// are byte for byte those of a run that draws and writes every frame; a listed frame it cannot draw truly (it
// shows a copy made from skipped draws, or comes after the processor read pixels skipped draws left) ends the
// run with status 1 and a line saying which frame and why. The runs are a small GX program of twelve frames
// drawn through the real pixel pipeline, its buffers in console memory, its frames shown by the video
// interface's retraces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx_pixel_space.h"
#include "scratch_dir.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_memory.h"
#include "sdk_picture.h"
#include "sdk_ppc.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sdk_vi.h"
#include "sub_drawskip.h"
#include "sub_host.h"

namespace drawskip_test {

namespace fs = std::filesystem;

constexpr u16 kWidth = 640, kHeight = 528;
constexpr size_t kXfbBytes = size_t(kWidth) * kHeight * 2;
constexpr u16 kTexSize = 64;
constexpr u32 kTexBytes = u32(kTexSize) * kTexSize * 4;   // RGBA8
constexpr u32 kFrames = 12;
// The program's frames (see Program): the texture drawn into, the copies that do not clear, the frames that
// sample the texture, the frame kept in a third buffer and shown again by the last frame.
constexpr u32 kTextureFrame = 1;
constexpr u32 kFirstTextured = 6, kLastTextured = 8;
constexpr u32 kKeptFrame = 7, kShownAgain = 11;
bool ClearsAtItsCopy(u32 frame) { return frame < 2 || frame > 4; }
// What the program does besides drawing, for the taint's cases.
struct Extras {
    bool peekAt5 = false;       // peeks the EFB after frame 5's draws
    bool cpuReadsAt2 = false;   // the processor reads the texture (a cache call over it) in frame 2
    u16  shownRows = kHeight;   // the rows the display copy reads and clears
    u16  scissorRows = kHeight; // the rows the draws may touch
};

constexpr OSTime Retrace() { return OSMillisecondsToTicks(20); }

// Buffers in console memory (copies there wait until something looks, as the console's do), apart.
u8* ConsoleBuffer(u32 slot) { return SubConsoleMemoryBase() + 0x01000000 + size_t(slot) * 0x100000; }
u8* Xfb(u32 frame) { return ConsoleBuffer(frame == kKeptFrame ? 2 : frame % 2); }
u8* Texture() { return ConsoleBuffer(3); }

void Stage(bool textured)
{
    GXSetTevOrder(0, textured ? 0 : GX_TEXCOORD_NULL, textured ? 0 : GX_TEXMAP_NULL, GX_COLOR0A0);
    // Textured: the texel's colour and alpha; else the vertex colour's.
    GXSetTevColorIn(0, 15, 15, 15, textured ? 8 : 10);
    GXSetTevAlphaIn(0, 7, 7, 7, textured ? 4 : 5);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
}

// A quad in pixels, its corners' colours given (top left, top right, bottom right, bottom left), the texture's
// coordinates running 0 to 1 across it.
void Quad(f32 x0, f32 y0, f32 x1, f32 y1, const u32 (&rgba)[4])
{
    const f32 corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (u32 i = 0; i < 4; ++i) {
        GXPosition3f32(corners[i][0], corners[i][1], 0.5f);
        GXColor1u32(rgba[i]);
        GXTexCoord2f32(corners[i][2], corners[i][3]);
    }
    GXEnd();
}

// The GX program: twelve frames, each a quad of its own colour and place over the cleared EFB (frames 2 to 4's
// copies do not clear, so frames 3 to 5 draw over the frames before); frame 1 first draws a gradient and
// copies it into a texture, which frames 6 to 8 sample; frame 7 is copied into a buffer of its own, which the
// last frame shows again without a copy.
void Program(const Extras& extras)
{
    SubRasterEnable(true);
    static std::vector<u8> fifo(64 * 1024);
    ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
    GXRenderModeObj mode{};
    mode.fbWidth = kWidth;
    mode.efbHeight = mode.xfbHeight = extras.shownRows;
    VIConfigure(&mode);
    VIInit();
    GxSetPixelSpace(kWidth, kHeight);
    GXSetScissor(0, 0, kWidth, extras.scissorRows);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GxSetDirectTexturedVertices();
    GXSetNumTevStages(1);
    GXSetCopyClear({0x20, 0x40, 0x60, 0xFF}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, kWidth, extras.shownRows);
    GXSetDispCopyDst(kWidth, extras.shownRows);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
    GXTexObj texture;
    GXInitTexObj(&texture, Texture(), kTexSize, kTexSize, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE, kTexBytes);
    texture.filter = GX_NEAR;
    for (u32 k = 0; k < kFrames; ++k) {
        if (k == kShownAgain) {
            VISetNextFrameBuffer(Xfb(kKeptFrame));
            VIFlush();
            SubAdvanceTime(Retrace());
            continue;
        }
        Stage(false);
        if (k == kTextureFrame) {
            Quad(0, 0, kTexSize, kTexSize, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFF80u});
            GXSetTexCopySrc(0, 0, kTexSize, kTexSize);
            GXSetTexCopyDst(kTexSize, kTexSize, GX_TF_RGBA8, GX_FALSE);
            GXCopyTex(Texture(), GX_FALSE);
        }
        if (k == 2 && extras.cpuReadsAt2)
            DCInvalidateRange(Texture(), kTexBytes);
        const u32 colour = 0xFF000000u >> (8 * (k % 3)) | 0x000000FFu | (k * 0x1F1F1F00u & 0x7F7F7F00u);
        const f32 x = 20.0f + 30.0f * f32(k), y = 100.0f + 10.0f * f32(k);
        Quad(x, y, x + 120, y + 90, {colour, colour, colour, colour});
        if (k >= kFirstTextured && k <= kLastTextured) {
            GXLoadTexObj(&texture, 0);
            Stage(true);
            Quad(300, 260 + 20.0f * f32(k - kFirstTextured), 428, 388, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                                       0xFFFFFFFFu});
        }
        if (k == 5 && extras.peekAt5) {
            u32 peeked = 0;
            GXPeekARGB(u16(x + 4), u16(y + 4), &peeked);
        }
        GXCopyDisp(Xfb(k), ClearsAtItsCopy(k) ? GX_TRUE : GX_FALSE);
        VISetNextFrameBuffer(Xfb(k));
        VIFlush();
        SubAdvanceTime(Retrace());
    }
}

// The program run from a fresh console into `dir`, writing the frames `list` names ("": every frame).
void RunInto(const std::string& dir, const char* list, const Extras& extras = {})
{
    SubResetForNextCase();
    std::vector<SubFrameRange> ranges;
    if (*list) {
        ASSERT_EQ(SubParseFrameList(list, &ranges), "");
    }
    SubSetFrameDump(dir, SubPictureFormat::Ppm);
    SubDrawSkipStart(ranges);
    Program(extras);
    SubSetFrameDump("", SubPictureFormat::Ppm);
}

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file's bytes, read whole at once (the frames are a megabyte each; a byte at a time is slow unoptimised).
std::vector<char> FileBytes(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return {};
    std::vector<char> bytes(size);
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), std::streamsize(size));
    return in ? bytes : std::vector<char>{};
}

std::string FrameName(u32 frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.ppm", frame);
    return name;
}

struct DrawSkip : ::testing::Test {
    void TearDown() override
    {
        SubSetFrameDump("", SubPictureFormat::Ppm);
        SubDrawSkipStart({});
        SubResetForNextCase();
    }

    // The full run, once a case.
    const std::string& Full()
    {
        if (full.empty()) {
            full = MakeScratchDir("drawskip-full");
            RunInto(full, "");
        }
        return full;
    }

    std::string full;
};

// Each list draws and writes its frames exactly as the full run does, and writes no other frame: the frames
// right after a whole clear, frames over copies that did not clear, a frame shown again long after its copy,
// ranges; those that sample the texture list the frame that draws it.
TEST_F(DrawSkip, TheListedFramesAreTheFullRunsByteForByteAndNoOthersAreWritten)
{
    const std::string& all = Full();
    const std::vector<std::string> every = Names(all);
    ASSERT_EQ(every.size(), size_t(kFrames));
    // The frames differ from each other: a frame written from the wrong moment would not pass for another.
    for (u32 k = 1; k < kFrames - 1; ++k)
        EXPECT_NE(FileBytes(all + "/" + every[k]), FileBytes(all + "/" + every[k - 1])) << k;
    const char* lists[] = {"0", "1,6", "2-5", "1,7,11", "9-10", "1,6-8", "3", "0-11"};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        const std::string dir = MakeScratchDir("drawskip-listed");
        RunInto(dir, list);
        std::vector<SubFrameRange> ranges;
        ASSERT_EQ(SubParseFrameList(list, &ranges), "");
        std::vector<std::string> expected;
        for (const SubFrameRange& r : ranges)
            for (u32 k = r.first; k <= r.last; ++k)
                expected.push_back(FrameName(k));
        EXPECT_EQ(Names(dir), expected);
        EXPECT_EQ(SubFrameDumpCount(), 0u) << "the dump was stopped";
        for (const std::string& name : expected)
            EXPECT_TRUE(FileBytes(dir + "/" + name) == FileBytes(all + "/" + name)) << name;
        EXPECT_FALSE(SubExitRequested());
    }
}

// A clear of the rows the copies read makes them known again, whatever the skipped draws touched below them:
// with the display copy reading and clearing 512 rows and the draws free to touch two more, the frames right
// after a skipped one are written as the full run writes them.
TEST_F(DrawSkip, AClearOfTheRowsTheCopiesReadMakesThemKnownWhateverTheDrawsTouchBelow)
{
    Extras rows;
    rows.shownRows = 512;
    rows.scissorRows = 514;
    const std::string all = MakeScratchDir("drawskip-rows-full");
    RunInto(all, "", rows);
    for (const char* list : {"3", "1,9"}) {
        SCOPED_TRACE(list);
        const std::string dir = MakeScratchDir("drawskip-rows");
        RunInto(dir, list, rows);
        std::vector<SubFrameRange> ranges;
        ASSERT_EQ(SubParseFrameList(list, &ranges), "");
        for (const SubFrameRange& r : ranges)
            for (u32 k = r.first; k <= r.last; ++k) {
                const auto shown = FileBytes(all + "/" + FrameName(k));
                ASSERT_FALSE(shown.empty()) << k;
                EXPECT_TRUE(FileBytes(dir + "/" + FrameName(k)) == shown) << k;
            }
        EXPECT_FALSE(SubExitRequested());
    }
}

// Frames far from every listed frame are not drawn: the pixel pipeline skips their draws, so frame 7's copy,
// made in a run that lists frame 0 alone, holds the clear colour where its quad would be.
TEST_F(DrawSkip, TheFramesFarFromAListedOneAreNotDrawn)
{
    const u32 x = 20 + 30 * kKeptFrame + 60, y = 100 + 10 * kKeptFrame + 45;
    const u8 clear[3] = {0x20, 0x40, 0x60};
    auto nearClear = [&](const SubPicture& p) {
        const u8* rgb = p.rgb.data() + (size_t(y) * p.width + x) * 3;
        return std::abs(rgb[0] - clear[0]) <= 2 && std::abs(rgb[1] - clear[1]) <= 2 && std::abs(rgb[2] - clear[2]) <= 2;
    };
    const std::string dir = MakeScratchDir("drawskip-far");
    RunInto(dir, "0");
    EXPECT_TRUE(nearClear(SubDecodeFrameBuffer(Xfb(kKeptFrame), kWidth, kHeight))) << "frame 7 was not drawn";
    RunInto(dir, "");
    EXPECT_FALSE(nearClear(SubDecodeFrameBuffer(Xfb(kKeptFrame), kWidth, kHeight))) << "drawn when every frame is";
}

// The child's end: the run's requested status, or 3 when the refused frame was written all the same.
[[noreturn]] void EndChild(const std::string& dir, u32 refused)
{
    std::_Exit(fs::exists(dir + "/" + FrameName(refused)) ? 3 : SubExitRequested() ? SubExitCode() : 0);
}

// A listed frame that shows what a skipped frame drew: over copies that did not clear, a texture drawn in a
// skipped frame, a buffer copied in a skipped frame and shown again. It is not written; the run says which
// frame, and what to list, and ends with status 1.
TEST_F(DrawSkip, AListedFrameThatShowsSkippedDrawsEndsTheRunSayingWhich)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* list;
        u32         refused;
    } cases[] = {
        {"5", 5},       // frames 2 to 4 did not clear: frame 2's draws are under frame 5's
        {"6", 6},       // samples the texture frame 1 drew
        {"0,11", 11},   // shows frame 7's copy again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string dir = MakeScratchDir("drawskip-refused");
        EXPECT_EXIT(
            {
                RunInto(dir, c.list);
                EndChild(dir, c.refused);
            },
            ::testing::ExitedWithCode(1),
            "frame " + std::to_string(c.refused) +
                " shows a frame that was not drawn; list the frames before it in --dump-only; the run ends");
    }
}

// The processor reading the EFB, or an undrawn copy, while they hold what skipped draws left taints the run:
// every later listed frame fails. Listing the frames before the read draws them, and the run passes.
TEST_F(DrawSkip, AReadOfSkippedPixelsByTheProcessorFailsEveryLaterListedFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Extras peek;
    peek.peekAt5 = true;
    Extras read;
    read.cpuReadsAt2 = true;
    struct Case {
        const char* list;
        Extras      extras;
        u32         refused;
        const char* said;
    } cases[] = {
        {"10", peek, 10, "frame 10 comes after a peek of the EFB's colour where skipped draws left it unknown \\(at "
                         "frame 5\\)"},
        {"9", read, 9,
         "frame 9 comes after a read by the processor of a copy made from skipped draws \\(at frame 2\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string dir = MakeScratchDir("drawskip-tainted");
        EXPECT_EXIT(
            {
                RunInto(dir, c.list, c.extras);
                EndChild(dir, c.refused);
            },
            ::testing::ExitedWithCode(1), c.said);
    }
    // Drawn from a whole clear on (frames 2 to 4 do not clear), the peek and the read see drawn pixels.
    const struct {
        const char* list;
        Extras      extras;
    } passing[] = {{"2-5,10", peek}, {"1,9", read}};
    for (const auto& p : passing) {
        SCOPED_TRACE(p.list);
        const std::string all = MakeScratchDir("drawskip-tainted-full");
        RunInto(all, "", p.extras);
        const std::string dir = MakeScratchDir("drawskip-untainted");
        RunInto(dir, p.list, p.extras);
        std::vector<SubFrameRange> ranges;
        ASSERT_EQ(SubParseFrameList(p.list, &ranges), "");
        for (const SubFrameRange& r : ranges)
            for (u32 k = r.first; k <= r.last; ++k)
                EXPECT_TRUE(FileBytes(dir + "/" + FrameName(k)) == FileBytes(all + "/" + FrameName(k))) << k;
        EXPECT_FALSE(SubExitRequested());
    }
}

// The list's form: numbers and ranges between commas, sorted and joined; anything else is refused with what is
// wrong.
TEST(FrameList, NumbersAndRangesAreReadAndAnythingElseIsRefused)
{
    struct Case {
        const char*                text;
        std::vector<SubFrameRange> ranges;   // when read
        const char*                wrong;    // part of the refusal, "" when read
    } cases[] = {
        {"1230", {{1230, 1230}}, ""},
        {"560-563,622,636", {{560, 563}, {622, 622}, {636, 636}}, ""},
        {"636,560-563,561,564", {{560, 564}, {636, 636}}, ""},
        {"0", {{0, 0}}, ""},
        {"7-7", {{7, 7}}, ""},
        {"2147483647", {{2147483647u, 2147483647u}}, ""},
        {"", {}, "an empty list names no frame"},
        {"12,", {}, "a number missing at its end"},
        {",12", {}, "not a number at \",12\""},
        {"5-3", {}, "the range 5-3 runs backwards"},
        {"5-", {}, "a number missing at its end"},
        {"-5", {}, "not a number at \"-5\""},
        {"1 2", {}, "unexpected \" 2\" after a number"},
        {"1;2", {}, "unexpected \";2\" after a number"},
        {"x", {}, "not a number at \"x\""},
        {"2147483648", {}, "2147483648 is beyond a run's last (2147483647)"},
        {"3-99999999999999999999", {}, "99999999999999999999 is beyond a run's last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<SubFrameRange> ranges;
        const std::string wrong = SubParseFrameList(c.text, &ranges);
        if (!*c.wrong) {
            EXPECT_EQ(wrong, "");
            ASSERT_EQ(ranges.size(), c.ranges.size());
            for (size_t i = 0; i < ranges.size(); ++i) {
                EXPECT_EQ(ranges[i].first, c.ranges[i].first) << i;
                EXPECT_EQ(ranges[i].last, c.ranges[i].last) << i;
            }
        } else {
            EXPECT_NE(wrong.find(c.wrong), std::string::npos) << wrong;
        }
    }
}

} // namespace drawskip_test
