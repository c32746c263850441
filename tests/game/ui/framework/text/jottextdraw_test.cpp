// Drawing marked-up text: the passes of a word (outline, searchlight, drop shadow, the word), a style's look
// at a moment of the engine clock (pulse, blink, rotate, reveal) and what a styled word puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "math/e_matrix.h"
#include "threads/e_frameclock.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui_test_font.h"

namespace jottextdraw_test {

constexpr f32 kPi = 3.14159265358979f;

class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EMatrix4::SetIdentity(transform);
        EFrameClock::sTotalTime = 10.0;
        EFrameClock::sFrameTime = 0.02f;
    }
    void TearDown() override { EFrameClock::sTotalTime = 0.0; }

    // Lays the text out at base size 12 in a 400-wide box, in the colour, and draws it once.
    void Draw(const char16_t* text, const f32 colour[4])
    {
        markup.reset(new JotTextMarkup);
        markup->Parse(0.0f, 0.0f, 400.0f, 100.0f, colour, 0, text, 12.0f);
        font.SetSize(12.0f);
        font.SetColour(colour);
        font.draws.clear();
        markup->Draw(nullptr, &transform, nullptr, nullptr);
    }
    static std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

    UITestFont                     font;
    EMatrix4                       transform;
    std::unique_ptr<JotTextMarkup> markup;
};

const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 kDim[4] = {1.0f, 0.5f, 1.0f, 1.0f};   // one channel at 0.5: no shadow

// One expected draw: its text's colour, translation, effect kind and offset from the word's centre.
struct Pass {
    f32 colour[4];
    f32 tx, ty;
    s32 effectKind;
    f32 dx;
};

TEST(TextDrawPasses, AWordIsDrawnInItsPassesInOrder)
{
    EFrameClock::sFrameTime = 0.02f;
    EFrameClock::sTotalTime = 10.0;
    const f32 sx = 2.0f * std::cos(kPi / 4.0f) * 2.0f;   // the searchlight's first offset: v = (2, 0) turned
    const f32 sy = 2.0f * std::sin(kPi / 4.0f) * 2.0f;   // by 45 degrees, times 2
    const struct Case {
        const char*    what;
        const char16_t* text;
        const f32*     base;
        std::vector<Pass> passes;
    } cases[] = {
        {"a light word: a black shadow two units down and right, then the word", u"w", kWhite,
         {{{0, 0, 0, 1}, 2, 2, -1, 0}, {{1, 1, 1, 1}, 0, 0, -1, 0}}},
        {"a channel at 0.5: no shadow", u"w", kDim, {{{1, 0.5f, 1, 1}, 0, 0, -1, 0}}},
        {"a blue word over a white base: no shadow", u"<COLOR_FF0000FF>w", kWhite, {{{0, 0, 1, 1}, 0, 0, 0, 0}}},
        {"outline: two enlarged copies 2.5 apart, the shadow, the word", u"<OUTLINE_00FF00>w", kWhite,
         {{{0, 1, 0, 1}, 0, 0, 6, 0},
          {{0, 1, 0, 1}, 0, 0, 6, 2.5f},
          {{0, 0, 0, 1}, 2, 2, -1, 0},
          {{1, 1, 1, 1}, 0, 0, -1, 0}}},
        {"searchlight: a copy on its ellipse and no shadow", u"<SEARCHLIGHT_FFFF00>w", kWhite,
         {{{1, 1, 0, 1}, sx, sy, -1, 0}, {{1, 1, 1, 1}, 0, 0, -1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITestFont font;
        EMatrix4 transform;
        EMatrix4::SetIdentity(transform);
        JotTextMarkup markup;
        markup.Parse(0.0f, 0.0f, 400.0f, 100.0f, c.base, 0, c.text, 12.0f);
        font.SetColour(c.base);
        markup.Draw(nullptr, &transform, nullptr, nullptr);
        ASSERT_EQ(font.draws.size(), c.passes.size());
        const f32 centre = font.draws.back().x;
        for (size_t i = 0; i < c.passes.size(); ++i) {
            SCOPED_TRACE(i);
            const UITestFontDraw& d = font.draws[i];
            const Pass& p = c.passes[i];
            EXPECT_EQ(d.text, u"w");
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(d.colour[k], p.colour[k], 1e-6f) << k;
            EXPECT_NEAR(d.tx, p.tx, 1e-5f);
            EXPECT_NEAR(d.ty, p.ty, 1e-5f);
            // No effect and an effect of kind 0 look alike on the glyphs.
            EXPECT_EQ(std::max(d.effectKind, 0), std::max(p.effectKind, 0));
            EXPECT_FLOAT_EQ(d.x - centre, p.dx);
        }
        // The transform comes back as it was given, and the font's colour as the base.
        EXPECT_EQ(transform.m[12], 0.0f);
        EXPECT_EQ(transform.m[13], 0.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(font.GetColour()[k], c.base[k]);
    }
}

TEST_F(TextDrawTest, AStyledWordPutsBackTheSizeAndColourForTheNext)
{
    Draw(u"<COLOR_FF0000FF><FONT_40>w x", kDim);
    ASSERT_EQ(font.draws.size(), 2u);
    EXPECT_EQ(Narrow(font.draws[0].text), "w ");
    EXPECT_NEAR(font.draws[0].size, 12.0f * 64.0f / 255.0f * 2.56f, 1e-4f);
    EXPECT_FLOAT_EQ(font.draws[0].colour[2], 1.0f);
    EXPECT_FLOAT_EQ(font.draws[0].colour[0], 0.0f);
    EXPECT_EQ(Narrow(font.draws[1].text), "x");
    EXPECT_FLOAT_EQ(font.draws[1].size, 12.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(font.draws[1].colour[k], kDim[k]) << k;
}

TEST_F(TextDrawTest, ATakenColourIsPutBackExactlyEvenUnderAColourTransform)
{
    markup.reset(new JotTextMarkup);
    markup->Parse(0.0f, 0.0f, 400.0f, 100.0f, kDim, 0, u"<COLOR_800000FF>w", 12.0f);
    font.SetColour(kDim);
    const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    const f32 add[4] = {0.0f, 0.0f, 0.0f, 0.25f};
    markup->Draw(nullptr, &transform, multiply, add);
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_NEAR(font.draws[0].colour[3], 128.0f / 255.0f * 0.5f + 0.25f, 1e-6f) << "the style's alpha transformed";
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(font.GetColour()[k], kDim[k]) << "the restore's colour as taken, not transformed";
}

// A style of its own (no run), applied at moments p of its cycle.
TEST_F(TextDrawTest, APulseGrowsToItsPeakAndBackOnTheClock)
{
    JotTextStyle style(nullptr);
    style.pulse = true;
    style.size = 24.0f;       // peak factor 2 over the base 12
    style.restSize = 12.0f;
    const struct {
        f64 p;
        f32 size;
    } cases[] = {{0.45, 18.0f}, {0.55, 12.0f}, {0.65, 18.0f}, {0.3, 24.0f}, {0.7 + 0.3, 24.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        font.SetSize(12.0f);
        EFrameClock::sTotalTime = c.p;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_NEAR(font.GetSize(), c.size, 1e-3f);
    }
}

TEST_F(TextDrawTest, ABlinkFadesTheAlphaOnly)
{
    JotTextStyle style(nullptr);
    style.blink = true;
    const struct {
        f64 p;
        f32 alpha;
    } cases[] = {{0.45, 0.59f}, {0.55, 0.18f}, {0.65, 0.59f}, {0.3, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        const f32 start[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        font.SetColour(start);
        EFrameClock::sTotalTime = c.p;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_NEAR(font.GetColour()[3], c.alpha, 1e-4f);
        EXPECT_FLOAT_EQ(font.GetColour()[1], 0.4f);
    }
}

TEST_F(TextDrawTest, ARotateTurnsOnceRestsAndTurnsBack)
{
    JotTextStyle style(nullptr);
    style.rotationMode = 3;
    style.rotationSpeed = 1.0f;    // the turn's duration
    style.rotationAmount = 2.0f;   // the period
    style.Effect();
    EFrameClock::sTotalTime = 100.0;
    style.Apply(&transform, nullptr, nullptr);   // starts the clock of the word
    const f32 quarter = (0.5f - 0.5f * std::cos(0.25f * kPi)) * 2.0f * kPi;
    const struct {
        f64 t;
        u8  kind;
        f32 angle;
    } cases[] = {
        {0.25, 7, quarter},                 // turning
        {1.5, 0, 0.0f},                     // resting
        {2.25, 7, 2.0f * kPi - quarter},    // the next period turns back
        {3.5, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EFrameClock::sTotalTime = 100.0 + c.t;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_EQ(style.glyphEffect->kind, c.kind);
        // The angle field: angle x 32767 in 16 signed bits, as the font reads it, held at its ends.
        const s16 field = s16(u16(style.glyphEffect->p2 << 8 | style.glyphEffect->p3));
        EXPECT_EQ(field, s16(std::min(32767.0f, c.angle * 32767.0f)));
    }
}

TEST_F(TextDrawTest, ARevealShowsTheWordGlyphByGlyphThenStartsAgain)
{
    Draw(u"<REVEAL_800A>abcde", kDim);   // A 128: five glyphs a second; B 10: a pause of ten
    JotTextRun* word = markup->lines->runs;
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->style, nullptr);
    JotTextStyle& style = *word->style;
    ASSERT_NE(style.glyphEffect, nullptr);
    style.effectStart = 50.0f;
    const struct {
        f64 now;
        u8  shown;
    } cases[] = {{50.0, 0}, {51.2, 6}, {52.9, 14}, {53.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        EFrameClock::sTotalTime = c.now;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_EQ(style.glyphEffect->p3, c.shown);
    }
    EXPECT_FLOAT_EQ(style.effectStart, 53.0f) << "the cycle restarted";
}

TEST_F(TextDrawTest, ARockWordLeavesTheTransformAsItFoundIt)
{
    Draw(u"<ROCK_W05A5A>w x", kDim);
    ASSERT_EQ(font.draws.size(), 2u);
    EXPECT_EQ(font.draws[0].effectKind, 8);
    EXPECT_EQ(font.draws[0].placement, 1u) << "the W form places glyphs through the whole transform";
    transform.m[12] = 5.0f;
    font.draws.clear();
    markup->Draw(nullptr, &transform, nullptr, nullptr);
    EXPECT_EQ(transform.m[12], 5.0f);
    Draw(u"<ROTATE_FF80>w", kDim);
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_EQ(font.draws[0].placement, 0u) << "a rotate turns each glyph about its own centre";
}

TEST_F(TextDrawTest, NothingIsDrawnWithoutAFontOrATransform)
{
    markup.reset(new JotTextMarkup);
    markup->Parse(0.0f, 0.0f, 400.0f, 100.0f, kWhite, 0, u"a b", 12.0f);
    markup->Draw(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(font.draws.empty());
}

} // namespace jottextdraw_test
