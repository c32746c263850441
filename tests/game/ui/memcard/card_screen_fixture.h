// The card screens through the flow-test harness: the real UI host and player, the root dispatcher, the screen
// manager, the real dialog screen with the movie double answering screens 47 and 48, the card substitute's
// slots, and the "MemCardStrings" table with every key the selector and the card flows show (the texts the
// selector's tests read, every other key reading as itself).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "../framework/dialogs/dialog_flow_reads.h"
#include "flow/gameflow.h"
#include "hud/h2dtarget.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "memcard/memcardflow.h"
#include "registry/gameregistry.h"
#include "sdk_test.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uilists.h"
#include "ui/memcard/m2mtarget.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace memcardtest {

using registrytest::Strings;
using Texts = std::vector<std::string>;

inline EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
    {5, kButtonA}, {6, kButtonB},
};

// The game's own buttons for the movies' keys: A and B as the game's action table has them (actions 5 and 6:
// the movie's keys 120 and 116, which the movies read as select and cancel), and the pad's directions.
inline EControllerAction gGameActions[] = {
    {5, kButtonA}, {6, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

// Every key of the card screens' table: the selector's with the texts its tests read, the card flows' as
// themselves.
inline std::vector<std::pair<std::string, std::u16string>> MemCardTexts()
{
    std::vector<std::pair<std::string, std::u16string>> texts = {
        {"yes", u"Yes"},
        {"no", u"No"},
        {"cancel", u"Cancel"},
        {"retry", u"Retry"},
        {"ngc_continue", u"Continue"},
        {"ngc_savegame_cardselect_body", u"Save to which card?"},
        {"ngc_loadgame_cardselect_body", u"Load from which card?"},
        {"ngc_info_cardselect_memcard1", u"Slot A"},
        {"ngc_info_cardselect_memcard2", u"Slot B"},
        {"ngc_boot_nomemcard_body", u"No memory card."},
        {"ngc_yesno_loadgame_continue_nomem_body", u"Go on without a card?"},
        {"ngc_yesno_savebeforecasexit_body", u"Save your family?"},
        {"ngc_yesno_savebeforequit_body", u"Save before quitting?"},
        {"ngc_yesno_nosavebeforequit_body", u"Quit without saving?"}};
    for (const char* key :
         {"ok", "ngc_format", "ngc_deletefile", "ngc_manage_memcard", "ngc_info_checkingdata_body",
          "ngc_info_loadingdata_body", "ngc_info_savingdata_body", "ngc_info_formatting_body",
          "ngc_yesno_loadgame_confirm_memcard_body", "ngc_yesno_overwrite_body", "ngc_yesno_format_body",
          "ngc_yesno_formaterase_body", "ngc_yesno_cancelformat_body", "ngc_ok_wrongdevice_body",
          "ngc_ok_damaged_body", "ngc_ok_damaged_bootup_body", "ngc_ok_corrupt_body", "ngc_ok_wrongsavedgame_body",
          "ngc_ok_nosavedgame_body", "ngc_ok_importsamecard_body", "ngc_ok_nospace_body", "ngc_ok_loadfailed_body",
          "ngc_ok_savefailed_body", "ngc_ok_badformat_body", "ngc_ok_goodformat_body",
          "ngc_ok_loadgame_memcardremoved_body", "ngc_ok_savegame_memcardremoved_body"})
        texts.push_back({key, std::u16string(key, key + std::char_traits<char>::length(key))});
    return texts;
}

class MenuDouble : public FlowMainMenu {
public:
    explicit MenuDouble(s32 choice) : choice(choice) {}
    void ResetMenuState(bool) override {}
    s32  GetMainMenuChoice() const override { return choice; }
    s32  choice;
};

class CardScreenFixture : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText({Strings("MemCardStrings", MemCardTexts())});
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, actions, actionCount, &problem)) << problem;
        uiflow::AllowDirections();
        flow.UseDouble("G2D");
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        dialog = std::make_unique<G2DTarget>();
        GameFlow::Get().Reset();
        Cards(SubCardDevice::None, SubCardDevice::None);
        MemCardFlow::ResetWords();
    }
    void TearDown() override
    {
        selector.reset();
        dialog.reset();
        screens.reset();
        while (H2DTarget::GetPauseCount() > 0)
            H2DTarget::PopGamePause(0);
        gWorldGlobals = nullptr;
        gGameFlowFlags.twoPlayer = 0;
        GameFlow::Get().Reset();
        gGameRegistry->GetPlayWords().Reset();
        Cards(SubCardDevice::MemoryCard, SubCardDevice::MemoryCard);
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
        RegistryFixture::TearDown();
    }

    static void Cards(SubCardDevice slot0, SubCardDevice slot1)
    {
        SubCardSetDevice(0, slot0);
        SubCardSetDevice(1, slot1);
    }
    void Menu(s32 choice) { GameFlow::Get().mainMenuScreen = std::make_unique<MenuDouble>(choice); }
    void Make(s32 source, u32 frames = 1)
    {
        UIDB::SetInt("MEM_source", source);
        selector = std::make_unique<M2MTarget>();
        flow.Frames(frames);
    }
    void Write(const char* name, const char* value = "0") { flow.Host()->OnSetMember(name, value); }
    std::string Read(const char* name) { return dialogflow::Read(flow, name); }
    std::u16string Text(const char* name)
    {
        char16_t* answer = UIGetLocalizableHandlers()->DispatchLocalizable(name, name);
        std::u16string text = answer ? std::u16string(answer) : u"<null>";
        JotViewer::Free(answer);
        return text;
    }
    Texts Reflows() { return dialogflow::Commands(flow, "Reflow"); }
    std::vector<s32> Flows()
    {
        std::vector<s32> codes;
        for (const uiflow::FlowRequest& r : flow.TakeFlowRequests())
            codes.push_back(r.code);
        return codes;
    }
    void RunUntilDialog(s32 state)
    {
        for (int i = 0; i < 300 && dialog->GetState() != state; ++i)
            flow.Frames(1);
        ASSERT_EQ(dialog->GetState(), state);
    }
    // The question on screen: its body, and then the answer given by moving down `downs` times and taking it
    // (or cancelling), and the frames until the box has gone and the selector has acted.
    std::u16string Question()
    {
        RunUntilDialog(G2DTarget::kShown);
        return Text("0G2D_body_text");
    }
    void Answer(s32 downs, bool cancel = false)
    {
        RunUntilDialog(G2DTarget::kShown);
        for (s32 i = 0; i < downs; ++i)
            Write("0G2D_DPAD_DOWN");
        Write(cancel ? "0G2D_CANCEL_BUTTON" : "0G2D_X_BUTTON");
        RunUntilDialog(G2DTarget::kIdle);
        flow.Frames(3);
    }
    // Frames until the list is on screen and takes buttons.
    void RunUntilList()
    {
        for (int i = 0; i < 20 && !(selector->GetMode() == M2MTarget::kListShown && selector->IsListReady()); ++i)
            flow.Frames(1);
        ASSERT_EQ(selector->GetMode(), M2MTarget::kListShown);
        ASSERT_TRUE(selector->IsListReady());
    }
    // The save list with a card in slot 0 only, on screen and taking buttons.
    void OpenSaveList()
    {
        Cards(SubCardDevice::MemoryCard, SubCardDevice::None);
        Make(M2MTarget::kFromOptions);
        RunUntilList();
    }
    // The colour and alpha a reflow gave the item's text last.
    static std::string ItemColour(const Texts& reflows, s32 item)
    {
        const std::string id = "<id>0M2M_item_text" + std::to_string(item) + "</id><clr>";
        std::string found;
        for (const std::string& text : reflows)
            for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + 1))
                found = text.substr(at + id.size(), 8);
        return found;
    }
    static bool Holds(const Texts& texts, const std::string& piece)
    {
        for (const std::string& text : texts)
            if (text.find(piece) != std::string::npos)
                return true;
        return false;
    }

    EControllerAction*               actions = gActions;
    u32                              actionCount = sizeof gActions / sizeof gActions[0];
    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    std::unique_ptr<G2DTarget>       dialog;
    std::unique_ptr<M2MTarget>       selector;
    UITestFont                       font;
};

} // namespace memcardtest
