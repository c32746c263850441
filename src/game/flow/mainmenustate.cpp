// The main menu's states (see flow/mainmenustate.h).
#include "flow/mainmenustate.h"

#include "flow/consolidateheaps.h"
#include "flow/gameflow.h"
#include "flow/maingamestatemachine.h"
#include "flow/mainmenuscene.h"
#include "flow/startscreenstate.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "memory/e_heap.h"
#include "modes/uiswitches.h"
#include "pda/pdastaterecord.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "resource/e_resprefetch.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "modes/gameflowshared.h"
#include "modes/ingamescreens.h"
#include "ui/framework/host/jotviewer.h"
#include "simulator/world/soundcontroller.h"
#include "ui/base/uidb.h"

MainMenuState* gMainMenuState;

namespace {

constexpr s32 kMemSourceMainMenu = 0;   // the select dialog's "MEM_source": opened from the main menu
constexpr s32 kEnterMainMenu = 6, kMainMenu = 7, kPreGame = 8, kCreateCharacterDev = 16, kWaitMenuResult = 17;

void StopAllRumble() { gTheGameRegistry.GetRumble().StopAll(); }

void DeleteScene()
{
    delete gMainMenuScene;
    gMainMenuScene = nullptr;
}

void CreateSceneWhenAbsent()
{
    if (!gMainMenuScene)
        gMainMenuScene = new MainMenuScene();
}

} // namespace

// ---- Entering the main menu ----------------------------------------------------------------------------

void EnterMainMenuState::Startup()
{
    ConsolidateAllHeaps();
    EHeap::AdvanceEpoch();
    EHeap::AdvanceEpoch();
    if (gResourceLoader)
        gResourceLoader->PurgeAllSets();
    gDatasetSet.GetByName(kMenuDataSet);
}

void EnterMainMenuState::Reset()
{
    ConsolidateAllHeaps();
    StopAllRumble();
    step = 0;
    mPostedStart = false;
    GameFlow& flow = GameFlow::Get();
    flow.SetTwoPlayerGame(false);
    flow.SetActivePlayer(-1);
    flow.loadChoice = 0;
}

void EnterMainMenuState::Update(f32)
{
    FadeOutShownCopyright();
    switch (step) {
    case 0:
        step = 1;
        [[fallthrough]];
    case 1:
        for (u32 id : kSoundEvents)
            gSoundEventSet.Preload(id);
        if (!gDatasetSet.IsLoaded(kDataSet)) {
            gDatasetSet.GetAsync(kDataSet, nullptr, 0);
            step = 2;
        } else {
            // Back from live play the simulator runs already: no second start-up.
            step = gRoomManager ? 4 : 2;
        }
        break;
    case 2:
        if (!gDatasetSet.IsLoaded(kDataSet))
            break;
        step = 3;
        [[fallthrough]];
    case 3:
        if (LoadJobs::PollLoadJob()) {
            LoadJobs::PostStartSimulator();
            mPostedStart = true;
            step = 4;
        }
        break;
    case 4:
        if (LoadJobs::PollLoadJob()) {
            const GameOptions& options = gTheGameRegistry.GetOptions();
            if (options.enable_sound && gSoundController)
                gSoundController->SetMusicVolume(SettingsBlock::CurrentMusicVolume());
            if (gRenderer)
                gRenderer->SetStatsOverlay(options.display_performance_metrics != 0 ? 1 : 0, kStatsAt);
            step = 5;
        }
        break;
    case 5:
        if (const u32 menuData = EResourceNameToId(kMenuDataSet); gDatasetSet.IsLoaded(menuData)) {
            // Every reference goes: the menu's resources are the scene's own from here on.
            gDatasetSet.Unload(menuData, true);
            ChangeState(kMainMenu, 0.0f);
            step = 7;
            if (gSoundController)
                gSoundController->SetMusicMode(kMenuMusicMode);
            mRestarted = true;
        }
        break;
    default:
        break;
    }
}

// ---- The main menu -------------------------------------------------------------------------------------

MainMenuState::~MainMenuState()
{
    if (gMainMenuState == this)
        gMainMenuState = nullptr;
}

void MainMenuState::Startup()
{
    gMainMenuState = this;
    if (gResourcePrefetcher)
        gResourcePrefetcher->ResetPriority();
    ConsolidateAllHeaps();
    gTheGameRegistry.menuStartWord = 0;
}

void MainMenuState::ShowScene()
{
    CreateSceneWhenAbsent();
    gMainMenuScene->visible = true;
    gMainMenuScene->showTitle = true;
}

void MainMenuState::Reset()
{
    // No memory-card dialog answer carries over into the menu.
    gGameFlow.ResetMemCardDialogWords();
    GameFlow& flow = GameFlow::Get();
    flow.ResetPlayers();
    flow.SetActivePlayer(-1);
    flow.SetTwoPlayerGame(false);
    gGameFlow.secondPlayer = 0;
    EPlayerPorts::Release(0);
    EPlayerPorts::Release(1);
    if (JotViewer* ui = gTheGameRegistry.GetUIRoot()) {
        ui->filtersEnabled = 0;
        ui->SetInputEnabled(1);
        ui->defaultPlayer = 0;
    }
    StopAllRumble();
    flow.gameKind = GameFlow::kMenuGameKind;
    // The houses' chunks loaded for the last game go: the next game loads its house from the save cache.
    if (gNghResFile)
        gNghResFile->ClearAllHouses();
    if (!flow.mainMenuScreen)
        flow.mainMenuScreen = GameFlow::MakeMainMenu();
    ShowScene();
    SwitchUIOn();
}

bool MainMenuState::LeaveBehindLoadingScreen(s32 pushed, bool deleteDialog)
{
    if (!LoadingScreen::IsActive()) {
        LoadingScreen::Request(1);
        return false;
    }
    if (!LoadingScreen::IsShown())
        return false;
    GameFlow& flow = GameFlow::Get();
    AckMenuResult();
    flow.mainMenuScreen.reset();
    if (deleteDialog)
        gGameFlow.screens.memCardSelect.reset();
    flow.menuLeft = true;
    PushState(pushed);
    DeleteScene();
    return true;
}

void MainMenuState::Update(f32 dt)
{
    FadeOutShownCopyright();
    if (gMainMenuScene) {
        gMainMenuScene->Update(dt);
        gMainMenuScene->showTitle = true;
    }
    GameFlow& flow = GameFlow::Get();
    gGameFlow.quitRequest = 0;
    if (gTheGameRegistry.GetOptions().enable_freeplay_available)
        flow.freePlayAvailable = true;
    if (const s32 popped = GetPoppedValue()) {
        ClearPoppedValue();
        if (popped == 1) {
            Reset();
            return;
        }
        flow.ReleaseNeighborhoodSelection();
        ChangeState(kEnterMainMenu, 0.0f);
        return;
    }

    bool sceneShown = true;
    if (HasMenuResult()) {
        switch (GetMenuResult()) {
        case FlowGotoTarget::kCredits:
            AckMenuResult();
            PushState(kWaitMenuResult);
            break;
        case FlowGotoTarget::kMainMenu:
            AckMenuResult();
            break;
        case kSlotSelect:
            AckMenuResult();
            flow.menuLeft = true;
            if (!gGameFlow.screens.memCardSelect) {
                UIDB::SetInt("MEM_source", kMemSourceMainMenu);
                gGameFlow.screens.memCardSelect = MakeCardSelector();
            }
            sceneShown = false;
            break;
        case FlowGotoTarget::kMainMenuBootCheckAccept:
            // The card check accepted a new game, which starts from the disc's default neighbourhood: the
            // pre-game state loads it (without it free play's lots and families would be empty).
            flow.loadChoice = 1;
            gGameFlowFlags.houseOwnClock = 0;   // a game loaded before and not played is not this one
            LeaveBehindLoadingScreen(kPreGame, true);
            break;
        case FlowGotoTarget::kCreateCharacter:
            LeaveBehindLoadingScreen(kPreGame, true);
            break;
        case FlowGotoTarget::kInGame:
            LeaveBehindLoadingScreen(kCreateCharacterDev, false);
            break;
        case FlowGotoTarget::kMainMenuLoadAccept:
        case FlowGotoTarget::kMainMenuLoadCancel:
        case FlowGotoTarget::kMainMenuBootCheckCancel: {
            const s32 result = GetMenuResult();
            AckMenuResult();
            // The card selector has loaded a game: both players' handheld state comes from the loaded record.
            if (result == FlowGotoTarget::kMainMenuLoadAccept) {
                PDAStateRecord::ApplyLoaded();
                // The loaded game's house comes back at the time it was saved, not at the clock of the game
                // left before the load: its first house load keeps the house's own clock.
                gGameFlowFlags.houseOwnClock = 1;
                if (sGameLoaded)
                    sGameLoaded();
            }
            gGameFlow.screens.memCardSelect.reset();
            if (flow.mainMenuScreen)
                flow.mainMenuScreen->ResetMenuState(result == FlowGotoTarget::kMainMenuLoadAccept);
            CreateSceneWhenAbsent();
            break;
        }
        default:
            break;   // not the menu's: stays pending
        }
    }
    if (gMainMenuScene)
        gMainMenuScene->visible = sceneShown;
}

void MainMenuState::Draw(ERenderDevice* device)
{
    if (gMainMenuScene)
        gMainMenuScene->Draw(device);
}

void MainMenuState::Shutdown()
{
    if (JotViewer* ui = gTheGameRegistry.GetUIRoot())
        ui->defaultPlayer = -1;
    GameFlow::Get().mainMenuScreen.reset();
    DeleteScene();
}

// ---- Waiting for a menu result -------------------------------------------------------------------------

void WaitMenuResultState::Update(f32)
{
    if (HasMenuResult() && GetMenuResult() == FlowGotoTarget::kMainMenu) {
        AckMenuResult();
        PopState(1);
    }
}

void WaitMenuResultState::Shutdown() { EPlayerPorts::Release(0); }
