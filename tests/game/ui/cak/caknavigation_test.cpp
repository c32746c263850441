// The create-a-character navigation: focus numbers and camera views, "CAK_nav" options with the option
// history, "CAK_subnav", the screen-10 finish by mode, prompts and notices with their answers, the
// personality budget, adding a household member, the option labels, and the input bounds.
#include <gtest/gtest.h>

#include "cak_fixture.h"
#include "recorded_movie_calls.h"
#include "ui/cak/caksubscreens.h"

namespace caktest {

// Sends the create-a-character target the values its movie would send and checks what follows:
// current screen, option history, camera focus events, dialogs, flow changes and the edited
// person. A test usually opens a screen with On, which discards the events of opening it, then
// sends one value with Nav and reads the result. Prompts stop the path until the test answers them
// through `dialogs`, by the index of the choice. Tests that run several modes, answers or trait
// sets close the screen, settle and drop `screen` at the end of each pass, before the next pass
// makes its target.
class CakNavTest : public CakTest {
protected:
    // The screen in `mode` showing `id`, events taken.
    CAKTarget& On(s32 mode, s32 id, s32 player = 0)
    {
        CAKTarget& cak = Make(mode, player);
        Open(id);
        // Takes the events of opening the screen off the list, so a later TakeEvents returns just
        // what the test itself caused.
        TakeEvents();
        return cak;
    }
    // Sends one CAK_nav value and settles, so callers can read the screen reached straight away.
    // CAK_subnav is set directly in these tests, without settling, and its events are read at
    // once.
    void Nav(const char* value)
    {
        screen->SetVariable("CAK_nav", value);
        Settle();
    }
};

TEST_F(CakNavTest, FocusNumbersAndTheirCameraViews)
{
    struct Case {
        s32 screen, option, focus, view;
    };
    // The first row reads: option 1 of screen 11 has focus 51, and focus 51 is seen from view 7.
    // Several focuses may share a view, as 14, 1 and 0 share 21, so a view does not tell which
    // focus it came from.
    const Case cases[] = {{11, 1, 51, 7},  {24, 3, 70, 52}, {3, 6, 6, 48},  {4, 5, 14, 21}, {5, 4, 19, 8},
                          {16, 2, 1, 21},  {17, 2, 57, 45}, {9, 2, 65, 2},  {8, 0, 27, 35}, {7, 0, 0, 21},
                          {12, 3, 46, 0},  {13, 1, 39, 15}, {14, 1, 48, 3}, {10, 0, 33, 8}, {6, 2, 25, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CAKTarget::FocusOf(c.screen, c.option), c.focus) << c.screen << "/" << c.option;
        EXPECT_EQ(CAKTarget::ViewForFocus(c.focus), c.view) << c.focus;
    }
    EXPECT_EQ(CAKTarget::ViewForFocus(71), 21) << "any other focus";
    EXPECT_EQ(CAKTarget::ViewForFocus(-4), 21);
}

TEST_F(CakNavTest, TheCatalogueGridFromTheBodyScreenSavesTheBodyFocusAndShowsItsView)
{
    CAKTarget& cak = On(0, 5);
    // The value is two characters of option and two of change: option 4, change 0. Option 4 of
    // screen 5 has focus 19, whose view is 8, and the event carries the view before the focus.
    cak.SetVariable("CAK_subnav", "0400");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"focus 8 19 0 0"});
    // The grid's own focus is 1, whose view would be 21. The event has view 8 instead, because the
    // camera follows the saved focus 19.
    Nav("option4");
    EXPECT_EQ(cak.currentScreen, 16);
    EXPECT_EQ(cak.savedFocus, 19);
    EXPECT_EQ(cak.selection->focus, 19) << "the grid opened for the hair entry";
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"focus 8 1 19 19"}) << "the grid's view is the saved focus's";
    EXPECT_EQ(cak.optionHistory, std::vector<s32>{4}) << "the grid keeps one level";
    Nav("prev");
    EXPECT_EQ(cak.currentScreen, 5) << "back to the remembered screen";
}

TEST_F(CakNavTest, TheGridEnteredFromTheCustomiseScreenKeepsTheSavedFocus)
{
    CAKTarget& cak = On(0, 17);
    // 44 differs from 58, the focus being left, so overwriting the saved focus on entering the
    // grid would show.
    cak.savedFocus = 44;
    cak.highlightedOption = 3;
    Open(16);
    EXPECT_EQ(cak.savedFocus, 44);
    EXPECT_EQ(cak.previousFocus, 58);
}

TEST_F(CakNavTest, TheFashionScreensFinishOptionDependsOnTheMode)
{
    struct Case {
        s32         mode;
        s32         screenAfter;
        s32         modeAfter;
        std::string flow;
    };
    // The same option finishes in three ways: mode 0 returns to screen 4, mode 1 stays on screen
    // 10 and sends the flow to slot selection, and mode 5 goes to the household screen 24 and
    // becomes mode 3.
    const Case cases[] = {{0, 4, 0, ""}, {1, 10, 1, "flowGoto=SlotSelect"}, {5, 24, 3, ""}};
    for (const Case& c : cases) {
        // The flow list outlives a pass. Without clearing it, mode 5, which expects no flow, would
        // read the one mode 1 left behind.
        flows.clear();
        CAKTarget& cak = On(c.mode, 10);
        Nav("option4");
        EXPECT_EQ(cak.currentScreen, c.screenAfter) << "mode " << c.mode;
        EXPECT_EQ(cak.GetMode(), c.modeAfter) << "mode " << c.mode;
        EXPECT_EQ(UIDB::GetInt("CAK_mode"), c.modeAfter);
        EXPECT_EQ(flows.empty() ? "" : flows.back(), c.flow) << "mode " << c.mode;
        EXPECT_EQ(cak.inputEnabled, c.mode == 1 ? 0u : 1u) << "the finish turns input off";
        // Runs after the checks, since closing changes the current screen they read.
        cak.CloseCurrentScreen();
        Settle();
        screen.reset();
    }
}

TEST_F(CakNavTest, AnOptionPushesItsNumberAndTheHistoryReadsBack)
{
    CAKTarget& cak = On(0, 4);
    Nav("option3");
    EXPECT_EQ(cak.currentScreen, 21);
    // An ordinary option writes two entries, its number and then -1 for the screen just entered,
    // which has no option chosen yet.
    EXPECT_EQ(cak.optionHistory, (std::vector<s32>{3, -1}));
    EXPECT_EQ(cak.returnScreen, 4);
    // Each read takes an entry off the end, so the order of these three lines matters: -1 reads as
    // an empty string, then comes 3, and the emptied history reads as 0.
    EXPECT_EQ(Get("CAK_previousOptNum"), "");
    EXPECT_EQ(Get("CAK_previousOptNum"), "3");
    EXPECT_EQ(Get("CAK_previousOptNum"), "0");
    EXPECT_TRUE(TakeEvents().empty()) << "screen 21 has no focus of its own: no focus change";
}

TEST_F(CakNavTest, OptionSpellingsAndNumbersOutOfRange)
{
    CAKTarget& cak = On(0, 4);
    Nav("option_2");
    EXPECT_EQ(cak.currentScreen, 20) << "option_2 is option2";
    EXPECT_EQ(cak.optionHistory, (std::vector<s32>{2, -1}));
    Nav("prev");
    EXPECT_EQ(cak.currentScreen, 4);
    // Starts from an empty history, so that anything the refused values wrote would be seen.
    cak.optionHistory.clear();
    // These cover a number of two digits, negatives in both spellings, a missing number, a letter
    // in its place, another word and an empty value. Each must leave both the screen and the
    // history alone.
    for (const char* value : {"option12", "option-1", "option_-1", "option", "optionx", "other", ""})
        Nav(value);
    EXPECT_EQ(cak.currentScreen, 4);
    EXPECT_TRUE(cak.optionHistory.empty());
    Nav("option8");
    EXPECT_EQ(cak.currentScreen, 4) << "option 8 leads nowhere";
    EXPECT_EQ(cak.optionHistory, (std::vector<s32>{8, -1})) << "but is still written down";
}

TEST_F(CakNavTest, TheHistoryKeepsTheLast64Entries)
{
    CAKTarget& cak = On(0, 4);
    // Forty options write 80 entries, 8 and -1 in turn. Keeping 64 drops the oldest 16, which are
    // eight whole pairs, so the history still begins with an 8 and ends with a -1.
    for (int i = 0; i < 40; ++i)
        Nav("option8");
    EXPECT_EQ(cak.HistorySize(), 64u);
    EXPECT_EQ(cak.optionHistory.front(), 8);
    EXPECT_EQ(cak.optionHistory.back(), -1);
}

TEST_F(CakNavTest, ExcludedPairsAreNotWrittenDown)
{
    CAKTarget& cak = On(0, 5);
    // The move to screen 4 still happens; just the writing down is skipped for this pair of
    // screens.
    Nav("option7");   // (5, 4)
    EXPECT_EQ(cak.currentScreen, 4);
    EXPECT_TRUE(cak.optionHistory.empty());
    Open(24);
    Nav("option0");   // every option of the household screen
    EXPECT_TRUE(cak.optionHistory.empty());
}

TEST_F(CakNavTest, TheSubScreensOptionHistoryOnTheHeadAccessoriesScreenAnswersByMode)
{
    const std::pair<s32, std::string> cases[] = {{0, "1"}, {1, "0"}, {5, "0"}};
    for (const auto& [mode, answer] : cases) {
        CAKTarget& cak = On(mode, 13);
        // The lone -1 would read as an empty string on an ordinary screen. Here the answer is a
        // number chosen by the mode: 1 in mode 0, 0 in modes 1 and 5.
        cak.optionHistory = {-1};
        EXPECT_EQ(Get("CAK_previousOptNum"), answer) << "mode " << mode;
        // Sets the number without opening the grid, to test the answer alone. It must go back to
        // 13 below, so that closing acts on the screen that was really opened.
        cak.currentScreen = 16;
        cak.optionHistory = {5};
        EXPECT_EQ(Get("CAK_previousOptNum"), "0") << "the grid never pops";
        EXPECT_EQ(cak.optionHistory.size(), 1u);
        cak.currentScreen = 13;
        cak.CloseCurrentScreen();
        Settle();
        screen.reset();
    }
}

TEST_F(CakNavTest, SubnavHighlightsAndHandsTheChangeToTheScreensSubScreen)
{
    CAKTarget& cak = On(0, 6);
    // Option 2 with change -1. The highlight moves and its focus 25 is announced with view 2,
    // while the change goes to the body shape sub-screen.
    cak.SetVariable("CAK_subnav", "02-1");
    EXPECT_EQ(cak.highlightedOption, 2);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"focus 2 25 0 0"});
    EXPECT_EQ(cak.morph->part, 0) << "a change is no plain highlight: the slider's part stays";
    // The same option with change 0 is a plain highlight, and that is what selects the slider's
    // part: option 2 gives part 3.
    cak.SetVariable("CAK_subnav", "0200");
    EXPECT_TRUE(TakeEvents().empty()) << "the same option posts no focus change";
    EXPECT_EQ(cak.morph->part, 3) << "the third slider of the body shapes is the legs";
    // Had the first two digits of "010" or "01x0" been used on their own, the highlight would have
    // moved to 1. The check that it is still 2 guards against such a partial reading.
    for (const char* value : {"010", "", "x100", "01x0"})
        cak.SetVariable("CAK_subnav", value);
    EXPECT_EQ(cak.morph->part, 3) << "a value under four characters, or not numbers, is ignored";
    EXPECT_EQ(cak.highlightedOption, 2);
}

TEST_F(CakNavTest, TheHouseholdsExitAsksWithNoHighlightedAndYesLeavesForFreePlay)
{
    CAKTarget& cak = On(3, 24);
    Nav("prev");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const DialogSnapshot& asked = dialogs.shown[0];
    EXPECT_EQ(asked.bodyText, u"Leave the family?");
    EXPECT_EQ(asked.selectionText[0], u"Yes");
    EXPECT_EQ(asked.selectionText[1], u"No");
    EXPECT_EQ(asked.number_of_selections, 2);
    EXPECT_EQ(asked.preselection, 1) << "no is highlighted";
    EXPECT_EQ(asked.answeringPlayers, 1);
    EXPECT_EQ(cak.inputEnabled, 0u);
    // Without the prompt, option0 here would add a member and change the mode to 4, so mode 3
    // shows that the option was refused.
    Nav("option0");
    EXPECT_EQ(cak.GetMode(), 3) << "no action while the prompt is up";
    dialogs.Answer(0);
    EXPECT_EQ(streams.stops, 1u);
    EXPECT_EQ(shell.calls.back(), "pending 32");
    EXPECT_EQ(music.modes.back(), 3);
    EXPECT_EQ(flows, std::vector<std::string>{"flowGoto=Freeplay"});
    EXPECT_EQ(cak.currentScreen, 0) << "closed";
}

TEST_F(CakNavTest, CancellingOutsideAHouseholdBacksOutForThePlayer)
{
    CAKTarget& cak = On(2, 3, 1);
    // Runs the cancel step directly, with no prompt. The player number counts from 0 while the
    // flow name counts from 1, so player 1 gives P2.
    cak.RunAction(CAKTarget::kStepCancel);
    EXPECT_EQ(flows, std::vector<std::string>{"flowGoto=CAKBackoutP2"});
}

TEST_F(CakNavTest, NoOrNoAnswerReturnsToTheHousehold)
{
    for (s32 answer : {1, UIDialogData::kCancelled}) {
        CAKTarget& cak = On(3, 24);
        Nav("prev");
        // Moves off the household first, so that ending on screen 24 proves the answer brought it
        // back rather than left it there.
        Open(4);                  // somewhere else meanwhile
        dialogs.Answer(answer);
        Settle();
        EXPECT_EQ(cak.currentScreen, 24) << "answer " << answer;
        EXPECT_EQ(cak.inputEnabled, 1u);
        EXPECT_TRUE(flows.empty());
        cak.CloseCurrentScreen();
        Settle();
        screen.reset();
    }
}

TEST_F(CakNavTest, LeavingTheKeyboardAsksWhetherToThrowTheNamesAway)
{
    CAKTarget& cak = On(0, 4);
    UIDB::SetString("Player1FirstName", u"Old");
    Nav("option4");   // 268: keyboard mode 2, names saved
    EXPECT_EQ(cak.currentScreen, 23);
    EXPECT_EQ(K2YTarget::GetMode(), 2);
    // Stands for typing. Option 4 kept "Old" when the keyboard opened, and that kept name is what
    // a yes must restore.
    UIDB::SetString("Player1FirstName", u"Typed");
    Nav("prev");      // 300
    EXPECT_EQ(dialogs.shown.back().bodyText, u"Throw the names away?");
    dialogs.Answer(0);
    Settle();
    EXPECT_EQ(cak.currentScreen, 4);
    EXPECT_EQ(Text(UIDB::GetString("Player1FirstName")), u"Old");

    Nav("option4");
    // Changes the mode so that the check for 2 below can pass only if the answer no sets the
    // typing mode again.
    K2YTarget::SetMode(1);    // the keyboard was left
    UIDB::SetString("Player1FirstName", u"Typed");
    Nav("prev");
    dialogs.Answer(1);
    Settle();
    EXPECT_EQ(K2YTarget::GetMode(), 2);
    EXPECT_EQ(cak.currentScreen, 23) << "no: back to typing";
    EXPECT_EQ(Text(UIDB::GetString("Player1FirstName")), u"Typed");

    Nav("next");      // 299: the typed names are the person's
    EXPECT_EQ(cak.currentScreen, 4);
    EXPECT_EQ(Text(cak.editors[0].GetWorking().firstName), u"Typed");
}

TEST_F(CakNavTest, ThePersonalityBudgetTakesExactlyTwentyFivePoints)
{
    struct Case {
        s32  traits[5];
        s32  screenAfter;
        bool notice;
    };
    // Values arrive as the movie sends them: one outside 0..10 is refused even when the sum is 25.
    const Case cases[] = {{{10, 10, 5, 0, 0}, 4, false}, {{10, 10, 4, 0, 0}, 21, true}, {{10, 10, 6, 0, 0}, 21, false},
                          {{30, -5, 0, 0, 0}, 21, false}, {{11, 4, 5, 5, 0}, 21, false}};
    // A sum of 24 keeps the screen and shows the notice, 26 keeps it without a notice, and 25 is
    // accepted if each value is within range. In the fourth row 30 and -5 add up to 25 and are
    // still refused.
    for (const Case& c : cases) {
        // Empties the list of dialogs, as the count below is for this pass alone.
        dialogs.Reset();
        CAKTarget& cak = On(0, 21);
        for (s32 trait = 0; trait < 5; ++trait)
            cak.personal->SetVariable(
                std::vector<const char*>{"CAK_cpr_outgoingVal", "CAK_cpr_niceVal", "CAK_cpr_playfulVal",
                                         "CAK_cpr_neatVal", "CAK_cpr_activeVal"}[size_t(trait)],
                std::to_string(c.traits[trait]).c_str());
        Nav("option0");
        EXPECT_EQ(cak.currentScreen, c.screenAfter) << c.traits[2];
        EXPECT_EQ(dialogs.shown.size(), c.notice ? 1u : 0u) << c.traits[2];
        const u8* bytes = cak.editors[0].GetWorking().personality;
        if (c.screenAfter == 4) {
            EXPECT_EQ(std::vector<u8>(bytes, bytes + 5), (std::vector<u8>{10, 10, 5, 0, 0}));
        } else {
            // Holds as long as the fixture's person does not start with 10, 30 or 11 as the first
            // trait.
            EXPECT_NE(bytes[0], u8(c.traits[0])) << "nothing copied";
        }
        if (c.notice) {
            EXPECT_EQ(dialogs.shown[0].bodyText, u"Spend every point");
            EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
            EXPECT_EQ(dialogs.shown[0].selectionText[0], u"OK");
            EXPECT_EQ(dialogs.shown[0].preselection, 0) << "ok highlighted";
            EXPECT_EQ(cak.inputEnabled, 0u);
            dialogs.Answer(0);
            EXPECT_EQ(cak.inputEnabled, 1u);
            EXPECT_EQ(cak.currentScreen, 21);
        }
        cak.CloseCurrentScreen();
        Settle();
        screen.reset();
    }
}

TEST_F(CakNavTest, AddingAMemberTakesTheFirstFreeSlotWithTheFamilyName)
{
    // Set before the target is made, which takes its members from the record. Slots 0 and 1 are
    // taken, so the new member gets slot 2.
    shell.record.slots[0].used = 1;
    shell.record.slots[1].used = 1;
    CAKTarget& cak = On(3, 24);
    std::u16string family = u"Hill";
    std::copy(family.begin(), family.end(), cak.familyName);
    // Set to 1 so that the 0 expected later shows the new member resets it.
    UIDB::SetInt("CAK_gender", 1);
    Nav("option0");
    EXPECT_EQ(cak.currentSlot, 2);
    EXPECT_EQ(cak.GetMode(), 4);
    EXPECT_EQ(Text(cak.editors[2].GetWorking().firstName), u"Pat");
    EXPECT_EQ(Text(cak.editors[2].GetWorking().lastName), u"Hill");
    EXPECT_EQ(UIDB::GetInt("CAK_gender"), 0);
    EXPECT_NE(cak.genetics->flags & CGETarget::kMayRegenerate, 0u);
    EXPECT_EQ(cak.currentScreen, 3);

    // The low four bits of the flags stand for the four slots; setting them all makes the
    // household full.
    cak.flags |= 0xF;
    Open(24);
    Nav("option0");
    EXPECT_EQ(cak.currentScreen, 24) << "four members: no room";
}

TEST_F(CakNavTest, DeletingAMemberAsksFirst)
{
    shell.record.slots[0].used = 1;
    shell.record.slots[2].used = 1;
    CAKTarget& cak = On(3, 24);
    RecordedMovieCalls movie;
    cak.roommate->selectedSlot = 2;
    Nav("option2");
    dialogs.Answer(1);
    // Slots 0 and 2 are bits 1 and 4, which make 5. Deleting slot 2 leaves 1.
    EXPECT_EQ(cak.flags & 0xF, 0x5u) << "no keeps the member";
    Nav("option2");
    dialogs.Answer(0);
    EXPECT_EQ(cak.flags & 0xF, 0x1u);
    EXPECT_EQ(RecordedMovieCalls::Calls(), std::vector<std::string>{"carCheckEnables 1111"})
        << "the movie hears the choices left";
    EXPECT_EQ(cak.currentScreen, 24);
}

TEST_F(CakNavTest, TheOptionLabelsComeFromTheSubScreenOfTheCurrentScreen)
{
    CAKTarget& cak = On(0, 4);
    EXPECT_EQ(Localized(cak, "CAK_SubselectName0"), u"Body");
    EXPECT_EQ(Localized(cak, "CAK_SubselectName1"), u"Fashion");
    EXPECT_EQ(Localized(cak, "CAK_SubselectName5"), u"Play");
    // The label depends on the mode as well as the screen: option 5 of screen 4 changes from
    // "Play" to the way back to the family.
    cak.dispatcher.SetMode(4);
    EXPECT_EQ(Localized(cak, "CAK_SubselectName5"), u"Back to the family");
    EXPECT_EQ(Localized(cak, "CAK_SubselectName6"), u"");
    for (const char* name : {"CAK_SubselectName8", "CAK_SubselectName-1", "CAK_SubselectName", "CAK_SubselectName0x"})
        EXPECT_EQ(Localized(cak, name), u"") << name;
    EXPECT_STREQ(cak.body->OptionLabelKey(5, 5), "cak_body_makeup");
    UIDB::SetInt("CAK_gender", 1);
    EXPECT_STREQ(cak.body->OptionLabelKey(5, 5), "cak_body_moustache");
    EXPECT_STREQ(cak.misc->OptionLabelKey(14, 0), "cak_body_pants");
    EXPECT_STREQ(cak.fashion->OptionLabelKey(10, 4), "cak_done");
    EXPECT_EQ(cak.body->OptionLabelKey(4, 0), nullptr) << "not its screen";
}

TEST_F(CakNavTest, TheBodyShapeScreenKeepsAndRestoresItsEdit)
{
    CAKTarget& cak = On(0, 5);
    Nav("option_2");
    EXPECT_EQ(cak.currentScreen, 6);
    EXPECT_EQ(cak.optionHistory, (std::vector<s32>{2, -1}));
    EXPECT_EQ(cak.morph->backupValid, 1u) << "the description is kept as the screen opens";
    // Drops the events of entering the screen, so that the first one read below comes from leaving
    // it.
    TakeEvents();
    Nav("prev");
    EXPECT_EQ(cak.currentScreen, 5);
    EXPECT_EQ(cak.morph->backupValid, 0u);
    const std::vector<std::string> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().rfind("init", 0), 0u) << "the kept description goes back to the editor";
}

} // namespace caktest
