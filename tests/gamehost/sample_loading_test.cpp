// The sample disc's loading screen (loading_screen.txt) as the generator writes it: the backdrop's texture
// holds one palette entry a row in the gradient's colours, and sources the reader cannot take are refused
// with the line that is wrong. (sample_disc_test reads the texture and its shader back through their sets'
// readers; lotframe_test compares the overlay as the game draws it with the generator's picture.)
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/e_endian.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "sample_loading.h"
#include "tree_paths.h"

namespace sample_loading_test {

using sampledisc::LoadingScreenSource;

// The payload starts this many bytes into the file: first the stored descriptor, then the texels
// of every level, then the palette. The signature checked below lies inside this header, at byte
// 4, and is read big-endian.
constexpr u32 kHeaderBytes = 20;   // the stored resource header before the texture's payload

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed read
// therefore still returns a source, and the caller must check its stops before using them.
LoadingScreenSource Source()
{
    LoadingScreenSource source;
    std::string problem;
    EXPECT_TRUE(sampledisc::ReadLoadingScreenSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    return source;
}

TEST(SampleLoading, TheBackdropTextureHoldsEachRowsGradientColourInItsPalette)
{
    const LoadingScreenSource source = Source();
    ASSERT_GE(source.stops.size(), 2u);
    const streamtest::Bytes file = sampledisc::BackdropTexture(source);
    // Stops the test before the header and descriptor are read from a buffer too short to hold
    // them.
    ASSERT_GT(file.size(), kHeaderBytes + ETextureDesc::kStoredSize);
    EXPECT_EQ(EBE::Read32(file.data() + 4), ERTexture::kSignature);
    const u8* image = file.data() + kHeaderBytes;
    ETextureDesc desc;
    ERTexture::ReadDesc(image, &desc);
    EXPECT_EQ(desc.width, source.width);
    EXPECT_EQ(desc.height, source.height);
    EXPECT_EQ(desc.bitsPerTexel, 8);
    EXPECT_EQ(desc.hasPalette, 1);
    const u64 levels = ERTexture::LevelBytes(desc);
    // An exact size, so no padding sits between the parts and the palette begins right after the
    // last level.
    ASSERT_EQ(file.size(), kHeaderBytes + ETextureDesc::kStoredSize + levels + desc.PaletteBytes());
    const u8* texels = image + ETextureDesc::kStoredSize;
    const u8* palette = texels + levels;
    for (u32 row = 0; row < source.height; ++row) {
        SCOPED_TRACE(row);
        // Each texel is its own row number, used as a palette index. Rows are packed without
        // padding, and a height of at most 256 keeps the number within one byte.
        for (u32 x = 0; x < source.width; ++x)
            EXPECT_EQ(texels[row * source.width + x], row);
        u8 rgb[3];
        sampledisc::BackdropRowColour(source, row, rgb);
        // Palette entries take four bytes: the three channels in order, then 255. Row 3 is at
        // bytes 12 to 15.
        EXPECT_EQ(palette[4 * row], rgb[0]);
        EXPECT_EQ(palette[4 * row + 1], rgb[1]);
        EXPECT_EQ(palette[4 * row + 2], rgb[2]);
        EXPECT_EQ(palette[4 * row + 3], 255);
    }
    // The first and last rows are the first and last stops' colours.
    u8 first[3], last[3];
    sampledisc::BackdropRowColour(source, 0, first);
    sampledisc::BackdropRowColour(source, source.height - 1, last);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(first[c], source.stops.front().rgb[c]);
        EXPECT_EQ(last[c], source.stops.back().rgb[c]);
    }
}

TEST(SampleLoading, RowsBetweenTwoStopsBlendThemLinearly)
{
    LoadingScreenSource source;
    source.width = 1;
    source.height = 5;
    // Five rows stand at 0, 0.25, 0.5, 0.75 and 1, that is row / (height - 1). Row 1 is halfway
    // between the first two stops: (0 + 100) / 2 = 50, 100, (200 + 0) / 2 = 100. Dividing by the
    // height would put it at 0.2 and give 40 in the first channel.
    source.stops = {{0.0f, {0, 100, 200}}, {0.5f, {100, 100, 0}}, {1.0f, {100, 0, 0}}};
    const u8 expected[5][3] = {{0, 100, 200}, {50, 100, 100}, {100, 100, 0}, {100, 50, 0}, {100, 0, 0}};
    for (u32 row = 0; row < 5; ++row) {
        u8 rgb[3];
        sampledisc::BackdropRowColour(source, row, rgb);
        EXPECT_EQ(rgb[0], expected[row][0]) << row;
        EXPECT_EQ(rgb[1], expected[row][1]) << row;
        EXPECT_EQ(rgb[2], expected[row][2]) << row;
    }
}

class SampleLoadingSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sample-loading-XXXXXX";
        // mkdtemp writes the folder's name over the X's, so the pattern must be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The file goes first, since rmdir removes only an empty folder.
        std::remove((dir + "/loading_screen.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, std::string* problem)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the reader opens it. Each call replaces the previous text.
        std::ofstream(dir + "/loading_screen.txt") << text;
        LoadingScreenSource source;
        return sampledisc::ReadLoadingScreenSource(dir, &source, problem);
    }
    std::string dir;
};

TEST_F(SampleLoadingSource, SourcesTheReaderCannotTakeAreRefused)
{
    const std::string good = "stop\t0\t1 2 3\nstop\t1\t4 5 6\n";
    struct Case {
        const char* what;
        std::string text;
        // A fault in one line is reported with that line's number; "needs" marks what shows only
        // once the whole text is read, such as a missing size or a last stop at 0.9.
        const char* where;   // the place the problem names
    } cases[] = {
        {"no size", good, "loading_screen.txt: needs"},
        {"a width not a power of two", "size\t3\t4\n" + good, ":1: "},
        {"a height over 256", "size\t4\t512\n" + good, ":1: "},
        {"two sizes", "size\t4\t4\nsize\t4\t4\n" + good, ":2: "},
        {"one stop", "size\t4\t4\nstop\t0\t1 2 3\n", "needs"},
        {"a first stop not at 0", "size\t4\t4\nstop\t0.5\t1 2 3\nstop\t1\t4 5 6\n", ":2: "},
        {"places that do not rise", "size\t4\t4\nstop\t0\t1 2 3\nstop\t0\t4 5 6\nstop\t1\t0 0 0\n", ":3: "},
        {"a last stop short of 1", "size\t4\t4\nstop\t0\t1 2 3\nstop\t0.9\t4 5 6\n", "needs"},
        {"a channel over 255", "size\t4\t4\nstop\t0\t1 2 256\nstop\t1\t4 5 6\n", ":2: "},
        {"two channels", "size\t4\t4\nstop\t0\t1 2\nstop\t1\t4 5 6\n", ":2: "},
        {"an unknown word", "size\t4\t4\n" + good + "glow\t1\n", ":4: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(Read(c.text, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    std::string problem;
    // The same stops with a valid size are accepted, so the refusals above come from each case's
    // own fault. The "#" line is skipped.
    EXPECT_TRUE(Read("size\t4\t4\n# a comment\n" + good, &problem)) << problem;
}

} // namespace sample_loading_test
