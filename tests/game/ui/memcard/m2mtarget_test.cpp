// The card selector through the flow-test harness (the real UI host and player, the root dispatcher, the screen
// manager, the real dialog screen with the movie double answering screens 47 and 48, the card substitute's
// slots): its construction, the save list with its layout, cursor, selection and cancel, the quit and
// create-a-character questions, the card check before a new game, loading, and the flows' statuses, with card
// flow doubles that record each creation and answer scripted statuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card_screen_fixture.h"
#include "../framework/dialogs/dialog_flow_reads.h"
#include "flow/gameflow.h"
#include "hud/h2dtarget.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "memcard/memcardflow.h"
#include "registry/gameregistry.h"
#include "sdk_test.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/memcard/m2mtarget.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace m2mtarget_test {

using namespace memcardtest;

// Every card flow made, and the statuses the test scripts for them (by the order they were made).
struct Made {
    // These fields are the maker's arguments as passed, so a test can check which flow the
    // selector asked for without a real card flow running.
    CardFlowKind kind;
    s32          slot;
    u32          flags;
    // Comparing whole records lets a test match the entire list at once: an extra flow, a missing
    // one, a different order or one wrong flag fails it.
    bool operator==(const Made&) const = default;
};
// Each double keeps a pointer to this log, so the log must outlive the flows. Tests that start
// over with a fresh FlowLog do so only after deleting the selector, or an old flow's deletion
// would be counted in the new log.
struct FlowLog {
    std::vector<Made> made;
    // With {5, 1} the first flow made answers 5 and the second 1. An entry may be added after its
    // flow was made, which is how a test keeps a flow running for a while and then ends it.
    std::vector<s32>  status;   // of the flow made n-th; running (0) when not scripted
    u32               deleted = 0;
};

// Holds no state of its own: the status is looked up in the log at every call, so changing the log
// changes the answer of a flow already in the selector's hands.
class FlowDouble : public CardFlow {
public:
    FlowDouble(FlowLog* log, u32 index) : mLog(log), mIndex(index) {}
    // Counting deletions shows that the selector lets go of a flow, both when it ends and when the
    // selector is deleted midway.
    ~FlowDouble() override { ++mLog->deleted; }
    // The bounds check makes an unscripted flow run on without end, so a selector waiting for it
    // stays where it is.
    s32 GetStatus() override { return mIndex < mLog->status.size() ? mLog->status[mIndex] : kRunning; }

private:
    FlowLog* mLog;
    u32      mIndex;
};

class M2MTest : public CardScreenFixture {
protected:
    void SetUp() override
    {
        CardScreenFixture::SetUp();
        SetCardFlowMaker([this](CardFlowKind kind, s32 slot, u32 flags, M2MTarget&) {
            // Recorded before the double is made, so its index is the new size less one: the first
            // flow finds size 1 and gets index 0, matching status[0].
            log.made.push_back({kind, slot, flags});
            return std::make_unique<FlowDouble>(&log, u32(log.made.size() - 1));
        });
    }
    // The order matters. Deleting the selector may delete a flow, which writes to the log. The
    // maker captures this fixture and so must not stay installed after it. The base is torn down
    // last because the selector works with what it set up.
    void TearDown() override
    {
        selector.reset();
        SetCardFlowMaker(nullptr);
        CardScreenFixture::TearDown();
    }

    // Belongs to this class while the selector is inherited, so the log would be destroyed first.
    // That is why TearDown resets the selector explicitly.
    FlowLog log;
};

TEST_F(M2MTest, ConstructionOpensTheScreenRegistersItsNamesAndClaimsPlayerOnesButtons)
{
    flow.Host()->filtersEnabled = 1;
    // Taken before the selector exists, to show first that its filter changed the top and later
    // that deleting it restored the same value.
    const u32 before[2] = {JotButtonFilters::GetTop(*flow.Host(), 0), JotButtonFilters::GetTop(*flow.Host(), 1)};
    // Neither seed is a value the constructor leaves behind (-1 and 0), so the checks below prove
    // that both were written.
    UIDB::SetInt("MEM_destination", 3);
    UIDB::SetInt("MEM_result", 1);
    Make(99);   // a source without a first action
    EXPECT_EQ(screens->IsScreenOpen(M2MTarget::kScreen), 1u);
    EXPECT_EQ(Read("0M2M_exists"), "loaded");
    EXPECT_EQ(Read("0M2M_swf_boxWidth"), "432");
    EXPECT_EQ(Read("0M2M_UNKNOWN"), "<null>");
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("0M2M_icon"), M2MTarget::kIconShader);
    EXPECT_STREQ(UIShaderRegistry::Get()->GetGroup("0M2M_icon"), "0M2MTarget");
    // Copied out of the selector because the registry is asked again after the selector has been
    // deleted.
    UISoundRegistry* sounds = selector->soundRegistry;
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Find("M2M_NAVIGATE_SOUND"), 6597653u);
    EXPECT_EQ(sounds->Find("M2M_SELECT_SOUND"), 927718634u);
    EXPECT_EQ(sounds->Find("M2M_BADSELECT_SOUND"), 76212559u);
    EXPECT_NE(selector->GetButtonFilter(0), 0u);
    EXPECT_EQ(selector->GetButtonFilter(1), 0u);
    EXPECT_NE(JotButtonFilters::GetTop(*flow.Host(), 0), before[0]);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), -1);
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 0);
    EXPECT_EQ(Text("0M2M_body_text"), u"") << "hidden: every text is empty";

    // From here the test covers the destructor: the button filter, the shader name, the sound
    // names and the readable names must all be gone again.
    selector.reset();
    EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 0), before[0]) << "the filter popped";
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("0M2M_icon"), 0u);
    EXPECT_EQ(sounds->Find("M2M_NAVIGATE_SOUND"), 0u);
    EXPECT_EQ(Read("0M2M_exists"), "<null>");
}

TEST_F(M2MTest, TheSecondPlayerOfATwoPlayerGameHasTheirButtonsClaimed)
{
    flow.Host()->filtersEnabled = 1;
    // The flag and the player number are both in place before the selector is made. Player number
    // 1 then moves the claimed filter from index 0 to index 1.
    gGameFlowFlags.twoPlayer = 1;
    UIDB::SetInt("PlayerNumber", 1);
    Make(99);
    EXPECT_EQ(selector->GetButtonFilter(0), 0u);
    EXPECT_NE(selector->GetButtonFilter(1), 0u);
}

TEST_F(M2MTest, TheSaveListIsLaidOutAndItsCursorSkipsNothingButTakesOnlyACard)
{
    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    Make(M2MTarget::kFromOptions, 0);
    // The result is dropped on purpose: calls made so far are taken out, so the reflows read below
    // belong to the next frame.
    flow.TakeCalls();
    flow.Frames(1);
    const Texts built = Reflows();
    EXPECT_EQ(Read("0M2M_swf_boxHeight"), "150");
    EXPECT_EQ(Read("0M2M_swf_boxHeight2"), "66");
    EXPECT_TRUE(Holds(built, "<id>0M2M_swf_container</id><x>104</x><y>149</y>"));
    EXPECT_TRUE(Holds(built, "<id>0M2M_body</id><x>136</x><y>177</y><w>368</w>"));
    EXPECT_TRUE(Holds(built, "<id>0M2M_items</id><x>116</x><y>222</y>"));
    EXPECT_TRUE(Holds(built, "<id>0M2M_swf</id><swfAnim>a0</swfAnim>"));
    // An item's colour depends on both the card and the cursor. Slot 0 has a card and the cursor:
    // 0xffffff. Slot 1 has neither: 0x7f0000. After one press down, slot 1 has the cursor without
    // a card, 0xff0000, and slot 0 a card without the cursor, 0x050671.
    EXPECT_EQ(ItemColour(built, 0), "0xffffff");
    EXPECT_EQ(ItemColour(built, 1), "0x7f0000");
    RunUntilList();
    EXPECT_EQ(selector->GetCursor(), 0);
    EXPECT_EQ(Text("0M2M_body_text"), u"Save to which card?");
    EXPECT_EQ(Text("0M2M_item_text1"), u"Slot B");
    for (const char* past : {"0M2M_item_text8", "0M2M_item_text9", "0M2M_item_text12"}) {
        char16_t* answer = selector->GetLocalizable(past);   // straight to the target: no list holds the name
        // Fatal, because the next line builds a string from the pointer.
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(std::u16string(answer), u"") << past;
        // The answer is the caller's to free. The check before it is an EXPECT, so a wrong text
        // still reaches this line.
        JotViewer::Free(answer);
    }

    flow.TakeCalls();
    Write("0M2M_DPAD_DOWN");
    const Texts moved = Reflows();
    EXPECT_EQ(selector->GetCursor(), 1);
    EXPECT_EQ(ItemColour(moved, 1), "0xff0000");
    EXPECT_EQ(ItemColour(moved, 0), "0x050671");
    Write("0M2M_X_BUTTON");
    // The cursor may rest on an empty slot, but taking it selects nothing and the list stays open
    // for the moves that follow.
    EXPECT_EQ(selector->GetSelectedCard(), M2MTarget::kNoSelection) << "no card in slot 1";
    Write("0M2M_DPAD_DOWN");
    EXPECT_EQ(selector->GetCursor(), 0) << "the cursor wraps";
    // Down and up again bring the cursor from 0 to 1 and back to 0, which tests the upward move
    // and ends on the slot with the card.
    Write("0M2M_DPAD_DOWN");
    Write("0M2M_DPAD_UP");
    // Seeded with 7 so that the 0 read below must come from the selection.
    UIDB::SetInt("SelectedMemoryCard", 7);
    Write("0M2M_X_BUTTON");
    EXPECT_EQ(selector->GetSelectedCard(), 0);
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 0);
    EXPECT_EQ(MemCardFlow::GetWords().slot, 0);
    EXPECT_EQ(selector->GetMode(), M2MTarget::kHidden);
    EXPECT_EQ(Text("0M2M_body_text"), u"");
    EXPECT_TRUE(log.made.empty()) << "no card touched before the next update";
    // The press only stores the choice and hides the list; the save flow is made by this update.
    flow.Frames(1);
    EXPECT_EQ(log.made, (std::vector<Made>{{CardFlowKind::kSave, 0, 0}}));

    // Done: handed back to the pause menu's game page, and torn down once the screen has gone.
    log.status = {CardFlow::kDone};
    flow.Frames(3);
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 1);
    // Cancelling gives the same destination 11 and the same flow 39. Only MEM_result tells the two
    // apart: 1 after a save, 0 after a cancel.
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 11);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    EXPECT_EQ(selector->GetMode(), M2MTarget::kWaitForClose);
    EXPECT_EQ(log.deleted, 1u);
    // The selector waits in kWaitForClose while its screen is open. The test unloads the screen
    // here, and only then does the selector reach kFinished.
    screens->UnloadScreen(M2MTarget::kScreen);
    flow.Frames(3);
    EXPECT_EQ(selector->GetMode(), M2MTarget::kFinished);
}

TEST_F(M2MTest, CancellingTheSaveListHandsBackUnsaved)
{
    OpenSaveList();
    Write("0M2M_CANCEL_BUTTON");
    flow.Frames(2);
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 0);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 11);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    EXPECT_TRUE(log.made.empty());
}

TEST_F(M2MTest, ACardPutInWhileTheListShowsRebuildsItTheNextFrame)
{
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    Make(M2MTarget::kFromOptions);
    RunUntilList();
    EXPECT_EQ(selector->GetCursor(), 1) << "the first item that takes a card";
    // The card moves from slot 1 to slot 0, so a rebuilt list must change both the item colours
    // and the cursor's starting place.
    SubCardSetDevice(1, SubCardDevice::None);
    SubCardSetDevice(0, SubCardDevice::MemoryCard);
    flow.TakeCalls();
    // One frame notices the change and only sets the mode back to kBuildList; the next one lays
    // the list out, so the reflows are read after the second.
    flow.Frames(1);
    EXPECT_EQ(selector->GetMode(), M2MTarget::kBuildList);
    flow.Frames(1);
    const Texts rebuilt = Reflows();
    EXPECT_EQ(ItemColour(rebuilt, 0), "0xffffff");
    EXPECT_EQ(selector->GetCursor(), 0);
}

TEST_F(M2MTest, QuittingAsksToSaveAndEachAnswerLeadsItsOwnWay)
{
    struct Case {
        const char*      name;
        // Presses of down before the answer is taken, counted from the highlighted choice and not
        // from the top.
        s32              downs;
        bool             cancel;
        std::vector<s32> flows;
        s32              destination;
        s32              result;
    };
    // The choices stand as yes, no, cancel with "yes" highlighted, so two presses reach cancel and
    // one reaches no. Choosing cancel and pressing the cancel button must end alike. "No" reports
    // result 1 although nothing was saved, because the player did choose to go on quitting.
    const Case cases[] = {
        {"cancel", 2, false, {39}, 11, 0},
        {"no", 1, false, {1}, 0, 1},
        {"cancelled", 0, true, {39}, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(M2MTarget::kFromQuit);
        EXPECT_EQ(Question(), u"Save before quitting?");
        EXPECT_EQ(dialog->GetSelection(), 0) << "\"yes\" highlighted";
        EXPECT_EQ(Text("0G2D_sel2"), u"Cancel");
        Answer(c.downs, c.cancel);
        flow.Frames(2);
        EXPECT_EQ(Flows(), c.flows);
        EXPECT_EQ(UIDB::GetInt("MEM_destination"), c.destination);
        EXPECT_EQ(UIDB::GetInt("MEM_result"), c.result);
        // Deleted inside the loop so that the next case starts with a newly constructed selector.
        selector.reset();
    }
}

TEST_F(M2MTest, QuittingAndAnsweringYesOpensTheSaveList)
{
    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    Make(M2MTarget::kFromQuit);
    Answer(0);
    RunUntilList();
    EXPECT_EQ(selector->GetStep(), M2MTarget::kSaveChoose);
}

TEST_F(M2MTest, WhenSavingOnQuitIsNotAllowedTheQuestionIsToLeaveWithoutSaving)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    // Set before the selector is made, since this global decides which question it opens with.
    globals.SetGlobal(24, 1);
    Make(M2MTarget::kFromQuit);
    EXPECT_EQ(Question(), u"Quit without saving?");
    // The highlight starts on the second choice here, so Answer(0) takes "no", while in the
    // ordinary quit question the same call takes "yes".
    EXPECT_EQ(dialog->GetSelection(), 1) << "\"no\" highlighted";
    Answer(0);   // "no" is highlighted: taking it stays in the game
    flow.Frames(2);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 11);
}

TEST_F(M2MTest, LeavingCreateACharacterAsksAndYesOpensTheListWithoutTouchingACard)
{
    Cards(SubCardDevice::MemoryCard, SubCardDevice::MemoryCard);
    Make(M2MTarget::kFromCak);
    EXPECT_EQ(Question(), u"Save your family?");
    Answer(0);
    RunUntilList();
    EXPECT_TRUE(log.made.empty());
    Write("0M2M_X_BUTTON");
    flow.Frames(1);
    // The last number, the flags, is 1 here; choosing the same slot after coming from the options
    // gives 0.
    EXPECT_EQ(log.made, (std::vector<Made>{{CardFlowKind::kSave, 0, 1}}));
}

TEST_F(M2MTest, LeavingCreateACharacterWithoutSavingGoesIntoTheGame)
{
    Make(M2MTarget::kFromCak);
    Answer(1);
    flow.Frames(2);
    // Result 1 does not mean that a card was written: going on without saving reports it too, and
    // no flow was made.
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 1);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 9);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::CodeOf("ingame")});
    EXPECT_TRUE(log.made.empty());
}

TEST_F(M2MTest, TheCardCheckBeforeANewGameChecksSilentlyThenAcceptsOrAsks)
{
    struct Case {
        const char*       name;
        std::vector<s32>  status;
        std::vector<Made> made;
        std::vector<s32>  flows;
    };
    // Status 5 from slot 0 sends the check on to slot 1. There 1 accepts and goes to flow 48,
    // while 7 makes a third flow for the same slot with flags 406 in place of 250. No status is
    // scripted for that third flow, so it keeps running and nothing is handed on.
    const Case cases[] = {
        {"slot 1 passes", {5, 1}, {{CardFlowKind::kSave, 0, 250}, {CardFlowKind::kSave, 1, 250}}, {48}},
        {"slot 1 full",
         {5, 7},
         {{CardFlowKind::kSave, 0, 250}, {CardFlowKind::kSave, 1, 250}, {CardFlowKind::kSave, 1, 406}},
         {}},
    };
    Menu(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = FlowLog{};
        log.status = c.status;
        Make(M2MTarget::kFromMainMenu, 6);
        EXPECT_EQ(log.made, c.made);
        EXPECT_EQ(Flows(), c.flows);
        EXPECT_FALSE(dialog->IsDialogUp());
        // -1 is what the constructor writes, so it shows that no destination has been chosen yet.
        EXPECT_EQ(UIDB::GetInt("MEM_destination"), c.flows.empty() ? -1 : 7);
        selector.reset();
    }
}

TEST_F(M2MTest, WithNoCardForANewGameTheQuestionOffersARetryFromSlotZero)
{
    Menu(2);
    // One answer for each slot: both report 5, and only then does the question come up, with slot
    // 1, the last one checked, left as the selected card.
    log.status = {5, 5};
    Make(M2MTarget::kFromMainMenu, 4);
    EXPECT_EQ(Question(), u"No memory card.");
    EXPECT_EQ(Text("0G2D_sel0"), u"Retry");
    EXPECT_EQ(Text("0G2D_sel1"), u"Continue");
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 1);
    EXPECT_EQ(selector->GetStep(), M2MTarget::kAskNoCardForNewGame);
    Answer(0);
    // Fatal, because the next line reads the third entry. Retry starts the check over, so that
    // entry is slot 0 again.
    ASSERT_EQ(log.made.size(), 3u);
    EXPECT_EQ(log.made[2], (Made{CardFlowKind::kSave, 0, 250}));

    // These become entries 2 and 3: the retry's flow for slot 0, already made and running, and the
    // one for slot 1 that follows. With both at 5 the question returns.
    log.status.push_back(5);
    log.status.push_back(5);
    flow.Frames(4);
    Answer(1);   // continue without a card
    flow.Frames(2);
    EXPECT_EQ(Flows(), std::vector<s32>{48});
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 7);
}

TEST_F(M2MTest, LoadingReleasesTheNeighbourhoodAndListsTheCards)
{
    // Non-zero values, so that the zeros expected after construction show that the words were
    // cleared.
    gGameRegistry->GetPlayWords().familyWord[0] = 4;
    gGameRegistry->GetPlayWords().familyWord[1] = 5;
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    Menu(0);
    Make(M2MTarget::kFromMainMenu);
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[0], 0);
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[1], 0);
    RunUntilList();
    EXPECT_EQ(Text("0M2M_body_text"), u"Load from which card?");
    // No move is needed: only slot 1 has a card, so the cursor starts there and the flow made
    // below is for slot 1.
    Write("0M2M_X_BUTTON");
    flow.Frames(1);
    EXPECT_EQ(log.made, (std::vector<Made>{{CardFlowKind::kLoad, 1, 19}}));
    log.status = {CardFlow::kDone};
    flow.Frames(3);
    // Only the first word is set once the load is done; the second stays at the 0 it was given at
    // the start.
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[0], 1);
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[1], 0);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 5);
    EXPECT_EQ(Flows(), std::vector<s32>{46});
}

TEST_F(M2MTest, LoadingWithoutACardAsksAndACardPutInShowsTheList)
{
    Menu(0);
    Make(M2MTarget::kFromMainMenu);
    EXPECT_EQ(Question(), u"Go on without a card?");
    EXPECT_EQ(Text("0G2D_sel1"), u"Cancel");
    EXPECT_EQ(selector->GetStep(), M2MTarget::kAskLoadWithoutCard);
    // The card goes in while the question is up and nobody answers it. The box has to close by
    // itself before the list can show, so the test waits for the idle dialog first.
    SubCardSetDevice(0, SubCardDevice::MemoryCard);
    flow.Frames(1);
    RunUntilDialog(G2DTarget::kIdle);
    RunUntilList();
    EXPECT_EQ(selector->GetStep(), M2MTarget::kLoadChoose);
}

TEST_F(M2MTest, CancellingTheLoadQuestionGoesBackToTheMainMenu)
{
    Menu(0);
    Make(M2MTarget::kFromMainMenu);
    // The second choice of this question is Cancel, one press below the highlighted one.
    Answer(1);
    flow.Frames(2);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), 6);
    EXPECT_EQ(Flows(), std::vector<s32>{47});
}

TEST_F(M2MTest, FlowStatusesOfASaveTurnIntoQuestionsAbortsOrEnds)
{
    struct Case {
        const char* name;
        s32         status;
        s32         step;          // the step after
        bool        question;      // question 14 up
        s32         destination;
    };
    // The lost card leads to a question, so the destination stays -1. The other two end the
    // selector with its step unchanged and the destination at 11; 42 shows that an unknown status
    // ends it the way a cancel does.
    const Case cases[] = {
        {"card lost twice", CardFlow::kCardLostTwice, M2MTarget::kAskSaveWithoutCard, true, -1},
        {"cancelled", CardFlow::kCancelled, M2MTarget::kSaveChoose, false, 11},
        {"not a status", 42, M2MTarget::kSaveChoose, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = FlowLog{};
        OpenSaveList();
        Write("0M2M_X_BUTTON");
        flow.Frames(1);
        ASSERT_EQ(log.made.size(), 1u);
        // Taken out only after the flow was made, since an empty slot could not have been chosen.
        // The question about going on without a card is then asked with both slots empty.
        Cards(SubCardDevice::None, SubCardDevice::None);
        log.status = {c.status};
        flow.Frames(3);
        EXPECT_EQ(log.deleted, 1u);
        EXPECT_EQ(selector->GetStep(), c.step);
        if (c.question) {
            EXPECT_EQ(Question(), u"Go on without a card?");
        }
        EXPECT_EQ(UIDB::GetInt("MEM_destination"), c.destination);
        selector.reset();
        // Lets the deleted selector's screen finish closing before the next case opens it again.
        flow.Frames(2);
    }
}

TEST_F(M2MTest, DeletingTheSelectorMidwayTearsDownWhateverItFinds)
{
    OpenSaveList();
    Write("0M2M_X_BUTTON");
    flow.Frames(1);
    ASSERT_EQ(log.made.size(), 1u);
    // The flow has no scripted status and is still running, so the destructor itself has to delete
    // it.
    selector.reset();
    EXPECT_EQ(log.deleted, 1u);
    flow.Frames(2);
    // The test does not unload the screen here: deleting the selector is enough to have it closed
    // within the frames above.
    EXPECT_EQ(screens->IsScreenOpen(M2MTarget::kScreen), 0u);
}

} // namespace m2mtarget_test

namespace m2mtarget_test {

TEST_F(M2MTest, DeletingTheSelectorWithItsQuestionUpLeavesTheBoxNothingOfIt)
{
    Make(M2MTarget::kFromQuit);
    EXPECT_EQ(Question(), u"Save before quitting?");
    // The selector is itself the dialog's record. Its address is kept to ask the dialog about it
    // later; the test never reads through it after the reset.
    const UIDialogData* record = selector.get();
    EXPECT_TRUE(dialog->Holds(record));
    selector.reset();
    EXPECT_FALSE(dialog->Holds(record));
    RunUntilDialog(G2DTarget::kIdle);   // the box closes by itself and calls nothing of the record
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), -1);
}

} // namespace m2mtarget_test

namespace m2mtarget_test {

// The sample disc's own movies in the harness: the root movie loads the card selector's movie (q7x_m2m.txt)
// when the selector opens screen 48, and the pad's presses reach the selector only through its key writes.
class M2MMovieTest : public M2MTest {
protected:
    void SetUp() override
    {
        // The action table is filled in before the base SetUp runs, so that it is there when the
        // harness is set up.
        actions = gGameActions;
        actionCount = sizeof gGameActions / sizeof gGameActions[0];
        M2MTest::SetUp();
        flow.UseDouble("");
        std::string problem;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its movies.
        ASSERT_TRUE(flow.AddMovie("q7x_g2d", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_m2m", &problem)) << problem;
    }
    // One press of the pad, then frames for the movie and the selector, noting each mode the selector takes.
    void PressAndWait(u16 button, u32 frames = 4)
    {
        // The button is down for one frame and released in the next: at frame 10 the press falls
        // on 11 and the release on 12. These frames do not pass through Frames below, so a mode
        // entered and left within them is not noted.
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 2);
        Frames(frames);
    }
    void Frames(u32 count)
    {
        for (u32 i = 0; i < count; ++i) {
            // One frame at a time, so that a mode lasting a single frame is still seen. Only
            // changes are noted, and the selector may be null because tests also run frames before
            // making it or after deleting it.
            flow.Frames(1);
            if (selector && (modes.empty() || modes.back() != selector->GetMode()))
                modes.push_back(selector->GetMode());
        }
    }
    std::vector<s32> modes;
};

TEST_F(M2MMovieTest, TheSaveListIsWalkedWithThePadThroughTheSelectorsMovie)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    UIDB::SetInt("MEM_source", M2MTarget::kFromOptions);
    selector = std::make_unique<M2MTarget>();
    // Noted by hand because Frames looks only after a frame has run, when the first mode may
    // already be over.
    modes.push_back(selector->GetMode());
    // Loading takes an unknown number of frames, so the wait is bounded: a movie that never loads
    // fails the ASSERT after 90 frames and does not hang the test.
    for (int i = 0; i < 90 && !selector->IsLoaded(); ++i)
        Frames(1);
    ASSERT_TRUE(selector->IsLoaded()) << "the selector's movie did not load";
    Frames(4);
    ASSERT_EQ(selector->GetMode(), M2MTarget::kListShown);
    EXPECT_EQ(selector->GetCursor(), 0);

    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(selector->GetCursor(), 1);
    PressAndWait(PAD_BUTTON_A);   // slot 1 holds no card
    EXPECT_EQ(selector->GetSelectedCard(), M2MTarget::kNoSelection);
    EXPECT_TRUE(log.made.empty());
    PressAndWait(PAD_BUTTON_UP);
    EXPECT_EQ(selector->GetCursor(), 0);
    PressAndWait(PAD_BUTTON_A);
    EXPECT_EQ(selector->GetSelectedCard(), 0);
    // PressAndWait has already run frames after the press, so the flow exists here without another
    // update.
    EXPECT_EQ(log.made, (std::vector<Made>{{CardFlowKind::kSave, 0, 0}}));

    // Called to take out the flows so far, so that the check below sees only what the finished
    // save brings.
    Flows();
    log.status = {CardFlow::kDone};
    Frames(4);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 1);
    screens->UnloadScreen(M2MTarget::kScreen);   // the owner's state takes the screen away
    Frames(6);
    // The whole path in order, from construction to the screen being taken away. A mode left out,
    // added or entered twice changes the list.
    EXPECT_EQ(modes, (std::vector<s32>{1, 2, 0, 3, 4, 5}));
}

TEST_F(M2MMovieTest, CancelOnThePadLeavesTheListUnsaved)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    UIDB::SetInt("MEM_source", M2MTarget::kFromOptions);
    selector = std::make_unique<M2MTarget>();
    // Waits for the list as well as the movie, so that the cancel press below meets a list that is
    // ready for it.
    for (int i = 0; i < 90 && !(selector->IsLoaded() && selector->IsListReady()); ++i)
        Frames(1);
    ASSERT_TRUE(selector->IsListReady());
    Flows();
    PressAndWait(PAD_BUTTON_B);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 0);
    EXPECT_TRUE(log.made.empty());
}

// A create-a-character screen's movie stays on its own level under the selector's: the player leaving
// create-a-character is asked to save over the screen, whose movie hears the pad again once the selector goes.
TEST_F(M2MMovieTest, TheSelectorsMovieLeavesTheCreateACharacterScreensMovieInPlace)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("cak_main", &problem, "CBA")) << problem;
    flow.CallRoot("cmdProc", {"LoadCustomScreen", "CBA"});
    Frames(4);
    // Takes out all pending writes but returns only those to CAK_subnav. Calling it and ignoring
    // the result therefore clears the record before a press.
    const auto navigation = [this] {
        std::vector<std::string> writes;
        for (const uiflow::Write& write : flow.TakeWrites())
            if (write.name == "CAK_subnav")
                writes.push_back(write.value);
        return writes;
    };
    navigation();
    PressAndWait(PAD_BUTTON_DOWN, 1);
    ASSERT_EQ(navigation(), std::vector<std::string>{"0100"}) << "the screen's movie is in and hears the pad";

    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    UIDB::SetInt("MEM_source", M2MTarget::kFromOptions);
    selector = std::make_unique<M2MTarget>();
    for (int i = 0; i < 90 && !(selector->IsLoaded() && selector->IsListReady()); ++i)
        Frames(1);
    ASSERT_TRUE(selector->IsListReady()) << "the selector's movie came in beside the screen's";
    PressAndWait(PAD_BUTTON_DOWN);
    // The press reached the selector although the other movie is loaded too, so both movies are
    // live at once.
    EXPECT_EQ(selector->GetCursor(), 1);
    PressAndWait(PAD_BUTTON_B);
    EXPECT_EQ(Flows(), std::vector<s32>{39});
    screens->UnloadScreen(M2MTarget::kScreen);
    Frames(6);
    selector.reset();
    // Drops what the screen's movie wrote for the presses meant for the selector, leaving only the
    // next press to count.
    navigation();
    PressAndWait(PAD_BUTTON_DOWN, 1);
    // (its movie heard the presses the selector took too: the screen itself ignores them while it waits)
    EXPECT_EQ(navigation().size(), 1u) << "the screen's movie is still the one on its level";
}

} // namespace m2mtarget_test
