// The dialog record: its defaults, its operations through the installed dialog screen (and none without
// one), the close that empties the body and the options but keeps the title, the delegates bound to the
// record's own virtual slots, and the references it gives back when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "ui/base/uidialogdata.h"
#include "../../support/recording_dialog_screen.h"

namespace {

// Checks UIDialogData on its own and against a RecordingDialogScreen, which installs itself when
// constructed and withdraws when destroyed. Scope therefore decides whether an operation has a
// receiver: a record used outside the screen's lifetime reaches nothing. Question turns the three
// virtual slots into a list and two counters, and Counted turns destruction into a count. The test
// that assigns texts runs on the main-heap fixture, and this helper converts its texts to standard
// strings for comparison.
std::u16string Text(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

// An owner that derives from the record and overrides its slots.
class Question : public UIDialogData {
public:
    // Keeps the values in order, so a repeated or wrong call shows in the list as well as a lost
    // one.
    void OnSelection(s32 selection) override { selections.push_back(selection); }
    void OnShown() override { ++shown; }
    void OnClosed() override { ++closed; }
    std::vector<s32> selections;
    int shown = 0;
    int closed = 0;
};

class Counted : public EResource {
public:
    // Dereferences `gone` without a check, so the pointer must be set before the object is
    // released.
    ~Counted() override { ++*gone; }
    int* gone = nullptr;
};

// Texts live on the main heap.
class UIDialogDataTest : public heaptest::WithMainHeap {};

TEST(UIDialogData, ANewRecordHoldsTheScreensDefaults)
{
    const UIDialogData d;
    const struct {
        const char* field;
        // Signed and wide, so fields of different types fit one table and the -1 of `autoCloseMs`
        // keeps its sign.
        s64         value;
        s64         expected;
    } cases[] = {
        {"number_of_selections", d.number_of_selections, 0}, {"preselection", d.preselection, 0},
        {"mode", d.mode, 0}, {"continueType", d.continueType, 0}, {"firstFlag", d.firstFlag, 0},
        {"autoCloseEnabled", d.autoCloseEnabled, 1}, {"autoCloseMs", d.autoCloseMs, -1},
        {"cancelAllowed", d.cancelAllowed, 0}, {"closedCallbackEnabled", d.closedCallbackEnabled, 0},
        {"selectButtonMode", d.selectButtonMode, 0}, {"iconId", d.iconId, 0}, {"iconHeight", d.iconHeight, 0},
        {"iconWidth", d.iconWidth, 0}, {"answeringPlayers", d.answeringPlayers, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_TRUE(d.bodyText.IsEmpty() && d.titleText.IsEmpty() && d.selectionText[2].IsEmpty());
    EXPECT_EQ(d.icon, nullptr);
    EXPECT_EQ(d.secondResource, nullptr);
    // With the three joined by "or", a single bound delegate is enough to fail the check.
    EXPECT_FALSE(d.selectionCallback.IsBound() || d.shownCallback.IsBound() || d.DialogClosedCallback.IsBound());
}

TEST(UIDialogData, OperationsReachTheInstalledScreenAndAreDroppedWithoutOne)
{
    Question q;
    q.ShowDialog();   // no screen: nothing happens
    q.ChangeContinueType(0);
    {
        RecordingDialogScreen screen;
        EXPECT_EQ(UIDialogScreen::Get(), &screen);
        q.ShowDialog();
        EXPECT_EQ(screen.showing, &q);
        q.ChangeContinueType(2);
        // Exactly one entry: the 0 sent before the screen existed was dropped, not kept for later
        // delivery.
        EXPECT_EQ(screen.continueTypes, std::vector<s32>{2});
        q.CloseDialog();
        EXPECT_EQ(screen.hides, 1u);
    }
    EXPECT_EQ(UIDialogScreen::Get(), nullptr) << "the screen withdrew itself";
}

TEST_F(UIDialogDataTest, CloseEmptiesTheBodyAndTheOptionsButKeepsTheTitle)
{
    // Declared before the record, so it is destroyed after it and is still installed when the
    // record goes.
    RecordingDialogScreen screen;
    UIDialogData d;
    d.titleText = u"Title";
    d.bodyText = u"Body";
    for (RefWString& text : d.selectionText)
        text = u"Option";
    d.CloseDialog();
    EXPECT_EQ(Text(d.titleText), u"Title");
    EXPECT_EQ(Text(d.bodyText), u"");
    for (const RefWString& text : d.selectionText)
        EXPECT_EQ(Text(text), u"");
}

TEST(UIDialogData, DelegatesBoundToTheBaseSlotsReachTheOwnersOverrides)
{
    Question q;
    // The pointer names the base's slot, but the object is a Question, so the call lands in its
    // override.
    q.selectionCallback.Bind(&q, &UIDialogData::OnSelection);
    q.shownCallback.Bind(&q, &UIDialogData::OnShown);
    q.DialogClosedCallback.Bind(&q, &UIDialogData::OnClosed);
    q.selectionCallback.Call<void, s32>(2);
    q.shownCallback.Call<void>();
    q.DialogClosedCallback.Call<void>();
    EXPECT_EQ(q.selections, std::vector<s32>{2});
    EXPECT_EQ(q.shown, 1);
    EXPECT_EQ(q.closed, 1);
}

TEST(UIDialogData, TheRecordGivesBackItsIconAndItsSecondResource)
{
    int gone = 0;
    Counted* icon = new Counted;
    Counted* second = new Counted;
    // Both objects share one counter, so the expected 2 means that each was destroyed exactly
    // once.
    icon->gone = second->gone = &gone;
    {
        UIDialogData d;
        d.icon = icon;
        d.secondResource = second;
    }
    EXPECT_EQ(gone, 2);
}

TEST(UIDialogData, ARecordThatGoesHasTheScreenForgetIt)
{
    RecordingDialogScreen screen;
    // Kept outside the block because the record is gone when it is checked; it is only compared,
    // not dereferenced.
    const UIDialogData* address = nullptr;
    {
        Question q;
        address = &q;
        q.ShowDialog();
        EXPECT_EQ(screen.showing, &q);
    }
    EXPECT_EQ(screen.forgotten, std::vector<const UIDialogData*>{address});
    EXPECT_EQ(screen.showing, nullptr);
}

} // namespace
