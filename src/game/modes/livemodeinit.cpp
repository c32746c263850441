// The live-mode start (see modes/livemodeinit.h).
#include "modes/livemodeinit.h"

#include "camera/lotcamera.h"
#include "e_system.h"
#include "graphics/e_shaderpass.h"
#include "interactors/interactormanager.h"
#include "jobs/loadjobs.h"
#include "kin/kin.h"
#include "kin/kinanimpose.h"
#include "loading/loadingscreen.h"
#include "lot/houserating.h"
#include "lot/lotlevel.h"
#include "marker/beacon.h"
#include "memcard/memcardflow.h"
#include "modes/consolidateheaps.h"
#include "modes/ingamemode.h"
#include "modes/ingameshared.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "resource/e_archivecopier.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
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
#include "ui/framework/host/jotviewer.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_format.h"

namespace {

constexpr s32 kGlobalPlayers = 24;

InGameMode* Mode() { return gGameFlow.inGameMode; }

bool SecondPlayerFreePlay() { return gGameFlow.secondPlayer && gGameFlow.freePlay; }

// With no loader this answers false, so the steps that wait on it go straight on instead of
// waiting for something that can never finish.
bool LoaderBusy() { return gResourceLoader && gResourceLoader->IsBusy(); }

void PurgeLoader()
{
    if (gResourceLoader)
        gResourceLoader->PurgeAllSets();
}

void SetMusicMode(s32 mode)
{
    if (gSoundController)
        gSoundController->SetMusicMode(mode);
}

// Looked up afresh from the player's stored reference on each call; the steps below test the
// answer for null and skip the player when there is none.
Neighbor* PlayerNeighbor(s32 player) { return NeighborRef::Resolve(gGameFlowFlags.playerRef[player]); }

} // namespace

// Builds the name of a house's preload data set: house 3 with suffix "b" gives "housepre03b", and
// an empty suffix gives "housepre03". A house outside 1 to kHouses, a null suffix or a name that
// does not fit answers false and leaves `out` an empty string, so a caller never sees a partial
// name.
bool LiveModeInitState::HousePreloadName(s32 house, const char* suffix, char (&out)[kNameCapacity])
{
    out[0] = '\0';
    if (house < 1 || house > kHouses || !suffix)
        return false;
    const s32 written = ESnprintf(out, kNameCapacity, "housepre%02d%s", int(house), suffix);
    // The formatter returns the length it wanted to write, without the terminator, so a value
    // equal to the capacity already means a cut-off name.
    if (written < 0 || u32(written) >= kNameCapacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Puts the sequence back to its first step. Nothing else sets `step` back: Finish leaves it at 29,
// so a second start depends on this running first.
void LiveModeInitState::Reset()
{
    MusicModeQueue::SetPendingA(kPendingMusicMode);
    MusicModeQueue::SetPendingB(kPendingMusicMode);
    SetMusicMode(kLoadMusicMode);
    gArchiveCopier.LowerPriority();
    ConsolidateAllHeaps();
    if (Registry() && Registry()->GetUIRoot())
        Registry()->GetUIRoot()->filtersEnabled = 1;
    step = 0;
    housePreloadId = 0;
}

// Each step that posts a load job is followed by one that waits here before it goes on, so the
// next job is not posted while the previous one is still running.
bool LiveModeInitState::JobDone() { return LoadJobs::PollLoadJob(); }

// Starts loading one of the house's preload sets and remembers its id, which UnloadArrivedPreload
// polls in a later step. When no name can be made the id is left alone; it is 0 by then, as the
// previous preload was waited for and cleared, and the waiting step takes 0 as nothing to wait
// for. That is why the callers can ignore the answer.
bool LiveModeInitState::RequestPreload(const char* suffix)
{
    char name[kNameCapacity];
    if (!HousePreloadName(HouseNumber(), suffix, name))
        return false;
    housePreloadId = EResourceNameToId(name);
    // Asked for without waiting: a resident data set is answered at once with a reference, else it is
    // queued and found later.
    gDatasetSet.GetAsync(housePreloadId, nullptr, 0);
    return true;
}

// Asks for a rebuild of the person's character and for new portraits. A null person, or one whose
// character instance is not an EKin, is passed over, so the caller need not check the result of
// its search.
void LiveModeInitState::RefreshPlayerCharacter(WorldObjectImpl* person)
{
    EKin* kin = person ? dynamic_cast<EKin*>(person->GetCharacterInstance()) : nullptr;
    if (!kin)
        return;
    kin->RequestRebuild();
    kin->MakeCapturePortraits();
}

bool LiveModeInitState::HeldPreloadArrived()
{
    if (housePreloadId == 0 || !gDatasetSet.FindById(housePreloadId))
        return false;
    housePreloadId = 0;
    return true;
}

// Polled once a frame by the waiting steps: false while the set is still on its way, true once it
// has arrived and been unloaded again. Clearing the id keeps a later quit from releasing the same
// set a second time.
bool LiveModeInitState::UnloadArrivedPreload()
{
    if (housePreloadId == 0)
        return true;                               // no house number: nothing was asked for
    if (!gDatasetSet.FindById(housePreloadId))
        return false;
    gDatasetSet.Unload(housePreloadId, true);
    housePreloadId = 0;
    return true;
}

void LiveModeInitState::Update(f32 dt)
{
    EShaderPass::UpdateAll(dt);
    // A quit is looked at before any step runs, so it also gets out of steps that would wait or
    // retry for ever. It still waits for the running load job, and drops a preload that was asked
    // for but not yet unloaded, before the state is popped.
    if (gGameFlow.quitRequest) {
        if (!JobDone())
            return;
        if (housePreloadId != 0) {
            gDatasetSet.ReleaseById(housePreloadId);
            housePreloadId = 0;
        }
        PopState(0);
        return;
    }
    // Steps that answer true run on within this frame. From step 3, for example, the loop goes to
    // step 4 at once, and stops there if a job is still running.
    while (RunStep())
        ++step;
}

// One step; true when the next one runs in the same frame. A step that moves on to the next frame sets
// `step` itself and answers false; a wait leaves it.
bool LiveModeInitState::RunStep()
{
    InGameMode* mode = Mode();
    // The order matters: the old lot's resources and level go first (1 to 3), then the new level
    // is made (4, 5), the card flow runs (6, 7), the house is loaded (8 to 11), families, players
    // and world are set up (12 to 14), the lot is built (15 to 18), and the arrival and the HUD
    // come last (27 to 29).
    switch (step) {
    case 0:
        if (mode)
            mode->hold = 1;
        SetMusicMode(kLoadMusicMode);
        if (Registry())
            Registry()->Live().liveModeLoading = 1;
        // Until the loading screen is up this step repeats each frame; the assignments above are
        // harmless to repeat. Only then is the UI update switched off and the cameras reset, so
        // that the player does not see it.
        if (!LoadingScreen::IsActive())
            return false;
        gUIUpdateSwitch = false;
        for (s32 player = 0; player < 2; ++player)
            if (CameraDirector* director = Director(player))
                director->Reset();
        step = 1;
        return false;
    case 1:
        if (gObjectDatabase)
            gObjectDatabase->ReleaseTypeResources();
        if (RoomScorer* scorer = RoomScorer::GetActive())
            scorer->DeleteAllRooms();
        ConsolidateAllHeaps();
        return true;
    case 2:
        // The purge and the new request wait until the loader is idle, so no load is under way
        // when its sets are purged.
        if (LoaderBusy())
            return false;
        PurgeLoader();
        RequestPreload("");
        if (gSoundController)
            gSoundController->StopAllSounds();
        step = 3;
        return false;
    case 3:
        if (!UnloadArrivedPreload())
            return false;
        // Sounds are stopped a second time because frames may have passed since step 2 while the
        // preload arrived. Sound then stays disabled until step 28.
        if (gSoundController) {
            gSoundController->StopAllSounds();
            gSoundController->SetSoundEnabled(0);
        }
        InGameMode::PreloadLotResources();
        // The old level is destroyed before the current house changes; step 4 then posts the job
        // that makes the new one.
        if (Registry())
            Registry()->DestroyLotLevel();
        if (gNghResFile)
            gNghResFile->SetCurrentHouse(u32(HouseNumber()));
        return true;
    case 4:
        if (!JobDone())
            return false;
        LoadJobs::PostCreateLotLevel();
        step = 5;
        return false;
    case 5:
        if (!JobDone())
            return false;
        step = 6;
        return false;
    case 6:
        MemCardFlow::Request(kCardFlow);
        step = 7;
        return false;
    case 7:
        switch (MemCardFlow::GetResult(kCardFlow)) {
        case 1:
            step = 8;
            return false;
        case 2:
        // Unlike leaving a lot, which goes on without the card after a failure, the start does not
        // go past this step until the flow reports 1.
        case 3:
            MemCardFlow::Request(kCardFlow);   // tried again for as long as it does not succeed
            return false;
        default:
            return false;
        }
    case 8:
        if (LoaderBusy())
            return false;
        RequestPreload("b");
        step = 9;
        return false;
    case 9:
        if (!JobDone() || !UnloadArrivedPreload())
            return false;
        LoadJobs::PostLoadHouse();
        step = 10;
        return false;
    case 10:
        if (!JobDone() || LoaderBusy())
            return false;
        // A loaded game's house has taken its own clock; the lots played after it keep the running one.
        gGameFlowFlags.houseOwnClock = 0;
        PurgeLoader();
        RequestPreload("c");
        step = 11;
        return false;
    case 11:
        return UnloadArrivedPreload();
    case 12: {
        LotLevel* level = CurrentLotLevel();
        if (level && level->GetHouseNumber() <= kLastStoryLot) {
            if (gNeighborhood)
                gNeighborhood->AssignCurrentFamilyToLot(level->GetHouseNumber());
        } else if (SecondPlayerFreePlay()) {
            if (Neighbor* neighbor = PlayerNeighbor(0))
                gLotFlowState.rememberedNeighbor[0] = u32(neighbor->GetId());
        }
        step = 13;
        return false;
    }
    case 13:
        if (gObjectModule)
            gObjectModule->RestorePlayerSelections();
        if (Registry() && Registry()->Live().introAllowed)
            for (s32 player = 0; player < 2; ++player)
                if (Neighbor* neighbor = PlayerNeighbor(player))
                    neighbor->InitWantsFears();
        step = 14;
        return false;
    case 14:
        if (gWorldGlobals) {
            // The start tells two players apart in two ways: here by the game flow's
            // `secondPlayer`, in step 20 by TwoPlayers(), which reads the flags' `twoPlayer`.
            gWorldGlobals->SetMode(gGameFlow.secondPlayer ? 4 : 1);
            gWorldGlobals->Resume();
            gWorldGlobals->SetGlobal(kGlobalPlayers, 0);
        }
        return true;
    case 15:
        if (!JobDone())
            return false;
        LoadJobs::PostBuildLot();
        step = 16;
        return false;
    case 16:
        if (!JobDone())
            return false;
        // The loop in Update adds one after a true answer, so setting 17 here lands on 18.
        step = 17;                                 // 17 is never used: on with 18 at once
        return true;
    case 17:
        return true;
    case 18:
        if (!JobDone())
            return false;
        for (s32 player = 0; player < 2; ++player)
            if (LotCamera* camera = LotCamera::ForPlayer(player))
                camera->ResetView(LotCamera::kNoYaw);
        gUIUpdateSwitch = true;
        // Releasing the hold is not enough for the in-game state to count live mode as running:
        // LiveModeRuns() also asks for `initialised`, which Finish sets.
        if (mode)
            mode->hold = 0;
        step = 19;
        return false;
    case 19:
        if (!JobDone())
            return false;
        step = 20;
        return false;
    case 20:
        if (TwoPlayers())
            if (LotCamera* camera = LotCamera::ForPlayer(1))
                camera->SnapToTarget();
        step = 21;
        return false;
    case 21:
        if (mode) {
            mode->countdown = kCountdownStart;
            mode->countdownWord = 0;
        }
        // Lot-change and leave requests still standing from before the start are cleared, so they
        // do not act on the lot just loaded.
        gGameFlowFlags.eventRequest[GameFlowFlags::kChangeLot] = 0;
        gGameFlowFlags.eventRequest[GameFlowFlags::kLeaveHouse] = 0;
        step = 22;
        return false;
    case 22:
        if (!JobDone())
            return false;
        LoadJobs::PostFlushLoader();
        step = 23;
        return false;
    case 23:
        if (!JobDone())
            return false;
        step = 24;
        return false;
    case 24:
        if (Neighbor* neighbor = PlayerNeighbor(0); neighbor && gObjectModule)
            RefreshPlayerCharacter(gObjectModule->FindPersonByTypeId(neighbor->GetPersonId()));
        step = 25;
        return false;
    case 25:
    case 26:
        // Two steps share this code, so the level is updated once in each of two successive frames
        // before the arrival starts.
        if (LotLevel* level = CurrentLotLevel())
            level->Update();
        ++step;
        return false;
    case 27:
        StartArrival();
        return true;
    case 28:
        // Without a lot level both the wait and the sound are skipped, and sound stays disabled as
        // step 3 left it.
        if (CurrentLotLevel()) {
            if (!JobDone())
                return false;
            if (gSoundController) {
                gSoundController->SetSoundEnabled(1);
                gSoundController->SetMusicMode(kLiveMusicMode);
                gSoundController->ResumeGame();
            }
        }
        step = 29;
        return false;
    case 29:
        if (!JobDone())
            return false;
        Finish();
        // False ends the loop in Update, so no further step runs after Finish has popped this
        // state.
        return false;
    default:
        return false;
    }
}

void LiveModeInitState::StartArrival()
{
    InGameMode* mode = Mode();
    GameRegistry* registry = Registry();
    if (registry && registry->Live().storyHouseIntro) {
        // Cleared as it is used, so the intro plays for one start only. The world, resumed in step
        // 14, is paused again for it.
        registry->Live().storyHouseIntro = 0;
        if (mode) {
            mode->intermission = 1;
            mode->intermissionFade = 0;
        }
        if (gWorldGlobals)
            gWorldGlobals->Pause();
        registry->GetRumble().StopAll();
    }
    if (mode) {
        mode->leaving = 0;
        mode->changeLot = 0;
    }
    // Free play has no arrival camera, so the UI and the loading screen are dealt with here at
    // once; otherwise the arrival camera does it, and is started only if its sequence is not
    // already under way.
    if (gGameFlow.freePlay) {
        for (s32 player = 0; player < 2; ++player)
            if (LotCamera* camera = LotCamera::ForPlayer(player))
                camera->ResetZoomTuning();
        if (mode)
            mode->exited = 0;
        SwitchUIOn();
        LoadingScreen::Hide();
        if (gGameFlow.secondPlayer)
            if (CameraDirector* director = Director(0))
                director->SetLetterbox(false);
    } else if (mode && mode->sequenceStep == 0) {
        // The arrival camera hides the loading screen and shows the lot when it is ready.
        mode->StartArrivalCamera(Director(0));
        if (TwoPlayers())
            mode->StartArrivalCamera(Director(1));
    }
    if (gWorldManager)
        gWorldManager->RefreshRooms();
}

void LiveModeInitState::Finish()
{
    SelectionMarkers::Update();
    InteractorManager::Instance()->Update(ESystem::sFrameTime);
    gGameFlow.CreateHUD();
    if (InGameMode* mode = Mode())
        mode->initialised = 1;
    // Only the current house keeps its contents: with house 3 current, 1, 2 and 4 up to kHouses
    // are cleared.
    if (gNghResFile) {
        const u32 current = gNghResFile->GetCurrentHouse();
        for (u32 house = 1; house <= u32(kHouses); ++house)
            if (house != current)
                gNghResFile->ClearHouseContents(house);
    }
    gGameFlow.arrivalDone = 1;
    kinpose::FillBoneMasks();   // the overlay tracks' bone masks, shared by every person
    // What follows the pop uses only globals and no member of this state.
    PopState(0);
    if (CurrentLotLevel() && gLotFlowState.rating)
        gLotFlowState.rating->Compute();
    if (Registry())
        Registry()->Live().liveModeLoading = 0;
}
