// The main menu through the flow-test harness (the real UI host and player, the root dispatcher, the screen
// manager, the real dialog screen with the movie double answering screen 47, recorded pad presses): its
// construction, the choices and their wrap, the state history, the new-game and load roads, the number of
// players with the second-player dialog, going back to the gameplay menu, the credits, and the development
// menu with its hint line.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flow/gameflow.h"
#include "hud/h2dtarget.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "simulator/world/soundcontroller.h"
#include "modes/gameflowshared.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/frontend/crdtarget.h"
#include "ui/frontend/mmutarget.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "recording_render_device.h"
#include "screen_fixture.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace mmutarget_test {

using registrytest::Strings;
using uiflow::Call;
using Texts = std::vector<std::string>;

// Pairs of action number and pad button that SetUp hands to StartScreens. Button A stands under
// both 8 and 5, and B under both 7 and 6, so one press of either can raise two actions.
EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
    {5, kButtonA}, {6, kButtonB},
};

// What the menu changes in the application's start-up settings.
struct StartLog {
    std::string neighborhood;
    s32         lot = 0;
    bool        watched[2] = {false, false};
};
// The start-up hooks in SetUp are lambdas without captures, so what they record has to live at
// namespace scope. It outlasts a single test, which is why SetUp, and the lot cases further down,
// put a fresh StartLog in it.
StartLog gStart;

// Stands in as the global sound controller and counts the resume requests, so a test can check
// that leaving a menu state asked for the sounds once.
class SoundLog : public SoundController {
public:
    void ResumeGame() override { ++resumed; }
    int  resumed = 0;
};

// Owns the dialog screen and the menu for one test, along with the saved options. The menu is not
// made here: a test sets its options and controllers first and then calls Make, because the
// constructor already issues calls and changes ports.
class MMUTest : public frontendtest::ScreenTest {
protected:
    // The order matters: the strings and screens come first, then the dialog that the menu's
    // questions need, then a reset GameFlow that receives the recording hooks. The hooks go in
    // before a menu exists because its constructor already reports a neighborhood and the watched
    // controllers.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        StartScreens(
            {Strings("NewUIStrings", {{"no", u"No"},
                                      {"yes", u"Yes"},
                                      {"front_story", u"Story"},
                                      {"front_freeplay", u"Free play"},
                                      {"front_credits", u"Credits"},
                                      {"front_game_load", u"Load"},
                                      {"front_game_new", u"New"},
                                      {"front_one_player", u"One"},
                                      {"front_two_player", u"Two"},
                                      {"front_two_player_press_start", u"Player two, press START"},
                                      {"default_player1_first_name", u"Ann"},
                                      {"default_player1_last_name", u"Ames"},
                                      {"default_player2_first_name", u"Bo"},
                                      {"default_player2_last_name", u"Bell"},
                                      {"creditsblock0", u"Credits\nFirst line\nSecond line\n"}}),
             Strings("MemCardStrings", {{"ngc_newgame_body", u"Start a new game?"}}),
             Strings("HouseData", {{"house 05", u"Fifth house"}})},
            "G2D", actions, actionCount);
        uiflow::AllowDirections();
        dialog = std::make_unique<G2DTarget>();
        gSoundController = &sound;
        GameFlow& gameFlow = GameFlow::Get();
        gameFlow.Reset();
        gStart = StartLog{};
        FlowStartSettings start;
        start.setNeighborhoodFile = [](const char* name) { gStart.neighborhood = name; };
        start.setLotNumber = [](s32 lot) { gStart.lot = lot; };
        start.requireController = [](s32 player, bool on) { gStart.watched[player] = on; };
        gameFlow.SetStartSettings(start);
        // Copied before the next line changes skip_to_lot, so TearDown can put back the options as
        // they were before the test.
        options = gTheGameRegistry.GetOptions();
        // With no lot to skip to, the development menu falls back on its own highlighted lot. The
        // lot cases below override this value row by row.
        gTheGameRegistry.GetOptions().skip_to_lot = MMUTarget::kNoSkipToLot;
        Connect(1);   // one controller
    }
    // Undoes the global state a test may leave behind, even when it stopped early with a box up or
    // a free-play game chosen. The menu goes before the dialog screen it uses, and the screens
    // stop last.
    void TearDown() override
    {
        menu.reset();
        dialog.reset();
        // A test that ends while a box is open can leave pauses on the shared count. They are
        // popped until it reaches zero, so the next test does not start paused.
        while (H2DTarget::GetPauseCount() > 0)
            H2DTarget::PopGamePause(0);
        // The controller is a member of this fixture, so the global pointer must be cleared before
        // the fixture is destroyed.
        gSoundController = nullptr;
        gTheGameRegistry.GetOptions() = options;
        gTheGameRegistry.Live().introAllowed = 0;
        GameFlow::Get().Reset();
        gGameFlow.freePlay = 0;
        StopScreens();
    }

    // Ports 0 .. count-1 answer (connected, idle); the others do not.
    void Connect(s32 count)
    {
        // Every port gets a status, so a later call also takes controllers away: Connect(1) leaves
        // port 0 answering and marks the rest as having no controller.
        for (s32 port = 0; port < kControllerPorts; ++port) {
            PADStatus status = {};
            status.err = port < count ? PAD_ERR_NONE : PAD_ERR_NO_CONTROLLER;
            SubPadSetStatus(port, status);
        }
        // The statuses take effect when the manager polls them. The menu itself notices a changed
        // count on a later frame, so callers that depend on it run one.
        gControllerManager->Update();
    }
    // Builds the menu and runs one frame. The calls made on the way stay in the harness's log, so
    // a test that counts calls takes them once after this.
    void Make()
    {
        menu = std::make_unique<MMUTarget>();
        flow.Frames(1);
    }
    // The arguments of the root function's calls since the last take.
    std::vector<Texts> CallsOf(const std::string& function)
    {
        // Taking the calls empties the whole log, including those of other functions. Asking for a
        // second function straight afterwards therefore finds nothing from the same stretch of
        // frames.
        std::vector<Texts> found;
        for (const Call& call : flow.TakeCalls())
            if (call.function == function)
                found.push_back(call.args);
        return found;
    }
    // The flow requests made so far (no further frame).
    std::vector<s32> Flows()
    {
        // Reading the requests also removes them. Tests call this with the result ignored to drop
        // earlier requests, so that the next check sees just what one step caused.
        std::vector<s32> codes;
        for (const uiflow::FlowRequest& r : flow.TakeFlowRequests())
            codes.push_back(r.code);
        return codes;
    }
    void Press(u16 button)
    {
        // The button goes down on the next frame and up on the one after: called at frame 10, it
        // is pressed at 11 and released at 12. The release lets a following Press of the same
        // button count as a new one.
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 2);
    }
    // Frames until the dialog screen is in the state (at most 300).
    void RunUntilDialog(s32 state)
    {
        // The box changes state over several frames, so tests wait for a state instead of counting
        // frames. The limit turns a box that gets stuck into a failure, not an endless loop.
        for (int i = 0; i < 300 && dialog->GetState() != state; ++i)
            flow.Frames(1);
        // A fatal assertion returns from this helper alone. The calling test carries on after a
        // timeout and its later checks may fail as well, so look at the first failure.
        ASSERT_EQ(dialog->GetState(), state);
    }
    std::vector<s32> History() const { return {menu->GetHistory().begin(), menu->GetHistory().end()}; }

    // The action table and its length are fields so that a derived fixture can swap them before it
    // calls this SetUp, which is where they are read.
    EControllerAction*                actions = gActions;
    u32                               actionCount = sizeof gActions / sizeof gActions[0];
    std::unique_ptr<G2DTarget>        dialog;
    std::unique_ptr<MMUTarget>        menu;
    SoundLog                          sound;
    GameOptions                       options{};
};

// Checks construction without running a frame: the load call, the neighborhood, the watched
// controller and the released ports must all be there as soon as the constructor returns.
TEST_F(MMUTest, ConstructionOpensTheMenuForPlayerOneAndReleasesBothPorts)
{
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 1u);
    // Both host values are set to the opposite of what the menu should leave, so the checks below
    // prove that the constructor wrote them.
    flow.Host()->filtersEnabled = 1;
    flow.Host()->defaultPlayer = -1;
    flow.TakeCalls();
    menu = std::make_unique<MMUTarget>();
    EXPECT_EQ(MMUTarget::GetInstance(), menu.get());
    const std::vector<Call> calls = flow.TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].function, "cmdProc");
    EXPECT_EQ(calls[0].args[0], "LoadCustomScreen");
    EXPECT_EQ(calls[0].args[1], "MMU") << "screen 38";
    EXPECT_EQ(gStart.neighborhood, "DEFAULT.NGH");
    EXPECT_TRUE(gStart.watched[0]);
    EXPECT_FALSE(gStart.watched[1]);
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 0u);
    EXPECT_EQ(EPlayerPorts::IsAssigned(1), 0u);
    EXPECT_EQ(flow.Host()->filtersEnabled, 0u);
    EXPECT_EQ(flow.Host()->defaultPlayer, 0);
    EXPECT_EQ(History(), std::vector<s32>{0});
    EXPECT_EQ(Read("MMU_exists"), "loaded");
    EXPECT_EQ(Read("MMU_Shorten_Lot_List"), "0");
    EXPECT_EQ(Text("MMU_Story_Mode_Text"), u"Story");
    EXPECT_EQ(Text("MMU_Main_Menu_Text"), u"Main Menu");
    EXPECT_EQ(Text("MMU_List_0"), u"<null>") << "no list text while the development menu is closed";
    // A reference to the live options that hides the fixture's saved copy of the same name.
    // Changes made through it are undone when TearDown assigns the copy back.
    GameOptions& options = gTheGameRegistry.GetOptions();
    options.enable_test_text_screen = 1;
    std::snprintf(options.TEXT_TEST_STRING, sizeof options.TEXT_TEST_STRING, "%s", "Long test words");
    EXPECT_EQ(Text("MMU_Story_Mode_Text"), u"Long test words") << "the option's test string in place of story";
    UISoundRegistry* sounds = UISoundRegistry::Get();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Find("MMU_UI_BROWSE_SAMPLE"), MMUTarget::kSoundBrowse);
    EXPECT_EQ(sounds->Find("MMU_UI_SELECT_SAMPLE"), MMUTarget::kSoundSelect);
    EXPECT_EQ(sounds->Find("MMU_UI_BACK_SAMPLE"), MMUTarget::kSoundBack);
    // Destroying the menu must take back its sounds, its instance pointer and its names; the three
    // checks that follow cover one each.
    menu.reset();
    EXPECT_EQ(sounds->Find("MMU_UI_SELECT_SAMPLE"), 0u) << "the sounds go with the menu";
    EXPECT_EQ(MMUTarget::GetInstance(), nullptr);
    EXPECT_EQ(Read("MMU_exists"), "<null>") << "the names go with the menu";
}

// The reported count is not the same as the wrap limit. State 0 reports 2 but steps through 0, 1
// and 2, so going up from 2 gives 0 and down from 0 gives 2, while state 4 also reports 2 and goes
// down from 0 to 1.
TEST_F(MMUTest, ChoicesWrapAndTheCountOfChoicesFollowsTheState)
{
    Make();
    struct Case {
        const char* state;
        const char* count;
        const char* choice;   // set first
        const char* step;
        s32         expected;
    } cases[] = {
        {"0", "2", "2", "MMU_INCREMENT_CURRENT_CHOICE", 0},
        {"0", "2", "0", "MMU_DECREMENT_CURRENT_CHOICE", 2},
        {"4", "2", "0", "MMU_DECREMENT_CURRENT_CHOICE", 1},
        {"4", "2", "1", "MMU_RIGHT_BUTTON", 0},
        {"1", "3", "1", "MMU_INCREMENT_CURRENT_CHOICE", 0},
        {"2", "0", "0", "MMU_INCREMENT_CURRENT_CHOICE", -1},
    };
    // The rows share one menu and their order counts. The second row leaves the gameplay choice at
    // 2, the credits entry, and the last row asks for state 2, which is ignored when the credits
    // are not chosen.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.step);
        Write("MMU_SET_MENU_STATE", c.state);
        EXPECT_EQ(Read("MMU_GETVAR_NUMBER_OF_CHOICES_FOR_CURRENT_STATE"), c.count);
        Write("MMU_SET_CURRENT_CHOICE", c.choice);
        Write(c.step);
        // A negative expectation marks a state without choices: the count is checked and the step
        // is sent, but there is no choice to compare.
        if (c.expected < 0)
            continue;
        // Gameplay, players and main menu keep separate choices, so the one to compare depends on
        // the state the menu is really in, not on the row's text.
        const s32 got = menu->GetMenuState() == 0 ? menu->GetGameplayChoice()
                      : menu->GetMenuState() == 4 ? menu->GetPlayersChoice() : menu->GetMainMenuChoice();
        EXPECT_EQ(got, c.expected);
    }
}

// The history records what the movie asked for, not what the menu accepted. The refused states 3
// and 2 are both appended, and two steps up the tree remove them again, taking {0, 3, 2} back to
// {0}.
TEST_F(MMUTest, AnUnknownStateIsRecordedAndReportsTheUnchangedState)
{
    Make();
    flow.TakeCalls();
    Write("MMU_SET_MENU_STATE", "3");
    EXPECT_EQ(menu->GetMenuState(), 0);
    EXPECT_EQ(History(), (std::vector<s32>{0, 3}));
    // The movie is still answered after a refused request, with the state that stays in force, so
    // it can fall back to showing state 0.
    EXPECT_EQ(CallsOf("resetState"), std::vector<Texts>{{"0"}});
    Write("MMU_SET_MENU_STATE", "2");   // credits not chosen: ignored, but recorded
    EXPECT_EQ(menu->GetCredits(), nullptr);
    EXPECT_EQ(History(), (std::vector<s32>{0, 3, 2}));
    EXPECT_EQ(CallsOf("resetState"), std::vector<Texts>{{"0"}});
    Write("MMU_GO_UP_TREE");
    Write("MMU_GO_UP_TREE");
    EXPECT_EQ(History(), std::vector<s32>{0});
    Write("MMU_CANCEL_BUTTON");
    EXPECT_EQ(History(), std::vector<s32>{0}) << "one entry: going up does nothing";
}

// Follows the new-game road from the gameplay menu to the flow request. Story gives game kind 3,
// where free play gives 4 in the next test, and a new game needs a "yes" in the box before the
// number of players is asked.
TEST_F(MMUTest, ANewStoryGameAsksThenChoosesOnePlayerAndGoesToTheCardSelection)
{
    Make();
    flow.TakeCalls();
    Write("MMU_X_BUTTON");   // story
    EXPECT_EQ(menu->GetMenuState(), 1);
    EXPECT_EQ(GameFlow::Get().gameKind, 3);
    EXPECT_EQ(gGameFlow.freePlay, 0u);
    EXPECT_EQ(CallsOf("resetState"), std::vector<Texts>{{"1"}});
    Write("MMU_SET_CURRENT_CHOICE", "2");   // the movie's down to the new game
    Write("MMU_X_BUTTON");
    EXPECT_EQ(dialog->IsDialogUp(), 1u) << "the new-game question";
    EXPECT_EQ(dialog->GetPreselection(), 0) << "\"no\" highlighted";
    RunUntilDialog(G2DTarget::kShown);
    EXPECT_EQ(Text("0G2D_body_text"), u"Start a new game?");
    EXPECT_EQ(Text("0G2D_sel0"), u"No");
    EXPECT_EQ(Text("0G2D_sel1"), u"Yes");
    // The box opens on "no", so a single down is needed to reach "yes"; pressing A at once would
    // answer "no".
    Press(PAD_BUTTON_DOWN);
    EXPECT_EQ(dialog->GetSelection(), 1);
    Press(PAD_BUTTON_A);
    RunUntilDialog(G2DTarget::kIdle);
    EXPECT_EQ(menu->GetMenuState(), 4) << "\"yes\": the number of players";
    EXPECT_EQ(GameFlow::Get().newGame, 1u);
    EXPECT_EQ(gTheGameRegistry.GetPlayWords().familyWord[0], 1);
    EXPECT_EQ(gTheGameRegistry.GetPlayWords().familyWord[1], 0);
    EXPECT_EQ(History(), (std::vector<s32>{0, 1, 4}));
    // Drops the requests made up to here, so the check below sees just the one caused by choosing
    // one player.
    Flows();
    Write("MMU_X_BUTTON");   // one player
    flow.Frames(1);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kSlotSelect});
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 0);
}

// Loading asks no question. The menu waits in state 1 until ResetMenuState reports the outcome:
// false leaves it there, true moves it on to the players in state 4.
TEST_F(MMUTest, LoadingGoesToTheCardSelectionAtOnceAndItsOutcomeOpensThePlayers)
{
    Make();
    // Values other than zero, so the zeros checked after the load choice show that the menu reset
    // them.
    UIDB::SetInt("PlayerNumber", 3);
    UIDB::SetInt("CAK_mode", 2);
    Write("MMU_SET_CURRENT_CHOICE", "1");   // free play
    Write("MMU_X_BUTTON");
    EXPECT_EQ(GameFlow::Get().gameKind, 4);
    EXPECT_EQ(gGameFlow.freePlay, 1u);
    Write("MMU_X_BUTTON");   // load (choice 0)
    flow.Frames(1);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kSlotSelect});
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0);
    EXPECT_EQ(UIDB::GetInt("CAK_mode"), 0);
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 0);
    EXPECT_EQ(std::u16string(UIDB::GetString("Player2LastName")), u"Bell");
    menu->ResetMenuState(false);
    EXPECT_EQ(menu->GetMenuState(), 1) << "a cancelled load keeps the menu";
    menu->ResetMenuState(true);
    EXPECT_EQ(menu->GetMenuState(), 4);
    // The same one-player choice leads elsewhere than in the new-game test: after a completed load
    // the request is for character creation, not for the card selection.
    Write("MMU_X_BUTTON");
    flow.Frames(1);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCreateCharacter}) << "\"CAK_\"";
}

TEST_F(MMUTest, TwoPlayersWaitForTheSecondPlayersController)
{
    Make();
    // Reporting a completed load is a short way to the players' state without walking through the
    // menus.
    menu->ResetMenuState(true);
    Write("MMU_SET_CURRENT_CHOICE", "2");
    Write("MMU_X_BUTTON");
    EXPECT_EQ(dialog->GetState(), G2DTarget::kIdle) << "two players with one controller: nothing";

    Connect(2);
    // Clears the log before the frame in which the menu sees the second controller, so exactly one
    // checkForTwoPlayer call can be expected.
    flow.TakeCalls();
    flow.Frames(1);
    EXPECT_EQ(CallsOf("checkForTwoPlayer").size(), 1u) << "the count changed while the players are shown";
    EXPECT_EQ(Read("MMU_Is_Two_Player_Enabled"), "1");
    Write("MMU_X_BUTTON");
    EXPECT_TRUE(menu->IsWaitingForSecondPlayer());
    EXPECT_TRUE(gStart.watched[1]);
    RunUntilDialog(G2DTarget::kShown);
    EXPECT_EQ(Text("0G2D_body_text"), u"Player two, press START");

    // Player one gives up (action 6): the box closes, player two is no longer watched, the menu stays.
    Press(PAD_BUTTON_B);
    RunUntilDialog(G2DTarget::kIdle);
    EXPECT_FALSE(menu->IsWaitingForSecondPlayer());
    EXPECT_FALSE(gStart.watched[1]);
    EXPECT_EQ(menu->GetMenuState(), 4);
    EXPECT_TRUE(Flows().empty());

    // Again, and player two takes a port: the box closes and the game starts.
    Write("MMU_X_BUTTON");
    RunUntilDialog(G2DTarget::kShown);
    // Player two's START is imitated by assigning the port directly. The waiting menu has to
    // notice the assignment, close the box itself and send the request without further input from
    // player one.
    EPlayerPorts::Assign(1, 1);
    RunUntilDialog(G2DTarget::kIdle);
    flow.Frames(1);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCreateCharacter});
}

// The ports are assigned and the host values changed after the menu was made, so what is checked
// comes from the step back to state 0 and not from the constructor. The single resume also shows
// that making the menu and choosing story did not resume the sounds.
TEST_F(MMUTest, BackToTheGameplayMenuReleasesThePortsAndResumesTheSounds)
{
    Make();
    Write("MMU_X_BUTTON");
    EPlayerPorts::Assign(0, 0);
    EPlayerPorts::Assign(1, 1);
    flow.Host()->filtersEnabled = 1;
    flow.Host()->defaultPlayer = -1;
    Write("MMU_CANCEL_BUTTON");
    EXPECT_EQ(menu->GetMenuState(), 0);
    EXPECT_EQ(History(), std::vector<s32>{0});
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 0u);
    EXPECT_EQ(EPlayerPorts::IsAssigned(1), 0u);
    EXPECT_EQ(flow.Host()->filtersEnabled, 0u);
    EXPECT_EQ(flow.Host()->defaultPlayer, 0);
    EXPECT_EQ(sound.resumed, 1);
}

// The credits can outlive the menu state that opened them. Leaving state 2 only starts the fade;
// the object stays owned until its hide callback has come and a frame has run.
TEST_F(MMUTest, TheCreditsFadeOutAndCloseOnTheirRequestEvenWhenTheMovieLeavesThemFirst)
{
    Make();
    Write("MMU_SET_CURRENT_CHOICE", "2");
    Write("MMU_X_BUTTON");
    // A plain pointer to an object the menu owns. It dangles once the close request is carried
    // out, so from then on the test asks the menu again instead of using it.
    CRDTarget* credits = menu->GetCredits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(menu->GetMenuState(), 2);
    EXPECT_TRUE(credits->IsOpen());
    Write("0CRD_show_callback", "1");
    EXPECT_FALSE(credits->IsFading());

    // The movie goes back to the gameplay menu while the credits are still up: they fade out and stay owned.
    Write("MMU_SET_MENU_STATE", "0");
    EXPECT_EQ(menu->GetCredits(), credits);
    EXPECT_TRUE(credits->IsFading());
    // The choice was 2 when the credits opened; returning from them puts it back to the first
    // entry.
    EXPECT_EQ(menu->GetGameplayChoice(), 0) << "back from the credits";
    Write("0CRD_hide_callback", "1");
    flow.Frames(1);
    EXPECT_EQ(menu->GetCredits(), nullptr) << "destroyed by the close request";
    EXPECT_EQ(Read("0CRD_exists"), "<null>");
}

TEST_F(MMUTest, TheDevelopmentMenuStartsALotOnlyWithItsOption)
{
    // An index from 0 to 15 starts the lot numbered one higher, so "2" gives 3 even though that
    // row's skip_to_lot is 0. "-1" takes skip_to_lot when one is set, as with 12, and otherwise
    // the highlighted lot: index 4 gives 5. Both "16" and "-2" start nothing.
    struct Case {
        u32         option;
        const char* lotIndex;
        u8          skipToLot;
        s32         lot;   // 0: nothing starts
    } cases[] = {{1, "-1", MMUTarget::kNoSkipToLot, 5}, {1, "-1", 12, 12}, {1, "2", 0, 3}, {1, "16", 255, 0},
                 {1, "-2", 255, 0}, {0, "-1", 255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lotIndex) + " option " + std::to_string(c.option));
        gTheGameRegistry.GetOptions().enable_development_menu = c.option;
        gTheGameRegistry.GetOptions().skip_to_lot = c.skipToLot;
        // Clears the lot left by the previous row, since a lot of 0 is how the rows that start
        // nothing are recognised.
        gStart = StartLog{};
        gTheGameRegistry.Live().introAllowed = 0;
        Write("flowGoto", "MainMenu");   // the last case's lot request answered
        Make();
        Flows();
        EXPECT_EQ(Read("MMU_Is_Dev_Menu_Enabled"), c.option ? "1" : "0");
        Write("MMU_CIRCLE_BUTTON");
        EXPECT_EQ(menu->GetDevMenuState(), c.option ? 1 : 0);
        if (c.option) {
            EXPECT_EQ(Text("MMU_List_0"), u"DEFAULT.NGH");
            EXPECT_EQ(Text("MMU_List_5"), u"author.ngh");
            EXPECT_EQ(Text("MMU_List_9"), u"DEFAULT.NGH") << "other items give item 0's name";
        }
        Write("MMU_NGH_INDEX", "9");
        EXPECT_EQ(menu->GetDevMenuState(), c.option ? 1 : 0) << "only the six files";
        Write("MMU_NGH_INDEX", "3");
        // With the option off the menu ignores the index, and the name still recorded is the one
        // from the constructor.
        EXPECT_EQ(gStart.neighborhood, c.option ? "Design.ngh" : "DEFAULT.NGH");
        if (c.option) {
            EXPECT_EQ(menu->GetDevMenuState(), 2);
            // List items count from 0 and house names from 1, so item 4 reads the string "house
            // 05".
            EXPECT_EQ(Text("MMU_List_4"), u"Fifth house");
            // Four steps down from index 0 reach index 4, the highlighted lot that the first row's
            // "-1" then starts.
            Write("MMU_DOWN_BUTTON");
            Write("MMU_DOWN_BUTTON");
            Write("MMU_DOWN_BUTTON");
            Write("MMU_DOWN_BUTTON");
            EXPECT_EQ(menu->GetDevLotIndex(), 4);
        }
        Write("MMU_LOT_INDEX", c.lotIndex);
        flow.Frames(1);
        EXPECT_EQ(gStart.lot, c.lot);
        EXPECT_EQ(Flows(), c.lot ? std::vector<s32>{FlowGotoTarget::kInGame} : std::vector<s32>{}) << "\"HUD_\"";
        if (c.lot) {
            EXPECT_EQ(GameFlow::Get().newGame, 1u);
            EXPECT_EQ(GameFlow::Get().gameStarting, 1u);
            EXPECT_EQ(menu->GetDevMenuState(), 0);
        }
        EXPECT_EQ(gTheGameRegistry.Live().introAllowed, c.lot ? 1u : 0u) << "a lot started lets its intro play";
        // The old menu must be gone before the next row calls Make: assigning to the unique_ptr
        // there would build the new menu first and destroy the old one afterwards, with two alive
        // at once and the old one's cleanup running last.
        menu.reset();
        GameFlow::Get().newGame = GameFlow::Get().gameStarting = 0;
    }
}

// The text depends on four things: the option, author mode, free play and whether the development
// menu is open. They are switched one after another on a single menu, so the hint has to be worked
// out on each request and not stored at construction.
TEST_F(MMUTest, TheHintLineNamesTheMenuTheOptionsOffer)
{
    Make();
    EXPECT_STREQ(menu->GetHintText(), "") << "option off";
    gTheGameRegistry.GetOptions().enable_development_menu = 1;
    EXPECT_STREQ(menu->GetHintText(), "Press O Key for Development Menu");
    GameFlow::Get().authorMode = 1;
    EXPECT_STREQ(menu->GetHintText(), "Press O Key for Author Mode Menu");
    gGameFlow.freePlay = 1;
    EXPECT_STREQ(menu->GetHintText(), "Press O Key for AuthorMode with Freeplay Menu");
    // The development option is still on here, so the empty hint after the menu opens comes from
    // the open menu and not from a disabled option.
    GameFlow::Get().authorMode = 0;
    Write("MMU_CIRCLE_BUTTON");
    EXPECT_STREQ(menu->GetHintText(), "") << "while the development menu is open";
}

// The game's own buttons for the movies' keys: A, B and Y as the game's action table has them (actions 5, 6
// and 10: the movie's keys 120, 116 and 111, which the player reads as "X", "T" and "O"), and the pad's directions.
EControllerAction gGameActions[] = {
    {5, kButtonA}, {6, kButtonB}, {10, kButtonY}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft},
    {4, kButtonPadRight},
};

// The sample disc's own movies in the harness: the root movie loads the menu's movie (q7x_mmu.txt) when the menu
// opens screen 38 and the dialog box's (q7x_g2d.txt) when the new-game question opens screen 47, and the pad's
// presses reach the menu and the box only through them.
class MMUMovieTest : public MMUTest {
protected:
    void SetUp() override
    {
        // These must be set before the base SetUp runs, because it passes them to StartScreens;
        // setting them later would leave the first table in use.
        actions = gGameActions;
        actionCount = sizeof gGameActions / sizeof gGameActions[0];
        MMUTest::SetUp();
        flow.UseDouble("");
        // Receives the reason when a movie cannot be added, and the assertion prints it. A fatal
        // failure in SetUp keeps the test body from running.
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_mmu", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_g2d", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_crd", &problem)) << problem;
    }
    // The menu made and its movie loaded (the movie asks "MMU_exists" as it loads).
    void MakeLoaded()
    {
        menu = std::make_unique<MMUTarget>();
        // A real movie needs a varying number of frames to load, so the loop waits for the menu to
        // be told, up to 60 frames. Input sent before that would have no movie to pass it on.
        for (int i = 0; i < 60 && !menu->IsLoaded(); ++i)
            flow.Frames(1);
        ASSERT_TRUE(menu->IsLoaded()) << "the menu's movie did not load";
    }
    // The two frames of the press plus four more by default, six in all, give the movie's script
    // time to handle the key and write to the menu before a test reads the result.
    void PressAndWait(u16 button, u32 frames = 4)
    {
        Press(button);
        flow.Frames(frames);
    }
};

// The same road as the new-game test above, but driven by pad presses alone, so it also checks
// which choices the movie sends and which of the two movies receives the keys.
TEST_F(MMUMovieTest, TheMenusMovieTakesANewStoryGameThroughTheDialogBoxToTheCardSelection)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    MakeLoaded();
    EXPECT_EQ(History(), std::vector<s32>{0});
    flow.TakeCalls();
    PressAndWait(PAD_BUTTON_A);   // story
    EXPECT_EQ(menu->GetMenuState(), 1);
    EXPECT_EQ(CallsOf("resetState"), std::vector<Texts>{{"1"}});
    // One press down takes the main menu's choice from 0 straight to 2, the value that the test
    // without the movie writes by hand.
    PressAndWait(PAD_BUTTON_DOWN);   // the movie's choice: the new game
    EXPECT_EQ(menu->GetMainMenuChoice(), 2);
    PressAndWait(PAD_BUTTON_A);
    EXPECT_EQ(dialog->IsDialogUp(), 1u) << "the new-game question";
    RunUntilDialog(G2DTarget::kShown);
    EXPECT_EQ(Text("0G2D_body_text"), u"Start a new game?");
    EXPECT_EQ(dialog->GetSelection(), 0) << "\"no\" highlighted";
    PressAndWait(PAD_BUTTON_DOWN);   // the box's, not the menu's
    EXPECT_EQ(dialog->GetSelection(), 1);
    EXPECT_EQ(menu->GetMainMenuChoice(), 2) << "the menu's movie takes no key while the box is shown";
    PressAndWait(PAD_BUTTON_A);   // "yes"
    RunUntilDialog(G2DTarget::kIdle);
    EXPECT_EQ(menu->GetMenuState(), 4);
    EXPECT_EQ(History(), (std::vector<s32>{0, 1, 4}));
    Flows();
    PressAndWait(PAD_BUTTON_A);   // one player, with one controller
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kSlotSelect});
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 0);
}

TEST_F(MMUMovieTest, TheMenusMovieOpensTheDevelopmentMenuAndStartsTheChosenLot)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    // Set before the menu and its movie are made, so both see the option from the start.
    gTheGameRegistry.GetOptions().enable_development_menu = 1;
    MakeLoaded();
    Flows();
    PressAndWait(PAD_BUTTON_Y);   // "O": the development menu
    EXPECT_EQ(menu->GetDevMenuState(), 1);
    PressAndWait(PAD_BUTTON_DOWN);
    PressAndWait(PAD_BUTTON_DOWN);
    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(menu->GetDevNeighborhoodIndex(), 3);
    PressAndWait(PAD_BUTTON_A);   // "Design.ngh"
    EXPECT_EQ(gStart.neighborhood, "Design.ngh");
    EXPECT_EQ(menu->GetDevMenuState(), 2);
    // The list has sixteen houses, so up from index 0 wraps to 15, and starting that one gives lot
    // 16.
    PressAndWait(PAD_BUTTON_UP);  // wraps to the last house
    EXPECT_EQ(menu->GetDevLotIndex(), 15);
    PressAndWait(PAD_BUTTON_A);
    EXPECT_EQ(gStart.lot, 16);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kInGame}) << "\"HUD_\"";
}

// The credits through the sample disc's movies: the gameplay menu's third choice opens screen 42, which the root
// movie loads (q7x_crd.txt) over the hidden menu; the roll starts when the fade-in's callback comes back, the
// box's render callback rolls the text while the host draws, and the credits' cancel fades them out, after
// which the menu deletes them and is back at the gameplay choices, its keys its own again.
TEST_F(MMUMovieTest, TheCreditsChoiceRollsTheCreditsAndTheirCancelGoesBackToTheGameplayMenu)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    MakeLoaded();
    PressAndWait(PAD_BUTTON_DOWN);
    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(menu->GetGameplayChoice(), 2);
    PressAndWait(PAD_BUTTON_A);
    CRDTarget* credits = menu->GetCredits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(menu->GetMenuState(), 2);
    // The credits object exists as soon as the choice is made, but its movie loads over later
    // frames; the roll cannot start before that.
    for (int i = 0; i < 60 && !credits->IsLoaded(); ++i)
        flow.Frames(1);
    ASSERT_TRUE(credits->IsLoaded()) << "the credits' movie did not load";
    flow.Frames(3);
    EXPECT_TRUE(credits->IsRunning()) << "the fade-in's callback starts the roll";
    EXPECT_EQ(Read("0CRD_credits_done"), "0");
    {
        // The host's draw reaches the box's render callback: the first line starts at the box's bottom.
        UITestFont font;
        // The font and the recording device live in this inner block, so drawing is installed,
        // used for two renders and removed again before the pad test goes on without them.
        RecordingRenderDevice device;
        UIInstallShapeDrawing();
        flow.Host()->Render(&device);
        ASSERT_NE(credits->GetUnreadText(), nullptr) << "the first draw reads the first block";
        ASSERT_FALSE(font.draws.empty());
        EXPECT_EQ(font.draws[0].text, u"Credits");
        // Read after the first draw, so the second render alone accounts for the change. A smaller
        // position means the text has moved up.
        const f32 start = CRDTarget::GetScrollPosition();
        flow.Host()->Render(&device);
        EXPECT_LT(CRDTarget::GetScrollPosition(), start) << "the roll moves up";
        UIRemoveShapeDrawing();
    }

    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(menu->GetGameplayChoice(), 2) << "the menu takes no key while the credits show";
    PressAndWait(PAD_BUTTON_B);   // the credits' cancel: "CRD_end_credits"
    // Asks the menu for its credits on each pass instead of using the local pointer, which is no
    // longer valid once the menu has deleted them.
    for (int i = 0; i < 10 && menu->GetCredits(); ++i)
        flow.Frames(1);
    EXPECT_EQ(menu->GetCredits(), nullptr) << "faded out and deleted";
    EXPECT_EQ(menu->GetMenuState(), 0);
    EXPECT_EQ(History(), std::vector<s32>{0});
    // Compares against whatever choice the menu came back with, since the point here is that the
    // key moves it, not where it starts.
    const s32 choice = menu->GetGameplayChoice();
    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_NE(menu->GetGameplayChoice(), choice) << "the menu's keys again";
}

} // namespace mmutarget_test
