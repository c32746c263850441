/*
 * Renders single characters through the OS font calls into 4-bit tiled images and checks the
 * pixels, advances and returned pointers. The fixture loads the font into one shared buffer before
 * each of its cases. Render then draws a character into a fresh blank image, and Pixel and Ink
 * read that image back, so the cases compare plain coordinates and sums instead of tile bytes. The
 * last case stays outside the fixture because it needs the font not to be loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk_font.h"

namespace font_test {

// The font buffer, as large as the console's.
alignas(32) u8 gFont[OS_FONT_SIZE_ANSI];

// Reads pixel (x, y) of a 4-bit image in 8 x 8 tiles that is `stride` pixels wide.
int Pixel(const std::vector<u8>& image, int stride, int x, int y)
{
    // A tile takes 32 bytes and a tile row 4, with two pixels to a byte. With stride 24, pixel
    // (13, 9) is in tile 1 * 3 + 1 = 4, so its byte is 4 * 32 + 1 * 4 + 5 / 2 = 134, and the odd x
    // picks the low half.
    u8 b = image[size_t(((y / 8) * (stride / 8) + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2)];
    return x % 2 == 0 ? b >> 4 : b & 0x0F;
}

std::vector<u8> Render(u8 code, int stride = 24, int pos = 0)
{
    // Starts at zero because drawing combines with what is already there; 24 x 24 pixels take 288
    // bytes.
    std::vector<u8> image(size_t(stride) * 24 / 2, 0);
    char text[2] = {char(code), 0};
    // An impossible advance, so a call that leaves the width unwritten fails the check below.
    s32 width = -1;
    EXPECT_EQ(OSGetFontTexel(text, image.data(), pos, stride, &width), text + 1);
    EXPECT_EQ(width, 12);
    return image;
}

// Sums intensities over rows rowBegin up to but not including rowEnd; the sum is 0 only when every
// pixel there is blank.
int Ink(const std::vector<u8>& image, int stride, int rowBegin, int rowEnd)
{
    int ink = 0;
    for (int y = rowBegin; y < rowEnd; ++y)
        for (int x = 0; x < stride; ++x)
            ink += Pixel(image, stride, x, y);
    return ink;
}

class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
        ASSERT_TRUE(OSInitFont(reinterpret_cast<OSFontHeader*>(gFont)));
    }
};

TEST_F(FontTest, TheHeaderDescribesFixedCellsAndAdvance)
{
    const OSFontHeader* h = reinterpret_cast<const OSFontHeader*>(gFont);
    EXPECT_EQ(h->fontType, OS_FONT_ENCODE_ANSI);
    EXPECT_EQ(h->cellWidth, 24);
    EXPECT_EQ(h->cellHeight, 24);
    EXPECT_EQ(h->width, 12);
    EXPECT_EQ(h->firstChar, 0x20);
    EXPECT_EQ(h->lastChar, 0xFF);
    EXPECT_FALSE(OSInitFont(nullptr));
    s32 width = 0;
    const char* text = "ab";
    EXPECT_EQ(OSGetFontWidth(text, &width), text + 1);
    EXPECT_EQ(width, 12);
}

TEST_F(FontTest, PrintableCharactersHaveInkInsideTheirAdvanceAndSpaceHasNone)
{
    EXPECT_EQ(Ink(Render(' '), 24, 0, 24), 0);
    for (int code = 0x21; code <= 0x7E; ++code) {
        std::vector<u8> image = Render(u8(code));
        EXPECT_GT(Ink(image, 24, 0, 24), 0) << code;
        for (int y = 0; y < 24; ++y)
            for (int x = 12; x < 24; ++x)
                ASSERT_EQ(Pixel(image, 24, x, y), 0) << "code " << code << " draws past its advance";
    }
    const u8 symbols[] = {0x99, 0xA9, 0xDF, 0xC0, 0xE9, 0xFC, 0xD1, 0xE7, 0xBF};
    for (u8 code : symbols)
        EXPECT_GT(Ink(Render(code), 24, 0, 24), 0) << int(code);
    EXPECT_EQ(Ink(Render(0x05), 24, 0, 24), 0) << "a control code has no glyph but still advances";
}

TEST_F(FontTest, ACapitalIStandsInTheMiddleColumnsAtFullIntensity)
{
    // The stem of 'I' is source columns 2 and 3 in rows 1..5: pixels 3..5 at cell rows 6..15.
    std::vector<u8> image = Render('I');
    for (int y = 6; y < 16; ++y) {
        EXPECT_EQ(Pixel(image, 24, 3, y), 15) << y;
        EXPECT_EQ(Pixel(image, 24, 4, y), 15) << y;
        EXPECT_EQ(Pixel(image, 24, 0, y), 0) << y;
    }
}

TEST_F(FontTest, AnAccentedCapitalIsItsLetterWithAMarkAbove)
{
    std::vector<u8> e = Render('E');
    std::vector<u8> eAcute = Render(0xC9);
    // The plain letter leaves rows 0 to 3 empty, so ink there can only come from the accent.
    EXPECT_EQ(Ink(e, 24, 0, 4), 0);
    EXPECT_GT(Ink(eAcute, 24, 0, 4), 0);
    for (int y = 4; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(Pixel(eAcute, 24, x, y), Pixel(e, 24, x, y)) << x << "," << y;
}

TEST_F(FontTest, GlyphsLandAtTheirPenPositionInAWiderImageAndAddToIt)
{
    std::vector<u8> single = Render('W');
    std::vector<u8> wide(48 * 24 / 2, 0);
    const char* text = "MW";
    s32 width = 0;
    const char* next = OSGetFontTexel(text, wide.data(), 0, 48, &width);
    // The advance returned for 'M', 12, is the pen position of 'W'. Cells are 24 wide, so the
    // second covers columns 12 to 35 and overlaps the first in columns 12 to 23, where the
    // expected pixel is the OR of both.
    OSGetFontTexel(next, wide.data(), width, 48, &width);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(Pixel(wide, 48, x + 12, y), Pixel(single, 24, x, y) | (x + 12 < 24 ? Pixel(Render('M'), 24, x + 12, y) : 0))
                << x << "," << y;
    // Drawing again over the same place changes nothing: pixels are combined, never cleared.
    std::vector<u8> again = wide;
    OSGetFontTexel(next, again.data(), 12, 48, nullptr);
    EXPECT_EQ(again, wide);
}

// A plain TEST, since the fixture's SetUp would load the font and the call would not stop.
TEST(FontDeath, RenderingBeforeTheFontIsLoadedStops)
{
    std::vector<u8> image(288);
    EXPECT_DEATH(OSGetFontTexel("A", image.data(), 0, 24, nullptr), "no font loaded");
}

} // namespace font_test
