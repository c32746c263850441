// The handheld's build catalogue: the lists it browses (every type and record, whatever the house), the
// category list's two groups, the panel levels the movie walks through, the pages and their thumbnails, the
// tab steps, and what selecting an item starts, through the real inventory, catalogue records and tools.
#include "pda/buildcatalog/catalogtarget.h"

#include <string>

#include "../../pdainventory/inventory_fixture.h"
#include "household/inventory.h"
#include "objecttools/grabplaceinteractor.h"
#include "simulator/objectdata/objecttype.h"

namespace catalogtarget_test {

using catalogue_fixture::RecordingBuildTool;
using inventory_fixture::InventoryWorld;
using inventory_fixture::RecordsBlock;
using inventory_fixture::TypeSpec;

// The shape names of the twelve cells on a page, with player 0's digit in front.
constexpr const char* kCells[12] = {"0InvItem_00", "0InvItem_01", "0InvItem_02", "0InvItem_03",
                                    "0InvItem_04", "0InvItem_05", "0InvItem_06", "0InvItem_07",
                                    "0InvItem_08", "0InvItem_09", "0InvItem_10", "0InvItem_11"};

class BuildCatalogue : public InventoryWorld {
protected:
    void SetUp() override
    {
        InventoryWorld::SetUp();
        // The option under which the inventory opens as the catalogue; the last test switches it
        // off again.
        gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    }
    // `count` seats (function flags 1) with type ids from 0x700.
    void Seats(u32 count)
    {
        for (u32 i = 0; i < count; ++i) {
            TypeSpec spec;
            spec.id = 0x700 + i;
            spec.functionFlags = 1;
            AddType(spec);
        }
    }
    // `fences` fence styles (pictures 0x3000 + i), two wallpapers and three floors, none offered to any house.
    void Records(u32 fences)
    {
        RecordsBlock block;
        for (u32 i = 0; i < fences; ++i)
            block.fences.push_back({0x3000 + i, 10, 100 + i, u"Fence"});
        block.wallpapers = {{10, 0x2000, 0, u"Paper A"}, {10, 0x2001, 0, u"Paper B"}};
        block.floors = {{10, 0x1000, 0, u"Floor A"}, {10, 0x1001, 0, u"Floor B"}, {10, 0x1002, 0, u"Floor C"}};
        InstallOffered(block, 0);
    }
    // Ownership moves into `screen`; `catalogue` is a plain pointer to the same object, kept for
    // the calls the base type does not offer. It must not be used once the screen is closed or
    // replaced.
    BuildCatalogTarget& OpenCatalogue()
    {
        auto made = std::make_unique<BuildCatalogTarget>(0);
        catalogue = made.get();
        screen = std::move(made);
        return *catalogue;
    }
    // The movie's way into category c of the group shown: the cell, the select, then a tab with the same value.
    void Enter(u32 cell)
    {
        Set("0INV_current_cell", std::to_string(cell).c_str());
        EXPECT_EQ(Get("0INV_select_exitreset"), "1");
        Tab(catalogue->GetLastTab());
    }
    void Tab(u32 value) { Set("0INV_current_tab", std::to_string(value).c_str()); }
    // Back from a category to the category list (the buy group), then a tab step on to the build group.
    void BackToBuildGroup()
    {
        EXPECT_EQ(Get("0INV_back_exitreset"), "1");
        Tab((catalogue->GetLastTab() + 1) % 3);
        EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kWalls);
    }
    // The running tool is put away, so that the manager enters the next one.
    static void PutAway()
    {
        InteractorManager::Instance()->RequestNone(0);
        RunTools();
    }
    PlaceModeInteractor* PlaceTool() { return dynamic_cast<PlaceModeInteractor*>(Active(kInteractorPlace)); }

    BuildCatalogTarget* catalogue = nullptr;
};

// The records were installed as offered to no house, and still all of them are listed. Category 14
// is one past the last (9 buy and 5 build categories) and counts nothing. The category list itself
// has two pages, hence the maximum page 1.
TEST_F(BuildCatalogue, TheListsHoldEveryTypeAndRecordWhateverTheHouse)
{
    Seats(2);
    Records(3);
    BuildCatalogTarget& shown = OpenCatalogue();
    EXPECT_EQ(shown.GetCategory(INVTarget::kSeating).size(), 2u);
    EXPECT_EQ(shown.ItemCount(INVTarget::kWalls), 4u) << "the wall tool and three fence styles";
    EXPECT_EQ(shown.ItemCount(INVTarget::kWallpapers), 2u);
    EXPECT_EQ(shown.ItemCount(INVTarget::kFloorTiles), 3u);
    EXPECT_EQ(shown.ItemCount(14), 0u);
    EXPECT_EQ(shown.GetLevel(), 0u);
    EXPECT_EQ(shown.GetMaxPage(), 1u);
}

// Tab values go round modulo 3 and only the difference from the last one counts: 0 to 1 is a step
// on, 1 to 0 a step back, 0 to 2 a step back. With two groups, both directions lead to the other
// one.
TEST_F(BuildCatalogue, TheCategoryListShowsTheBuyGroupThenTheBuildGroupEitherWay)
{
    OpenCatalogue();
    Tab(0);
    EXPECT_EQ(Get("0INV_inventory_count"), "9");
    for (u32 c = 0; c < 9; ++c)
        EXPECT_EQ(Bound(kCells[c]), BuildCatalogTarget::kCategoryThumbnails[c]) << "cell " << c;
    EXPECT_EQ(catalogue->GetCategoryIndex(), 0u);
    Tab(1);
    EXPECT_EQ(Get("0INV_inventory_count"), "5");
    for (u32 c = 0; c < 5; ++c)
        EXPECT_EQ(Bound(kCells[c]), BuildCatalogTarget::kCategoryThumbnails[9 + c]) << "cell " << c;
    EXPECT_EQ(catalogue->GetCategoryIndex(), 9u);
    Tab(0);
    EXPECT_EQ(Get("0INV_inventory_count"), "9") << "a step back from the build group shows the buy group";
    Tab(2);
    EXPECT_EQ(Get("0INV_inventory_count"), "5") << "a step back from the buy group shows the build group";
    EXPECT_EQ(Get("0INV_current_cell"), "0");
    // A cell of the category list chooses the category of the group shown.
    Set("0INV_current_cell", "2");
    // In the build group the cell is offset by the nine buy categories: cell 2 is category 11.
    EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kFloorTiles);
    // From 2 to 0 is a step on, which returns to the buy group, where the cell number is the
    // category itself.
    Tab(0);
    Set("0INV_current_cell", "7");
    EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kSeating);
    Set("0INV_current_cell", "-1");
    EXPECT_EQ(catalogue->ItemCount(catalogue->GetCategoryIndex()), 0u) << "a negative cell names no category";
}

// Level 0 is the category list, 1 the pages of a category and 2 the detail. Select goes one level
// deeper each time; at the detail level both select and back answer with an empty text and change
// nothing, and only a tab command leads out.
TEST_F(BuildCatalogue, TheExitResetsWalkTheLevels)
{
    OpenCatalogue();
    Tab(1);
    Set("0INV_current_cell", "0");
    EXPECT_EQ(Get("0INV_back_exitreset"), "0") << "the category list stays";
    EXPECT_EQ(catalogue->GetPage(), BuildCatalogTarget::kBuyGroup) << "and goes back to the buy group";
    Tab(1);
    EXPECT_EQ(Get("0INV_select_exitreset"), "1");
    EXPECT_EQ(catalogue->GetLevel(), 1u);
    EXPECT_EQ(catalogue->GetPage(), 0u);
    EXPECT_EQ(Get("0INV_select_exitreset"), "0");
    EXPECT_EQ(catalogue->GetLevel(), 2u);
    EXPECT_EQ(Get("0INV_select_exitreset"), "");
    EXPECT_EQ(Get("0INV_back_exitreset"), "");
    EXPECT_EQ(catalogue->GetLevel(), 2u);
    Tab(1);
    EXPECT_EQ(catalogue->GetLevel(), 1u) << "a tab command leaves the detail level";
    EXPECT_EQ(Get("0INV_back_exitreset"), "1");
    EXPECT_EQ(catalogue->GetLevel(), 0u);
    EXPECT_EQ(catalogue->GetCategoryIndex(), 0u);
    EXPECT_EQ(catalogue->GetPage(), BuildCatalogTarget::kBuyGroup);
    EXPECT_EQ(catalogue->GetMaxPage(), 1u);
}

// Thirty items at twelve a page fill pages 0 and 1 and leave six on page 2, so the highest page
// index is 2.
TEST_F(BuildCatalogue, ThirtyObjectsGiveThreePagesAndTheLastHoldsSix)
{
    Seats(30);
    OpenCatalogue();
    Tab(0);
    Enter(INVTarget::kSeating);
    EXPECT_EQ(catalogue->GetMaxPage(), 2u);
    struct Step {
        u32 tab;
        u32 page;
        const char* cells;
    };
    // Tab values 0 -> 1 -> 2 -> 0 each turn one page on; 0 -> 2 and 2 -> 1 one page back.
    const Step steps[] = {{0, 0, "12"}, {1, 1, "12"}, {2, 2, "6"}, {0, 0, "12"}, {2, 2, "6"}, {1, 1, "12"}};
    for (const Step& s : steps) {
        // The cursor is moved off 0 before each tab command, so the check at the end of the loop
        // shows that it is put back.
        Set("0INV_current_cell", "5");
        Tab(s.tab);
        EXPECT_EQ(catalogue->GetPage(), s.page) << "tab " << s.tab;
        EXPECT_EQ(Get("0INV_inventory_count"), s.cells) << "tab " << s.tab;
        EXPECT_EQ(Get("0INV_current_cell"), "0");
    }
}

// The wall tool takes item 0, so fence style n is item n + 1. With 23 styles there are 24 items,
// exactly two full pages, and page 1 starts at item 12, which is style 11 with the picture 0x300B.
TEST_F(BuildCatalogue, TheWallsPagesStartWithTheWallToolAndCarryOnWithTheFenceStyles)
{
    Records(23);
    OpenCatalogue();
    Tab(1);
    Enter(0);
    EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kWalls);
    EXPECT_EQ(catalogue->GetMaxPage(), 1u);
    EXPECT_EQ(Get("0INV_inventory_count"), "12");
    EXPECT_EQ(Bound(kCells[0]), INVTarget::kWallToolThumbnail);
    EXPECT_EQ(Bound(kCells[1]), 0x3000u);
    EXPECT_EQ(Bound(kCells[11]), 0x300Au);
    Tab(2);
    EXPECT_EQ(catalogue->GetPage(), 1u);
    EXPECT_EQ(Get("0INV_inventory_count"), "12");
    EXPECT_EQ(Bound(kCells[0]), 0x300Bu) << "page 1's cell 0 is fence style 11";
    EXPECT_EQ(Bound(kCells[11]), 0x3016u);
}

// Tests the page border: 11 styles and the wall tool make 12 items and one page, 12 styles make 13
// and leave a single item on a second page.
TEST_F(BuildCatalogue, ElevenFencesFitTheFirstPageAndATwelfthStartsTheSecond)
{
    struct Case {
        u32 fences;
        u32 maxPage;
        const char* lastPageCells;
    };
    for (const Case& c : {Case{11, 0, "12"}, Case{12, 1, "1"}}) {
        Records(c.fences);
        OpenCatalogue();
        Tab(1);
        Enter(0);
        EXPECT_EQ(catalogue->GetMaxPage(), c.maxPage) << c.fences;
        // One step back from page 0 wraps to the last page, or stays on page 0 when there is only
        // one.
        Tab(0);
        EXPECT_EQ(Get("0INV_inventory_count"), c.lastPageCells) << c.fences;
        Close();
    }
}

TEST_F(BuildCatalogue, PagesOfRecordsShowTheirPicturesAndAnEmptyCategoryShowsNothing)
{
    Records(0);
    OpenCatalogue();
    Tab(1);
    Enter(2);
    EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kFloorTiles);
    EXPECT_EQ(Get("0INV_inventory_count"), "3");
    EXPECT_EQ(Bound(kCells[2]), 0x1002u);
    BackToBuildGroup();
    Enter(1);
    EXPECT_EQ(Get("0INV_inventory_count"), "2");
    EXPECT_EQ(Bound(kCells[1]), 0x2001u);
    // Walls without a fence style hold the wall tool alone, and keep the cursor on it.
    BackToBuildGroup();
    Enter(0);
    EXPECT_EQ(Get("0INV_inventory_count"), "1");
    // Cell 4 lies beyond the single item, so the cursor stays on 0.
    Set("0INV_current_cell", "4");
    EXPECT_EQ(Get("0INV_current_cell"), "0");
    // An object category without types: no pages, no cells.
    EXPECT_EQ(Get("0INV_back_exitreset"), "1");
    // Back has already led to the buy group, so no tab step is needed and the category number
    // serves as the cell.
    Enter(INVTarget::kLighting);
    EXPECT_EQ(catalogue->GetCategoryIndex(), INVTarget::kLighting);
    EXPECT_EQ(catalogue->GetMaxPage(), 0u);
    EXPECT_EQ(catalogue->GetPage(), 0u);
    EXPECT_EQ(Get("0INV_inventory_count"), "0");
    Set("0INV_item_selected", "1");
    // -2 is what Pending() gives when no tool has been asked for.
    EXPECT_EQ(Pending(), -2) << "nothing to place";
}

// One seat is held in the inventory and the funds are known, so that placing from the catalogue
// can be shown to change neither. Reporting the purchase asks for the grab tool next.
TEST_F(BuildCatalogue, PlacingTakesNothingFromTheInventoryAndGivesWayToTheGrabTool)
{
    Seats(14);
    Held().AddById(0x70D, 1, 0);
    globals.funds = 500;
    OpenCatalogue();
    Tab(0);
    Enter(INVTarget::kSeating);
    // From 0 to 1 turns to page 1, which holds items 12 and 13 only; cell 1 there is item 13, and
    // cell 2 is empty.
    Tab(1);
    Set("0INV_current_cell", "1");
    Set("0INV_item_selected", "1");
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kToolRunning);
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    EXPECT_EQ(PlaceTool()->GetRecord().catalogueId, 0x70Du) << "item 13: page 1, cell 1";
    EXPECT_EQ(PlaceTool()->GetRecord().variant, 0);
    PurchaseEvent placed(PurchaseEvent::kBought, 0x70D);
    Report(PlaceTool()->GetRecord(), placed);
    EXPECT_EQ(Held().CountById(0x70D), 1) << "the inventory keeps its unit";
    EXPECT_EQ(globals.funds, 500);
    EXPECT_EQ(Pending(), kInteractorGrab);
    // A cell beyond the page's items starts nothing.
    PutAway();
    Set("0INV_current_cell", "2");
    Set("0INV_item_selected", "1");
    EXPECT_EQ(Pending(), -2);
}

TEST_F(BuildCatalogue, TheBuildToolsStartWithUnlimitedUnits)
{
    Records(3);
    // Four units of fence style 1 are held; the count must still be 4 after that fence has been
    // started from the catalogue.
    Held().AddIngredient(INVTarget::kFence, 1, 4);
    OpenCatalogue();
    Tab(1);
    // Category `category` of the build group entered, its cell `cell` picked and the tool entered.
    const auto pick = [&](u32 category, const char* cell) {
        PutAway();
        BackToBuildGroup();
        Enter(category);
        Set("0INV_current_cell", cell);
        Set("0INV_item_selected", "1");
        RunTools();
    };
    Enter(0);
    Set("0INV_item_selected", "1");
    RunTools();
    ASSERT_FALSE(BuildTool(kInteractorWall)->walls.empty());
    const WallManipulatorEnterParams& wall = BuildTool(kInteractorWall)->walls.back();
    EXPECT_EQ(wall.fence, 0u);
    EXPECT_EQ(wall.passThrough, INVTarget::kWallToolId);
    // The budget is signed, so the unlimited count 0xFFFFFFFF arrives as -1. The floor tool is
    // given 0x7FFFFFFF instead, the largest signed value.
    EXPECT_EQ(wall.budget, -1) << "0xFFFFFFFF units";
    PutAway();
    // Still in the walls category: cell 0 was the wall tool, so cell 2 is fence style 1, whose
    // record carries the number 100 + 1.
    Set("0INV_current_cell", "2");
    Set("0INV_item_selected", "1");
    RunTools();
    const WallManipulatorEnterParams& fence = BuildTool(kInteractorWall)->walls.back();
    EXPECT_EQ(fence.fence, 1u);
    EXPECT_EQ(fence.passThrough, 1u) << "cell 2 is fence style 1";
    EXPECT_EQ(fence.patternRecord[3], 101u);
    EXPECT_EQ(fence.budget, -1);
    EXPECT_EQ(Held().FindBySubtypeAndId(INVTarget::kFence, 1)->GetCount(), 4);
    pick(1, "1");
    ASSERT_FALSE(BuildTool(kInteractorWallPainter)->wallpapers.empty());
    const WallPainterEnterParams& paper = BuildTool(kInteractorWallPainter)->wallpapers.back();
    EXPECT_EQ(paper.covering, 1u);
    EXPECT_EQ(paper.budget, -1);
    pick(2, "2");
    ASSERT_FALSE(BuildTool(kInteractorFloor)->floors.empty());
    const FloorPainterEnterParams& floor = BuildTool(kInteractorFloor)->floors.back();
    EXPECT_EQ(floor.pattern, 2u);
    EXPECT_EQ(floor.tileBudget, 0x7FFFFFFF);
    EXPECT_EQ(floor.paint, 1u);
}

// Both conditions are tried in turn for the two players: with the option on, player 0 gets the
// catalogue, but player 1 does not once his mode is set to 1. With the option off, player 0 does
// not get it either.
TEST_F(BuildCatalogue, TheInventoryOpensAsTheCatalogueOnlyWithTheOptionAndOutsideTheShop)
{
    EXPECT_TRUE(BuildCatalogTarget::Wanted(0));
    UIDB::SetInt("INV_ModeP2", 1);
    EXPECT_FALSE(BuildCatalogTarget::Wanted(1)) << "the shop stays the shop";
    gTheGameRegistry.GetOptions().enable_object_catalog = 0;
    EXPECT_FALSE(BuildCatalogTarget::Wanted(0));
}

} // namespace catalogtarget_test
