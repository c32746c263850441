// Text layout and drawing: widths and spacing, batches and pages, alignment, screen units, transforms,
// UTF-8, shadows and glyph effects.
#include "font_test_support.h"

#include <cmath>

#include "graphics/e_camera.h"
#include "math/e_matrix.h"

namespace fonttest {
namespace fonttext_test {

// A whole-pixel pen position, so the expected quads come out the same with or without pixel
// alignment and can be worked out by hand.
const EVector2 kAt{100.0f, 50.0f};

// The helpers below share the fixture's font and recording device. Tests build a size first, then
// measure or draw, and read the result from the end point, the recorded batches or the recorded
// calls.
class TextTest : public FontTest {
protected:
    // 'A' 10 texels wide in row 1, 'B' 6 wide, 'C' 10 wide, all on page 0 of 128 x 64, cells 16 tall.
    static SizeSpec Basic(s32 pixelAligned = 0)
    {
        // Each glyph gives its character, left and right texel, cell row and page, so 'A' spans
        // texels 8 to 18 of row 1. The 0xE9 glyph is there for the UTF-8 test. With pixelAligned
        // left at 0 the layout keeps its fractions.
        SizeSpec s;
        s.pixelAligned = pixelAligned;
        s.glyphs = {{'A', 8, 18, 1, 0}, {'B', 20, 26, 0, 0}, {'C', 40, 50, 0, 0}, {0xE9, 60, 70, 0, 0}};
        s.pages = {{0x51, 128, 64}};
        return s;
    }

    EVector2 Measure(const char* text) { return font->MeasureText8(text, false, nullptr); }

    EVector2 Draw(const char* text, EVector2 at = kAt, const EMatrix4* transform = nullptr, u32 pivotMode = 0,
                  const EVector2* anchor = nullptr, const EFontEffect* effect = nullptr)
    {
        // The end point starts at -1, a value the layout does not produce here, so a call that
        // failed to write it would not pass for one that wrote zero.
        EVector2 end{-1.0f, -1.0f};
        font->LayoutText(text, false, false, false, at, &device, &end, nullptr, transform, anchor, pivotMode,
                         effect);
        return end;
    }

    const ERing<RecordedQuadBatch>& Batches() const { return device.GetQuadBatches(); }
    // Fetches a batch's first quad without risking an out-of-range read. ASSERT macros need a
    // function returning void, so a missing quad is reported with ADD_FAILURE and the caller
    // carries on with an empty record.
    const EQuadRecord& FirstQuad(size_t batch = 0) const
    {
        // Static because the function returns a reference, which must outlive the call even on the
        // failure path.
        static const EQuadRecord kNone{};
        if (batch >= Batches().size() || Batches()[batch].quads.empty()) {
            ADD_FAILURE() << "no quad in batch " << batch;
            return kNone;
        }
        return Batches()[batch].quads[0];
    }
    const ETransformedQuadRecord& FirstTransformed() const
    {
        static const ETransformedQuadRecord kNone{};
        if (Batches().empty() || Batches()[0].transformedQuads.empty()) {
            ADD_FAILURE() << "no transformed quad";
            return kNone;
        }
        return Batches()[0].transformedQuads[0];
    }
};

TEST_F(TextTest, WidthIsTheGlyphsScaledLessTwoEachPlusTheSpacingBetweenThem)
{
    Metrics m;
    m.designSize = 32;
    m.defaultSpacing = 5;
    Build(Basic(), m);
    font->GetData().pairs.Insert(PairKey('A', 'B'), 3, false);
    // The last argument stretches widths and spacing alike but not the height. Glyph texels scale
    // by k and stored spacing by s, so "AB" is 16 * 2 * 1.5 = 48, less 4, plus 3 * 2 * 0.75 = 4.5,
    // which makes 48.5.
    font->SetSize(1, 24.0f, 2.0f);   // s = 24 / 32, k = 24 / 16, spacing 2
    struct Case {
        const char* text;
        f32         width;
    } cases[] = {
        {"AB", (10 + 6) * 2 * 1.5f - 4 + 3 * 2 * 0.75f},    // the pair's spacing
        {"BA", (6 + 10) * 2 * 1.5f - 4 + 5 * 2 * 0.75f},    // no pair: the default spacing, not added to
        {"A", 10 * 2 * 1.5f - 2},                            // nothing after the last character
        {"", 0.0f},
        {"AxB", 28 + 7.5f + 6 * 0.75f * 2 + 7.5f + 18 - 2}, // 'x' has no glyph: the missing-glyph advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EVector2 size = Measure(c.text);
        EXPECT_FLOAT_EQ(size.x, c.width);
        // The height does not depend on the characters: every case, the empty text included, gives
        // 32 * 0.75 = 24.
        EXPECT_FLOAT_EQ(size.y, (24 + 8) * 0.75f) << "top - bottom, scaled";
        std::vector<u16> wide = Wide(c.text);
        // The 16-bit path must agree with the 8-bit one, as both measure the same characters.
        EXPECT_FLOAT_EQ(font->MeasureText16(wide.data(), false, nullptr).x, c.width);
    }
    EXPECT_TRUE(device.GetCalls().empty()) << "measuring touches no device";
}

TEST_F(TextTest, APixelAlignedSizeRoundsPairSpacingHalfAwayFromZero)
{
    for (s32 aligned : {1, 0}) {
        SCOPED_TRACE(aligned);
        // The font is emptied before each build so that the size and the pairs of the previous
        // pass do not remain.
        font->GetData().Empty();
        Build(Basic(aligned));
        font->GetData().pairs.Insert(PairKey('A', 'C'), 3, false);
        // Pair values are stored unsigned and read back as signed, so u32(-3) pulls the two glyphs
        // together.
        font->GetData().pairs.Insert(PairKey('C', 'A'), u32(-3), false);
        font->SetSize(1, 16.0f, 0.5f);   // s = k = 1; the pairs come to 1.5 and -1.5
        // Two glyphs of 10 texels at half width, less 2 each, come to 6. "AC" is then 8 wide when
        // aligned and 7.5 when not, and "CA" is 4 or 4.5. Rounding halves upwards would turn -1.5
        // into -1 and fail the second check.
        const f32 glyphs = (10 + 10) * 0.5f - 4;
        EXPECT_FLOAT_EQ(Measure("AC").x, glyphs + (aligned ? 2.0f : 1.5f));
        EXPECT_FLOAT_EQ(Measure("CA").x, glyphs + (aligned ? -2.0f : -1.5f));
    }
}

TEST_F(TextTest, GlyphsGoToTheDeviceTwentyTwoAtATime)
{
    Build(Basic());
    font->SetColour(0.25f, 0.5f, 0.75f, 1.0f);
    // 23 glyphs overflow one batch by a single quad, while 22 fill it exactly and must not be
    // followed by an empty batch.
    for (u32 count : {23u, 22u}) {
        SCOPED_TRACE(count);
        device.ClearCalls();
        // ClearCalls leaves the recorded batches in place, so the number already there marks where
        // this draw's batches begin.
        const std::vector<RecordedQuadBatch> before = Batches();
        EVector2 end = Draw(std::string(count, 'A').c_str());
        std::vector<size_t> sizes;
        for (size_t i = before.size(); i < Batches().size(); ++i)
            sizes.push_back(Batches()[i].quads.size());
        const std::vector<size_t> expected = count == 23 ? std::vector<size_t>{22, 1} : std::vector<size_t>{22};
        EXPECT_EQ(sizes, expected);
        // Each 'A' advances 10 - 2 = 8 and the default spacing of 2 goes only between glyphs, so
        // 23 of them end at 100 + 184 + 44 = 328.
        EXPECT_FLOAT_EQ(end.x, kAt.x + count * (10 - 2) + (count - 1) * 2);
        EXPECT_FLOAT_EQ(end.y, kAt.y + 32);
    }

    // The first batch of the 23-glyph pass, at scale 1 with the pen at (100, 50).
    const RecordedQuadBatch& batch = Batches()[0];
    EXPECT_FALSE(batch.transformed);
    EXPECT_EQ(batch.z, 0.5f);
    EXPECT_EQ(batch.colour[0], 0.25f);
    EXPECT_EQ(batch.colour[2], 0.75f);
    const EQuadRecord& q = batch.quads[0];
    // The quad starts one pixel left of the pen and keeps the full 10 texels, which is why the
    // advance is 2 less than the quad's width.
    EXPECT_FLOAT_EQ(q.x0, 99.0f);
    EXPECT_FLOAT_EQ(q.x1, 109.0f);
    EXPECT_FLOAT_EQ(q.y0, 50.0f - (-8 + 1));
    EXPECT_FLOAT_EQ(q.y1, 57.0f + 16 - 1);
    EXPECT_FLOAT_EQ(q.u0, 8.0f / 128);
    EXPECT_FLOAT_EQ(q.u1, 18.0f / 128);
    // Row 1 covers texel rows 16 to 32 and v runs backwards: the smaller y samples row 31 and the
    // larger y row 16. Swapping the two would turn the glyph upside down.
    EXPECT_FLOAT_EQ(q.v0, (2 * 16 - 1) / 64.0f) << "the first y takes the cell's last texel row";
    EXPECT_FLOAT_EQ(q.v1, 16 / 64.0f);
    // The first glyph leaves the pen at 108. Adding the spacing of 2 and taking off the one-pixel
    // overhang gives 109.
    EXPECT_FLOAT_EQ(batch.quads[1].x0, 109.0f) << "pen at x1 - 1, plus the default spacing";
}

TEST_F(TextTest, DrawingSetsTheTextStateBitsAndClearsOneAfterwards)
{
    Build(Basic());
    // Building the font may record calls of its own, so they are dropped before the draw under
    // test.
    device.ClearCalls();
    Draw("AB");
    std::vector<std::pair<RecordedCall::Op, u32>> stateCalls;
    for (const RecordedCall& call : device.GetCalls())
        if (call.op == RecordedCall::kEnableStates2 || call.op == RecordedCall::kDisableStates2)
            stateCalls.push_back({call.op, call.value});
    const std::vector<std::pair<RecordedCall::Op, u32>> expected = {
        {RecordedCall::kEnableStates2, 0x8000}, {RecordedCall::kEnableStates2, 0x40},
        {RecordedCall::kDisableStates2, 0x8000}};
    EXPECT_EQ(stateCalls, expected);
    // Bit 0x40 stays set after the text while 0x8000 is cleared again. Code that draws next sees
    // this state.
    EXPECT_EQ(device.GetStateWord(), 0x40u);
    // The clearing must be the very last call, after the batches have been sent, or the quads
    // would be drawn without the bit.
    EXPECT_EQ(device.GetCalls().back().op, RecordedCall::kDisableStates2);
}

TEST_F(TextTest, OnlyPagesWithGlyphsAreBoundStartingWithTheBoundOne)
{
    SizeSpec s = Basic();
    // One glyph per page. The text leaves out 'B', so page 1 has nothing to draw and must not be
    // bound.
    s.glyphs = {{'A', 0, 10, 0, 0}, {'B', 20, 30, 0, 1}, {'C', 40, 50, 0, 2}};
    s.pages = {{0x61}, {0x62}, {0x63}};
    EFontSize* size = Build(s);

    device.ClearCalls();
    Draw("AC");
    EXPECT_EQ(AppliedStates(), (std::vector<const void*>{PageState(size, 0), PageState(size, 2)}));
    ASSERT_EQ(Batches().size(), 2u);
    EXPECT_EQ(FirstQuad(0).u0, 0.0f);
    EXPECT_EQ(FirstQuad(1).u0, 40.0f / 128);
    EXPECT_EQ(font->GetBoundPage(), 2) << "the call leaves its last page bound";

    // The next call starts with page 2, which needs no shader applied.
    device.ClearCalls();
    // Batches follow the page order and not the text order: with page 2 still bound, 'C' (u 40 /
    // 128) comes out before 'A' (u 0). Only the switch to page 0 applies a shader state.
    Draw("AC");
    EXPECT_EQ(AppliedStates(), (std::vector<const void*>{PageState(size, 0)}));
    ASSERT_EQ(Batches().size(), 4u);
    EXPECT_EQ(FirstQuad(2).u0, 40.0f / 128);
    EXPECT_EQ(FirstQuad(3).u0, 0.0f);
}

TEST_F(TextTest, PagesPastSixtyFourAreNotDrawn)
{
    SizeSpec s = Basic();
    s.pages.assign(65, PageSpec());
    s.pages[63].shaderId = 0x70;
    s.pages[64].shaderId = 0x71;
    // Index 63 is the last page that can be drawn and 64 the first that is skipped, so the two
    // glyphs sit on either side of the limit.
    s.glyphs = {{'X', 0, 10, 0, 63}, {'Y', 20, 30, 0, 64}};
    EFontSize* size = Build(s);
    EVector2 end = Draw("XY");
    EXPECT_EQ(AppliedStates(), (std::vector<const void*>{PageState(size, 63)}));
    ASSERT_EQ(Batches().size(), 1u);
    ASSERT_EQ(Batches()[0].quads.size(), 1u);
    EXPECT_EQ(FirstQuad().u0, 0.0f);
    EXPECT_FLOAT_EQ(end.x, kAt.x + 2 * (10 - 2) + 2) << "the skipped glyph still takes its room";
}

TEST_F(TextTest, TextWhosePagesCannotBeDrawnStillEndsWhereItsGlyphsEnd)
{
    SizeSpec s = Basic();
    // A shader id of 0 leaves page 0 without a shader. Page 1 has one, but no glyph of the text
    // lies there.
    s.pages = {{0}, {0x52}};
    s.glyphs = {{'A', 0, 10, 0, 0}, {'B', 20, 30, 0, 0}};
    Build(s);
    EVector2 end = Draw("AzB");
    EXPECT_TRUE(Batches().empty()) << "page 0 has no shader";
    // The two glyphs take 8 each, the missing 'z' takes its advance of 6, and two spacings of 2
    // bring the end to 126.
    EXPECT_FLOAT_EQ(end.x, kAt.x + 8 + 2 + 6 + 2 + 8);
}

TEST_F(TextTest, AlignmentRoundsTheAnchorOnTheFarEdgeAndTheLayoutOnTheNear)
{
    Build(Basic(1));
    font->SetSize(1, 20.0f, 1.0f);   // s = k = 1.25: "A" is 10.5 wide and 40 tall
    // Rounding is chosen per axis. Right-aligned, the anchor's 100.4 becomes 100, the text starts
    // at 100 - 10.5 = 89.5 and the quad at 88.5; rounding again in the layout would move the right
    // edge off the pixel. Centred, 100.4 - 5.25 = 95.15 becomes 95 and the quad starts at 94.
    struct Case {
        u32      hAlign, vAlign;
        EVector2 anchorAfter;
        f32      x0, y0;
    } cases[] = {
        {0, 0, {100.4f, 50.6f}, 99.0f, 51.0f + 9},      // the layout rounds x and y
        {1, 0, {100.0f, 50.6f}, 88.5f, 51.0f + 9},      // right: the anchor's x is rounded, not the layout's
        {2, 0, {100.4f, 50.6f}, 94.0f, 51.0f + 9},      // centre: 95.15 rounded by the layout
        {0, 1, {100.4f, 51.0f}, 99.0f, 11.0f + 9},      // bottom: the anchor's y is rounded
        {0, 2, {100.4f, 50.6f}, 99.0f, 31.0f + 9},      // middle: 30.6 rounded by the layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hAlign * 10 + c.vAlign);
        device.ClearCalls();
        const size_t first = Batches().size();
        // The anchor is passed by pointer and may be rounded in place, so every case starts from a
        // fresh one.
        EVector2 anchor{100.4f, 50.6f};
        font->DrawTextAligned(&device, "A", false, &anchor, c.hAlign, c.vAlign, nullptr, nullptr, 0, nullptr, false);
        EXPECT_FLOAT_EQ(anchor.x, c.anchorAfter.x);
        EXPECT_FLOAT_EQ(anchor.y, c.anchorAfter.y);
        EXPECT_FLOAT_EQ(FirstQuad(first).x0, c.x0);
        EXPECT_FLOAT_EQ(FirstQuad(first).y0, c.y0);
    }
}

TEST_F(TextTest, ScreenLayoutWorksInFractionsOfTheViewport)
{
    Build(Basic());
    ECamera camera;
    const f32 half[4] = {0.0f, 0.0f, 320.0f, 240.0f};
    camera.SetTargetRect(half);   // the unit square onto 320 x 240 pixels
    // The viewport comes from the camera passed in, or else from the current camera, or else from
    // the 640 x 480 screen.
    struct Case {
        const ECamera* given;
        const ECamera* current;
        f32            width, height;
    } cases[] = {
        {&camera, nullptr, 320.0f, 240.0f},
        {nullptr, &camera, 320.0f, 240.0f},
        {nullptr, nullptr, 640.0f, 480.0f},   // the renderer's screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ECamera::SetCurrent(const_cast<ECamera*>(c.current));
        const size_t first = Batches().size();
        EVector2 end;
        font->LayoutTextScreen("AB", false, false, false, {0.5f, 0.25f}, &device, &end, c.given, nullptr, nullptr,
                               0, nullptr);
        // Positions are turned into pixels, laid out there and divided back. At width 320, x is
        // 160, so the quad starts at 159 / 320 and the text ends at 174 / 320.
        const f32 x = 0.5f * c.width;
        const f32 y = 0.25f * c.height;
        EXPECT_FLOAT_EQ(FirstQuad(first).x0, (x - 1) / c.width);
        EXPECT_FLOAT_EQ(FirstQuad(first).y1, (y + 7 + 15) / c.height);
        EXPECT_FLOAT_EQ(end.x, (x + 8 + 2 + 4) / c.width);
        EXPECT_FLOAT_EQ(end.y, (y + 32) / c.height);
        EXPECT_FLOAT_EQ(font->MeasureText8("AB", true, c.given).x, 14 / c.width);
    }
}

TEST_F(TextTest, GlyphTransformsActAboutTheCentreOrTheAnchorAndMeetTheCamera)
{
    Build(Basic());
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    EMatrix4 doubled;
    EMatrix4::SetScale(doubled, {2.0f, 2.0f, 2.0f});
    const EVector2 anchor{100.0f, 40.0f};
    // Glyph 'A' at (100, 50): x 99..109, y 57..72, centre (104, 64.5).
    ECamera ortho;
    const f32 screen[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    ortho.SetTargetRect(screen);
    EViewCamera view;
    EMatrix4 tripled;
    EMatrix4::SetScale(tripled, {3.0f, 3.0f, 1.0f});
    view.SetViewMatrix(tripled);   // with the identity projection, the view projection is this scale
    // The last four numbers are the expected scale and translation of the quad's matrix. About the
    // anchor (100, 40) the centre's offset (4, 24.5) doubles, which puts the quad at (108, 89).
    // With both cameras set, the view camera's scale of 3 applies and the centre lands at (312,
    // 193.5).
    struct Case {
        const char*     what;
        const EMatrix4* transform;
        u32             pivotMode;
        ECamera*        current;
        EViewCamera*    currentView;
        f32             m00, m11, m30, m31;
    } cases[] = {
        {"about the centre", &identity, 0, nullptr, nullptr, 1, 1, 104, 64.5f},
        {"doubled about the centre", &doubled, 0, nullptr, nullptr, 2, 2, 104, 64.5f},
        {"doubled about the anchor", &doubled, 1, nullptr, nullptr, 2, 2, 100 + 2 * 4, 40 + 2 * 24.5f},
        {"current camera: 0..1 across its viewport", &identity, 0, &ortho, nullptr, 1 / 640.0f, 1 / 480.0f,
         104 / 640.0f, 64.5f / 480.0f},
        {"the view camera's matrix first", &identity, 0, &ortho, &view, 3, 3, 312, 193.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ECamera::SetCurrent(c.current);
        ECamera::SetCurrentView(c.currentView);
        device.ClearCalls();
        const size_t first = Batches().size();
        Draw("A", kAt, c.transform, c.pivotMode, &anchor);
        ASSERT_EQ(Batches().size(), first + 1);
        const RecordedQuadBatch& batch = Batches()[first];
        ASSERT_TRUE(batch.transformed);
        const ETransformedQuadRecord& r = batch.transformedQuads.at(0);
        // The quad holds only half extents around its own centre, 5 by 7.5, in every case. Scale
        // and position are carried by the matrix alone, so a doubled glyph has the same corners as
        // a plain one.
        EXPECT_FLOAT_EQ(r.quad.x0, -5.0f);
        EXPECT_FLOAT_EQ(r.quad.y0, -7.5f);
        EXPECT_FLOAT_EQ(r.quad.x1, 5.0f);
        EXPECT_FLOAT_EQ(r.quad.y1, 7.5f);
        EXPECT_NEAR(r.m00, c.m00, 1e-6);
        EXPECT_NEAR(r.m01, 0.0f, 1e-6);
        EXPECT_NEAR(r.m10, 0.0f, 1e-6);
        EXPECT_NEAR(r.m11, c.m11, 1e-6);
        EXPECT_NEAR(r.m30, c.m30, 1e-4);
        EXPECT_NEAR(r.m31, c.m31, 1e-4);
        EXPECT_EQ(r.pad0, 0.0f);
        EXPECT_EQ(r.pad1, 0.0f);
    }
}

TEST_F(TextTest, ScreenTransformsMoveTheQuadAndCarryTheTransformUnchanged)
{
    Build(Basic());
    EMatrix4 doubled;
    EMatrix4::SetScale(doubled, {2.0f, 2.0f, 2.0f});
    // Element 12 is the x translation. Setting it tells the modes apart: 1 includes the 7 in the
    // moved centre and 0 leaves it out.
    doubled.m[12] = 7.0f;
    const EVector2 at{100.0f / 640, 50.0f / 480};
    const EVector2 anchor{90.0f / 640, 40.0f / 480};
    // Centre (104, 64.5) is (14, 24.5) from the anchor.
    struct Case {
        u32 pivotMode;
        f32 centreX, centreY;
    } cases[] = {
        {1, 90 + 28 + 7, 40 + 49},   // through the whole transform
        {0, 90 + 28, 40 + 49},       // by its scale only
        {2, 104, 64.5f},             // left where it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pivotMode);
        const size_t first = Batches().size();
        font->LayoutTextScreen("A", false, false, false, at, &device, nullptr, nullptr, &doubled, &anchor,
                               c.pivotMode, nullptr);
        const ETransformedQuadRecord& r = Batches()[first].transformedQuads.at(0);
        // The half extents stay 5 and 7.5 pixels even though the matrix doubles. The quad is only
        // moved, and its scale travels separately in the record.
        EXPECT_NEAR(r.quad.x0, (c.centreX - 5) / 640, 1e-5);
        EXPECT_NEAR(r.quad.x1, (c.centreX + 5) / 640, 1e-5);
        EXPECT_NEAR(r.quad.y0, (c.centreY - 7.5f) / 480, 1e-5);
        // The matrix is passed on as given: its translation is still 7, neither divided by the
        // viewport width nor moved to the pivot.
        EXPECT_EQ(r.m00, 2.0f);
        EXPECT_EQ(r.m30, 7.0f);
        EXPECT_EQ(r.m31, 0.0f);
    }
}

TEST_F(TextTest, Utf8BecomesSixteenBitUnits)
{
    // A malformed sequence costs one byte per 0xFFFD and reading resumes at the next byte, so the
    // '(' after a lone lead survives. The split literal before "b" is needed because a hex escape
    // would otherwise take the 'b' as another digit.
    struct Case {
        const char*      bytes;
        std::vector<u16> units;
    } cases[] = {
        {"\xC3\xA9", {0x00E9, 0}},
        {"a\xE2\x82\xAC" "b", {'a', 0x20AC, 'b', 0}},
        {"\xC3", {0xFFFD, 0}},                             // a lead cut by the NUL stops there
        {"\xE2\x82", {0xFFFD, 0xFFFD, 0}},
        {"\x80z", {0xFFFD, 'z', 0}},                       // a continuation byte alone
        {"\xC3(", {0xFFFD, '(', 0}},                        // a lead without its continuation
        {"\xF0\x9F\x98\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0}},   // four-byte sequences are not read
        {"", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A unit uses up at least one byte, so the byte count plus the terminator is always enough
        // room. The 0x1111 filler exposes units that are counted but not written.
        std::vector<u16> out(std::strlen(c.bytes) + 1, 0x1111);
        const u32 n = ERFont::ConvertUtf8(c.bytes, out.data());
        // The returned count includes the terminating zero, which is why each expected list ends
        // in 0.
        out.resize(n);
        EXPECT_EQ(out, c.units);
    }

    Build(Basic());
    EVector2 end;
    font->DrawUtf8Text(&device, "\xC3\xA9", kAt, 0, 0, &end, nullptr, 0, nullptr, false);
    ASSERT_EQ(Batches().size(), 1u);
    EXPECT_EQ(FirstQuad().u0, 60.0f / 128) << "drawn with the glyph of U+00E9";
    EXPECT_FLOAT_EQ(end.x, kAt.x + 8);
}

TEST_F(TextTest, TheShadowIsWholePixelsAwayInBlackThenTheTextInItsColour)
{
    Build(Basic());
    font->SetColour(1.0f, 0.5f, 0.25f, 1.0f);
    const std::vector<u16> text = Wide("A");
    // The offset is cut to whole pixels and is at least 1: 2.7 gives 2, while 0.4 and -3 both give
    // 1. It stays a pixel distance for normalised anchors too, where it is divided by 640 across
    // and 480 down.
    struct Case {
        f32  offset;
        f32  pixels;
        bool normalised;
    } cases[] = {
        {0.4f, 1, true}, {2.7f, 2, true}, {-3.0f, 1, true}, {2.7f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const size_t first = Batches().size();
        const EVector2 anchor = c.normalised ? EVector2{0.25f, 0.5f} : kAt;
        const f32 sx = c.normalised ? 640.0f : 1.0f;
        const f32 sy = c.normalised ? 480.0f : 1.0f;
        EVector2 end{0, 0};
        font->DrawTextShadowed(&device, text.data(), anchor, 0, 0, &end, c.normalised, c.offset, 0.6f);
        ASSERT_EQ(Batches().size(), first + 2);
        // The shadow's batch must come first, so that the text is drawn over it.
        const RecordedQuadBatch& shadow = Batches()[first];
        const RecordedQuadBatch& main = Batches()[first + 1];
        EXPECT_NEAR(shadow.quads[0].x0 - main.quads[0].x0, c.pixels / sx, 1e-5);
        EXPECT_NEAR(shadow.quads[0].y0 - main.quads[0].y0, c.pixels / sy, 1e-5);
        EXPECT_EQ(std::vector<f32>(shadow.colour, shadow.colour + 4), (std::vector<f32>{0, 0, 0, 0.6f}));
        EXPECT_EQ(std::vector<f32>(main.colour, main.colour + 4), (std::vector<f32>{1, 0.5f, 0.25f, 1}));
        EXPECT_NEAR(end.x, anchor.x + 8 / sx, 1e-5) << "the end point is the text's";
    }
    // Drawing the shadow in black must not leave the font's own colour changed.
    EXPECT_EQ(font->GetColour()[1], 0.5f);

    const size_t first = Batches().size();
    font->DrawTextShadowed8(&device, "A", kAt, 0, 0, nullptr, false, 1.0f, 1.0f);
    EXPECT_EQ(Batches().size(), first + 2);
}

TEST_F(TextTest, NothingIsLaidOutWithoutTextOrWithAZeroScale)
{
    Build(Basic());
    device.ClearCalls();
    EVector2 end{5, 5};
    font->LayoutText(nullptr, false, false, false, kAt, &device, &end, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(end.x, 0.0f);
    EXPECT_EQ(end.y, 0.0f);
    // Either scale at zero is enough to stop the layout. Both are static and shared with other
    // tests, so each is put back to 1 at the end of its pass; the checks in between are EXPECTs
    // because an ASSERT would return before that.
    for (f32* scale : {&ERFont::sTextScale, &ERFont::sSecondTextScale}) {
        *scale = 0.0f;
        end = {5, 5};
        Draw("AB");
        font->LayoutText("AB", false, false, false, kAt, &device, &end, nullptr, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(end.x, 0.0f);
        *scale = 1.0f;
    }
    // Covers the null text and both zero scales together: not even the state bits may be touched.
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(TextTest, TheLineHeightScalesTheTextHeight)
{
    Metrics m;
    m.designSize = 16;
    // The text is 32 units tall before scaling, so a line height of 40 gives 16 * 40 / 32 = 20.
    // Zero and negative values count as 1, giving 16 / 32 = 0.5, so a line never has zero or
    // negative height.
    struct Case {
        s32 lineHeight;
        f32 expected;
    } cases[] = {{40, 20.0f}, {0, 0.5f}, {-5, 0.5f}};
    Build(Basic(), m);
    font->SetSize(0, 8.0f, 1.0f);   // s = 0.5: text is 16 tall
    for (const Case& c : cases) {
        font->GetData().lineHeight = c.lineHeight;
        EXPECT_FLOAT_EQ(font->GetLineHeight(nullptr, false), c.expected);
        EXPECT_FLOAT_EQ(font->GetLineHeight(nullptr, true), c.expected / 480);
    }
}

TEST_F(TextTest, ExtremeStoredMetricsDoNotOverflow)
{
    Metrics m;
    // Top minus bottom is 2 to the power 32 less 1 here, beyond a signed 32-bit integer, so the
    // subtraction has to be done in floating point.
    m.top = 0x7FFFFFFF;
    m.bottom = -0x7FFFFFFF - 1;
    Build(Basic(), m);
    const f32 extent = 2147483647.0f + 2147483648.0f;
    EXPECT_FLOAT_EQ(Measure("").y, extent);
    // The extent is both multiplied in and divided out, which leaves a line height of 40 despite
    // the huge metrics.
    EXPECT_FLOAT_EQ(font->GetLineHeight(nullptr, false), extent * 40 / extent);
}

// ---- Glyph effects --------------------------------------------------------------------------------------

EMatrix4 Identity()
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    return m;
}

TEST(GlyphEffect, EachKindChangesTheGlyphTransform)
{
    // The rotate effects join their last two bytes, high byte first, into a signed 16-bit number.
    // 0x4000 is 16384, which over 32767 is about half a radian, and 0xC000 is the same angle
    // negative.
    const f32 quarter = 16384.0f / 32767;
    // Wave phases run 256 to the turn, so 64 is 90 degrees. The bulge at its glyph scales by 192 /
    // 128 = 1.5, and the 64 above 128 fades evenly with distance: two glyphs away with a reach of
    // 2 a third is left, and at three nothing. Reveal shrinks glyphs from its index on to nothing
    // and moves them to (-10, -10).
    struct Case {
        const char* what;
        EFontEffect effect;
        u32         index;
        f32         m00, m01, m12, m13;
    } cases[] = {
        {"wave", {2, 64, 128, 0}, 3, 1, 0, 0, 0.01f},                  // sin 90 degrees x 128 / 12800
        {"wave further on", {2, 0, 128, 128}, 2, 1, 0, 0, std::sin(60.0f * 1.40625f * 3.14159265f / 180) / 100},
        {"bulge at its glyph", {3, 192, 2, 5}, 5, 1.5f, 0, 0, 0},
        {"bulge two away", {3, 192, 2, 5}, 7, (128 + 64 / 3.0f) / 128, 0, 0, 0},
        {"bulge out of reach", {3, 192, 2, 5}, 8, 1, 0, 0, 0},
        {"reveal before its glyph", {5, 0, 0, 3}, 2, 1, 0, 0, 0},
        {"reveal from its glyph", {5, 0, 0, 3}, 3, 0, 0, -10, -10},
        {"enlarge", {6, 0, 0, 0}, 1, 1.4f, 0, 0, 0},
        {"rotate", {7, 0, 0x40, 0x00}, 1, std::cos(quarter), std::sin(quarter), 0, 0},
        {"rotate back", {8, 0, 0xC0, 0x00}, 1, std::cos(quarter), -std::sin(quarter), 0, 0},
        {"none", {0, 1, 2, 3}, 1, 1, 0, 0, 0},
        {"unknown", {9, 1, 2, 3}, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EMatrix4 t = Identity();
        // The call takes a writable effect, so it gets a copy and the case stays available for
        // comparison.
        EFontEffect effect = c.effect;
        ERFont::ApplyGlyphEffect(&effect, t, c.index);
        EXPECT_NEAR(t.m[0], c.m00, 1e-5);
        EXPECT_NEAR(t.m[1], c.m01, 1e-5);
        EXPECT_NEAR(t.m[12], c.m12, 1e-6);
        EXPECT_NEAR(t.m[13], c.m13, 1e-6);
        EXPECT_EQ(effect.p1, c.effect.p1) << "only jitter and tumble change their p1";
    }
}

TEST(GlyphEffect, JitterDrawsFromTheConsoleGenerator)
{
    // The C library generator as the console has it, seeded with p1 | (p1 ^ 0xA6) << 16.
    u32 state = 0x12u | ((0x12u ^ 0xA6u) << 16);
    auto draw = [&state] {
        state = state * 1103515245u + 12345u;
        return f32(state & 0x7FFFFFFFu) / 2147483648.0f;
    };
    const f32 a = 200 / 25600.0f;
    // The order of the five draws is part of the result: x, y, angle, enlargement, next p1. Each
    // has its own statement to fix that order. The shift stays within half of a = 0.0078125 either
    // way, and the angle within about 5.6 degrees.
    const f32 dx = draw() * a - a / 2;
    const f32 dy = draw() * a - a / 2;
    const f32 angle = (2 * draw() - 1) * 0.09817477f;
    const bool enlarged = draw() < 0.1f;
    const u8 nextP1 = u8(std::trunc(draw() * 255));

    EMatrix4 t = Identity();
    EFontEffect effect{1, 0x12, 200, 0};
    ERFont::ApplyGlyphEffect(&effect, t, 1);
    const f32 s = enlarged ? 1.3f : 1.0f;
    EXPECT_NEAR(t.m[12], dx, 1e-7);
    EXPECT_NEAR(t.m[13], dy, 1e-7);
    EXPECT_NEAR(t.m[0], std::cos(angle) * s, 1e-6);
    EXPECT_NEAR(t.m[1], std::sin(angle) * s, 1e-6);
    EXPECT_EQ(effect.p1, nextP1);

    // The same p1 gives the same jitter: the seed is the effect's own.
    EMatrix4 again = Identity();
    EFontEffect same{1, 0x12, 200, 0};
    // A different glyph index is passed on purpose, to show that it plays no part in the jitter.
    ERFont::ApplyGlyphEffect(&same, again, 9);
    EXPECT_EQ(again.m[12], t.m[12]);
}

TEST(GlyphEffect, TumbleTurnsAboutAnAxisInThePlaneAndStirsItsP1)
{
    EMatrix4 t = Identity();
    EFontEffect effect{4, 0x01, 0, 0};
    ERFont::ApplyGlyphEffect(&effect, t, 1);
    // Step by step, 0x01 rotated left by two is 0x04, the XOR makes it 0xA0, and rotating left by
    // one carries the top bit round to 0x41.
    EXPECT_EQ(effect.p1, 0x41) << "rotl1(rotl2(0x01) ^ 0xA4)";
    // 45 degrees about (cos a, sin a, 0), a = 1/256 of a turn: the axis stays, the trace is 1 + 2 cos 45.
    const f32 angle = 360.0f / 256 * 3.14159265f / 180;
    EVector3 axis{std::cos(angle), std::sin(angle), 0.0f};
    EVector3 turned;
    // A rotation leaves its own axis in place, so an unmoved axis together with the trace settles
    // the rotation up to its direction.
    EMatrix4::TransformDirection(turned, axis, t);
    EXPECT_NEAR(turned.x, axis.x, 1e-5);
    EXPECT_NEAR(turned.y, axis.y, 1e-5);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5);
    EXPECT_NEAR(t.m[0] + t.m[5] + t.m[10], 1 + 2 * std::cos(3.14159265f / 4), 1e-5);
}

TEST_F(TextTest, TheEffectChangesFromGlyphToGlyphOnACopy)
{
    Build(Basic());
    EMatrix4 identity = Identity();
    // Const, and still 0x01 after the draw: the caller's effect is not advanced, so drawing the
    // same text again starts from the same state.
    const EFontEffect effect{4, 0x01, 0, 0};
    Draw("AA", kAt, &identity, 0, nullptr, &effect);
    EXPECT_EQ(effect.p1, 0x01);
    ASSERT_EQ(Batches().size(), 1u);
    const std::vector<ETransformedQuadRecord>& r = Batches()[0].transformedQuads;
    ASSERT_EQ(r.size(), 2u);
    // The first glyph's axis is 1/256 of a turn from x and the second's, with 0x41 = 65, is about
    // a quarter turn. Their m00 values are near 1 and 0.71, far more than the tolerance apart.
    EXPECT_GT(std::fabs(r[0].m00 - r[1].m00), 1e-4) << "the second glyph tumbles by the stirred p1";
}

} // namespace fonttest

} // namespace fonttext_test
