// The in-game mode's exit: what leaving a lot tears down, through the real particle systems and room manager.
#include "marker/beacon.h"
#include "modes_fixture.h"

#include "effects/e_particlesystem.h"
#include "graphics/e_renderer.h"
#include "clear_colour.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/people/personkin.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"

namespace ingamemodeexit_test {

using modestest::ModesTest;

std::vector<std::string> gEnded;   // the onEnd words of the emitters, as names, in the order they ended

void RecordEnd(uintptr_t word) { gEnded.push_back(reinterpret_cast<const char*>(word)); }

class InGameModeExitTest : public ModesTest {
protected:
    void SetUp() override
    {
        ModesTest::SetUp();
        gEnded.clear();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        CreateRoomManager();
    }
    void TearDown() override
    {
        ModesTest::TearDown();
        DestroyRoomManager();
        EParticleSystem::ShutdownSystems();
        gEnded.clear();
    }

    // An emitter attached to the system whose end callback records the name.
    static void Attach(EParticleSystem* system, const char* name)
    {
        ELocalEmitter* emitter = nullptr;
        ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&emitter, name, nullptr, RParticleData(), nullptr, nullptr,
                                                      nullptr, 0),
                  0);
        emitter->onEnd = &RecordEnd;
        emitter->endWord = reinterpret_cast<uintptr_t>(name);
        ASSERT_NE(EParticleSystem::AttachEmitter(system, emitter), nullptr);
    }
};

TEST_F(InGameModeExitTest, LeavingTheLotEndsTheEmittersOfTheGlobalWeatherAndModelSystemsInThatOrder)
{
    StartLiveMode();
    Attach(modelspsys, "model");
    Attach(globalpsys, "global a");
    Attach(weatherpsys, "weather");
    Attach(globalpsys, "global b");   // attached at the head: ended first
    Attach(transpsys, "transition");  // not a lot system: kept

    manager.SwitchToFrontEnd();
    EXPECT_EQ(gEnded, (std::vector<std::string>{"global b", "global a", "weather", "model"}));
    for (EParticleSystem* system : {globalpsys, weatherpsys, modelspsys})
        EXPECT_EQ(system->emitters->GetCount(), 0);
    EXPECT_EQ(transpsys->emitters->GetCount(), 1);
}

TEST_F(InGameModeExitTest, LeavingTheLotShrinksTheRoomManagerToEightByEight)
{
    StartLiveMode();
    ASSERT_EQ(gRoomManager->GetWidth(), 39);
    manager.SwitchToFrontEnd();
    EXPECT_EQ(gRoomManager->GetWidth(), 8);
    EXPECT_EQ(gRoomManager->GetHeight(), 8);
}

TEST_F(InGameModeExitTest, LeavingTheLotReleasesItsLevelMarkersToolsAndMusic)
{
    RecordingSoundController sound;
    gSoundController = &sound;
    StartLiveMode();
    gTheGameRegistry.SetSelectedView(2);
    Beacon::CreateMarkers();
    ASSERT_NE(Beacon::ForPlayer(0), nullptr);
    LotCamera camera(0);
    LotCameraPair::Instance()->Set(0, &camera);

    manager.SwitchToFrontEnd();
    EXPECT_EQ(gTheGameRegistry.GetLotLevel(), nullptr);
    EXPECT_EQ(gLotLevel, nullptr) << "the lot level was deleted";
    EXPECT_EQ(gTheGameRegistry.GetSelectedView(), 0u);
    EXPECT_EQ(Beacon::ForPlayer(0), nullptr) << "the markers were deleted";
    EXPECT_FALSE(InteractorManager::Instance()->IsInitialized()) << "the live tools were stopped";
    EXPECT_EQ(LotCameraPair::Instance()->Get(0), nullptr);
    EXPECT_EQ(MusicModeQueue::sPending[0], 32);
    EXPECT_EQ(MusicModeQueue::sPending[1], 32);
    EXPECT_EQ(sound.musicModes, (std::vector<s32>{3}));
    EXPECT_EQ(inGame->exited, 1);
    EXPECT_FALSE(inGame->shader.IsHeld());
    gSoundController = nullptr;
}

// Live play cleared the screen with the lot's sky; once the lot is left, what the front end does not draw over
// is black again (alpha 255, clearing on), not the colour of the lot's last hour.
TEST_F(InGameModeExitTest, LeavingTheLotTakesItsSkyAwayTheClearColourIsBlackAgain)
{
    ASSERT_NE(gRenderer, nullptr);
    StartLiveMode();
    const f32 sky[3] = {0.5f, 0.7f, 0.9f};
    gRenderer->SetClearColor(sky, 90, 0);   // as the in-game draw left it, but for the alpha and flag

    manager.SwitchToFrontEnd();
    ExpectClearColourBlack();
}

} // namespace ingamemodeexit_test
