// The 2D HUD host: the game pause count, the panels made and taken down in order, the d-pad's panel
// switches, reward notices, text bubbles, messages, the selection change and the queue forwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/rmdtarget.h"
#include "hud/textbubble.h"
#include "../support/queue_person.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/skltarget.h"
#include "hudpanels/waftarget.h"
#include "simulator/people/wantfear.h"
#include "simulator/people/person.h"
#include "hud_fixture.h"
#include "../support/recording_dialog_screen.h"

namespace h2dtarget_test {

using hud_fixture::HudWorld;
using Strings = std::vector<std::string>;

class H2DTargetTest : public HudWorld {
protected:
    H2DTarget& Host() { return *mHud->GetHost(); }
    // The movie asks for the player's mode panel, which then follows the host's events.
    void LoadModePanel(s32 player = 0)
    {
        char name[] = "0MOD_exists";
        name[0] = char('0' + player);
        JotViewer::Free(Host().GetModePanel(player)->GetVariable(name));
    }
};

TEST_F(H2DTargetTest, NestedPausesPauseOnceAndResumeOnceWithTheirMusic)
{
    MakeHud();
    mGlobals->log.clear();
    H2DTarget::PushGamePause(1);
    H2DTarget::PushGamePause(0);
    EXPECT_EQ(mGlobals->log, (Strings{"Pause", "PauseGame", "SetMusicMode 6"}));
    H2DTarget::PopGamePause(0);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    H2DTarget::PopGamePause(1);
    EXPECT_EQ(mGlobals->log, (Strings{"Pause", "PauseGame", "SetMusicMode 6", "SetMusicMode 1", "Resume", "ResumeGame"}));
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    // A pop at 0 resumes again (the handheld's direct pause relies on it) and leaves the count at 0.
    mGlobals->log.clear();
    H2DTarget::PopGamePause(0);
    EXPECT_EQ(mGlobals->log, (Strings{"Resume", "ResumeGame"}));
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
}

TEST_F(H2DTargetTest, ANewHostStartsTheCountAtZeroAndTheOldOneReleasesItsPauses)
{
    MakeHud();
    H2DTarget::PushGamePause(0);
    H2DTarget::PushGamePause(0);
    mGlobals->log.clear();
    mHud.reset();
    EXPECT_EQ(mGlobals->log, (Strings{"Resume", "ResumeGame"}));
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    H2DTarget::PushGamePause(0);
    MakeHud();
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
}

TEST_F(H2DTargetTest, PanelsAreMadeAndTakenDownInTheirOrder)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    for (s32 p = 0; p < 2; ++p) {
        ASSERT_NE(Host().GetWantsPanel(p), nullptr);
        EXPECT_EQ(Host().GetWantsPanel(p)->GetPlayer(), p);
        ASSERT_NE(Host().GetModePanel(p), nullptr);
        ASSERT_NE(Host().GetSkillsPanel(p), nullptr);
        EXPECT_EQ(Host().GetSkillsPanel(p)->GetPlayer(), p);
        ASSERT_NE(Host().GetQueuePanel(p), nullptr);
        EXPECT_EQ(Host().GetQueuePanel(p)->GetPlayer(), p);
        EXPECT_EQ(Host().GetModePanel(p)->GetPlayer(), p);
        EXPECT_EQ(Host().GetMotivesPanel(p)->GetPlayer(), p);
        EXPECT_EQ(Host().GetNotice(p)->GetPlayer(), p);
    }
    // Each panel opens its screen: mode 52/53, motives 54/55, skills 56/57, wants 58/59, queue 60/61, notice
    // 62/63.
    for (s32 screen : {52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63})
        EXPECT_TRUE(mScreens->IsScreenOpen(screen)) << screen;
    EXPECT_TRUE(mScreens->IsScreenOpen(H2DTarget::kScreen));
    Host().ShowTextBubble(DialogSnapshot{});
    EXPECT_EQ(Host().RequestNotice(2, 9), 1);
    Host().Update();
    ASSERT_NE(Host().GetRewardDisplay(), nullptr);
    mHud.reset();
    EXPECT_EQ(gH2DTarget, nullptr);
    EXPECT_EQ(gHUDPanelHost, nullptr);
    EXPECT_EQ(CXMTarget::ForPlayer(0), nullptr);   // the context menus and the bubble went with the host
    EXPECT_EQ(CXMTarget::ForPlayer(1), nullptr);
    EXPECT_TRUE(mScreens->IsScreenRemoving(ITBTarget::kScreen));
    // And each panel asked for its screen's removal.
    const Strings calls = TakeMovieCalls();
    for (const char* screen : {"0MOD", "1MOD", "0MOT", "1MOT", "0WAF", "1WAF", "0INT", "1INT"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("cmdProc RemoveScreen ") + screen), 1) << screen;
}

TEST_F(H2DTargetTest, OnePlayerGetsOneSetOfPanels)
{
    MakeHud();
    EXPECT_NE(Host().GetWantsPanel(0), nullptr);
    EXPECT_EQ(Host().GetWantsPanel(1), nullptr);
    EXPECT_NE(Host().GetQueuePanel(0), nullptr);
    EXPECT_EQ(Host().GetQueuePanel(1), nullptr);
    EXPECT_NE(Host().GetSkillsPanel(0), nullptr);
    EXPECT_EQ(Host().GetSkillsPanel(1), nullptr);
    EXPECT_EQ(Host().GetContextMenu(0), CXMTarget::ForPlayer(0));
    EXPECT_EQ(Host().GetContextMenu(1), nullptr);
    EXPECT_NE(Host().GetModePanel(0), nullptr);
    EXPECT_EQ(Host().GetModePanel(1), nullptr);
    EXPECT_EQ(Host().GetMotivesPanel(1), nullptr);
    EXPECT_EQ(Host().GetNotice(1), nullptr);
    // Player 1's names are not served in a one-player game.
    Host().SetVariable("1H2D_DPAD_UP", "1");
    EXPECT_EQ(Host().GetOpenPanel(0), 0);
}

TEST_F(H2DTargetTest, TheDpadOpensSwitchesAndClosesPanels)
{
    MakeHud();
    LoadModePanel();
    // The mode panel's view follows the host's events: 7 wants and fears (view 4), 5 skills (2), 0 collapse
    // (5), 6 motives (3), 8 collapse (5).
    struct Case {
        const char* name;
        s32         view;
        s32         open;
    };
    const Case cases[] = {
        {"0H2D_DPAD_RIGHT", 4, 1}, {"0H2D_DPAD_UP", 2, 3}, {"0H2D_DPAD_UP", 5, 0},
        {"0H2D_DPAD_LEFT", 3, 2},  {"0H2D_DPAD_DOWN", 5, 0},
    };
    for (const Case& c : cases) {
        Host().SetVariable(c.name, "0");
        EXPECT_EQ(Host().GetModePanel(0)->GetView(), c.view) << c.name;
        EXPECT_EQ(Host().GetOpenPanel(0), c.open) << c.name;
    }
    // Opening the motives panel shows it and sets the names from the details flag; another view hides it.
    MOTTarget* motives = Host().GetMotivesPanel(0);
    motives->SetNamesVisible(1);
    Host().SetVariable("0H2D_DPAD_LEFT", "0");
    EXPECT_TRUE(motives->IsWantedVisible());
    EXPECT_EQ(motives->GetNamesWanted(), 0);
    Host().SetVariable("0H2D_DPAD_UP", "0");
    EXPECT_FALSE(motives->IsWantedVisible());
}

TEST_F(H2DTargetTest, ResettingThePanelsClosesEachPlayersOpenPanel)
{
    H2DTarget::ResetPanels();   // no host: nothing to reset
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    LoadModePanel();
    Host().SetVariable("0H2D_DPAD_LEFT", "0");
    Host().SetVariable("0H2D_DPAD_UP", "1");
    ASSERT_EQ(Host().GetOpenPanel(0), 2);
    ASSERT_EQ(Host().GetOpenPanel(1), 3);
    MOTTarget* motives = Host().GetMotivesPanel(0);
    ASSERT_TRUE(motives->IsWantedVisible());
    H2DTarget::ResetPanels();
    EXPECT_EQ(Host().GetOpenPanel(0), 0);
    EXPECT_EQ(Host().GetOpenPanel(1), 0);
    EXPECT_FALSE(motives->IsWantedVisible());
    EXPECT_FALSE(Host().GetSkillsPanel(1)->IsWanted());
    EXPECT_EQ(Host().GetModePanel(0)->GetView(), 5) << "collapsed";
}

TEST_F(H2DTargetTest, TheValueNamesThePlayerAndAnythingElseIsIgnored)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    for (const char* value : {"", "2", "x", "-1"}) {
        Host().SetVariable("0H2D_DPAD_LEFT", value);
        EXPECT_EQ(Host().GetOpenPanel(0), 0) << value;
        EXPECT_EQ(Host().GetOpenPanel(1), 0) << value;
    }
    Host().SetVariable(nullptr, "0");
    Host().SetVariable("0H2D_DPAD_LEFT", nullptr);
    // The player comes from the value, not from the name's digit.
    Host().SetVariable("0H2D_DPAD_LEFT", "1");
    EXPECT_EQ(Host().GetOpenPanel(0), 0);
    EXPECT_EQ(Host().GetOpenPanel(1), 2);
}

TEST_F(H2DTargetTest, ARewardNoticeWaitsForTheDialogAndReleasesItsPause)
{
    MakeHud();
    RecordingDialogScreen dialog;
    UIDialogData shown;
    dialog.showing = &shown;
    EXPECT_EQ(Host().RequestNotice(2, 9), 1);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    EXPECT_EQ(Host().RequestNotice(3, 1), 0);
    Host().Update();
    EXPECT_EQ(Host().GetRewardDisplay(), nullptr);
    dialog.showing = nullptr;
    Host().Update();
    ASSERT_NE(Host().GetRewardDisplay(), nullptr);
    EXPECT_EQ(Host().GetRewardDisplay()->GetKind(), 2);
    EXPECT_EQ(Host().GetRewardDisplay()->GetValue(), 9);
    EXPECT_EQ(Host().RequestNotice(3, 1), 0);
    Host().OnRewardFinished();
    Host().Update();
    EXPECT_EQ(Host().GetRewardDisplay(), nullptr);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(Host().RequestNotice(3, 1), 1);
}

// A 60-character text stays 5.5 s; the host ticks the bubble once an update and takes it down in the update
// that finds it more than 5 s past its time: the 316th. The next text makes a new bubble.
TEST_F(H2DTargetTest, ABubbleLongPastItsTimeIsTakenDownAndTheNextIsNew)
{
    MakeHud();
    DialogSnapshot message{};
    message.bodyText = std::u16string(60, u'x');
    Host().ShowTextBubble(message);
    ASSERT_NE(Host().GetTextBubble(), nullptr);
    EXPECT_FLOAT_EQ(Host().GetTextBubble()->GetTimeLeft(), 5.5f);
    EXPECT_TRUE(mScreens->IsScreenOpen(ITBTarget::kScreen));
    s32 updates = 0;
    while (Host().GetTextBubble() && updates < 400) {
        Host().Update();
        ++updates;
    }
    EXPECT_EQ(updates, 316);
    EXPECT_TRUE(mScreens->IsScreenRemoving(ITBTarget::kScreen));
    message.bodyText = u"Hello";
    Host().ShowTextBubble(message);
    ASSERT_NE(Host().GetTextBubble(), nullptr);
    EXPECT_FLOAT_EQ(Host().GetTextBubble()->GetTimeLeft(), 4.125f);
}

TEST_F(H2DTargetTest, SixUpdatesStepEachPanelKindOnce)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    Person people[2];
    QueuePerson queuers[2];
    for (s32 p = 0; p < 2; ++p) {
        LoadModePanel(p);
        JotViewer::Free(Host().GetMotivesPanel(p)->GetVariable(p == 0 ? "0MOT_exists" : "1MOT_exists"));
        JotViewer::Free(Host().GetSkillsPanel(p)->GetVariable(p == 0 ? "0SKL_exists" : "1SKL_exists"));
        JotViewer::Free(Host().GetWantsPanel(p)->GetVariable(p == 0 ? "0WAF_exists" : "1WAF_exists"));
        // A queue entry placed, its slide done.
        ACTTarget& queue = *Host().GetQueuePanel(p);
        JotViewer::Free(queue.GetVariable(p == 0 ? "0ACT_exists" : "1ACT_exists"));
        gTheGameRegistry.SetPlayerSelection(p, &queuers[p]);
        Action& action = queuers[p].Queue(7);
        Host().AddQueuedAction(p, &action, action.GetName(), 1, nullptr, 0);
        queue.Update();
        queue.SetVariable(p == 0 ? "0ACT_item_tween0" : "1ACT_item_tween0", "");
    }
    // The mode panels are shown by the first update and their own step.
    Host().Update();
    for (s32 p = 0; p < 2; ++p)
        Host().GetModePanel(p)->Update();
    // Then, whatever the host's step count: another person for the skills panel, the queue entry taken off
    // (the next slot movement step fades it out).
    for (s32 p = 0; p < 2; ++p) {
        gTheGameRegistry.SetPlayerSelection(p, &people[p]);
        Host().RemoveQueuedAction(p, queuers[p].actions[0].get());
        // A new entry in a wants slot while the bar is off screen waits for the bar's steps.
        Host().GetWantsPanel(p)->Update();
        ASSERT_TRUE(Host().GetWantsPanel(p)->IsAttached()) << p;
        Host().SetWantSlot(p, 2, 0x1234, WantFear::kFrameIcon, WAFTarget::kNewEntry, nullptr);
        ASSERT_FLOAT_EQ(Host().GetWantsPanel(p)->GetSlot(2).delayTimer, WAFTarget::kDelayTime) << p;
    }
    TakeMovieCalls();
    for (int i = 0; i < 6; ++i)
        Host().Update();
    const Strings calls = TakeMovieCalls();
    auto countWith = [&](const std::string& piece, const char* also = nullptr) {
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.find(piece) != std::string::npos && (!also || call.find(also) != std::string::npos);
        });
    };
    for (s32 p = 0; p < 2; ++p) {
        const char digit = char('0' + p);
        EXPECT_FLOAT_EQ(Host().GetWantsPanel(p)->GetSlot(2).delayTimer, WAFTarget::kDelayTime - WAFTarget::kStepTime)
            << p << ": one step of the wants bar";
        EXPECT_EQ(countWith(std::string("<id>") + digit + "ACT_item0</id>", "Tween"), 1)
            << p << ": the queue panel's slot movements";
        // The skills panel's refresh took the selected person and told its movie to read the seven texts.
        EXPECT_EQ(Host().GetSkillsPanel(p)->GetPerson(), &people[p]) << p;
        EXPECT_EQ(countWith(std::string("<id>") + digit + "SKL_text6</id><fnt>14</fnt>"), 1) << p;
        // The motives panels' refresh took their person check; the mode panels' refresh sent the clock.
        EXPECT_FALSE(Host().GetMotivesPanel(p)->IsPersonCheckPending()) << p;
        EXPECT_EQ(countWith(std::string("<id>") + digit + "MOD_time</id><fnt>11</fnt>"), 1) << p;
        gTheGameRegistry.SetPlayerSelection(p, nullptr);
    }
}

TEST_F(H2DTargetTest, TheModePanelFollowsWhetherTheHudIsActive)
{
    MakeHud();
    LoadModePanel();
    Host().Update();
    EXPECT_TRUE(Host().GetModePanel(0)->IsWantedVisible());
    Host().GetModePanel(0)->Update();   // the panel's own step shows it
    EXPECT_TRUE(Host().GetModePanel(0)->IsShown());
    EXPECT_EQ(UIDB::GetInt("DisableAnalogNavigation"), 1);
    // The host does not need the HUD initialized; a quit request makes it inactive.
    gTheGameRegistry.Leave().quitRequest = 1;
    Host().GetMotivesPanel(0)->Show();
    Host().Update();
    EXPECT_FALSE(Host().GetModePanel(0)->IsWantedVisible());
    EXPECT_EQ(UIDB::GetInt("DisableAnalogNavigation"), 0);
    EXPECT_FALSE(Host().GetMotivesPanel(0)->IsWantedVisible());
    gTheGameRegistry.Leave().quitRequest = 0;
    mHud->SetVariable("HUD_destroy", "1");
    EXPECT_TRUE(Host().IsHudActive(0));
    gTheGameRegistry.Leave().houseChangeRequest = 1;   // the house change alone keeps it active
    EXPECT_TRUE(Host().IsHudActive(0));
}

TEST_F(H2DTargetTest, SelectionChangeClosesTheMessageAndMarksTheMotives)
{
    MakeHud();
    Host().QueueMessage(DialogSnapshot{});
    EXPECT_TRUE(Host().IsMessageOpen());
    WorldObjectImpl* person = reinterpret_cast<WorldObjectImpl*>(0x1000);
    Host().OnSelectionChanged(0, person);
    EXPECT_FALSE(Host().IsMessageOpen());
    EXPECT_TRUE(Host().GetMotivesPanel(0)->IsPersonCheckPending());
    Host().OnSelectionChanged(5, person);   // no such player: nothing
}

TEST_F(H2DTargetTest, QueueForwardsRefusePlayersWithoutAPanel)
{
    MakeHud();
    EXPECT_TRUE(Host().IsActionQueueReady(0));
    EXPECT_FALSE(Host().IsActionQueueReady(1));
    EXPECT_FALSE(Host().IsActionQueueReady(2));
    QueuePerson person;
    gTheGameRegistry.SetPlayerSelection(0, &person);
    Action& action = person.Queue(5);
    Host().AddQueuedAction(2, &action, action.GetName(), 1, nullptr, 0);
    Host().AddQueuedAction(1, &action, action.GetName(), 1, nullptr, 0);
    EXPECT_EQ(Host().GetQueuePanel(0)->PendingCount(), 0u);
    Host().AddQueuedAction(0, &action, action.GetName(), 1, nullptr, 0);
    EXPECT_EQ(Host().GetQueuePanel(0)->PendingCount(), 1u);
    Host().RemoveQueuedAction(-1, &action);
    EXPECT_EQ(Host().GetQueuePanel(0)->PendingCount(), 1u);
    Host().RemoveQueuedAction(0, &action);
    EXPECT_EQ(Host().GetQueuePanel(0)->PendingCount(), 0u);
    gTheGameRegistry.SetPlayerSelection(0, nullptr);
}

TEST_F(H2DTargetTest, PauseWritesThePlayerAndRequestsThePauseFlow)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    Host().SetVariable("1H2D_PAUSE", "1");
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1);
    EXPECT_EQ(Host().GetPausePlayer(), 1);
}

} // namespace h2dtarget_test
