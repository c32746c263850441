// The pixel pipeline's fragment counts: a known scene's fragments covered, rejected by the depth test and shaded,
// and the four-pixel groups the depth test rejects in part, read back from the counts' file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gx_pixel_space.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_raster.h"
#include "sub_rastercounts.h"
#include "sub_rasterthreads.h"

namespace rastercounts_test {

constexpr u32 kWidth = 640, kHeight = 512;

// One line of the counts' file: its ten figures and its program's text.
struct CountLine {
    unsigned long long figures[10] = {};
    std::string        program;
};

std::vector<CountLine> ReadCounts(const std::string& path)
{
    std::vector<CountLine> lines;
    std::FILE*             file = std::fopen(path.c_str(), "r");
    if (!file)
        return lines;
    char text[512];
    while (std::fgets(text, sizeof text, file)) {
        CountLine line;
        int       used = 0;
        auto&     f = line.figures;
        if (text[0] == '#' || std::sscanf(text, "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %n", &f[0], &f[1],
                                          &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &used) != 10)
            continue;
        line.program = std::string(text + used);
        while (!line.program.empty() && line.program.back() == '\n')
            line.program.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

// The counts' file written now and read back (then removed).
std::vector<CountLine> WriteAndRead(const std::string& path)
{
    EXPECT_TRUE(SubRasterCountsWrite());
    std::vector<CountLine> lines = ReadCounts(path);
    std::remove(path.c_str());
    return lines;
}

// Columns x0 to x1 - 1 of rows 0 and 1 in the rasterised colour alone, under a depth compare: one triangle cut
// by the scissor, so that each row is one span.
void Rect(u32 x0, u32 x1, f32 z, GXCompare compare, GXBool update = GX_TRUE)
{
    GXSetScissor(x0, 0, x1 - x0, 2);
    GXSetZMode(GX_TRUE, compare, update);
    const f32 corners[3][2] = {{f32(x0), 0}, {f32(x0) + 200, 0}, {f32(x0), 200}};
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (const auto& corner : corners) {
        GXPosition3f32(corner[0], corner[1], z);
        GXColor4u8(200, 100, 50, 255);
    }
    GXEnd();
}

// A fresh pixel pipeline on `threads` host threads, drawing positions and colours, no face culled, into a black EFB
// at the farthest depth.
void StartRaster(std::vector<u8>& fifo, u32 threads)
{
    SubResetGx();
    GXInit(fifo.data(), u32(fifo.size()));
    SubRasterEnable(true);
    SubRasterSetThreads(threads);
    GxSetPixelSpace(kWidth, kHeight);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetCullMode(GX_CULL_NONE);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
}

// Whatever a case asserts, the cases after it draw uncounted, with the pipeline as a fresh process has it.
struct CountingOff {
    ~CountingOff()
    {
        SubRasterCountInto(nullptr);
        SubRasterSetSkipUnchanged(true);
        SubRasterSetThreads(0);
        SubRasterEnable(false);
        SubResetGx();
    }
};

TEST(RasterCounts, AKnownSceneCountsItsFragmentsDepthRejectionsAndPartlyRejectedGroups)
{
    const std::string path = ::testing::TempDir() + "raster-counts.txt";
    std::vector<u8>   fifo(64 * 1024);
    StartRaster(fifo, 1);
    CountingOff countingOff;
    SubRasterCountInto(path.c_str());
    ASSERT_TRUE(SubRasterCounting());
    // Columns 0..15 at one depth, then 0..7 at another; then 2..13 where the depth differs from the second's:
    // 2..7 rejected, 8..13 shaded. That span's groups from its first column are 2..5 (all rejected), 6..9 (two
    // rejected) and 10..13 (none).
    Rect(0, 16, 0.9f, GX_ALWAYS);
    Rect(0, 8, 0.5f, GX_ALWAYS);
    Rect(2, 14, 0.5f, GX_NEQUAL);
    GXDrawDone();
    ASSERT_TRUE(SubRasterCountsWrite());
    const std::vector<u32> colour = [] {
        std::vector<u32> row(16);
        for (u32 x = 0; x < 16; ++x)
            row[x] = SubGxEfbColour(x, 1);
        return row;
    }();
    SubRasterCountInto(nullptr);
    EXPECT_FALSE(SubRasterCounting());
    SubRasterSetThreads(0);
    SubRasterEnable(false);
    SubResetGx();

    const std::vector<CountLine> lines = ReadCounts(path);
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 2u) << "the totals and the one program";
    EXPECT_EQ(lines[0].program, "all");
    EXPECT_EQ(lines[1].program, "colour");
    // Three triangles; covered 2 x (16 + 8 + 12), rejected 2 x 6, shaded the rest; groups 2 x (4 + 2 + 3), 2 of
    // them in part with 2 lanes each rejected. The three are one run of opaque draws: of its 60 shaded
    // fragments, the first's columns 0..7 and 8..13 are shaded again by the second and the third (2 x 14).
    const unsigned long long expected[] = {3, 72, 12, 60, 0, 18, 2, 4, 60, 28};
    for (const CountLine& line : lines)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(line.figures[i], expected[i]) << line.program << ", figure " << i;
    // The counted pass drew what it counted.
    for (u32 x = 0; x < 16; ++x)
        EXPECT_EQ(colour[x], 0xFFC86432u) << x;
}

// The fragments shaded in runs of opaque draws and those of them overwritten later in their run, for scenes of two
// 16 x 2 rectangles (the second nearer) with something between them, counted on one thread and on four.
TEST(RasterCounts, ARunOfOpaqueDrawsEndsAtADrawThatIsNotOpaqueAChangeOfMasksAndARead)
{
    struct Case {
        const char*           name;
        std::function<void()> between, after;
        unsigned long long    runShaded, overwritten;
        GXBool                update = GX_TRUE;   // the second rectangle's depth write
    };
    const Case cases[] = {
        {"nothing", [] {}, [] {}, 64, 32},
        {"a blended draw",
         [] {
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             Rect(0, 16, 0.7f, GX_ALWAYS);
             GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
         },
         [] {}, 64, 0},
        {"an alpha test", [] { GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_AND, GX_ALWAYS, 0); },
         [] { GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0); }, 32, 0},
        {"a change of masks", [] { GXSetColorUpdate(GX_FALSE); }, [] { GXSetColorUpdate(GX_TRUE); }, 64, 0},
        {"a read of the EFB", [] { (void)SubGxEfbColour(0, 0); }, [] {}, 64, 0},
        {"no depth write", [] {}, [] {}, 32, 0, GX_FALSE},
    };
    const std::string path = ::testing::TempDir() + "raster-counts-runs.txt";
    CountingOff countingOff;
    for (const Case& c : cases)
        for (u32 threads : {1u, 4u}) {
            std::vector<u8> fifo(64 * 1024);
            StartRaster(fifo, threads);
            SubRasterCountInto(path.c_str());
            Rect(0, 16, 0.9f, GX_ALWAYS);
            c.between();
            Rect(0, 16, 0.5f, GX_ALWAYS, c.update);
            c.after();
            GXDrawDone();
            ASSERT_TRUE(SubRasterCountsWrite());
            const std::vector<CountLine> lines = ReadCounts(path);
            std::remove(path.c_str());
            ASSERT_FALSE(lines.empty()) << c.name;
            EXPECT_EQ(lines[0].program, "all");
            EXPECT_EQ(lines[0].figures[8], c.runShaded) << c.name << " on " << threads;
            EXPECT_EQ(lines[0].figures[9], c.overwritten) << c.name << " on " << threads;
        }
}

// A draw that changes nothing is skipped and counted as such, apart from the fragments of the draws drawn: a quad
// (two triangles) over the rectangle at alpha 0, blended, counted on its own line; the rectangle's fragments alone
// in the totals. With the skip off, the same draw is drawn and counted as drawn.
TEST(RasterCounts, ADrawSkippedAsChangingNothingIsCountedApartFromTheDrawnFragments)
{
    const std::string path = ::testing::TempDir() + "raster-counts-skipped.txt";
    CountingOff countingOff;
    for (const bool skip : {true, false}) {
        std::vector<u8> fifo(64 * 1024);
        StartRaster(fifo, 1);
        SubRasterSetSkipUnchanged(skip);
        SubRasterCountInto(path.c_str());
        Rect(0, 16, 0.9f, GX_ALWAYS);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
        GXSetScissor(0, 0, kWidth, kHeight);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        const f32 corners[4][2] = {{0, 0}, {10, 0}, {10, 2}, {0, 2}};
        for (const auto& corner : corners) {
            GXPosition3f32(corner[0], corner[1], 0.5f);
            GXColor4u8(255, 255, 255, 0);
        }
        GXEnd();
        GXDrawDone();
        ASSERT_TRUE(SubRasterCountsWrite());
        const std::vector<CountLine> lines = ReadCounts(path);
        std::string                  skipped;
        if (std::FILE* file = std::fopen(path.c_str(), "r")) {
            char text[512];
            while (std::fgets(text, sizeof text, file))
                if (std::string(text).rfind("skipped ", 0) == 0)
                    skipped = text;
            std::fclose(file);
        }
        std::remove(path.c_str());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].program, "all");
        EXPECT_EQ(skipped, skip ? "skipped 1 draws 2 primitives\n" : "skipped 0 draws 0 primitives\n");
        // The rectangle's 32 fragments, and the quad's 20 when it is drawn.
        EXPECT_EQ(lines[0].figures[1], skip ? 32u : 52u) << "skip " << skip;
        EXPECT_EQ(lines[0].figures[3], skip ? 32u : 52u) << "skip " << skip;
    }
}

// A draw whose every write is one word (the destination alpha alone, the colour not written) is counted as any
// other, and leaves the EFB as it does uncounted: the rectangle's 32 fragments, each pixel's alpha the
// destination alpha over the colour drawn before.
TEST(RasterCounts, ADrawWritingOneWordIsCountedAndDrawsTheSamePixels)
{
    const std::string path = ::testing::TempDir() + "raster-counts-constant.txt";
    CountingOff countingOff;
    std::vector<u32> efb[2];
    for (const bool counting : {false, true}) {
        std::vector<u8> fifo(64 * 1024);
        StartRaster(fifo, 1);
        SubRasterCountInto(counting ? path.c_str() : nullptr);
        Rect(0, 16, 0.9f, GX_ALWAYS);
        GXSetDstAlpha(GX_TRUE, 77);
        GXSetColorUpdate(GX_FALSE);
        GXSetAlphaUpdate(GX_TRUE);
        Rect(0, 16, 0.5f, GX_LESS);
        GXDrawDone();
        for (u32 y = 0; y < 2; ++y)
            for (u32 x = 0; x < 18; ++x)
                efb[counting].push_back(SubGxEfbColour(x, y)), efb[counting].push_back(SubGxEfbDepth(x, y));
        if (!counting)
            continue;
        const std::vector<CountLine> lines = WriteAndRead(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].program, "all");
        EXPECT_EQ(lines[0].figures[0], 2u) << "two triangles' row calls";
        EXPECT_EQ(lines[0].figures[1], 64u) << "both rectangles' fragments";
        EXPECT_EQ(lines[0].figures[3], 64u);
    }
    EXPECT_EQ(efb[1], efb[0]);
    EXPECT_EQ(efb[0][0], 0x4DC86432u) << "the destination alpha over the first rectangle's colour";
}

// While fragments are counted, the pool's threads draw nothing beside the drawing thread: the counts' file,
// written at a draw, then holds every draw queued before it. Without the count the same draws are drawn beside it
// (the test's own check that it would see them).
TEST(RasterCounts, WhileCountingTheQueueWaitsForAFlushOnSeveralThreads)
{
    const std::string path = ::testing::TempDir() + "raster-counts-beside.txt";
    CountingOff countingOff;
    for (const bool counting : {true, false}) {
        std::vector<u8> fifo(64 * 1024);
        StartRaster(fifo, 4);
        SubRasterCountInto(counting ? path.c_str() : nullptr);
        GXSetScissor(0, 0, kWidth, kHeight);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        const u32 before = SubRasterPiecesTakenByPool();
        // Eight triangles over the whole EFB, each far more pixels than the queue holds back from the pool.
        for (int i = 0; i < 8; ++i) {
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
            const f32 corners[3][2] = {{0, 0}, {2.0f * kWidth, 0}, {0, 2.0f * kHeight}};
            for (const auto& corner : corners) {
                GXPosition3f32(corner[0], corner[1], 0.5f);
                GXColor4u8(u8(30 * i), 100, 50, 255);
            }
            GXEnd();
        }
        // A pool that drew beside the caller has ended a piece well within this.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(counting ? 1 : 5);
        while (SubRasterPiecesTakenByPool() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SubRasterPiecesTakenByPool() != before, !counting) << "counting " << counting;
        EXPECT_EQ(SubRasterQueuedDraws(), 8u);
        GXDrawDone();
        if (!counting)
            continue;
        const std::vector<CountLine> lines = WriteAndRead(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].program, "all");
        EXPECT_EQ(lines[0].figures[1], 8ull * kWidth * kHeight) << "every fragment of the eight draws counted";
    }
}

} // namespace rastercounts_test
