// The inventory through the handheld's movie (tools/sample_disc/movies/q7x_pda.txt, loaded by the HUD's movie
// once the shell answers), driven by recorded pad presses of a 60 Hz run, over the inventory's test world (its
// object types, build records, family inventory and the interactor manager with recording build tools): X asks
// for the inventory and the test, standing for the in-game state, hands the request to the shell, which makes
// the screen; right turns to the build tab, A chooses its first cell, the wall pack, which starts the wall tool;
// the tool reports walls used, then that the player left it. After every frame the test notes what the movie
// and the game read of the screen: "INV_BLD_display_info", the catalogue-open word, the exit flag, the tab and
// the first three cells (count text and bound picture). The same page is the shop's when the screen is made in
// shop mode (the sample game has no object that asks for it): its tabs turned and its first cells bought.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JotNativeHash.h"
#include "buildtools/wallmanipulator.h"
#include "flow/gameflow.h"
#include "input/e_controller.h"
#include "../inventory_fixture.h"
#include "pda/shell/pdatarget.h"
#include "sdk_pad.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uidbtarget.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_flow_harness.h"

namespace invflow_test {

using catalogue_fixture::RecordingBuildTool;
using inventory_fixture::InventoryWorld;
using inventory_fixture::RecordsBlock;
using inventory_fixture::TypeSpec;
using Strings = std::vector<std::string>;

// The game's buttons for the movie's keys: A (88), B (84), X (67) and right.
EControllerAction gActions[] = {{5, kButtonA}, {6, kButtonB}, {9, kButtonX}, {4, kButtonPadRight}};

constexpr u32 kMovieFrames = 2;   // frames of the 60 Hz run a frame of the movie spans
constexpr u32 kChair = 0x900;
constexpr u32 kFloorPicture = 0x11;

// Stands for the game's HUD, whose answer makes the root movie load the HUD's movie (the handheld's loader).
class HudStandIn : public UITarget {
public:
    HudStandIn() : UITarget("HUDTarget") { RegisterGet("HUD_exists"); }
    ~HudStandIn() override { UnregisterAll(); }
    char* GetVariable(const char*) override { return UIDialogAnswers::Text("loaded", 7); }
};

class InventoryFlowTest : public InventoryWorld {
protected:
    void SetUp() override
    {
        InventoryWorld::SetUp();
        recorder.reset();   // the harness runs the UI host
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, std::size(gActions), &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_hud", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_pda", &problem)) << problem;
        flow.Host()->filtersEnabled = 1;
        uiflow::AllowDirections();
        hud = std::make_unique<HudStandIn>();
        database = std::make_unique<UIDBTarget>();   // the movies' "uidb:" reads, as the registry makes it

        RecordsBlock block;
        block.floors = {{10, 0x10, 1, u"Floor A"}, {10, kFloorPicture, 1, u"Floor B"}};
        InstallOffered(block);
        TypeSpec chair;
        chair.id = kChair;
        chair.functionFlags = 1;
        chair.price = 100;
        AddType(chair);
        Held().AddById(kChair, 2, 0);
        Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 14);
        Held().AddIngredient(INVTarget::kFloor, 1, 12);
    }
    void TearDown() override
    {
        shell.reset();
        hud.reset();
        database.reset();
        uiflow::StopWithPads(flow);
        InventoryWorld::TearDown();
    }

    INVTarget* Screen() const
    {
        return shell ? dynamic_cast<INVTarget*>(shell->GetApplication(0, PDATarget::kInventory)) : nullptr;
    }
    // The shell's movie, once the HUD's movie has loaded it on "_level8", says so on "_level1".
    static bool HandheldMovieLoaded()
    {
        JotValue*      hudLevel = JotGetLevel(1);
        JotNativeHash* hash = hudLevel ? hudLevel->GetNativeHash() : nullptr;
        JotValue*      loaded = hash ? hash->Lookup(JotNativeString("pdaLoaded")) : nullptr;
        return loaded && loaded->IsDefined();
    }
    // A variable of the handheld's page ("pageTitle", "row0", ...) as the movie holds it.
    static std::string Page(const char* name)
    {
        char value[64] = {};
        JotGetInternalVariable((std::string("_level8.pda.messages.") + name).c_str(), value, sizeof value);
        return value;
    }
    static std::string Picture(const char* name)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", Bound(name));
        return Bound(name) ? text : "-";
    }
    static std::string Cell(u32 i)
    {
        const std::string digits = "0" + std::to_string(i);
        const char16_t* count = UIDB::GetString(("Item_Count" + digits).c_str());
        std::string text = "\"";
        for (const char16_t* c = count; c && *c; ++c)
            text += char(*c);
        return text + "\"@" + Picture(("0InvItem_" + digits).c_str());
    }
    // What the frame leaves: the build tool's panel flag as the movie reads it, the catalogue-open word, the
    // screen's exit flag (not read here: reading clears it), the player's tab, the first three cells, the
    // walls held and how many times the wall tool was entered.
    std::string Moment()
    {
        if (shop)
            return ShopMoment();
        INVTarget* inventory = Screen();
        if (!inventory)
            return "no screen";
        const RecordingBuildTool* walls = BuildTool(kInteractorWall);
        const InventoryItem* held = Held().FindBySubtypeAndId(INVTarget::kWallTool, INVTarget::kWallToolId);
        return "info " + Ask(*inventory, "INV_BLD_display_info") +
               " | word " + std::to_string(gTheGameRegistry.Leave().catalogOpen) +
               " | exit " + std::to_string(inventory->GetExitPlaceMode()) +
               " | tab " + std::to_string(INVTarget::GetCurrentTab(0)) +
               " | cells " + Cell(0) + " " + Cell(1) + " " + Cell(2) +
               " | walls " + std::to_string(held ? held->GetCount() : 0) +
               " entered " + std::to_string(walls ? walls->walls.size() : 0);
    }
    // What the shop's page shows after a frame: its title and two rows, the shop's first three cells, then the
    // household's funds and what the family holds of the chair, of floor 0 and of walls.
    std::string ShopMoment()
    {
        const InventoryItem* floor = Held().FindBySubtypeAndId(INVTarget::kFloor, 0);
        const InventoryItem* walls = Held().FindBySubtypeAndId(INVTarget::kWallTool, INVTarget::kWallToolId);
        return Page("pageTitle") + " | " + Page("row0") + " | " + Page("row1") + " | cells " +
               Picture("0InvShpItem_00") + " " + Picture("0InvShpItem_01") + " " + Picture("0InvShpItem_02") +
               " | funds " + std::to_string(globals.funds) + " | chairs " + std::to_string(Held().CountById(kChair)) +
               " floor " + std::to_string(floor ? floor->GetCount() : 0) +
               " walls " + std::to_string(walls ? walls->GetCount() : 0);
    }
    // One frame with the pad's row; then the in-game state's part (requests 11..20 open an application of the
    // shell, request 8 closes it) and the cursor tools' frame.
    void Step(const std::vector<uiflow::PadRow>& rows)
    {
        flow.Run(rows, 1, 1.0f / 60.0f);
        for (s32 code : flow.TakeFlowCodes()) {
            if (code >= 11 && code <= 20 && shell)
                shell->OpenApplication(code);
            else if (code == 8)
                shell.reset();
        }
        InteractorManager::Instance()->Update(1.0f / 60.0f);
    }
    // Frames of a 60 Hz run until half a second has gone, from the frame after `at - 1`: the moments that
    // differ from the one before, in order. Each must come within the movie's frame after `at`.
    Strings Changes(const std::vector<uiflow::PadRow>& rows)
    {
        const u32 at = flow.Frame() + 1;
        return uiflow::ChangesWithin(flow, at, kMovieFrames, 30, [&] { Step(rows); }, [&] { return Moment(); });
    }
    // One press of the buttons at the next frame, released the frame after.
    Strings Press(u16 buttons)
    {
        const u32 at = flow.Frame() + 1;
        return Changes({{at, 0, buttons}, {at + 1, 0, 0}});
    }
    // What the running wall tool reports, then the frames after it.
    Strings Report(WallToolEvent& event)
    {
        const RecordingBuildTool* walls = BuildTool(kInteractorWall);
        EXPECT_TRUE(walls && !walls->walls.empty());
        if (!walls || walls->walls.empty())
            return {};
        std::string before = Moment();
        CatalogueWorld::Report(walls->walls.back(), event);
        Strings changes;
        if (Moment() != before)
            changes.push_back("at once: " + Moment());
        for (const std::string& change : Changes({}))
            changes.push_back(change);
        return changes;
    }

    bool                        shop = false;   // the moments are the shop page's
    uiflow::Harness             flow;
    std::unique_ptr<HudStandIn> hud;
    std::unique_ptr<UIDBTarget> database;
    std::unique_ptr<PDATarget>  shell;
};

TEST_F(InventoryFlowTest, TheBuildTabsWallPackRunsTheWallToolAndItsExitBringsTheCellsBack)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    shell = PDATarget::Create();   // the flow "PDA_Main"
    shell->OpenApplication(11);
    for (int i = 0; i < 240 && !HandheldMovieLoaded(); ++i)
        Step({});
    ASSERT_TRUE(HandheldMovieLoaded()) << "the HUD's movie loads the shell's";
    Changes({});
    ASSERT_EQ(Moment(), "no screen");

    // X: the flow "PDA_Inventory" makes the screen (browsing: word 9), whose page writes back its tab, tab 0,
    // which fills the cells: the chairs.
    const std::string chairs = "info 0 | word 9 | exit 0 | tab 0 | cells \"2\"@d59c7bb5 \"\"@- \"\"@- | walls 14 entered 0";
    const Strings opened = Press(PAD_BUTTON_X);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), chairs);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_FALSE(Screen()->IsShop());

    // Right: the build tab, the wall pack first, then the floor.
    const std::string buildTab =
        "info 0 | word 9 | exit 0 | tab 1 | cells \"14\"@df1a8e83 \"12\"@11 \"\"@- | walls 14 entered 0";
    EXPECT_EQ(Press(PAD_BUTTON_RIGHT), Strings{buildTab});

    // A on cell 0: the wall tool starts (its panel up, word 8) and the manager enters it with the pack's units,
    // in the tools' part of the same frame.
    EXPECT_EQ(Press(PAD_BUTTON_A),
              Strings{"info 1 | word 8 | exit 0 | tab 1 | cells \"14\"@df1a8e83 \"12\"@11 \"\"@- | walls 14 entered 1"});
    const WallManipulatorEnterParams& record = BuildTool(kInteractorWall)->walls.back();
    EXPECT_EQ(record.fence, 0u);
    EXPECT_EQ(record.remove, 0u);
    EXPECT_EQ(record.budget, 14);
    EXPECT_EQ(Ui("INV_BLD_item_count"), u"14");
    EXPECT_EQ(Bound("InvBldItem"), 0xDED7B027u);

    // The tool builds three walls: taken from the pack; the cells keep their texts until the screen fills them.
    WallToolEvent built(InteractorEvent::kCommit, 0);
    built.flag = INVTarget::kWallToolId;
    built.amount = -3;
    EXPECT_EQ(Report(built),
              Strings{"at once: info 1 | word 8 | exit 0 | tab 1 | cells \"14\"@df1a8e83 \"12\"@11 \"\"@- | walls 11 entered 1"});

    // The player leaves the tool: its panel goes (0), the word is back to 9, the cells are cleared and the exit
    // flag set; the movie's next frame reads the flag once and writes the tab back, which fills the cells again.
    WallToolEvent left(InteractorEvent::kLeave, 0);
    left.flag = INVTarget::kWallToolId;
    EXPECT_EQ(Report(left),
              (Strings{"at once: info 0 | word 9 | exit 1 | tab 1 | cells \" \"@- \" \"@- \" \"@- | walls 11 entered 1",
                       "info 0 | word 9 | exit 0 | tab 1 | cells \"11\"@df1a8e83 \"12\"@11 \"\"@- | walls 11 entered 1"}));
    EXPECT_EQ(Pending(), -2) << "the released player's tool was put away";
    EXPECT_EQ(Ui("INV_BLD_item_count"), u"0");

    // B closes the handheld and the screen with it: the word is 0.
    Press(PAD_BUTTON_B);
    EXPECT_EQ(shell, nullptr);
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, 0u);

    // What the movie wrote of the screen's names: the tab as the page first showed and once after the exit.
    Strings written;
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name.find("INV_") != std::string::npos)
            written.push_back(write.name + " = " + write.value);
    EXPECT_EQ(written, (Strings{"0INV_current_tab = 0", "0INV_next_tab = 1", "0INV_item_selected = 0",
                                "0INV_current_tab = 1"}));
}

// The shop through the same page: an object's call for the inventory screens in mode 11 makes the screen the
// shop. X opens it on its last tab, the floors; A buys the first cell's pack when the shop says it can; right
// turns to the first tab, the chair, which A buys, and on to the walls, where A buys a pack of walls.
TEST_F(InventoryFlowTest, TheShopsPageBuysTheFirstCellOfEachTabItTurnsTo)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    ASSERT_TRUE(GameFlow::SetInventoryVariables(0, 11, 1, 0));
    globals.funds = 1000;
    shop = true;
    shell = PDATarget::Create();
    shell->OpenApplication(11);
    for (int i = 0; i < 240 && !HandheldMovieLoaded(); ++i)
        Step({});
    ASSERT_TRUE(HandheldMovieLoaded());
    Changes({});

    // Tabs: seating (the chair), walls (the wall tool alone) and floor tiles (two floors); the last shows.
    const Strings opened = Press(PAD_BUTTON_X);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "Shop | items 2 | tabs 3 | cells 10 11 - | funds 1000 | chairs 2 floor 0 walls 14");
    ASSERT_NE(Screen(), nullptr);
    EXPECT_TRUE(Screen()->IsShop());
    EXPECT_EQ(Screen()->GetShopPage(), 2u);

    // A: a pack of 20 of floor 0 for its price, 10.
    EXPECT_EQ(Press(PAD_BUTTON_A), Strings{"Shop | items 2 | tabs 3 | cells 10 11 - | funds 990 | chairs 2 floor 20 walls 14"});
    // Right wraps to the seating tab: the chair's picture in the first cell, the cells past it keeping theirs;
    // the page reads the tab's one item in its next frame.
    EXPECT_EQ(Press(PAD_BUTTON_RIGHT),
              (Strings{"Shop | items 2 | tabs 3 | cells d59c7bb5 11 - | funds 990 | chairs 2 floor 20 walls 14",
                       "Shop | items 1 | tabs 3 | cells d59c7bb5 11 - | funds 990 | chairs 2 floor 20 walls 14"}));
    EXPECT_EQ(Press(PAD_BUTTON_A),
              Strings{"Shop | items 1 | tabs 3 | cells d59c7bb5 11 - | funds 890 | chairs 3 floor 20 walls 14"});
    // The walls: the wall tool's pack, 20 walls for 20.
    EXPECT_EQ(Press(PAD_BUTTON_RIGHT),
              Strings{"Shop | items 1 | tabs 3 | cells df1a8e83 11 - | funds 890 | chairs 3 floor 20 walls 14"});
    EXPECT_EQ(Press(PAD_BUTTON_A),
              Strings{"Shop | items 1 | tabs 3 | cells df1a8e83 11 - | funds 870 | chairs 3 floor 20 walls 34"});

    Press(PAD_BUTTON_B);
    EXPECT_EQ(shell, nullptr);
    Strings written;
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name.find("INV_") != std::string::npos)
            written.push_back(write.name);
    EXPECT_EQ(written, (Strings{"0INV_SHP_item_selected", "0INV_SHP_next_tab", "0INV_SHP_item_selected",
                                "0INV_SHP_next_tab", "0INV_SHP_item_selected"}))
        << "the shop's page writes nothing of the inventory's";
}

} // namespace invflow_test
