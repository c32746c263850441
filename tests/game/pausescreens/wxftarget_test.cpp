// The wants, fears and aspiration screen through the flow-test harness: the aspiration's number and texts,
// the frames and icons of the seven slots, the tabs with their icons and containers, the d-pad's toggle, the
// three help pages, the two ways out, and names compared exactly as they come.
#include "pause_fixture.h"

#include "../support/wantfear_builders.h"
#include "pausescreens/wxftarget.h"
#include "simulator/people/wantfear.h"
#include "simulator/world/wantsfears.h"

namespace wxftarget_test {

using namespace pausetest;

// The want ids are consecutive because SetUp walks from kPlain to kFear and gives each the icon
// 0x1000 + id. An id added outside that range would get no icon there.
constexpr u16 kPlain = 1;
constexpr u16 kPlatinum = 2;
constexpr u16 kGold = 3;
constexpr u16 kFear = 4;

std::vector<Element> Texts()
{
    return {Strings("PDAStrings", {{"header_wants", u"Wants"},
                                   {"header_fears", u"Fears"},
                                   {"wf_help_title", u"Wants and fears"},
                                   {"wf_help_summary_body", u"Page one"},
                                   {"wf_help_summary2_body", u"Page two"},
                                   {"wf_help_body", u"Page three"}}),
            Strings("NewUIStrings", {{"ok", u"OK"},
                                     {"close_help", u"Close"},
                                     {"cak_title_aspirations", u"Aspiration"},
                                     {"cak_asp_knowledge", u"Knowledge"},
                                     {"cak_asp_knowledge_desc", u"Learn"},
                                     {"cak_asp_creativity", u"Creativity"},
                                     {"cak_asp_creativity_desc", u"Make"}})};
}

class WantsFearsScreenTest : public PauseScreenTest {
protected:
    void SetUp() override
    {
        PauseScreenTest::SetUp();
        Start(Texts(), "WXF");
        book.Define(kPlain).definitions[0].points = 50;
        book.Define(kPlatinum, WantFear::kKindPlatinum);
        // Gold is not a kind of its own here: the want keeps the default kind, and flag 1 alone
        // earns it the gold frame.
        book.Define(kGold).flags = 1;
        book.Define(kFear, WantFear::kKindFear);
        for (u16 id = kPlain; id <= kFear; ++id)
            book.CategoryOf(id).icon = 0x1000u + id;
        // Comes after all definitions, flags and icons are in place, as Show later looks the wants
        // up in the global database.
        book.Rebuild();
    }
    // The base tears down first and the want definitions go last, so nothing the base takes down
    // is left without them.
    void TearDown() override
    {
        PauseScreenTest::TearDown();
        book.Drop();
    }
    void DropScreen() override { screen.reset(); }
    void Open(s32 player = 0)
    {
        screen = std::make_unique<WXFTarget>(player);
        flow.Frames(1);
        // Discards the calls made while opening, so that Commands() in a test reports only what
        // came after.
        flow.TakeCalls();
    }
    // The want in the slot, as the neighbour record shows it.
    static void Show(Neighbor& record, s32 slot, u16 want, s32 position)
    {
        WantFear& entry = record.GetWantsFears().GetEntry(position);
        const u8* found = gWantFearDatabase->FindWant(want);
        // A failed assertion leaves only this helper, not the test that called it; the slot would
        // then stay unset.
        ASSERT_NE(found, nullptr);
        entry.Init(want, 0, gWantFearDatabase->GetDefinition(found, 0), 0);
        record.GetWantsFears().ShowInSlot(slot, position);
    }
    // The "cmdProc" arguments since the last take, joined.
    std::string Commands()
    {
        std::string text;
        for (const uiflow::Call& call : flow.TakeCalls())
            if (call.function == "cmdProc")
                for (const std::string& arg : call.args)
                    text += arg;
        return text;
    }

    wftest::Book book;
    std::unique_ptr<WXFTarget> screen;
};

// The aspiration sits in person data field 20. A 7 is out of range and is read as 0, whose texts
// are the creativity ones; changing the field to 2 shows at once, without reopening the screen.
TEST_F(WantsFearsScreenTest, AnAspirationAboveFourReadsZeroWithTheCreativityTexts)
{
    Person& person = MakePerson(0x700);
    Select(0, person);
    person.SetPersonData(20, 7);
    Open();
    EXPECT_EQ(Read("WXF_Aspiration"), "0");
    EXPECT_EQ(Says("WXF_Aspiration_Label"), "Creativity");
    EXPECT_EQ(Says("WXF_Aspiration_Description"), "Make");
    EXPECT_EQ(Says("WXF_Aspiration_Text"), "Aspiration");
    person.SetPersonData(20, 2);
    EXPECT_EQ(Read("WXF_Aspiration"), "2");
    EXPECT_EQ(Says("WXF_Aspiration_Label"), "Knowledge");
    EXPECT_EQ(Says("WXF_Aspiration_Description"), "Learn");
}

// In the shape names the first digit is the slot within its group and the second picks the frame
// (0) or the icon (1). Slots 0 to 3 hold wants and 4 to 6 fears, so slot 4 appears as
// Fears_shdr00.
TEST_F(WantsFearsScreenTest, EachSlotShowsTheFrameOfItsKindAndItsIcon)
{
    Person& person = MakePerson(0x700);
    Select(0, person);
    Neighbor& record = *RecordOf(person);
    Show(record, 0, kPlain, 0);
    Show(record, 1, kPlatinum, 1);
    Show(record, 2, kGold, 2);
    Show(record, 4, kFear, 13);
    Open();
    EXPECT_EQ(Shader("WXF_shdr00"), WXFTarget::kFrameOrdinary);
    EXPECT_EQ(Shader("WXF_shdr01"), 0x1001u);
    EXPECT_EQ(Shader("WXF_shdr10"), WXFTarget::kFramePlatinum);
    EXPECT_EQ(Shader("WXF_shdr20"), WXFTarget::kFrameGold);
    EXPECT_EQ(Shader("WXF_shdr21"), 0x1003u);
    EXPECT_EQ(Shader("WXF_Fears_shdr00"), WXFTarget::kFrameFear);
    EXPECT_EQ(Shader("WXF_Fears_shdr01"), 0x1004u);
    EXPECT_EQ(Shader("WXF_sidepanel_backdrop"), WXFTarget::kBackdrop);
    EXPECT_FALSE(Says("WXF_Icon_Text_0").empty());
    // Fears_1 is slot 5, which nothing was shown in.
    EXPECT_EQ(Says("WXF_Icon_Text_Fears_1"), "") << "an empty slot";
    EXPECT_EQ(WXFTarget::FrameOf(2), 0u) << "a kind without a frame";
}

// No person is selected here. Slot shapes fall back to the blank texture and the aspiration to 0,
// while the tab icon, which depends on the tab alone, is still bound.
TEST_F(WantsFearsScreenTest, WithoutAPersonTheShapesStayBlankAndTheTextsEmpty)
{
    Open();
    EXPECT_EQ(Shader("WXF_shdr00"), pausescreens::kBlankTexture);
    EXPECT_EQ(Shader("WXF_Fears_shdr21"), pausescreens::kBlankTexture);
    EXPECT_EQ(Says("WXF_Icon_Text_2"), "");
    EXPECT_EQ(Read("WXF_Aspiration"), "0");
    EXPECT_EQ(Shader("WXF_TabIcon0"), 0xF453DEE4u);
}

TEST_F(WantsFearsScreenTest, MenuStatesBindTheirTabIconsAndSwapTheContainers)
{
    Open();
    Write("WXF_Set_Menu_State", "1");
    EXPECT_EQ(Shader("WXF_TabIcon0"), 0x4C30D93Cu);
    EXPECT_EQ(Shader("WXF_TabIcon1"), 0xCE1B8C37u);
    EXPECT_EQ(Shader("WXF_TabIcon2"), 0x1F25B0F1u);
    // Kept in a variable because Commands() empties the record; both containers are searched for
    // in the same text.
    const std::string shown = Commands();
    EXPECT_NE(shown.find("<id>0WXF_Wants_Container</id><vis>0</vis>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("<id>0WXF_Fears_Container</id><vis>1</vis>"), std::string::npos) << shown;
    Write("WXF_Set_Menu_State", "2");
    EXPECT_EQ(Shader("WXF_TabIcon0"), 0x4C30D93Cu);
    EXPECT_EQ(Shader("WXF_TabIcon1"), 0xC3D410E2u);
    EXPECT_EQ(Shader("WXF_TabIcon2"), 0xB4C6EFA1u);
    // This take covers only the step from fears to aspiration, since the earlier commands were
    // already removed.
    EXPECT_EQ(Commands().find("Reflow"), std::string::npos) << "no container changes for the aspiration view";
    EXPECT_EQ(screen->GetTab(), 2);
    EXPECT_EQ(screen->GetPreviousTab(), 1);
}

// Left moves from wants to fears and right moves back. From the aspiration view (2), left goes to
// 0 rather than to the neighbouring tab 1.
TEST_F(WantsFearsScreenTest, TheDpadTogglesWantsAndFears)
{
    Open();
    Write("WXF_DPAD_LEFT");
    EXPECT_EQ(screen->GetTab(), 1);
    Write("WXF_DPAD_RIGHT");
    EXPECT_EQ(screen->GetTab(), 0);
    EXPECT_EQ(Shader("WXF_TabIcon0"), 0xF453DEE4u);
    Write("WXF_Set_Menu_State", "2");
    Write("WXF_DPAD_LEFT");
    EXPECT_EQ(screen->GetTab(), 0) << "from the aspiration view to the wants";
}

TEST_F(WantsFearsScreenTest, TheFourthWantTextShowsOnlyOnTheWantsTab)
{
    Open();
    // The text itself does not matter here: asking for it is what sends the visibility command for
    // the fourth want text.
    Says("WXF_Icon_Text_3");
    EXPECT_NE(Commands().find("<id>0WXF_Icon_Text_3</id><vis>1</vis>"), std::string::npos);
    Write("WXF_Set_Menu_State", "1");
    // Clears the commands sent by the tab change, so the match below must come from reading the
    // fear text.
    Commands();
    Says("WXF_Icon_Text_Fears_0");
    EXPECT_NE(Commands().find("<id>0WXF_Icon_Text_3</id><vis>0</vis>"), std::string::npos);
}

// Two rounds show that finishing the third page puts the help back to page 0. The dialog list is
// reset each time, so the indices 0 to 2 mean the same pages in both rounds.
TEST_F(WantsFearsScreenTest, TheHelpWalksThreePagesAndStartsAgain)
{
    Open();
    for (s32 round = 0; round < 2; ++round) {
        dialogs.Reset();
        Write("WXF_ShowHelp");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(Narrow(dialogs.shown[0].bodyText), "Page one");
        EXPECT_EQ(Narrow(dialogs.shown[0].selectionText[0]), "OK");
        EXPECT_EQ(Read("WXF_CancelEnabled"), "0");
        dialogs.Answer(0);
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(Narrow(dialogs.shown[1].bodyText), "Page two");
        dialogs.Answer(3);   // a time-out leads on too
        ASSERT_EQ(dialogs.shown.size(), 3u);
        EXPECT_EQ(Narrow(dialogs.shown[2].bodyText), "Page three");
        EXPECT_EQ(Narrow(dialogs.shown[2].selectionText[0]), "Close");
        EXPECT_EQ(Narrow(dialogs.shown[2].titleText), "Wants and fears");
        dialogs.Answer(0);
        EXPECT_EQ(dialogs.shown.size(), 3u);
        EXPECT_EQ(screen->GetHelpPage(), 0u);
        EXPECT_EQ(Read("WXF_CancelEnabled"), "1");
    }
}

// The two exits differ while a help page is up: Close_Screen is refused, CANCEL_BUTTON still leads
// to the pause menu. The refused one is written first, so the single request at the end belongs to
// the cancel.
TEST_F(WantsFearsScreenTest, CancelLeavesWithAHelpPageOpenButCloseScreenDoesNot)
{
    Open();
    flow.TakeFlowRequests();
    Write("WXF_ShowHelp");
    Write("WXF_Close_Screen");
    EXPECT_TRUE(Flows().empty());
    Write("WXF_CANCEL_BUTTON");
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

// The counterpart to the test before: with no help page open, Close_Screen does leave.
TEST_F(WantsFearsScreenTest, CloseScreenLeavesWithoutHelp)
{
    Open();
    flow.TakeFlowRequests();
    Write("WXF_Close_Screen");
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

// This screen does not take off the player digit, unlike the relationships panel. A prefixed read
// gives an empty text and a prefixed write leaves the tab at 0. The calls go straight to the
// screen, and each answer is freed by the test.
TEST_F(WantsFearsScreenTest, NamesAreComparedAsTheyCome)
{
    screen = std::make_unique<WXFTarget>(0);
    char* answer = screen->GetVariable("0WXF_exists");
    EXPECT_STREQ(answer, "");
    JotViewer::Free(answer);
    screen->SetVariable("0WXF_Set_Menu_State", "1");
    EXPECT_EQ(screen->GetTab(), 0);
    answer = screen->GetVariable("WXF_exists");
    EXPECT_STREQ(answer, "loaded");
    JotViewer::Free(answer);
}

} // namespace wxftarget_test
