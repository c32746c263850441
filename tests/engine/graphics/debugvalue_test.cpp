// The debug value overlay: the controller moves the selection (wrapping) and steps the selected item, and
// drawing shows each item's name and value text, cut to the item text size, the selected one highlighted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_reset.h"
#include "graphics/e_debugitemlist.h"
#include "graphics/e_debugvalue.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "input/e_controller.h"
#include "text/e_format.h"

namespace debugvalue_test {

// The renderer outlives the cases: a font one case loaded into it is not the next case's.
void ForgetFont()
{
    // The renderer pointer is tested first because a case may end with no renderer, and then there
    // is no font to forget.
    if (gRenderer)
        gRenderer->ForgetSystemFont();
}
// Nothing reads this value. It exists so that its initialiser runs before the first case and hands
// over ForgetFont.
const bool kFontReset = casereset::AfterEachCase(&ForgetFont);

class CountingItem : public EDebugValueItem {
public:
    explicit CountingItem(std::string name) : mName(std::move(name)) {}
    void GetName(char* buffer, u32 size) const override { ESnprintf(buffer, size, "%s", mName.c_str()); }
    void GetValueText(char* buffer, u32 size) const override { ESnprintf(buffer, size, "%d", mValue); }
    // The direction is a flag, not a sign: 0 steps down and any other value, -1 included, steps
    // up.
    void Step(s32 direction) override { mValue += direction ? 1 : -1; }
    // The amount is scaled by ten so that an adjustment cannot be mistaken for a plain step: 1.0
    // moves the value by 10, Step by 1.
    void StepBy(s32 direction, f32 amount) override { mValue += s32(direction ? amount * 10 : -amount * 10); }

    std::string mName;
    s32         mValue = 0;
};

struct DrawnText {
    std::string text;
    f32         x, y;
    f32         red;
};
// Kept at namespace scope because the draw hook captures nothing and still has to append here.
// SetUp empties it for each case.
std::vector<DrawnText> gDrawn;
int                    gFont;   // the system font the hooks stand for

class DebugValueTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // The order fixes the indices the cases use: a is 0, b is 1, c is 2.
        for (CountingItem* item : {&a, &b, &c})
            gDebugItemList.PushBack(item);
        // The selection is static and would otherwise carry over from the case before.
        EDebugValueOverlay::Select(0);
        gDrawn.clear();
    }
    void TearDown() override
    {
        // The list was given the addresses of fixture members, so they have to leave it before the
        // fixture is destroyed.
        for (CountingItem* item : {&a, &b, &c})
            gDebugItemList.Remove(item);
        ERenderer::sFontHooks = {};
    }

    // One frame with these buttons pressed.
    void Press(u32 mask)
    {
        // The old mask goes first, then the new one is injected and the controller updated, so
        // that the overlay sees these buttons as this frame's presses.
        controller.ClearButtons();
        controller.InjectPress(mask);
        controller.Update();
        EDebugValueOverlay::Update(&controller);
    }

    CountingItem a{"alpha"}, b{"beta"}, c{"gamma"};
    EController  controller;
};

TEST_F(DebugValueTest, PadUpAndDownMoveTheSelectionAndWrap)
{
    Press(kButtonPadUp);
    EXPECT_EQ(EDebugValueOverlay::GetSelected(), &c) << "up from the first wraps to the last";
    Press(kButtonPadDown);
    EXPECT_EQ(EDebugValueOverlay::GetSelected(), &a) << "down from the last wraps to the first";
    Press(kButtonPadDown);
    EXPECT_EQ(EDebugValueOverlay::GetSelected(), &b);
}

TEST_F(DebugValueTest, TheSelectedItemIsSteppedAndAdjusted)
{
    EDebugValueOverlay::Select(1);
    // Two steps up and one down leave 0 + 1 + 1 - 1 = 1.
    Press(kButtonPadRight);
    Press(kButtonPadRight);
    Press(kButtonPadLeft);
    EXPECT_EQ(b.mValue, 1);
    Press(kButtonR);
    EXPECT_EQ(b.mValue, 11) << "adjusted by 1.0";
    Press(kButtonL);
    EXPECT_EQ(b.mValue, 1);
    EXPECT_EQ(a.mValue, 0);
    EXPECT_EQ(c.mValue, 0);
    EDebugValueOverlay::Update(nullptr);   // no controller: nothing
}

TEST_F(DebugValueTest, DrawingShowsNameAndValueColumnsAndCutsLongTexts)
{
    // A fixed 0.01 a character makes widths countable: "alpha: " has 7 characters and measures
    // 0.07.
    ERenderer::sFontHooks.measure = [](void*, const char* text) { return f32(std::string(text).size()) * 0.01f; };
    ERenderer::sFontHooks.lineHeight = [](void*) { return 0.1f; };
    ERenderer::sFontHooks.draw = [](void*, ERenderDevice*, const char* text, f32 x, f32 y, const f32* rgb) {
        gDrawn.push_back({text, x, y, rgb[0]});
    };
    ERenderer::sFontHooks.load = [] { return static_cast<void*>(&gFont); };
    gRenderer->LoadSystemFont();
    ASSERT_EQ(gRenderer->GetSystemFont(), &gFont);

    b.mName = std::string(300, 'n');   // longer than an item text may be
    EDebugValueOverlay::Select(1);
    // The name of b has just changed, so the column width has to be taken anew before drawing.
    EDebugValueOverlay::RequestMeasure();
    ERenderDevice device;
    EDebugValueOverlay::Draw(&device);
    // Three items give two texts each: names land at even indices, values at odd ones, so index 4
    // is the name of c.
    ASSERT_EQ(gDrawn.size(), 6u);
    EXPECT_EQ(gDrawn[0].text, "alpha:");
    EXPECT_EQ(gDrawn[1].text, "0");
    EXPECT_EQ(gDrawn[2].text, std::string(EDebugValueItem::kTextSize - 1, 'n') + ":")
        << "the name is cut to the item text size";
    // The name column: the widest "name: " (127 characters and ": ").
    EXPECT_FLOAT_EQ(EDebugValueOverlay::GetNameWidth(), f32(EDebugValueItem::kTextSize + 1) * 0.01f);
    EXPECT_FLOAT_EQ(gDrawn[1].x, EDebugValueOverlay::kLeft + EDebugValueOverlay::GetNameWidth());
    // The third item lies two lines down, each 1.1 line heights apart: 2 * 0.1 * 1.1 = 0.22 below
    // the top.
    EXPECT_FLOAT_EQ(gDrawn[4].y, 2 * 0.1f * 1.1f + EDebugValueOverlay::sTop);
    EXPECT_FLOAT_EQ(gDrawn[2].red, EDebugValueOverlay::sNameColour[0]) << "the selected item is highlighted";
    EXPECT_FLOAT_EQ(gDrawn[3].red, EDebugValueOverlay::sValueColour[0]);
    EXPECT_FLOAT_EQ(gDrawn[0].red, 1.0f) << "the others are white";
}

} // namespace debugvalue_test
