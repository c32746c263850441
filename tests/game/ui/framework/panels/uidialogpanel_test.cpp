// Panels and their target: the depth test switched off and the two passes over all panels, the
// background's alpha and its translucent state, hidden panels, panels and elements held once and found by
// kind and index, and the release of backgrounds and elements.
#include <gtest/gtest.h>

#include <vector>

#include "panels_fixture.h"
#include "ui/framework/panels/uidialogpanel.h"
#include "ui/framework/panels/uidialogtargetbase.h"

namespace panelstest {

using Sizes = std::vector<size_t>;

constexpr u32 kPicture = 0x7710;
constexpr u32 kTranslucent = 64;

// A label of the test size at the panel's top left.
UILabelElement* Label(const char16_t* text, bool firstPass = false)
{
    // Made with new because the panel it is added to takes it over: ReleasePanels releases and
    // deletes the elements. A text element already starts visible, so that flag is not set here.
    auto* label = new UILabelElement();
    label->SetTextHeight(PanelsTest::kPixels);
    label->SetText(text);
    label->SetPosition(UIPair{0.2f, 0.2f});
    if (firstPass)
        label->flags |= UIDialogElement::kFirstPass;
    return label;
}

// The visible flag is set because a panel without it draws neither its background nor its
// elements.
UIDialogPanel* Panel()
{
    auto* panel = new UIDialogPanel(0, 2);
    panel->flags |= UIDialogPanel::kVisible;
    return panel;
}

// Counts its releases and deletions.
class CountedLabel : public UILabelElement {
public:
    explicit CountedLabel(u32* ends) : mEnds(ends) {}
    // Deletions count in tens and releases in units, so a single total tells them apart: a label
    // released once and then deleted adds 11.
    ~CountedLabel() override { *mEnds += 10; }
    void Release() override { *mEnds += 1; }

private:
    u32* mEnds;
};

// The labels have one to four glyphs, so each batch size tells which label was drawn. The expected
// order is the first-pass labels of a and b, then their content; drawing panel by panel would give
// 1, 3, 2, 4. Panel a gets its content label first, so the order of adding does not decide.
TEST_F(PanelsTest, DrawPanelsSwitchesDepthOffThenDrawsEveryFirstPassElementBeforeAnyContent)
{
    UIDialogTargetBase target;
    UIDialogPanel* a = Panel();
    a->AddElement(Label(u"aaa"));
    a->AddElement(Label(u"a", true));
    UIDialogPanel* b = Panel();
    b->AddElement(Label(u"aa", true));
    b->AddElement(Label(u"aaaa"));
    target.AddPanel(a);
    target.AddPanel(b);
    PanelDevice device;
    target.DrawPanels(&device);
    ASSERT_FALSE(device.GetCalls().empty());
    EXPECT_EQ(device.GetCalls()[0].op, RecordedCall::kSetDepthState);
    // The value packs three fields, 0 from bit 16, 2 from bit 8 and 0 at the bottom, which makes
    // 0x200.
    EXPECT_EQ(device.GetCalls()[0].value, 0u << 16 | 2u << 8 | 0u);
    EXPECT_EQ(device.BatchSizes(), (Sizes{1, 2, 3, 4}));
}

TEST_F(PanelsTest, TheBackgroundTakesThePanelsOpacityAndATranslucentOneDrawsUnderState64)
{
    AddShader(kPicture);
    // The rectangle's alpha is opacity times background opacity, 0.25 * 0.5 = 0.125 in the first
    // row, while the label takes the panel's opacity alone. A product of 1 needs no translucent
    // state; a background opacity of 0 drops just the rectangle, and an opacity of 0 drops the
    // label too.
    const struct {
        f32  opacity, backgroundOpacity;
        f32  rectAlpha;     // -1: no rectangle
        f32  labelAlpha;    // -1: no label
        bool translucent;
    } cases[] = {
        {0.25f, 0.5f, 0.125f, 0.25f, true},
        {1.0f, 1.0f, 1.0f, 1.0f, false},
        {1.0f, 0.0f, -1.0f, 1.0f, false},
        {0.0f, 1.0f, -1.0f, -1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        UIDialogTargetBase target;
        UIDialogPanel* panel = Panel();
        panel->SetBackground(kPicture);
        ASSERT_NE(panel->GetBackground(), nullptr);
        // Two edges are moved and the other two keep the new panel's values, so the rectangle runs
        // from (0.1, 0) to (1, 0.9).
        panel->left = 0.1f;
        panel->bottom = 0.9f;
        panel->opacity = c.opacity;
        panel->backgroundOpacity = c.backgroundOpacity;
        panel->AddElement(Label(u"ab"));
        target.AddPanel(panel);
        PanelDevice device;
        target.DrawPanels(&device);

        if (c.rectAlpha < 0.0f) {
            EXPECT_TRUE(device.rects.empty());
        } else {
            ASSERT_EQ(device.rects.size(), 1u);
            const DrawnRect& r = device.rects[0];
            EXPECT_FLOAT_EQ(r.colour[3], c.rectAlpha);
            EXPECT_FLOAT_EQ(r.colour[0], 1.0f);
            EXPECT_FLOAT_EQ(r.corner0[0], 0.1f);
            EXPECT_FLOAT_EQ(r.corner0[1], 0.0f);
            EXPECT_FLOAT_EQ(r.corner1[0], 1.0f);
            EXPECT_FLOAT_EQ(r.corner1[1], 0.9f);
        }
        EXPECT_EQ(device.CountCalls(RecordedCall::kEnableStates, kTranslucent), c.translucent ? 1u : 0u);
        EXPECT_EQ(device.CountCalls(RecordedCall::kDisableStates, kTranslucent), c.translucent ? 1u : 0u);
        if (c.translucent) {
            // Enable, the rectangle, then disable.
            const auto& calls = device.GetCalls();
            // DrawRect adds no call of its own to the record, so this count is also the index of
            // the first call after the rectangle: with 3 calls before it, calls[2] is the last one
            // before and calls[3] the next.
            const size_t at = device.rects[0].callsBefore;
            ASSERT_GE(at, 1u);
            ASSERT_LT(at, calls.size());
            EXPECT_EQ(calls[at - 1].op, RecordedCall::kEnableStates);
            EXPECT_EQ(calls[at].op, RecordedCall::kDisableStates);
        }
        const auto& batches = device.GetQuadBatches();
        if (c.labelAlpha < 0.0f) {
            EXPECT_TRUE(batches.empty());
            EXPECT_EQ(device.CountCalls(RecordedCall::kSetPassState, 0), 0u) << "not updated: nothing applied";
        } else {
            ASSERT_EQ(batches.size(), 1u);
            EXPECT_FLOAT_EQ(batches[0].colour[3], c.labelAlpha);
        }
    }
}

TEST_F(PanelsTest, APanelWithoutBackgroundDrawsOnlyItsElements)
{
    UIDialogTargetBase target;
    UIDialogPanel* panel = Panel();
    panel->AddElement(Label(u"abc"));
    target.AddPanel(panel);
    PanelDevice device;
    target.DrawPanels(&device);
    EXPECT_TRUE(device.rects.empty());
    EXPECT_EQ(device.BatchSizes(), (Sizes{3}));
}

TEST_F(PanelsTest, AnInvisiblePanelDrawsNeitherBackgroundNorElements)
{
    AddShader(kPicture);
    UIDialogTargetBase target;
    UIDialogPanel* panel = Panel();
    panel->SetBackground(kPicture);
    panel->AddElement(Label(u"abc"));
    // Cleared with the background and the label in place, so the flag alone accounts for the empty
    // drawing.
    panel->flags &= ~UIDialogPanel::kVisible;
    target.AddPanel(panel);
    PanelDevice device;
    target.DrawPanels(&device);
    EXPECT_TRUE(device.rects.empty());
    EXPECT_TRUE(device.BatchSizes().empty());
}

TEST_F(PanelsTest, APanelIsHeldOnceAndElementsAreFoundByKindAndIndex)
{
    UIDialogTargetBase target;
    UIDialogPanel* panel = Panel();
    target.AddPanel(panel);
    target.AddPanel(panel);
    EXPECT_EQ(target.GetPanelCount(), 1u);
    EXPECT_EQ(target.FindPanel(panel), panel);

    UILabelElement* first = Label(u"a");
    UILabelElement* second = Label(u"b");
    panel->AddElement(first);
    panel->AddElement(second);
    // The index counts within one kind, in the order of adding. Labels are kind 0; index 2 is past
    // the last of them and kind 1 has no element, so both give null.
    EXPECT_EQ(panel->GetElement(0, 0), first);
    EXPECT_EQ(panel->GetElement(0, 1), second);
    EXPECT_EQ(panel->GetElement(0, 2), nullptr);
    EXPECT_EQ(panel->GetElement(1, 0), nullptr);

    // The setters reach the element by kind and index, and do nothing without one.
    panel->SetText(0, 1, u"bbb");
    panel->SetColourScheme(0, 1, 6);
    panel->SetX(0, 1, 0.75f);
    EXPECT_EQ(std::u16string(second->block.text), u"bbb");
    EXPECT_EQ(second->colourScheme, 6u);
    EXPECT_FLOAT_EQ(second->GetTextX(), 0.75f);
    // These calls find no element, and must not fall back to another one: the first label's text
    // has to stay as it was.
    panel->SetText(0, 2, u"x");
    panel->SetWidth(0, 2, 1.0f);
    panel->SetColourScheme(3, 0, 1);
    EXPECT_EQ(std::u16string(first->block.text), u"a");
}

TEST_F(PanelsTest, ReleasePanelsReleasesEachBackgroundAndEndsEveryElement)
{
    ERShader* picture = AddShader(kPicture);
    const u16 held = picture->GetRefCount();
    u32 ends = 0;
    UIDialogTargetBase target;
    for (int i = 0; i < 2; ++i) {
        UIDialogPanel* panel = Panel();
        panel->SetBackground(kPicture);
        panel->AddElement(new CountedLabel(&ends));
        target.AddPanel(panel);
    }
    // Each panel holds its own reference to the shared picture, so ReleasePanels has to give back
    // two.
    EXPECT_EQ(picture->GetRefCount(), held + 2);
    target.ReleasePanels();
    EXPECT_EQ(target.GetPanelCount(), 0u);
    EXPECT_EQ(picture->GetRefCount(), held);
    // Two releases add 2 and two deletions add 20; if one label were released but not deleted, the
    // total would be 12.
    EXPECT_EQ(ends, 22u) << "each element released once, then deleted";
}

} // namespace panelstest
