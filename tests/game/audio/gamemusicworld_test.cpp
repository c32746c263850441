// The game's answers to the music director, through the real collaborators: the players' lot cameras give
// the listeners (a camera framed from behind the origin gives the listener the positional model's table is
// worked out for), the live view's alternative view takes them away, the simulation globals give the state
// and the scripts' global parameter, and the application's query says whether the game flow has started.
#include <gtest/gtest.h>

#include "audio/gamemusicworld.h"
#include "audio/musicdirector.h"
#include "camera/lotcamera.h"
#include "heap_test_support.h"
#include "modes/liveviewstate.h"
#include "io/e_cardwork.h"
#include "simulator/world/musicqueries.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"

namespace gamemusicworld_test {

class GameMusicWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        // Looking along +y from two behind and two above the origin: the listener stands at the origin.
        camera.SetFrame({0.0f, -2.0f, 2.0f}, {0.0f, 8.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
        LotCamera::sPlayerCameras[0] = &camera;
        director.SetWorld(&world);
    }
    void TearDown() override
    {
        LotCamera::sPlayerCameras[0] = nullptr;
        gGameFlowFlags.twoPlayer = 0;
        GameMusicWorld::SetGameFlowQuery(nullptr);
        director.SetWorld(nullptr);
    }
    LotCamera      camera{0};
    GameMusicWorld world{nullptr};
    MusicDirector  director;
};

TEST_F(GameMusicWorldTest, PlayerOnesLotCameraIsTheListener)
{
    ASSERT_EQ(world.CameraCount(), 1u);
    SoundVec eye, direction;
    ASSERT_TRUE(world.Camera(0, &eye, &direction));
    EXPECT_FLOAT_EQ(eye.x, camera.GetEye().x);
    EXPECT_FLOAT_EQ(eye.y, camera.GetEye().y);
    EXPECT_FLOAT_EQ(eye.z, camera.GetEye().z);
    EXPECT_FLOAT_EQ(direction.y, 1.0f) << "towards the focus";
    // The camera keeps its eye low; moved two along the view and lowered by two, the listener is the origin.
    SoundVec listener, facing;
    SoundPositional::ListenerOfCamera(eye, direction, &listener, &facing);
    EXPECT_FLOAT_EQ(listener.x, 0.0f);
    EXPECT_FLOAT_EQ(listener.y, 0.0f);
    EXPECT_FLOAT_EQ(listener.z, 0.0f);
    EXPECT_FALSE(world.Camera(1, &eye, &direction)) << "no second camera";

    struct Case {
        SoundVec   source;
        bool       heard;
        SoundGains gains;
    };
    const Case cases[] = {{{0.0f, 3.0f, 0.0f}, true, {579, 579, 819, 0}},
                          {{4.0f, 0.0f, 0.0f}, true, {0, 716, 506, 506}},
                          {{-4.0f, 0.0f, 0.0f}, true, {716, 0, 506, 506}},
                          {{0.0f, 0.5f, 0.0f}, true, {1024, 1024, 1024, 1024}},
                          {{0.0f, 12.0f, 0.0f}, true, {0, 0, 0, 0}},
                          {{0.0f, 30.0f, 0.0f}, false, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SoundGains gains;
        EXPECT_EQ(director.GainsAtPosition(c.source, 1.0f, 11.0f, &gains), c.heard) << c.source.x << " " << c.source.y;
        EXPECT_EQ(gains.a, c.gains.a) << c.source.x << " " << c.source.y;
        EXPECT_EQ(gains.b, c.gains.b) << c.source.x << " " << c.source.y;
        EXPECT_EQ(gains.c, c.gains.c) << c.source.x << " " << c.source.y;
        EXPECT_EQ(gains.d, c.gains.d) << c.source.x << " " << c.source.y;
    }
}

TEST_F(GameMusicWorldTest, TheLiveViewsAlternativeViewTakesTheListenersAway)
{
    SoundGains gains;
    const SoundVec near{0.0f, 3.0f, 0.0f};
    {
        LiveViewState view;
        EXPECT_FALSE(world.AlternativeView());
        EXPECT_TRUE(director.GainsAtPosition(near, 1.0f, 11.0f, &gains));
        view.alternativeView = 1;
        EXPECT_TRUE(world.AlternativeView());
        EXPECT_FALSE(director.GainsAtPosition(near, 1.0f, 11.0f, &gains)) << "no listener";
        EXPECT_EQ(gains.a + gains.b + gains.c + gains.d, 0);
    }
    EXPECT_EQ(LiveViewState::Current(), nullptr);
    EXPECT_FALSE(world.AlternativeView()) << "outside live play";
}

TEST_F(GameMusicWorldTest, ATwoPlayerGameHasTwoListeners)
{
    gGameFlowFlags.twoPlayer = 1;
    EXPECT_EQ(world.CameraCount(), 2u);
    LotCamera second(1);
    // The second player looks along -y from the other side: a source at (0, 3) is in front of both.
    second.SetFrame({0.0f, 8.0f, 2.0f}, {0.0f, -2.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
    LotCamera::sPlayerCameras[1] = &second;
    SoundGains one, both;
    director.GainsAtPosition({0.0f, 3.0f, 0.0f}, 1.0f, 11.0f, &both);
    LotCamera::sPlayerCameras[1] = nullptr;
    director.GainsAtPosition({0.0f, 3.0f, 0.0f}, 1.0f, 11.0f, &one);
    EXPECT_GT(both.a, one.a) << "the second listener adds its gains";
    EXPECT_EQ(both.d, 0) << "in front of both";
}

TEST_F(GameMusicWorldTest, TheSimulationGlobalsGiveTheStateAndTheScriptsGlobalParameter)
{
    s32 value = -1;
    EXPECT_EQ(world.SimulationState(), 0) << "no globals";
    WorldGlobals globals;
    WorldGlobals* previous = gWorldGlobals;
    gWorldGlobals = &globals;
    globals.SetMode(3);
    globals.SetGlobal(0, 14);
    EXPECT_EQ(world.SimulationState(), 3);
    EXPECT_TRUE(world.ObjectParameter(77, kMusicQueryGlobalSelector, &value));
    EXPECT_EQ(value, 14) << "selector 4 answers global 0 whatever the object";
    EXPECT_FALSE(world.ObjectParameter(77, kMusicQuerySelectors, &value));
    SoundVec position;
    EXPECT_FALSE(world.ObjectPosition(77, &position)) << "no object module: no object stands anywhere";
    gWorldGlobals = previous;
}

bool gFlowRuns = false;
bool FlowRuns() { return gFlowRuns; }

TEST_F(GameMusicWorldTest, TheGameFlowHasStartedWhenTheApplicationsQuerySaysSo)
{
    EXPECT_TRUE(world.GameFlowStarted()) << "no query: started";
    GameMusicWorld::SetGameFlowQuery(&FlowRuns);
    gFlowRuns = false;
    EXPECT_FALSE(world.GameFlowStarted());
    gFlowRuns = true;
    EXPECT_TRUE(world.GameFlowStarted());
}

TEST_F(GameMusicWorldTest, ASaveIsInProgressWhileTheCardWorkFlagIsSet)
{
    EXPECT_FALSE(world.SaveInProgress());
    SetBackgroundCardWork(1);
    EXPECT_TRUE(world.SaveInProgress());
    SetBackgroundCardWork(0);
    EXPECT_FALSE(world.SaveInProgress());
}

} // namespace gamemusicworld_test
