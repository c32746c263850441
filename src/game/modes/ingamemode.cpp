// The in-game mode: entry, the per-frame update with its pre-update, leaving the lot (see ingamemode.h).
// The exit's teardown and the lot's resource lists are in ingamemodeexit.cpp.
#include "modes/ingamemode.h"

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "e_system.h"
#include "interactors/interactormanager.h"
#include "loading/loadingscreen.h"
#include "lot/lotlevel.h"
#include "modes/ingameshared.h"
#include "marker/beacon.h"
#include "drawnballoons/drawnballoonlist.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/simulationcore.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "states/gamestatemachine.h"
#include "states/rootstatemachinelist.h"
#include "camera/cameradirector.h"
#include "kin/kin.h"
#include "kin/kinmarker.h"
#include "modes/gameflowshared.h"
#include "simulator/people/personkin.h"
#include "ui/framework/host/jotviewer.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"

// Runs live play on a lot frame by frame and decides when the lot is left. Update first asks
// PreUpdate, which deals with quitting, start-up, leaving and the intermission, and can end the
// frame there. Otherwise the cameras, rooms, balloons and tools are updated, the scaled frame time
// is set before the lot level is updated, and the scripts' request words are read last. Decisions
// pass between frames as shared flags: leaving or changeLot, set at the end of one update, is
// acted on by PreUpdate in the next.
f32 gScaledFrameTime = 0.0f;

namespace {

constexpr u32 kMainMachineTag = GameStateMachine::MakeTag('K', 'I', 'N', 'S');
constexpr s32 kGlobalLotState = 19;            // 0 while the lot is torn down
constexpr s32 kGlobalFreeWillOverride = 39;    // -1: the player's setting decides

// The words of the registry's requests that the simulation's game-flow primitive raises.
u32& RequestWord(GameFlowFlags::Request request) { return gGameFlowFlags.eventRequest[request]; }

void StopAllRumble()
{
    if (Registry())
        Registry()->GetRumble().StopAll();
}

// Without world globals the simulation counts as running, so callers use the plain frame time.
bool SimulationPaused() { return gWorldGlobals && gWorldGlobals->IsPaused() != 0; }

// Shared by the return to the front end and the change of lot. Does nothing when there are no
// world globals.
void PauseSimulationForTeardown()
{
    if (!gWorldGlobals)
        return;
    gWorldGlobals->SetGlobal(kGlobalLotState, 0);
    gWorldGlobals->Pause();
}

} // namespace

InGameMode::InGameMode() : GameMode(kId)
{
    gGameFlow.inGameMode = this;
    // The characters' alternate markers bob and spin by the scaled frame time: they stand still while paused.
    KinMarkerMachine::SetSimulationFrameTime(&gScaledFrameTime);
}

InGameMode::~InGameMode()
{
    ReleaseShader();
    // Cleared only while it still points here, so destroying this mode cannot wipe out a pointer
    // that has since been set to another one.
    if (gGameFlow.inGameMode == this)
        gGameFlow.inGameMode = nullptr;
}

// Runs from the destructor, Enter and Exit, so it must also work when no shader is held, as at the
// first Enter.
void InGameMode::ReleaseShader()
{
    shader.Release();
}

// Leaves initialised alone: it is 0 after construction and after Exit, and that is what makes the
// first PreUpdate push the live-mode start.
void InGameMode::Enter(s32 modeId)
{
    liveView.emplace();
    gGameFlow.arrivalDone = 0;
    if (gObjectDatabase)
        gObjectDatabase->FreeUnusedData();
    enteredId = modeId;
    intermission = 0;
    intermissionFade = 0;
    enterCleared = 0;
    // The old handle is given back before the new request, so a repeated Enter does not keep an
    // earlier reference.
    ReleaseShader();
    shader.Request(gShaderSet, kShaderId);
    gGameFlow.cameraSnapCountdown = 0;
    gGameFlow.cameraSnapRunning = 0;
    InteractorManager::Instance()->StartLiveInteractors();
}

void InGameMode::BeginLeave()
{
    // With this word cleared, PreUpdate takes the leave as a return to the front end and not as a
    // change of house.
    RequestWord(GameFlowFlags::kChangePending) = 0;
    leaving = 1;
    LoadingScreen::Request(kLoadingScreenKind);
    StopAllRumble();
}

// Clears the lot's live objects while this mode is still current, then switches modes. The order
// matters: markers, objects and tools go before Exit unloads the resources.
void InGameMode::ReturnToFrontEnd()
{
    gGameFlow.modeDrawn = 0;
    if (Registry() && Registry()->GetUIRoot())
        Registry()->GetUIRoot()->filtersEnabled = 0;
    leaving = 0;
    Beacon::DestroyMarkers();
    if (gObjectModule)
        gObjectModule->KillAllObjects();
    InteractorManager::Instance()->StopLiveInteractors();
    if (gWorldManager)
        gWorldManager->ClearActiveHousehold();
    EKin::FreeCachedBodies();
    if (gSoundController)
        gSoundController->StopAllSounds();
    gGameFlow.popInGameRequest = 1;
    // The switch calls this mode's Exit and then the front end's Enter before it returns, so the
    // line after it runs with the lot already torn down.
    if (owner)
        owner->SwitchToFrontEnd();
    PauseSimulationForTeardown();
}

void InGameMode::PushChangeHouse()
{
    if (GameStateMachine* main = RootStateMachineList::FindByTag(kMainMachineTag))
        main->PushState(kChangeHouseState);
}

// Returns false when the frame must stop here. The checks are ordered: a quit request outranks
// start-up, and start-up outranks leaving, a change of lot and the intermission.
bool InGameMode::PreUpdate()
{
    // A quit spans several updates: the first asks for the loading screen, later ones wait, and
    // the lot is torn down only once the screen is shown. The request stays set until then, so
    // normal play is skipped throughout.
    if (gGameFlow.quitRequest) {
        if (!LoadingScreen::IsActive()) {
            BeginLeave();
        } else if (LoadingScreen::IsShown()) {
            ReturnToFrontEnd();
            gGameFlow.memCardDialogResult = 0;
            gGameFlow.returnedToMenu = 1;
            gGameFlow.quitRequest = 0;
        }
        return false;
    }
    if (!initialised) {
        if (GameStateMachine* main = RootStateMachineList::FindByTag(kMainMachineTag))
            main->PushState(kLiveModeStartState);
        return false;
    }
    gGameFlow.modeDrawn = 1;
    if (gGameFlow.cameraSnapRunning) {
        // A countdown of 3 snaps the cameras on the third update; 0 or less snaps them on the
        // first. arrivalDone is set on every update that finds the snap running, not just the
        // last.
        if (--gGameFlow.cameraSnapCountdown <= 0) {
            gGameFlow.cameraSnapRunning = 0;
            for (s32 player = 0; player < PlayerCount(); ++player)
                if (LotCamera* camera = LotCamera::ForPlayer(player))
                    camera->SnapToTarget();
        }
        gGameFlow.arrivalDone = 1;
    }
    if (leaving) {
        if (!RequestWord(GameFlowFlags::kChangePending)) {
            ReturnToFrontEnd();
            return false;
        }
        PushChangeHouse();
    } else if (changeLot) {
        if (!gGameFlow.freePlay && !gGameFlow.secondPlayer)
            return false;
        countdown = kCountdownStart;
        countdownWord = 0;
    }
    // Ending the intermission uses up this update: the simulation is resumed, and play goes on
    // from the next one.
    if (intermission == 1) {
        intermission = 0;
        if (gWorldGlobals)
            gWorldGlobals->Resume();
        return false;
    }
    return true;
}

// The camera pair is filled before the world globals update, and the directors run after it.
void InGameMode::UpdateCameras()
{
    if (!hold)
        MakeActive(0, LotCamera::ForPlayer(0));
    for (s32 player = 0; player < kPlayers; ++player)
        if (LotCamera* camera = LotCamera::ForPlayer(player))
            LotCameraPair::Instance()->Set(player, camera);
    if (gWorldGlobals)
        gWorldGlobals->Update();
    for (s32 player = 0; player < kPlayers; ++player)
        if (CameraDirector* director = Director(player))
            director->Update();
}

// Example: a frame of 0.04 s at speed 3 gives 0.12, or 0.06 with two players. Hold and pause both
// give 0.
void InGameMode::UpdateScaledFrameTime()
{
    if (hold) {
        gScaledFrameTime = 0.0f;
        return;
    }
    const f32 speed = SimulationPaused() ? 0.0f : gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 1.0f;
    f32 scaled = speed * ESystem::sFrameTime;
    if (TwoPlayers())
        scaled *= 0.5f;
    gScaledFrameTime = scaled;
}

void InGameMode::UpdateLotLevel()
{
    LotLevel* level = CurrentLotLevel();
    if (!level)
        return;
    // The level is updated once for each player with a camera, that player being made active
    // first, so one frame can update it more than once.
    for (s32 player = 0; player < PlayerCount(); ++player) {
        if (!LotCamera::ForPlayer(player) || hold)
            continue;
        MakeActive(player, LotCamera::ForPlayer(player));
        level->Update();
    }
}

void InGameMode::HandFreeWillToSimulation()
{
    const s16 override = gWorldGlobals ? gWorldGlobals->GetGlobal(kGlobalFreeWillOverride) : -1;
    u32 flag = 0;
    if (override == -1) {
        // The registry publishes its settings block as the current one.
        const SettingsBlock* settings = SettingsBlock::GetCurrent();
        flag = settings ? settings->GetFreeWill() : 0;
    } else {
        // Values other than -1 are clamped to 0..1 first: 5 becomes 1 and turns free will on, -3
        // becomes 0 and turns it off.
        flag = (override < 0 ? 0 : override > 1 ? 1 : override) == 1 ? 1 : 0;
    }
    SimulationCore::SetFreeWill(flag);
}

// Turns the words raised by the scripts into flags for the next PreUpdate. The house is saved
// first, while its objects still exist. If both words are raised, leaving the house is taken
// first.
void InGameMode::HandleLotRequests()
{
    if (RequestWord(GameFlowFlags::kLeaveHouse) || RequestWord(GameFlowFlags::kChangeLot)) {
        gGameFlow.DeleteHUD();
        if (gNeighborhood && gNghResFile)
            gNeighborhood->SaveHouse(*gNghResFile);
        if (LotLevel* level = CurrentLotLevel())
            Registry()->SetCurrentLot(level->GetHouseNumber());
        if (RequestWord(GameFlowFlags::kLeaveHouse)) {
            RequestWord(GameFlowFlags::kLeaveHouse) = 0;
            leaving = 1;
            LoadingScreen::Request(kLoadingScreenKind);
            StopAllRumble();
        } else {
            PauseSimulationForTeardown();
            changeLot = 1;
            RequestWord(GameFlowFlags::kLeaveHouse) = 0;
            RequestWord(GameFlowFlags::kChangeLot) = 0;
        }
    }
    if (RequestWord(GameFlowFlags::kQuitToMenu) == 1) {
        if (!LoadingScreen::IsActive())
            BeginLeave();
        else if (LoadingScreen::IsShown())
            RequestWord(GameFlowFlags::kQuitToMenu) = 0;
    }
}

void InGameMode::Update(f32)
{
    if (!PreUpdate())
        return;
    UpdateCameras();
    if (sequenceStep != 0)
        UpdateArrivalCamera();
    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->Update();
    if (Registry() && Registry()->GetBalloonList())
        Registry()->GetBalloonList()->Update();
    if (CurrentLotLevel() && !hold) {
        // The tools still run while the simulation is paused, but with a step of zero.
        const f32 step = SimulationPaused() ? 0.0f : ESystem::sFrameTime;
        InteractorManager::Instance()->Update(step);
        LotCameraPair::Instance()->Update();
        LotCamera* first = LotCamera::ForPlayer(0);
        LotCamera* second = TwoPlayers() ? LotCamera::ForPlayer(1) : nullptr;
        if (((first && first->HasInputMoved()) || (second && second->HasInputMoved())) && gSoundController)
            gSoundController->RefreshPositions();
    }
    // PreUpdate has already turned back a request set earlier, so one seen here was raised during
    // this update. The lot level is then left alone, and the next update starts the quit.
    if (gGameFlow.quitRequest)
        return;
    UpdateScaledFrameTime();
    UpdateLotLevel();
    if (Registry() && !hold)
        Registry()->UpdateSelectionMarkers();
    if (gWorldGlobals)
        gWorldGlobals->RestoreFrameTime();
    if (Registry())
        Registry()->GetRumble().Update();
    HandFreeWillToSimulation();
    HandleLotRequests();
}
