// The cooking screen started by a behaviour tree: an object of the running lot runs a tree whose node is the
// generic person call 39 (mode 12, the counter object, level limit 5) through the interpreter's tick; the call
// reaches the flow's request the application installs, which writes the screen's variables and asks for
// "MixIngredients", and the node holds its tree while the screen is up. The screen made as the in-game state
// makes it opens with the sample disc's movie (tools/sample_disc/movies/q7x_ing.txt), recorded pad presses of
// a 60 Hz run choose two ingredients and cook, and the tree's next tick takes the screen's answer into temp 0
// and returns true.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../simulator/objects/operand_fixture.h"
#include "cooking_flow.h"
#include "flow/gameflow.h"
#include "simulator/primitives/dialog.h"
#include "simulator/primitives/generickincall.h"
#include "ui/base/uidb.h"
#include "ui_flow_harness.h"

namespace ingredients_tree_test {

constexpr s16 kCookTree = 4200;
constexpr u16 kGenericKinCall = 1;      // the generic person call's opcode
constexpr s16 kScreensSelector = 39;
constexpr s16 kRunnerId = 1;
constexpr s16 kCounterId = 77;
constexpr s32 kStopped = 0, kYielded = 1;   // how a tick ends: on a node holding its tree, or on a yield

class IngredientsTreeTest : public optest::OperandFixture {
protected:
    // One node: the generic call's screens selector, returning true or false as it answers.
    std::vector<treetest::Tree> ExtraTrees() override
    {
        return {treetest::Tree(kCookTree, {treetest::Node(kGenericKinCall, 254, 255, kScreensSelector)})};
    }
    void SetUp() override
    {
        OperandFixture::SetUp();
        std::string problem;
        ASSERT_TRUE(cook.Start(false, &problem)) << problem;
        runner = Place(kRunnerId);
        counter = Place(kCounterId);
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(counter, nullptr);
        counter->ReplaceAttributes(30);
        GenericKinCall::ResetScreenHold();
        // The call's screens go to the flow, as the application installs them.
        GameFlow::InstallInventoryScreens();
    }
    void TearDown() override
    {
        screen.reset();
        GenericKinCall::SetScreenRequest(nullptr);
        GenericKinCall::ResetScreenHold();
        cook.Stop();
        OperandFixture::TearDown();
    }
    static s16& Temp(WorldObjectImpl* object, s32 index)
    {
        return *object->SetDefaultArgument(index, object->GetDefaultArgument(index));
    }
    std::vector<s32> TakeFlows() { return flow.TakeFlowCodes(); }
    // A tick that found the tree still held on its call.
    void ExpectWaiting()
    {
        EXPECT_EQ(Tick(), kStopped) << "the node holds its tree while the screen is up";
        ASSERT_EQ(runner->GetFrameCount(), 2);
        EXPECT_EQ(runner->GetTopFrame()->GetTreeId(), kCookTree);
        EXPECT_EQ(runner->GetTopFrame()->GetNode(), 0);
    }
    // The lot's tick of the runner, then one frame of the UI.
    s32 Tick()
    {
        const s32 result = runner->RunTick(++tick);
        flow.Frames(1);
        return result;
    }
    // One press of the buttons at the next frame, released the frame after, then half a second of a 60 Hz
    // run, the lot ticking the runner at each frame.
    void Press(u16 buttons)
    {
        const u32 at = flow.Frame() + 1;
        flow.Run({{at, 0, buttons}, {at + 1, 0, 0}}, 2, 1.0f / 60.0f);
        for (int frame = 0; frame < 28; ++frame)
            ExpectWaiting();
    }

    cooking_flow::World              cook;
    uiflow::Harness&                 flow = cook.flow;
    optest::Scripted*                runner = nullptr;
    optest::Scripted*                counter = nullptr;
    std::unique_ptr<INGTarget>       screen;
    u32                              tick = 0;
};

TEST_F(IngredientsTreeTest, ATreesCallOpensTheScreenWhoseCookingAnswersTheTree)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    // The tree is called from the runner's loop, which yields at each tick once the tree has returned.
    PushFrame(runner, kRunnerId, {}, 0, source);
    ASSERT_TRUE(runner->PushTree(source, nullptr, kCookTree));
    // Player 0, mode 12 (cooking), the counter, level limit 5.
    Temp(runner, 0) = 0;
    Temp(runner, 1) = 12;
    Temp(runner, 2) = kCounterId;
    Temp(runner, 3) = 5;

    ExpectWaiting();
    EXPECT_EQ(UIDB::GetInt("ING_ModeP1"), 1);
    EXPECT_EQ(UIDB::GetInt("INV_LotNumber"), kCounterId);
    EXPECT_EQ(TakeFlows(), std::vector<s32>{FlowGotoTarget::kMixIngredients});

    // The in-game state makes the screen for the flow's code; its movie loads and sends the first tab's cells.
    screen = std::make_unique<INGTarget>();
    for (int i = 0; i < 30; ++i)
        ExpectWaiting();
    EXPECT_EQ(screen->GetLevelLimit(), 5);
    EXPECT_EQ(screen->GetCurrentTab(), 0u);

    Press(PAD_BUTTON_DOWN);   // tab 1: type 5 (20, 21)
    Press(PAD_BUTTON_A);      // ingredient 20
    EXPECT_EQ(screen->GetMixSlot(0).count, 1u);
    for (u32 tab = 2; tab <= 5; ++tab)
        Press(PAD_BUTTON_DOWN);
    EXPECT_EQ(screen->GetCurrentTab(), 5u);
    Press(PAD_BUTTON_A);      // tab 5 (type 2): ingredient 34
    EXPECT_EQ(screen->GetMixSlot(1).count, 1u);
    EXPECT_EQ(screen->GetFunds(), 950);
    ExpectWaiting();

    // Cooking answers the screen's result; the tree's next tick takes it and returns true.
    const u32 at = flow.Frame() + 1;
    flow.Run({{at, 0, PAD_BUTTON_X}, {at + 1, 0, 0}}, 3, 1.0f / 60.0f);
    EXPECT_EQ(gModalScreenResult, 1);
    EXPECT_EQ(counter->GetAttribute(14), 40) << "types 5 and 2 make food 40";
    EXPECT_EQ(TakeFlows(), std::vector<s32>{FlowGotoTarget::kInGame});
    Temp(runner, 0) = -5;
    EXPECT_EQ(runner->RunTick(++tick), kYielded);
    EXPECT_EQ(runner->GetErrorCode(), 0);
    ASSERT_EQ(runner->GetFrameCount(), 1) << "the tree returned";
    EXPECT_EQ(runner->GetTopFrame()->GetTreeId(), optest::kLoopTree);
    EXPECT_EQ(runner->scriptedRuns, 1) << "the loop ran on";
    EXPECT_EQ(Temp(runner, 0), 1) << "the screen's answer";
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle);
    EXPECT_FALSE(GenericKinCall::IsScreenHeld());
}

} // namespace ingredients_tree_test
