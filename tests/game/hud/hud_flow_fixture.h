// The HUD's flow tests' world: the flow-test harness (the real UI host and player running the sample root
// movie, with recorded pad rows) and the HUD's services as live play has them (the UI database, the sounds,
// the screen manager, recording doubles of the simulation globals and the sound controller, live mode on for
// one player), taken down again after the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "heap_test_support.h"
#include "hud_fixture.h"
#include "ui_flow_harness.h"

namespace hud_fixture {

class HudFlowWorld : public heaptest::WithMainHeap {
protected:
    // Starts the harness with the controllers' actions, then the services.
    void StartWorld(EControllerAction* actions, u32 count)
    {
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, actions, count, &problem)) << problem;
        UIDB::Create();
        sounds = std::make_unique<uisoundtest::SoundBench>(HudSoundIds());
        screens = std::make_unique<UIScreenManager>();
        globals = std::make_unique<RecordingGlobals>();
        sound = std::make_unique<RecordingSound>(&globals->log);
        gWorldGlobals = globals.get();
        gSoundController = sound.get();
        savedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
        gGameFlowFlags.liveMode = 1;
        gGameFlowFlags.liveModeHud = 1;
        gGameRegistry = &gTheGameRegistry;
        gTheGameRegistry.Leave() = GameRegistry::LeaveWords{};
    }
    void TearDown() override
    {
        hud.reset();
        gWorldGlobals = nullptr;
        gSoundController = nullptr;
        screens.reset();
        gGameFlowFlags = savedFlags;
        sounds.reset();
        uiflow::StopWithPads(flow);
    }

    uiflow::Harness                          flow;
    std::unique_ptr<UIScreenManager>         screens;
    std::unique_ptr<RecordingGlobals>        globals;
    std::unique_ptr<RecordingSound>          sound;
    std::unique_ptr<HUDTarget>               hud;
    std::unique_ptr<uisoundtest::SoundBench> sounds;
    GameFlowFlags                            savedFlags{};
};

} // namespace hud_fixture
