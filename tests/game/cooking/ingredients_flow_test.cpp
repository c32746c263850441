// The cooking screen through the flow-test harness with the sample disc's movie (tools/sample_disc/movies/
// q7x_ing.txt, loaded by the root movie when screen 25 opens), driven by recorded pad presses of a 60 Hz run:
// the flow's request that call 39 makes writes the screen's variables and asks for "MixIngredients"; the
// screen made as the in-game state makes it opens; the presses move through the tabs, choose two
// ingredients and cook, and the screen writes the result the tree's call waits for and asks for "ingame".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../registry/registry_fixture.h"
#include "cooking_fixture.h"
#include "cooking_flow.h"
#include "flow/gameflow.h"
#include "input/e_controller.h"
#include "simulator/primitives/generickincall.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui_flow_harness.h"

namespace ingredients_flow_test {

using cooking_fixture::kCounterId;

class IngredientsFlowTest : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gQuickDataSet.Shutdown();
        gGameRegistry = &WithUIText({registrytest::Strings("PDAStrings", {{"fc_done", u"Done"}})});
        std::string problem;
        ASSERT_TRUE(cook.Start(true, &problem)) << problem;
        counter.ReplaceAttributes(30);
        module.counter = &counter;
        gObjectModule = &module;
    }
    void TearDown() override
    {
        screen.reset();
        gObjectModule = nullptr;
        cook.Stop();
        RegistryFixture::TearDown();
        gQuickDataSet.Shutdown();
    }
    std::vector<s32> TakeFlows() { return flow.TakeFlowCodes(); }
    // The last state the movie was sent for each cell (12 texts, "-" for a cell never sent).
    static void NoteCellStates(const std::vector<uiflow::Call>& calls, std::vector<std::string>* states)
    {
        for (const uiflow::Call& call : calls)
            if (call.function == "SetIngredientState" && call.args.size() == 2) {
                const s32 cell = std::stoi(call.args[0]);
                if (cell >= 1 && cell <= 12)
                    (*states)[size_t(cell - 1)] = call.args[1];
            }
    }
    // One press of the buttons at the next frame, released the frame after, then frames of a 60 Hz run
    // until half a second has gone.
    void Press(u16 buttons)
    {
        const u32 at = flow.Frame() + 1;
        flow.Run({{at, 0, buttons}, {at + 1, 0, 0}}, 30, 1.0f / 60.0f);
        NoteCellStates(flow.TakeCalls(), &cellStates);
    }

    cooking_flow::World              cook;
    uiflow::Harness&                 flow = cook.flow;
    WorldGlobals&                    globals = cook.globals;
    Person                           counter;
    cooking_fixture::CounterModule   module;
    std::unique_ptr<INGTarget>       screen;
    std::vector<std::string>         cellStates = std::vector<std::string>(12, "-");
};

TEST_F(IngredientsFlowTest, TheTreesRequestOpensTheScreenWhosePressesCookAndAnswerTheTree)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    // Call 39 in mode 12 reaches the flow's request (installed as the application installs it).
    GameFlow::InstallInventoryScreens();
    ASSERT_TRUE(GameFlow::SetInventoryVariables(0, 12, kCounterId, 5));
    GenericKinCall::SetScreenRequest(nullptr);
    EXPECT_EQ(UIDB::GetInt("ING_ModeP1"), 1);
    EXPECT_EQ(UIDB::GetInt("INV_LotNumber"), kCounterId);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0);
    flow.Frames(1);
    EXPECT_EQ(TakeFlows(), std::vector<s32>{FlowGotoTarget::kMixIngredients});

    // The in-game state makes the screen; the movie loads and shows tab 0 (type 1: ingredient 19 alone).
    screen = std::make_unique<INGTarget>();
    for (int i = 0; i < 60 && cellStates[0] == "-"; ++i) {
        flow.Frames(1);
        NoteCellStates(flow.TakeCalls(), &cellStates);
    }
    ASSERT_EQ(cellStates[0], "1") << "the movie's \"ING_CurrTab\" sent the cell states";
    EXPECT_EQ(screen->GetCurrentTab(), 0u);
    EXPECT_EQ(screen->GetLevelLimit(), 5);

    Press(PAD_BUTTON_DOWN);   // tab 1: type 5 (20, 21)
    EXPECT_EQ(screen->GetCurrentTab(), 1u);
    EXPECT_EQ((std::vector<std::string>(cellStates.begin(), cellStates.begin() + 3)),
              (std::vector<std::string>{"1", "1", "1"}));
    Press(PAD_BUTTON_A);      // ingredient 20 chosen
    EXPECT_EQ(screen->GetMixSlot(0).count, 1u);
    EXPECT_EQ(cellStates[0], "0") << "chosen: not again";
    EXPECT_EQ(screen->GetFunds(), 990);
    for (u32 tab = 2; tab <= 5; ++tab) {
        Press(PAD_BUTTON_DOWN);
        EXPECT_EQ(screen->GetCurrentTab(), tab);
    }
    Press(PAD_BUTTON_RIGHT);  // tab 5 (type 2: 34, 35, 61), cell 2
    Press(PAD_BUTTON_LEFT);   // back to cell 1: ingredient 34
    Press(PAD_BUTTON_A);
    EXPECT_EQ(screen->GetMixSlot(1).count, 1u);
    EXPECT_EQ(screen->GetFunds(), 950);
    EXPECT_NE(screen->FindMixFood(), nullptr) << "types 5 and 2 make food 40";
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle) << "the tree still waits";

    Press(PAD_BUTTON_X);      // cook
    EXPECT_EQ(gModalScreenResult, 1);
    EXPECT_EQ(counter.GetAttribute(14), 40);
    EXPECT_EQ(globals.GetFunds() + globals.GetPendingFunds(), 950);
    EXPECT_EQ(TakeFlows(), std::vector<s32>{FlowGotoTarget::kInGame});
}

TEST_F(IngredientsFlowTest, TheBookOpensFromThePadTurnsItsPagesAndClosesOnCancel)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    ASSERT_TRUE(GameFlow::SetInventoryVariables(0, 12, kCounterId, 5));
    screen = std::make_unique<INGTarget>();
    flow.Frames(30);
    Press(PAD_BUTTON_Y);
    ASSERT_NE(screen->GetRecipeBook(), nullptr) << "made by the screen's update";
    const RCPTarget& book = *screen->GetRecipeBook();
    flow.Frames(30);
    EXPECT_EQ(book.GetTabCount(), 8u) << "the movie read the count";
    Press(PAD_BUTTON_RIGHT);
    EXPECT_EQ(book.GetCurrentTab(), 1u);
    EXPECT_EQ(book.GetFirstRecipe(), 3u);
    Press(PAD_BUTTON_DOWN);
    Press(PAD_BUTTON_DOWN);
    Press(PAD_BUTTON_DOWN);
    EXPECT_EQ(book.GetSelection(), 2u);
    Press(PAD_BUTTON_B);
    EXPECT_EQ(screen->GetRecipeBook(), nullptr) << "closed and destroyed by the screen's next update";
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle) << "the cooking screen stays";
}

} // namespace ingredients_flow_test
