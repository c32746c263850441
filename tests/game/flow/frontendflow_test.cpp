// The front end as the running program goes through it: the main game machine from power-on through the
// notice, the UI switch-on, the boot movie, the logo, the intro movie and the start screen to the main menu.
#include <gtest/gtest.h>

#include <vector>

#include "e_application.h"
#include "flow/mainmenuscene.h"
#include "flow/maingamestatemachine.h"
#include "flow/startscreenstate.h"
#include "flow_fixture.h"
#include "loading/loadingscreen.h"
#include "resource/e_resourcesets.h"
#include "simulator/navigation/roommanager.h"
#include "threads/e_frameclock.h"

namespace frontendflow_test {

using flowtest::FlowTest;

// The application as the frame's tick leaves it: a movie asked for is found missing and ends at once.
class NoMovieApplication : public EApplication {
public:
    void PlayMovie(u32 id, u32 x, u32 y) override
    {
        played.push_back(id);
        EApplication::PlayMovie(id, x, y);
    }
    void Tick() override
    {
        mMovieStateAtStart = mMovieState;
        mMovieState = 0;
    }
    std::vector<u32> played;
};

class FrontEndFlow : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 0.05f;
        actions[0] = {StartScreenState::kPressAction, kButtonA};
        EControllerManager::SetActionMapAll(actions, 1);
        loading.Startup();
        machine.Startup();
    }
    void TearDown() override
    {
        machine.Shutdown();
        loading.Shutdown();
        loading.DeleteAllStates();
        DestroyRoomManager();
        flowtest::Evict(gDatasetSet, keep);
        flowtest::Evict(gDatasetSet, menuData);
        flowtest::ForgetTable(gDatasetSet);
        EFrameClock::sFrameTime = savedFrameTime;
        FlowTest::TearDown();
    }
    void Frame(bool press = false)
    {
        Connect(0, press ? PAD_BUTTON_A : 0);
        Sample();
        app.Tick();
        machine.Update(0.05f);
        loading.Update(0.05f);
        clock += 0.05f;
    }
    // Frames until the machine is in the state (or the frames run out); the clock when it got there.
    f32 RunUntil(s32 state, int frames)
    {
        for (int i = 0; i < frames && machine.CurrentStateId() != state; ++i)
            Frame();
        return clock;
    }

    EControllerAction         actions[1];
    NoMovieApplication        app;
    LoadingScreenStateMachine loading;
    MainGameStateMachine      machine;
    f32                       savedFrameTime = 0.0f;
    f32                       clock = 0.0f;
    EResource*                keep = nullptr;       // the data sets the test made resident
    EResource*                menuData = nullptr;
};

TEST_F(FrontEndFlow, FromPowerOnThroughTheBootStatesAndTheStartScreenToTheMainMenu)
{
    gDatasetSet.GetTable().Reserve(32);
    keep = new EResource();
    keep->SetId(0x5012E600u);
    gDatasetSet.AddResource(keep, 0x5012E600u);
    CreateRoomManager();   // the simulator runs: the menu's entry posts no start-up

    const f32 atLogo = RunUntil(MainGameStateMachine::kLogo, 200);
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kLogo);
    EXPECT_GT(atLogo, 3.0f) << "the notice lasts at least 3 s";
    ASSERT_EQ(app.played.size(), 1u) << "the boot movie was asked for";
    const f32 atStart = RunUntil(MainGameStateMachine::kStartScreen, 300);
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kStartScreen);
    EXPECT_NEAR(atStart - atLogo, 7.0f, 0.3f);
    EXPECT_EQ(app.played.size(), 2u) << "and the intro movie";

    for (int i = 0; i < 100; ++i)
        Frame();
    Frame(true);
    EXPECT_TRUE(LoadingScreen::IsActive()) << "the menu's answer brought a loading screen up";
    RunUntil(MainGameStateMachine::kEnterMainMenu, 100);
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kEnterMainMenu);
    EXPECT_EQ(gPressStartPrompt, nullptr);

    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kEnterMainMenu) << "waits for the menu's data";
    const u32 menuSet = EResourceNameToId("mainmenu");
    menuData = new EResource();
    menuData->SetId(menuSet);
    gDatasetSet.AddResource(menuData, menuSet);
    RunUntil(MainGameStateMachine::kMainMenu, 20);
    ASSERT_EQ(machine.CurrentStateId(), MainGameStateMachine::kMainMenu);
    EXPECT_NE(gMainMenuScene, nullptr);
    EXPECT_NE(GameFlow::Get().mainMenuScreen, nullptr);
    // No level to wait for: the start screen's loading screen fades from the menu.
    for (int i = 0; i < 20 && LoadingScreen::IsActive(); ++i)
        Frame();
    EXPECT_FALSE(LoadingScreen::IsActive());
}

} // namespace frontendflow_test
