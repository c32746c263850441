// The HUD screen: its start through the 2D host, its sounds and names, the quit and exists answers, the
// hand-over to create-a-character, the clock, the show handshake, the lot name and the pause forwarding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/textbubble.h"
#include "hud_fixture.h"
#include "hudpanels/inttarget.h"
#include "hudpanels/mottarget.h"
#include "hudpanels/waftarget.h"
#include "simulator/people/person.h"
#include "ui/base/hudlink.h"
#include "ui_flow_requests.h"
#include "ui/framework/targets/uiframecallbacklist.h"

namespace hudtarget_test {

using hud_fixture::HudWorld;
using Strings = std::vector<std::string>;

class HUDTargetTest : public HudWorld {};

TEST_F(HUDTargetTest, ConstructionRegistersSoundsAndIsCompletedByTheHost)
{
    gGameFlowFlags.twoPlayer = 1;
    MakeHud();
    UISoundRegistry* sounds = UISoundRegistry::Get();
    for (const HUDTarget::SoundName& sound : HUDTarget::kSounds)
        EXPECT_EQ(sounds->Find(sound.name), sound.id) << sound.name;
    EXPECT_EQ(mHud->IsInitialized(), 1);   // "HUD_initialized" came back through the UI root
    EXPECT_EQ(mHud->GetMenuController(0).GetState(), HUDMenuController::kClosed);
    EXPECT_EQ(mHud->GetMenuController(1).GetState(), HUDMenuController::kClosed);
    EXPECT_EQ(mHud->GetMenuController(0).GetOwnerTarget(), static_cast<UITarget*>(mHud.get()));
    EXPECT_EQ(HUDMenuController::ForPlayer(1), &mHud->GetMenuController(1));
    EXPECT_EQ(gH2DTarget, mHud->GetHost());
    EXPECT_EQ(gHUDTarget, mHud.get());
    // Names given with the digit 0 answer with the digit 1 too, through the UI root.
    mHud->SetVariable("HUD_state", "0");
    for (const char* name : {"0HUD_next_rep_unlock", "1HUD_next_rep_unlock"}) {
        char* answer = mRoot->GetVariable(name);
        ASSERT_NE(answer, nullptr) << name;
        EXPECT_STREQ(answer, "999") << name;
        JotViewer::Free(answer);
    }
    mHud.reset();
    EXPECT_EQ(gHUDTarget, nullptr);
    EXPECT_EQ(gH2DTarget, nullptr);
}

TEST_F(HUDTargetTest, ExistsFollowsTheQuitStateAndTheLeaveRequests)
{
    MakeHud();
    EXPECT_EQ(Get("HUD_exists"), "loaded");
    mHud->QuitToMainMenu();
    EXPECT_EQ(Get("HUD_exists"), "loaded");
    EXPECT_EQ(Get("HUD_quit_requested"), "1");
    mHud->SetVariable("HUD_gotoXAMFailed", "1");
    for (u32 GameRegistry::LeaveWords::*request : {&GameRegistry::LeaveWords::houseChangeRequest,
                                                   &GameRegistry::LeaveWords::quitRequest,
                                                   &GameRegistry::LeaveWords::thirdRequest}) {
        gTheGameRegistry.Leave().*request = 1;
        EXPECT_EQ(Get("HUD_exists"), "");
        gTheGameRegistry.Leave().*request = 0;
    }
    EXPECT_EQ(Get("HUD_exists"), "loaded");
    EXPECT_EQ(Get("HUD_amilightweight"), "0");
    EXPECT_EQ(Get("HUD_canOpenXAM"), "1");
    EXPECT_EQ(Get("HUD_no_such_name"), "");
}

TEST_F(HUDTargetTest, GotoCreateAKinHandsOverAndAFailedHandOverClearsIt)
{
    MakeHud();
    TakeMovieCalls();
    mHud->GotoCreateAKin(2, 5, 7, 1);
    EXPECT_EQ(mHud->GetQuitState(), HUDTarget::kQuitToCreateAKin);
    EXPECT_EQ(UIDB::GetInt("CAK_mode"), 2);
    EXPECT_EQ(UIDB::GetInt("CAK_lotnumber"), 5);
    EXPECT_EQ(UIDB::GetInt("CAK_neighborID"), 7);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1);
    EXPECT_EQ(TakeMovieCalls(), (Strings{"gotoCAK 2"}));
    EXPECT_EQ(Get("HUD_exists"), "");
    EXPECT_FALSE(mHud->IsActive(0));
    mHud->SetVariable("HUD_gotoXAMFailed", "1");
    EXPECT_EQ(mHud->GetQuitState(), HUDTarget::kQuitNone);
}

// The world reaches the HUD through its link while the HUD lives: the message calls go to the host's message
// dialog, the bubble to its text bubble, a selection change to the player's panels, the relationship notices
// to the player's notice panel, a reward notice to the host's notices, a want slot to the player's bar; the hand-over and the quit are the quit
// state's.
TEST_F(HUDTargetTest, TheWorldsLinkReachesTheHostsDialogAndNoticesWhileTheHudLives)
{
    EXPECT_EQ(gHUDLink, nullptr);
    MakeHud();
    ASSERT_EQ(gHUDLink, static_cast<HUDLink*>(mHud.get()));
    H2DTarget* host = mHud->GetHost();
    ASSERT_NE(host, nullptr);
    auto* dialog = dynamic_cast<MessageBoxDouble*>(host->GetMessageDialog());
    ASSERT_NE(dialog, nullptr);

    EXPECT_FALSE(gHUDLink->IsMessageOpen());
    DialogSnapshot message{};
    message.bodyText = u"Dinner is ready";
    gHUDLink->QueueMessage(message);
    EXPECT_TRUE(gHUDLink->IsMessageOpen());
    EXPECT_EQ(dialog->Shown().bodyText, u"Dinner is ready");
    gHUDLink->CloseMessage();
    EXPECT_FALSE(gHUDLink->IsMessageOpen());
    EXPECT_EQ(dialog->closes, 1u);

    EXPECT_EQ(host->GetTextBubble(), nullptr);
    gHUDLink->ShowTextBubble(message);
    ASSERT_NE(host->GetTextBubble(), nullptr);
    EXPECT_EQ(std::u16string(host->GetTextBubble()->GetText().CStr()), u"Dinner is ready");

    // A new selection closes the open message and marks the player's motives for the person.
    gHUDLink->QueueMessage(message);
    gHUDLink->OnSelectionChanged(0, nullptr);
    EXPECT_FALSE(gHUDLink->IsMessageOpen());
    ASSERT_NE(host->GetMotivesPanel(0), nullptr);
    EXPECT_TRUE(host->GetMotivesPanel(0)->IsPersonCheckPending());

    gHUDLink->ShowRelationshipChange(0, 20, -5);
    gHUDLink->ShowRelationshipChangeWithBonus(0, 20, 3, -5);
    gHUDLink->ShowRelationshipChange(1, 7, 1);   // no second player: nobody's panel
    ASSERT_NE(host->GetNotice(0), nullptr);
    EXPECT_EQ(host->GetNotice(0)->GetChange(), 20);
    EXPECT_EQ(host->GetNotice(0)->GetRelationship(), -5);
    EXPECT_EQ(host->GetNotice(0)->GetBonus(), 3);
    EXPECT_EQ(host->GetNotice(0)->GetSecondRelationship(), -5);

    // A reward notice (an unlocked item, an announced goal) is the host's: queued with the game paused, and
    // refused while it waits.
    const s32 pauses = H2DTarget::GetPauseCount();
    EXPECT_TRUE(gHUDLink->RequestNotice(5, 1));
    EXPECT_EQ(H2DTarget::GetPauseCount(), pauses + 1);
    EXPECT_FALSE(gHUDLink->RequestNotice(1, 2));
    EXPECT_EQ(H2DTarget::GetPauseCount(), pauses + 1);

    // A want or fear of the selected person's record fills the player's bar's slot once the bar has asked the
    // selected person for its wants and fears.
    WAFTarget* bar = host->GetWantsPanel(0);
    ASSERT_NE(bar, nullptr);
    JotViewer::Free(bar->GetVariable("0WAF_exists"));
    Person person;
    gTheGameRegistry.SetPlayerSelection(0, &person);
    bar->Update();
    ASSERT_TRUE(bar->IsAttached());
    gHUDLink->SetWantSlot(0, 4, 0x1234, 0x9F93FF74, 2, nullptr);
    gHUDLink->SetWantSlot(1, 4, 0x1235, 0x9F93FF74, 2, nullptr);   // no second player: nobody's bar
    gTheGameRegistry.SetPlayerSelection(0, nullptr);
    EXPECT_EQ(bar->GetSlot(4).newIconId, 0x1234u);
    EXPECT_EQ(bar->GetSlot(4).newOverlayId, 0x9F93FF74u);
    EXPECT_EQ(bar->GetSlot(4).changeState, WAFTarget::kNewEntry);

    EXPECT_FALSE(gHUDLink->IsHandedOver());
    mHud->GotoCreateAKin(1, 5, 7, 0);
    EXPECT_TRUE(gHUDLink->IsHandedOver());
    mHud->SetVariable("HUD_gotoXAMFailed", "1");
    EXPECT_FALSE(gHUDLink->IsHandedOver());
    uiflowtest::TraceFlowRequests();
    CallTraceLog().clear();
    gHUDLink->QuitToMainMenu();
    uiflowtest::StopTracingFlowRequests();
    EXPECT_EQ(mHud->GetQuitState(), HUDTarget::kQuitToMenu);
    EXPECT_EQ(CallTraceLog(), (Strings{"UIRequestFlowChange MainMenu"}));

    mHud.reset();
    EXPECT_EQ(gHUDLink, nullptr) << "the link goes with the HUD";
}

TEST_F(HUDTargetTest, TheClockIsWrittenOnATwelveHourDial)
{
    struct Case {
        s16         hour;
        s32         dial;
        const char* meridian;
    };
    const Case cases[] = {{0, 12, "am"}, {9, 9, "am"}, {12, 12, "pm"}, {13, 1, "pm"}, {23, 11, "pm"}};
    for (const Case& c : cases) {
        mGlobals->values[0] = c.hour;
        mGlobals->values[5] = 41;
        mGlobals->values[6] = 7;
        MakeHud();   // written at construction
        EXPECT_EQ(UIDB::GetInt("hours"), c.dial) << c.hour;
        EXPECT_EQ(UIDBString("meridian"), c.meridian) << c.hour;
        EXPECT_EQ(UIDB::GetInt("hours24"), c.hour);
        EXPECT_EQ(UIDB::GetInt("mins"), 41);
        EXPECT_EQ(UIDB::GetInt("secs"), 7);
        mHud.reset();
    }
}

TEST_F(HUDTargetTest, ActiveUpdatesRewriteTheClockEveryThirtyFrames)
{
    mGlobals->values[38] = 1;   // speed held at normal
    MakeHud();
    mHud->SetVariable("HUD_state", "2");
    std::vector<int> written;
    for (int update = 1; update <= 61; ++update) {
        mGlobals->values[5] = s16(update);
        mHud->Update();
        if (UIDB::GetInt("mins") == update)
            written.push_back(update);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 31, 61}));
}

TEST_F(HUDTargetTest, TheShowHandshakeCallsTheMovieWhileTheStateAsksForIt)
{
    mGlobals->values[38] = 1;
    MakeHud();
    TakeMovieCalls();
    mHud->Update();
    mHud->Update();
    EXPECT_EQ(TakeMovieCalls(), (Strings{"showHud", "showHud"}));   // state 0 on both
    mHud->SetVariable("HUD_state", "1");
    mHud->Update();
    EXPECT_EQ(TakeMovieCalls(), (Strings{}));
    mHud->SetVariable("HUD_state", "2");
    mHud->Update();
    EXPECT_EQ(TakeMovieCalls(), (Strings{}));
    EXPECT_EQ(Get("HUD_hidden"), "0");

    struct Inactive {
        const char* what;
        void (*set)(HUDTarget*, bool);
        Strings     calls;
    };
    const Inactive cases[] = {
        {"live mode", [](HUDTarget*, bool on) { gGameFlowFlags.liveModeHud = on ? 0 : 1; }, {"hideHud", "hideHud"}},
        {"quit request", [](HUDTarget*, bool on) { gTheGameRegistry.Leave().quitRequest = on; }, {"hideHud", "hideHud"}},
        {"third request", [](HUDTarget*, bool on) { gTheGameRegistry.Leave().thirdRequest = on; }, {"hideHud", "hideHud"}},
        {"not initialized", [](HUDTarget* hud, bool on) { hud->SetVariable(on ? "HUD_destroy" : "HUD_initialized", "1"); }, {}},
        // Hiding needs the HUD initialized: a HUD that is not tells the movie nothing.
    };
    for (const Inactive& c : cases) {
        c.set(mHud.get(), true);
        mHud->SetVariable("HUD_state", "2");
        mHud->Update();
        mHud->Update();
        EXPECT_EQ(TakeMovieCalls(), c.calls) << c.what;
        EXPECT_EQ(Get("HUD_hidden"), "1") << c.what;
        c.set(mHud.get(), false);
        mHud->Update();
        EXPECT_EQ(Get("HUD_hidden"), "0") << c.what;
        TakeMovieCalls();
    }
    gTheGameRegistry.Leave().houseChangeRequest = 1;
    EXPECT_EQ(Get("HUD_hidden"), "0");
}

TEST_F(HUDTargetTest, NextReputationUnlockAnswers999AndResetsTheBase)
{
    MakeHud();
    EXPECT_EQ(Get("0HUD_next_rep_unlock"), "999");
    EXPECT_EQ(Get("0HUD_base_rep"), "0");
    EXPECT_EQ(Localizable("1HUD_next_rep_unlock_loc"), u"999");
    EXPECT_EQ(Get("0HUD_rep"), "0");   // nobody selected: the last value
}

TEST_F(HUDTargetTest, TheLotNameIsEmptyWithoutALevel)
{
    MakeHud();
    EXPECT_EQ(Localizable("HUD_lot_name"), u"");
    EXPECT_EQ(Localizable("HUD_modeless_dialog_title"), u"");
}

TEST_F(HUDTargetTest, HudPauseAndPauseForwardingGoThroughTheHost)
{
    MakeHud();
    mGlobals->log.clear();
    mHud->SetVariable("HUD_pause", "1");
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    mHud->PopGamePause(0);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(mGlobals->log, (Strings{"Pause", "PauseGame", "Resume", "ResumeGame"}));
}

TEST_F(HUDTargetTest, InactiveAtPausedSpeedPopsThePauseAndSetsNormal)
{
    mGlobals->values[38] = 0;   // forces paused
    MakeHud();
    mHud->Update();
    EXPECT_EQ(mHud->GetSpeed(), HUDTarget::kPaused);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    EXPECT_EQ(mGlobals->speeds, (std::vector<s16>{}));   // a pause does not change the speed setting
    gGameFlowFlags.liveMode = 0;
    mHud->Update();
    EXPECT_EQ(mHud->GetSpeed(), HUDTarget::kNormal);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(mGlobals->speeds, (std::vector<s16>{0}));
}

TEST_F(HUDTargetTest, TheSpeedGlobalForcesTheSpeed)
{
    struct Case {
        s16 global;
        s16 speed;
    };
    const Case cases[] = {{0, -4}, {1, 0}, {2, -2}};
    for (const Case& c : cases) {
        mGlobals->values[38] = c.global;
        MakeHud();
        mHud->Update();
        EXPECT_EQ(mHud->GetSpeed(), c.speed) << c.global;
        mGlobals->values[38] = 3;   // keeps the last speed
        mHud->Update();
        EXPECT_EQ(mHud->GetSpeed(), c.speed) << c.global;
        mHud.reset();
    }
}

TEST_F(HUDTargetTest, NobodyToPlayRunsFastestAndTheCatalogueLeavesTheSpeedAlone)
{
    mGlobals->values[38] = -1;
    MakeHud();
    mHud->Update();
    EXPECT_EQ(mHud->GetSpeed(), HUDTarget::kFastest);   // no object module: no person available
    EXPECT_EQ(mGlobals->speeds, (std::vector<s16>{-3}));
    mGlobals->values[38] = 1;
    gTheGameRegistry.Leave().catalogOpen = 9;
    mHud->Update();
    EXPECT_EQ(mHud->GetSpeed(), HUDTarget::kFastest);
}

TEST_F(HUDTargetTest, AHundredLifetimesLeaveTheHostsAndNamesBalanced)
{
    for (int i = 0; i < 100; ++i) {
        MakeHud();
        mHud.reset();
    }
    EXPECT_EQ(gH2DTarget, nullptr);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    MakeHud();
    EXPECT_EQ(mHud->IsInitialized(), 1);
}

} // namespace hudtarget_test
