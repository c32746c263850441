// The memory-card machine: the request mailbox, the dispatcher's results and the suspension of the main
// machine, the flows' messages and answers over a scripted card, the give-up after repeated failures, the
// Background save, and a flow through the save-game layer itself.
#include <gtest/gtest.h>

#include <memory>

#include "heap_test_support.h"
#include "memcard/cardops.h"
#include "memcard/memcardflow.h"
#include "memcard/memcardmessagedialog.h"
#include "memcard/memcardstatemachine.h"
#include "memcard/memcardstates.h"
#include "ngc/e_ngcmemorycard.h"
#include "sdk_test.h"
#include "threads/e_backgroundworker.h"

namespace memcard_test {

using M = MemCardStateMachine;

// The scripted card: what each query reports and how the writes go.
struct Card {
    s32 state = 1;
    u32 full = 0, broken = 0, exists = 1, unusable = 0, refused = 0;
    s32 saveResult = 1;
    s32 loadResult = 1;
    u32 saves = 0, loads = 0, reloads = 0, writes = 0;
    bool writeOnWorker = false;
};
Card gCard;

CardOps ScriptedOps()
{
    CardOps ops{};
    ops.getCardState = [](s32, s32* state) { *state = gCard.state; return 1; };
    ops.getFreeBlocks = [](s32, u32* full) { *full = gCard.full; return 1; };
    ops.queryFile = [](s32, u32* exists) { *exists = gCard.exists; return 1; };
    ops.isFileMissing = [](s32, u32* missing) { *missing = gCard.exists ? 0 : 1; return 1; };
    ops.isCardBroken = [](s32, u32* broken) { *broken = gCard.broken; return 1; };
    ops.accessSaveFile = [](s32, u32* ok) { *ok = 1; return 1; };
    ops.checkSaveFile = [](s32, u32* unusable) { *unusable = gCard.unusable; return 1; };
    ops.formatCard = [](s32) { return 1; };
    ops.mountCard = [](s32) { return 1; };
    ops.loadSettings = [](s32, u32* refused) { *refused = gCard.refused; return 1; };
    ops.loadFromCard = [](s32) { ++gCard.loads; return gCard.loadResult; };
    ops.saveToCard = [](s32, u32) { ++gCard.saves; return gCard.saveResult; };
    ops.writeAll = [](s32) {
        ++gCard.writes;
        gCard.writeOnWorker = gBackgroundWorker && gBackgroundWorker->IsWorkerThread();
        return gCard.saveResult;
    };
    ops.reloadSettings = [](s32) { ++gCard.reloads; return 1; };
    ops.reloadCurrentHouse = [] { ++gCard.reloads; return 1; };
    return ops;
}

// The dialog screen as the machine's tests need it: it keeps the record shown and answers it through the
// record's selection delegate, as the real screen does once its box has gone.
class ScreenDouble : public UIDialogScreen {
public:
    void ShowDialog(UIDialogData* data) override { shown = data; }
    void HideDialog() override { shown = nullptr; }
    void ChangeContinueType(s32) override {}
    u32  IsDialogBusy() override { return shown != nullptr; }
    u32  IsDialogUp() const override { return shown != nullptr; }
    bool Holds(const UIDialogData* data) const override { return data && data == shown; }
    void Forget(const UIDialogData* data) override
    {
        ++forgets;
        if (data == shown)
            shown = nullptr;
    }
    void Choose(s32 selection)
    {
        UIDialogData* data = shown;
        shown = nullptr;
        data->selectionCallback.Call<void, s32>(selection);
    }

    UIDialogData* shown = nullptr;
    u32           forgets = 0;
};

bool gQuitting = false;
s32  gGaveUpSlot = -1;
u32  gGaveUpBits = 0;

class MemCardTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        gCard = Card{};
        gQuitting = false;
        gGaveUpSlot = -1;
        gGaveUpBits = 0;
        MemCardFlow::Reset();
        UIDialogScreen::Install(&screen);
        MemCardFlow::SetHooks({[] { return gQuitting; },
                               [](s32 slot, u32 bits) { gGaveUpSlot = slot; gGaveUpBits = bits; }});
        MemCardFlow::SetMainMachine(&main);
        mOps = ScriptedOps();
        CardOpsSet::Install(&mOps);
        machine.Startup();
        Frame();
    }
    void TearDown() override
    {
        machine.Shutdown();
        CardOpsSet::Install(nullptr);
        MemCardFlow::Reset();
        UIDialogScreen::Withdraw(&screen);
        heaptest::WithMainHeap::TearDown();
    }
    void Frame(f32 dt = 1.0f / 60.0f) { machine.Update(dt); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    MemoryCardMessageDialog& Dialog() { return *machine.GetDialog(); }
    // Runs frames until the dialog state is up (false when it does not come within `n` frames).
    bool UntilDialog(int n = 10)
    {
        for (int i = 0; i < n; ++i) {
            if (machine.CurrentStateId() == M::kDialog)
                return true;
            Frame();
        }
        return machine.CurrentStateId() == M::kDialog;
    }
    // Takes the option of the box on screen that gives the answer, and runs the frames that hand it back.
    void AnswerDialog(s32 answer)
    {
        ASSERT_TRUE(UntilDialog());
        ASSERT_EQ(screen.shown, machine.GetDialog()) << "the box on screen is the machine's";
        const MemoryCardMessageDialog::Options& options = MemoryCardMessageDialog::OptionsOf(Dialog().GetMode());
        s32 selection = -1;
        for (s32 i = 0; i < options.count; ++i)
            if (options.answers[i] == answer)
                selection = i;
        ASSERT_GE(selection, 0) << "mode " << Dialog().GetMode() << " offers no option answering " << answer;
        screen.Choose(selection);
        Frames(2);
    }
    // Runs frames until the flow of that kind has a result (0 when none came within `n` frames).
    s32 RunToResult(s32 kind, int n = 30)
    {
        for (int i = 0; i < n; ++i) {
            if (s32 result = MemCardFlow::GetResult(kind))
                return result;
            Frame();
        }
        return MemCardFlow::GetResult(kind);
    }

    GameStateMachine    main{0, GameStateMachine::MakeTag('K', 'I', 'N', 'S')};
    ScreenDouble        screen;
    MemCardStateMachine machine;
    CardOps             mOps;
};

TEST(MemCardFlowMailbox, ARequestIsTakenOnlyWhenNothingIsPendingAndOfAFlowKind)
{
    MemCardFlow::Reset();
    for (s32 kind : {1, 2, 3, 4, 5, 7, 8}) {
        EXPECT_EQ(MemCardFlow::Request(kind), kind);
        EXPECT_EQ(MemCardFlow::Request(kind == 1 ? 2 : 1), 0) << "one is pending";
        MemCardFlow::GetMailbox().request = 0;
    }
    for (s32 kind : {-1, 0, 6, 9})
        EXPECT_EQ(MemCardFlow::Request(kind), 0) << "kind " << kind;
    MemCardFlow::Reset();
}

TEST(MemCardFlowMailbox, AResultIsOnlyReportedToTheKindOfTheLastFlow)
{
    MemCardFlow::Reset();
    MemCardFlow::GetMailbox().lastKind = 5;
    MemCardFlow::GetMailbox().result = 1;
    EXPECT_EQ(MemCardFlow::GetResult(5), 1);
    EXPECT_EQ(MemCardFlow::GetResult(2), 0);
    ASSERT_EQ(MemCardFlow::Request(2), 2);
    EXPECT_EQ(MemCardFlow::GetResult(5), 0) << "a new request clears the last result";
    MemCardFlow::Reset();
}

TEST_F(MemCardTest, StartupRegistersTheStatesInOrderAndIdlesInTheDispatcher)
{
    ASSERT_EQ(machine.GetStateCount(), u32(M::kStateCount));
    for (u32 i = 0; i < machine.GetStateCount(); ++i)
        EXPECT_EQ(machine.StateAt(i)->id, M::kRegistrationOrder[i]);
    EXPECT_EQ(M::kRegistrationOrder[6], M::kFinish);
    EXPECT_EQ(machine.CurrentStateId(), M::kDispatcher);
    EXPECT_NE(machine.GetDialog(), nullptr);
}

TEST_F(MemCardTest, ASuccessfulSaveSuspendsTheMainMachineUntilItEndsWithResultOne)
{
    ASSERT_EQ(MemCardFlow::Request(5), 5);
    Frame();
    EXPECT_TRUE(main.suspended);
    EXPECT_EQ(MemCardFlow::GetResult(5), 0) << "running";
    EXPECT_EQ(RunToResult(5), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gCard.saves, 1u);
    EXPECT_FALSE(main.suspended);
    EXPECT_EQ(machine.CurrentStateId(), M::kDispatcher);
}

TEST_F(MemCardTest, AFlowThatFailsEndsWithResultTwo)
{
    gCard.state = 0;                       // no usable card: the load shows its message
    ASSERT_EQ(MemCardFlow::Request(1), 1);
    ASSERT_TRUE(UntilDialog());
    EXPECT_EQ(Dialog().GetMessageA(), 6);
    EXPECT_EQ(Dialog().GetMode(), 6);
    EXPECT_TRUE(main.suspended);
    AnswerDialog(2);
    EXPECT_EQ(RunToResult(1), MemCardFlow::kResultFailure);
    EXPECT_FALSE(main.suspended);
}

TEST_F(MemCardTest, ALoadRunsTheCheckChainAndLoadsFromTheCard)
{
    ASSERT_EQ(MemCardFlow::Request(1), 1);
    EXPECT_EQ(RunToResult(1), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gCard.loads, 1u);

    gCard.full = 1;                        // a full card: its message, then the chain runs again
    ASSERT_EQ(MemCardFlow::Request(1), 1);
    ASSERT_TRUE(UntilDialog());
    EXPECT_EQ(Dialog().GetMessageA(), 24);
    EXPECT_EQ(Dialog().GetMode(), 9);
    gCard.full = 0;
    AnswerDialog(2);
    EXPECT_EQ(RunToResult(1), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gCard.loads, 2u);
}

TEST_F(MemCardTest, ARequestWhileQuittingToTheMenuIsAnsweredThreeWithoutAFlow)
{
    gQuitting = true;
    ASSERT_EQ(MemCardFlow::Request(5), 5);
    Frame();
    EXPECT_EQ(MemCardFlow::GetResult(5), MemCardFlow::kResultQuitting);
    EXPECT_FALSE(main.suspended);
    EXPECT_EQ(screen.forgets, 1u) << "the machine's box is taken down";
    Frames(3);
    EXPECT_EQ(gCard.saves, 0u);
    EXPECT_EQ(machine.CurrentStateId(), M::kDispatcher);
}

TEST_F(MemCardTest, TheLiveGameSaveLeavesTheMainMachineRunning)
{
    ASSERT_EQ(MemCardFlow::Request(7), 7);
    Frame();
    EXPECT_FALSE(main.suspended);
    EXPECT_EQ(RunToResult(7), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gCard.saves, 1u);
}

TEST_F(MemCardTest, AFailedLiveGameSaveIsRetriedNotReportedAsSuccess)
{
    gCard.saveResult = 0;
    ASSERT_EQ(MemCardFlow::Request(7), 7);
    ASSERT_TRUE(UntilDialog());
    EXPECT_EQ(Dialog().GetMessageA(), 7) << "the retry message, not a success";
    EXPECT_TRUE(main.suspended) << "the game waits while the player answers";
    EXPECT_EQ(MemCardFlow::GetResult(7), 0);
    gCard.saveResult = 1;
    AnswerDialog(2);
    EXPECT_EQ(RunToResult(7), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gCard.saves, 2u);
}

TEST_F(MemCardTest, RepeatedSaveFailuresOfferTheGiveUpWhichRecordsItInTheGameFlow)
{
    gCard.saveResult = 0;
    MemCardFlow::GetWords().slot = 1;
    MemCardFlow::GetWords().slotState[1] = 2;
    ASSERT_EQ(MemCardFlow::Request(3), 3);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(UntilDialog()) << attempt;   // the save's own failure message
        ASSERT_EQ(Dialog().GetMessageA(), 10);
        AnswerDialog(2);                         // its one option: the save fails
        ASSERT_TRUE(UntilDialog()) << attempt;   // the retry message
        ASSERT_EQ(Dialog().GetMessageA(), 7);
        AnswerDialog(2);
    }
    ASSERT_TRUE(UntilDialog());
    AnswerDialog(2);                            // the fourth failure
    ASSERT_TRUE(UntilDialog());
    EXPECT_EQ(Dialog().GetMessageB(), 12) << "the give-up question";
    AnswerDialog(1);
    EXPECT_EQ(RunToResult(3), MemCardFlow::kResultFailure);
    EXPECT_EQ(gGaveUpSlot, 1);
    EXPECT_EQ(gGaveUpBits, 2u);
}

TEST_F(MemCardTest, TheSaveWithFormatWritesTheCardOnTheBackgroundThread)
{
    gCard.exists = 0;                           // the write creates the save file
    EBackgroundWorker* const programWorker = gBackgroundWorker;
    EBackgroundWorker worker;
    ASSERT_EQ(worker.Start(), 1);
    main.suspended = true;
    machine.PushState(M::kSaveWithFormat);
    Frame();
    ASSERT_EQ(machine.CurrentStateId(), M::kSaveWithFormat);
    for (int i = 0; i < 40 && machine.CurrentStateId() != M::kDispatcher; ++i) {
        ETimedEvent wait;
        wait.Sleep(16);                          // the Application thread waits; the worker writes
        Frame();
    }
    EXPECT_EQ(machine.CurrentStateId(), M::kDispatcher);
    EXPECT_EQ(MemCardFlow::GetMailbox().result, MemCardFlow::kResultSuccess) << "the flow succeeded";
    EXPECT_EQ(gCard.writes, 1u);
    EXPECT_TRUE(gCard.writeOnWorker);
    EXPECT_FALSE(main.suspended) << "the game runs on while the card is written";
    worker.Stop();
    gBackgroundWorker = programWorker;
}

TEST_F(MemCardTest, WithoutABackgroundWorkerTheSaveWithFormatFailsInsteadOfWaiting)
{
    EBackgroundWorker* const programWorker = gBackgroundWorker;
    gBackgroundWorker = nullptr;
    gCard.exists = 0;
    machine.PushState(M::kSaveWithFormat);
    const bool shown = UntilDialog();
    gBackgroundWorker = programWorker;
    ASSERT_TRUE(shown);
    EXPECT_EQ(Dialog().GetMessageA(), 10);
    EXPECT_EQ(gCard.writes, 0u);
    EXPECT_TRUE(main.suspended);
}

TEST_F(MemCardTest, ResetClearsTheFlowWordsAndReturnsToTheDispatcher)
{
    MemCardFlow::GetWords().retries = 3;
    MemCardFlow::GetWords().message[1][0] = u'x';
    MemCardFlow::GetMailbox().busy = 1;
    machine.Reset();
    Frame();
    EXPECT_EQ(MemCardFlow::GetWords().retries, 0);
    EXPECT_EQ(MemCardFlow::GetWords().message[1][0], u'\0');
    EXPECT_EQ(MemCardFlow::GetMailbox().busy, 0u);
    EXPECT_EQ(machine.CurrentStateId(), M::kDispatcher);
}

TEST_F(MemCardTest, ThroughTheSaveGameLayerAnEmptySlotOrAnotherDeviceIsNoUsableCard)
{
    CardOpsSet::Install(nullptr);               // the save-game layer itself, over the console's card
    std::unique_ptr<ENgcMemoryCard> own;
    if (!gMemoryCard)
        own = std::make_unique<ENgcMemoryCard>();
    for (SubCardDevice device : {SubCardDevice::None, SubCardDevice::OtherDevice}) {
        SubCardSetDevice(0, device);
        ASSERT_EQ(MemCardFlow::Request(1), 1);
        ASSERT_TRUE(UntilDialog());
        EXPECT_EQ(Dialog().GetMessageA(), 6) << "no usable card";
        AnswerDialog(2);
        EXPECT_EQ(RunToResult(1), MemCardFlow::kResultFailure);
    }
    SubCardSetDevice(0, SubCardDevice::MemoryCard);
}

} // namespace memcard_test
