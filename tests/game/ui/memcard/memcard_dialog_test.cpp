// The memory-card machine's message dialog on the real dialog screen: a flow's message shows its text from
// "MemCardStrings" with its mode's options, and the option the player takes ends the flow; and every text
// and option word the flows show is on the sample disc.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "card_screen_fixture.h"
#include "memcard/cardops.h"
#include "memcard/memcardflow.h"
#include "memcard/memcardmessagedialog.h"
#include "memcard/memcardstatemachine.h"
#include "tree_paths.h"

namespace memcard_dialog_test {

using Dialog = MemoryCardMessageDialog;

// What the fake card's save returns: 0 makes it fail, 1 lets it succeed. It sits at namespace
// scope because the capture-free lambdas below can reach no fixture member.
s32 gSaveResult = 0;
u32 gSaves = 0;

// Builds card operations on which only the save can go wrong. The save reads `gSaveResult` when it
// is called, so a test can change the outcome between two attempts of one flow.
CardOps FailingSaveOps()
{
    CardOps ops{};
    ops.getCardState = [](s32, s32* state) { *state = 1; return 1; };
    ops.getFreeBlocks = [](s32, u32* full) { *full = 0; return 1; };
    ops.saveToCard = [](s32, u32) { ++gSaves; return gSaveResult; };
    return ops;
}

class MachineDialogTest : public memcardtest::CardScreenFixture {
protected:
    void SetUp() override
    {
        CardScreenFixture::SetUp();
        // Both globals outlive a test, so each test starts again from a failing save and a count
        // of zero.
        gSaveResult = 0;
        gSaves = 0;
        MemCardFlow::Reset();
        MemCardFlow::SetMainMachine(&main);
        mOps = FailingSaveOps();
        CardOpsSet::Install(&mOps);
        machine.Startup();
    }
    void TearDown() override
    {
        // The machine goes down while the card operations are still installed; the pointer to
        // `mOps` is withdrawn before the fixture, and `mOps` with it, is destroyed.
        machine.Shutdown();
        CardOpsSet::Install(nullptr);
        MemCardFlow::Reset();
        CardScreenFixture::TearDown();
    }
    // The machine's frames beside the UI's, until its dialog state is up.
    void UntilDialogState()
    {
        // Ten frames at most, so a flow that never asks ends in the assertion below instead of
        // hanging the test.
        for (int i = 0; i < 10 && machine.CurrentStateId() != MemCardStateMachine::kDialog; ++i) {
            machine.Update(1.0f / 60.0f);
            flow.Frames(1);
        }
        ASSERT_EQ(machine.CurrentStateId(), MemCardStateMachine::kDialog);
    }
    s32 RunToResult(s32 kind)
    {
        // A result of 0 counts as still running. If nothing arrives within 30 frames that 0 is
        // returned, and the caller's comparison reports it.
        for (int i = 0; i < 30 && MemCardFlow::GetResult(kind) == 0; ++i) {
            machine.Update(1.0f / 60.0f);
            flow.Frames(1);
        }
        return MemCardFlow::GetResult(kind);
    }

    GameStateMachine    main{0, GameStateMachine::MakeTag('K', 'I', 'N', 'S')};
    MemCardStateMachine machine;
    CardOps             mOps;
};

TEST_F(MachineDialogTest, AFailedSaveShowsItsTextOnTheDialogScreenAndItsOkEndsTheFlow)
{
    ASSERT_EQ(MemCardFlow::Request(5), 5);
    UntilDialogState();
    EXPECT_EQ(machine.GetDialog()->GetMessageA(), 10);
    EXPECT_EQ(Question(), u"ngc_ok_savefailed_body");
    EXPECT_EQ(Text("0G2D_sel0"), u"ok");
    EXPECT_EQ(dialog->GetCount(), 1) << "an error offers one option";
    Answer(0);
    EXPECT_EQ(RunToResult(5), MemCardFlow::kResultFailure);
    // One save only: taking the option ended the flow without another attempt.
    EXPECT_EQ(gSaves, 1u);
    EXPECT_EQ(dialog->GetState(), G2DTarget::kIdle);
}

TEST_F(MachineDialogTest, TheRetryOfAFailedLiveSaveIsTakenOnTheDialogScreen)
{
    ASSERT_EQ(MemCardFlow::Request(7), 7);
    UntilDialogState();
    EXPECT_EQ(machine.GetDialog()->GetMessageA(), 7);
    EXPECT_EQ(Question(), u"ngc_ok_savefailed_body");
    // Changed after the first save has failed and before the answer, so only the repeated save
    // succeeds; the two together make the count of 2 below.
    gSaveResult = 1;
    Answer(0);   // its one option goes on: the save runs again
    EXPECT_EQ(RunToResult(7), MemCardFlow::kResultSuccess);
    EXPECT_EQ(gSaves, 2u);
}

TEST_F(MachineDialogTest, ShuttingTheMachineDownTakesItsBoxDown)
{
    ASSERT_EQ(MemCardFlow::Request(5), 5);
    UntilDialogState();
    Question();
    // Shut down with the question still unanswered. `TearDown` calls `Shutdown` again afterwards,
    // so the machine has to accept a second call.
    machine.Shutdown();
    flow.Frames(30);
    EXPECT_EQ(dialog->GetState(), G2DTarget::kIdle);
}

// The keys of the sample disc's card texts.
std::set<std::string> SampleDiscKeys()
{
    std::set<std::string> keys;
    std::ifstream file(treepaths::SampleDiscSources() + "/memcard_strings.txt");
    // A key is the text before the first tab; a line without a tab is taken whole, since `find`
    // then gives `npos`. Blank lines and lines starting with '#' are skipped.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            keys.insert(line.substr(0, line.find('\t')));
    return keys;
}

TEST(MemoryCardMessageDialogTexts, EveryMessageAndOptionTheFlowsShowIsOnTheSampleDisc)
{
    const std::set<std::string> keys = SampleDiscKeys();
    // An unopened file yields an empty set, which stops the test here rather than at every key.
    ASSERT_FALSE(keys.empty());
    const struct {
        s32 group;
        s32 code;
    } messages[] = {
        {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 18}, {0, 23},
        {0, 24}, {0, 26}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 9}, {1, 10}, {1, 12}, {1, 17}, {2, 4},
    };
    for (const auto& m : messages) {
        const char* key = Dialog::MessageKey(m.group, m.code);
        // Has to stop the test on null, because the lookup below builds a `std::string` from the
        // pointer.
        ASSERT_NE(key, nullptr) << m.group << " " << m.code;
        EXPECT_EQ(keys.count(key), 1u) << key;
    }
    EXPECT_EQ(Dialog::MessageKey(0, 11), nullptr) << "a code no flow selects has no text";
    // Walks the modes as consecutive numbers, so a mode added between these two is covered without
    // a change here.
    for (s32 mode = Dialog::kModeYesNo; mode <= Dialog::kModeOverwrite; ++mode) {
        const Dialog::Options& options = Dialog::OptionsOf(mode);
        for (s32 i = 0; i < options.count; ++i)
            EXPECT_EQ(keys.count(options.keys[i]), 1u) << mode << " " << options.keys[i];
    }
}

} // namespace memcard_dialog_test
