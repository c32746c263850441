// Text blocks and text elements: cutting long runs, wrapping at blanks and inside words, skipped first
// lines, nothing drawn or measured at alpha 0, the text element's set-up, its colour schemes and its lazy
// size; all with a font whose glyphs have one width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels_fixture.h"
#include "ui/framework/panels/uidialogelements.h"
#include "ui/framework/panels/uitextblock.h"

namespace panelstest {

using Sizes = std::vector<size_t>;

// GlyphRows groups the glyphs by height because the font sends a line this long in several
// batches. The 600 characters split as 254 + 254 + 92, and the block's width stays as Init sets
// it, so nothing wraps.
TEST_F(PanelsTest, ARunWithoutLineFeedsIsCutIntoLinesOf254Characters)
{
    const std::u16string text(600, u'a');
    UITextBlock block;
    PrepareBlock(block, text.c_str());
    PanelDevice device;
    block.DrawAt(&device, 1.0f);
    EXPECT_EQ(device.GlyphRows(), (Sizes{254, 254, 92}));
    EXPECT_EQ(block.lineCount, 3);
    EXPECT_EQ(block.wrapCount, 0) << "cutting is not wrapping";
    EXPECT_FLOAT_EQ(block.measuredWidth, Measure(std::u16string(254, u'a')).x);
}

TEST_F(PanelsTest, WrappingBreaksAtTheLastBlankElseBeforeTheCharacterThatOverflows)
{
    // Six glyphs fit exactly. In "aaaa bbbb" the seventh character overflows and the line breaks
    // after the blank, 5 + 4, with the blank kept in the first line's drawing and measure.
    // "abcdefgh" has no blank, so it breaks before the seventh character, 6 + 2.
    const struct {
        const char16_t* text;
        const char16_t* widest;
        Sizes           drawn;   // glyphs drawn a line; the blank has a glyph too
    } cases[] = {
        {u"aaaa bbbb", u"aaaa ", {5, 4}},
        {u"abcdefgh", u"abcdef", {6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        UITextBlock block;
        PrepareBlock(block, c.text);
        block.width = Measure(u"aaaaaa").x;   // six glyphs
        PanelDevice device;
        block.DrawAt(&device, 1.0f);
        EXPECT_EQ(device.BatchSizes(), c.drawn);
        EXPECT_EQ(block.wrapCount, 1);
        EXPECT_EQ(block.lineCount, 2);
        EXPECT_FLOAT_EQ(block.measuredWidth, Measure(c.widest).x);
    }
}

TEST_F(PanelsTest, LinesBeforeTheFirstLineAreNeitherDrawnNorCountedButMeasured)
{
    // With a height of 0, the check of five line heights below would also hold for a block that
    // measured nothing.
    ASSERT_GT(LineHeight(), 0.0f);
    UITextBlock block;
    PrepareBlock(block, u"a\nbb\nccc\ndddd\neeeee");
    // An index from 0: the value 3 skips "a", "bb" and "ccc". The line count covers the two lines
    // left, while the measured height still spans all five.
    block.firstLine = 3;
    PanelDevice device;
    block.DrawAt(&device, 1.0f);
    EXPECT_EQ(device.BatchSizes(), (Sizes{4, 5}));
    EXPECT_EQ(block.lineCount, 2);
    EXPECT_NE(block.flags & UITextBlock::kLinesSkipped, 0u);
    EXPECT_FLOAT_EQ(block.measuredHeight, 5.0f * LineHeight());
    EXPECT_FLOAT_EQ(block.measuredWidth, Measure(u"eeeee").x);

    block.firstLine = 0;
    // Measure recounts the lines without drawing and needs no MarkDirty after the change of first
    // line; it also clears the skipped flag.
    block.Measure();
    EXPECT_EQ(block.lineCount, 5);
    EXPECT_EQ(block.flags & UITextBlock::kLinesSkipped, 0u);
}

TEST_F(PanelsTest, AlphaZeroDrawsAndMeasuresNothing)
{
    // The block's own colour alpha and the argument are zeroed one at a time, as either is enough
    // to stop the drawing.
    for (const bool colourAlpha : {true, false}) {
        SCOPED_TRACE(colourAlpha ? "colour alpha 0" : "alpha argument 0");
        UITextBlock block;
        PrepareBlock(block, u"abc");
        if (colourAlpha)
            block.colour[3] = 0.0f;
        // A marker value: it survives only if the block returns before measuring.
        block.measuredWidth = 7.0f;
        PanelDevice device;
        block.DrawAt(&device, colourAlpha ? 1.0f : 0.0f);
        EXPECT_TRUE(device.BatchSizes().empty());
        EXPECT_EQ(block.measuredWidth, 7.0f) << "not measured";
        EXPECT_EQ(block.lineCount, 0);
    }
}

TEST_F(PanelsTest, ANullTextOrFontDrawsNothingAndANullTextLeavesTheOldOne)
{
    UILabelElement label;
    label.SetText(u"abc");
    label.SetText(nullptr);
    // Building a std::u16string from a null pointer is undefined, so the test has to stop here if
    // the text was lost.
    ASSERT_NE(label.block.text, nullptr);
    EXPECT_EQ(std::u16string(label.block.text), u"abc");

    UITextBlock block;
    PrepareBlock(block, u"abc");
    block.font = nullptr;
    PanelDevice device;
    block.DrawAt(&device, 1.0f);
    EXPECT_TRUE(device.BatchSizes().empty());
}

TEST_F(PanelsTest, ATextElementIsCentredWithTheUIFontAndItsLineSpacing)
{
    UITextElement element;
    // The constructor picks up the font that the fixture set with UISetDialogFont, so the element
    // is made after that call.
    EXPECT_EQ(element.block.font, font);
    EXPECT_FLOAT_EQ(element.block.lineSpacing, 0.00223f);
    EXPECT_EQ(element.block.flags & 0xFFu, 0x38u);
    EXPECT_NE(element.block.flags & UITextBlock::kLayoutNeeded, 0u);
    EXPECT_NE(element.flags & UIDialogElement::kSizeStale, 0u);
    EXPECT_NE(element.flags & UIDialogElement::kVisible, 0u);
}

TEST_F(PanelsTest, ColourSchemesGiveTheColourAndTheShadow)
{
    // Schemes 0 and 5 give the same white and differ by the shadow alone, which turns one batch of
    // three glyphs into two.
    const struct {
        u32  scheme;
        f32  rgb[3];
        bool shadowed;
        Sizes drawn;   // a shadowed text is drawn twice: its shadow, then itself
    } cases[] = {
        {0, {1.0f, 1.0f, 1.0f}, false, {3}},
        {5, {1.0f, 1.0f, 1.0f}, true, {3, 3}},
        {6, {0.86f, 0.86f, 0.16f}, true, {3, 3}},
        {9, {0.992f, 0.773f, 0.259f}, false, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        UILabelElement label;
        label.SetTextHeight(kPixels);
        label.SetText(u"abc");
        label.SetColourScheme(c.scheme);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(label.GetColour()[i], c.rgb[i]);
        EXPECT_FLOAT_EQ(label.GetAlpha(), 1.0f);
        EXPECT_EQ((label.block.flags & UITextBlock::kShadowed) != 0, c.shadowed);
        PanelDevice device;
        label.Draw(&device, 1.0f);
        EXPECT_EQ(device.BatchSizes(), c.drawn);
    }
}

TEST_F(PanelsTest, SettingTheTextMarksTheSizeStaleAndReadingTheSizeMeasuresFirst)
{
    UILabelElement label;
    label.SetTextHeight(kPixels);
    label.SetText(u"abcd");
    EXPECT_NE(label.flags & UIDialogElement::kSizeStale, 0u);
    EXPECT_FLOAT_EQ(label.GetWidth(), Measure(u"abcd").x);
    EXPECT_EQ(label.flags & UIDialogElement::kSizeStale, 0u);
    // The line spacing is added to the height even for a single line.
    EXPECT_FLOAT_EQ(label.GetHeight(), LineHeight() + UITextElement::kLineSpacing);

    label.SetText(u"ab");
    EXPECT_NE(label.flags & UIDialogElement::kSizeStale, 0u);
    // GetSize has to measure again here, as the size stored before belongs to the four glyphs of
    // "abcd".
    const UIPair* size = label.GetSize();
    EXPECT_FLOAT_EQ(size->x, Measure(u"ab").x);
}

TEST_F(PanelsTest, AnInvisibleElementDrawsNothing)
{
    UILabelElement label;
    label.SetTextHeight(kPixels);
    label.SetText(u"abc");
    // Draw checks this flag itself, with no panel involved.
    label.flags &= ~UIDialogElement::kVisible;
    PanelDevice device;
    label.Draw(&device, 1.0f);
    EXPECT_TRUE(device.BatchSizes().empty());
}

} // namespace panelstest
