// The screen manager and the command builder against the sample disc's root movie, through the flow-test
// harness: "cmdProc" answers a removed screen and a tween's callback one frame later, the movie double
// answers the same way, and recorded presses become a screen's button writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui_flow_harness.h"

namespace {

using uiflow::Write;

// What opening FAM, closing it and a tween of "MDI" send at frames 0 and 1, and what comes back at frame 2.
const std::vector<uiflow::Call> kCalls = {
    {0, "cmdProc", {"LoadCustomScreen", "FAM", "0"}},
    {0, "cmdProc", {"SetHandlesInput", "FAM", "1"}},
    {1, "cmdProc", {"RemoveScreen", "FAM"}},
    {1, "cmdProc", {"Tween", "<tween><id>0MDI</id><dur>250</dur><method>0</method><cb>0MDI_show_callback</cb>"
                             "<alpha>100</alpha></tween>"}},
};
const std::vector<Write> kAnswers = {{2, "USM_screen_unloaded", "FAM"}, {2, "0MDI_show_callback", "1"}};

EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

class FlowTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, sizeof(gActions) / sizeof(gActions[0]), &problem)) << problem;
        uiflow::AllowDirections();
        manager = std::make_unique<UIScreenManager>();
    }
    void TearDown() override
    {
        manager.reset();
        uiflow::StopWithPads(flow);
    }

    // Opens FAM, closes it, and plays a tween: what the movie (or its double) writes back, frame by frame.
    std::vector<Write> OpenCloseAndTween()
    {
        EXPECT_EQ(manager->LoadScreen(68, 0), 1u);
        flow.Frames(1);
        manager->UnloadScreen(68);
        EXPECT_EQ(manager->IsScreenRemoving(68), 1u);
        JotCommandBuilder builder;
        builder.BeginTween("MDI", 250, 0, "MDI_show_callback", 0);
        builder.SetAlpha(255);
        builder.EndTween();
        flow.Frames(3);
        return flow.TakeWrites();
    }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> manager;
};

TEST_F(FlowTest, TheRootMovieAnswersRemovalsAndTweensOneFrameLater)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movie's scripts yet";
    flow.TakeWrites();
    flow.TakeCalls();   // the load's own call to the movie
    const std::vector<Write> writes = OpenCloseAndTween();
    EXPECT_EQ(writes, kAnswers);
    EXPECT_EQ(manager->IsScreenClosed(68), 1u) << "the movie's answer reached the manager";
    const std::vector<uiflow::Call> calls = flow.TakeCalls();
    EXPECT_EQ(calls, kCalls);
}

// Leaving live play removes several screens in one frame: the root movie answers every one of them, in the
// order removed, so that each can be opened again.
TEST_F(FlowTest, TheRootMovieAnswersEveryScreenRemovedInOneFrame)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movie's scripts yet";
    constexpr s32 kScreens[] = {68, 48, 37};   // the free-play screen, the card selector, the pause options
    for (s32 screen : kScreens)
        EXPECT_EQ(manager->LoadScreen(screen, 0), 1u) << screen;
    flow.Frames(2);
    flow.TakeWrites();
    for (s32 screen : kScreens)
        manager->UnloadScreen(screen);
    flow.Frames(3);
    std::vector<Write> removals;
    for (const Write& write : flow.TakeWrites())
        if (write.name == "USM_screen_unloaded")
            removals.push_back(write);
    const u32 answered = removals.empty() ? 0 : removals[0].frame;
    EXPECT_EQ(removals, (std::vector<Write>{{answered, "USM_screen_unloaded", "FAM"},
                                            {answered, "USM_screen_unloaded", "0M2M"},
                                            {answered, "USM_screen_unloaded", "O2T"}}));
    for (s32 screen : kScreens)
        EXPECT_EQ(manager->IsScreenClosed(screen), 1u) << screen;
    EXPECT_EQ(manager->LoadScreen(48, 0), 1u) << "the card selector opens again at once";
}

TEST_F(FlowTest, TheMovieDoubleAnswersAsTheRootMovieDoes)
{
    // The root movie's answers, where the player runs its scripts; else what the movie is written to answer.
    std::vector<Write> movie = kAnswers;
    if (uiflow::Harness::PlayerRunsScripts()) {
        flow.TakeWrites();
        movie = OpenCloseAndTween();
    }
    flow.UseDouble("FAM");
    flow.TakeCalls();
    flow.TakeWrites();
    // The same again, a few frames on: the double's answers fall on the same frames after each call.
    const u32 start = flow.Frame();
    std::vector<Write> answered = OpenCloseAndTween();
    for (Write& write : answered)
        write.frame -= start;
    EXPECT_EQ(answered, movie);
    std::vector<uiflow::Call> calls = flow.TakeCalls();
    for (uiflow::Call& call : calls)
        call.frame -= start;
    EXPECT_EQ(calls, kCalls) << "the double sees the calls the movie sees";
    EXPECT_EQ(flow.Reads(), std::vector<std::string>{"FAM_exists"});
    EXPECT_EQ(manager->IsScreenClosed(68), 1u) << "the double's answer reached the manager";
}

TEST_F(FlowTest, RootFunctionsAreCalledByNameOnTheHost)
{
    flow.TakeCalls();
    const char* const args[] = {"1"};
    UICallRootFunction("cgeGenerateBegin", 1, args);
    UICallRootFunction("E2E_GameSaveDone", 0, nullptr);
    EXPECT_EQ(flow.TakeCalls(), (std::vector<uiflow::Call>{{0, "cgeGenerateBegin", {"1"}}, {0, "E2E_GameSaveDone", {}}}));
}

TEST_F(FlowTest, FlowRequestsAreRecordedOnTheFrameTheyAreMade)
{
    flow.Frames(1);
    UIRequestFlowChange("Options");   // game code
    flow.Frames(1);
    flow.Frames(1);
    flow.Host()->OnSetMember("flowGoto", "Credits");   // as a movie writes it
    flow.Frames(1);
    EXPECT_EQ(flow.TakeFlowRequests(), (std::vector<uiflow::FlowRequest>{{2, FlowGotoTarget::kOptions},
                                                                        {4, FlowGotoTarget::kCredits}}));
    // The root movie's ready signal, written while it loaded, comes first.
    EXPECT_EQ(flow.TakeWrites(), (std::vector<Write>{{0, "q7x_root_ready", "1"}, {3, "flowGoto", "Credits"}}));
}

TEST_F(FlowTest, RecordedPressesBecomeTheScreensButtonWrites)
{
    flow.UseDouble("FAM");
    flow.TakeWrites();
    flow.Run({{1, 0, PAD_BUTTON_A}, {2, 0, 0}, {3, 1, PAD_BUTTON_B}, {4, 1, 0}, {5, 0, PAD_BUTTON_DOWN}, {6, 0, 0}},
             6);
    EXPECT_EQ(flow.TakeKeys(), (std::vector<uiflow::Key>{{1, 300, 2}, {3, 301, 3}, {5, 15, 2}}));
    EXPECT_EQ(flow.TakeWrites(), (std::vector<Write>{
                                     {1, "0FAM_X_BUTTON", "0"}, {3, "1FAM_CANCEL_BUTTON", "1"}, {5, "0FAM_DPAD_DOWN", "0"}}));
}

} // namespace
