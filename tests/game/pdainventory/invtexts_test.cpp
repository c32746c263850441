// The inventory screen's texts from the registry's string tables: the motive name and text, the money
// texts of the information panel and the budget, and the keys of its three dialogs.
#include "../buildbuy/buildbuy_fixture.h"
#include "../buildbuy/catalogue_fixture.h"
#include "../registry/registry_fixture.h"
#include "../support/recording_dialog_screen.h"
#include "household/inventory.h"
#include "lot/houserating.h"
#include "pdainventory/invtarget.h"
#include "registry/gameoptions.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace invtexts_test {

using catalogue_fixture::TypeSpec;

// Gives the screen a registry with real string tables, so that its texts can be compared word for
// word. Answers come back either from the screen (Localized) or from the UI variables it writes
// (Ui).
class InventoryTexts : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // The money entries are patterns filled in from the amount: 7 uses the first and becomes
        // $7, while 1250 uses the second and becomes $1,250.
        gGameRegistry = &WithUIText(
            {registrytest::Strings("NewUIStrings",
                                   {{"money_less_than_1000", u"$<100s>"},
                                    {"money_greater_than_999", u"$<1000s>,<100s>"},
                                    {"comfort", u"Comfort"},
                                    {"firecode_dialog_title", u"Fire code"},
                                    {"firecode_text_1", u"one"},
                                    {"firecode_text_2", u"two"},
                                    {"firecode_text_3", u"three"},
                                    {"firecode_text_4", u"four"},
                                    {"inv_full_dlg_title_inv", u"Full (grab)"},
                                    {"inv_full_dlg_text_inv", u"No room for it"},
                                    {"inv_full_dlg_title_shp", u"Full (shop)"},
                                    {"inv_full_dlg_text_shp", u"No room to buy"},
                                    {"ok", u"OK"},
                                    {"yes", u"Yes"},
                                    {"no", u"No"}}),
             registrytest::Strings("PDAStrings", {{"inv_add_reject_delete_title", u"Refused"},
                                                  {"inv_add_reject_delete_query", u"Delete it?"},
                                                  {"inv_floor_tile", u"Floor tile"}})});
        // Taken from the registry that was just installed, so this has to follow the assignment
        // above.
        gGameOptions = &gGameRegistry->GetOptions();
        gGameOptions->enable_build_past_fire_code = 0;
        gObjectDatabase = &database;
        gWorldGlobals = &globals;
        gLotFlowState.rating = &rating;
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        family = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        gNeighborhood = &neighborhood;
        // Must be the number of the family created above, since the screen finds its inventory
        // through it.
        gGameFlowFlags.currentFamily = 1;
        TypeSpec spec;
        spec.id = 0x500;
        spec.price = 100;
        spec.functionFlags = 1;
        const s16 ratings[7] = {0, 4, 0, 7, 0, 0, 2};
        for (u32 n = 0; n < 7; ++n)
            spec.ratings[n] = ratings[n];
        AddType(spec);
        // The same spec is used again, so 0x501 keeps the price and ratings of 0x500 and differs
        // only in its id and function flags.
        spec.id = 0x501;
        spec.functionFlags = 256;
        AddType(spec);
    }
    void TearDown() override
    {
        // The screen goes first, while the objects it works with are still in place. The globals
        // are then cleared because they point at members of this fixture, which end with the test.
        screen.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags.currentFamily = 0;
        screens.reset();
        UIDB::Destroy();
        gLotFlowState.rating = nullptr;
        gWorldGlobals = nullptr;
        gObjectDatabase = nullptr;
        RegistryFixture::TearDown();
    }
    void AddType(const TypeSpec& spec)
    {
        // The database is given a bare pointer to the record's bytes. Each record has its own
        // allocation held in the fixture, so adding more types does not move it.
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
    }
    // The caller owns the answer, so it is copied and then freed. A null answer becomes "(null)",
    // which keeps it apart from an empty text.
    std::u16string Localized(const char* name)
    {
        char16_t* answer = screen->GetLocalizable(name);
        std::u16string text = answer ? answer : u"(null)";
        JotViewer::Free(answer);
        return text;
    }
    static std::u16string Ui(const char* name)
    {
        const char16_t* text = UIDB::GetString(name);
        return text ? std::u16string(text) : std::u16string(u"(none)");
    }
    void SetUsage(f32 usage)
    {
        ModelStats stats;
        // Adding 0.5 rounds to the nearest model count. Plain truncation could leave a usage such
        // as 0.97 one model short.
        stats.models = s32(usage * HouseRating::kModelLimit + 0.5f);
        rating.Rate(stats, 0);
    }
    Inventory& Held() { return *family->GetInventory(); }

    ObjectDatabase database;
    std::vector<std::unique_ptr<std::vector<u8>>> records;
    buildbuy_fixture::FundsGlobals globals;
    HouseRating rating;
    std::unique_ptr<UIScreenManager> screens;
    RecordingDialogScreen dialogs;
    Neighborhood neighborhood;
    CakProgress* family = nullptr;
    std::unique_ptr<INVTarget> screen;
};

TEST_F(InventoryTexts, TheInformationPanelNamesTheFirstRatingAndTheSaleValue)
{
    Held().AddById(0x500, 2);
    Held().AddById(0x501, 1);
    for (s32 player : {0, 1}) {
        screen = std::make_unique<INVTarget>(player);
        // Commands carry the player's digit in front, while the UI texts of the second player end
        // in "P2". The motive text is asked for by a name without either.
        const std::string digit = std::to_string(player);
        screen->SetVariable((digit + "INV_current_tab").c_str(), "0");
        screen->SetVariable((digit + "INV_prepare_object_info").c_str(), "1");
        const char* suffix = player ? "P2" : "";
        EXPECT_EQ(Ui(("Motive_Name" + std::string(suffix)).c_str()), u"Comfort");
        EXPECT_EQ(Ui(("Motive_Value" + std::string(suffix)).c_str()), u"4");
        // The value is for the whole stack: three quarters of 100 is 75, and two are held.
        EXPECT_EQ(Ui(("Object_Value" + std::string(suffix)).c_str()), u"$150");
        EXPECT_EQ(Localized("INV_motive_text"), u"Comfort: 4");
        screen->SetVariable((digit + "INV_current_cell").c_str(), "1");
        EXPECT_EQ(Localized("INV_motive_text"), u"Comfort") << "function flags 256: the name alone";
        screen.reset();
    }
}

TEST_F(InventoryTexts, TheShopShowsThePriceRedAboveTheFunds)
{
    UIDB::SetInt("INV_Mode", 1);
    globals.funds = 99;
    screen = std::make_unique<INVTarget>(0);
    screen->SetVariable("0INV_SHP_current_category", "1");   // skill, seating, walls: the seat
    screen->SetVariable("0INV_SHP_prepare_object_info", "1");
    EXPECT_EQ(Ui("Object_Value"), u"<COLOR_FF803030>$100");
    globals.funds = 100;
    // The text is written only when the panel is prepared, so the command is repeated after the
    // funds change. Funds equal to the price already count as enough, and the shop shows the full
    // 100, not the sale value.
    screen->SetVariable("0INV_SHP_prepare_object_info", "1");
    EXPECT_EQ(Ui("Object_Value"), u"$100");
    EXPECT_EQ(Localized("INV_SHP_motive_text"), u"Comfort: 4");
}

TEST_F(InventoryTexts, TheBudgetIsTheFundsWithTheCurrencyAndIsWrittenForThePlayer)
{
    globals.funds = 1250;
    screen = std::make_unique<INVTarget>(0);
    EXPECT_EQ(Localized("INV_SHP_budget"), u"$1,250");
    // Asking for the budget is what writes this variable, so it is read after the answer above.
    EXPECT_EQ(Ui("dovrelins"), u"$1,250");
    screen = std::make_unique<INVTarget>(1);
    globals.funds = 7;
    EXPECT_EQ(Localized("INV_SHP_budget"), u"$7");
    EXPECT_EQ(Ui("dovrelinsP2"), u"$7");
}

TEST_F(InventoryTexts, TheDialogsUseTheirKeys)
{
    Held().AddById(0x500, 9);
    struct Case {
        f32 usage;
        const char16_t* body;
    };
    const Case cases[] = {{0.8f, u"one"}, {0.9f, u"two"}, {0.97f, u"three"}, {1.0f, u"four"}};
    for (const Case& c : cases) {
        SetUsage(c.usage);
        // A new screen for each usage, since below full the warning comes once per opening.
        screen = std::make_unique<INVTarget>(0);
        screen->SetVariable("0INV_current_tab", "0");
        screen->SetVariable("0INV_item_selected", "1");
        // Stops the test here if nothing was shown, because back() on an empty list is undefined.
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().titleText, u"Fire code");
        EXPECT_EQ(dialogs.shown.back().bodyText, c.body);
        EXPECT_EQ(dialogs.shown.back().selectionText[0], u"OK");
        EXPECT_EQ(dialogs.shown.back().selectionText[1], u"");
        screen.reset();
    }
    screen = std::make_unique<INVTarget>(0);
    // The argument picks the pair of texts: 1 for the inventory and 2 for the shop. These dialogs
    // are raised directly, so no item has to be selected.
    screen->ShowInventoryFullDialog(1);
    EXPECT_EQ(dialogs.shown.back().titleText, u"Full (grab)");
    EXPECT_EQ(dialogs.shown.back().bodyText, u"No room for it");
    screen->ShowInventoryFullDialog(2);
    EXPECT_EQ(dialogs.shown.back().titleText, u"Full (shop)");
    EXPECT_EQ(dialogs.shown.back().bodyText, u"No room to buy");
    screen->ShowRefusedDialog();
    EXPECT_EQ(dialogs.shown.back().titleText, u"Refused");
    EXPECT_EQ(dialogs.shown.back().bodyText, u"Delete it?");
    EXPECT_EQ(dialogs.shown.back().selectionText[0], u"Yes");
    EXPECT_EQ(dialogs.shown.back().selectionText[1], u"No");
}

} // namespace invtexts_test
