// The sample disc's UI font (font.txt) as the generator writes it: every picture's dots opaque in its cell of
// the page texture (each cell upside down), everything else clear, and sources the reader cannot take refused
// with the line that is wrong. (sample_disc_test reads the font, its page shader and texture back through
// their sets' readers.)
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/e_endian.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "sample_font.h"
#include "tree_paths.h"

namespace sample_font_test {

using sampledisc::FontSource;

constexpr u32 kHeaderBytes = 20;   // the stored resource header before the texture's payload

TEST(SampleFont, EveryPicturesDotsAreOpaqueInItsCellAndTheRestIsClear)
{
    FontSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadFontSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    for (char c : std::string("AZaz09.'"))
        EXPECT_EQ(source.glyphs.count(c), 1u) << c;
    const streamtest::Bytes file = sampledisc::FontPageTexture(source);
    ASSERT_GT(file.size(), kHeaderBytes + ETextureDesc::kStoredSize);
    const u8* image = file.data() + kHeaderBytes;
    ETextureDesc desc;
    ERTexture::ReadDesc(image, &desc);
    ASSERT_EQ(desc.width, sampledisc::kFontPageSide);
    ASSERT_EQ(desc.height, sampledisc::kFontPageSide);
    ASSERT_EQ(desc.bitsPerTexel, 8);
    const u64 levels = ERTexture::LevelBytes(desc);
    ASSERT_EQ(file.size(), kHeaderBytes + ETextureDesc::kStoredSize + levels + desc.PaletteBytes());
    const u8* texels = image + ETextureDesc::kStoredSize;
    const u8* palette = texels + levels;
    EXPECT_EQ(palette[3], 0) << "entry 0 clear";
    EXPECT_EQ(palette[7], 255) << "entry 1 opaque";
    EXPECT_EQ(palette[4], 255);

    // Opaque texels expected from the pictures, counted against the page's.
    u32 expected = 0;
    for (const auto& [c, rows] : source.glyphs) {
        SCOPED_TRACE(c);
        const u32 left = sampledisc::FontCellLeft(c) + sampledisc::kFontPictureLeft;
        const u32 cell = sampledisc::FontCellRow(c) * sampledisc::kFontCellHeight;
        for (u32 r = 0; r < source.dotsHigh; ++r)
            for (u32 d = 0; d < source.dotsWide; ++d) {
                const bool dot = rows[r][d] == '#';
                expected += dot ? source.texelsAcross * source.texelsDown : 0;
                // Every texel of the dot's block, in the cell held upside down.
                for (u32 y = 0; y < source.texelsDown; ++y) {
                    const u32 row = cell + sampledisc::kFontCellHeight - 1 -
                                    (sampledisc::kFontPictureTop + r * source.texelsDown + y);
                    for (u32 x = 0; x < source.texelsAcross; ++x)
                        ASSERT_EQ(texels[row * desc.width + left + d * source.texelsAcross + x], dot ? 1 : 0)
                            << "dot " << r << ", " << d;
                }
            }
    }
    u32 opaque = 0;
    for (u64 i = 0; i < levels; ++i)
        opaque += texels[i] == 1 ? 1 : 0;
    EXPECT_EQ(opaque, expected) << "nothing outside the pictures";
}

class SampleFontSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sample-font-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::remove((dir + "/font.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, std::string* problem)
    {
        std::ofstream(dir + "/font.txt") << text;
        FontSource source;
        return sampledisc::ReadFontSource(dir, &source, problem);
    }
    std::string dir;
};

TEST_F(SampleFontSource, SourcesTheReaderCannotTakeAreRefused)
{
    const std::string head = "dots 2 2\ntexels 1 1\n";
    const std::string a = "glyph A\n#.\n.#\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;   // the place the problem names
    } cases[] = {
        {"a glyph before the sizes", a + head, ":1: "},
        {"a row too wide", head + "glyph A\n#..\n", ":4: "},
        {"a row of another character", head + "glyph A\n#x\n", ":4: "},
        {"a picture cut short", head + "glyph A\n#.\n", "cut short"},
        {"the same character twice", head + a + a, ":6: "},
        {"a character that is not printable", head + "glyph \t\n", ":3: "},
        {"a picture too big for its cell", "dots 6 7\ntexels 2 3\n" + a, ":3: "},
        {"an unknown word", head + a + "glow 1\n", ":6: "},
        {"no glyph", head, "no glyph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(Read(c.text, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    std::string problem;
    EXPECT_TRUE(Read("# a comment\n\n" + head + a + "\nglyph #\n##\n..\n", &problem)) << problem;
}

} // namespace sample_font_test
