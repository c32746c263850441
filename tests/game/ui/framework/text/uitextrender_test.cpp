// Drawing a text field: its write and depth modes under and outside movie masks, its colour under the
// player's colour transform, its place under the movie's transform, the debug outline of its box, and the
// same draw through the game's bitmap font.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../../engine/font/font_test_support.h"
#include "recording_render_device.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextfont.h"
#include "ui/framework/text/uitextrender.h"
#include "ui_test_font.h"

namespace uitextrender_test {

// A field's record with its layout made here (the record's making is the text fields' test's).
struct Field {
    Field(const char16_t* text, u32 colour, f32 right = 200.0f, f32 bottom = 40.0f)
    {
        record.inUse = 1;
        record.colour = colour;
        record.bounds[2] = right;
        record.bounds[3] = bottom;
        record.size = 12.0f;
        const f32 base[4] = {1, 1, 1, 1};
        record.layout = new JotTextMarkup;
        record.layout->Parse(0.0f, 0.0f, right, bottom, base, 0, text, 12.0f);
    }
    ~Field() { delete record.layout; }
    UITextRecord record;
};

std::vector<RecordedCall> CallsOf(const RecordingRenderDevice& device, RecordedCall::Op op)
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& call : device.GetCalls())
        if (call.op == op)
            out.push_back(call);
    return out;
}

TEST(UIRenderText, TheWriteAndDepthModesFollowTheMovieMasks)
{
    const struct {
        s32 masks;
        u32 blend;   // write mask << 16 | mode << 8 | constant alpha
        u32 depth;   // enable << 16 | compare << 8 | write disable
    } cases[] = {
        {0, 1u << 16 | 0u << 8 | 0u, 0u << 16 | 1u << 8 | 1u},   // colour only, no blend; no depth test
        {1, 1u << 16 | 2u << 8 | 0u, 1u << 16 | 5u << 8 | 1u},   // by destination alpha; greater or equal
        {3, 1u << 16 | 2u << 8 | 0u, 1u << 16 | 5u << 8 | 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.masks);
        UITestFont font;
        RecordingRenderDevice device;
        Field field(u"Hello there", 0xFFFFFF);
        UITextDrawState state;
        state.maskDepth = c.masks;
        UIRenderText(&field.record, &device, state);
        const auto blends = CallsOf(device, RecordedCall::kSetBlendMode);
        const auto depths = CallsOf(device, RecordedCall::kSetDepthState);
        ASSERT_EQ(blends.size(), 1u);
        ASSERT_EQ(depths.size(), 1u);
        EXPECT_EQ(blends[0].value, c.blend);
        EXPECT_EQ(depths[0].value, c.depth);
        EXPECT_EQ(font.prepares, 1u);
        ASSERT_EQ(font.draws.size(), 2u) << "a white text: its shadow, then itself";
    }
}

TEST(UIRenderText, TheColourIsTheFieldsUnderTheClampedMultipliers)
{
    UITestFont font;
    RecordingRenderDevice device;
    Field field(u"w", 0x00FF8000);
    // Alpha first: multipliers (0.5, 1, 0.5, 2), offsets all negative: clamped to 0..1 and the offsets unused.
    const f32 colour[8] = {0.5f, 1.0f, 0.5f, 2.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    const f32 view[6] = {1.0f, 0.0f, 0.0f, 1.0f, 30.0f, 40.0f};
    UITextDrawState state;
    state.colour = colour;
    state.view = view;
    UIRenderText(&field.record, &device, state);
    ASSERT_EQ(font.draws.size(), 1u) << "green at 0.25: no shadow";
    const UITestFontDraw& d = font.draws[0];
    EXPECT_FLOAT_EQ(d.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(d.colour[1], 128.0f / 255.0f * 0.5f);
    EXPECT_FLOAT_EQ(d.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(d.colour[3], 0.5f);
    EXPECT_FLOAT_EQ(d.tx, 30.0f) << "the movie's transform";
    EXPECT_FLOAT_EQ(d.ty, 40.0f);
    EXPECT_FLOAT_EQ(d.size, 12.0f);
}

TEST(UIRenderText, NothingIsDrawnWithoutTheFontOrALayout)
{
    UITestFont font;
    font.drawing = false;   // the pages not held
    RecordingRenderDevice device;
    Field field(u"w", 0xFFFFFF);
    UIRenderText(&field.record, &device, UITextDrawState{});
    EXPECT_TRUE(font.draws.empty());
    EXPECT_TRUE(device.GetCalls().empty());
    font.drawing = true;
    UITextRecord empty;
    UIRenderText(&empty, &device, UITextDrawState{});
    UIRenderText(nullptr, &device, UITextDrawState{});
    EXPECT_TRUE(font.draws.empty());
}

TEST(UIRenderText, TheBoundingBoxColourComesFromTheFirstCorner)
{
    const struct {
        f32 x, y;
        f32 rgb[3];
    } cases[] = {
        {0.0f, 0.0f, {1, 0, 0}},        {1 / 16.0f, 0.0f, {0, 1, 0}},   {0.0f, 2 / 16.0f, {0, 0, 1}},
        {0.125f, 0.0625f, {1, 1, 0}},   {0.25f, 0.0f, {0, 1, 1}},       {0.3125f, 0.0f, {1, 0, 1}},
        {0.375f, 0.0f, {0.75f, 0.75f, 0.75f}}, {0.4375f, 0.0f, {1, 1, 1}}, {0.5f, 0.0f, {1, 0, 0}},
        {-1 / 16.0f, 0.0f, {1, 1, 1}},  // a negative remainder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        f32 out[4];
        UIBoundingBoxColour(c.x, c.y, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(out[k], c.rgb[k]);
        EXPECT_FLOAT_EQ(out[3], 0.25f);
    }
}

TEST(UIRenderText, TheDebugOptionOutlinesTheBoxBeforeTheText)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        UITestFont font;
        RecordingRenderDevice device;
        Field field(u"w", 0x606060);   // dark: no shadow
        UITextDrawState state;
        state.boundingBoxes = on;
        UIRenderText(&field.record, &device, state);
        // Four sides, two triangles each, all before the text's modes are set.
        const auto strips = CallsOf(device, RecordedCall::kDrawVertexStrip);
        EXPECT_EQ(strips.size(), on ? 8u : 0u);
        if (on) {
            size_t lastStrip = 0, blend = 0;
            for (size_t i = 0; i < device.GetCalls().size(); ++i) {
                if (device.GetCalls()[i].op == RecordedCall::kDrawVertexStrip)
                    lastStrip = i;
                if (device.GetCalls()[i].op == RecordedCall::kSetBlendMode)
                    blend = i;
            }
            EXPECT_LT(lastStrip, blend);
        }
        EXPECT_EQ(font.draws.size(), 1u);
    }
}

// The same draw through the game's bitmap font: the glyphs go to the device as transformed rectangles in the
// screen's unit square, placed by the movie's transform and the stage over the screen.
class UIRenderTextFont : public fonttest::FontTest {};

TEST_F(UIRenderTextFont, GlyphsArePlacedByTheMoviesTransformOnTheScreen)
{
    fonttest::SizeSpec spec;
    spec.glyphs = {{'A', 8, 18, 1, 0}, {'B', 20, 26, 0, 0}};
    spec.pages = {{0x51, 128, 64}};
    Build(spec);
    UIFontText game(font);
    JotTextFont* previous = JotGetTextFont();
    JotSetTextFont(&game);
    {
        Field field(u"AB", 0x4080C0, 200.0f, 40.0f);
        const f32 view[6] = {1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 50.0f};
        UITextDrawState state;
        state.view = view;
        UIRenderText(&field.record, &device, state);
    }
    JotSetTextFont(previous);
    ASSERT_EQ(device.GetQuadBatches().size(), 1u) << "a dark text: no shadow; one page";
    const RecordedQuadBatch& batch = device.GetQuadBatches()[0];
    ASSERT_TRUE(batch.transformed);
    ASSERT_EQ(batch.transformedQuads.size(), 2u);
    EXPECT_NEAR(batch.colour[0], 0x40 / 255.0f, 1e-6f);
    EXPECT_NEAR(batch.colour[2], 0xC0 / 255.0f, 1e-6f);
    for (const ETransformedQuadRecord& r : batch.transformedQuads) {
        EXPECT_FLOAT_EQ(r.m00, 1.0f / 640.0f);
        EXPECT_FLOAT_EQ(r.m11, 1.0f / 448.0f);
        // Each glyph's centre on the stage: inside the field's box moved by (100, 50).
        const f32 x = r.m30 * 640.0f, y = r.m31 * 448.0f;
        EXPECT_GT(x, 100.0f);
        EXPECT_LT(x, 300.0f);
        EXPECT_GT(y, 50.0f);
        EXPECT_LT(y, 90.0f);
    }
    EXPECT_LT(batch.transformedQuads[0].m30, batch.transformedQuads[1].m30) << "left to right";
    EXPECT_EQ(ECamera::GetCurrentView(), nullptr) << "the text's camera is put back";
}

} // namespace uitextrender_test
