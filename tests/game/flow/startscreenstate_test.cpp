// The start screen: the prompt's blink and its 4 s wait, presses before and after it, "skip_to_lot", and the
// hand-over to the main menu's entry once the loading screen covers the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/maingamestatemachine.h"
#include "flow/startscreenstate.h"
#include "flow_fixture.h"
#include "loading/loadingscreen.h"
#include "call_trace.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui_sound_recorder.h"

namespace startscreenstate_test {

using flowtest::FlowTest;

constexpr u16 kPressButton = PAD_BUTTON_A;

// SetUp clears the log, so the count covers the running test only. An entry counts when its whole
// text matches.
u32 FlowRequests()
{
    const auto& log = CallTraceLog();
    return u32(std::count(log.begin(), log.end(), std::string("UIRequestFlowChange MainMenu")));
}

TEST(PressStartPrompt, TheVisibleFlagFlipsEvery043Seconds)
{
    PressStartPrompt prompt;
    prompt.Reset();
    std::vector<f32> flips;
    f32 clock = 0.0f;
    bool was = prompt.visible;
    for (int i = 0; i < 300; ++i) {
        prompt.Blink(0.01f);
        clock += 0.01f;
        if (prompt.visible != was) {
            flips.push_back(clock);
            was = prompt.visible;
        }
    }
    // 300 steps of 0.01 s make 3 s. Flips are due at 0.43, 0.86 and so on up to 2.58, which is
    // six; a seventh would be due at 3.01.
    ASSERT_GE(flips.size(), 6u);
    // A flip is noticed at the first step that reaches its due time, so it can be up to 0.01 s
    // late, which the tolerance of 0.011 allows for.
    for (size_t i = 0; i < flips.size(); ++i)
        EXPECT_NEAR(flips[i], 0.43f * f32(i + 1), 0.011f) << "flip " << i;
    EXPECT_NEAR(prompt.elapsed, 3.0f, 1e-3f);
}

class StartScreenTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        CallTraceLog().clear();
        plays = std::make_unique<uisoundtest::PlayRecorder>();
        actions[0] = {StartScreenState::kPressAction, kButtonA};
        EControllerManager::SetActionMapAll(actions, 1);
        machine.Startup();
        machine.ChangeState(MainGameStateMachine::kStartScreen, 0.0f);
    }
    void TearDown() override
    {
        machine.Shutdown();
        plays.reset();
        // The options are global, so the value set by the skip_to_lot test would otherwise carry
        // over into later tests.
        gTheGameRegistry.GetOptions().skip_to_lot = 255;
        FlowTest::TearDown();
    }
    // One frame; with `press` the button goes down on port 0 in it.
    void Frame(f32 dt, bool press = false)
    {
        // The pad is set and sampled before the machine updates, so a press is seen in this same
        // frame.
        Connect(0, press ? kPressButton : 0);
        Sample();
        machine.Update(dt);
    }
    // The start-screen entry of the main machine is itself a machine, and the screen is that inner
    // machine's current state. The result is null when the entry is missing or its current state
    // is of another type.
    StartScreenState* Screen() const
    {
        auto* start = static_cast<GameStateMachine*>(machine.FindState(MainGameStateMachine::kStartScreen));
        return start ? dynamic_cast<StartScreenState*>(start->GetCurrentState()) : nullptr;
    }
    bool Answered() const
    {
        const auto& played = uisoundtest::PlayRecorder::Played();
        return std::find(played.begin(), played.end(), StartScreenState::kMenuSound) != played.end();
    }

    EControllerAction                          actions[1];
    MainGameStateMachine                       machine;
    std::unique_ptr<uisoundtest::PlayRecorder> plays;
};

TEST_F(StartScreenTest, APressInTheFirstFourSecondsDoesNothingAndThePromptIsFirstDueAtFour)
{
    Frame(0.1f);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_NE(gPressStartPrompt, nullptr);
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kStartScreen);
    bool press = true;
    // With steps of 0.1 s the loop stops at about 3.9, still short of 4. Alternating the press
    // releases the button between frames, so each press is a new one and not one long hold.
    for (int i = 0; i < 100 && gPressStartPrompt->showTimer < 3.85f; ++i) {
        EXPECT_FALSE(Screen()->PromptDue()) << "at " << gPressStartPrompt->showTimer;
        Frame(0.1f, press);
        press = !press;
    }
    EXPECT_EQ(FlowRequests(), 0u);
    EXPECT_FALSE(Answered());
    for (int i = 0; i < 100 && gPressStartPrompt->showTimer < 4.0f; ++i)
        Frame(0.1f);
    EXPECT_TRUE(Screen()->PromptDue());
    EXPECT_EQ(FlowRequests(), 0u) << "no press since";
    // A frame with the button up goes first, so that the next frame brings a fresh press, which
    // must give exactly one request.
    Frame(0.1f);
    Frame(0.1f, true);
    EXPECT_EQ(FlowRequests(), 1u);
    // The stand-in UI answers the flow; the screen takes the answer, plays its sound and starts the music.
    EXPECT_TRUE(Answered());
    EXPECT_FALSE(machine.HasMenuResult());
    // The prompt drawn holds its timer at 4.
    flowtest::RectsDrawnBy([&](ERenderDevice* device) { machine.Draw(device); });
    EXPECT_FLOAT_EQ(gPressStartPrompt->showTimer, PressStartPrompt::kShowAfter);
}

TEST_F(StartScreenTest, WithSkipToLotTheMainMenuFlowIsRequestedEveryFrameAfterFourSeconds)
{
    gTheGameRegistry.GetOptions().skip_to_lot = 3;
    Frame(0.1f);
    ASSERT_NE(gPressStartPrompt, nullptr);
    for (int i = 0; i < 100 && gPressStartPrompt->showTimer < 3.85f; ++i)
        Frame(0.1f);
    EXPECT_EQ(FlowRequests(), 0u);
    for (int i = 0; i < 100 && gPressStartPrompt->showTimer < 4.0f; ++i)
        Frame(0.1f);
    // The test leaves open whether the frame that reaches 4 s already makes a request. The count
    // here may be 0 or 1, and the check after ten more frames is made relative to it.
    const u32 atFour = FlowRequests();
    EXPECT_LE(atFour, 1u);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_EQ(FlowRequests(), atFour + 10);
}

TEST_F(StartScreenTest, TheMainMachineGoesOnToTheMenuEntryOnceTheLoadingScreenIsShown)
{
    LoadingScreenStateMachine loading;
    loading.Startup();
    loading.Update(0.05f);   // idle
    ASSERT_FALSE(LoadingScreen::IsActive());
    Frame(0.1f);
    for (int i = 0; i < 100 && gPressStartPrompt->showTimer < 4.0f; ++i)
        Frame(0.1f);
    Frame(0.1f, true);
    ASSERT_TRUE(Answered());
    // The loading machine has not been updated since the press, so a request it has yet to act on
    // counts as well.
    EXPECT_TRUE(LoadingScreen::IsActive() || loading.IsRequested());
    // The loading machine goes first in each round, and the start screen must still be current
    // then, including in the round in which the loading screen becomes shown.
    for (int i = 0; i < 100 && !LoadingScreen::IsShown(); ++i) {
        loading.Update(0.05f);
        EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kStartScreen);
        Frame(0.05f);
    }
    ASSERT_TRUE(LoadingScreen::IsShown());
    Frame(0.05f);   // the screen sees it shown and asks for the main menu's entry
    Frame(0.05f);
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kEnterMainMenu);
    EXPECT_EQ(gPressStartPrompt, nullptr) << "the machine's shutdown deletes the prompt";
    loading.Shutdown();
    loading.DeleteAllStates();
}

} // namespace startscreenstate_test
