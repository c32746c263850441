// The panels' tests: a bitmap font built in code whose glyphs ('a' to 'h' and the blank) all have one width,
// and a render device that also records the background rectangles, in the order of the recorded calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../../engine/font/font_test_support.h"
#include "ui/framework/panels/uidialogelements.h"

namespace panelstest {

struct DrawnRect {
    size_t callsBefore;   // recorded calls made before it
    f32    corner0[2], corner1[2], colour[4];
};

class PanelDevice : public RecordingRenderDevice {
public:
    void DrawRect(const f32* c0, const f32* c1, const f32*, const f32*, const f32* colour, f32) override
    {
        rects.push_back({GetCalls().size(), {c0[0], c0[1]}, {c1[0], c1[1]}, {colour[0], colour[1], colour[2], colour[3]}});
    }
    // The glyph counts of the text batches drawn, in order.
    std::vector<size_t> BatchSizes() const
    {
        std::vector<size_t> sizes;
        for (const RecordedQuadBatch& b : GetQuadBatches())
            sizes.push_back(b.transformed ? b.transformedQuads.size() : b.quads.size());
        return sizes;
    }
    // The glyphs drawn a row (the glyphs of one height on the screen), rows in the order drawn; the font
    // sends long lines in several batches.
    std::vector<size_t> GlyphRows() const
    {
        std::vector<f32>    ys;
        std::vector<size_t> counts;
        for (const RecordedQuadBatch& b : GetQuadBatches())
            for (const EQuadRecord& q : b.quads) {
                if (ys.empty() || ys.back() != q.y0) {
                    ys.push_back(q.y0);
                    counts.push_back(0);
                }
                ++counts.back();
            }
        return counts;
    }
    u32 CountCalls(RecordedCall::Op op, u32 value) const
    {
        u32 n = 0;
        for (const RecordedCall& c : GetCalls())
            n += (c.op == op && c.value == value) ? 1u : 0u;
        return n;
    }
    std::vector<DrawnRect> rects;
};

class PanelsTest : public fonttest::FontTest {
public:
    static constexpr f32 kPixels = 16.0f;

protected:

    void SetUp() override
    {
        FontTest::SetUp();
        fonttest::SizeSpec spec;
        spec.pixelSize = s32(kPixels);
        const char16_t codes[] = u"abcdefgh ";
        for (u32 i = 0; codes[i]; ++i)
            spec.glyphs.push_back({u32(codes[i]), 8 * i, 8 * i + 6, 0, 0});
        spec.pages = {{0x51, 128, 64}};
        Build(spec);
        UISetDialogFont(font);
    }
    void TearDown() override
    {
        UISetDialogFont(nullptr);
        FontTest::TearDown();
    }

    // The font's measure of a text at the test size, in screen fractions.
    EVector2 Measure(const std::u16string& text)
    {
        font->SetSize(1, kPixels, 1.0f);
        return font->MeasureText16(reinterpret_cast<const u16*>(text.c_str()), true, nullptr);
    }
    f32 LineHeight() { return Measure(u"").y; }

    // A block at the top left of the screen, left-aligned, with the test font and size.
    void PrepareBlock(UITextBlock& block, const char16_t* text)
    {
        block.Init();
        block.font = font;
        block.textHeight = kPixels;
        block.flags = UITextBlock::kLeftAligned;
        block.text = text;
        block.MarkDirty();
    }
};

} // namespace panelstest
