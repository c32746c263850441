// The inventory screen's frame and its cells: the categories and prices it works out, its life (the
// catalogue-open word, the lists it builds, the names two players answer), the tabs and count texts, the
// information panel, selling, and the fire-code warnings before an item is placed.
#include "inventory_fixture.h"
#include <algorithm>
#include <iterator>

#include "simulator/objectdata/objecttype.h"
#include "ui/framework/targets/uilists.h"

namespace invtarget_test {

using inventory_fixture::InventoryWorld;
using inventory_fixture::TypeSpec;
using inventory_fixture::RecordsBlock;

// Opens the inventory screen on a family's held items and checks it from outside, through its
// variables, the UI texts, the funds, the recorded dialogs and the tool waiting to start. Items
// are held before the screen opens or a tab is set, since that is when the cells are filled.
class InventoryScreen : public InventoryWorld {
protected:
    // An object type of the price with a seating flag.
    ObjectType* Object(u32 id, s16 price, u16 flags = 1)
    {
        TypeSpec spec;
        spec.id = id;
        spec.price = price;
        spec.functionFlags = flags;
        return AddType(spec);
    }
    // Tells which tool is waiting to start: kInteractorPlace after an item has been selected for
    // placing, and -2 while nothing waits.
    static s32 PendingKind() { return Pending(); }
};

TEST_F(InventoryScreen, ClassifiesTypesByExactFunctionFlagsAndBuildKind)
{
    struct Case {
        u16 flags;
        s16 build;
        s16 groupPosition;
        u32 category;
    };
    // The flags have to match as a whole, so 4 is an appliance but 4 | 8 is in no category. A
    // build kind other than 0 decides by itself: 1 is a door, 2 a window, and 3 gives no category
    // even with flags 4.
    const Case cases[] = {
        {4, 0, -1, INVTarget::kAppliances},   {4 | 8, 0, -1, INVTarget::kNoCategory},
        {64, 0, -1, INVTarget::kMiscellaneous}, {256, 0, -1, INVTarget::kSkill},
        {512, 0, -1, INVTarget::kSkill},      {1, 0, -1, INVTarget::kSeating},
        {16, 0, -1, INVTarget::kPlumbing},    {0, 0, -1, INVTarget::kNoCategory},
        {0, 1, -1, INVTarget::kDoors},        {0, 2, -1, INVTarget::kWindows},
        {4, 3, -1, INVTarget::kNoCategory},
    };
    u32 id = 0x100;
    for (const Case& c : cases) {
        TypeSpec spec;
        spec.id = ++id;
        spec.functionFlags = c.flags;
        spec.buildCategory = c.build;
        EXPECT_EQ(INVTarget::CategoryOf(AddType(spec)), c.category) << "flags " << c.flags << " build " << c.build;
    }
    // A secondary part of a multi-tile group is in no category.
    TypeSpec part;
    part.id = 0x200;
    part.functionFlags = 4;
    part.group = 7;
    // With flags 4 alone this type would be an appliance; its place 1 within group 7 is what takes
    // it out.
    part.groupPosition = 1;
    EXPECT_EQ(INVTarget::CategoryOf(AddType(part)), INVTarget::kNoCategory);
}

TEST_F(InventoryScreen, SaleValuesTruncateThreeQuartersAndPacksSellByTheUnit)
{
    // Three quarters of 100 is 75, and two units give 150. The value is cut to a whole number for
    // each unit but not below 1, so three units of price 1 bring 3, while a price of 0 stays at 0.
    EXPECT_EQ(INVTarget::SaleValue(100, 2), 150);
    EXPECT_EQ(INVTarget::SaleValue(1, 3), 3);
    EXPECT_EQ(INVTarget::SaleValue(0, 3), 0);
    EXPECT_EQ(INVTarget::SaleValue(100, 0), 0);
    // A pack's price covers many units, so the value of one unit is small: 2 each for a price of
    // 60, hence 8 for four, and 1 each for the wall tool, hence 7 for seven.
    EXPECT_EQ(INVTarget::PackSaleValue(60, 4), 8);
    EXPECT_EQ(INVTarget::PackSaleValue(INVTarget::kWallToolPrice, 7), 7);
    EXPECT_EQ(INVTarget::PackSaleValue(0, 7), 0);
}

TEST_F(InventoryScreen, ThumbnailFallsBackToTheDefaultWithoutDisplayData)
{
    EXPECT_EQ(INVTarget::ObjectThumbnail(Object(0x300, 10)), INVTarget::kDefaultThumbnail);
    EXPECT_EQ(INVTarget::ObjectThumbnail(nullptr), INVTarget::kDefaultThumbnail);
}

TEST_F(InventoryScreen, OpeningSetsTheBrowseWordAndClosingRescoresAndClearsIt)
{
    // Cleared first, so that the word found after opening must have been set by the screen.
    gTheGameRegistry.Leave().catalogOpen = 0;
    INVTarget& screen = OpenInventory();
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kBrowsing);
    EXPECT_EQ(screen.GetInventory(), family->GetInventory());
    EXPECT_EQ(Get("0INV_exists"), "loaded");
    EXPECT_EQ(Get("0INV_tab_count"), "3");
    EXPECT_EQ(Get("0INV_inventory_ready"), "1");
    EXPECT_EQ(Get("0INV_no_such_name"), "");
    // The screen writes its count texts on opening even when nothing is held, from cell 00 to cell
    // 11.
    EXPECT_EQ(Ui("Item_Count00"), u"");
    EXPECT_EQ(Ui("Item_Count11"), u"");
    EXPECT_FALSE(screen.IsShop());
    EXPECT_FALSE(screen.IsOfferBuilt()) << "the catalogue lists are built only with the object catalogue on";
    Close();
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, 0u);
}

TEST_F(InventoryScreen, TheObjectCatalogueOptionBuildsTheCategoryLists)
{
    Object(0x301, 10, 4);
    Object(0x302, 10, 1);
    // The option has to be on before the screen opens, because the category lists are built during
    // the opening.
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    INVTarget& screen = OpenInventory();
    EXPECT_TRUE(screen.IsOfferBuilt());
    ASSERT_EQ(screen.GetCategory(INVTarget::kAppliances).size(), 1u);
    EXPECT_EQ(screen.GetCategory(INVTarget::kAppliances)[0].type->GetTypeId(), 0x301u);
    EXPECT_EQ(screen.GetCategory(INVTarget::kSeating).size(), 1u);
    EXPECT_TRUE(screen.GetPages().empty()) << "tabs belong to the shop";
}

TEST_F(InventoryScreen, WithoutAFamilyInventoryTabsAndSalesDoNothing)
{
    // No family has this number, so the screen works with a null inventory. Setting a tab leaves
    // it at 0, and a sale does nothing.
    gGameFlowFlags.currentFamily = 5;
    INVTarget& screen = OpenInventory();
    EXPECT_EQ(screen.GetInventory(), nullptr);
    Set("0INV_current_tab", "1");
    EXPECT_EQ(Get("0INV_current_tab"), "0");
    Set("0INV_sell_one_item", "0");
    EXPECT_EQ(Get("0INV_inventory_count"), "0");
}

TEST_F(InventoryScreen, TwoPlayersAnswerTheirDigitNamesAndTheFirstOwnsTheSharedOnes)
{
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 5);
    // Order matters: the screen built first gets the names without a player digit, and the second
    // is left with its own "1INV" names. The two tabs are set to different values so that a
    // mixed-up answer would show.
    screen = std::make_unique<INVTarget>(0);
    screens2 = std::make_unique<INVTarget>(1);
    screens2->SetVariable("1INV_current_tab", "1");
    screen->SetVariable("0INV_current_tab", "2");
    UIHandlerList* gets = UIGetVariableHandlers();
    // Asks through the shared list of handlers instead of calling a screen, so the test also
    // covers which screen a name reaches. The answer belongs to the caller and is copied before it
    // is freed.
    auto ask = [&](const char* name) {
        char* answer = gets->DispatchGet(name, name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    };
    EXPECT_EQ(ask("0INV_current_tab"), "2");
    EXPECT_EQ(ask("1INV_current_tab"), "1");
    // Player 1's wall tool is running; the shared name is still answered by player 0's screen.
    screens2->SetVariable("1INV_item_selected", "1");
    EXPECT_EQ(screens2->IsToolActive(), 1u);
    EXPECT_EQ(ask("INV_BLD_display_info"), "0");
    // Destroying the first screen takes the shared names away with it. They do not pass to the
    // second screen, although it is still open.
    screen.reset();
    EXPECT_EQ(ask("INV_BLD_display_info"), "(null)") << "the second screen's registration was refused";
}

TEST_F(InventoryScreen, ReopeningKeepsEachPlayersTabAndCell)
{
    Held().AddIngredient(INVTarget::kFloor, 0, 3);
    Held().AddIngredient(INVTarget::kFence, 1, 3);
    OpenInventory();
    Set("0INV_current_tab", "1");
    Set("0INV_current_cell", "1");
    // The tab and cell outlive the screen object and are kept for each player. Player 1, who
    // opened nothing, is therefore still on tab 0.
    Close();
    OpenInventory();
    EXPECT_EQ(Get("0INV_current_tab"), "1");
    EXPECT_EQ(Get("0INV_current_cell"), "1");
    EXPECT_EQ(INVTarget::GetCurrentTab(1), 0u);
}

TEST_F(InventoryScreen, TabsWrapAndResetTheCell)
{
    OpenInventory();
    struct Case {
        const char* name;
        const char* value;
        const char* tab;
    };
    // The rows run in order on one screen, and each starts from the tab the last one left: -1
    // wraps to 2, 3 wraps to 0, prev goes from 0 to 2, and next goes to 0 and then 1. A value set
    // directly wraps here, whereas the shop stops at its ends.
    const Case cases[] = {{"0INV_current_tab", "-1", "2"}, {"0INV_current_tab", "3", "0"},
                          {"0INV_prev_tab", "", "2"},      {"0INV_next_tab", "", "0"},
                          {"0INV_next_tab", "", "1"}};
    for (const Case& c : cases) {
        Set("0INV_current_cell", "5");
        Set(c.name, c.value);
        EXPECT_EQ(Get("0INV_current_tab"), c.tab) << c.name << " " << c.value;
        EXPECT_EQ(Get("0INV_current_cell"), "0");
    }
}

TEST_F(InventoryScreen, CountTextsShowStacksAboveOne)
{
    Object(0x401, 10);
    Object(0x402, 10);
    Object(0x403, 10);
    Held().AddById(0x401, 7);
    Held().AddById(0x402, 1);
    Held().AddById(0x403, 99);
    OpenInventory();
    Set("0INV_current_tab", "0");
    EXPECT_EQ(Get("0INV_inventory_count"), "3");
    // A stack of 7 shows its number, but a single item shows an empty text. A cell with no item
    // has no thumbnail bound, which reads as 0.
    EXPECT_EQ(Ui("Item_Count00"), u"7");
    EXPECT_EQ(Ui("Item_Count01"), u"");
    EXPECT_EQ(Ui("Item_Count02"), u"99");
    EXPECT_EQ(Bound("0InvItem_00"), INVTarget::kDefaultThumbnail);
    EXPECT_EQ(Bound("0InvItem_03"), 0u);
}

TEST_F(InventoryScreen, SellingTheLastUnitRemovesTheEntryAndLaterCellsMoveUp)
{
    Object(0x401, 100);
    Object(0x402, 100);
    Held().AddById(0x401, 1);
    Held().AddById(0x402, 4);
    globals.funds = 1000;
    OpenInventory();
    Set("0INV_current_tab", "0");
    Set("0INV_sell_one_item", "0");
    // One unit of price 100 sells for 75. The entry is then gone and 0x402 moves into cell 0, so
    // the next sale, again from cell 0, sells its four units for 4 * 75 = 300 and brings the funds
    // to 1375.
    EXPECT_EQ(globals.funds, 1075);
    ASSERT_EQ(Get("0INV_inventory_count"), "1");
    EXPECT_EQ(screen->GetCell(0)->GetId(), 0x402u);
    EXPECT_EQ(Ui("Item_Count00"), u"4");
    Set("0INV_sell_all_items", "0");
    EXPECT_EQ(globals.funds, 1375);
    EXPECT_EQ(Get("0INV_inventory_count"), "0");
    EXPECT_FALSE(Held().HasId(0x402));
    // Outside the cells nothing is sold.
    Set("0INV_sell_all_items", "12");
    Set("0INV_sell_all_items", "-1");
    EXPECT_EQ(globals.funds, 1375);
}

TEST_F(InventoryScreen, BuildPacksSellByTheirRecordPrice)
{
    RecordsBlock block;
    block.floors = {{60, 0x1111, 1, u"Tile"}};
    InstallOffered(block);
    Held().AddIngredient(INVTarget::kFloor, 0, 4);
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 7);
    globals.funds = 0;
    OpenInventory();
    Set("0INV_current_tab", "1");
    EXPECT_EQ(Bound("0InvItem_00"), 0x1111u);
    EXPECT_EQ(Bound("0InvItem_01"), INVTarget::kWallToolThumbnail);
    // Four floor units at 2 each bring 8. The emptied entry is removed and the wall tool moves up,
    // so the same command with cell 0 now sells seven walls at 1 each and makes 15.
    Set("0INV_sell_all_items", "0");
    EXPECT_EQ(globals.funds, 8);
    Set("0INV_sell_all_items", "0");
    EXPECT_EQ(globals.funds, 15);
}

TEST_F(InventoryScreen, InformationPanelShowsTheFirstRatingAndTheSaleValue)
{
    TypeSpec spec;
    spec.id = 0x500;
    spec.price = 100;
    spec.functionFlags = 1;
    // Rating 1, with value 4, is the first that is not zero. The 7 and the 2 further on must not
    // be picked, even though 7 is larger.
    const s16 ratings[7] = {0, 4, 0, 7, 0, 0, 2};
    std::copy(std::begin(ratings), std::end(ratings), spec.ratings);
    AddType(spec);
    Held().AddById(0x500, 2);
    for (s32 player : {0, 1}) {
        INVTarget::SetLocalisationListHook(nullptr);
        screen = std::make_unique<INVTarget>(player);
        const char* tab = player ? "1INV_current_tab" : "0INV_current_tab";
        Set(tab, "0");
        Set(player ? "1INV_prepare_object_info" : "0INV_prepare_object_info", "1");
        EXPECT_EQ(Ui(player ? "Motive_ValueP2" : "Motive_Value"), u"4");
        EXPECT_EQ(Get(player ? "1INV_object_info_ready" : "0INV_object_info_ready"), "0")
            << "a type without a model gives no 3D view";
        // Assigning a new screen builds it before the old one is destroyed. Resetting here keeps
        // the two players' screens from existing at the same time.
        screen.reset();
    }
    s32 value = 0;
    EXPECT_EQ(INVTarget::FirstRating(AddType(spec), &value), 1);
    EXPECT_EQ(value, 4);
}

TEST_F(InventoryScreen, ExitResetAnswersOneForAnEmptyCellOrAListedType)
{
    // A listed type goes in cell 0 and an ordinary one in cell 1. Only the ordinary item answers
    // "0"; an empty cell and a cell number past the grid answer "1" just as the listed type does.
    Object(INVTarget::kExitResetTypes[3], 10);
    Object(0x600, 10);
    Held().AddById(INVTarget::kExitResetTypes[3], 1);
    Held().AddById(0x600, 1);
    OpenInventory();
    Set("0INV_current_tab", "0");
    EXPECT_EQ(Get("0INV_select_exitreset"), "1");
    EXPECT_EQ(sounds.Played().back(), INVTarget::kSoundOutOfBounds);
    Set("0INV_current_cell", "1");
    EXPECT_EQ(Get("0INV_select_exitreset"), "0");
    Set("0INV_current_cell", "5");
    EXPECT_EQ(Get("0INV_select_exitreset"), "1");
    Set("0INV_current_cell", "40");
    EXPECT_EQ(Get("0INV_select_exitreset"), "1");
}

TEST_F(InventoryScreen, PacksAndDoorsAnswerTheirHelpFlags)
{
    Held().AddIngredient(INVTarget::kDoorOrWindow, 0x700, 1);
    // Every subtype makes an entry of its own even though the ids are all 0. With the door in
    // front, cells 1 to 4 are the packs and cell 0 is the one item that is not.
    for (s8 subtype = 2; subtype <= 5; ++subtype)
        Held().AddIngredient(subtype, 0, 1);
    OpenInventory();
    Set("0INV_current_tab", "1");
    const char* packs[] = {"0", "1", "1", "1", "1"};
    const char* help[] = {"0", "1", "1", "1", "1"};
    for (u32 cell = 0; cell < 5; ++cell) {
        Set("0INV_current_cell", std::to_string(cell).c_str());
        EXPECT_EQ(Get("0INV_SHP_is_pack"), packs[cell]) << cell;
        EXPECT_EQ(Get("0INV_SHP_helpmode"), help[cell]) << cell;
    }
}

TEST_F(InventoryScreen, FireCodeWarningsComeOncePerOpeningBelowFullAndAlwaysAtFull)
{
    Object(0x800, 10);
    // Twenty units keep the cell filled through all the placements below, since an empty cell
    // would raise no dialog.
    Held().AddById(0x800, 20);
    struct Case {
        f32 usage;
        s32 level;
    };
    const Case cases[] = {{0.85f, 0}, {0.92f, 1}, {0.98f, 2}};
    for (const Case& c : cases) {
        SetUsage(c.usage);
        OpenInventory();
        Set("0INV_current_tab", "0");
        dialogs.Reset();
        Set("0INV_item_selected", "1");
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.usage;
        EXPECT_EQ(dialogs.shown[0].iconId, INVTarget::kFireCodeIcons[c.level]);
        EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
        EXPECT_EQ(dialogs.shown[0].autoCloseEnabled, 1);
        EXPECT_EQ(PendingKind(), -2) << "nothing is placed before the dialog is answered";
        // A time-out answers like "ok": the item is placed.
        dialogs.Answer(UIDialogData::kCancelled);
        EXPECT_EQ(PendingKind(), kInteractorPlace);
        // Runs the waiting tool, so that the placement checked next can only come from the second
        // selection.
        RunTools();
        // A second selection places at once.
        Set("0INV_item_selected", "1");
        EXPECT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(PendingKind(), kInteractorPlace);
        RunTools();
        // The warning is remembered for one opening only. Closing here lets the next usage level
        // show its dialog again.
        Close();
    }
    SetUsage(1.0f);
    OpenInventory();
    Set("0INV_current_tab", "0");
    dialogs.Reset();
    Set("0INV_item_selected", "1");
    // At full usage the second selection warns again, so two dialogs are recorded, where the lower
    // levels stopped at one.
    Set("0INV_item_selected", "1");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].iconId, INVTarget::kFireCodeIcons[3]);
}

TEST_F(InventoryScreen, AnEmptyCellRaisesNoFireCodeDialog)
{
    Object(0x800, 10);
    Held().AddById(0x800, 1);
    SetUsage(1.0f);
    OpenInventory();
    Set("0INV_current_tab", "0");
    // The usage is full and the item is in cell 0, so selecting there would warn. Cell 3 is empty,
    // and that is checked before the fire code.
    Set("0INV_current_cell", "3");
    dialogs.Reset();
    Set("0INV_item_selected", "1");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(PendingKind(), -2);
}

TEST_F(InventoryScreen, ClosingAfterTheFullWarningCrossedDuringTheOpeningSetsThePendingFire)
{
    static s32 fires;
    fires = 0;
    // A call with the wrong player or flag adds 100 instead of 1. The expected total of 1
    // therefore checks the arguments as well as the number of calls.
    INVTarget::SetPendingFireHook([](s32 player, u32 flag) { fires += (player == 0 && flag == 1) ? 1 : 100; });
    Object(0x800, 10);
    Held().AddById(0x800, 2);
    SetUsage(0.5f);
    OpenInventory();
    Set("0INV_current_tab", "0");
    // The usage has to reach full while the screen is open, and an item has to be selected so that
    // the full warning is raised. The second opening starts at full already, so closing it adds no
    // fire.
    SetUsage(1.0f);
    Set("0INV_item_selected", "1");
    Close();
    EXPECT_EQ(fires, 1);
    // Opened already at full: no fire.
    OpenInventory();
    Set("0INV_current_tab", "0");
    Set("0INV_item_selected", "1");
    Close();
    EXPECT_EQ(fires, 1);
}

} // namespace invtarget_test

namespace invtarget_test {

TEST_F(InventoryScreen, TheScreensMenuBelongsToItAndItsPlayer)
{
    // Opened for player 1, so that a menu left at player 0 would be noticed.
    INVTarget& screen = OpenInventory(1);
    EXPECT_EQ(screen.GetMenu().GetOwnerTarget(), &screen);
    EXPECT_EQ(screen.GetMenu().GetPlayer(), 1);
}

} // namespace invtarget_test
