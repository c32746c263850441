// The two card flows through the flow-test harness, on the card substitute's slots and the real save-game
// layer: loading's checks and their dialogs (wrong device, damaged or corrupt card, formatting, no save, a card
// pulled and the other slot, a disc error), the silent and full card checks before a new game, saving's
// dialogs (another encoding, a full card, the overwrite question) and the background save with what it holds
// and gives back, its least time on screen, and managing the card by resetting into the console menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/ngh_test_support.h"
#include "card_screen_fixture.h"
#include "e_application.h"
#include "e_system.h"
#include "io/e_cardwork.h"
#include "io/e_memorycard.h"
#include "heap_test_support.h"
#include "jobs/loadjobs.h"
#include "registry/savegame.h"
#include "registry/settingsblock.h"
#include "simulator/core/nghlayout.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/nghsavecache.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/neighborhood.h"
#include "resource/e_resourceloader.h"
#include "modes/gameflowshared.h"
#include "threads/e_backgroundworker.h"
#include "scratch_folder.h"
#include "sdk_vi.h"
#include "sub_host.h"
#include "threads/e_frameclock.h"
#include "ui/memcard/loadgametarget.h"
#include "ui/memcard/savegametarget.h"
#include "tree_paths.h"

namespace cardflows_test {

using namespace memcardtest;
using Options = std::vector<std::u16string>;

// The engine clock's step for one frame. At 30 frames a second the 600-frame bounds below allow 20
// seconds and the 300-frame ones 10.
constexpr f32 kFrameSeconds = 1.0f / 30.0f;

// Runs one card flow at a time outside the selector's own control: `Load` and `Save` build it on
// an idle selector, and the helpers run frames until it asks, informs or ends. Flows refer to the
// selector, so it has to outlive them.
class CardFlowTest : public CardScreenFixture {
protected:
    void SetUp() override
    {
        CardScreenFixture::SetUp();
        // A worker is started only if none is running. `mWorker` stays empty otherwise, and
        // `TearDown` uses that to stop only a worker this fixture started.
        if (!gBackgroundWorker || !gBackgroundWorker->IsRunning()) {
            mWorker = std::make_unique<EBackgroundWorker>();
            ASSERT_EQ(mWorker->Start(), 1);
        }
        // The load-job flag and the card-work flag are global; each case begins with the job
        // marked done and no card work going on.
        LoadJobDone.store(true);
        SetBackgroundCardWork(0);
        // The clock starts from zero, so cases can compare the total time directly with the least
        // time the saving message must stay.
        EFrameClock::sTotalTime = 0.0;
        // The card images of this case alone: cases of this program may run side by side.
        mCardsDir = SubConfig().cardsDir;
        // The folder has to change before `FreshCards`, which deletes the card images in whatever
        // folder is configured.
        SubConfig().cardsDir = scratchdir::Make("cards");
        FreshCards();
        UIDB::SetInt("MEM_source", 99);   // a selector without a first action owns the flows here
        selector = std::make_unique<M2MTarget>();
    }
    void TearDown() override
    {
        // The flow goes before the selector it holds a reference to. The cards are then reset
        // while the scratch folder is still configured, and only after that is the old folder
        // restored.
        cardFlow.reset();
        selector.reset();
        FreshCards();
        SubConfig().cardsDir = mCardsDir;
        if (mWorker) {
            mWorker->Stop();
            mWorker.reset();
        }
        // A case can stop while a flow is holding resets off, so they are allowed again here. The
        // check is needed because there may be no system object.
        if (gSystem)
            gSystem->SetResetAllowed(1);
        CardScreenFixture::TearDown();
    }

    // Both slots hold a blank formatted card of `sectors` sectors (the images of earlier tests are gone).
    static void FreshCards(u32 sectors = 256)
    {
        for (s32 slot : {0, 1}) {
            // Any busy or broken state left on the slot is cleared first. The card is then taken
            // out before its image is deleted and its size set, so that it comes back in blank and
            // with the new size.
            SubCardSetBusy(slot, 0);
            SubCardSetBroken(slot, false);
            SubCardSetDevice(slot, SubCardDevice::None);
            std::remove(SubCardImagePath(slot).c_str());
            SubCardSetBlankSectors(slot, sectors);
            SubCardSetDevice(slot, SubCardDevice::MemoryCard);
        }
    }
    // Takes the highlighted "no" of a yes-no question back to "yes".
    void AnswerYes()
    {
        RunUntilDialog(G2DTarget::kShown);
        // These questions open with "no" highlighted, so one step up reaches "yes". Unlike
        // `Answer`, this doesn't wait for the box to close; the caller's next wait runs those
        // frames, so a short information box that follows isn't missed.
        Write("0G2D_DPAD_UP");
        Write("0G2D_X_BUTTON");
    }

    // Builds a load flow on the slot and hands it to `cardFlow`. The reference returned is valid
    // until `cardFlow` is reset or replaced. An earlier flow is destroyed only after the new one
    // has been constructed; cases that need the other order reset it themselves.
    LoadGameTarget& Load(s32 slot, u32 flags = M2MTarget::kLoadFlags)
    {
        // The selection is set before construction because the flow's constructor reads it from
        // the selector.
        selector->SetSelectedCard(slot);
        auto flow = std::make_unique<LoadGameTarget>(*selector, slot, flags);
        LoadGameTarget& made = *flow;
        cardFlow = std::move(flow);
        return made;
    }
    // Works as `Load` does. The flags decide how far the flow goes: 0 is an ordinary save, while
    // 250 and 406 are the silent and the full check before a new game.
    SaveGameTarget& Save(s32 slot, u32 flags)
    {
        selector->SetSelectedCard(slot);
        auto flow = std::make_unique<SaveGameTarget>(*selector, slot, flags);
        SaveGameTarget& made = *flow;
        cardFlow = std::move(flow);
        return made;
    }
    // One frame of the game: the engine clock moves on as the System's frame begin would move it.
    void Frame()
    {
        // The harness doesn't move the engine clock, so it is stepped here, before the frame that
        // reads it. Frames run directly on the harness, as `Answer` does, pass without engine
        // time.
        EFrameClock::sTotalTime += kFrameSeconds;
        flow.Frames(1);
    }
    // Zero while the flow is running; the loops below stop at any other value.
    s32 Status() { return cardFlow->GetStatus(); }
    // Frames until the flow's dialog with options is on screen (its body answered), or the flow has ended
    // (an empty text).
    std::u16string Ask()
    {
        // A frame runs before the first look at the dialog, which gives the flow a chance to react
        // to what the case has just changed. An empty text also comes back if 600 frames pass
        // without a question, so cases expecting no question check the status as well.
        for (int i = 0; i < 600 && Status() == 0; ++i) {
            Frame();
            // The option count separates questions from information boxes, which have none. The
            // flow is its own dialog data, hence the cast across to that base.
            if (dialog->GetState() == G2DTarget::kShown && dynamic_cast<UIDialogData*>(cardFlow.get())->number_of_selections > 0)
                return Text("0G2D_body_text");
        }
        return u"";
    }
    Options ShownOptions()
    {
        Options options;
        const s32 count = dynamic_cast<UIDialogData*>(cardFlow.get())->number_of_selections;
        // Only as many names are read as the flow says it has options. For two options the third
        // name is left alone, since it isn't part of the question.
        for (const char* name : {"0G2D_sel0", "0G2D_sel1", "0G2D_sel2"})
            if (s32(options.size()) < count)
                options.push_back(Text(name));
        return options;
    }
    // Returns 0 if the flow is still running after 600 frames, so a flow that hangs fails the
    // caller's comparison.
    s32 RunToEnd()
    {
        for (int i = 0; i < 600 && Status() == 0; ++i)
            Frame();
        return Status();
    }
    // Frames until the information box with this body is on screen.
    bool RunUntilInfo(const char16_t* body)
    {
        for (int i = 0; i < 300 && Status() == 0; ++i) {
            Frame();
            const s32 state = dialog->GetState();
            // A box counts from loading until fully shown. Information boxes can be replaced
            // quickly, and waiting for the shown state alone could miss one.
            if (state >= G2DTarget::kLoading && state <= G2DTarget::kShown && Text("0G2D_body_text") == body)
                return true;
        }
        return false;
    }

    std::unique_ptr<CardFlow>          cardFlow;
    std::unique_ptr<EBackgroundWorker> mWorker;
    std::string                        mCardsDir;
};

// ---- The sample disc's texts -------------------------------------------------------------------------------

TEST(CardScreenTexts, TheSampleDiscHoldsATextForEveryKeyTheCardScreensShow)
{
    std::ifstream in(treepaths::SampleDiscSources() + "/memcard_strings.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, std::string> texts;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        // A usable line is a key, a tab and a text; empty lines, lines starting with '#' and lines
        // without a tab are skipped. Only the first tab splits, so the text may contain more.
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // Looking a key up in the map adds an empty text if it is absent, so a missing key and an
    // empty text fail in the same way.
    for (const auto& [key, text] : MemCardTexts())
        EXPECT_FALSE(texts[key].empty()) << key;
}

// ---- Loading -----------------------------------------------------------------------------------------------

TEST_F(CardFlowTest, LoadingFromAnotherDeviceExplainsItAndCancelEndsWithStatusSix)
{
    Cards(SubCardDevice::OtherDevice, SubCardDevice::MemoryCard);
    Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_wrongdevice_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Cancel"}));
    // One step down from "Retry" takes "Cancel".
    Answer(1);
    EXPECT_EQ(RunToEnd(), CardFlow::kCancelled);
}

TEST_F(CardFlowTest, LoadingACardWithoutASaveSaysSoAndOkEndsWithStatusSix)
{
    LoadGameTarget& load = Load(1);
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 1);
    // This has to come before `Ask`, which runs past information boxes without reporting them.
    EXPECT_TRUE(RunUntilInfo(u"ngc_info_checkingdata_body")) << "the checks run under the checking message";
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body");
    EXPECT_EQ(ShownOptions(), (Options{u"ok"}));
    EXPECT_EQ(load.GetStep(), LoadGameTarget::kNoSave);
    Answer(0);
    EXPECT_EQ(RunToEnd(), CardFlow::kCancelled);
}

TEST_F(CardFlowTest, ABrokenCardIsFormattedAfterTwoYesesWithResetsHeldOffMeanwhile)
{
    ASSERT_NE(gSystem, nullptr);
    // The broken state lasts until the format clears it or `FreshCards` does, so "Retry" here
    // would meet the same dialog.
    SubCardSetBroken(0, true);
    Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_corrupt_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"ngc_format", u"Cancel"}));
    Answer(1);
    EXPECT_EQ(Ask(), u"ngc_yesno_format_body");
    EXPECT_EQ(dialog->GetPreselection(), 1) << "\"no\" highlighted";
    // Both questions highlight "no", so `Answer(0)` would refuse the format.
    AnswerYes();
    EXPECT_EQ(Ask(), u"ngc_yesno_formaterase_body");
    AnswerYes();
    ASSERT_TRUE(RunUntilInfo(u"ngc_info_formatting_body"));
    EXPECT_EQ(gSystem->GetResetAllowed(), 0u) << "no reset while the card is formatted";
    EXPECT_EQ(Ask(), u"ngc_ok_goodformat_body");
    EXPECT_EQ(gSystem->GetResetAllowed(), 1u);
    // "ok" doesn't end the flow: it goes back to the checks, which now find a readable card
    // without a save.
    Answer(0);
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body") << "\"ok\" checks the formatted card again";
}

TEST_F(CardFlowTest, ACardPulledDuringADialogIsExplainedAndRetryGoesOnInTheOtherSlot)
{
    LoadGameTarget& load = Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body");
    // The card in use leaves while the other slot keeps its own. That is what lets "Retry" move on
    // to slot 1, and the flow then has to update its own slot, the selector's card and the UI
    // variable together.
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    EXPECT_EQ(Ask(), u"ngc_ok_loadgame_memcardremoved_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Cancel"}));
    Answer(0);
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body") << "checked in slot 1";
    EXPECT_EQ(load.GetSlot(), 1);
    EXPECT_EQ(selector->GetSelectedCard(), 1);
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 1);
}

TEST_F(CardFlowTest, RetryAfterRemovalWithNoCardAnywhereEndsWithStatusEight)
{
    Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body");
    // With both slots empty, "Retry" has nowhere to go, so the flow ends instead of asking again.
    Cards(SubCardDevice::None, SubCardDevice::None);
    EXPECT_EQ(Ask(), u"ngc_ok_loadgame_memcardremoved_body");
    Answer(0);
    EXPECT_EQ(RunToEnd(), CardFlow::kCardLostTwice);
}

TEST_F(CardFlowTest, ADiscErrorDuringADialogChecksEverythingAgain)
{
    LoadGameTarget& load = Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body");
    // Raising the count is how a disc error screen makes itself known to the flow. The question on
    // screen is dropped and the checks start over, so the checking message comes before the same
    // question and the flow is still running.
    EApplication::sDiscErrorScreens.fetch_add(1);
    EXPECT_TRUE(RunUntilInfo(u"ngc_info_checkingdata_body"));
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body");
    EXPECT_EQ(load.GetStatus(), CardFlow::kRunning);
}

TEST_F(CardFlowTest, TheRecordSizeWordFollowsTheSelectedSlot)
{
    // All three flows get slot 1 as an argument, and only the selector's card differs: 1 gives the
    // word 2, and -1 gives -1. So the word follows the selection and not the argument.
    Save(1, 0);
    EXPECT_EQ(UIDB::GetInt("MemoryCardRecordSize"), 2);
    cardFlow.reset();
    selector->SetSelectedCard(-1);
    cardFlow = std::make_unique<SaveGameTarget>(*selector, 1, 0);
    EXPECT_EQ(UIDB::GetInt("MemoryCardRecordSize"), -1);
    cardFlow.reset();
    // A value neither case would write, which shows that the load flow sets the word itself and
    // doesn't just leave the -1 from before.
    UIDB::SetInt("MemoryCardRecordSize", 7);
    cardFlow = std::make_unique<LoadGameTarget>(*selector, 1, 19);
    EXPECT_EQ(UIDB::GetInt("MemoryCardRecordSize"), -1);
}

// ---- Checking a card before a new game ------------------------------------------------------------------

TEST_F(CardFlowTest, TheSilentAndFullChecksEndWithoutAQuestion)
{
    struct Case {
        const char*   name;
        SubCardDevice device;
        u32           flags;
        s32           status;
    };
    // Both flag sets contain 2, which ends the flow before the saving message, so a blank card
    // passes with `kDone` although nothing is written. With the silent flags, an empty slot and a
    // wrong device end in different statuses without a dialog.
    for (const Case& c : {Case{"empty slot, silent", SubCardDevice::None, 250, CardFlow::kNoCardAtStart},
                          Case{"another device, silent", SubCardDevice::OtherDevice, 250, CardFlow::kEndedWithoutResult},
                          Case{"blank card, silent", SubCardDevice::MemoryCard, 250, CardFlow::kDone},
                          Case{"blank card, full check", SubCardDevice::MemoryCard, 406, CardFlow::kDone}}) {
        Cards(c.device, SubCardDevice::MemoryCard);
        // Cleared after the cards are inserted, so the log holds only what the flow itself calls.
        SubCardClearCallLog();
        Save(0, c.flags);
        EXPECT_EQ(Ask(), u"") << c.name << ": no question";
        EXPECT_EQ(Status(), c.status) << c.name;
        for (const SubCardCall& call : SubCardCallLog())
            EXPECT_TRUE(call.function != "CARDWrite" && call.function != "CARDCreate") << c.name << ": nothing written";
        cardFlow.reset();
        // Lets the dialog of the finished flow close before the next one opens its own.
        flow.Frames(10);
    }
}

TEST_F(CardFlowTest, AFullCardEndsTheSilentCheckAndOffersManagingInTheFullOne)
{
    // The silent check reports the lack of space only through its status, while the full one asks
    // and adds managing the card as a third option.
    FreshCards(64);   // cards too small for the save
    Save(0, 250);
    EXPECT_EQ(Ask(), u"");
    EXPECT_EQ(Status(), CardFlow::kNoSpace);
    cardFlow.reset();
    flow.Frames(10);

    Save(0, 406);
    EXPECT_EQ(Ask(), u"ngc_ok_nospace_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Continue", u"ngc_manage_memcard"}));
}

// ---- Saving ----------------------------------------------------------------------------------------------------

TEST_F(CardFlowTest, SavingOntoAFullCardOffersRetryAndGoingOnWithoutSaving)
{
    FreshCards(64);
    Save(1, 0);
    EXPECT_EQ(Ask(), u"ngc_ok_nospace_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Continue"}));
    // One step down takes "Continue", which has a status of its own, so the caller can tell going
    // on without a save from a cancelled one.
    Answer(1);
    EXPECT_EQ(RunToEnd(), CardFlow::kGoOnWithoutSaving);
}

TEST_F(CardFlowTest, SavingOntoACardOfAnotherEncodingOffersFormatting)
{
    // The encoding is changed while slot 0 is empty; the card is then put back, so the flow meets
    // it as a newly inserted one.
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    ASSERT_TRUE(SubCardSetEncoding(0, 1));
    Cards(SubCardDevice::MemoryCard, SubCardDevice::MemoryCard);
    Save(0, 0);
    EXPECT_EQ(Ask(), u"ngc_ok_corrupt_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Continue", u"ngc_format"}));
    Answer(2);
    EXPECT_EQ(Ask(), u"ngc_yesno_format_body");
}

TEST_F(CardFlowTest, SavingFromAnotherDeviceAsksAndASilentCheckDoesNot)
{
    Cards(SubCardDevice::MemoryCard, SubCardDevice::OtherDevice);
    Save(1, 0);
    EXPECT_EQ(Ask(), u"ngc_ok_wrongdevice_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"Continue"}));
    // Cancelling is not the same as choosing "Continue": it ends without a result, where
    // "Continue" on a full card ends with `kGoOnWithoutSaving`.
    Answer(0, true);
    EXPECT_EQ(RunToEnd(), CardFlow::kEndedWithoutResult);
}

TEST_F(CardFlowTest, RetryAfterRemovalWithFlag128EndsWithStatusEight)
{
    // 406 is 256 + 128 + 16 + 4 + 2, so clearing 2 leaves 404 with flag 128 still set.
    Save(0, 406 & ~2u);   // a full check that goes on to the saving message
    ASSERT_TRUE(RunUntilInfo(u"ngc_info_checkingdata_body"));
    // Slot 1 still holds a card, yet "Retry" ends the flow. A load in the same position would go
    // on in the other slot.
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    EXPECT_EQ(Ask(), u"ngc_ok_savegame_memcardremoved_body");
    Answer(0);
    EXPECT_EQ(RunToEnd(), CardFlow::kCardLostTwice);
}

// A save whose write fails (no neighbourhood to write): the background steps hold the game and give it back,
// the message stays 3 s, and the failure is the damaged-card dialog.
TEST_F(CardFlowTest, TheBackgroundSaveHoldsTheGameWhileItRunsAndGivesItBack)
{
    ASSERT_NE(gResourceLoader, nullptr);
    // The client word and the lot view get values other than zero, so that the save clearing them
    // and later restoring them can both be seen.
    gResourceLoader->SetClientWord(5);
    gGameFlow.lotView = 3;
    WorldGlobals globals;
    globals.Pause();   // paused before the save: it stays paused after
    gWorldGlobals = &globals;
    EController* controller = EPlayerPorts::GetController(0);
    ASSERT_NE(controller, nullptr);
    // The height of the focus stack before the save; the flow's grab must add exactly one layer
    // and take it away again.
    const s32 layers = controller->GetFocusStack().top;
    SaveGameTarget& save = Save(0, 0);
    ASSERT_TRUE(RunUntilInfo(u"ngc_info_savingdata_body"));
    bool sawWork = false, sawGrab = false;
    f64 workEnded = -1.0;
    for (int i = 0; i < 400 && Status() == 0 &&
                    (save.GetStep() == SaveGameTarget::kAboutToSave || save.GetStep() == SaveGameTarget::kSaving);
         ++i) {
        // The save step is a sequence: the lot view is held at zero from step 3 to 9, and the
        // input grab and the cleared client word from step 4 to 9. Each is checked only within its
        // own range.
        if (save.GetSaveStep() >= 3 && save.GetSaveStep() < 10) {
            EXPECT_EQ(gGameFlow.lotView, 0u);
        }
        if (save.GetSaveStep() >= 4 && save.GetSaveStep() <= 9) {
            sawGrab = true;
            EXPECT_EQ(gResourceLoader->GetClientWord(), 0u);
            const EFocusStack& focus = controller->GetFocusStack();
            EXPECT_EQ(focus.top, layers + 1);
            EXPECT_EQ(focus.layers[focus.top].priority, 100u) << "the grab is the top layer";
        }
        if (IsBackgroundCardWork())
            sawWork = true;
        else if (sawWork && workEnded < 0.0)
            workEnded = EFrameClock::sTotalTime;
        Frame();
    }
    // Proves the loop really passed through the grabbed steps; otherwise the checks inside it
    // could have been skipped unnoticed.
    EXPECT_TRUE(sawGrab);
    EXPECT_FALSE(IsBackgroundCardWork());
    EXPECT_GE(EFrameClock::sTotalTime, SaveGameTarget::kLeastSavingSeconds) << "the message stayed 3 s";
    EXPECT_EQ(Ask(), u"ngc_ok_damaged_body") << "a write that failed with the card present";
    EXPECT_EQ(gGameFlow.lotView, 3u);
    EXPECT_EQ(gResourceLoader->GetClientWord(), 5u);
    EXPECT_EQ(controller->GetFocusStack().top, layers);
    EXPECT_EQ(save.GetInputGrab(), 0u);
    EXPECT_NE(globals.IsPaused(), 0u) << "not unpaused by a save that did not pause it";
    // Both are global and would carry over into later cases.
    gGameFlow.lotView = 0;
    gResourceLoader->SetClientWord(0);
}

using CardFlowDeathTest = CardFlowTest;

// GoogleTest runs suites whose names end in "DeathTest" before the others, which is what the alias
// is for.
TEST_F(CardFlowDeathTest, ManagingTheCardResetsIntoTheConsoleMenu)
{
    FreshCards(64);
    Save(0, 406);
    ASSERT_EQ(Ask(), u"ngc_ok_nospace_body");
    RunUntilDialog(G2DTarget::kShown);
    // Two steps down from "Retry" reach the third option, managing the card.
    Write("0G2D_DPAD_DOWN");
    Write("0G2D_DPAD_DOWN");
    // The block runs in a child process, because the reset ends the program. It must exit with
    // code 0 and print the reset message; if 100 frames pass without a reset, the child exits with
    // 3 and the case fails.
    EXPECT_EXIT(
        {
            VIInit();
            Write("0G2D_X_BUTTON");
            for (int i = 0; i < 100; ++i)
                Frame();
            std::exit(3);
        },
        testing::ExitedWithCode(0), "OSResetSystem: hot reset \\(kind 1\\), code 0, to the console menu");
}


// ---- Saving and loading a game ----------------------------------------------------------------------------

// A game in memory: the neighbourhood file object with its save cache, a neighbourhood with a family, and the
// current settings, as the save-game layer finds them in a running game.
class CardGameTest : public CardFlowTest {
protected:
    void SetUp() override
    {
        CardFlowTest::SetUp();
        // 10u << 20 is 10 MiB.
        heaptest::GiveHeap(EHeap::GetVMHeap(), 10u << 20);
        NghResFile::ResetPart1Checksums();
        gNghResFile = &file;
        gNeighborhood = &neighborhood;
        SettingsBlock::SetCurrent(&settings);
        ASSERT_EQ(SaveGame::InstallUserDataHandlers(file), 1);
        neighborhood.SetName(u"Saved town");
        // What part 0 of every save holds: the type attributes and each house's globals and house record.
        database = ObjectDatabase::Create();
        gObjectDatabase = database;
        // Houses are numbered from 1 to 16, and each gets the same six chunks filled from its own
        // number, so the contents of one house differ from those of another.
        for (u32 h = 1; h <= 16; ++h) {
            file.SetCurrentHouse(h);
            nghtest::AddChunks(file, {{nghtest::Tag("SIMI"), 1, nghtest::Pattern(64, u8(h))},
                                      {nghtest::Tag("HOUS"), 1, nghtest::Pattern(32, u8(h))},
                                      {nghtest::Tag("Arry"), 11, nghtest::Pattern(40, u8(h))},
                                      {nghtest::Tag("objt"), 0, nghtest::Pattern(16, u8(h))},
                                      {nghtest::Tag("ObjM"), 1, nghtest::Pattern(60, u8(h))},
                                      {nghtest::Tag("DUMP"), 1, nghtest::Pattern(8, u8(h))}});
        }
        // The loop leaves house 16 current; the cases start from house 1.
        file.SetCurrentHouse(1);
    }
    void TearDown() override
    {
        // The flow goes first, while the game it works on is still in place. The globals are then
        // cleared because they point at members of this fixture, and the database is destroyed
        // only once its global no longer leads to it.
        cardFlow.reset();
        SettingsBlock::SetCurrent(nullptr);
        gNeighborhood = nullptr;
        gNghResFile = nullptr;
        gObjectDatabase = nullptr;
        ObjectDatabase::Destroy(database);
        CardFlowTest::TearDown();
    }
    // Runs the save flow on the slot to its end, answering "yes" to an overwrite question.
    s32 SaveTo(s32 slot)
    {
        Save(slot, 0);
        for (int i = 0; i < 600 && Status() == 0; ++i) {
            Frame();
            // The question appears only if the card already has a save, so it is looked for on
            // each frame instead of being waited for. Returns 0 if the flow hasn't ended after 600
            // frames.
            if (dialog->GetState() == G2DTarget::kShown && Text("0G2D_body_text") == u"ngc_yesno_overwrite_body")
                AnswerYes();
        }
        return Status();
    }

    ObjectDatabase* database = nullptr;
    NghResFile      file;
    Neighborhood    neighborhood;
    SettingsBlock   settings;
};

TEST_F(CardGameTest, AGameSavedToTheCardIsLoadedBackWithTheInputGrabbedWhileTheJobRuns)
{
    // The volume shows which settings are in force: 2 goes onto the card, 7 replaces it in memory
    // afterwards, and the load must bring back 2. The neighbourhood's name is followed in the same
    // way.
    settings.SetEffectsVolume(2);
    // Starts at the other slot, so the 1 read after the save must have been written by the flow.
    UIDB::SetInt("SelectedMemoryCard", 0);
    ASSERT_EQ(SaveTo(1), CardFlow::kDone);
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 1) << "the slot saved to";
    EXPECT_FALSE(IsBackgroundCardWork());
    u32 exists = 0;
    EXPECT_EQ(SaveGame::SaveFileExists(1, &exists), 1);
    EXPECT_EQ(exists, 1u);

    settings.SetEffectsVolume(7);
    neighborhood.SetName(u"Renamed since");
    gResourceLoader->SetClientWord(5);
    EController* controller = EPlayerPorts::GetController(0);
    ASSERT_NE(controller, nullptr);
    const s32 layers = controller->GetFocusStack().top;
    LoadGameTarget& load = Load(1);
    EXPECT_EQ(Ask(), u"ngc_yesno_loadgame_confirm_memcard_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Yes", u"No"}));
    // "Yes" is highlighted here. The button is written directly because `Answer` would run on
    // until the box has gone and three frames more, and the background job could pass unobserved.
    Write("0G2D_X_BUTTON");
    bool sawJob = false;
    for (int i = 0; i < 600 && Status() == 0; ++i) {
        // Background step 1 is the time the job runs: the client word must be cleared and the grab
        // on top. `sawJob` makes sure this was really observed.
        if (load.GetStep() == LoadGameTarget::kLoading && load.GetBackgroundStep() == 1) {
            sawJob = true;
            EXPECT_EQ(gResourceLoader->GetClientWord(), 0u);
            const EFocusStack& focus = controller->GetFocusStack();
            EXPECT_EQ(focus.top, layers + 1);
            EXPECT_EQ(focus.layers[focus.top].priority, 100u);
        }
        Frame();
    }
    EXPECT_TRUE(sawJob);
    EXPECT_EQ(Status(), CardFlow::kDone);
    EXPECT_FALSE(IsBackgroundCardWork());
    EXPECT_EQ(controller->GetFocusStack().top, layers) << "the grab popped";
    EXPECT_EQ(gResourceLoader->GetClientWord(), 5u) << "the prefetch word restored";
    EXPECT_EQ(settings.GetEffectsVolume(), 2) << "the card's settings";
    EXPECT_EQ(std::u16string(neighborhood.GetName().CStr()), u"Saved town") << "the card's neighbourhood";
    gResourceLoader->SetClientWord(0);
}

TEST_F(CardGameTest, OverwritingAsksWithNoHighlightedAndNoEndsWithoutSaving)
{
    ASSERT_EQ(SaveGame::CheckCard(0), 1);
    // Puts a save on the card without going through the flow, so that the flow finds something to
    // overwrite.
    ASSERT_EQ(SaveGame::SaveAll(0, 1, 0), 1);
    // The save just made wrote to the card, so the log is cleared to leave only the flow's calls
    // for the check at the end.
    SubCardClearCallLog();
    Save(0, 0);
    EXPECT_EQ(Ask(), u"ngc_yesno_overwrite_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Yes", u"No"}));
    EXPECT_EQ(dialog->GetPreselection(), 1);
    // "No" is already highlighted, so no step down is needed.
    Answer(0);
    EXPECT_EQ(RunToEnd(), CardFlow::kEndedWithoutResult);
    for (const SubCardCall& call : SubCardCallLog())
        EXPECT_NE(call.function, "CARDWrite") << "nothing written";
}

TEST_F(CardGameTest, ACardPulledAsTheSaveStartsEndsInTheSaveFailedDialogAfterThreeSeconds)
{
    gGameFlow.lotView = 4;
    WorldGlobals globals;   // the simulation runs
    gWorldGlobals = &globals;
    ASSERT_EQ(globals.IsPaused(), 0u);
    SaveGameTarget& save = Save(0, 0);
    // Runs up to save step 5, when the game is already held but the save isn't finished, so the
    // card disappears in the middle of the work.
    for (int i = 0; i < 600 && save.GetSaveStep() != 5; ++i)
        Frame();
    ASSERT_EQ(save.GetSaveStep(), 5);
    EXPECT_NE(globals.IsPaused(), 0u) << "paused while the save runs";
    Cards(SubCardDevice::None, SubCardDevice::MemoryCard);
    // With the card gone, the failure is reported as a failed save; when the card is still there,
    // the damaged-card text is used. The three seconds are kept in both cases.
    EXPECT_EQ(Ask(), u"ngc_ok_savefailed_body");
    EXPECT_GE(EFrameClock::sTotalTime, SaveGameTarget::kLeastSavingSeconds);
    EXPECT_EQ(ShownOptions(), (Options{u"ok"}));
    EXPECT_EQ(gGameFlow.lotView, 4u) << "given back before the message";
    // The counterpart to a game paused beforehand: here the save did the pausing, so it has to
    // undo it.
    EXPECT_EQ(globals.IsPaused(), 0u) << "the simulation runs again";
    Answer(0);
    EXPECT_EQ(RunToEnd(), CardFlow::kEndedWithoutResult);
    gGameFlow.lotView = 0;
}

// A save whose bytes on the card were changed after it was written: the save-complete marker cleared (an
// interrupted write), or the settings file overwritten.
TEST_F(CardGameTest, AnUnusableSaveIsExplainedAndDeletingItChecksTheCardAgain)
{
    ASSERT_EQ(SaveGame::CheckCard(0), 1);
    ASSERT_EQ(SaveGame::SaveAll(0, 1, 0), 1);
    const u8 cleared[4] = {0, 0, 0, 0};
    // Four zero bytes over the marker make the save count as incomplete, so the checks reject it
    // before any question about loading.
    ASSERT_EQ(gMemoryCard->WriteFile(kNghCardFileName, 0, 4, kNghMarkerOffset, cleared), 1);
    Load(0);
    EXPECT_EQ(Ask(), u"ngc_ok_wrongsavedgame_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"ngc_deletefile", u"Cancel"}));
    // One step down takes deleting. The presses are written directly because `Answer` could run
    // past the checking message expected next.
    Write("0G2D_DPAD_DOWN");
    Write("0G2D_X_BUTTON");
    EXPECT_TRUE(RunUntilInfo(u"ngc_info_checkingdata_body"));
    EXPECT_EQ(Ask(), u"ngc_ok_nosavedgame_body") << "the file deleted and the card checked again";
    // Preset to 1, so the 0 below must come from the call.
    u32 exists = 1;
    SaveGame::SaveFileExists(0, &exists);
    EXPECT_EQ(exists, 0u);
}

TEST_F(CardGameTest, ALoadThatFailsOffersRetryDeletingAndCancel)
{
    ASSERT_EQ(SaveGame::CheckCard(0), 1);
    ASSERT_EQ(SaveGame::SaveAll(0, 1, 0), 1);
    std::vector<u8> garbage(64, 0xAB);
    // Only the settings are overwritten and the marker stays intact. The checks therefore pass and
    // the load question still appears; the damage shows only when the data is read.
    ASSERT_EQ(gMemoryCard->WriteFile(kNghCardFileName, 0, u32(garbage.size()), kNghSettingsOffset, garbage.data()), 1);
    LoadGameTarget& load = Load(0);
    EXPECT_EQ(Ask(), u"ngc_yesno_loadgame_confirm_memcard_body");
    Answer(0);
    EXPECT_EQ(Ask(), u"ngc_ok_loadfailed_body");
    EXPECT_EQ(ShownOptions(), (Options{u"Retry", u"ngc_deletefile", u"Cancel"}));
    EXPECT_EQ(load.GetStep(), LoadGameTarget::kLoadFailed);
    EXPECT_FALSE(IsBackgroundCardWork()) << "cleared on the failing way out too";
    // Two steps down from "Retry" reach "Cancel".
    Answer(2);
    EXPECT_EQ(RunToEnd(), CardFlow::kCancelled);
}

// The sample disc's card-selector and dialog movies in the harness, with the game's own buttons (A and B are
// the game's actions 5 and 6, the movies' select and cancel keys): the player saves from the save list over
// the save already on the card, and the selector hands back once the save flow is done.

class CardMovieTest : public CardGameTest {
protected:
    void SetUp() override
    {
        // Set before the base `SetUp`, which hands the table to the harness when it starts.
        actions = gGameActions;
        actionCount = sizeof gGameActions / sizeof gGameActions[0];
        CardGameTest::SetUp();
        // The fixture's idle selector is removed and given a few frames to go while the double
        // still answers. Only then are the movies added, so the selector the case makes starts
        // with them.
        selector.reset();   // the test opens the selector with the sample disc's movies
        flow.Frames(4);
        flow.UseDouble("");
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_g2d", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_m2m", &problem)) << problem;
    }
    // One press of the pad, then frames, noting every step and save step the selector's save flow takes.
    void PressAndWait(u16 button, u32 frames = 4)
    {
        // The button is down for one frame and released for the rest, so it counts as a single
        // press. With the default of 4 this runs 6 frames in all.
        uiflow::Harness::Pad(0, button);
        Frames(1);
        uiflow::Harness::Pad(0, 0);
        Frames(frames + 1);
    }
    void Frames(u32 count)
    {
        for (u32 i = 0; i < count; ++i) {
            Frame();
            // Fetched again on each frame, because the selector deletes a finished flow and a
            // pointer kept from the frame before could be stale.
            auto* save = dynamic_cast<SaveGameTarget*>(selector ? selector->GetFlow() : nullptr);
            if (save && save->GetStatus() == CardFlow::kRunning) {
                // A step is noted only when it differs from the last one, so the lists give the
                // order of steps and not their length. They are sampled after each frame: a step
                // entered and left within one frame isn't recorded. Save steps are noted only
                // during `kSaving`.
                if (steps.empty() || steps.back() != save->GetStep())
                    steps.push_back(save->GetStep());
                if (save->GetStep() == SaveGameTarget::kSaving &&
                    (saveSteps.empty() || saveSteps.back() != save->GetSaveStep()))
                    saveSteps.push_back(save->GetSaveStep());
            }
        }
    }
    std::vector<s32> steps, saveSteps;
};

TEST_F(CardMovieTest, TheSaveListIsSavedFromWithThePadOverTheSaveOnTheCard)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    ASSERT_EQ(SaveGame::CheckCard(0), 1);
    ASSERT_EQ(SaveGame::SaveAll(0, 1, 0), 1);
    // With a card in slot 0 only, the list's first entry is the save that will be overwritten.
    Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
    UIDB::SetInt("MEM_source", M2MTarget::kFromOptions);
    selector = std::make_unique<M2MTarget>();
    for (int i = 0; i < 90 && !(selector->IsLoaded() && selector->IsListReady()); ++i)
        Frames(1);
    ASSERT_TRUE(selector->IsListReady()) << "the selector's movie did not load";
    Frames(4);
    // Drops requests made while opening, so the check at the end sees only the one made on
    // leaving.
    Flows();
    PressAndWait(PAD_BUTTON_A);
    ASSERT_NE(dynamic_cast<const SaveGameTarget*>(selector->GetFlow()), nullptr) << "the save flow on slot 0 " << selector->GetSelectedCard() << " mode " << selector->GetMode() << " step " << selector->GetStep() << " cursor " << selector->GetCursor();
    for (int i = 0; i < 200 && !(dialog->GetState() == G2DTarget::kShown &&
                                 Text("0G2D_body_text") == u"ngc_yesno_overwrite_body");
         ++i)
        Frames(1);
    ASSERT_EQ(Text("0G2D_body_text"), u"ngc_yesno_overwrite_body");
    // The overwrite question highlights "no"; up moves to "yes" before A takes it.
    PressAndWait(PAD_BUTTON_UP);
    PressAndWait(PAD_BUTTON_A);
    for (int i = 0; i < 400 && selector->GetMode() != M2MTarget::kWaitForClose; ++i)
        Frames(1);
    // The path of a save that succeeds, as sampled once a frame. Adding or renumbering a step of
    // the save flow changes these lists.
    EXPECT_EQ(steps, (std::vector<s32>{0, 1, 7, 18, 19}));
    EXPECT_EQ(saveSteps, (std::vector<s32>{0, 3, 4, 5, 7, 8, 9, 10, 11}));
    EXPECT_EQ(selector->GetFlow(), nullptr) << "the selector deleted the finished flow";
    EXPECT_EQ(Flows(), std::vector<s32>{39}) << "PAUSE_SUBMENU_GAME";
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 1);
    EXPECT_EQ(UIDB::GetInt("MEM_destination"), M2MTarget::kToPauseSubmenu);
    EXPECT_EQ(UIDB::GetInt("SelectedMemoryCard"), 0);
}

} // namespace cardflows_test
