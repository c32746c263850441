// The record of what drawing each frame costs: a line a frame after the header, the drawing spans of the
// frame summed (a span inside a span counted once), the pixel pipeline's part counted only inside a span, the
// UI host's spans summed apart, and a path that cannot be written refused.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "sdk_raster.h"
#include "sub_framecosts.h"
#include "sub_raster.h"

namespace framecosts_test {

struct Line {
    unsigned frame = 0;
    int      state = 0;
    double   drawing = 0, raster = 0, whole = 0, uiHost = 0;
};

// Spends about `nanos` of the thread's CPU time.
void Work(u64 nanos)
{
    const u64 until = SubThreadCpuNanos() + nanos;
    volatile u64 spin = 0;
    while (SubThreadCpuNanos() < until)
        spin = spin + 1;
}

// Work of the pixel pipeline, as a rasteriser entry clocks it.
void RasterWork(u64 nanos)
{
    const SubRasterClock clock;
    Work(nanos);
}

class FrameCosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/framecosts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        path = scratch + "/costs.txt";
    }
    void TearDown() override
    {
        SubFrameCostsStop();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    std::vector<Line> Read(std::string* header)
    {
        SubFrameCostsStop();
        std::ifstream in(path);
        std::getline(in, *header);
        std::vector<Line> lines;
        std::string text;
        while (std::getline(in, text)) {
            Line l;
            EXPECT_EQ(std::sscanf(text.c_str(), "%u %d %lf %lf %lf %lf", &l.frame, &l.state, &l.drawing, &l.raster,
                                  &l.whole, &l.uiHost),
                      6)
                << text;
            lines.push_back(l);
        }
        return lines;
    }

    std::string scratch, path;
};

constexpr u64 kMs = 1000000;

TEST_F(FrameCosts, EachFrameSumsItsSpansAndThePipelineWorkInsideThem)
{
    std::string wrong;
    ASSERT_TRUE(SubFrameCostsStart(path, &wrong)) << wrong;
    EXPECT_TRUE(SubFrameCostsActive());

    // Frame 1: two spans, the second with a span inside it; pipeline work in both, and outside any span.
    SubFrameCostsSpan(true);
    Work(2 * kMs);
    RasterWork(3 * kMs);
    SubFrameCostsSpan(false);
    RasterWork(20 * kMs);   // outside: not the frame's drawing
    Work(20 * kMs);
    SubFrameCostsSpan(true);
    SubFrameCostsSpan(true);
    SubFrameCostsSpan(false);   // the inner end leaves the outer span open
    RasterWork(3 * kMs);
    Work(2 * kMs);
    SubFrameCostsSpan(false);
    EXPECT_TRUE(SubFrameCostsEndFrame(1, 13, nullptr));
    // Frame 2: no drawing; an end without its begin counts nothing.
    SubFrameCostsSpan(false);
    Work(2 * kMs);
    EXPECT_TRUE(SubFrameCostsEndFrame(2, -1, nullptr));

    std::string header;
    const std::vector<Line> lines = Read(&header);
    EXPECT_EQ(header.rfind("# ", 0), 0u) << header;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].frame, 1u);
    EXPECT_EQ(lines[0].state, 13);
    // 10 ms inside the spans, 6 ms of them in the pipeline; the 40 ms outside stay out.
    EXPECT_GE(lines[0].raster, 6000.0);
    EXPECT_LT(lines[0].raster, 20000.0);
    EXPECT_GE(lines[0].drawing, 10000.0);
    EXPECT_LT(lines[0].drawing, 40000.0);
    EXPECT_GE(lines[0].drawing, lines[0].raster);
    // The whole frame: the 50 ms of work, inside the spans and outside.
    EXPECT_GE(lines[0].whole, 50000.0);
    EXPECT_LT(lines[0].whole, 100000.0);
    EXPECT_EQ(lines[1].frame, 2u);
    EXPECT_EQ(lines[1].state, -1);
    EXPECT_EQ(lines[1].drawing, 0.0);
    // Frame 2's whole frame is its own 2 ms, not frame 1's again.
    EXPECT_GE(lines[1].whole, 2000.0);
    EXPECT_LT(lines[1].whole, 20000.0);
    EXPECT_EQ(lines[1].raster, 0.0);
}

// The UI host's update (outside the drawing) and its drawing (inside it) are summed a frame apart from the
// drawing spans, a span inside a span once, without the pixel pipeline's work inside them; work outside them
// stays out.
TEST_F(FrameCosts, TheUIHostsSpansAreSummedApartFromTheDrawing)
{
    std::string wrong;
    ASSERT_TRUE(SubFrameCostsStart(path, &wrong)) << wrong;
    SubFrameCostsUIHostSpan(true);
    Work(4 * kMs);   // the update
    SubFrameCostsUIHostSpan(false);
    Work(20 * kMs);
    SubFrameCostsSpan(true);
    Work(10 * kMs);
    SubFrameCostsUIHostSpan(true);
    SubFrameCostsUIHostSpan(true);
    SubFrameCostsUIHostSpan(false);   // the inner end leaves the outer span open
    Work(4 * kMs);   // the drawing
    RasterWork(10 * kMs);   // its pixels: the pipeline's, not the UI host's
    SubFrameCostsUIHostSpan(false);
    SubFrameCostsSpan(false);
    EXPECT_TRUE(SubFrameCostsEndFrame(1, 13, nullptr));
    // Frame 2: no UI host; an end without its begin counts nothing.
    SubFrameCostsUIHostSpan(false);
    Work(2 * kMs);
    EXPECT_TRUE(SubFrameCostsEndFrame(2, 13, nullptr));

    std::string header;
    const std::vector<Line> lines = Read(&header);
    EXPECT_NE(header.find("UI host"), std::string::npos) << header;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(lines[0].uiHost, 8000.0);
    EXPECT_LT(lines[0].uiHost, 16000.0) << "the pipeline's 10 ms left out";
    EXPECT_GE(lines[0].drawing, 24000.0) << "the UI host's drawing is part of the frame's drawing";
    EXPECT_LT(lines[0].drawing, 40000.0);
    EXPECT_GE(lines[0].raster, 10000.0);
    EXPECT_GE(lines[0].whole, 48000.0);
    EXPECT_EQ(lines[1].uiHost, 0.0);
}

TEST_F(FrameCosts, WithoutARecordNothingIsWrittenAndAnUnwritablePathIsRefused)
{
    SubFrameCostsSpan(true);
    SubFrameCostsSpan(false);
    EXPECT_TRUE(SubFrameCostsEndFrame(1, 0, nullptr));
    EXPECT_FALSE(SubFrameCostsActive());

    std::string wrong;
    EXPECT_FALSE(SubFrameCostsStart(scratch + "/missing/costs.txt", &wrong));
    EXPECT_NE(wrong.find("cannot be written"), std::string::npos) << wrong;
    EXPECT_FALSE(SubFrameCostsActive());
    EXPECT_FALSE(std::filesystem::exists(scratch + "/missing"));
}

// Each line is written out as the frame ends: a device that takes nothing refuses the record at its header,
// and a line that does not fit is reported at once and closes the record.
TEST_F(FrameCosts, ARecordThatCannotBeWrittenIsRefusedAndALostLineClosesIt)
{
    std::string wrong;
    EXPECT_FALSE(SubFrameCostsStart("/dev/full", &wrong));
    EXPECT_EQ(wrong, "cannot be written (No space left on device)");
    EXPECT_FALSE(SubFrameCostsActive());

    ASSERT_TRUE(SubFrameCostsStart(path, &wrong)) << wrong;
    // The process may write no further than just past the header: the next line does not fit.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(std::filesystem::file_size(path) + 4);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    wrong.clear();
    const bool written = SubFrameCostsEndFrame(1, 0, &wrong);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(wrong, "cannot be written (File too large)");
    EXPECT_FALSE(SubFrameCostsActive());
}

TEST_F(FrameCosts, ThePipelineClockAddsTheThreadsTimeInsideIt)
{
    const f64 before = SubRasterSeconds();
    RasterWork(3 * kMs);
    const f64 added = SubRasterSeconds() - before;
    EXPECT_GE(added, 0.003);
    Work(20 * kMs);
    EXPECT_EQ(SubRasterSeconds() - before, added) << "work outside a clock is not the pipeline's";
}

} // namespace framecosts_test
