// Plain screen targets: a widget's size read runs its layout first, the stored values, the dialog
// widget's dirty mark, and the groups unregistered when the target goes.
#include <gtest/gtest.h>

#include "memcard/screentarget.h"

namespace screentarget_test {

class CountingWidget : public UIWidget {
public:
    void Layout() override
    {
        ++layouts;
        heightAtLayout = mHeight;
        mHeight = 2.0f * mWidth;                 // this widget is twice as tall as wide
        UIWidget::Layout();
    }
    int layouts = 0;
    f32 heightAtLayout = -1.0f;
};

TEST(ScreenTarget, SettingTheWidthThenReadingTheHeightRunsTheLayoutOnceFirst)
{
    CountingWidget widget;
    widget.flags = UIWidget::kLayoutDone;
    widget.SetWidth(10.0f);
    EXPECT_EQ(widget.flags & UIWidget::kLayoutDone, 0u) << "a new size needs a layout";
    EXPECT_EQ(widget.layouts, 0);
    EXPECT_EQ(widget.GetHeight(), 20.0f) << "the height after the layout";
    EXPECT_EQ(widget.layouts, 1);
    EXPECT_NE(widget.flags & UIWidget::kLayoutDone, 0u);
}

TEST(ScreenTarget, PositionsAreStoredAndSizesClearTheLayoutBit)
{
    UIWidget widget;
    widget.SetPosition(1.0f, 2.0f);
    widget.SetX(3.0f);
    f32 x = 0, y = 0;
    widget.GetPosition(&x, &y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 2.0f);
    widget.SetSize(4.0f, 5.0f);
    EXPECT_EQ(widget.flags & UIWidget::kLayoutDone, 0u);
    f32 w = 0, h = 0;
    widget.GetSize(&w, &h);
    EXPECT_EQ(w, 4.0f);
    EXPECT_EQ(h, 5.0f);
    widget.MarkForLayout();
    EXPECT_EQ(widget.needsLayout, 1u);

    DialogWidget dialog;
    dialog.dialogFlags = 1;
    dialog.MarkDirty();
    EXPECT_EQ(dialog.dialogFlags, 0x10000001u);
}

TEST(ScreenTarget, TheBaseTargetIgnoresVariablesAndHasNoTexts)
{
    UITarget target("");
    target.SetVariable("x", "3");
    EXPECT_EQ(target.GetVariable("x"), nullptr);
    EXPECT_EQ(target.GetLocalizable("x"), nullptr);
    EXPECT_EQ(target.registered, 1u);
}

TEST(ScreenTarget, DeactivatingATargetUnregistersItsGroups)
{
    auto target = std::make_unique<PlainScreenTarget>("");
    UIWidgetGroup* group = target->AddGroup(std::make_unique<UIWidgetGroup>());
    EXPECT_FALSE(group->registered);
    target->Activate();
    EXPECT_TRUE(group->registered);
    target->Deactivate();
    EXPECT_FALSE(group->registered);
    EXPECT_EQ(target->AddGroup(nullptr), nullptr);
    EXPECT_EQ(target->GetGroupCount(), 1u);
}

} // namespace screentarget_test
