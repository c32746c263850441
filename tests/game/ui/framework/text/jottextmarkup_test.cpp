// Marked-up text: the short path, words and hyphenation points, line feeds, every tag's effect on the word
// after it, button pictures and the words that stay words, over the test font (a glyph advances half the
// size, a line is one size high).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/text/jottextmarkup.h"
#include "ui_test_font.h"

namespace jottextmarkup_test {

const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Widens one byte to one character. The cast through u8 keeps bytes above 127 from turning into
// large values by sign extension.
std::u16string U(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out.push_back(char16_t(u8(*s)));
    return out;
}

// Keeps only the low byte of each character, which is enough for the ASCII texts here. A null
// pointer gives an empty string, so runs without text can be passed as they are.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(char(*s));
    return out;
}

// A text parsed in one step together with the font it is measured by. Parse is not handed the
// font, so the font member comes first: it is then built before the block and destroyed after it.
struct Parsed {
    UITestFont    font;
    JotTextMarkup block;
    Parsed(const char* text, f32 boxWidth, s32 alignment = 0, f32 size = 12.0f)
    {
        // The widened string lives only until the end of this statement, so the texts that the
        // tests read later have to be the block's own.
        block.Parse(0.0f, 0.0f, boxWidth, 100.0f, kWhite, alignment, U(text).c_str(), size);
    }
    // Flattens the lines into one list in reading order. The pointers belong to the block and last
    // only as long as this object.
    std::vector<const JotTextRun*> Runs() const
    {
        std::vector<const JotTextRun*> out;
        for (const JotTextLine* l = block.lines; l; l = l->next)
            for (const JotTextRun* r = l->runs; r; r = r->next)
                out.push_back(r);
        return out;
    }
    // Needs at least one run, since back() on an empty list is undefined. The list is a temporary,
    // but the run it points to stays in the block.
    const JotTextRun& Last() const { return *Runs().back(); }
};

// Eleven glyphs of 6 make 66, with none of the extra 3 that a word outside the short path gets
// when no space follows it. Right alignment puts the centre at 200 - 33 = 167, and centring puts
// it in the middle of the box, at 100.
TEST(JotTextMarkup, APlainTextThatFitsIsOneRunWithoutStyles)
{
    Parsed p("Hello there", 200.0f);
    ASSERT_EQ(p.block.LineCount(), 1u);
    ASSERT_EQ(p.Runs().size(), 1u);
    EXPECT_EQ(Narrow(p.Last().text), "Hello there");
    EXPECT_EQ(p.Last().style, nullptr);
    EXPECT_FLOAT_EQ(p.block.GetWidth(), 66.0f);
    EXPECT_FLOAT_EQ(p.block.GetHeight(), 12.0f);
    EXPECT_FLOAT_EQ(p.Last().centreX, 33.0f);
    EXPECT_FLOAT_EQ(p.Last().centreY, 6.0f);
    // Right and centred alignment move the one run.
    EXPECT_FLOAT_EQ(Parsed("Hello there", 200.0f, 1).Last().centreX, 200.0f - 33.0f);
    EXPECT_FLOAT_EQ(Parsed("Hello there", 200.0f, 2).Last().centreX, 100.0f);
    // White space alone is one run too.
    EXPECT_EQ(Parsed("   ", 200.0f).Runs().size(), 1u);
}

// A word with its space is plain glyph widths, 3 x 6 = 18; one without a space gets 3 more, so
// "cd-" is 21 and "ef" 15. In a box of 30 neither 18 + 21 nor 21 + 15 fits, which makes three
// lines. Line tops are 13 apart, a line of 12 and a gap of 1, so the centres are 6, 19 and 32, and
// the height is 26 + 12 = 38.
TEST(JotTextMarkup, WordsWrapAtTheBoxAndBreakOnlyAtHyphenationPoints)
{
    Parsed p("ab cd|ef", 30.0f);
    ASSERT_EQ(p.block.LineCount(), 3u);
    const auto runs = p.Runs();
    ASSERT_EQ(runs.size(), 3u);
    const struct {
        const char* text;
        f32         width;
        f32         centreY;
    } expected[] = {{"ab ", 18.0f, 6.0f}, {"cd-", 21.0f, 19.0f}, {"ef", 15.0f, 32.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Narrow(runs[i]->text), expected[i].text);
        EXPECT_FLOAT_EQ(runs[i]->width, expected[i].width) << i;
        EXPECT_FLOAT_EQ(runs[i]->centreY, expected[i].centreY) << i;
    }
    EXPECT_FLOAT_EQ(p.block.GetWidth(), 21.0f);
    EXPECT_FLOAT_EQ(p.block.GetHeight(), 38.0f);
    // In a wide box the hyphenated word stays on one line, its first half grown by 3.
    Parsed wide("pre|fix", 200.0f);
    ASSERT_EQ(wide.block.LineCount(), 1u);
    // The hyphen appears, and counts in the width, even though the line does not break there: 4 x
    // 6 + 3 = 27.
    EXPECT_EQ(Narrow(wide.Runs()[0]->text), "pre-");
    EXPECT_FLOAT_EQ(wide.Runs()[0]->width, 27.0f);
}

// Empty lines add height but are no lines of their own, so the count stays at 2. The second line
// starts at 13 plus 12 for each empty line: three feeds give 13 + 36 = 49 and a height of 61, one
// feed gives 25 and 37, and a carriage return before the feed leaves no empty line, 13 + 12 = 25.
TEST(JotTextMarkup, EveryLineFeedAfterTheFirstLeavesAnEmptyLineAndACarriageReturnDoesNot)
{
    const struct {
        const char* text;
        u32         lines;
        f32         height;
    } cases[] = {
        {"x\n\n\ny", 2, 61.0f},   // tops 0 and 49
        {"x\r\ny", 2, 25.0f},
        {"x\ny", 2, 37.0f},      // one line feed directly after a word counts twice
    };
    for (const auto& c : cases) {
        Parsed p(c.text, 200.0f);
        EXPECT_EQ(p.block.LineCount(), c.lines) << c.text;
        EXPECT_FLOAT_EQ(p.block.GetHeight(), c.height) << c.text;
    }
    // At most nineteen empty lines.
    std::string many = "x";
    // Forty feeds would leave forty empty lines without the limit; the expected height has 19, 13
    // + 228 + 12 = 253.
    many.append(40, '\n');
    many += "y";
    EXPECT_FLOAT_EQ(Parsed(many.c_str(), 200.0f).block.GetHeight(), 13.0f + 19.0f * 12.0f + 12.0f);
}

// The two digits scale the base size: 0x40 gives 64 / 255 x 2.56 x 12 = 7.7101. The tag's values
// go to the word's style and the base values to its restore style, which has to cover each
// property the style changes, or the next word would inherit it.
TEST(JotTextMarkup, SizeAndColourTagsStyleTheNextWordAndPutTheBaseBack)
{
    {
        Parsed p("<FONT_40>w", 200.0f);
        ASSERT_EQ(p.Runs().size(), 1u);
        const JotTextRun& w = p.Last();
        ASSERT_NE(w.style, nullptr);
        EXPECT_TRUE(w.style->hasSize);
        EXPECT_NEAR(w.style->size, 7.7101f, 1e-4f);
        EXPECT_TRUE(w.restore->hasSize);
        EXPECT_FLOAT_EQ(w.restore->size, 12.0f);
        EXPECT_NEAR(w.width, 7.7101f / 2.0f + 3.0f, 1e-4f) << "measured at its own size";
    }
    // 16 / 255 x 2.56 x 12 would be 1.93, so the result is held at the least size of 3.
    EXPECT_FLOAT_EQ(Parsed("<FONT_10>w", 200.0f).Last().style->size, 3.0f);
    {
        // The eight digits are alpha, red, green and blue, in that order. Both tags end up in the
        // one style of the word that follows them.
        Parsed p("<COLOR_FF0000FF><FONT_40>w", 200.0f);
        ASSERT_EQ(p.Runs().size(), 1u);
        const JotTextStyle& s = *p.Last().style;
        EXPECT_TRUE(s.hasColour);
        EXPECT_FLOAT_EQ(s.colour[0], 0.0f);
        EXPECT_FLOAT_EQ(s.colour[1], 0.0f);
        EXPECT_FLOAT_EQ(s.colour[2], 1.0f);
        EXPECT_FLOAT_EQ(s.colour[3], 1.0f);
        EXPECT_NEAR(s.size, 7.7101f, 1e-4f);
        EXPECT_TRUE(p.Last().restore->hasColour);
        EXPECT_TRUE(p.Last().restore->hasSize);
        EXPECT_FLOAT_EQ(p.Last().restore->size, 12.0f);
    }
    {
        // A, a red tag, B, a space, C: A grows by 3, B is red, C has no styles.
        Parsed p("A<COLOR_FFFF0000>B C", 200.0f);
        const auto runs = p.Runs();
        ASSERT_EQ(runs.size(), 3u);
        // A tag ends the word before it as well, with no space between them, so "A" becomes a run
        // of its own and gets the extra 3: 6 + 3 = 9.
        EXPECT_EQ(Narrow(runs[0]->text), "A");
        EXPECT_FLOAT_EQ(runs[0]->width, 9.0f);
        EXPECT_EQ(Narrow(runs[1]->text), "B ");
        ASSERT_NE(runs[1]->style, nullptr);
        EXPECT_FLOAT_EQ(runs[1]->style->colour[0], 1.0f);
        EXPECT_FLOAT_EQ(runs[1]->style->colour[2], 0.0f);
        EXPECT_EQ(runs[2]->style, nullptr);
    }
}

// The size is 24.094, so the line's top moves up by half the growth, to -6.047, and its centre
// stays at 6, where a line of the base size has it. The height is still the full 24.094 and does
// not lose the part above zero.
TEST(JotTextMarkup, AnEnlargedFirstLineMovesItsTopUp)
{
    Parsed p("<FONT_C8>w", 200.0f);   // 200 / 255 x 2.56 x 12
    const f32 size = 12.0f * 200.0f / 255.0f * 2.56f;
    EXPECT_NEAR(p.Last().style->size, size, 1e-4f);
    EXPECT_NEAR(p.Last().centreY, -(size - 12.0f) / 2.0f + size / 2.0f, 1e-4f);
    EXPECT_NEAR(p.block.GetHeight(), size, 1e-4f);
}

// A pair of digits is a time of value / 255 x 2.56 seconds: 0x20 gives 0.3212549. Four pairs are
// the four times; with two pairs they become the first and third, and each of the others comes
// 0.0256 later. Times that do not increase, all zeros included, give way to 0.4, 0.5, 0.6 and 0.7.
// A pulse has one more pair in front, for its size.
TEST(JotTextMarkup, BlinkAndPulseTimesAreReadInSecondsOrFallBackToTheDefaults)
{
    const struct {
        const char* text;
        bool        pulse;
        f32         times[4];
    } cases[] = {
        {"<BLINK_20406080>w", false, {0.3212549f, 0.6425098f, 0.9637647f, 1.2850196f}},
        {"<BLINK_2040>w", false, {0.3212549f, 0.3468549f, 0.6425098f, 0.6681098f}},
        {"<BLINK_40302010>w", false, {0.4f, 0.5f, 0.6f, 0.7f}},   // not increasing
        {"<PULSE_FF00000000>w", true, {0.4f, 0.5f, 0.6f, 0.7f}},  // zeros
        {"<PULSE_8010203040>w", true, {0.1606275f, 0.3212549f, 0.4818824f, 0.6425098f}},
        {"<PULSE_801020>w", true, {0.1606275f, 0.1862275f, 0.3212549f, 0.3468549f}},
    };
    for (const auto& c : cases) {
        Parsed p(c.text, 200.0f);
        ASSERT_EQ(p.Runs().size(), 1u) << c.text;
        const JotTextStyle& s = *p.Last().style;
        EXPECT_EQ(s.pulse, c.pulse) << c.text;
        EXPECT_EQ(s.blink, !c.pulse) << c.text;
        const f32* t = c.pulse ? s.pulseTimes : s.blinkTimes;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(t[i], c.times[i], 1e-6f) << c.text << " " << i;
    }
    Parsed peak("<PULSE_FF00000000>w", 200.0f);
    // FF makes the peak 2.55 times the base, 30.6, and not the 30.72 that the size tag's scale
    // would give. The peak stays out of hasSize, because it belongs to the pulse and is no fixed
    // size of the word.
    EXPECT_NEAR(peak.Last().style->size, 12.0f * 2.55f, 1e-4f);
    EXPECT_FLOAT_EQ(peak.Last().style->restSize, 12.0f);
    EXPECT_FALSE(peak.Last().style->hasSize);
}

// The effect bytes as parsing leaves them, before a draw has moved them on: the counters and
// phases are still 0. Rumble swaps its two pairs, the first going to p3 and the second to p2, so
// 1400 gives p3 = 20 and p2 = 0. The letter after ROCK_ chooses the mode, W for 1 with kind 8 and
// x for 2 with kind 7.
TEST(JotTextMarkup, MotionAndEffectTagsSetTheGlyphEffectAndTheStyle)
{
    struct Case {
        const char* text;
        s32         rotationMode;
        s32         kind;   // -1: no glyph effect
        u8          a, b, c;
    } cases[] = {
        {"<REVEAL_4002>w", 0, 5, 64, 2, 0},
        {"<BULGE_C003>w", 0, 3, 192, 3, 0},
        {"<WAVE_2010>w", 0, 2, 0, 32, 16},
        {"<RUMBLE_1400>w", 0, 1, 0, 0, 20},
        {"<RUMBLE_0010>w", 0, 1, 0, 16, 10},   // rate 0 becomes 10
        {"<TIPSY>w", 0, 4, 23, 0, 0},
        {"<ROCK_W05A5A>w", 1, 8, 0, 0, 0},
        {"<ROCK_x05A5A>w", 2, 7, 0, 0, 0},
        {"<OUTLINE_00FF00>w", 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Parsed p(c.text, 200.0f);
        ASSERT_EQ(p.Runs().size(), 1u) << c.text;
        const JotTextStyle& s = *p.Last().style;
        EXPECT_EQ(s.rotationMode, c.rotationMode) << c.text;
        // An outline is kept in the style alone, so there must be no glyph effect at all, and the
        // byte checks below would read through a null pointer.
        if (c.kind < 0) {
            EXPECT_EQ(s.glyphEffect, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(s.glyphEffect, nullptr) << c.text;
        EXPECT_EQ(s.glyphEffect->kind, c.kind) << c.text;
        EXPECT_EQ(s.glyphEffect->p1, c.a) << c.text;
        EXPECT_EQ(s.glyphEffect->p2, c.b) << c.text;
        EXPECT_EQ(s.glyphEffect->p3, c.c) << c.text;
    }
    {
        Parsed p("<ROTATE_FF80>w", 200.0f);
        const JotTextStyle& s = *p.Last().style;
        EXPECT_EQ(s.rotationMode, 3);
        EXPECT_FLOAT_EQ(s.rotationSpeed, 8.0f);
        EXPECT_FLOAT_EQ(s.rotationAmount, 8.0f);
        EXPECT_NE(s.glyphEffect, nullptr);
        // A turning word's restore style has mode 4, after a rotate as after a rock.
        EXPECT_EQ(p.Last().restore->rotationMode, 4);
    }
    {
        Parsed p("<ROCK_W05A5A>w", 200.0f);
        // The last two pairs are speed and amplitude. 0x5A is 90: 90 / 255 x 35 = 12.353 radians a
        // second, and 90 degrees as the amplitude.
        EXPECT_NEAR(p.Last().style->rotationSpeed, 0x5A / 255.0f * 35.0f, 1e-5f);
        EXPECT_NEAR(p.Last().style->rotationAmount, 90.0f * 3.14159265f / 180.0f, 1e-5f);
        EXPECT_EQ(p.Last().restore->rotationMode, 4);
    }
    {
        // Outline and searchlight colours have six digits, red, green and blue, without the alpha
        // pair that the colour tag needs.
        Parsed p("<OUTLINE_00FF00>w", 200.0f);
        const JotTextStyle& s = *p.Last().style;
        EXPECT_TRUE(s.outline);
        EXPECT_FLOAT_EQ(s.outlineColour[0], 0.0f);
        EXPECT_FLOAT_EQ(s.outlineColour[1], 1.0f);
        EXPECT_FLOAT_EQ(s.outlineColour[2], 0.0f);
    }
    {
        Parsed p("<SEARCHLIGHT_FFFF00>w", 200.0f);
        const JotTextStyle& s = *p.Last().style;
        EXPECT_TRUE(s.searchlight);
        EXPECT_FLOAT_EQ(s.searchlightColour[0], 1.0f);
        EXPECT_FLOAT_EQ(s.searchlightColour[1], 1.0f);
        EXPECT_FLOAT_EQ(s.searchlightColour[2], 0.0f);
    }
    const struct {
        const char* text;
        s32         kind;
    } particles[] = {{"<PARTICLE_04>w", 4}, {"<PARTICLE_09>w", 0}};
    // A kind out of range falls back to 0, and the word still counts as having particles.
    for (const auto& c : particles) {
        Parsed p(c.text, 200.0f);
        EXPECT_TRUE(p.Last().style->hasParticles) << c.text;
        EXPECT_EQ(p.Last().style->particleKind, c.kind) << c.text;
    }
}

// A tag straight after another adds to the same style instead of starting a new one, so colour,
// wave and size all reach the word. The style's owner must be the run that finally carries it.
TEST(JotTextMarkup, ChainedTagsAccumulateOnTheWordAfterTheLast)
{
    Parsed p("<COLOR_FFFF0000><WAVE_2010><FONT_C8>w", 200.0f);
    ASSERT_EQ(p.Runs().size(), 1u);
    const JotTextStyle& s = *p.Last().style;
    EXPECT_TRUE(s.hasColour);
    EXPECT_FLOAT_EQ(s.colour[0], 1.0f);
    ASSERT_NE(s.glyphEffect, nullptr);
    EXPECT_EQ(s.glyphEffect->kind, 2);
    EXPECT_NEAR(s.size, 12.0f * 200.0f / 255.0f * 2.56f, 1e-4f);
    EXPECT_EQ(p.Last().style->owner, &p.Last());
}

// A picture is as wide as its height / 0.93333334, plus 3 when no space follows: 12.857 + 3. With
// a space the 6 takes the place of the 3. The icon set is not set up here, and the height is the
// plain line's 12.
TEST(JotTextMarkup, ButtonTagsBecomePicturesAndMalformedTagsStayWords)
{
    {
        Parsed p("<BUTTON_0D>", 200.0f);
        ASSERT_EQ(p.Runs().size(), 1u);
        ASSERT_TRUE(p.Last().IsButton());
        const auto& button = static_cast<const JotButtonGlyphRun&>(p.Last());
        EXPECT_EQ(button.buttonIndex, 13);
        EXPECT_FLOAT_EQ(button.height, 12.0f);
        EXPECT_NEAR(button.width, 12.0f / 0.93333334f + 3.0f, 1e-4f);
    }
    {
        Parsed p("Press <BUTTON_03> now", 200.0f);
        const auto runs = p.Runs();
        ASSERT_EQ(runs.size(), 3u);
        ASSERT_TRUE(runs[1]->IsButton());
        const auto& button = static_cast<const JotButtonGlyphRun&>(*runs[1]);
        EXPECT_EQ(button.buttonIndex, 3);
        EXPECT_FLOAT_EQ(button.spaceWidth, 6.0f);
        EXPECT_NEAR(button.width, 12.0f / 0.93333334f + 6.0f, 1e-4f);
    }
    // Each keeps its characters as text for a different reason: a button number of 16, a single
    // digit where a pair is needed, tags with no word after them, an unknown name, and a colour
    // with too few digits.
    const char* words[] = {"<BUTTON_10>", "<FONT_4>", "x <BLINK_2040>", "<FOO_12> x", "<COLOR_FF00> x", "<FONT_40>"};
    for (const char* text : words) {
        Parsed p(text, 200.0f);
        bool kept = false;
        for (const JotTextRun* r : p.Runs()) {
            EXPECT_FALSE(r->IsButton()) << text;
            EXPECT_EQ(r->style, nullptr) << text;
            kept = kept || Narrow(r->text).find('<') != std::string::npos;
        }
        EXPECT_TRUE(kept) << text;
    }
}

// A bad digit is worth 0 but keeps its place: "G1" is 0 x 16 + 1 = 1 and "1G" is 1 x 16 + 0 = 16.
TEST(JotTextMarkup, HexDigitsOutsideTheRangeCountAsZero)
{
    const struct {
        const char* text;
        u32         value;
    } cases[] = {{"FF", 255}, {"ff", 255}, {"0a", 10}, {"G1", 1}, {"1G", 16}, {"--", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexDigits(U(c.text).c_str(), 0, 2), c.value) << c.text;
}

TEST(JotTextMarkup, TheColourTagsOfInteractionTextsParseAsColourStyles)
{
    // Interaction texts mark a name with "<COLOR_FFrrggbb>" before it.
    Parsed p("Talk to <COLOR_FF20C040>Bella_Goth", 400.0f);
    const auto runs = p.Runs();
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_NE(runs[2]->style, nullptr);
    EXPECT_NEAR(runs[2]->style->colour[1], 0xC0 / 255.0f, 1e-6f);
    EXPECT_EQ(Narrow(runs[2]->text), "Bella_Goth");
}

} // namespace jottextmarkup_test
