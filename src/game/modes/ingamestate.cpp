// The in-game state (see modes/ingamestate.h).
#include "modes/ingamestate.h"

#include "buildbuy/pcttarget.h"
#include "hud/h2dtarget.h"
#include "hud/hudtarget.h"
#include "interactors/interactormanager.h"
#include "loading/loadingscreen.h"
#include "modes/gamemode.h"
#include "modes/ingamemode.h"
#include "modes/ingameshared.h"
#include "modes/pausescreens.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "modes/gameflowshared.h"
#include "memcard/memcardflow.h"
#include "modes/ingamescreens.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace {

InGameScreens& Screens() { return gGameFlow.screens; }

void SetAnalogNavigation(s32 value) { UIDB::SetInt(InGameState::kAnalogNavigation, value); }

// Each playing player's active tool goes back to its idle state.
void ResetTools()
{
    for (s32 player = 0; player < PlayerCount(); ++player)
        if (Interactor* tool = InteractorManager::Instance()->GetInteractor(player, kInteractorNone))
            tool->ResetAxes();
}

// The pause's dialog data for a sub-screen (the 2D HUD's record while a pause menu is open, none without a
// menu), and the pause menu deleted; the menu's player into `player` when asked for (0 without a menu).
UIDialogData* TakePauseData(s32* player = nullptr)
{
    InGameScreens& screens = Screens();
    if (player)
        *player = screens.pauseMenu ? screens.pauseMenu->GetPlayer() : 0;
    if (!screens.pauseMenu)
        return nullptr;
    screens.pauseMenu.reset();
    return gH2DTarget ? gH2DTarget->GetDialogData() : nullptr;
}

// The pause menu deleted and its player (0 without a menu), for whom its sub-screen is made.
s32 TakePausePlayer()
{
    s32 player = 0;
    TakePauseData(&player);
    return player;
}

s32 SaveOutcome() { return UIDB::GetInt("MEM_result") == 1 ? 1 : 0; }

// Live mode runs while the in-game mode drives the frame and its start has finished (the live-mode start
// pushed over this state loads the lot with the mode still holding).
bool LiveModeRuns()
{
    const InGameMode* mode = gGameFlow.inGameMode;
    return mode && gGameFlow.modeManager && gGameFlow.modeManager->GetCurrent() == mode && mode->initialised &&
           !mode->hold;
}

} // namespace

void InGameState::Reset()
{
    pauseOpen = 0;
    gamePausePushed = 0;
    gGameFlow.inGameStateActive = 1;
    gGameFlow.lotView = 0;
}

void InGameState::Shutdown()
{
    gGameFlow.ResetMemCardDialogWords();
    gGameFlow.DeleteHUD();
    gGameFlow.inGameStateActive = 0;
    gGameFlowFlags.liveMode = 0;
    gGameFlowFlags.liveModeHud = 0;
}

void InGameState::Draw(ERenderDevice* device)
{
    if (gGameFlow.modeDrawn && gGameFlow.modeManager)
        gGameFlow.modeManager->Draw(device);
}

u32 InGameState::GetTransitionStep() const
{
    const InGameMode* mode = gGameFlow.inGameMode;
    return mode ? u32(mode->sequenceStep) : 0;
}

bool InGameState::IsDirectToolActive(s32 player)
{
    return InteractorManager::Instance()->GetInteractor(player, kInteractorDirect) != nullptr;
}

void InGameState::RecordCharacterToolFlags()
{
    if (!gGameRegistry)
        return;
    GameRegistry::LiveWords& live = gGameRegistry->Live();
    for (s32 player = 0; player < 2; ++player) {
        if (player < PlayerCount())
            live.characterTool[player] =
                InteractorManager::Instance()->GetInteractor(player, kInteractorCursor) != nullptr ? 1 : 0;
    }
}

void InGameState::CloseScreensForQuit()
{
    InGameScreens& screens = Screens();
    screens.pauseMenu.reset();
    gGameFlow.DeleteHUD();
    screens.further.reset();
    screens.memCardSelect.reset();
    screens.pauseOptions.reset();
    gGameFlow.quitRequest = 1;
}

void InGameState::EnterPause(u32 music)
{
    if (pauseOpen)
        return;
    pauseOpen = 1;
    if (!gamePausePushed) {
        gamePausePushed = 1;
        if (gGameFlow.hud)
            gGameFlow.hud->PushGamePause(music);
    }
    for (s32 player = 0; player < 2; ++player)
        toolFlags[player] = IsDirectToolActive(player) ? 0 : 1;
}

void InGameState::Resume()
{
    AckMenuResult();
    InGameScreens& screens = Screens();
    screens.ingredients.reset();
    screens.pauseMenu.reset();
    pauseOpen = 0;
    if (gamePausePushed) {
        if (gGameFlow.hud)
            gGameFlow.hud->PopGamePause(1);
        gamePausePushed = 0;
    }
    for (s32 player = 0; player < PlayerCount(); ++player)
        if (!InteractorManager::Instance()->GetInteractor(player, kInteractorNone))
            InteractorManager::Instance()->RequestInteractor(player, toolFlags[player] ? kInteractorCursor : kInteractorDirect);
    screens.pda.reset();
    screens.further.reset();
    screens.memCardSelect.reset();
    gGameFlow.CreateHUD();
    SetAnalogNavigation(1);
    if (gH2DTarget && gH2DTarget->firePending) {
        gH2DTarget->firePending = 0;
        StartFireOnRandomObject();
    }
}

void InGameState::OpenHandheld(s32 result)
{
    AckMenuResult();
    ResetTools();
    InGameScreens& screens = Screens();
    if (screens.memCardSelect) {
        screens.memCardSelect.reset();
        return;
    }
    if (!screens.pda)
        screens.pda = PDATarget::Create();
    if (screens.pda)
        screens.pda->OpenApplication(result);
}

void InGameState::OpenPause()
{
    InGameScreens& screens = Screens();
    screens.pauseMenu.reset();
    const UIScreenManager* manager = UIScreenManager::Get();
    if (manager && manager->IsScreenOpen(kQuitScreenId))
        return;                                    // tried again next frame
    AckMenuResult();
    ResetTools();
    screens.memCardSelect.reset();
    screens.pdaOptions.reset();
    screens.cameraCapture.reset();
    screens.wantsAndFears.reset();
    screens.progress.reset();
    screens.pauseOptions.reset();
    screens.infoPanel.reset();
    // The menu is for the player whose press paused the game.
    screens.pauseMenu = MakePauseMenu(gH2DTarget ? gH2DTarget->GetPausePlayer() : 0);
    EnterPause(1);
    SetAnalogNavigation(0);
}

void InGameState::OpenCatalog(s32 result)
{
    ResetTools();
    AckMenuResult();
    InGameScreens& screens = Screens();
    screens.memCardSelect.reset();
    screens.pdaOptions.reset();
    screens.infoPanel.reset();
    screens.pauseMenu.reset();
    const s32 flag = result == kCatalogSecond ? 1 : 0;
    // The catalog runs paused but without the pause menu or its music: the menu of the catalog's player is
    // made and deleted again at once.
    screens.pauseMenu = MakePauseMenu(flag);
    EnterPause(0);
    screens.pauseMenu.reset();
    screens.infoPanel = std::make_unique<PCTTarget>(2, u32(flag));   // the single placement
    SetAnalogNavigation(0);
}

void InGameState::ReportSaveOrOpen(s32 result)
{
    InGameScreens& screens = Screens();
    if (result == kCameraCapture) {
        AckMenuResult();
        if (!screens.cameraCapture) {
            s32 player = 0;
            TakePauseData(&player);
            screens.cameraCapture = std::make_unique<E2ETarget>(player);
        } else {
            // The panel ends its save the same way whatever the card flow's result was.
            screens.cameraCapture->OnGameSaveDone();
            screens.memCardSelect.reset();
        }
        return;
    }
    screens.infoPanel.reset();
    AckMenuResult();
    s32 player = 0;
    TakePauseData(&player);
    if (!screens.pauseOptions) {
        screens.pauseOptions = MakePauseOptions(player);
    } else {
        const s32 saved = SaveOutcome();
        screens.pauseOptions->SaveDone(saved);
        screens.memCardSelect.reset();
        if (sGameSaveEnded)
            sGameSaveEnded(saved);
    }
}

void InGameState::LeaveLot(s32 result)
{
    const bool toCreateCharacter = result == kToCreateCharacter;
    s32& step = sLeaveStep[toCreateCharacter ? 0 : 1];
    if (toCreateCharacter)
        SetAnalogNavigation(0);
    switch (step) {
    case 0:
        gGameFlow.DeleteHUD();
        if (gWorldGlobals)
            gWorldGlobals->Pause();
        step = 1;
        [[fallthrough]];
    case 1:
        if (UIDialogScreen* dialog = UIDialogScreen::Get(); dialog && dialog->IsDialogBusy())
            return;
        RecordCharacterToolFlags();
        gUIUpdateSwitch = false;
        gUIRenderSwitch = false;
        LoadingScreen::Request(kLeaveLoadingScreen);
        step = 2;
        return;
    case 2:
        if (!LoadingScreen::IsShown())
            return;
        if (!savedHouse) {
            if (gWorldGlobals)
                gWorldGlobals->ApplyPendingFunds();
            if (gNeighborhood && gNghResFile)
                gNeighborhood->SaveHouse(*gNghResFile);
            savedHouse = true;
        }
        // Another card flow still pending refuses the request: asked again next frame.
        if (MemCardFlow::Request(kLeaveCardFlow) == 0)
            return;
        savedHouse = false;
        step = 3;
        return;
    case 3:
        switch (MemCardFlow::GetResult(kLeaveCardFlow)) {
        case 1:
            step = 4;
            return;
        case 2:
            // The house is in the neighbourhood already; only the card copy is lost.
            ELog("InGameState: the card save failed; leaving the lot without it\n");
            step = 4;
            return;
        case 3:
            // A quit to the menu cut the save short: the in-game mode carries the quit out.
            ELog("InGameState: the card save was cut short by a quit; the lot is left to the quit\n");
            step = 0;
            AckMenuResult();
            return;
        default:
            return;                                // still saving
        }
    case 4:
    default:
        if (gObjectModule)
            gObjectModule->KillAllObjects();
        if (gWorldManager)
            gWorldManager->ClearActiveHousehold();
        if (gGameFlow.modeManager && gGameFlow.modeManager->GetCurrent())
            gGameFlow.modeManager->SetMode(kFrontEndMode);
        // Live play ends here: this state's next update comes only when create-a-character pops back.
        gGameFlowFlags.liveMode = 0;
        gGameFlowFlags.liveModeHud = 0;
        step = 0;
        AckMenuResult();
        if (toCreateCharacter)
            PushState(kCreateCharacterState);
        else
            ChangeState(kLotLoadState, 0.0f);
        return;
    }
}

void InGameState::Update(f32 dt)
{
    if (gGameFlow.modeManager)
        gGameFlow.modeManager->Update(dt);
    // Set while live mode runs: the walls' per-frame cutaway update works only then.
    gGameFlowFlags.liveMode = LiveModeRuns() ? 1 : 0;
    // The HUD comes up once the world has run a tick: until then its trees have not set the world's forced
    // speed, which reads 0 (paused), and the HUD's speed control would pause the lot before it starts.
    gGameFlowFlags.liveModeHud = gGameFlowFlags.liveMode && gWorldGlobals && gWorldGlobals->GetTickCount() > 0 ? 1 : 0;
    if (gGameFlow.popInGameRequest) {
        gGameFlow.popInGameRequest = 0;
        PopState(2);
    }
    ClearPoppedValue();
    if (!HasMenuResult())
        return;

    InGameScreens& screens = Screens();
    const s32 result = GetMenuResult();
    switch (result) {
    case kResume:
        Resume();
        return;
    case kCloseHUD:
        RecordCharacterToolFlags();
        gGameFlow.DeleteHUD();
        AckMenuResult();
        return;
    case kToCreateCharacter:
    case kToOtherLot:
        LeaveLot(result);
        return;
    case kPause:
        OpenPause();
        return;
    case kHandheldOptions:
        AckMenuResult();
        if (!screens.pdaOptions)
            screens.pdaOptions = std::make_unique<OPTTarget>();
        return;
    case kQuit:
        AckMenuResult();
        CloseScreensForQuit();
        SetAnalogNavigation(0);
        return;
    case kMemCardSelect:
        AckMenuResult();
        if (!screens.memCardSelect)
            screens.memCardSelect = MakeCardSelector();
        return;
    case kIngredients:
        AckMenuResult();
        ResetTools();
        screens.ingredients.reset();
        screens.ingredients = std::make_unique<INGTarget>();
        SetAnalogNavigation(0);
        return;
    // Each sub-screen goes before the next is made: a screen of the same kind registers the same names, which
    // the one still there would keep.
    case kWantsAndFears: {
        AckMenuResult();
        screens.infoPanel.reset();
        const s32 player = TakePausePlayer();
        screens.wantsAndFears.reset();
        screens.wantsAndFears = std::make_unique<WXFTarget>(player);
        return;
    }
    case kProgress: {
        AckMenuResult();
        const s32 player = TakePausePlayer();
        screens.progress.reset();
        screens.progress = std::make_unique<PRGTarget>(player);
        return;
    }
    case kInfoPanel: {
        AckMenuResult();
        const s32 player = TakePausePlayer();
        screens.infoPanel.reset();
        screens.infoPanel = std::make_unique<CSPTarget>(0, player);
        return;
    }
    case kRelationships: {
        AckMenuResult();
        const s32 player = TakePausePlayer();
        screens.infoPanel.reset();
        screens.infoPanel = std::make_unique<R2LTarget>(player);
        return;
    }
    case kBuyMode:
    case kBuildMode: {
        // The catalogue (catalogue mode 0 buy, 1 build) for the pause menu's player; the previous panel goes
        // first, as the catalogue registers names it may share.
        AckMenuResult();
        const s32 player = TakePausePlayer();
        screens.infoPanel.reset();
        screens.infoPanel = std::make_unique<PCTTarget>(result == kBuyMode ? 0 : 1, u32(player));
        return;
    }
    case kCatalog:
    case kCatalogSecond:
        OpenCatalog(result);
        return;
    case kCameraCapture:
    case kPauseOptions:
        ReportSaveOrOpen(result);
        return;
    case kSave:
        AckMenuResult();
        UIRequestFlowChange("SlotSelect");
        screens.pauseMenu.reset();
        return;
    default:
        if (result >= kHandheldFirst && result <= kHandheldLast)
            OpenHandheld(result);
        return;                                    // anything else stays in the mailbox
    }
}
