// The change of house (see flow/changehousestate.h).
#include "flow/changehousestate.h"

#include "camera/lotcamera.h"
#include "effects/e_particles.h"
#include "effects/e_particlesystem.h"
#include "flow/gameflow.h"
#include "graphics/e_shaderpass.h"
#include "interactors/interactormanager.h"
#include "jobs/loadjobs.h"
#include "kin/kindataset.h"
#include "loading/loadingscreen.h"
#include "lot/houserating.h"
#include "lot/lotlevel.h"
#include "marker/beacon.h"
#include "memcard/memcardflow.h"
#include "modes/consolidateheaps.h"
#include "modes/ingamemode.h"
#include "modes/livemodeinit.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/neighborref.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "camera/cameradirector.h"
#include "modes/gameflowshared.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/people/personkin.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"

namespace {

constexpr s32 kLoadMusicMode = 3;
constexpr s32 kLiveMusicMode = 1;
constexpr s32 kPendingMusicMode = 32;
constexpr s32 kLastStoryLot = 12;
constexpr s32 kGlobalPlayers = 24;
constexpr s16 kWorldModeStopped = 0;
constexpr s16 kWorldModeOnePlayer = 1;
constexpr s16 kWorldModeTwoPlayers = 4;

// Can be null, so users test it before writing to it.
InGameMode* Mode() { return gGameFlow.inGameMode; }

// Read from the request on each call and not cached, so the number written after a failed save is
// the one the load uses.
s32 HouseNumber() { return s32(gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber]); }

CameraDirector* Director(s32 player) { return gTheGameRegistry.GetCameraDirector(player); }

void ResetDirectors()
{
    for (s32 player = 0; player < 2; ++player)
        if (CameraDirector* director = Director(player))
            director->Reset();
}

bool LoaderBusy() { return gResourceLoader && gResourceLoader->IsBusy(); }

void QueueLoadMusic()
{
    MusicModeQueue::SetPendingA(kPendingMusicMode);
    MusicModeQueue::SetPendingB(kPendingMusicMode);
    GameFlow::SetMusicMode(kLoadMusicMode);
}

Neighbor* PlayerNeighbor(s32 player) { return NeighborRef::Resolve(gGameFlowFlags.playerRef[player]); }

// The cast holds because these states are added only to a ChangeHouseStateMachine. A null owner
// stays null, which callers test for.
ChangeHouseStateMachine* Machine(GameState* state) { return static_cast<ChangeHouseStateMachine*>(state->owner); }

} // namespace

// ---- The machine ---------------------------------------------------------------------------------------

ChangeHouseStateMachine::~ChangeHouseStateMachine()
{
    // The flag is cleared before the states are deleted, because DeleteAllStates calls Shutdown,
    // which would otherwise start deleting them again.
    if (mStatesMade) {
        mStatesMade = false;
        DeleteAllStates();
    }
}

void ChangeHouseStateMachine::Startup()
{
    ConsolidateAllHeaps();
    // The states are made once for each Startup that follows a Shutdown. The heaps are
    // consolidated before these allocations.
    if (!mStatesMade) {
        AddState(new ChangeHouseFadeState());
        AddState(new ChangeHouseSaveState());
        AddState(new ChangeHouseUnloadState());
        AddState(new ChangeHouseLoadHouse());
        mStatesMade = true;
    }
    // A failure left over from an earlier change would make a successful one pop 1.
    saveFailed = false;
}

void ChangeHouseStateMachine::Shutdown()
{
    GameStateMachine::Shutdown();
    if (!mStatesMade)
        return;                                  // also the call DeleteAllStates makes
    mStatesMade = false;
    DeleteAllStates();
    // Runs after the states are gone, so the memory they held is already free.
    ConsolidateAllHeaps();
}

// Every entry begins again at the fade, whichever state the machine ended in last time.
void ChangeHouseStateMachine::Reset()
{
    gGameFlow.modeDrawn = 0;
    ChangeState(kFade, 0.0f);
    ResetDirectors();
}

// ---- Fade and save -------------------------------------------------------------------------------------

void ChangeHouseFadeState::Reset()
{
    gGameFlow.arrivalDone = 0;
    LoadingScreen::Request(kLoadingScreenKind);
}

void ChangeHouseFadeState::Update(f32)
{
    // Nothing is taken down before the loading screen covers the picture.
    if (!LoadingScreen::IsShown())
        return;
    if (InGameMode* mode = Mode())
        mode->exited = 1;
    // The world is stopped and paused before the markers and the objects are removed.
    if (gWorldGlobals) {
        gWorldGlobals->SetMode(kWorldModeStopped);
        gWorldGlobals->Pause();
    }
    SelectionMarkers::Destroy();
    // From here there is no way back to the running lot: even a failed save has to go through
    // unload and load.
    if (gObjectModule)
        gObjectModule->KillAllObjects();
    ChangeState(ChangeHouseStateMachine::kSave, 0.0f);
}

void ChangeHouseSaveState::Reset() { MemCardFlow::Request(kCardFlow); }

// Polls the request made in Reset. Result 1 is success, 2 and 3 are failures, and anything else
// keeps the state waiting. Success and failure both go on to the unload.
void ChangeHouseSaveState::Update(f32)
{
    switch (MemCardFlow::GetResult(kCardFlow)) {
    case 1:
        gGameFlow.memCardDialogResult = 1;
        ChangeState(ChangeHouseStateMachine::kUnload, 0.0f);
        break;
    case 2:
    case 3: {
        // The lot's objects are gone already: load the house the family is on again rather than leave it
        // without its lot.
        const u32 current = gNghResFile ? gNghResFile->GetCurrentHouse() : 0;
        GameDebugPrintf("ChangeHouse: the save failed; house %u is loaded again\n", unsigned(current));
        // If the family lives in house 3 and asked for 7, a failed save turns the request from 7
        // into 3. The load then brings house 3 back, and the machine pops 1 instead of 2.
        gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber] = current;
        if (ChangeHouseStateMachine* machine = Machine(this))
            machine->saveFailed = true;
        ChangeState(ChangeHouseStateMachine::kUnload, 0.0f);
        break;
    }
    default:
        break;
    }
}

// ---- Unload --------------------------------------------------------------------------------------------

void ChangeHouseUnloadState::Reset()
{
    // The whole unload happens in Reset; Update merely moves on. The lot level is destroyed before
    // the resources of the lot are unloaded.
    QueueLoadMusic();
    if (gWorldManager)
        gWorldManager->ClearActiveHousehold();
    gTheGameRegistry.DestroyLotLevel();
    gTheGameRegistry.SetSelectedView(0);
    InGameMode::UnloadLotResources();
    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->DeleteAllRooms();
    if (gObjectDatabase)
        gObjectDatabase->ReleaseTypeResources();
    InteractorManager::Instance()->StopLiveInteractors();
    // Every emitter is walked before any is destroyed, system by system in this order.
    EParticleSystem* const systems[] = {globalpsys, weatherpsys, modelspsys};
    for (EParticleSystem* system : systems)
        EParticleSystem::WalkEmitters(system);
    for (EParticleSystem* system : systems)
        EParticleSystem::DestroyAllEmitters(system);
    // The pools are purged last, when the emitters of the three systems have been destroyed.
    if (EParticleManager* particles = EParticleManager::Get())
        particles->PurgePools();
}

void ChangeHouseUnloadState::Update(f32) { ChangeState(ChangeHouseStateMachine::kLoad, 0.0f); }

// ---- Load ----------------------------------------------------------------------------------------------

void ChangeHouseLoadHouse::Reset()
{
    QueueLoadMusic();
    // Counterpart of the StopLiveInteractors call in the unload state.
    InteractorManager::Instance()->StartLiveInteractors();
    step = 0;
    housePreloadId = 0;
}

// Asked before each new job is posted, so that one job has finished before the next starts.
bool ChangeHouseLoadHouse::JobDone() { return LoadJobs::PollLoadJob(); }

// Asks for one of the house's preload sets and remembers its id; UnloadArrivedPreload waits for it
// in a later step. There is room for a single id, so each request must be settled before the next:
// step 1 is settled in step 2, step 7 in step 8 and step 9 in step 10.
void ChangeHouseLoadHouse::RequestPreload(const char* suffix)
{
    char name[LiveModeInitState::kNameCapacity];
    if (!LiveModeInitState::HousePreloadName(HouseNumber(), suffix, name))
        return;                                  // no house number: nothing is asked for
    housePreloadId = EResourceNameToId(name);
    gDatasetSet.GetAsync(housePreloadId, nullptr, 0);
}

bool ChangeHouseLoadHouse::UnloadArrivedPreload()
{
    // Nothing was asked for, as happens without a house number, so the waiting step passes at once
    // instead of hanging.
    if (housePreloadId == 0)
        return true;
    if (!gDatasetSet.FindById(housePreloadId))
        return false;
    gDatasetSet.Unload(housePreloadId, true);
    // Cleared so that neither a repeated step nor the quit path gives the same set back twice.
    housePreloadId = 0;
    return true;
}

void ChangeHouseLoadHouse::PopMachine(s32 value)
{
    // The machine's own request to the machine that pushed it, not a pop inside the machine.
    if (owner)
        owner->GameState::PopState(value);
}

void ChangeHouseLoadHouse::Update(f32 dt)
{
    EShaderPass::UpdateAll(dt);
    // A quit stops the steps, so no further job is posted, but one already running must finish
    // before the machine may pop.
    if (gGameFlow.quitRequest) {
        if (!JobDone())
            return;
        // The set may not have arrived yet, so it is released by id without looking it up first.
        if (housePreloadId != 0) {
            gDatasetSet.ReleaseById(housePreloadId);
            housePreloadId = 0;
        }
        PopMachine(1);
        return;
    }
    // Goes on through steps that answer true, and stops for this frame at the first that waits or
    // sets the next step itself.
    while (RunStep())
        ++step;
}

// One step; true when the next one runs in the same frame. A step that moves on to the next frame sets
// `step` itself and answers false; a wait leaves it.
bool ChangeHouseLoadHouse::RunStep()
{
    InGameMode* mode = Mode();
    switch (step) {
    case 0:
        // The hold and the stopped UI update last until step 15, when the lot has been built.
        if (mode)
            mode->hold = 1;
        GameFlow::SetMusicMode(kLoadMusicMode);
        gUIUpdateSwitch = false;
        gTheGameRegistry.Live().liveModeLoading = 0;
        ResetDirectors();
        step = 1;
        return false;
    case 1:
        if (LoaderBusy())
            return false;
        RequestPreload("");
        step = 2;
        return false;
    case 2:
        if (!UnloadArrivedPreload())
            return false;
        InGameMode::PreloadLotResources();
        gTheGameRegistry.DestroyLotLevel();
        // Up to this point GetCurrentHouse() still names the old house, which the save state
        // depends on when a save fails. Setting it earlier would lose the house to return to.
        if (gNghResFile)
            gNghResFile->SetCurrentHouse(u32(HouseNumber()));
        return true;
    case 3:
        if (!JobDone())
            return false;
        // The old level was destroyed in step 2, and the step's job check has passed, so the new
        // one is created with no other job running.
        LoadJobs::PostCreateLotLevel();
        step = 4;
        return false;
    case 4:
        if (!JobDone())
            return false;
        MemCardFlow::Request(kCardFlow);
        if (gSoundController)
            gSoundController->StopAllSounds();
        step = 5;
        return false;
    case 5:
        // There is no limit on the retries: the step is left by result 1 or by a quit.
        switch (MemCardFlow::GetResult(kCardFlow)) {
        case 1:
            if (gSoundController) {
                gSoundController->StopAllSounds();
                // The sound stays off until step 21 turns it on again.
                gSoundController->SetSoundEnabled(0);
            }
            if (gWorldManager)
                gWorldManager->ClearActiveHousehold();
            step = 6;
            return false;
        case 2:
        case 3:
            MemCardFlow::Request(kCardFlow);     // asked again for as long as it does not succeed
            return false;
        default:
            return false;
        }
    case 6:
        return true;
    case 7:
        // The character data set reports no preload of its own (-1): nothing to wait for there.
        if (gKinDataSet.GetPreloadProgress() >= 0.0f || LoaderBusy())
            return false;
        RequestPreload("b");
        return true;
    case 8:
        // The job is tested first, so the preload is not unloaded while the job still runs.
        if (!JobDone() || !UnloadArrivedPreload())
            return false;
        gTheGameRegistry.Live().introAllowed = 1;
        LoadJobs::PostLoadHouse();
        step = 9;
        return false;
    case 9:
        // Both the job and the loader must be idle before the sets are purged, so that nothing is
        // purged while it is still being loaded.
        if (!JobDone() || LoaderBusy())
            return false;
        if (gResourceLoader)
            gResourceLoader->PurgeAllSets();
        RequestPreload("c");
        step = 10;
        return false;
    case 10:
        return UnloadArrivedPreload();
    case 11:
        // Houses up to and including 12 get the current family assigned; 13 and above are left as
        // they are.
        if (LotLevel* level = gTheGameRegistry.GetLotLevel(); level && level->GetHouseNumber() <= kLastStoryLot)
            if (gNeighborhood)
                gNeighborhood->AssignCurrentFamilyToLot(level->GetHouseNumber());
        step = 12;
        return false;
    case 12:
        // Returning true makes Update add 1, so 13 becomes 14 without case 13 being run.
        step = 13;                               // 13 is never used: on with 14 at once
        return true;
    case 13:
        return true;
    case 14:
        if (!JobDone())
            return false;
        LoadJobs::PostBuildLot();
        step = 15;
        return false;
    case 15:
        if (!JobDone())
            return false;
        // The views are reset after the lot is built and before the UI updates again and the
        // mode's hold is lifted.
        for (s32 player = 0; player < 2; ++player)
            if (LotCamera* camera = LotCamera::ForPlayer(player))
                camera->ResetView(LotCamera::kNoYaw);
        gUIUpdateSwitch = true;
        if (mode)
            mode->hold = 0;
        step = 16;
        return false;
    case 16:
        if (!JobDone())
            return false;
        step = 17;
        return false;
    case 17:
        // Lets one frame pass.
        step = 18;
        return false;
    case 18:
    case 19:
        // The level is updated twice, once in each of two frames: step 18 leads to 19 and 19 to
        // 20. The count goes on even without a level.
        if (LotLevel* level = gTheGameRegistry.GetLotLevel())
            level->Update();
        ++step;
        return false;
    case 20:
        // Follows the two level updates, then goes on to step 21 in the same frame.
        if (gWorldManager)
            gWorldManager->RefreshRooms();
        return true;
    case 21:
        if (!JobDone())
            return false;
        // Reverses the silence of step 5 before the game's sound resumes.
        if (gSoundController) {
            gSoundController->SetSoundEnabled(1);
            gSoundController->SetMusicMode(kLiveMusicMode);
            gSoundController->ResumeGame();
        }
        step = 22;
        return false;
    case 22:
        if (!JobDone())
            return false;
        if (gWorldGlobals) {
            // The mode is set while the world is still paused: 4 with a second player, otherwise
            // 1. This replaces the 0 that the fade state set.
            gWorldGlobals->SetMode(gGameFlow.secondPlayer ? kWorldModeTwoPlayers : kWorldModeOnePlayer);
            gWorldGlobals->Resume();
            gWorldGlobals->SetGlobal(kGlobalPlayers, 0);
        }
        SelectionMarkers::Update();
        gGameFlowFlags.eventRequest[GameFlowFlags::kLeaveHouse] = 0;
        if (gObjectDatabase)
            gObjectDatabase->FreeUnusedData();
        step = 23;
        return false;
    case 23:
        ShowNewHouse();
        step = 24;
        return false;
    case 24:
        Finish();
        // Moves past the last step, so a further Update falls to the default case and Finish does
        // not run twice.
        step = kLastStep + 1;
        return false;
    default:
        return false;
    }
}

void ChangeHouseLoadHouse::ShowNewHouse()
{
    InGameMode* mode = Mode();
    if (mode)
        mode->leaving = 0;
    // Free play uncovers the lot here and now. Otherwise the arrival camera is started, and only
    // if the mode's sequence is at step 0; in that branch the loading screen is not hidden here.
    if (gGameFlow.freePlay) {
        for (s32 player = 0; player < 2; ++player)
            if (LotCamera* camera = LotCamera::ForPlayer(player))
                camera->ResetZoomTuning();
        if (mode)
            mode->exited = 0;
        SwitchUIOn();
        LoadingScreen::Hide();
    } else if (mode && mode->sequenceStep == 0) {
        // The arrival camera hides the loading screen and shows the lot when it is ready.
        mode->StartArrivalCamera(Director(0));
        if (gGameFlowFlags.twoPlayer != 0)
            mode->StartArrivalCamera(Director(1));
    }
    GameFlow& flow = GameFlow::Get();
    Neighbor* first = PlayerNeighbor(0);
    // An id of 0 stands for no person: either the reference did not resolve or, for the second
    // slot, there is one player. Both slots are written each time, so no id from the previous
    // house remains.
    flow.SetPlayerPerson(0, first ? first->GetPersonId() : 0);
    Neighbor* second = gGameFlowFlags.twoPlayer != 0 ? PlayerNeighbor(1) : nullptr;
    flow.SetPlayerPerson(1, second ? second->GetPersonId() : 0);
    // Comes after both persons have been set.
    if (gObjectModule)
        gObjectModule->RestorePlayerSelections();
}

void ChangeHouseLoadHouse::Finish()
{
    gGameFlow.cameraSnapRunning = 1;
    gGameFlow.cameraSnapCountdown = 1;
    gGameFlow.CreateHUD();
    // The rating needs a lot to judge, so it is computed only when the level exists.
    if (gTheGameRegistry.GetLotLevel() && gLotFlowState.rating)
        gLotFlowState.rating->Compute();
    const ChangeHouseStateMachine* machine = Machine(this);
    // Pops 2 for a completed move and 1 when the old house was loaded again, the same value a quit
    // gives. Without a machine the test is false and the value would be 2.
    PopMachine(machine && machine->saveFailed ? 1 : 2);
}
