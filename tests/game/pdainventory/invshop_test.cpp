// The handheld's shop: the offer paged into tabs of twelve, the tab commands, the room and price test, and
// purchases into the inventory that charge only for what was added.
#include "inventory_fixture.h"
#include "material_test_support.h"
#include "simulator/objectdata/objecttype.h"

namespace invshop_test {

using inventory_fixture::InventoryWorld;
using inventory_fixture::RecordsBlock;
using inventory_fixture::TypeSpec;

// Stocks a world with object types or fence records, opens the shop on them and drives it through
// its named variables, reading back answers, bound thumbnails and funds. The tests add their stock
// before OpenShop, because the tabs are worked out from what is offered at that moment.
class Shop : public InventoryWorld {
protected:
    void Objects(u32 first, u32 count, u16 flags, s16 price = 10)
    {
        for (u32 i = 0; i < count; ++i) {
            TypeSpec spec;
            spec.id = first + i;
            spec.price = price;
            spec.functionFlags = flags;
            AddType(spec);
        }
    }
    // The first value of each record is its thumbnail id, so a cell bound to 0x5000 + i shows
    // fence i. That lets a test tell from the binding alone which fence a cell holds.
    void Fences(u32 count)
    {
        RecordsBlock block;
        for (u32 i = 0; i < count; ++i)
            block.fences.push_back({0x5000 + i, 15, 100 + i, u"Fence"});
        InstallOffered(block);
    }
    // The tab whose category is c (the first of its pages).
    s32 TabOf(u32 category) const
    {
        const auto& pages = screen->GetPages();
        for (u32 t = 0; t < pages.size(); ++t)
            if (pages[t].category == category)
                return s32(t);
        return -1;
    }
    // The value is a tab index in spite of the variable's name: with 13 appliances, tabs 0 and 1
    // are both appliances and 1 selects the second page.
    void SelectTab(s32 tab) { Set("0INV_SHP_current_category", std::to_string(tab).c_str()); }
};

TEST_F(Shop, OneTabAPageAndItOpensOnTheLastTab)
{
    // Thirteen is one more than a page holds, so the appliances split into pages of 12 and 1, and
    // the walls tab makes the third.
    Objects(0x100, 13, 4);
    INVTarget& shop = OpenShop();
    ASSERT_EQ(shop.GetPages().size(), 3u) << "two pages of appliances and the walls";
    EXPECT_EQ(shop.GetPages()[0].category, u32(INVTarget::kAppliances));
    EXPECT_EQ(shop.GetPages()[1].page, 1u);
    EXPECT_EQ(shop.GetPages()[2].category, u32(INVTarget::kWalls));
    EXPECT_EQ(shop.GetShopPage(), 2u);
    EXPECT_EQ(Get("0INV_SHP_category_count"), "3");
    EXPECT_EQ(Get("0INV_SHP_category_0"), "4");
    EXPECT_EQ(Get("0INV_SHP_category_2"), "9");
    EXPECT_EQ(Get("0INV_SHP_category_19"), "7") << "beyond the last tab: category 0's icon";
    EXPECT_EQ(Bound("0InvShpItem_00"), INVTarget::kWallToolThumbnail) << "the last tab is drawn";
    SelectTab(1);
    EXPECT_EQ(Get("0INV_SHP_item_count"), "1");
    SelectTab(0);
    EXPECT_EQ(Get("0INV_SHP_item_count"), "12");
    EXPECT_EQ(Bound("0InvShpItem_11"), INVTarget::kDefaultThumbnail);
}

TEST_F(Shop, WallsCarryTheWallToolBeforeTheirFences)
{
    // The wall tool takes a cell but is not in the category's list. Twelve fences therefore fill
    // 13 cells, which is a page of 12 and a page of 1, while GetCategory still answers 12.
    Fences(12);
    INVTarget& shop = OpenShop();
    ASSERT_EQ(shop.GetPages().size(), 2u);
    EXPECT_EQ(shop.GetCategory(INVTarget::kWalls).size(), 12u);
    SelectTab(0);
    EXPECT_EQ(Get("0INV_SHP_item_count"), "12");
    EXPECT_EQ(Bound("0InvShpItem_00"), INVTarget::kWallToolThumbnail);
    EXPECT_EQ(Bound("0InvShpItem_01"), 0x5000u);
    SelectTab(1);
    EXPECT_EQ(Get("0INV_SHP_item_count"), "1");
    EXPECT_EQ(Bound("0InvShpItem_00"), 0x5000u + 11) << "page 1's cell 0 is fence style 11";
    u32 category = 0;
    INVTarget::Offer offer;
    // Cells count from the start of the page and the wall tool comes before the fences, so page 1,
    // cell 0 is 12 + 0 - 1 = fence 11. The index in the offer is the fence's place in its list,
    // not its cell.
    ASSERT_TRUE(shop.ResolveShopCell(&category, &offer));
    EXPECT_EQ(offer.index, 11u);
    // Page 1 has one cell, so cell 1 resolves to nothing. The purchase test then answers "0"; the
    // empty answer is kept for a missing inventory.
    Set("0INV_SHP_current_cell", "1");
    EXPECT_FALSE(shop.ResolveShopCell(&category, &offer));
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "0");
}

TEST_F(Shop, AHouseMaskOfZeroOffersTheWallToolOnly)
{
    RecordsBlock block;
    block.floors = {{10, 0x10, 1, u"Floor"}};
    block.wallpapers = {{10, 0x20, 1, u"Paper"}};
    block.fences = {{0x30, 10, 5, u"Fence"}};
    InstallOffered(block);
    UIDB::SetInt("INV_LotNumber", 0);
    INVTarget& shop = OpenShop();
    ASSERT_EQ(shop.GetPages().size(), 1u);
    EXPECT_EQ(shop.GetPages()[0].category, u32(INVTarget::kWalls));
    EXPECT_EQ(Get("0INV_SHP_item_count"), "1");
    Close();
    // The lot number changes while the shop is closed, so the second opening works out its tabs
    // from the new value.
    UIDB::SetInt("INV_LotNumber", 1);
    EXPECT_EQ(OpenShop().GetPages().size(), 3u) << "walls, wallpapers and floors";
}

TEST_F(Shop, CategoryValuesPickTheFirstOrTheLastTab)
{
    // Each flag value falls in a category of its own, so five types give five tabs and the walls
    // make the sixth, tab 5.
    for (u16 flags : {1, 2, 4, 8, 16})
        Objects(0x100 + flags * 0x10, 1, flags);
    INVTarget& shop = OpenShop();
    ASSERT_EQ(shop.GetPages().size(), 6u);
    struct Case {
        const char* value;
        u32 tab;
    };
    // The answers match a value taken as a signed byte and then limited to the tabs: 200 becomes
    // -56 and 128 becomes -128, so both go to tab 0 like -1, while 40 and 6 stop at the last tab,
    // 5.
    const Case cases[] = {{"200", 0}, {"-1", 0}, {"128", 0}, {"40", 5}, {"6", 5}, {"3", 3}};
    for (const Case& c : cases) {
        // A cell other than 0 is set first, so that the check below shows the tab change resetting
        // it.
        Set("0INV_SHP_current_cell", "4");
        Set("0INV_SHP_current_category", c.value);
        EXPECT_EQ(shop.GetShopPage(), c.tab) << c.value;
        EXPECT_EQ(shop.GetShopCell(), 0u);
    }
    // The loop ended on tab 3, so one step leads to 4. Unlike a value set directly, the step
    // commands wrap: next from 5 gives 0, and prev from 0 gives 5.
    Set("0INV_SHP_next_tab", "");
    EXPECT_EQ(shop.GetShopPage(), 4u);
    Set("0INV_SHP_current_category", "5");
    Set("0INV_SHP_next_tab", "");
    EXPECT_EQ(shop.GetShopPage(), 0u);
    Set("0INV_SHP_prev_tab", "");
    EXPECT_EQ(shop.GetShopPage(), 5u);
}

TEST_F(Shop, CanPurchaseTestsRoomAndFunds)
{
    Objects(0x100, 1, 4, 120);
    INVTarget& shop = OpenShop();
    SelectTab(TabOf(INVTarget::kAppliances));
    globals.funds = 100;
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "0");
    // Free items let the purchase pass with 100 against a price of 120. The option has to go back
    // to 0 before the funds are raised, or the next answer would say nothing about the price.
    gTheGameRegistry.GetOptions().enable_free_items = 1;
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "1");
    gTheGameRegistry.GetOptions().enable_free_items = 0;
    globals.funds = 120;
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "1");
    // The wall tool with 85 walls held: a pack of 14 for 20.
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 85);
    SelectTab(TabOf(INVTarget::kWalls));
    globals.funds = 20;
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "1");
    // An entry holds at most 99, so 85 walls leave room for 99 - 85 = 14. The price of 20 does not
    // shrink with the pack: 20 is enough and 19 is not.
    EXPECT_EQ(shop.GetItemCount(), 14);
    globals.funds = 19;
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "0");
}

TEST_F(Shop, WithoutRoomTheShopShowsTheInventoryFullDialog)
{
    Fences(1);
    // Each floor has a different id and so takes an entry of its own, until the build category is
    // at its limit. A fence would need a new entry, and none is left.
    for (s8 i = 0; i < Inventory::kCategoryLimit; ++i)
        Held().AddIngredient(INVTarget::kFloor, u32(i), 1);
    OpenShop();
    SelectTab(0);
    Set("0INV_SHP_current_cell", "1");
    globals.funds = 1000;
    // Reading can_purchase is what raises the dialog, so the record is emptied just before the
    // read. The funds of 1000 rule out the price as the reason for the "0".
    dialogs.Reset();
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "0");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].iconId, INVTarget::kInventoryFullIcon);
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
    // Buying anyway takes no money.
    Set("0INV_SHP_item_selected", "1");
    EXPECT_EQ(globals.funds, 1000);
    EXPECT_EQ(Held().FindBySubtypeAndId(INVTarget::kFence, 0), nullptr);
}

TEST_F(Shop, WithoutAnInventoryCanPurchaseIsEmpty)
{
    // No family has this number, so the screen finds no inventory. The purchase at the end has no
    // check after it: the command only has to return.
    gGameFlowFlags.currentFamily = 9;
    OpenShop();
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "");
    Set("0INV_SHP_item_selected", "1");
}

TEST_F(Shop, BuyingAWallPackAddsWhatFitsAndChargesTheFullPrice)
{
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 85);
    globals.funds = 50;
    INVTarget& shop = OpenShop();
    // No tab is selected here: the shop opens on its last tab, the walls, and cell 0 there is the
    // wall tool. Buying adds 14 to reach 99 and takes the full 20, so 50 becomes 30.
    EXPECT_EQ(Get("0INV_SHP_can_purchase"), "1");
    Set("0INV_SHP_item_selected", "1");
    EXPECT_EQ(Held().FindBySubtypeAndId(INVTarget::kWallTool, INVTarget::kWallToolId)->GetCount(), 99);
    EXPECT_EQ(globals.funds, 30);
    EXPECT_EQ(shop.GetCellCount(), 1u) << "the build items' cells are filled";
    // A full entry: nothing is added, nothing charged.
    Set("0INV_SHP_item_selected", "1");
    EXPECT_EQ(globals.funds, 30);
}

TEST_F(Shop, BuyingAnObjectAddsOneUnitOfTheChosenColourAtItsPrice)
{
    Objects(0x100, 1, 4, 40);
    globals.funds = 100;
    INVTarget& shop = OpenShop();
    SelectTab(TabOf(INVTarget::kAppliances));
    Set("0INV_SHP_select_color", "3");
    Set("0INV_SHP_item_selected", "1");
    // The colour is part of what identifies an entry, so the lookup needs both the id and colour
    // 3. The purchase then puts the shop's colour and cell back to 0.
    ASSERT_NE(Held().FindById(0x100, 3), nullptr);
    EXPECT_EQ(Held().FindById(0x100, 3)->GetCount(), 1);
    EXPECT_EQ(globals.funds, 60);
    EXPECT_EQ(shop.GetShopColor(), 0);
    EXPECT_EQ(shop.GetShopCell(), 0u);
    EXPECT_EQ(shop.GetCellCount(), 1u);
}

TEST_F(Shop, AnUnaffordablePurchaseBuysNothingUnlessItemsAreFree)
{
    Objects(0x100, 1, 4, 40);
    globals.funds = 30;
    OpenShop();
    SelectTab(TabOf(INVTarget::kAppliances));
    Set("0INV_SHP_item_selected", "1");
    EXPECT_EQ(globals.funds, 30);
    EXPECT_FALSE(Held().HasId(0x100));
    // With free items the funds are no longer tested, but the price is still taken off: 30 - 40 =
    // -10.
    gTheGameRegistry.GetOptions().enable_free_items = 1;
    Set("0INV_SHP_item_selected", "1");
    EXPECT_TRUE(Held().HasId(0x100));
    EXPECT_EQ(globals.funds, -10) << "the free-items path lets the funds fall";
}

TEST_F(Shop, TheShopTabMapsToItsInventoryTab)
{
    Objects(0x100, 1, 4);
    Held().AddById(0x100, 2);
    Held().AddIngredient(INVTarget::kFloor, 0, 3);
    INVTarget& shop = OpenShop();
    EXPECT_EQ(Get("0INV_SHP_shptab_to_invtab"), "1") << "walls are build items";
    // GetCell reads the inventory's cells, not the shop's. They are refilled when the shop tab
    // changes, so cell 0 is the held floor under the walls tab and the held object under the
    // appliances.
    EXPECT_EQ(shop.GetCell(0)->GetSubtype(), INVTarget::kFloor);
    SelectTab(TabOf(INVTarget::kAppliances));
    EXPECT_EQ(Get("0INV_SHP_shptab_to_invtab"), "0");
    EXPECT_EQ(shop.GetCell(0)->GetId(), 0x100u);
    EXPECT_EQ(Ui("Item_Count00"), u"2");
}

TEST_F(Shop, TheWallToolCannotBeColoured)
{
    OpenShop();
    EXPECT_EQ(Get("0INV_SHP_can_color"), "0");
    EXPECT_EQ(Get("0INV_SHP_default_color"), "0");
}

// The colour answers read the thumbnails' shaders and the types' models from their resource sets.
class ShopColours : public Shop {
protected:
    // The readers and the two resource sets have to be ready before AddThumbnail, which reads a
    // shader from bytes and puts it in gShaderSet.
    void SetUp() override
    {
        Shop::SetUp();
        ERShader::InstallReader();
        ERTexture::InstallReader();
        gTextureSet.Init("textures");
        gShaderSet.Init("shaders");
    }
    // A thumbnail shader in the shaders set: with a texture sequence of the given mode, or a still one that
    // carries the mode byte all the same.
    static void AddThumbnail(u32 id, bool sequence, u8 mode)
    {
        // The mode is written whether or not there is a sequence. A still shader with mode 2 can
        // then show that the mode alone does not make an item colourable.
        mattest::RecordSpec r;
        r.SequenceMode = mode;
        mattest::Bytes payload;
        if (sequence) {
            r.PassFlags = EMaterialState::kAnimated;
            r.Stages[0].SequenceTextureCount = 1;
            payload = mattest::Concat({mattest::Record(r), mattest::Bytes(4, 0)});
        } else {
            payload = mattest::Record(r);
        }
        ERShader*  shader = new ERShader();
        streamtest::ByteStream stream(mattest::ShaderFile(payload));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, id);
    }
    std::string Cell(u32 cell, const char* name)
    {
        Set("0INV_SHP_current_cell", std::to_string(cell).c_str());
        return Get(name);
    }
};

TEST_F(ShopColours, ABuildItemIsColourableWhenItsThumbnailSequencesInModeTwo)
{
    Fences(5);
    AddThumbnail(0x5000, true, 2);
    AddThumbnail(0x5001, false, 2);
    AddThumbnail(0x5002, true, 1);
    AddThumbnail(0x5003, true, 0);
    OpenShop();
    SelectTab(TabOf(INVTarget::kWalls));
    const struct {
        u32         cell;
        const char* what;
        const char* answer;
    } cases[] = {
        {0, "the wall tool", "0"},
        {1, "mode 2", "1"},
        {2, "no texture sequence", "0"},
        {3, "mode 1", "0"},
        {4, "mode 0", "0"},
        {5, "a thumbnail the shaders set lacks", "0"},
        {6, "a cell past the tab", "0"},
    };
    // Counted after the tab is drawn, so the cell's binding is already included. Any difference at
    // the end would then come from the colour questions themselves, each of which must give back
    // the shader it looked up.
    const s32 references = gShaderSet.FindById(0x5000)->GetRefCount();   // the set's and the bound cell's
    for (const auto& c : cases)
        EXPECT_EQ(Cell(c.cell, "0INV_SHP_can_color"), c.answer) << c.what;
    EXPECT_EQ(Cell(1, "0INV_SHP_color3"), "") << "build items have no colour entries";
    EXPECT_EQ(gShaderSet.FindById(0x5000)->GetRefCount(), references) << "the thumbnail is released again";
}

TEST_F(ShopColours, AnObjectWithAColourableThumbnailStartsFromColourZero)
{
    Objects(0x100, 1, 4, 40);
    INVTarget& shop = OpenShop();
    SelectTab(TabOf(INVTarget::kAppliances));
    EXPECT_EQ(Get("0INV_SHP_can_color"), "0") << "no thumbnail shader";
    Set("0INV_SHP_select_color", "3");
    EXPECT_EQ(shop.GetShopColor(), 3);
    // The object has no display data and so uses the default thumbnail. Adding a shader under that
    // id is what makes it colourable.
    AddThumbnail(INVTarget::kDefaultThumbnail, true, 2);
    // This read also changes state: once the answer is "1", the colour chosen earlier, 3, is set
    // back to 0. While the answer was "0", the chosen colour was kept.
    EXPECT_EQ(Get("0INV_SHP_can_color"), "1");
    EXPECT_EQ(shop.GetShopColor(), 0) << "the colour starts again from 0";
    EXPECT_EQ(Get("0INV_SHP_color0"), "0") << "a type without a model has no colour entries";
    EXPECT_EQ(Get("0INV_SHP_color8"), "0");
    EXPECT_EQ(Get("0INV_SHP_color9"), "") << "nine entries";
}

} // namespace invshop_test
