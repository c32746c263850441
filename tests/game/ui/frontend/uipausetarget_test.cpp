// The pause menu through the flow-test harness (the real UI host and player, the root dispatcher, the screen
// manager, the movie double answering screen 44): its construction with the icons and filters, browsing and
// its 200 ms limit, the pick and cancel through the closing tween, the other player's presses, the
// availability flags and tab names, the tab remembered for the next menu, and the in-game state making it for
// the player who paused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/recording_object.h"
#include "hud/h2dtarget.h"
#include "modes/pausescreens.h"
#include "data/e_quickdata.h"
#include "registry/gameregistry.h"
#include "sdk_test.h"
#include "modes/gameflowshared.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/frontend/frontendinstall.h"
#include "ui/frontend/uipausetarget.h"
#include "screen_fixture.h"
#include "ui_flow_harness.h"

namespace uipausetarget_test {

using registrytest::Strings;

// Each row pairs an action number with a pad button. The table goes to `StartScreens` with a count
// taken from its size, so a row added here reaches the harness without another edit.
EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

// The registry's blocking test is a plain function pointer and can't capture anything, so the
// person it should refuse is passed through this global. Set it before installing the function:
// while it is null, the comparison would also hold for a null person.
WorldObjectImpl* gRefusing = nullptr;
bool RefusesWhenItIsTheOne(WorldObjectImpl* person) { return person == gRefusing; }

// Each case builds its own menu, because what is set before construction (remembered tab, filters,
// two-player flag) is part of what is tested. `SetUp` only prepares the surroundings and leaves
// `menu` empty.
class PauseMenuTest : public frontendtest::ScreenTest {
protected:
    void SetUp() override
    {
        // The registry fixture is set up directly because `StartScreens` builds on it. Its
        // counterpart is inside `StopScreens`, which is why `TearDown` doesn't call
        // `RegistryFixture::TearDown` itself.
        RegistryFixture::SetUp();
        StartScreens({Strings("PDAStrings", {{"main_catalog_build", u"Build"},
                                             {"main_wants_fears", u"Wants and fears"},
                                             {"main_relationships", u"Relationships"}})},
                     "PAZ", gActions, sizeof gActions / sizeof gActions[0]);
        // The remembered tab and the two game flags outlive a case. A new menu starts on the
        // remembered tab, so without this the "tab 0" expectations would depend on the case that
        // ran before.
        PAZTarget::SetRememberedTab(0);
        gGameFlow.freePlay = 0;
        gGameFlowFlags.twoPlayer = 0;
    }
    void TearDown() override
    {
        // The menu goes first: its destructor stores its tab as the remembered one, which would
        // undo the reset below, and it still needs the screen manager and UI host that
        // `StopScreens` takes down.
        menu.reset();
        GameRegistry::SetSelectionBlockingTest(nullptr);
        gGameFlow.freePlay = 0;
        gGameFlowFlags.twoPlayer = 0;
        PAZTarget::SetRememberedTab(0);
        StopScreens();
    }

    // Makes a menu whose opening tween hasn't finished, so it refuses to browse. The frame lets
    // the host act on what the constructor asked for.
    void Make(s32 player = 0)
    {
        menu = std::make_unique<PAZTarget>(player);
        flow.Frames(1);
    }
    void Open(s32 player = 0)
    {
        Make(player);
        // This is the write the movie makes when its opening tween is over; from here on the menu
        // takes presses.
        Write("PAZ_tween_in", "1");
    }
    // Moves only the substitute's clock and runs no frame, so the browse limit can be tested to
    // the millisecond.
    static void Wait(u32 milliseconds) { SubAdvanceTime(OSMillisecondsToTicks(milliseconds)); }
    // Browses right (or left) as player one and answers the tab the menu is on.
    s32 Step(const char* direction = "PAZ_DPAD_RIGHT")
    {
        // The value written is the number of the pressing player, "0" for player one. The menu
        // handles the write at once, so the tab can be read without running a frame.
        Write(direction, "0");
        return menu->GetCurrentTab();
    }

    std::unique_ptr<PAZTarget> menu;
};

TEST_F(PauseMenuTest, ConstructionOpensScreen44WithItsIconsFiltersAndSounds)
{
    // Filters are switched on before construction, since it is the constructor that pushes the
    // menu's filter.
    flow.Host()->filtersEnabled = 1;
    // The depth before construction is also the index at which the menu's own filter lands, which
    // the name check below uses.
    const s32 depth = flow.Host()->filterDepth[0];
    // Empties the call log so that `calls[0]` is the first call the constructor makes.
    flow.TakeCalls();
    menu = std::make_unique<PAZTarget>(0);
    const std::vector<uiflow::Call> calls = flow.TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].function, "cmdProc");
    EXPECT_EQ(calls[0].args[0], "LoadCustomScreen");
    EXPECT_EQ(calls[0].args[1], "PAZ") << "screen 44";
    EXPECT_EQ(menu->GetCurrentTab(), 0) << "tab 0 at start-up";
    ASSERT_EQ(flow.Host()->filterDepth[0], depth + 1);
    EXPECT_STREQ(flow.Host()->filterStacks[0][depth].name, "PauseMenu");
    EXPECT_EQ(flow.Host()->filterDepth[1], 0) << "one player: no filter for player two";

    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    const char* icons[] = {"PAZ_Icon0", "PAZ_Icon1", "PAZ_Icon2", "PAZ_Icon3", "PAZ_Icon4",
                           "PAZ_Icon5", "PAZ_Icon6", "PAZ_Icon7", "PAZ_Icon8"};
    // Nine icons are registered although the menu has eight tabs: the first eight share one shader
    // id and the last has its own.
    for (s32 i = 0; i < 9; ++i)
        EXPECT_EQ(shaders->GetShaderId(icons[i]), i < 8 ? 0x7B923E43u : 0x9F93FF74u) << icons[i];
    UISoundRegistry* sounds = UISoundRegistry::Get();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Find("PAZ_SndOpen"), 0xE1327588u);
    EXPECT_EQ(sounds->Find("PAZ_SndCancel"), 1993874474u);
    EXPECT_EQ(Read("PAZ_exists"), "loaded");
    EXPECT_EQ(Read("PAZ_GetTabCount"), "8");
    EXPECT_EQ(Read("PAZ_GetTabIndex"), "0");
    EXPECT_EQ(Read("PAZ_GetGameStatus"), "1");

    // The rest checks that destruction takes back what construction registered: the shader and
    // sound lookups give 0 again and the movie's names read as null.
    menu.reset();
    EXPECT_EQ(flow.Host()->filterDepth[0], depth) << "the filter goes with the menu";
    EXPECT_EQ(shaders->GetShaderId("PAZ_Icon0"), 0u);
    EXPECT_EQ(sounds->Find("PAZ_SndOpen"), 0u);
    EXPECT_EQ(Read("PAZ_exists"), "<null>") << "the names go with the menu";
    bool unloaded = false;
    for (const uiflow::Call& call : flow.TakeCalls())
        unloaded = unloaded || (call.function == "cmdProc" && call.args[0] == "RemoveScreen");
    EXPECT_TRUE(unloaded) << "screen 44 unloaded";
}

TEST_F(PauseMenuTest, ATwoPlayerGameFiltersBothPlayers)
{
    flow.Host()->filtersEnabled = 1;
    gGameFlowFlags.twoPlayer = 1;
    const s32 depths[2] = {flow.Host()->filterDepth[0], flow.Host()->filterDepth[1]};
    // Player two pauses here, yet both players get a filter: with two players, the filter doesn't
    // depend on who opened the menu.
    Make(1);
    EXPECT_EQ(flow.Host()->filterDepth[0], depths[0] + 1);
    EXPECT_EQ(flow.Host()->filterDepth[1], depths[1] + 1);
    menu.reset();
    EXPECT_EQ(flow.Host()->filterDepth[0], depths[0]);
    EXPECT_EQ(flow.Host()->filterDepth[1], depths[1]);
}

TEST_F(PauseMenuTest, BrowsingWaitsForTheTweenWrapsAndTakesOneStepEach200Milliseconds)
{
    // `Make` rather than `Open`, because the first press has to arrive before the tween's end is
    // reported.
    Make();
    Write("PAZ_SetCurrTab", "7");
    EXPECT_EQ(Step(), 7) << "before the opening tween has finished";
    Write("PAZ_tween_in", "1");
    // Well over the 200 ms limit, so the next press can't be refused for coming too soon.
    Wait(300);
    EXPECT_EQ(Step(), 0) << "right from tab 7";
    Wait(199);
    EXPECT_EQ(Step(), 0) << "199 ms later: ignored";
    // The ignored press came at 199 ms; this wait brings the next one to 199 + 201 = 400 ms after
    // the accepted browse.
    Wait(201);
    EXPECT_EQ(Step(), 1) << "400 ms after the accepted browse";
    // Exactly 200 ms is enough: the limit refuses 199 but not 200. Setting the tab from the movie
    // is not a browse and isn't held back by it.
    Wait(200);
    Write("PAZ_SetCurrTab", "0");
    EXPECT_EQ(Step("PAZ_DPAD_LEFT"), 7) << "left from tab 0";
    // Waits the limit out once more, so the refusal below can only come from the wrong player
    // number.
    Wait(200);
    EXPECT_EQ(Read("PAZ_GetTabIndex"), "7");
    Write("PAZ_DPAD_RIGHT", "1");
    EXPECT_EQ(menu->GetCurrentTab(), 7) << "player two's press in player one's menu";
}

TEST_F(PauseMenuTest, TheTabFromTheMovieIsReducedIntoTheTable)
{
    Make();
    struct Case {
        const char* value;
        s32         tab;
    } cases[] = {{"11", 3}, {"8", 0}, {"5", 5}, {"-3", 5}, {"-8", 0}, {"-1", 7}};
    // Values are reduced modulo the eight tabs to a result from 0 to 7: "11" gives 11 - 8 = 3 and
    // "-3" gives -3 + 8 = 5. A bare C++ remainder would leave -3 negative and index outside the
    // table.
    for (const Case& c : cases) {
        Write("PAZ_SetCurrTab", c.value);
        EXPECT_EQ(menu->GetCurrentTab(), c.tab) << c.value;
    }
}

TEST_F(PauseMenuTest, APickRequestsItsTabsFlowAtTheEndOfTheClosingTween)
{
    Open();
    Write("PAZ_SetCurrTab", "3");
    // Runs a frame and drops the requests made so far, so later calls report only what the pick
    // causes.
    Flows();
    Write("PAZ_X_BUTTON", "1");
    // Leave state 1 is the open menu and 2 the closing one; a press from the wrong player leaves
    // it at 1.
    EXPECT_EQ(menu->GetLeaveState(), 1) << "player two's X in player one's menu";
    Write("PAZ_X_BUTTON", "0");
    EXPECT_EQ(menu->GetLeaveState(), 2);
    EXPECT_EQ(menu->IsInputEnabled(), 0u);
    EXPECT_EQ(menu->IsCancelChosen(), 0u);
    EXPECT_TRUE(Flows().empty()) << "nothing before the tween ends";
    Write("PAZ_DPAD_RIGHT", "0");
    EXPECT_EQ(menu->GetCurrentTab(), 3) << "no browsing while closing";
    // The movie's report that its closing tween is over. Only this releases the flow request that
    // the pick chose.
    Write("PAZ_tween_out", "");
    EXPECT_EQ(Flows(), std::vector<s32>{35}) << "PAUSE_RELATIONSHIPS";
}

TEST_F(PauseMenuTest, EveryTabsPickRequestsItsOwnFlow)
{
    const char* flows[] = {"PAUSE_SUBMENU_WAF", "PAUSE_PROGRESS", "PAUSE_SUBMENU_CAREER", "PAUSE_RELATIONSHIPS",
                           "PAUSE_BUY", "PAUSE_BUILD", "PAUSE_EYETOY", "PAUSE_SUBMENU_GAME"};
    // A pick closes its menu, so each tab gets a fresh one. The tab is set explicitly because the
    // new menu would otherwise open on the tab remembered from the last round.
    for (s32 tab = 0; tab < PAZTarget::kTabs; ++tab) {
        Open();
        char value[4];
        std::snprintf(value, sizeof value, "%d", tab);
        Write("PAZ_SetCurrTab", value);
        Flows();
        Write("PAZ_X_BUTTON", "0");
        Write("PAZ_tween_out", "");
        EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::CodeOf(flows[tab])}) << tab;
        // Destroyed before the next `Open`: assigning the new menu over the old one would
        // construct the new one first and run the old destructor after it, while both use the same
        // movie names.
        menu.reset();
    }
}

TEST_F(PauseMenuTest, CancelOnAnyTabGoesBackToTheGame)
{
    // The first, a middle and the last tab; cancel must give the same request whatever tab is
    // current.
    for (const char* tab : {"0", "4", "7"}) {
        Open();
        Write("PAZ_SetCurrTab", tab);
        Flows();
        Write("PAZ_CANCEL", "1");
        EXPECT_EQ(menu->GetLeaveState(), 1) << "the other player's cancel";
        Write("PAZ_CANCEL", "0");
        EXPECT_EQ(menu->IsCancelChosen(), 1u);
        Write("PAZ_tween_out", "");
        EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kInGame}) << tab;
        menu.reset();
        UIRequestFlowChange("MainMenu");   // another request between, so the next "ingame" is a new one
        // Takes the "MainMenu" request out, so the next round sees only its own.
        Flows();
    }
}

TEST_F(PauseMenuTest, PlayerTwosMenuTakesOnlyPlayerTwosPresses)
{
    Open(1);
    EXPECT_EQ(menu->GetPlayer(), 1);
    Write("PAZ_DPAD_RIGHT", "0");
    EXPECT_EQ(menu->GetCurrentTab(), 0);
    Write("PAZ_DPAD_RIGHT", "1");
    EXPECT_EQ(menu->GetCurrentTab(), 1);
}

TEST_F(PauseMenuTest, TheAvailabilityFlagsFollowTheGame)
{
    Make();
    GameOptions& options = gGameRegistry->GetOptions();
    RecordingObject person;
    gRefusing = &person;
    GameRegistry::SetSelectionBlockingTest(&RefusesWhenItIsTheOne);
    EXPECT_EQ(Read("PAZ_GetBuildBuyStatus"), "1") << "nobody refuses";
    // Selection index 1 is player two. Refusal by either player's person is enough to withdraw
    // build and buy, though player one has nobody selected here.
    gGameRegistry->SetPlayerSelection(1, &person);
    EXPECT_EQ(Read("PAZ_GetBuildBuyStatus"), "0") << "player two's person refuses";
    options.enable_build_buy = 1;
    EXPECT_EQ(Read("PAZ_GetBuildBuyStatus"), "1") << "the switch offers build and buy always";
    options.enable_build_buy = 0;
    // Clears the selection before the local `person` goes out of scope, so the registry doesn't
    // keep a pointer to it.
    gGameRegistry->SetPlayerSelection(1, nullptr);
    EXPECT_EQ(Read("PAZ_GetEyeToyStatus"), "0");
    EXPECT_EQ(Read("PAZ_GetProgressStatus"), "1") << "story mode";
    gGameFlow.freePlay = 1;
    EXPECT_EQ(Read("PAZ_GetProgressStatus"), "0") << "free play";
}

TEST_F(PauseMenuTest, TheTabNameIsTheCurrentTabsHandheldText)
{
    // Only three texts are loaded by `SetUp`, so the tabs checked are the ones that use them: 0, 5
    // and 3.
    Make();
    EXPECT_EQ(Text("PAZ_TabName"), u"Wants and fears");
    Write("PAZ_SetCurrTab", "5");
    EXPECT_EQ(Text("PAZ_TabName"), u"Build");
    Write("PAZ_SetCurrTab", "3");
    EXPECT_EQ(Text("PAZ_TabName"), u"Relationships");
}

TEST_F(PauseMenuTest, TheNextMenuOpensOnTheTabThisOneClosedOn)
{
    Make();
    Write("PAZ_SetCurrTab", "6");
    // Destroying the menu is what stores the tab; the value is read back only after that.
    menu.reset();
    EXPECT_EQ(PAZTarget::GetRememberedTab(), 6);
    Make();
    EXPECT_EQ(menu->GetCurrentTab(), 6);
    EXPECT_EQ(Read("PAZ_GetTabIndex"), "6");
}

TEST_F(PauseMenuTest, TheInstalledMakerGivesTheInGameStateTheRealMenu)
{
    // Installs the makers that `MakePauseMenu` uses. They are global, so the end of the case has
    // to clear them again.
    InstallFrontEndScreens();
    std::unique_ptr<PauseMenuScreen> made = MakePauseMenu(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPlayer(), 1);
    // The maker returns the interface type, so a cast is needed to show that the real menu class
    // is behind it.
    EXPECT_NE(dynamic_cast<PAZTarget*>(made.get()), nullptr);
    EXPECT_EQ(Read("PAZ_exists"), "loaded");
    made.reset();
    // Empty makers give a null menu, and later cases start without an installed one.
    SetPauseScreenMakers(PauseScreenMakers());
    EXPECT_EQ(MakePauseMenu(0), nullptr);
}

// The pause menu with the sample disc's movie (tools/sample_disc/movies/q7x_paz.txt, loaded by the root movie
// on "_level6" when screen 44 opens) driven by recorded pad presses of a 60 Hz run.
class PauseMenuMovieTest : public PauseMenuTest {
protected:
    void SetUp() override
    {
        PauseMenuTest::SetUp();
        // The base `SetUp` put the double in place to answer for the screen; it is switched off so
        // that the movie added below answers instead.
        flow.UseDouble("");
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_paz", &problem, "PAZ")) << problem;
        uiflow::AllowDirections();
    }
    // Frames until the movie has said its opening tween is over (at most 60).
    void OpenWithTheMovie()
    {
        Make();
        // The bound of 60 frames makes a movie that doesn't report its tween end in the assertion
        // below instead of hanging the run.
        for (int i = 0; i < 60 && !menu->IsInputEnabled(); ++i)
            flow.Frames(1);
        ASSERT_EQ(menu->IsInputEnabled(), 1u) << "the movie's \"PAZ_tween_in\"";
    }
};

TEST_F(PauseMenuMovieTest, RightPressesAtFrames1_12And25MoveTwoTabsAndAPickRequestsTheTabsFlow)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    // Starting on the last tab makes the first right press wrap round, so the same run covers both
    // the wrap and an ordinary step.
    PAZTarget::SetRememberedTab(7);
    OpenWithTheMovie();
    Flows();
    // Presses are scheduled by absolute frame number, so they are counted from the frame reached
    // after opening. The runs follow each other: 13 frames to b + 13, 13 more to b + 26, then 8
    // for the pick and its closing tween.
    const u32 b = flow.Frame();
    constexpr f32 k60Hz = 1.0f / 60.0f;
    const u16 right = PAD_BUTTON_RIGHT;
    // Frame 12 comes 183 ms after frame 1, too soon; frame 25 comes 400 ms after it.
    flow.Run({{b + 1, 0, right}, {b + 2, 0, 0}, {b + 12, 0, right}, {b + 13, 0, 0}}, 13, k60Hz);
    EXPECT_EQ(menu->GetCurrentTab(), 0) << "one step, from tab 7 round to tab 0";
    flow.Run({{b + 25, 0, right}, {b + 26, 0, 0}}, 13, k60Hz);
    EXPECT_EQ(menu->GetCurrentTab(), 1);
    flow.Run({{b + 30, 0, PAD_BUTTON_A}, {b + 31, 0, 0}}, 8, k60Hz);
    EXPECT_EQ(menu->GetLeaveState(), 2);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::CodeOf("PAUSE_PROGRESS")}) << "at the closing tween's end";
}

TEST_F(PauseMenuMovieTest, CancelOnThePadGoesBackToTheGame)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenWithTheMovie();
    Flows();
    // One frame down and one frame up: the release is scheduled too, so B doesn't stay held.
    flow.Run({{flow.Frame() + 1, 0, PAD_BUTTON_B}, {flow.Frame() + 2, 0, 0}}, 3);
    EXPECT_EQ(menu->IsCancelChosen(), 1u);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kInGame});
}

} // namespace uipausetarget_test
