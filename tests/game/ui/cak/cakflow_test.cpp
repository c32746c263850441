// The create-a-character screen with the real UI host and player running the root movie (the flow-test
// harness; a movie double answers the screen commands as the create-a-character movies will): what the
// movies write reaches the screen through the root dispatcher, screen changes wait for the movie's removal
// notice, the second player's claim-all filter, and the shutdown that ends once the last screen has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "heap_test_support.h"
#include "input/e_controller.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"
#include "ui/cak/caksubscreens.h"
#include "ui/cak/caktarget.h"
#include "ui/cak/k2ytarget.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_flow_harness.h"

namespace cakflow_test {

EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

class Focus : public CakListener {
public:
    void OnChangeFocus(const CakEventChangeFocus& e) override { views.push_back(e.newFocus); }
    std::vector<s32> views;
};

class CakFlow : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, sizeof gActions / sizeof gActions[0], &problem, Movie()))
            << problem;
        uiflow::AllowDirections();
        flow.UseDouble("CAK");
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
    }
    virtual std::string Movie() const { return "q7x_root"; }
    void TearDown() override
    {
        screen.reset();
        screens.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
        WithMainHeap::TearDown();
    }
    // A variable or property of the movies, by its path ("_level6.arrows._visible").
    static std::string Property(const std::string& path)
    {
        char buffer[96] = {};
        JotGetInternalVariable(path.c_str(), buffer, sizeof buffer);
        return buffer;
    }
    // The option panel's screen parts shown ("personality", "aspiration", "household", "customise").
    static std::vector<std::string> PartsShown()
    {
        std::vector<std::string> shown;
        for (const char* part : {"personality", "aspiration", "household", "customise"})
            if (Property(std::string("_level6.") + part + "._visible") == "true")
                shown.push_back(part);
        return shown;
    }
    // The lamps of a screen part, "1" for each one lit.
    static std::string Lamps(const std::string& part, int count)
    {
        std::string lit;
        for (int k = 0; k < count; ++k)
            lit += Property("_level6." + part + ".lamp" + std::to_string(k) + "._visible") == "true" ? "1" : "0";
        return lit;
    }
    // A write of the movie, as the player hands it to the host.
    void Write(const char* name, const char* value) { flow.Host()->OnSetMember(name, value); }
    // The screen in mode 0 on its main menu (screen 4), its focus changes heard.
    void OpenMainScreen()
    {
        UIDB::SetInt("CAK_mode", 0);
        screen = std::make_unique<CAKTarget>(0);
        screen->dispatcher.AddListener(&focus);
        screen->RunAction(4);
        flow.Frames(2);
        ASSERT_EQ(screen->currentScreen, 4);
    }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    std::unique_ptr<CAKTarget>       screen;
    Focus                            focus;
};

TEST_F(CakFlow, TheMoviesWritesMoveBetweenTheMainScreenAndThePersonality)
{
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    Write("CAK_subnav", "0300");
    Write("CAK_nav", "option3");
    EXPECT_EQ(screen->currentScreen, 21);
    Write("CAK_nav", "prev");
    EXPECT_EQ(screen->currentScreen, 21) << "the main screen's movie is still going: the change is dropped";
    flow.Frames(2);
    Write("CAK_nav", "prev");
    EXPECT_EQ(screen->currentScreen, 4) << "the movie sends it again once the main screen has gone";
    // Opening 4 (focus 9, view 21), highlighting option 3 (focus 12), screen 21 (no focus: no event), 4 again.
    EXPECT_EQ(focus.views, (std::vector<s32>{21, 21, 21}));
    const std::vector<std::string>& reads = flow.Reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "CBA_exists"), 2) << "the main screen's movie loaded twice";
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "CPR_exists"), 1);
}

TEST_F(CakFlow, TheSecondPlayersFilterIsPushedAndPoppedAndShutdownWaitsForTheLastScreen)
{
    UIDB::SetInt("CAK_mode", 2);
    UIDB::SetInt("PlayerNumber", 1);
    flow.Host()->filtersEnabled = 1;
    screen = std::make_unique<CAKTarget>(0);
    EXPECT_NE(screen->buttonFilter[1], 0u) << "the second player's controller is the screen's";
    EXPECT_EQ(screen->buttonFilter[0], 0u);
    screen->GoToStartScreen();
    flow.Frames(2);
    ASSERT_EQ(screen->currentScreen, 3);
    screen->BeginShutdown();
    EXPECT_EQ(screen->buttonFilter[1], 0u);
    EXPECT_FALSE(screen->ContinueShutdown()) << "the first call tears down and closes the screen";
    EXPECT_EQ(screen->closingScreen, 3);
    EXPECT_FALSE(screen->ContinueShutdown());
    flow.Frames(2);
    EXPECT_TRUE(screen->ContinueShutdown());
}

// What the sub-screens call on the root movie, as the disc's root movie keeps it.
TEST_F(CakFlow, TheSubScreensCallsReachTheRootMovie)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movie's scripts yet";
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    const char* traits[][2] = {{"CAK_cpr_outgoingVal", "3"}, {"CAK_cpr_niceVal", "7"}, {"CAK_cpr_playfulVal", "3"},
                               {"CAK_cpr_neatVal", "5"}, {"CAK_cpr_activeVal", "7"}};
    for (const auto& trait : traits)
        Write(trait[0], trait[1]);
    Write("CAK_cpr_exportDone", "1");
    EXPECT_EQ(uiflow::RootVariable("cakSign"), "12") << "the personality's sign";
    screen->flags |= 0x3u;
    screen->roommate->DeleteMember();
    EXPECT_EQ(uiflow::RootVariable("cakEnables"), "1111");
    screen->selection->RefreshIndicator();
    EXPECT_EQ(uiflow::RootVariable("cakArrows"), "0") << "an empty grid has no arrows";
    screen->genetics->Generate();
    EXPECT_EQ(uiflow::RootVariable("cakGenerating"), "1");
    screen->genetics->state = CGETarget::kIdle;
}

// The main menu's own movie (cak_main.txt) running as the root movie: the pad's presses become its keys, and
// its writes drive the screen.
class CakMainMovie : public CakFlow {
protected:
    std::string Movie() const override { return "cak_main"; }
};

TEST_F(CakMainMovie, RecordedPressesOpenThePersonalityAndBComesBack)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movie's scripts yet";
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<s32> shown = {screen->currentScreen};
    const u16 down = PAD_BUTTON_DOWN, a = PAD_BUTTON_A, b = PAD_BUTTON_B;
    // Down three times (option 3 highlighted), A, then B a few frames later; a row holds until the next one.
    const u32 start = flow.Frame();
    flow.Run({{start + 1, 0, down}, {start + 3, 0, 0}, {start + 5, 0, down}, {start + 7, 0, 0},
              {start + 9, 0, down}, {start + 11, 0, 0}, {start + 13, 0, a}, {start + 15, 0, 0}},
             16);
    std::vector<std::string> navigation;
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name == "CAK_nav" || write.name == "CAK_subnav")
            navigation.push_back(write.name + " " + write.value);
    shown.push_back(screen->currentScreen);
    EXPECT_EQ(screen->highlightedOption, 0) << "screen 21 opened with its first option highlighted";
    flow.Run({{start + 19, 0, b}, {start + 21, 0, 0}}, 8);
    shown.push_back(screen->currentScreen);
    EXPECT_EQ(shown, (std::vector<s32>{4, 21, 4}));
    // Opening 4, options 1, 2 and 3 highlighted (focus 10..12), 21 (no focus), 4 again: each a focus change.
    EXPECT_EQ(focus.views, (std::vector<s32>{21, 21, 21, 21, 21}));
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name == "CAK_nav" || write.name == "CAK_subnav")
            navigation.push_back(write.name + " " + write.value);
    EXPECT_EQ(navigation, (std::vector<std::string>{"CAK_subnav 0100", "CAK_subnav 0200", "CAK_subnav 0300",
                                                    "CAK_nav option3", "CAK_nav prev"}));
}

// The root movie itself loading the screens' movies, as the disc writes them (cak_main.txt as "CBA",
// cak_options.txt as "CPR"): no double answers for them.
class CakScreenMovies : public CakFlow {
protected:
    void SetUp() override
    {
        CakFlow::SetUp();
        flow.UseDouble("");
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("cak_main", &problem, "CBA")) << problem;
        ASSERT_TRUE(flow.AddMovie("cak_options", &problem, "CPR")) << problem;
    }
    // The navigation the screens' movies wrote since the last call.
    std::vector<std::string> Navigation()
    {
        std::vector<std::string> navigation;
        for (const uiflow::Write& write : flow.TakeWrites())
            if (write.name == "CAK_nav" || write.name == "CAK_subnav")
                navigation.push_back(write.name + " " + write.value);
        return navigation;
    }
    // The pad's button pressed for a frame and let go for the next, then `after` frames more; `times` over.
    void Press(u16 button, u32 after = 0, u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i) {
            const u32 at = flow.Frame();
            flow.Run({{at + 1, 0, button}, {at + 2, 0, 0}}, 2 + after);
        }
    }
    // The screens' movies the game asked the root movie for ("cakN/<screen>.swf" on "_level6").
    std::vector<std::string> MovieLoads()
    {
        std::vector<std::string> loads;
        for (const uiflow::Call& call : flow.TakeCalls())
            if (call.function == "cmdProc" && call.args.size() > 1 && call.args[0] == "LoadCustomScreen")
                loads.push_back(call.args[1]);
        return loads;
    }
};

TEST_F(CakScreenMovies, TheRootMovieLoadsEachScreensMovieWhichThenDrivesTheScreen)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    flow.Frames(1);
    flow.TakeWrites();
    // Only a movie that has come in writes the screen's navigation: the main menu's (CBA) does.
    Press(PAD_BUTTON_DOWN, 1, 3);
    EXPECT_EQ(Navigation(), (std::vector<std::string>{"CAK_subnav 0100", "CAK_subnav 0200", "CAK_subnav 0300"}));
    Press(PAD_BUTTON_A, 3);
    EXPECT_EQ(screen->currentScreen, 21) << "option 3: the personality";
    EXPECT_EQ(Navigation(), (std::vector<std::string>{"CAK_nav option3"}));
    // The personality's movie (CPR) replaces the main menu's on the level: its keys are now the ones heard.
    flow.Frames(3);
    Press(PAD_BUTTON_DOWN, 1, 2);
    EXPECT_EQ(Navigation(), (std::vector<std::string>{"CAK_subnav 0100", "CAK_subnav 0200"}))
        << "the personality's moves, and none of the main menu's, whose movie stopped listening";
    // The loader hands a movie's package over to the player: the disc's set brings it in again when asked.
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("cak_main", &problem, "CBA")) << problem;
    Press(PAD_BUTTON_B, 3);
    EXPECT_EQ(screen->currentScreen, 4) << "back to the main menu";
    EXPECT_EQ(Navigation(), (std::vector<std::string>{"CAK_nav prev"}));
    flow.Frames(3);
    Press(PAD_BUTTON_DOWN, 1);
    EXPECT_EQ(Navigation(), (std::vector<std::string>{"CAK_subnav 0100"})) << "the main menu's movie again, alone";
    EXPECT_EQ(MovieLoads(), (std::vector<std::string>{"CBA", "CPR", "CBA"}));
}

TEST_F(CakScreenMovies, TheGeneticsMovieReadiesTheGeneticsScreenAsItComesIn)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("cak_genetics", &problem, "CGE")) << problem;
    UIDB::SetInt("CAK_mode", 0);
    screen = std::make_unique<CAKTarget>(0);
    screen->genetics->childMale = 0;
    EXPECT_EQ(screen->genetics->marker, nullptr);
    screen->GoToStartScreen();
    flow.Frames(4);
    ASSERT_EQ(screen->currentScreen, 3);
    EXPECT_NE(screen->genetics->marker, nullptr) << "\"CGE_Init\" came from the movie";
    EXPECT_EQ(screen->genetics->childMale, 1u) << "no child yet: a male one to start with";
    EXPECT_EQ(MovieLoads(), std::vector<std::string>{"CGE"});
}

// The personality's movie shows the person's five traits as bars, sends them back as the values being set, and
// shows the sign they make, which the game tells the root movie.
TEST_F(CakScreenMovies, ThePersonalityMovieShowsThePersonsTraitsAndTheirSign)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    const u8 pisces[CAKPersonalTarget::kTraits] = {3, 7, 3, 5, 7};
    std::copy(pisces, pisces + CAKPersonalTarget::kTraits, screen->editors[screen->currentSlot].GetWorking().personality);
    flow.Frames(1);
    Write("CAK_nav", "option3");
    flow.Frames(6);
    ASSERT_EQ(screen->currentScreen, 21);
    EXPECT_EQ(MovieLoads(), (std::vector<std::string>{"CBA", "CPR"}));
    for (s32 trait = 0; trait < CAKPersonalTarget::kTraits; ++trait) {
        EXPECT_NEAR(std::stod(Property("_level6.personality.bar" + std::to_string(trait) + "._xscale")),
                    pisces[trait] * 10.0, 0.01) << "a bar as long as the value: " << trait;
        EXPECT_EQ(screen->personal->GetTrait(trait), pisces[trait]) << "sent back as the values being set";
    }
    EXPECT_EQ(Property("_level0.cakSign"), "12") << "the movie's read of \"CAK_cpr_exportDone\"";
    EXPECT_EQ(Property("_level6.personality.sign"), "getloc:CAK_cpr_signName11") << "Pisces";
    EXPECT_EQ(PartsShown(), std::vector<std::string>{"personality"});
    // A new sign from the game shows at the next frame.
    flow.CallRoot("cprSetSign", {"1"});
    flow.Frames(1);
    EXPECT_EQ(Property("_level6.personality.sign"), "getloc:CAK_cpr_signName0");
}

// The aspiration's movie ("CAP"): five custom shapes by the names of the icons the game binds for the
// highlighted aspiration, and its description, which follows the highlight.
TEST_F(CakScreenMovies, TheAspirationMovieShowsTheHighlightedAspirationsIconsAndDescription)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("cak_options", &problem, "CAP")) << problem;
    OpenMainScreen();
    ASSERT_FALSE(HasFatalFailure());
    Write("CAK_nav", "option2");
    flow.Frames(6);
    ASSERT_EQ(screen->currentScreen, 20);
    EXPECT_EQ(MovieLoads(), (std::vector<std::string>{"CBA", "CAP"}));
    EXPECT_EQ(Property("_level6.aspiration.description"), "getloc:CAK_cap_description0");
    Press(PAD_BUTTON_DOWN, 1);
    EXPECT_EQ(Property("_level6.aspiration.description"), "getloc:CAK_cap_description1");
    EXPECT_EQ(Property("_level6.mark._y"), "132") << "the gold bar beside option 1";
    const u32 wealth[5] = {0x666BF99E, 0x51FC5379, 0x15308EDB, 0xA62AF7F9, 0x6699A951};
    for (int icon = 0; icon < 5; ++icon) {
        const std::string name = "CAK_cap_itemShader" + std::to_string(icon);
        EXPECT_EQ(Property("_level6.aspiration." + name + "._type"), "CCR2D") << name;
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId(name.c_str()), wealth[icon]) << name;
    }
    EXPECT_EQ(PartsShown(), std::vector<std::string>{"aspiration"});
}

// The household's movie ("CAR") lights the choices the game allows as it opens, and follows what the game
// tells the root movie after a member is deleted.
TEST_F(CakScreenMovies, TheHouseholdMovieLightsTheChoicesTheGameAllows)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("cak_options", &problem, "CAR")) << problem;
    UIDB::SetInt("CAK_mode", 3);
    screen = std::make_unique<CAKTarget>(0);
    screen->GoToStartScreen();
    flow.Frames(6);
    ASSERT_EQ(screen->currentScreen, 24);
    EXPECT_EQ(MovieLoads(), std::vector<std::string>{"CAR"});
    EXPECT_EQ(PartsShown(), std::vector<std::string>{"household"});
    EXPECT_EQ(Lamps("household", 4), "1000") << "no members: only adding";
    flow.CallRoot("carCheckEnables", {"0111"});
    flow.Frames(1);
    EXPECT_EQ(Lamps("household", 4), "0111");
}

// The catalogue grid's movie (cak_grid.txt as "CSL") and the customise screen's (as "CFC"), loaded by the
// root movie as the disc writes them, over a catalogue of nine hair items.
class CakGridMovies : public CakScreenMovies {
protected:
    class Catalogue : public CakPreviewScene {
    public:
        u32 ListParts(u32, u8* indexes, u8* flags) const override
        {
            for (u32 i = 0; i < 9; ++i)
                indexes[i] = u8(20 + i), flags[i] = 0;
            return 9;
        }
    };
    void SetUp() override
    {
        CakScreenMovies::SetUp();
        std::string problem;
        for (const char* name : {"CBO", "CFC"})
            ASSERT_TRUE(flow.AddMovie("cak_options", &problem, name)) << problem;
        ASSERT_TRUE(flow.AddMovie("cak_grid", &problem, "CSL")) << problem;
    }
    void TearDown() override
    {
        screen.reset();
        CakScreenMovies::TearDown();
    }
    // The body menu (screen 5), then its hair entry: the grid (screen 16) over the nine items.
    void OpenHairGrid()
    {
        UIDB::SetInt("CAK_mode", 0);
        screen = std::make_unique<CAKTarget>(0);
        screen->dispatcher.SetPreview(&catalogue);
        screen->RunAction(5);
        flow.Frames(2);
        ASSERT_EQ(screen->currentScreen, 5);
        Write("CAK_subnav", "0400");
        Write("CAK_nav", "option4");
        flow.Frames(3);
        ASSERT_EQ(screen->currentScreen, 16);
    }
    Catalogue catalogue;
};

TEST_F(CakGridMovies, RecordedPressesScrollTheGridAndSelectingOpensTheCustomiseScreen)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenHairGrid();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(screen->selection->count, 9);
    flow.TakeWrites();
    std::vector<s32> positions = {screen->selection->position};
    // Down twice to the bottom row (items 4 and 8), then once more: the grid scrolls a row.
    Press(PAD_BUTTON_DOWN, 1, 2);
    positions.push_back(screen->selection->position);
    EXPECT_EQ(screen->selection->highlighted, 8) << "cell D1 at position 1";
    Press(PAD_BUTTON_DOWN, 1);
    positions.push_back(screen->selection->position);
    EXPECT_EQ(positions, (std::vector<s32>{1, 1, 2}));
    EXPECT_EQ(screen->selection->highlighted, -1) << "D1 at position 2 holds item 12 of 9";
    // Up a row (C1: item 8) and A: the item is applied and the customise screen opens.
    Press(PAD_BUTTON_UP, 1);
    EXPECT_EQ(screen->selection->highlighted, 8);
    Press(PAD_BUTTON_A, 3);
    EXPECT_EQ(screen->currentScreen, 17);
    std::vector<std::string> writes;
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name.rfind("CAK_csl_", 0) == 0)
            writes.push_back(write.name + " " + write.value);
    EXPECT_EQ(writes, (std::vector<std::string>{"CAK_csl_hiliteMove C1", "CAK_csl_hiliteMove D1",
                                                "CAK_csl_updateScroll 1", "CAK_csl_hiliteMove D1",
                                                "CAK_csl_hiliteMove C1", "CAK_csl_select C1"}));
    EXPECT_EQ(MovieLoads(), (std::vector<std::string>{"CBO", "CSL", "CFC"}));
}

// The grid's sixteen cells are custom shapes by the names under which the game binds each cell's shader, and
// its arrows follow the scroll state the game tells the root movie. The customise screen's movie then lights
// the options the outfit offers choices for.
TEST_F(CakGridMovies, TheCellsShowTheGamesShadersTheArrowsTheScrollAndCustomiseTheChoices)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenHairGrid();
    ASSERT_FALSE(HasFatalFailure());
    for (s32 cell = 0; cell < CAKSelectionTarget::kCells; ++cell) {
        const std::string name = CAKSelectionTarget::kCellShaderNames[cell];
        EXPECT_EQ(Property("_level6." + name + "._type"), "CCR2D") << name;
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId(name.c_str()), CAKSelectionTarget::kCellShaderIds[cell]) << name;
    }
    EXPECT_EQ(Property("_level0.cakArrows"), "2") << "nine items at position 1: more below";
    EXPECT_EQ(Property("_level6.arrows.up._visible"), "false");
    EXPECT_EQ(Property("_level6.arrows.down._visible"), "true");
    Press(PAD_BUTTON_DOWN, 1, 3);
    ASSERT_EQ(screen->selection->position, 2);
    EXPECT_EQ(Property("_level6.mark._x") + " " + Property("_level6.mark._y"), "320 288") << "the cursor's frame on D1";
    EXPECT_EQ(Property("_level0.cakArrows"), "1");
    EXPECT_EQ(Property("_level6.arrows.up._visible"), "true");
    EXPECT_EQ(Property("_level6.arrows.down._visible"), "false");
    // Up to C1 (item 8) and A: the customise screen, its options' lamps after the outfit's choices.
    Press(PAD_BUTTON_UP, 1);
    Press(PAD_BUTTON_A, 3);
    ASSERT_EQ(screen->currentScreen, 17);
    flow.Frames(3);
    EXPECT_EQ(MovieLoads(), (std::vector<std::string>{"CBO", "CSL", "CFC"}));
    char list[9] = {};
    Utf16ToUtf8(UIDB::GetString("CAK_cfcModListStr"), list, sizeof list);
    ASSERT_EQ(std::string(list).size(), 8u);
    EXPECT_EQ(Lamps("customise", 8), list);
    EXPECT_EQ(PartsShown(), std::vector<std::string>{"customise"});
}

// The keyboard's own movie (k2y.txt) running as the root movie: the cursor, typing, deleting and going on.
class K2YMovie : public CakFlow {
protected:
    std::string Movie() const override { return "k2y"; }
    // Each button pressed for a frame and let go the next.
    void Press(const std::vector<u16>& buttons)
    {
        std::vector<uiflow::PadRow> rows;
        u32 frame = flow.Frame();
        for (u16 button : buttons) {
            rows.push_back({++frame, 0, button});
            rows.push_back({++frame, 0, 0});
        }
        flow.Run(rows, u32(rows.size()));
    }
};

TEST_F(K2YMovie, TheCursorTypesTheKeyUnderItAndTheLastKeyGoesOn)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movie's scripts yet";
    K2YTarget::Reset();
    K2YTarget keyboard;
    K2YTarget::SetMode(2);
    flow.TakeWrites();
    Press({PAD_BUTTON_RIGHT, PAD_BUTTON_A, PAD_BUTTON_B, PAD_BUTTON_DOWN, PAD_BUTTON_DOWN, PAD_BUTTON_DOWN,
           PAD_BUTTON_DOWN});
    std::vector<u16> right(12, PAD_BUTTON_RIGHT);
    Press(right);                       // stops at the last key
    Press({PAD_BUTTON_A});
    EXPECT_EQ(K2YTarget::GetMode(), 3) << "on to the last name";
    Press({PAD_BUTTON_A});
    EXPECT_EQ(K2YTarget::GetMode(), 0) << "finished";
    std::vector<std::string> writes;
    for (const uiflow::Write& write : flow.TakeWrites())
        if (write.name.rfind("K2Y_", 0) == 0 || write.name == "CAK_nav")
            writes.push_back(write.name + " " + write.value);
    EXPECT_EQ(writes, (std::vector<std::string>{"K2Y_add k2y_0001", "K2Y_back 1", "K2Y_enter 1", "K2Y_enter 1",
                                                "CAK_nav next"}));
    K2YTarget::Reset();
}

} // namespace cakflow_test
