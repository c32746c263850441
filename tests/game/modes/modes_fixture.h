// A lot for the game modes' tests: the game registry published (without its start-up), simulation globals
// that count their clock steps, the loading screen's machine, a mode manager holding the front-end and in-game modes, and
// every shared word the modes read put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "e_system.h"
#include "heap_test_support.h"
#include "loading/loadingscreen.h"
#include "lot/lotlevel.h"
#include "modes/gamemode.h"
#include "modes/ingamemode.h"
#include "registry/gameregistry.h"
#include "scene/e_level.h"
#include "simulator/people/simulationcore.h"
#include "simulator/world/worldglobals.h"
#include "call_trace.h"
#include "lot/walls.h"
#include "modes/gameflowshared.h"
#include "interactor_tools.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"

namespace modestest {

// Simulation globals that count their per-frame clock steps (the ticks find no objects to run).
class CountingGlobals : public WorldGlobals {
public:
    void Update() override
    {
        ++updates;
        WorldGlobals::Update();
    }
    u32  updates = 0;
};

// An instance in the lot's level that counts the level's update walks, which the lot level's update ends
// with.
class UpdateCounter : public EInstance {
public:
    UpdateCounter() { flags |= kUpdated; }
    void Update() override { ++updates; }
    u32  updates = 0;
};

class ModesTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        ResetShared();
        // A director that played a shot and was deleted without stopping leaves its field-of-view range in
        // the camera rows: each test gets the rows back as it found them.
        savedTunings = {LotCameraTuning::ForPlayer(0), LotCameraTuning::ForPlayer(1)};
        savedFrameTime = ESystem::sFrameTime;
        ESystem::sFrameTime = 0.05f;
        globals.Init();
        gWorldGlobals = &globals;
        gGameRegistry = &gTheGameRegistry;
        loading = std::make_unique<LoadingScreenStateMachine>();
        loading->Startup();
        loading->Update(ESystem::sFrameTime);   // into its idle state
        auto mode = std::make_unique<InGameMode>();
        inGame = mode.get();
        manager.AddMode(std::make_unique<FrontEndMode>());
        manager.AddMode(std::move(mode));
    }

    void TearDown() override
    {
        manager.DestroyModes();
        gTheGameRegistry.DestroyLotLevel();   // before the counter the level points at goes
        LotLevel::SetLevelSource(nullptr, nullptr);
        loading.reset();
        gWorldGlobals = nullptr;
        ESystem::sFrameTime = savedFrameTime;
        gTheGameRegistry.SetCurrentModeWord(0);
        gTheGameRegistry.SetSelectedView(0);
        gTheGameRegistry.SetDebugHookWord(0);
        gTheGameRegistry.SetCurrentLot(-1);
        gGameRegistry = nullptr;
        ResetShared();
        LotCameraTuning::ForPlayer(0) = savedTunings[0];
        LotCameraTuning::ForPlayer(1) = savedTunings[1];
    }

    static void ResetShared()
    {
        gGameFlow.DeleteHUD();
        gGameFlow = GameFlowShared();
        gGameFlowFlags = GameFlowFlags();
        LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
        LotCameraPair::Instance()->Release();
        interactor_tools::ResetTools();
        SimulationCore::SetFreeWill(0);
        gScaledFrameTime = 0.0f;
        CallTraceLog().clear();
    }

    // The in-game mode as the live-mode start leaves it: current, initialised, hold clear, on a lot.
    void StartLiveMode()
    {
        manager.SetMode(InGameMode::kId);
        inGame->initialised = 1;
        inGame->hold = 0;
        inGame->exited = 0;
        CreateLotLevel();
    }

    // The registry's lot level for house 3, with a level (as the "levels" set would give it) holding the
    // update counter.
    void CreateLotLevel()
    {
        sCounter = &counter;
        LotLevel::SetLevelSource(nullptr, [](u32) {
            ERLevel* level = new ERLevel;   // made with the one reference the lot level takes over
            level->AddInstance(sCounter);
            return level;
        });
        gTheGameRegistry.CreateLotLevel(3);
        LotLevel::SetLevelSource(nullptr, nullptr);
    }
    u32 LotUpdates() const { return counter.updates; }
    // The views the lot level drew (each draw updates the walls for its view).
    size_t LotDraws() const
    {
        const LotLevel* level = gTheGameRegistry.GetLotLevel();
        return level && level->GetWalls() ? level->GetWalls()->GetViewUpdates() : 0;
    }


    // Runs the loading screen's machine until its screen is fully shown; false when it never is.
    bool ShowLoadingScreen()
    {
        for (int frame = 0; frame < 100 && !LoadingScreen::IsShown(); ++frame)
            loading->Update(ESystem::sFrameTime);
        return LoadingScreen::IsShown();
    }

    f32             savedFrameTime = 0.0f;
    std::vector<LotCameraTuning> savedTunings;   // both camera rows as the test found them
    CountingGlobals globals;
    GameModeManager manager;
    InGameMode*     inGame = nullptr;
    std::unique_ptr<LoadingScreenStateMachine> loading;
    UpdateCounter   counter;
    static inline UpdateCounter* sCounter = nullptr;
};

} // namespace modestest
