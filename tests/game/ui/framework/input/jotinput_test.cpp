// The players' button filters and the controllers' keys for the movie, driven by recorded pad rows through
// the pad substitute and the real controller manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "heap_test_support.h"
#include "jot_test_host.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "sdk_pad.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/input/jotcontrollerkeys.h"

namespace {

// The actions the translation tests, on buttons of their own.
EControllerAction gActions[] = {
    {1, kButtonPadUp},    {1, kButtonStick0Up},    {2, kButtonPadDown},  {2, kButtonStick0Down},
    {3, kButtonPadLeft},  {3, kButtonStick0Left},  {4, kButtonPadRight}, {4, kButtonStick0Right},
    {42, kButtonPadUp},   {43, kButtonPadDown},    {44, kButtonPadLeft}, {45, kButtonPadRight},
    {8, kButtonA},        {7, kButtonB},           {9, kButtonX},        {10, kButtonY},
    {13, kButtonZ},       {14, kButtonStart},      {11, kButtonL},       {12, kButtonR},
};

// One key as the hook received it, stamped with the frame of the current Run. The defaulted
// comparison lets a test compare whole lists, order included.
struct Posted {
    u32 frame;
    s32 code;
    s32 source;
    bool operator==(const Posted&) const = default;
};
// The hooks installed in SetUp capture nothing, so what they answer and record lives in these
// variables. SetUp resets them for each test.
std::vector<Posted> gPosted;
u32  gFrame = 0;
bool gFrontEnd = false;
bool gDirections = true;
bool gLoading = false;

// The keys expected here carry state 0, so the state is checked on arrival and left out of the
// record.
void Record(s32 code, s32 state, s32 source)
{
    EXPECT_EQ(state, 0);
    gPosted.push_back({gFrame, code, source});
}

// One recorded row: the buttons a port's pad answers from that frame on.
struct PadRow {
    u32 frame;
    s32 port;
    u16 buttons;
    s8  stickY = 0;
};

// Runs the real controller manager and a real viewer, with players 0 and 1 on ports 0 and 1 and
// the other ports unassigned. Input goes from the substitute pads through the manager's Update
// into the translation, and its keys come back through Record.
class InputTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        ASSERT_NE(gControllerManager, nullptr);
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EControllerManager::SetActionMapAll(gActions, sizeof(gActions) / sizeof(gActions[0]));
        EPlayerPorts::Assign(0, 0);
        EPlayerPorts::Assign(1, 1);
        for (s32 port = 0; port < kControllerPorts; ++port)
            Pad(port, 0);
        // Reads the released pads once, so buttons left from an earlier test count as let go and
        // the first press of this test is a new one.
        gControllerManager->Update();
        mHost = JotViewer::Create();
        // No movie is played. The flag alone makes the translation believe there is a root movie,
        // without which it posts nothing.
        mHost->movieLoaded = 1;
        // The repeat delays outlive a viewer. Without the reset they would carry over from the
        // previous test, and AtProgramStartTheDelayIsZero would depend on the order of the tests.
        JotControllerKeys::Reset();
        // The order is front end, directions, loading and then the receiver of the keys. The first
        // three read their variables at each call, so a test can change an answer between runs.
        JotControllerKeys::Hooks() = {[] { return gFrontEnd; }, [] { return gDirections; },
                                      [] { return gLoading; }, &Record};
        gPosted.clear();
        gFrame = 0;
        gFrontEnd = false;
        gDirections = true;
        gLoading = false;
    }
    void TearDown() override
    {
        JotControllerKeys::Hooks() = {};
        mHost->movieLoaded = 0;
        JotViewer::Destroy();
        EPlayerPorts::Release(0);
        EPlayerPorts::Release(1);
        EControllerManager::SetActionMapAll(nullptr, 0);
        for (s32 port = 0; port < kControllerPorts; ++port)
            Pad(port, 0);
        gControllerManager->Update();
        // Only a test that needs settings creates the database. Destroying it here keeps
        // DisableAnalogNavigation from reaching the tests that follow.
        if (UIDB::Exists())
            UIDB::Destroy();
    }
    // Replaces the port's whole state: buttons or a stick not given are released. The controllers
    // see it only at the manager's next Update.
    static void Pad(s32 port, u16 buttons, s8 stickY = 0)
    {
        PADStatus status = {};
        status.button = buttons;
        status.stickY = stickY;
        status.err = PAD_ERR_NONE;
        SubPadSetStatus(port, status);
    }
    // Frames 1..frames: each frame's rows go to the pads, the controllers read them, then the keys are
    // translated with the given frame gap.
    void Run(const std::vector<PadRow>& rows, u32 frames, f32 gap = 1.0f / 60.0f)
    {
        // Frame numbers start at 1 in every Run, but the pads, the controllers and the repeat
        // delays carry on from the run before.
        for (u32 frame = 1; frame <= frames; ++frame) {
            for (const PadRow& row : rows)
                if (row.frame == frame)
                    Pad(row.port, row.buttons, row.stickY);
            // The order matters: the pads are set before the controllers read them, and gFrame is
            // set before the translation because Record stamps the keys during that call.
            gControllerManager->Update();
            gFrame = frame;
            JotControllerKeys::TranslateInput(*mHost, gap);
        }
    }
    std::vector<s32> Codes() const
    {
        std::vector<s32> codes;
        for (const Posted& p : gPosted)
            codes.push_back(p.code);
        return codes;
    }

    JotViewer* mHost = nullptr;
};

// ---- Button filters ------------------------------------------------------------------------------------

using FilterTest = InputTest;

// Builds the exact log line of a push or pop. Levels count from 0 and the handle is printed in
// hex.
std::string Line(const char* verb, u32 player, u32 level, const char* name, u32 handle)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s JotButtonFilter plyr:<%u> lvl:<%u> str:<%s> fid:<%x>\n", verb, player,
                  level, name, handle);
    return text;
}

TEST_F(FilterTest, PushesStackUpAndPopsReturnToTheLevelBelow)
{
    // Captures may overlap: popLog and lastLog below open while this one is still alive, and each
    // holds just the lines written since it was made.
    heaptest::LogCapture log;
    const u32 first = JotButtonFilters::Push(*mHost, 1, "CAKTarget");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(log.Text(), Line("New", 1, 0, "CAKTarget", first));
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 1), first);
    EXPECT_EQ(mHost->GetTopButtonFilter(1), first) << "the host reads the same top";

    const u32 second = JotButtonFilters::Push(*mHost, 1, "G2DTarget");
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_TRUE(log.Contains(Line("New", 1, 1, "G2DTarget", second).c_str()));
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 1), second);

    heaptest::LogCapture popLog;
    JotButtonFilters::Pop(*mHost, 1);
    // A pop logs the removed level first and then the one that is top again. The last pop has no
    // second line.
    EXPECT_EQ(popLog.Text(), Line("Removed", 1, 1, "G2DTarget", second) + Line("Returned to", 1, 0, "CAKTarget", first));
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 1), first);

    heaptest::LogCapture lastLog;
    JotButtonFilters::Pop(*mHost, 1);
    EXPECT_EQ(lastLog.Text(), Line("Removed", 1, 0, "CAKTarget", first)) << "nothing to return to";
    EXPECT_EQ(mHost->filterDepth[1], 0);
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 1), 0u);
    // If the depth went to -1 here, the next push would not land on level 0, which the checks
    // below look at.
    JotButtonFilters::Pop(*mHost, 1);
    EXPECT_EQ(mHost->filterDepth[1], 0) << "a pop of an empty stack changes nothing";
    const u32 again = JotButtonFilters::Push(*mHost, 1, "again");
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 1), again);
    EXPECT_EQ(mHost->filterStacks[1][0].name, std::string("again")) << "the empty stack fills level 0 again";
    JotButtonFilters::Pop(*mHost, 1);
}

TEST_F(FilterTest, PlayerAboveOneCountsAsPlayerZero)
{
    // The push uses player 2, the query 7 and the pop 3. All of them have to reach the same stack,
    // that of player 0.
    const u32 handle = JotButtonFilters::Push(*mHost, 2, "P2");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(mHost->filterDepth[0], 1);
    EXPECT_EQ(mHost->filterDepth[1], 0);
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 7), handle);
    JotButtonFilters::Pop(*mHost, 3);
    EXPECT_EQ(mHost->filterDepth[0], 0);
}

TEST_F(FilterTest, TheEleventhPushIsRefusedWithTheOverflowLine)
{
    // The handles are kept so that the top after the refused push can be compared with the tenth
    // one, handles[9].
    u32 handles[JotViewer::kFilterLevels];
    for (u32 i = 0; i < JotViewer::kFilterLevels; ++i) {
        handles[i] = JotButtonFilters::Push(*mHost, 0, "level");
        ASSERT_NE(handles[i], 0u) << i;
    }
    heaptest::LogCapture log;
    EXPECT_EQ(JotButtonFilters::Push(*mHost, 0, "one too many"), 0u);
    EXPECT_EQ(log.Text(), "JotViewer::PushJotButtonFilter JotFilterStack OVERFLOW <10> items\n");
    EXPECT_EQ(mHost->filterDepth[0], 10);
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 0), handles[9]) << "the stack is unchanged";
    for (u32 i = 0; i < JotViewer::kFilterLevels; ++i)
        JotButtonFilters::Pop(*mHost, 0);
    EXPECT_EQ(mHost->filterDepth[0], 0);
}

TEST_F(FilterTest, FiltersOffOrNoControllerRefuseEverything)
{
    // With filters off, a push answers 0 and stores nothing, while the top is kNoFocus and not 0.
    // Code that reads buttons through the top therefore still sees them all.
    mHost->filtersEnabled = 0;
    EXPECT_EQ(JotButtonFilters::Push(*mHost, 0, "off"), 0u);
    EXPECT_EQ(JotButtonFilters::GetTop(*mHost, 0), kNoFocus) << "all bits: every button seen";
    EXPECT_EQ(mHost->filterDepth[0], 0);

    mHost->filtersEnabled = 1;
    // The player lookup falls back to a port with input, so this needs idle pads as well as a bad
    // port. SetUp has released all of them.
    EPlayerPorts::Assign(1, 9);   // a port without a controller, and no other port has input
    EXPECT_EQ(JotButtonFilters::GetPlayerController(1), nullptr);
    heaptest::LogCapture log;
    EXPECT_EQ(JotButtonFilters::Push(*mHost, 1, "nobody"), 0u);
    EXPECT_EQ(mHost->filterDepth[1], 0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(FilterTest, AnUnassignedPlayerUsesTheFirstPortWithInput)
{
    // Player 1 now has no port. Ports 0 and 1 are idle and A is held on port 2, so the search
    // passes the first two and ends at controller 2.
    EPlayerPorts::Release(1);
    Pad(2, PAD_BUTTON_A);
    gControllerManager->Update();
    EXPECT_EQ(JotButtonFilters::GetPlayerController(1), EControllerManager::GetController(2));
}

TEST_F(FilterTest, ClaimsHideActionsBelowTheFilterUpToActionFortyNine)
{
    EController* controller = EPlayerPorts::GetController(0);
    // This focus stands for a screen beneath the dialog. It is pushed on the controller directly,
    // so it is not in the player's filter stack and must be popped by its own handle.
    const u32 below = controller->PushFocus(0, "screen", 50);
    const u32 handle = JotButtonFilters::Push(*mHost, 0, "dialog");
    ASSERT_NE(handle, 0u);
    // A claim of action 50 is ignored: give it a button and see it stay visible below.
    JotButtonFilters::Claim(*mHost, 0, handle, 8);
    JotButtonFilters::Claim(*mHost, 0, handle, 50);
    Pad(0, PAD_BUTTON_A | PAD_BUTTON_B);
    gControllerManager->Update();
    // Action 8 is on A and action 7 on B. Both buttons are held, but the claim removes A from what
    // the lower focus is told.
    EXPECT_EQ(controller->GetDown(below) & (kButtonA | kButtonB), kButtonB) << "A claimed, B not";
    EXPECT_EQ(controller->GetDown(handle) & kButtonA, kButtonA) << "the filter itself still sees it";
    JotButtonFilters::Release(*mHost, 0, handle, 8);
    // No Update runs in between: giving up the claim shows the held button below at once.
    EXPECT_EQ(controller->GetDown(below) & kButtonA, kButtonA);
    JotButtonFilters::Pop(*mHost, 0);
    controller->PopFocus(below);
}

TEST_F(FilterTest, PushClaimAllClaimsActionsOneToFortyNine)
{
    // Action 0 and 50 on buttons of their own, to see that they stay unclaimed.
    static EControllerAction actions[] = {{0, kButtonX}, {1, kButtonPadUp}, {49, kButtonA}, {50, kButtonB}};
    // The buttons sit on both sides of each limit: actions 1 and 49 are the first and last
    // claimed, 0 and 50 the nearest ones left alone.
    EControllerManager::SetActionMapAll(actions, 4);
    EPlayerPorts::Assign(0, 0);
    EController* controller = EPlayerPorts::GetController(0);
    const u32 below = controller->PushFocus(0, "screen", 50);
    // This call takes no host. That it works on the same viewer shows in filterDepth, which is
    // back at 0 after the pop.
    const u32 handle = UIButtonFilter::PushClaimAll(0, "CAKTarget");
    ASSERT_NE(handle, 0u);
    Pad(0, PAD_BUTTON_A | PAD_BUTTON_B | PAD_BUTTON_X | PAD_BUTTON_UP);
    gControllerManager->Update();
    // Up (action 1) and A (action 49) are hidden from the focus below, X (action 0) and B (action
    // 50) get through.
    EXPECT_EQ(controller->GetDown(below) & (kButtonA | kButtonB | kButtonX | kButtonPadUp), kButtonB | kButtonX);
    UIButtonFilter::Pop(0, handle);
    EXPECT_EQ(mHost->filterDepth[0], 0);
    controller->PopFocus(below);

    mHost->filtersEnabled = 0;
    EXPECT_EQ(UIButtonFilter::PushClaimAll(0, "off"), 0u);
}

TEST_F(FilterTest, NamesAreCopiedAndCut)
{
    char name[64] = "Transient";
    const u32 handle = JotButtonFilters::Push(*mHost, 0, name);
    // The caller's buffer changes while the filter is on the stack. The pop still has to log the
    // old name, so the filter cannot keep the caller's pointer.
    std::snprintf(name, sizeof name, "%s", "Overwritten");
    EXPECT_STREQ(mHost->filterStacks[0][0].name, "Transient");
    heaptest::LogCapture log;
    JotButtonFilters::Pop(*mHost, 0);
    EXPECT_EQ(log.Text(), Line("Removed", 0, 0, "Transient", handle));

    const std::string longName(100, 'n');
    JotButtonFilters::Push(*mHost, 0, longName.c_str());
    // A name of 100 characters keeps its first 31, followed by the terminating zero that reading
    // it as a string relies on.
    EXPECT_EQ(std::string(mHost->filterStacks[0][0].name), longName.substr(0, 31));
    JotButtonFilters::Pop(*mHost, 0);
}

// ---- Keys ------------------------------------------------------------------------------------------------

using KeysTest = InputTest;

TEST_F(KeysTest, PressesPostTheirKeys)
{
    // The codes are listed in the order they are posted: up 14 or down 15 first, then right 2 or
    // left 1. Up wins over down and right over left, so at most one key per axis comes out.
    struct Case {
        const char*      what;
        u16              buttons;
        std::vector<s32> codes;
    };
    const Case cases[] = {
        {"up, down and left", PAD_BUTTON_UP | PAD_BUTTON_DOWN | PAD_BUTTON_LEFT, {14, 1}},
        {"up and right", PAD_BUTTON_UP | PAD_BUTTON_RIGHT, {14, 2}},
        {"up and down", PAD_BUTTON_UP | PAD_BUTTON_DOWN, {14}},
        {"down and right", PAD_BUTTON_DOWN | PAD_BUTTON_RIGHT, {15, 2}},
        {"right and left", PAD_BUTTON_RIGHT | PAD_BUTTON_LEFT, {2}},
        {"left alone", PAD_BUTTON_LEFT, {1}},
        {"actions 13, 14 and 9", PAD_TRIGGER_Z | PAD_BUTTON_START | PAD_BUTTON_X, {308, 309, 99}},
        {"actions 8, 7, 11, 12", PAD_BUTTON_A | PAD_BUTTON_B | PAD_TRIGGER_L | PAD_TRIGGER_R, {300, 301, 306, 307}},
        {"action 10 pressed", PAD_BUTTON_Y, {111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPosted.clear();
        // Frame 1 has no buttons, which sets the repeat delays to 22. Without it the first case
        // would get a repeat together with its press. The release in frame 3 makes the next case's
        // press new.
        Run({{2, 0, c.buttons}, {3, 0, 0}}, 3);
        EXPECT_EQ(Codes(), c.codes);
        for (const Posted& p : gPosted) {
            EXPECT_EQ(p.frame, 2u) << "only on the press";
            // The source is the player number plus 2, so player 0 posts as 2 and player 1 as 3.
            EXPECT_EQ(p.source, 2) << "player 0's controller id";
        }
    }
}

TEST_F(KeysTest, HeldDownRepeatsFasterDownToTheShortestDelay)
{
    // A frame without the direction first: its delay starts at 22.
    Run({{2, 0, PAD_BUTTON_DOWN}}, 40, 0.04f);
    std::vector<u32> frames;
    for (const Posted& p : gPosted) {
        EXPECT_EQ(p.code, 15);
        frames.push_back(p.frame);
    }
    // Must stop the test when it fails, because the next check takes the first four elements.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(std::vector<u32>(frames.begin(), frames.begin() + 4), (std::vector<u32>{2, 10, 17, 25}))
        << "the press, then delays 22, 19, 16";
    EXPECT_GE(frames.size(), 5u);
    // Each repeat shortens the delay by 3. After 13 that would be 10, so the floor of 12 applies.
    // The arguments are player 0 and direction 1, which is down.
    EXPECT_EQ(JotControllerKeys::GetRepeatDelay(0, 1), 12) << "22, 19, 16, 13, then never below 12";
    // The row in frame 1 releases the button that the first run left held. One frame without the
    // direction is enough to restore the delay.
    Run({{1, 0, 0}}, 1);
    EXPECT_EQ(JotControllerKeys::GetRepeatDelay(0, 1), 22) << "let go: the delay starts over";
}

TEST_F(KeysTest, ALongFrameCountsAtMostFourTicks)
{
    // Half a second a frame would be fifteen ticks; four count, so the first repeat comes with the sixth
    // held frame (4, 8, ..., 24 reaches 22).
    Run({{2, 0, PAD_BUTTON_UP}}, 8, 0.5f);
    // Frame 2 is the press and frame 7 the repeat. Frame 8 adds at most four ticks towards the
    // next delay of 19, so nothing more is posted.
    EXPECT_EQ(gPosted, (std::vector<Posted>{{2, 14, 2}, {7, 14, 2}}));
}

TEST_F(KeysTest, AtProgramStartTheDelayIsZero)
{
    // The delays are 0 until a frame without the direction sets them to 22: a direction held on the very
    // first translated frame repeats at once.
    Run({{1, 0, PAD_BUTTON_LEFT}, {2, 0, 0}}, 2);
    // The same key appears twice in frame 1, once for the press and once for the repeat whose
    // delay of 0 has already run out.
    EXPECT_EQ(gPosted, (std::vector<Posted>{{1, 1, 2}, {1, 1, 2}}));
    EXPECT_EQ(JotControllerKeys::GetRepeatDelay(0, 2), 22);
}

TEST_F(KeysTest, WithoutAnalogNavigationOnlyTheStickFreeActionsSteer)
{
    UIDB::Create();
    // Action 1 is mapped to the pad's up and to the stick's up, so a stick pushed to 100 gives the
    // same key 14 as the pad would.
    Run({{2, 0, 0, 100}, {3, 0, 0}}, 3);
    EXPECT_EQ(Codes(), (std::vector<s32>{14})) << "the stick steers";
    gPosted.clear();
    UIDB::SetInt("DisableAnalogNavigation", 1);
    // The stick is pushed in frame 1 only. The row for frame 2 leaves it at its default of 0, so
    // the single key 2 comes from the pad.
    Run({{1, 0, 0, 100}, {2, 0, PAD_BUTTON_RIGHT}, {3, 0, 0}}, 3);
    ASSERT_EQ(Codes(), (std::vector<s32>{2})) << "the stick no longer steers, the pad does";
    EXPECT_EQ(gPosted[0].frame, 2u);
}

TEST_F(KeysTest, PortsGoToTheirPlayerOrTheDefaultPlayer)
{
    // A default player of -1 means there is none, and input on an unassigned port is then dropped.
    // With a default player, that port's keys carry the default player's source.
    struct Case {
        s32 defaultPlayer;
        s32 port;
        std::vector<Posted> posted;
    };
    const Case cases[] = {
        {-1, 1, {{1, 300, 3}}},   // player 1's port
        {-1, 3, {}},              // nobody's port
        {0, 3, {{1, 300, 2}}},    // unassigned port 3 for the default player 0
        {1, 2, {{1, 300, 3}}},    // unassigned port 2 for the default player 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        gPosted.clear();
        mHost->defaultPlayer = c.defaultPlayer;
        // The release in frame 2 lets a later case press the same port again, as ports are reused.
        Run({{1, c.port, PAD_BUTTON_A}, {2, c.port, 0}}, 2);
        EXPECT_EQ(gPosted, c.posted);
    }
}

TEST_F(KeysTest, MenuActionHeldRepeatsOnlyInTheFrontEnd)
{
    Run({{1, 0, PAD_BUTTON_Y}, {4, 0, 0}}, 4);
    EXPECT_EQ(Codes(), (std::vector<s32>{111})) << "outside the front end only the press";
    gPosted.clear();
    gFrontEnd = true;
    Run({{1, 0, PAD_BUTTON_Y}, {4, 0, 0}}, 4);
    // The button is held for frames 1 to 3. The press gives 111, the time it stays held gives 117
    // twice, and the release in frame 4 adds nothing.
    EXPECT_EQ(Codes(), (std::vector<s32>{111, 117, 117}));
}

TEST_F(KeysTest, NothingIsPostedWhileTheGameHoldsInputBack)
{
    // Presses one direction and one button together, so each result shows whether a gate stops
    // everything or only the directions.
    const auto pressAll = [&] {
        gPosted.clear();
        Run({{1, 0, PAD_BUTTON_UP | PAD_BUTTON_A}, {2, 0, 0}}, 2);
        return Codes();
    };
    gLoading = true;
    EXPECT_EQ(pressAll(), std::vector<s32>{}) << "a loading screen shows";
    // Each gate is opened again before the next one is closed, so an empty result has a single
    // cause.
    gLoading = false;
    mHost->movieInputEnabled = 0;
    EXPECT_EQ(pressAll(), std::vector<s32>{}) << "movie input off";
    mHost->movieInputEnabled = 1;
    mHost->movieLoaded = 0;
    EXPECT_EQ(pressAll(), std::vector<s32>{}) << "no root movie";
    mHost->movieLoaded = 1;
    gDirections = false;
    EXPECT_EQ(pressAll(), std::vector<s32>{300}) << "no navigation: buttons only";
    gDirections = true;
    // The control: with every gate open the same input gives both keys, the direction before the
    // button.
    EXPECT_EQ(pressAll(), (std::vector<s32>{14, 300}));
}

TEST_F(KeysTest, AClaimAboveThePlayersFilterHidesTheButton)
{
    const u32 mine = JotButtonFilters::Push(*mHost, 0, "screen");
    const u32 dialog = JotButtonFilters::Push(*mHost, 0, "dialog");
    // Action 8 is on A. A claim hides an action from what lies beneath the claiming filter and not
    // from the filter itself, and the dialog is the top filter here.
    JotButtonFilters::Claim(*mHost, 0, dialog, 8);
    // Keys read through the top filter, which claimed A itself: still seen.
    Run({{1, 0, PAD_BUTTON_A}, {2, 0, 0}}, 2);
    EXPECT_EQ(Codes(), (std::vector<s32>{300}));
    gPosted.clear();
    JotButtonFilters::Pop(*mHost, 0);   // back to the screen's filter
    EController* controller = EPlayerPorts::GetController(0);
    // Pushed past the player's stack: the top filter stays the screen's, but this focus lies above
    // it, and its claim cuts A off from the keys.
    const u32 foreign = controller->PushFocus(0, "foreign", 200);
    controller->ClaimAction(foreign, 8);
    Run({{1, 0, PAD_BUTTON_A}, {2, 0, 0}}, 2);
    EXPECT_EQ(Codes(), std::vector<s32>{}) << "claimed above the player's top filter";
    controller->PopFocus(foreign);
    JotButtonFilters::Pop(*mHost, 0);
    EXPECT_NE(mine, 0u);
}

TEST_F(KeysTest, KeysReachThePlayersInputQueue)
{
    // The player itself, started as the host starts it, takes the keys in place of the recording hook.
    jottest::Install();
    // The player's memory comes before the player itself, and the end of the test takes them down
    // in reverse order.
    JotInitMemory();
    JotInit(nullptr);
    // With no receiver set, the translation hands its keys to the player itself and Record sees
    // none of them.
    JotControllerKeys::Hooks().postKey = nullptr;
    mHost->defaultPlayer = 1;
    Run({{2, 3, PAD_BUTTON_A}, {3, 3, 0}}, 3);
    JotAnimationPoolData* player = JotGetPlayerObject();
    ASSERT_NE(player, nullptr);
    // The press in frame 2 queues one word. The release in frame 3 queues nothing.
    ASSERT_EQ(player->InputCount(), 1u);
    // The word is built from code 300, state 0 and source 3, the same three values Record would
    // have been given. Port 3 has no player, so the source comes from the default player 1.
    EXPECT_EQ(player->InputWord(0), JotInputEventWord(300, 0, 3)) << "the default player 1's controller id";
    JotShutdown(0);
    JotShutdownMemory();
    jottest::Uninstall();
}

} // namespace
