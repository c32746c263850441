// The developer's entry into live play (see flow/createcharacterdevstate.h).
#include "flow/createcharacterdevstate.h"

#include "audio/e_audiodevice.h"
#include "flow/gameflow.h"
#include "flow/maingamestatemachine.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "pda/pdastaterecord.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/neighborref.h"
#include "modes/gameflowshared.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"

// Drives the jump from the main menu into live play as a chain of steps numbered 0 to 10. Update
// is a switch on step in which each case breaks, so no two steps share a frame and a step that
// waits simply leaves step unchanged. ChoosePlayerHouse sets the current lot for the house load
// job, so it has to run after the neighbourhood load and before the job is posted. Reset must come
// before a second run, because the value left after the last step matches no case.
CreateCharacterDevState::NeighborhoodFailedHook CreateCharacterDevState::sNeighborhoodFailed = nullptr;

void CreateCharacterDevState::Reset()
{
    step = 0;
    countdown = 0;
    if (SettingsBlock* settings = SettingsBlock::GetCurrent())
        settings->SetDefaults();
}

// Counts up from 0, so with kCountdownFrames at 2 three calls in a row give false, false, true,
// and the caller acts on the third frame. Going back to 0 on success lets the next step share the
// counter, as step 8 does right after step 7.
bool CreateCharacterDevState::CountedDown()
{
    if (countdown < kCountdownFrames) {
        ++countdown;
        return false;
    }
    countdown = 0;
    return true;
}

// The first member of household 1 (the neighbourhood's first household) is the person create-a-character
// would show; player 1 plays the household living on the start-up lot (it becomes the game's current family),
// and that lot becomes the one the house load job loads and the house whose preload data sets the live-mode
// start asks for.
void CreateCharacterDevState::ChoosePlayerHouse()
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood)
        return;
    if (Family* first = neighborhood->GetFamilyByNumber(GameFlow::kFirstHousehold)) {
        if (const u32* personId = first->GetMemberAt(0))
            UIDB::SetInt("CAK_neighborID", s32(*personId));
    }
    const s32 lot = GameFlow::Get().GetStartLotNumber();
    Family* resident = neighborhood->GetFamilyForLot(lot);
    // Number 0 stands for no resident. An empty lot still becomes the current one, and both family
    // words are overwritten so that neither keeps an earlier household.
    gTheGameRegistry.GetPlayWords().familyWord[0] = resident ? resident->GetNumber() : 0;
    gGameFlowFlags.currentFamily = resident ? resident->GetNumber() : 0;
    gTheGameRegistry.SetCurrentLot(lot);
    gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber] = u32(lot);
}

void CreateCharacterDevState::Update(f32)
{
    GameFlow& flow = GameFlow::Get();
    switch (step) {
    case 0:
        LoadingScreen::Request(kLoadingScreenKind);
        if (gAudioDevice)
            gAudioDevice->StopStream();
        UIDB::SetInt("PlayerNumber", 0);
        flow.SetTwoPlayerGame(false);
        if (gGameFlow.secondPlayer) {
            gGameFlowFlags.playerRef[GameFlow::kSecondPlayer].Clear();
            gGameFlowFlags.playerRefSet[GameFlow::kSecondPlayer] = 0;
        }
        step = 1;
        break;
    case 1: {
        const NeighborhoodLoadTimes loaded = flow.LoadDefaultNeighborhood();
        if (!loaded.ok) {
            ELog("developer entry: the default neighbourhood did not load\n");
            if (sNeighborhoodFailed)
                sNeighborhoodFailed(flow.GetStartLotNumber(), flow.GetDefaultNeighborhoodFile(), loaded.problem);
        }
        // Also reached after a failed load; ChoosePlayerHouse copes with a missing neighbourhood
        // by returning early.
        step = 2;
        break;
    }
    case 2:
        if (!CountedDown())
            break;
        gDatasetSet.GetAsync(EResourceNameToId(kDataSet), nullptr, 0);
        step = 3;
        break;
    case 3:
        // The request is asynchronous, so the set is looked up by name each frame and unloaded as
        // soon as it appears.
        if (!gDatasetSet.FindByName(kDataSet))
            break;
        gDatasetSet.UnloadByName(kDataSet, true);
        step = 4;
        break;
    case 4:
        ChoosePlayerHouse();
        LoadJobs::PostLoadHouse();
        step = 5;
        break;
    case 5:
        if (!LoadJobs::PollLoadJob())
            break;
        if (flow.overlay)
            flow.overlay->StartPreparation();
        step = 6;
        break;
    case 6:
        if (flow.overlay && !flow.overlay->IsPrepared())
            break;
        // This deletes the overlay, so its preparation must be over; with no overlay it does
        // nothing.
        flow.overlay.reset();
        step = 7;
        break;
    case 7:
        if (CountedDown())
            step = 8;
        break;
    case 8:
        // The camera-capture screens keep their own defaults until they are opened; both players' handheld
        // state starts from its defaults.
        if (CountedDown()) {
            PDAStateRecord::Sync(0, nullptr, PDAStateRecord::kLoad, 1);
            PDAStateRecord::Sync(1, nullptr, PDAStateRecord::kLoad, 1);
            step = 9;
        }
        break;
    case 9:
        flow.SetUpPlayers();
        flow.EnterInGameMode();
        step = kLastStep;
        break;
    case kLastStep:
        ChangeState(MainGameStateMachine::kInGame, 0.0f);
        // Step 11 has no case, so a further Update cannot request the change twice.
        step = kLastStep + 1;
        break;
    default:
        break;
    }
}
