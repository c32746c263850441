// The HUD's controller input with recorded presses through the flow-test harness (the real UI host, the
// sample root movie, the pad substitute and the controllers): the game-speed control on the shoulder
// buttons, the details held with X, and the host's hold-B-to-cancel gesture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "hud_flow_fixture.h"
#include "../support/queue_person.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/skltarget.h"
#include "interactors/interactormanager.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "registry/settingsblock.h"
#include "simulator/world/objectmodule.h"
#include "ui_flow_harness.h"

namespace hudinput_test {

using Strings = std::vector<std::string>;

EControllerAction gActions[] = {
    {34, kButtonL}, {35, kButtonR}, {6, kButtonB}, {9, kButtonX}, {5, kButtonA},
    {42, kButtonPadUp}, {43, kButtonPadDown}, {44, kButtonPadLeft}, {45, kButtonPadRight},
};

// Whether somebody can be played, as the test says.
class AvailableModule : public ObjectModuleImpl {
public:
    bool AnyPersonAvailable() override { return available; }
    bool available = true;
};

class HudInputTest : public hud_fixture::HudFlowWorld {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        StartWorld(gActions, sizeof(gActions) / sizeof(gActions[0]));
        globals->values[38] = -1;
        gObjectModule = &module;
    }
    void TearDown() override
    {
        hud.reset();
        gObjectModule = nullptr;
        HudFlowWorld::TearDown();
    }
    void MakeHud()
    {
        flow.Host()->filtersEnabled = 1;   // as live mode turns them on
        hud = std::make_unique<HUDTarget>();
        hud->SetVariable("HUD_state", "2");
        sounds->device.calls.clear();
        globals->log.clear();
        globals->speeds.clear();
    }
    std::vector<u32> TakeSounds()
    {
        std::vector<u32> played = sounds->device.Played();
        sounds->device.calls.clear();
        return played;
    }
    // Runs the frames one by one with the recorded rows; the speed after each.
    std::vector<s16> Speeds(const std::vector<uiflow::PadRow>& rows, u32 frames)
    {
        std::vector<s16> speeds;
        for (u32 i = 0; i < frames; ++i) {
            const MODTarget* mode = hud->GetHost()->GetModePanel(0);
            const u32 pauses = mode->GetPauseIconShows();
            const u32 fast = mode->GetFastForwardIconShows();
            flow.Run(rows, 1);
            speeds.push_back(hud->GetSpeed());
            if (mode->GetFastForwardIconShows() != fast)
                icons.push_back("fast-forward");
            if (mode->GetPauseIconShows() != pauses)
                icons.push_back("pause");
        }
        return speeds;
    }
    // The mode panel's icons shown in the frames `Speeds` ran, in order.
    Strings TakeIcons()
    {
        Strings taken;
        taken.swap(icons);
        return taken;
    }
    Strings icons;

    AvailableModule module;
};

// R; R and L; R; nothing, one update each, with a person available and the fast-forward toggle off.
TEST_F(HudInputTest, ShoulderButtonsRunFastAndPause)
{
    MakeHud();
    const u32 f = flow.Frame();
    const std::vector<s16> speeds = Speeds({{f + 1, 0, PAD_TRIGGER_R}, {f + 2, 0, PAD_TRIGGER_R | PAD_TRIGGER_L},
                                            {f + 3, 0, PAD_TRIGGER_R}, {f + 4, 0, 0}}, 4);
    EXPECT_EQ(speeds, (std::vector<s16>{-2, -4, -2, 0}));
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{HUDTarget::kSoundSpeed1To2, HUDTarget::kSoundSpeed1To0,
                                              HUDTarget::kSoundSpeed1To2, HUDTarget::kSoundSpeed2To1}));
    EXPECT_EQ(globals->speeds, (std::vector<s16>{-2, -2, 0}));   // none for the pause
    EXPECT_EQ(globals->log, (Strings{"Pause", "PauseGame", "Resume", "ResumeGame"}));
    EXPECT_EQ(TakeIcons(), (Strings{"fast-forward", "pause", "fast-forward"}));
}

TEST_F(HudInputTest, NobodyAvailableRunsFastestButLStillPauses)
{
    module.available = false;
    MakeHud();
    flow.Frames(1);
    EXPECT_EQ(hud->GetSpeed(), HUDTarget::kFastest);
    flow.Run({{flow.Frame() + 1, 0, PAD_TRIGGER_L}}, 1);
    EXPECT_EQ(hud->GetSpeed(), HUDTarget::kPaused);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
}

TEST_F(HudInputTest, TwoPlayersMustBothHoldR)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    flow.Run({{flow.Frame() + 1, 0, PAD_TRIGGER_R}}, 1);
    EXPECT_EQ(hud->GetSpeed(), HUDTarget::kNormal);
    flow.Run({{flow.Frame() + 1, 1, PAD_TRIGGER_R}}, 1);
    EXPECT_EQ(hud->GetSpeed(), HUDTarget::kFast);
}

TEST_F(HudInputTest, TheFastToggleFlipsOnEachFreshPress)
{
    SettingsBlock settings;
    settings.SetFfToggle(1);
    SettingsBlock* saved = SettingsBlock::GetCurrent();
    SettingsBlock::SetCurrent(&settings);
    MakeHud();
    const u32 f = flow.Frame();
    const std::vector<s16> speeds =
        Speeds({{f + 1, 0, PAD_TRIGGER_R}, {f + 2, 0, 0}, {f + 4, 0, PAD_TRIGGER_R}, {f + 5, 0, 0}}, 5);
    EXPECT_EQ(speeds, (std::vector<s16>{-2, -2, -2, 0, 0}));
    SettingsBlock::SetCurrent(saved);
}

TEST_F(HudInputTest, TheCatalogueLeavesSpeedAndTriggersAlone)
{
    MakeHud();
    gTheGameRegistry.Leave().catalogOpen = 9;
    flow.Run({{flow.Frame() + 1, 0, PAD_TRIGGER_R | PAD_TRIGGER_L}}, 2);
    EXPECT_EQ(hud->GetSpeed(), HUDTarget::kNormal);
    EXPECT_EQ(hud->GetTriggerFlags(), 0);
    EXPECT_EQ(globals->speeds, (std::vector<s16>{}));
}

// B pressed and held with three actions queued: the host puts the queue panel in cancel mode on its 30th update,
// on the head; the d-pad walks the selector up to the third entry; SELECT cancels it and the selector falls back
// to the second while the cancelled entry fades out; releasing the B that started it keeps cancel mode, the
// next press and release of B ends it.
TEST_F(HudInputTest, HoldingBStartsTheQueueCancelMode)
{
    InteractorManager::Instance()->Init({1, 2});
    MakeHud();
    H2DTarget& host = *hud->GetHost();
    JotViewer::Free(host.GetModePanel(0)->GetVariable("0MOD_exists"));   // the mode panel follows the arrows
    ACTTarget& queue = *host.GetQueuePanel(0);
    JotViewer::Free(queue.GetVariable("0ACT_exists"));
    QueuePerson person;
    gTheGameRegistry.SetPlayerSelection(0, &person);
    for (u32 id : {1u, 2u, 3u}) {
        Action& action = person.Queue(id);
        gHUDLink->AddQueuedAction(0, &action, action.GetName(), 0x100 + id, nullptr, 0);
    }
    hud->SetVariable("HUD_initialized", "1");
    flow.Frames(2);   // the panel comes up and places the three
    queue.SetVariable("0ACT_show_callback", "");
    ASSERT_TRUE(queue.IsWantedVisible());
    ASSERT_EQ(queue.GetHead()->actionId, 1u);

    flow.Run({{flow.Frame() + 1, 0, PAD_BUTTON_B}}, 1);
    host.SetVariable("0H2D_CANCEL", "0");
    int updates = 0;
    while (updates < 40 && !queue.IsCancelMode()) {
        flow.Frames(1);
        ++updates;
    }
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(host.IsQueueCancelMode(0), 1);
    EXPECT_NE(host.GetCancelFilter(0), 0u);
    ASSERT_NE(queue.GetSelected(), nullptr);
    EXPECT_EQ(queue.GetSelected()->actionId, 1u);
    host.SetVariable("0H2D_DPAD_UP", "0");
    host.SetVariable("0H2D_DPAD_UP", "0");
    EXPECT_EQ(queue.GetSelected()->actionId, 3u);
    EXPECT_EQ(queue.GetSelected()->targetX + 32, 32);
    EXPECT_EQ(queue.GetSelected()->targetY - 14, 150);
    sounds->device.calls.clear();
    host.SetVariable("0H2D_SELECT", "0");
    EXPECT_EQ(person.cancelled, (std::vector<u32>{3}));
    EXPECT_EQ(sounds->device.Played(), (std::vector<u32>{0x374BDCEA}));
    EXPECT_EQ(queue.GetSelected()->actionId, 2u);
    EXPECT_TRUE(queue.GetSlot(2).leaving) << "the cancelled entry fades out";
    flow.Run({{flow.Frame() + 1, 0, 0}}, 2);   // releasing the B that started it keeps cancel mode
    EXPECT_EQ(host.IsQueueCancelMode(0), 1);
    EXPECT_TRUE(queue.IsCancelMode());
    flow.Run({{flow.Frame() + 1, 0, PAD_BUTTON_B}}, 1);
    host.SetVariable("0H2D_CANCEL", "0");
    flow.Run({{flow.Frame() + 1, 0, 0}}, 1);
    EXPECT_EQ(host.IsQueueCancelMode(0), 0);
    EXPECT_FALSE(queue.IsCancelMode());
    EXPECT_EQ(queue.GetSelected(), nullptr) << "the selector is hidden";
    EXPECT_EQ(host.GetCancelFilter(0), 0u) << "the panel's end of selection popped the filter";
    EXPECT_FALSE(host.GetModePanel(0)->IsArrowsMode());
    gTheGameRegistry.SetPlayerSelection(0, nullptr);
    hud.reset();
    InteractorManager::Instance()->Shutdown();
}

TEST_F(HudInputTest, XHeldWithAPanelOpenShowsTheDetails)
{
    MakeHud();
    H2DTarget& host = *hud->GetHost();
    flow.Run({{flow.Frame() + 1, 0, PAD_BUTTON_X}}, 1);
    EXPECT_EQ(host.GetDetailsHeld(0), 0);   // no panel open: nothing changes
    host.SetVariable("0H2D_DPAD_UP", "0");
    EXPECT_FALSE(host.GetSkillsPanel(0)->IsTextWanted());
    flow.Frames(1);
    EXPECT_EQ(host.GetDetailsHeld(0), 1);
    EXPECT_TRUE(host.GetSkillsPanel(0)->IsTextWanted()) << "the skills panel's text container is asked for";
    flow.Run({{flow.Frame() + 1, 0, 0}}, 1);
    EXPECT_EQ(host.GetDetailsHeld(0), 0);
    EXPECT_FALSE(host.GetSkillsPanel(0)->IsTextWanted());
}

} // namespace hudinput_test
