// The animated effects of marked-up words at moments of the engine clock the test sets: a pulse's size, a
// blink's alpha, the rock and rotate angles carried in the glyph effect (held at the ends of its 16 bits),
// the reveal, bulge, wave and tipsy bytes, the searchlight's circling copy and the drop shadow's threshold.
// The per-glyph transform a byte pattern gives is the engine font's own (ERFont::ApplyGlyphEffect). Button
// pictures take their least heights from the inline icon set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "font/e_rfont.h"
#include "math/e_matrix.h"
#include "threads/e_frameclock.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui_test_font.h"

namespace jottexteffects_test {

constexpr f32 kPi = 3.14159265358979f;
// Each channel stays under the shadow's threshold, so a plain word makes exactly one draw and the
// tests can count draws.
const f32 kGrey[4] = {0.3f, 0.3f, 0.3f, 1.0f};   // no shadow

// Joins p2 as the high byte and p3 as the low byte, then reads the 16 bits as signed. Bytes 0x41
// and 0xDC give 16860; bytes 0x80 and 0x00 give -32768.
s16 AngleField(const EFontEffect& e) { return s16(u16(u32(e.p2) << 8 | e.p3)); }

// Two ways of testing share this fixture. Some tests parse marked-up text and draw it through
// DrawAt, then read the draws the font recorded; others fill in a JotTextStyle by hand, call Apply
// and read the font or the glyph effect back.
class TextEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        EMatrix4::SetIdentity(transform);
        // The searchlight steps by this frame time rather than by the total time, so its expected
        // angle depends on it.
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        EFrameClock::sTotalTime = 0.0;
    }
    void TearDown() override
    {
        // The clock is static and outlives the fixture, so it goes back to zero for whatever test
        // runs next.
        EFrameClock::sTotalTime = 0.0;
        EFrameClock::sFrameTime = 0.0f;
    }

    // The text laid out at base size 12 in the colour; the first word's run.
    JotTextRun& Parse(const char16_t* text, const f32 colour[4] = kGrey)
    {
        // The text parsed before is deleted here, so a run reference from an earlier Parse must
        // not be used after this line.
        markup.reset(new JotTextMarkup);
        markup->Parse(0.0f, 0.0f, 400.0f, 100.0f, colour, 0, text, 12.0f);
        // Keeps the font at the same base size and colour that the text was parsed with.
        font.SetSize(12.0f);
        font.SetColour(colour);
        return *markup->lines->runs;
    }
    void DrawAt(f64 now)
    {
        EFrameClock::sTotalTime = now;
        // Earlier draws are dropped first, so the count and draws[0] speak of this one draw alone.
        font.draws.clear();
        markup->Draw(nullptr, &transform, nullptr, nullptr);
    }

    // Declared before markup, so it is destroyed after it and the font outlives the text laid out
    // with it.
    UITestFont                     font;
    EMatrix4                       transform;
    std::unique_ptr<JotTextMarkup> markup;
};

// The four times split a cycle of 2 seconds: peak until 0.5, a straight fall until 1.0, rest until
// 1.5, a straight rise until 2.0. At 0.75 the fall is half done, 30 - 20 x 0.5 = 20; at 2.25 the
// cycle has begun again and the time within it is 0.25, so the size is 30.
TEST_F(TextEffects, APulseRunsFromItsPeakDownToRestAndBackUp)
{
    JotTextStyle style(nullptr);
    style.pulse = true;
    style.size = 30.0f;
    style.restSize = 10.0f;
    const f32 times[4] = {0.5f, 1.0f, 1.5f, 2.0f};
    std::copy(times, times + 4, style.pulseTimes);
    const struct {
        f64 now;
        f32 before, size;
    } cases[] = {
        {0.25, 10.0f, 30.0f}, {0.75, 10.0f, 20.0f}, {1.25, 10.0f, 10.0f},
        {1.25, 13.0f, 13.0f},   // the rest of the cycle leaves the size as it found it
        {1.75, 10.0f, 20.0f}, {2.25, 10.0f, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // Apply writes to the font, so each case has to start from its own size again.
        font.SetSize(c.before);
        EFrameClock::sTotalTime = c.now;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_NEAR(font.GetSize(), c.size, 1e-4f);
    }
}

// The default times are 0.4, 0.5, 0.6 and 0.7. The expected alphas lie on a straight fade between
// 1 and 0.18: at 0.42 a fifth of the fall is done, 1 - 0.82 x 0.2 = 0.836, and at 0.62 a fifth of
// the rise, 0.18 + 0.82 x 0.2 = 0.344. 1.12 is 0.42 in the next cycle. The fade replaces the
// word's own 0.75, which shows only outside it, at 0.3.
TEST_F(TextEffects, ABlinkWithTheDefaultTimesFadesOnlyTheAlpha)
{
    JotTextStyle style(nullptr);
    style.blink = true;
    const struct {
        f64 now;
        f32 alpha;
    } cases[] = {{0.42, 0.836f}, {1.12, 0.836f}, {0.62, 0.344f}, {0.3, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const f32 own[4] = {0.1f, 0.2f, 0.3f, 0.75f};
        font.SetColour(own);
        EFrameClock::sTotalTime = c.now;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_NEAR(font.GetColour()[3], c.alpha, 1e-4f);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(font.GetColour()[k], own[k]) << k;
    }
}

// The digits 80 give the speed, 128 / 255 x 35 = 17.568627 radians a second, and 1E gives the
// amplitude, 30 degrees in radians.
TEST_F(TextEffects, ARockSetsItsAngleFromItsFirstDrawAndPutsTheTransformBack)
{
    JotTextRun& word = Parse(u"<ROCK_WX801E>w");
    ASSERT_NE(word.style, nullptr);
    EXPECT_NEAR(word.style->rotationSpeed, 17.568627f, 1e-5f);
    EXPECT_NEAR(word.style->rotationAmount, 0.5235988f, 1e-6f);
    // A scale and a shift make the transform differ from identity, so a draw that reset it instead
    // of putting it back would be noticed below.
    transform.m[0] = 2.0f;
    transform.m[12] = 7.0f;
    const EMatrix4 given = transform;
    DrawAt(5.0);   // the first draw starts the word's clock
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_EQ(font.draws[0].effectKind, 8);
    EXPECT_EQ(AngleField(font.draws[0].effect), 0);
    DrawAt(5.1);
    ASSERT_EQ(font.draws.size(), 1u);
    // Only the 0.1 seconds since the first draw count, not the clock's 5.1. The angle is stored at
    // 32767 to the radian with the fraction dropped: 0.5145612 x 32767 = 16860.6 becomes 16860.
    const f32 angle = std::sin(0.1f * 17.568627f) * 0.5235988f;
    EXPECT_NEAR(angle, 0.5145612f, 1e-5f);
    EXPECT_EQ(font.draws[0].effectKind, 8);
    EXPECT_EQ(AngleField(font.draws[0].effect), 16860);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(transform.m[i], given.m[i]) << i;
}

TEST_F(TextEffects, RotationAnglesHoldAtTheEndsOfTheirSixteenBits)
{
    const struct {
        const char* what;
        s32         mode;
        f32         speed, amount;   // rock: rad/s and amplitude; rotate: duration and period
        f64         t;
        u8          kind;
        s32         field;
    } cases[] = {
        {"rotate turning", 3, 1.0f, 2.0f, 0.1, 7, 5038},
        {"rotate resting", 3, 1.0f, 2.0f, 1.5, 0, 0},
        {"rotate's half turn", 3, 1.0f, 2.0f, 0.5, 7, 32767},
        {"the turn back's half turn", 3, 1.0f, 2.0f, 2.5, 7, 32767},
        {"rock of 255 degrees at its low end", 1, 17.568627f, 255.0f * kPi / 180.0f, 1.5f * kPi / 17.568627f, 8,
         -32768},
        {"rock of 255 degrees at its high end", 2, 17.568627f, 255.0f * kPi / 180.0f, 0.5f * kPi / 17.568627f, 7,
         32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new style for each case, because a style keeps the moment it was first applied.
        JotTextStyle style(nullptr);
        style.rotationMode = c.mode;
        style.rotationSpeed = c.speed;
        style.rotationAmount = c.amount;
        // No tag is parsed here, so the kind is given by hand: 8 for mode 1, 7 for modes 2 and 3.
        style.Effect().kind = c.mode == 3 ? 7 : c.mode == 1 ? 8 : 7;
        // The first Apply starts the style's clock at 100, and the second is then exactly c.t into
        // the motion.
        EFrameClock::sTotalTime = 100.0;
        style.Apply(&transform, nullptr, nullptr);
        EFrameClock::sTotalTime = 100.0 + c.t;
        style.Apply(&transform, nullptr, nullptr);
        EXPECT_EQ(style.glyphEffect->kind, c.kind);
        EXPECT_EQ(AngleField(*style.glyphEffect), c.field);
    }
}

// Bytes taken from the tag stay as they are while the clock moves the others: p3 for reveal and
// bulge, p1 for wave, p2 and p3 for tipsy. Tipsy counts 60 frames a second with the low byte in
// p2, the reverse of AngleField: at 5 seconds 300 = 1 x 256 + 44 gives p2 = 44 and p3 = 1.
TEST_F(TextEffects, GlyphEffectBytesFollowTheClock)
{
    const struct {
        const char*     what;
        const char16_t* text;
        f64             now;
        u8              kind, a, b, c;
    } cases[] = {
        {"reveal: one glyph shown", u"<REVEAL_4002>abcd", 1.0, 5, 0x40, 2, 2},
        {"reveal: the cycle restarts", u"<REVEAL_4002>abcd", 2.4, 5, 0x40, 2, 0},
        {"bulge at the word's third glyph", u"<BULGE_C003>abcde", 0.4, 3, 0xC0, 3, 3},
        {"wave's phase", u"<WAVE_2010>abc", 0.5, 2, 24, 0x20, 0x10},
        {"tipsy's frame counter", u"<TIPSY>abc", 1.0, 4, 23, 60, 0},
        {"tipsy's counter past a byte", u"<TIPSY>abc", 5.0, 4, 23, 44, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JotTextRun& word = Parse(c.text);
        ASSERT_NE(word.style, nullptr);
        ASSERT_NE(word.style->glyphEffect, nullptr);
        DrawAt(c.now);
        ASSERT_EQ(font.draws.size(), 1u);
        const EFontEffect& e = font.draws[0].effect;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.p1, c.a);
        EXPECT_EQ(e.p2, c.b);
        EXPECT_EQ(e.p3, c.c);
    }
}

// Glyphs count from 1. In the effect p2 is the reach and p3 the centre glyph; the centre grows to
// 1.5 and each glyph away from it loses 0.125, so glyphs 1 and 5, two away, get 1.25. No clock or
// font object is needed, hence no fixture.
TEST(TextGlyphEffects, TheFontScalesABulgesGlyphsAboutItsCentreGlyph)
{
    const f32 scales[5] = {1.25f, 1.375f, 1.5f, 1.375f, 1.25f};
    for (u32 i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EFontEffect bulge{3, 0xC0, 3, 3};
        EMatrix4 t;
        EMatrix4::SetIdentity(t);
        ERFont::ApplyGlyphEffect(&bulge, t, i);
        EXPECT_FLOAT_EQ(t.m[0], scales[i - 1]);
        EXPECT_FLOAT_EQ(t.m[5], scales[i - 1]);
    }
    EFontEffect outside{3, 0xC0, 1, 3};   // a reach of one glyph leaves the first untouched
    EMatrix4 t;
    EMatrix4::SetIdentity(t);
    ERFont::ApplyGlyphEffect(&outside, t, 1);
    EXPECT_FLOAT_EQ(t.m[0], 1.0f);
}

// The copy is drawn first so that the word covers it. It lies 4 units off along the diagonal,
// 2.828427 in both x and y, and the word itself stays at 0, so the shift must not remain in the
// transform.
TEST_F(TextEffects, ASearchlightCirclesBehindItsWordAFrameAtATime)
{
    JotTextRun& word = Parse(u"<SEARCHLIGHT_FFFF00>w");
    ASSERT_NE(word.style, nullptr);
    DrawAt(3.0);
    ASSERT_EQ(font.draws.size(), 2u) << "the copy, then the word: no shadow";
    EXPECT_NEAR(font.draws[0].tx, 2.828427f, 1e-5f);
    EXPECT_NEAR(font.draws[0].ty, 2.828427f, 1e-5f);
    // One frame adds twice the frame time, 2 / 60. The total time of 3 seconds plays no part.
    EXPECT_NEAR(word.style->searchlightAngle, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ(font.draws[1].tx, 0.0f);
    EXPECT_EQ(transform.m[12], 0.0f);
    EXPECT_EQ(transform.m[13], 0.0f);
}

// The threshold is strict: 0.51 passes while exactly 0.5 in a single channel, green in the second
// case and blue in the third, is enough to drop the shadow. The shadow is drawn before the word, 2
// units right and down, and takes over the word's alpha, so a faded word has an equally faded
// shadow.
TEST_F(TextEffects, OnlyAWordLightInEveryChannelGetsABlackShadow)
{
    const struct {
        f32  colour[4];
        bool shadow;
    } cases[] = {
        {{0.6f, 0.7f, 0.51f, 0.8f}, true},
        {{0.6f, 0.5f, 0.9f, 0.8f}, false},
        {{0.51f, 0.51f, 0.5f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour[2]);
        Parse(u"w", c.colour);
        DrawAt(1.0);
        ASSERT_EQ(font.draws.size(), c.shadow ? 2u : 1u);
        if (!c.shadow)
            continue;
        const UITestFontDraw& shadow = font.draws[0];
        EXPECT_EQ(shadow.tx, 2.0f);
        EXPECT_EQ(shadow.ty, 2.0f);
        EXPECT_EQ(shadow.colour[0] + shadow.colour[1] + shadow.colour[2], 0.0f);
        EXPECT_FLOAT_EQ(shadow.colour[3], c.colour[3]);
    }
}

// The height is the larger of the font size and the icon's least height, and the width is that
// height / 0.93333334: 28 gives 30, 24 gives 25.714286. The space is half the font size, 6 at size
// 12, and does not grow with the taller picture.
TEST_F(TextEffects, AButtonPictureIsALineHighAtLeastItsLeastHeightAndWiderByItsSpace)
{
    // The least heights are read from this set, so it has to be up before SetButton is called.
    UIInlineIconSet::Init();
    const struct {
        s32  index;
        f32  size;
        bool space;
        f32  height, width, spaceWidth;
    } cases[] = {
        {0, 12.0f, false, 28.0f, 30.0f, 0.0f},        // least height 28
        {0, 12.0f, true, 28.0f, 36.0f, 6.0f},         // a following space of 6
        {1, 24.0f, false, 24.0f, 25.714286f, 0.0f},   // least height 20: a line of 24
        {5, 24.0f, false, 50.0f, 53.571426f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        font.SetSize(c.size);
        JotButtonGlyphRun run;
        run.SetButton(c.index);
        // The space is added to the width that SetButton has worked out: 30 + 6 = 36.
        if (c.space)
            run.AddTrailingSpace();
        EXPECT_FLOAT_EQ(run.height, c.height);
        EXPECT_NEAR(run.width, c.width, 1e-4f);
        EXPECT_FLOAT_EQ(run.spaceWidth, c.spaceWidth);
    }
    UIInlineIconSet::Shutdown();
}

// The size and colour tags give the button a style that would show if it were left on the font:
// 128 / 255 x 2.56 x 12 = 15.42 in blue. The font must still be at 12 and grey after the draw.
TEST_F(TextEffects, APictureWhoseShaderIsNotLoadedDrawsNothingAndAppliesNoStyle)
{
    UIInlineIconSet::Init();
    Parse(u"<FONT_80><COLOR_FF0000FF><BUTTON_00>");
    ASSERT_TRUE(markup->lines->runs->IsButton());
    ASSERT_NE(markup->lines->runs->style, nullptr);
    // The precondition of the test: Init alone leaves the icon without a texture.
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(0), nullptr);
    DrawAt(1.0);
    EXPECT_TRUE(font.draws.empty());
    EXPECT_FLOAT_EQ(font.GetSize(), 12.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(font.GetColour()[k], kGrey[k]) << k;
    UIInlineIconSet::Shutdown();
}

} // namespace jottexteffects_test
