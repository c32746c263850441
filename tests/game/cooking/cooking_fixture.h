// The cooking screens' tests' world: the HUD tests' UI (the real UI host with its movie calls recorded, the
// screen manager, the UI root and database, the sounds), a game registry whose disc holds the screens'
// texts, the kitchen's cooking tables in a quick data of their own, the household (family
// 1, current) with its inventory and unlock record, a recording dialog screen, the funds in the recording
// globals and an object module that answers one counter object by id. The kitchen's tables:
// kitchen_tables.h.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../hudpanels/panels_fixture.h"
#include "../registry/registry_fixture.h"
#include "kitchen_tables.h"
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

using kitchen::Kitchen;
using kitchen::LargeIcon;
using kitchen::SmallIcon;
using kitchen::TabIcon;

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
        CallTraceLog().clear();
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
        for (const std::string& entry : CallTraceLog())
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
