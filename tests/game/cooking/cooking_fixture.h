// The cooking screens' tests' world: the HUD tests' UI (the real UI host with its movie calls recorded, the
// screen manager, the UI root and database, the sounds), a game registry whose disc holds the screens'
// texts, the kitchen's cooking tables in a quick data of their own, the household (family
// 1, current) with its inventory and unlock record, a recording dialog screen, the funds in the recording
// globals and an object module that answers one counter object by id.
//
// The kitchen: types 1..10 (tab icons 0x5E0000tt selected, 0x7A0000tt plain); ingredients (id, type, price,
// first, second and fourth effects, small icon 0x1C0000ii):
//   20 (5, 10: 10, -5, 3)  21 (5, 15)  34 (2, 40: 25, 0, -2)  35 (2, 20)  3 (6, 30)  4 (3, 5)  24 (3, 8)
//   37 (4, 12)  26 (3, 9)  47 (4, 7)  63 (7, 11)  19 (1, 500)  61 (2, 6)  50 (1, owned)  51 (6, owned)
//   2 (3, 4, level 2)
// and foods: 40 "Omelette" from 34, none, none, 20 (types 2, 0, 0, 5), 41 from 4, 20 and 37 (types 3, 5, 4),
// 42 from 2, 47 and 63 (types 3, 4, 7), 43 from 19 and 35 (types 1, 2). Food 40 has values 1..7.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../hudpanels/panels_fixture.h"
#include "../registry/registry_fixture.h"
#include "../support/food_builders.h"
#include "../support/recording_dialog_screen.h"
#include "base/e_endian.h"
#include "cooking/ingtarget.h"
#include "cooking/recipebook.h"
#include "household/ingredienttables.h"
#include "household/inventory.h"
#include "simulator/people/person.h"
#include "simulator/primitives/dialog.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/unlockregistry.h"
#include "threads/e_frameclock.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui_flow_requests.h"

namespace cooking_fixture {

using Strings = std::vector<std::string>;

constexpr s32 kCounterId = 77;

// The module answers the counter object under its id.
class CounterModule : public ObjectModuleImpl {
public:
    WorldObjectImpl* GetObjectById(s32 id) const override { return id == kCounterId ? counter : nullptr; }
    WorldObjectImpl* counter = nullptr;
};

inline u32 SmallIcon(s16 id) { return 0x1C000000u + u32(id); }
inline u32 LargeIcon(s16 id) { return 0x1D000000u + u32(id); }
inline u32 TabIcon(s16 type, bool selected) { return (selected ? 0x5E000000u : 0x7A000000u) + u32(type); }

inline foodtest::Tables Kitchen()
{
    foodtest::Tables tables;
    tables.types = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (s16 type : tables.types) {
        const std::string name = "Type" + std::to_string(type);
        tables.typeLooks.push_back({std::u16string(name.begin(), name.end()), TabIcon(type, true), TabIcon(type, false)});
    }
    struct Row {
        s16 id, type, price;
        s32 first, second, fourth, level;
    };
    const Row rows[] = {{20, 5, 10, 10, -5, 3, 0}, {21, 5, 15, 1, 0, 0, 0},  {34, 2, 40, 25, 0, -2, 0},
                        {35, 2, 20, 0, 0, 0, 0},   {3, 6, 30, 0, 0, 0, 0},   {4, 3, 5, 0, 0, 0, 0},
                        {24, 3, 8, 0, 0, 0, 0},    {37, 4, 12, 0, 0, 0, 0},  {26, 3, 9, 0, 0, 0, 0},
                        {47, 4, 7, 0, 0, 0, 0},    {63, 7, 11, 0, 0, 0, 0},  {19, 1, 500, 0, 0, 0, 0},
                        {61, 2, 6, 0, 0, 0, 0},    {50, 1, 0, 2, 1, 0, 0},   {51, 6, 0, 0, 0, 0, 0},
                        {2, 3, 4, 0, 0, 0, 2}};
    for (const Row& row : rows) {
        foodtest::Ingredient ingredient{row.id, row.type - 1};
        ingredient.price = row.price;
        ingredient.effects[0] = row.first;
        ingredient.effects[1] = row.second;
        ingredient.effects[3] = row.fourth;
        ingredient.level = row.level;
        const std::string name = "Ing" + std::to_string(row.id);
        ingredient.name = std::u16string(name.begin(), name.end());
        ingredient.description = u"About " + ingredient.name;
        ingredient.smallIcon = SmallIcon(row.id);
        ingredient.largeIcon = LargeIcon(row.id);
        tables.ingredients.push_back(ingredient);
    }
    auto Index = [&](s16 id) {
        for (size_t i = 0; i < tables.ingredients.size(); ++i)
            if (tables.ingredients[i].id == id)
                return s32(i);
        return -1;
    };
    tables.foods = {
        {40, {Index(34), -1, -1, Index(20)}, {u"Omelette", u"Fried omelette", u"", u"", u"", u"", u"Omelette pie"},
         {1, 2, 3, 4, 5, 6, 7}},
        {41, {Index(4), Index(20), Index(37)}, {u"Stew", u"", u"", u"", u"Baked stew"}},
        {42, {Index(2), Index(47), Index(63)}, {u"Soup", u"", u"", u"Boiled soup"}},
        {43, {Index(19), Index(35)}, {u"Roast", u"", u"", u"", u"", u"", u"Roast pie"}},
    };
    return tables;
}

class CookingWorld : public panels_fixture::PanelWorldOn<registrytest::RegistryFixture> {
protected:
    void SetUp() override
    {
        PanelWorldOn::SetUp();
        gGameRegistry = &WithUIText(
            {registrytest::Strings("NewUIStrings", {{"hunger", u"hunger"}, {"energy", u"energy"},
                                                    {"bladder", u"bladder"}, {"ok", u"OK"}, {"yes", u"Yes"},
                                                    {"no", u"No"}, {"close_help", u"Close"}}),
             registrytest::Strings("PDAStrings",
                                   {{"fc_price", u"Price"}, {"fc_total", u"Total"}, {"fc_done", u"Done"},
                                    {"fc_exit_prompt", u"Leave?"}, {"fc_help_title", u"Cooking"},
                                    {"fc_help_summary_body", u"In short"}, {"fc_help_body", u"At length"},
                                    {"fc_recipe_book_title", u"Recipes"}, {"fc_recipe_help_title", u"Book"},
                                    {"fc_recipe_help_body", u"How the book works"}})},
            {});
        // The registry reads the tables from its sprite-lookup quick data once the game starts; here they
        // come from a quick data of the test's own.
        sKitchen = new ERQuickData();
        streamtest::ByteStream stream(Kitchen().Resource());
        sKitchen->Read(&stream, 0);
        IngredientDataTables::SetQuickDataSource([]() -> ERQuickData* { return sKitchen; });
        IngredientDataTables::Destroy();
        for (u32 id : {INGTarget::kSoundError, 0x649E20F6u, 0x6A7A1517u, 0x5D5565E8u, 0x76D81C2Au})
            mSounds->AddSound(id);
        household = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        mGlobals->StoreFunds(1000);
        counter.ReplaceAttributes(30);
        module.counter = &counter;
        gObjectModule = &module;
        gModalScreenResult = kModalScreenIdle;
        RCPTarget::ResetRecipes();
        mSavedFrameTime = EFrameClock::sFrameTime;
        EStubTraceLog().clear();
        uiflowtest::TraceFlowRequests();
    }
    void TearDown() override
    {
        uiflowtest::StopTracingFlowRequests();
        screen.reset();
        book.reset();
        dialogs.Reset();
        EFrameClock::sFrameTime = mSavedFrameTime;
        gObjectModule = nullptr;
        gNeighborhood = nullptr;
        gModalScreenResult = kModalScreenIdle;
        INGTarget::SetLevelLimit(0);
        RCPTarget::ResetRecipes();
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        sKitchen->Destroy();
        sKitchen = nullptr;
        PanelWorldOn::TearDown();
        gQuickDataSet.PurgeAll();
        gQuickDataSet.Shutdown();
    }

    // The screen as the flow opens it for the player, mode 1 or 2, with the level limit.
    INGTarget& Open(s32 mode = 1, s32 player = 0, s32 levelLimit = 5)
    {
        UIDB::SetInt("PlayerNumber", player);
        UIDB::SetInt(player == 0 ? "ING_ModeP1" : "ING_ModeP2", mode);
        UIDB::SetInt("INV_LotNumber", kCounterId);
        INGTarget::SetLevelLimit(levelLimit);
        screen = std::make_unique<INGTarget>();
        return *screen;
    }
    void Own(s16 id, s32 count) { household->GetInventory()->AddById(u32(id), count); }

    // The localizable text, "(null)" for no answer.
    static std::string Text(UITarget& target, const char* name)
    {
        char16_t* answer = target.GetLocalizable(name);
        std::string text = answer ? "" : "(null)";
        for (const char16_t* c = answer; c && *c; ++c)
            text += char(*c);
        JotViewer::Free(answer);
        return text;
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    using PanelWorldOn::Narrow;
    static std::string Money(s32 amount)
    {
        char16_t units[kUIMoneyUnits] = {};
        UIFormatMoney(amount, units, kUIMoneyUnits, 1);
        return Narrow(units);
    }
    static u32 Bound(const char* shape) { return UIShaderRegistry::Get()->GetShaderId(shape); }
    Strings TakeCalls() { return TakeMovieCalls(); }
    // The household's funds with what the next tick applies.
    s32 Funds() const { return mGlobals->GetFunds() + mGlobals->GetPendingFunds(); }
    // The calls of one movie function, in order.
    Strings CallsOf(const std::string& function)
    {
        Strings found;
        for (const std::string& call : hud_fixture::MovieCalls())
            if (call.rfind(function + " ", 0) == 0 || call == function)
                found.push_back(call);
        return found;
    }
    static Strings Flows()
    {
        Strings flows;
        for (const std::string& entry : EStubTraceLog())
            if (entry.rfind("UIRequestFlowChange ", 0) == 0)
                flows.push_back(entry.substr(20));
        return flows;
    }

    Neighborhood                 neighborhood;
    CakProgress*                 household = nullptr;
    Person                       counter;
    CounterModule                module;
    RecordingDialogScreen        dialogs;
    std::unique_ptr<INGTarget>   screen;
    std::unique_ptr<RCPTarget>   book;
    f32                          mSavedFrameTime = 0.0f;
    static inline ERQuickData*   sKitchen = nullptr;
};

} // namespace cooking_fixture
