// The cooking screen through the flow-test harness with the sample disc's movie (tools/sample_disc/movies/
// q7x_ing.txt, loaded by the root movie when screen 25 opens), driven by recorded pad presses of a 60 Hz run:
// the flow's request that call 39 makes writes the screen's variables and asks for "MixIngredients"; the
// screen made as the in-game state makes it opens; the presses move through the tabs, choose two
// ingredients and cook, and the screen writes the result the tree's call waits for and asks for "ingame". The
// screen's state and the cell states the movie was sent are checked after every frame of the run.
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

using Strings = std::vector<std::string>;
constexpr u32 kMovieFrames = 2;   // frames of the 60 Hz run a frame of the movie spans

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
    // The screen as the frame leaves it: its tab, the last state the movie was sent for each cell ("-" never
    // sent), the mix slots (the chosen ingredient's id and count, "-" for an empty slot), the funds it shows and
    // the last state sent for the done button.
    std::string Moment() const
    {
        std::string moment = "tab " + std::to_string(screen->GetCurrentTab()) + " | cells";
        for (const std::string& state : cellStates)
            moment += " " + state;
        moment += " | mix";
        for (s32 slot = 0; slot < INGTarget::kMixSlots; ++slot) {
            const INGTarget::Entry& entry = screen->GetMixSlot(slot);
            moment += entry.count ? " " + std::to_string(IngredientDataTables::GetIngredientSmallIcon(entry.row) -
                                                         kitchen::SmallIcon(0)) +
                                        "x" + std::to_string(entry.count)
                                  : std::string(" -");
        }
        return moment + " | funds " + std::to_string(screen->GetFunds()) + " | done " + doneState;
    }
    // One frame, the movie's calls noted.
    void Step(const std::vector<uiflow::PadRow>& rows)
    {
        flow.Run(rows, 1, 1.0f / 60.0f);
        const std::vector<uiflow::Call> calls = flow.TakeCalls();
        NoteCellStates(calls, &cellStates);
        for (const uiflow::Call& call : calls)
            if (call.function == "SetDoneButtonState" && call.args.size() == 1)
                doneState = call.args[0];
    }
    // One press of the buttons at the next frame, released the frame after, then frames of a 60 Hz run
    // until half a second has gone, one at a time: the moments that differ from the frame before's, in order.
    // The movie runs at 30 frames a second, so a press shows by the second frame after the press's own; a
    // change later than that fails.
    Strings Press(u16 buttons)
    {
        const u32 at = flow.Frame() + 1;
        return uiflow::ChangesWithin(flow, at, kMovieFrames, 30, [&] { Step({{at, 0, buttons}, {at + 1, 0, 0}}); }, [&] { return Moment(); });
    }

    cooking_flow::World              cook;
    uiflow::Harness&                 flow = cook.flow;
    WorldGlobals&                    globals = cook.globals;
    Person                           counter;
    cooking_fixture::CounterModule   module;
    std::unique_ptr<INGTarget>       screen;
    std::vector<std::string>         cellStates = std::vector<std::string>(12, "-");
    std::string                      doneState = "-";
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
    for (int i = 0; i < 60 && cellStates[0] == "-"; ++i)
        Step({});
    ASSERT_EQ(cellStates[0], "1") << "the movie's \"ING_CurrTab\" sent the cell states";
    EXPECT_EQ(screen->GetCurrentTab(), 0u);
    EXPECT_EQ(screen->GetLevelLimit(), 5);

    // Frame by frame, each press changes the screen once, within the movie's frame after the press, and nothing
    // else does. A moment: the tab, the twelve cell states, the mix slots, the funds shown and the done state.
    EXPECT_EQ(Press(PAD_BUTTON_DOWN),   // tab 1: type 5 (20, 21); every cell selectable
              Strings{"tab 1 | cells 1 1 1 1 1 1 1 1 1 1 1 1 | mix - - - - | funds 1000 | done -"});
    EXPECT_EQ(Press(PAD_BUTTON_A),      // ingredient 20 chosen: not again; no food yet
              Strings{"tab 1 | cells 0 1 1 1 1 1 1 1 1 1 1 1 | mix 20x1 - - - | funds 990 | done 0"});
    for (u32 tab = 2; tab <= 5; ++tab) {
        const std::string moment =
            "tab " + std::to_string(tab) + " | cells 1 1 1 1 1 1 1 1 1 1 1 1 | mix 20x1 - - - | funds 990 | done 0";
        EXPECT_EQ(Press(PAD_BUTTON_DOWN), Strings{moment});
    }
    // Tab 5 (type 2: 34, 35, 61): to cell 2 and back to cell 1 changes no state the screen shows.
    EXPECT_EQ(Press(PAD_BUTTON_RIGHT), Strings{});
    EXPECT_EQ(Press(PAD_BUTTON_LEFT), Strings{});
    EXPECT_EQ(Press(PAD_BUTTON_A),      // ingredient 34: types 5 and 2 make food 40
              Strings{"tab 5 | cells 0 1 1 1 1 1 1 1 1 1 1 1 | mix 20x1 34x1 - - | funds 950 | done 1"});
    EXPECT_NE(screen->FindMixFood(), nullptr);
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle) << "the tree still waits";

    EXPECT_EQ(Press(PAD_BUTTON_X), Strings{}) << "cooking ends the screen as it stands";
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
