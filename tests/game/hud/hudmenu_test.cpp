// The players' interaction menus through the real HUD: the interaction-menu builder fills player 0's menu
// through the world's link, the HUD opens it on its controller, recorded presses walk it through the
// flow-test harness (the real UI host and player running the sample root movie), the player's context menu
// shows the line under the cursor and the choice is queued on the person's tool; the HUD answers whether
// the menu can be used and closes the menus holding an object that left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../simulator/world/objectmodule_fixture.h"
#include "hud_fixture.h"
#include "hudmenu/hudmenucontroller.h"
#include "hudpanels/contextmenu.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactor_tools.h"
#include "registry/interactionmenu.h"
#include "registry/playerlotview.h"
#include "simulator/actionlist.h"
#include "recording_tool.h"
#include "ui_flow_harness.h"

namespace hudmenu_test {

using Menu = HUDMenuController;

EControllerAction gActions[] = {
    {34, kButtonL}, {35, kButtonR}, {1, kButtonPadUp}, {2, kButtonPadDown}, {5, kButtonA}, {6, kButtonB},
};

class HudMenuTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, u32(std::size(gActions)), &problem)) << problem;
        flow.UseDouble("CXM");   // the root movie answers no screen of the HUD yet: the double does
        UIDB::Create();
        sounds = std::make_unique<uisoundtest::SoundBench>(hud_fixture::HudSoundIds());
        screens = std::make_unique<UIScreenManager>();
        globals = std::make_unique<hud_fixture::RecordingGlobals>();
        sound = std::make_unique<hud_fixture::RecordingSound>(&globals->log);
        globals->values[38] = 1;   // normal speed
        gWorldGlobals = globals.get();
        gSoundController = sound.get();
        savedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
        gGameFlowFlags.liveMode = 1;
        gGameFlowFlags.liveModeHud = 1;
        gGameRegistry = &gTheGameRegistry;
        gTheGameRegistry.Leave() = GameRegistry::LeaveWords{};
        gTheGameRegistry.GetPlayerLotView(0).menu = &context;
        interactor_tools::ResetTools();
        cursor = interactor_tools::Activate(0, kInteractorCursor);
        ASSERT_NE(cursor, nullptr);
        person = PlacePerson(0);
        gTheGameRegistry.SetPlayerSelection(0, person);
        fridge = PlaceGeneric(0);
        flow.Host()->filtersEnabled = 1;
        hud = std::make_unique<HUDTarget>();
        hud->SetVariable("HUD_state", "2");
    }
    void TearDown() override
    {
        hud.reset();
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        gTheGameRegistry.GetPlayerLotView(0).menu = nullptr;
        interactor_tools::ShutdownTools();
        gWorldGlobals = nullptr;
        gSoundController = nullptr;
        screens.reset();
        gGameFlowFlags = savedFlags;
        sounds.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
        ObjectModuleTest::TearDown();
    }
    // The fridge's two interactions, as the builder fills them in.
    void OfferFridge()
    {
        ActionList list;
        for (const char16_t* name : {u"Eat", u"Stock"}) {
            Action action;
            action.actor = person;
            action.target = fridge;
            action.name = name;
            list.PushBackCopy(action);
        }
        context.AddMenuEntries(fridge, list);
    }
    // One frame: the pad rows, the host's update, and the HUD's drawing step, which runs the menus.
    void Frame(u16 buttons)
    {
        flow.Run({{flow.Frame() + 1, 0, buttons}}, 1);
        hud->Render(nullptr);
    }
    static std::u16string Text(const RefWString& text) { return std::u16string(text.CStr() ? text.CStr() : u""); }

    uiflow::Harness                           flow;
    std::unique_ptr<uisoundtest::SoundBench>  sounds;
    std::unique_ptr<UIScreenManager>          screens;
    std::unique_ptr<hud_fixture::RecordingGlobals> globals;
    std::unique_ptr<hud_fixture::RecordingSound>   sound;
    GameFlowFlags                             savedFlags{};
    InteractionMenu                           context{0};
    RecordingTool*                        cursor = nullptr;
    RecordingPerson*                          person = nullptr;
    RecordingObject*                          fridge = nullptr;
    std::unique_ptr<HUDTarget>                hud;
};

TEST_F(HudMenuTest, TheBuildersMenuOpensThroughTheHudAndItsChoiceIsQueued)
{
    Menu& menu = hud->GetMenuController(0);
    EXPECT_EQ(menu.GetState(), Menu::kClosed);
    EXPECT_TRUE(gHUDLink->CanUseMenu(0));
    OfferFridge();
    ASSERT_TRUE(gHUDLink->OpenActionMenu(0));
    EXPECT_FALSE(gHUDLink->CanUseMenu(0)) << "only a closed menu can be used";
    CXMTarget* panel = hud->GetHost()->GetContextMenu(0);
    ASSERT_NE(panel, nullptr);

    Frame(0);
    EXPECT_EQ(menu.GetState(), Menu::kOpen);
    EXPECT_EQ(Text(panel->GetChoice(1)), u"Eat");
    EXPECT_EQ(Text(panel->GetChoice(2)), u"Stock");
    Frame(PAD_BUTTON_DOWN);
    Frame(0);
    EXPECT_EQ(Text(panel->GetChoice(0)), u"Eat");
    EXPECT_EQ(Text(panel->GetChoice(1)), u"Stock");
    Frame(0);
    EXPECT_EQ(panel->IsLoaded(), 1) << "the double asked for the panel";
    EXPECT_TRUE(panel->IsShown());
    Frame(PAD_BUTTON_A);
    Frame(0);
    ASSERT_EQ(cursor->queued.size(), 1u);
    EXPECT_EQ(cursor->queued[0].name, u"Stock");
    EXPECT_EQ(cursor->queued[0].target, fridge);
    Frame(0);
    Frame(0);
    EXPECT_EQ(menu.GetState(), Menu::kClosed);
    EXPECT_FALSE(panel->IsWanted()) << "the closed menu hides its panel";
    EXPECT_TRUE(gHUDLink->CanUseMenu(0));
}

TEST_F(HudMenuTest, TheMenuCannotBeUsedWhileTheHudIsInactive)
{
    EXPECT_TRUE(hud->CanUseMenu(0));
    EXPECT_FALSE(hud->CanUseMenu(1)) << "player 1's menu is not bound in a one-player game";
    EXPECT_FALSE(hud->CanUseMenu(2));
    gTheGameRegistry.Leave().quitRequest = 1;
    EXPECT_FALSE(hud->CanUseMenu(0));
}

TEST_F(HudMenuTest, TheMenusHoldingAnObjectThatLeftAreClosed)
{
    RecordingObject* chair = PlaceGeneric(0);
    OfferFridge();
    ASSERT_TRUE(gHUDLink->OpenActionMenu(0));
    gHUDLink->CloseMenusOwnedBy(chair);
    EXPECT_EQ(hud->GetMenuController(0).GetState(), Menu::kOpening);
    gHUDLink->CloseMenusOwnedBy(fridge);
    EXPECT_EQ(hud->GetMenuController(0).GetState(), Menu::kClosing);

    Frame(0);
    OfferFridge();
    ASSERT_TRUE(gHUDLink->OpenActionMenu(0));
    gHUDLink->CloseActionMenu(0);
    EXPECT_EQ(hud->GetMenuController(0).GetState(), Menu::kClosing);
}

} // namespace hudmenu_test
