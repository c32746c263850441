// Both players' mode and motives panels as a picture: the real HUD and 2D HUD over the sample disc's root and
// HUD movies in the flow-test harness, a two-player game with a selected person for each player and the
// motives view opened, the UI host's frame drawn through the console frame device and the substitute's pixel
// pipeline, compared with the generator's picture (tools/reference_hud_panels.py, scene "hud-two-players"):
// the panels' shapes, clips, bars and meters (the host has no font here, so no text field draws). The open
// interaction menu likewise (tools/reference_hud_menu.py, scene "hud-interaction-menu").
#include "../../../engine/ngc/gx_test_support.h"

#include <memory>
#include <string>
#include <vector>

#include "../../hud/hud_fixture.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/contextmenu.h"
#include "hudpanels/skltarget.h"
#include "picture_compare.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui_flow_harness.h"
#include "../../support/house_world.h"
#include "../../support/recording_object.h"
#include "../../support/type_record.h"
#include "heap_test_support.h"

namespace panelspicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

EControllerAction gActions[] = {{6, kButtonB}};

class PanelsPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);
        // The console's memory layout has given the player's heaps their memory: the harness adds none.
        heaptest::HeapGivenBytes(EHeap::GetJotHeap()) = 1u << 20;
        heaptest::HeapGivenBytes(EHeap::GetVMHeap()) = 1u << 20;
        std::string problem;
        flow.serveBitmaps = true;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, 1, &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_hud", &problem)) << problem;
        UIInstallShapeDrawing();
        SubRasterEnable(true);
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        globals = std::make_unique<hud_fixture::RecordingGlobals>();
        sound = std::make_unique<hud_fixture::RecordingSound>(&globals->log);
        gWorldGlobals = globals.get();
        gSoundController = sound.get();
        savedFlags = gGameFlowFlags;
        gGameFlowFlags.liveMode = 1;
        gGameFlowFlags.liveModeHud = 1;
        gGameRegistry = &gTheGameRegistry;
    }
    void TearDown() override
    {
        hud.reset();
        gTheGameRegistry.SetPlayerSelection(1, nullptr);
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        MODTarget::ResetSharedMoney();
        gWorldGlobals = nullptr;
        gSoundController = nullptr;
        screens.reset();
        gGameFlowFlags = savedFlags;
        UIRemoveShapeDrawing();
        uiflow::StopWithPads(flow);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    uiflow::Harness                                   flow;
    std::unique_ptr<UIScreenManager>                  screens;
    std::unique_ptr<hud_fixture::RecordingGlobals>    globals;
    std::unique_ptr<hud_fixture::RecordingSound>      sound;
    std::unique_ptr<HUDTarget>                        hud;
    GameFlowFlags                                     savedFlags{};
};

TEST_F(PanelsPicture, BothPlayersModeAndMotivesPanelsMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    gGameFlowFlags.twoPlayer = 1;
    globals->values[38] = 1;   // the lot held at normal speed: neither the pause nor the fast-forward icon
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    // Each player's person (tools/reference_hud_panels.py's PLAYERS): the eight motives in the panel's row
    // order (social 14, bladder 9, hygiene 8, hunger 7, fun 15, energy 5, comfort 6, room 13) and the mood (3).
    Person people[2];
    const u32 index[8] = {14, 9, 8, 7, 15, 5, 6, 13};
    const f32 motives[2][8] = {{30, -85, 10, 50, 90, -30, 0, 70}, {-50, 20, 60, -10, 40, 80, -70, 0}};
    const f32 mood[2] = {24, -40};
    for (s32 p = 0; p < 2; ++p) {
        for (u32 row = 0; row < 8; ++row)
            people[p].SetMotive(index[row], motives[p][row]);
        people[p].SetMotive(3, mood[p]);
        gTheGameRegistry.SetPlayerSelection(p, &people[p]);
    }
    // The movie loads and shows the mode panels; each player's d-pad left (as the HUD movie writes it) opens
    // the motives view; the show tweens end and the refreshes (every sixth frame) snap the bars.
    flow.Frames(30);
    host.SetVariable("0H2D_DPAD_LEFT", "0");
    host.SetVariable("1H2D_DPAD_LEFT", "1");
    flow.Frames(30);
    ASSERT_TRUE(host.GetModePanel(1)->IsShown());
    ASSERT_TRUE(host.GetMotivesPanel(0)->IsShown());
    ASSERT_TRUE(host.GetMotivesPanel(1)->IsShown());
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    flow.Host()->Render(device);
    gRenderer->ReleaseDevice(device);
    const Picture frame = EfbPicture(kWidth, kHeight);
    EXPECT_TRUE(PicturesMatch(frame, ReferencePicture("hud-two-players-efb"), "hud-two-players"));
}

// The sample HUD movie holds each player's action queue column and skills panel: once it has loaded, the
// real panels have had their "<digit>ACT_exists" and "<digit>SKL_exists" asked by the movie's containers.
TEST_F(PanelsPicture, TheHudMovieHoldsBothPlayersQueueAndSkillsPanels)
{
    gGameFlowFlags.twoPlayer = 1;
    globals->values[38] = 1;
    hud = std::make_unique<HUDTarget>();
    H2DTarget& host = *hud->GetHost();
    for (s32 p = 0; p < 2; ++p) {
        ASSERT_NE(host.GetQueuePanel(p), nullptr) << p;
        ASSERT_NE(host.GetSkillsPanel(p), nullptr) << p;
        EXPECT_FALSE(host.GetQueuePanel(p)->IsLoaded()) << p;
        EXPECT_FALSE(host.GetSkillsPanel(p)->IsLoaded()) << p;
    }
    flow.Frames(30);
    for (s32 p = 0; p < 2; ++p) {
        EXPECT_TRUE(host.GetQueuePanel(p)->IsLoaded()) << p;
        EXPECT_TRUE(host.GetSkillsPanel(p)->IsLoaded()) << p;
    }
}

// The open interaction menu of a one-player game: five items of one object, the cursor on the first. The
// context menu's list shows in the stage's bottom-right corner: the icon over its backdrop, the three choice
// lines and the name line, and the down arrow (three items lie below the line after the cursor's); the up
// arrow stays hidden.
TEST_F(PanelsPicture, TheOpenInteractionMenuMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    houseworld::ResetModuleShared();
    ObjectDatabase database;
    ObjectModuleImpl module;
    gObjectDatabase = &database;
    gObjectModule = &module;
    module.Init();
    const std::vector<u8> record = objmtest::TypeSpec{.typeId = 0x7EE50040}.Record();
    database.AddType(record.data(), "type", "file", nullptr, 1, nullptr);
    RecordingObject* fridge = new RecordingObject(database.FindTypeById(0x7EE50040), &module);
    ASSERT_NE(module.AddObject(fridge, 2, 1), 0);

    globals->values[38] = 1;
    hud = std::make_unique<HUDTarget>();
    flow.Frames(10);
    const char16_t* labels[] = {u"Have a snack", u"Stock", u"Clean", u"Look inside", u"Repair"};
    for (const char16_t* label : labels) {
        RefWString text;
        text = label;
        Action action;
        action.target = fridge;
        hud->AddMenuItem(0, fridge, action, text, 0, nullptr, 0, 0);
    }
    ASSERT_TRUE(hud->OpenActionMenu(0));
    // The menu presents itself as the HUD draws: frames drawn one by one until the list's fade has ended.
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    for (s32 frame = 0; frame < 10; ++frame) {
        flow.Frames(1);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        flow.Host()->Render(device);
    }
    gRenderer->ReleaseDevice(device);
    CXMTarget* list = hud->GetHost()->GetContextMenu(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsShown());
    const Picture frame = EfbPicture(kWidth, kHeight);
    EXPECT_TRUE(PicturesMatch(frame, ReferencePicture("hud-interaction-menu-efb"), "hud-interaction-menu"));

    hud.reset();
    module.Shutdown();
    gObjectModule = nullptr;
    gObjectDatabase = nullptr;
    houseworld::ResetModuleShared();
}

} // namespace panelspicture_test
