// The pre-game state (see flow/pregamestate.h).
#include "flow/pregamestate.h"

#include "audio/e_audiodevice.h"
#include "flow/gameflow.h"
#include "flow/maingamestatemachine.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/neighborref.h"
#include "modes/gameflowshared.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"

namespace {

// Prepares a game in two phases that Update steps through one call at a time. Startup resets the
// fields, then UpdateLoading walks its numbered steps until it clears loadingPhase, and UpdateMenu
// runs from then on. The menu phase pushes create-a-character states and acts on the value they
// pop back, until enterLivePlay is set and EnterLivePlay takes over. Whose turn it is lives in
// secondPlayerInCak, secondPlayerFirst and the UIDB's PlayerNumber, so these have to change
// together with each push and pop.
constexpr s32 kSecondHousehold = 2;
constexpr s32 kNoHouse = -1;

bool TwoPlayerGame() { return gGameFlowFlags.twoPlayer != 0; }

s32 PlayerNumber() { return UIDB::GetInt("PlayerNumber"); }

void SetPlayerNumber(s32 player) { UIDB::SetInt("PlayerNumber", player); }

// Null when there is no neighbourhood, so callers test the result before they use it.
Family* Household(s32 number)
{
    Neighborhood* neighborhood = GetNeighborhood();
    return neighborhood ? neighborhood->GetFamilyByNumber(number) : nullptr;
}

// Household 1 gets the flag bits; with `noHouse` it also loses its house (create-a-character makes it anew).
void MarkFirstHousehold(u32 bits, bool noHouse)
{
    if (Family* family = Household(GameFlow::kFirstHousehold)) {
        family->SetFlags(bits);
        if (noHouse)
            family->SetLot(kNoHouse);
    }
}

f32 Elapsed(ETimerRecord& record) { return gTimer ? gTimer->Elapsed(&record) : 0.0f; }

} // namespace

void PreGameState::Startup()
{
    GameFlow::Get().gameKind = kGameKindStory;
    // 0 stands for player 1 here; OnPopped compares against it to decide who is sent next.
    SetPlayerNumber(0);
    step = 0;
    secondPlayerInCak = false;
    secondPlayerFirst = false;
    enterLivePlay = false;
    loadingPhase = true;
    // Stays true unless loading step 0 finds that household 1 already has its characters.
    charactersNeeded = true;
    mLoadTimer = ETimerRecord{};
    if (gTimer)
        gTimer->Reset(&mLoadTimer);
}

void PreGameState::Update(f32)
{
    if (loadingPhase)
        UpdateLoading();
    else
        UpdateMenu();
}

void PreGameState::UpdateLoading()
{
    GameFlow& flow = GameFlow::Get();
    // Each step ends the call, so even with no job to wait for, the phase takes three updates: 0,
    // 1, then the default case.
    switch (step) {
    case 0: {
        flow.newCharacters = 1;
        flow.SetStartLotNumber(kStartLot);
        GameRegistry::LiveWords& live = gTheGameRegistry.Live();
        live.characterTool[0] = live.characterTool[1] = 0;
        if (flow.loadChoice != 0) {
            RegistryPlayWords& words = gTheGameRegistry.GetPlayWords();
            words.familyWord[0] = GameFlow::kFirstHousehold;
            words.familyWord[1] = TwoPlayerGame() ? GameFlow::kFirstHousehold : 0;
            // Player 2's old reference is dropped before the neighbourhood load is posted.
            // SetUpSecondPlayer fills in the index and playerRefSet again when a guest joins.
            if (gGameFlow.secondPlayer) {
                gGameFlowFlags.playerRef[GameFlow::kSecondPlayer].Clear();
                gGameFlowFlags.playerRefSet[GameFlow::kSecondPlayer] = 0;
            }
            LoadJobs::PostLoadDefaultNeighborhood();
        } else if (gGameFlow.freePlay == 0) {
            Family* family = Household(GameFlow::kFirstHousehold);
            // MarkFirstHousehold set this bit when player 1 was sent to create-a-character.
            // Finding it here lets UpdateMenu skip player 1's turn.
            if (family && (family->GetFlags() & kFamilyCharactersMade) != 0) {
                charactersNeeded = false;
                flow.newCharacters = 0;
            }
        }
        step = 1;
        break;
    }
    case 1:
        // While the job runs, step stays at 1 and the next update polls again, so the frame is not
        // blocked.
        if (LoadJobs::PollLoadJob())
            step = 2;
        break;
    default:
        // Free play leaves for the player-name screen; the lines below still run, so loadingPhase
        // is cleared in both cases.
        if (gGameFlow.freePlay != 0)
            ChangeState(MainGameStateMachine::kPlayerName, 0.0f);
        loadingPhase = false;
        GameDebugPrintf("\n---PreGameState: neighbourhood ready after %f s\n", Elapsed(mLoadTimer));
        break;
    }
}

bool PreGameState::SetUpSecondPlayer()
{
    RegistryPlayWords& words = gTheGameRegistry.GetPlayWords();
    if (words.familyWord[0] == 0)
        return false;
    Neighborhood* neighborhood = GetNeighborhood();
    NeighborRef& reference = gGameFlowFlags.playerRef[GameFlow::kSecondPlayer];
    bool joined = false;
    // A reference that already resolves is kept and nobody is borrowed, so a repeated call after a
    // successful join returns false.
    if (!NeighborRef::Resolve(reference) && neighborhood) {
        Family* second = Household(kSecondHousehold);
        const u32* personId = second ? second->GetMemberAt(0) : nullptr;
        Neighbor* guest = personId ? neighborhood->FindNeighborByPersonId(*personId) : nullptr;
        // BorrowIntoFamilyOne reports success with 0; any other result leaves the reference unset
        // and joined false.
        if (guest && neighborhood->BorrowIntoFamilyOne(guest) == 0) {
            joined = true;
            // The guest is household 1's last member now.
            if (Family* first = Household(GameFlow::kFirstHousehold)) {
                // The index counts from 0: if household 1 has four members after the join, the
                // guest's index is 3.
                reference.index = u32(first->GetMemberCount() - 1);
                gGameFlowFlags.playerRefSet[GameFlow::kSecondPlayer] = 1;
            }
        }
    }
    // Resolved again rather than reused, because the join above may have just changed the
    // reference. The person id is narrowed to 16 bits for the neighbourhood value.
    if (Neighbor* neighbor = NeighborRef::Resolve(reference); neighbor && neighborhood)
        neighborhood->SetValue(kValuePlayer2, s16(neighbor->GetPersonId()));
    words.familyWord[1] = GameFlow::kFirstHousehold;
    return joined;
}

void PreGameState::UpdateMenu()
{
    // The flag is not cleared here, so EnterLivePlay is tried again each update until its loading
    // screen is active.
    if (enterLivePlay) {
        EnterLivePlay();
        return;
    }
    // Player 1's characters exist, so only a guest who has just joined needs create-a-character.
    // Setting secondPlayerFirst keeps later updates out of this branch, which lets them reach the
    // popped value below.
    if (!charactersNeeded && !secondPlayerFirst) {
        if (TwoPlayerGame() && SetUpSecondPlayer()) {
            SetPlayerNumber(GameFlow::kSecondPlayer);
            SendSecondPlayer(true);
            secondPlayerFirst = true;
        } else {
            enterLivePlay = true;
        }
        return;
    }
    // 0 doubles as "nothing popped", and OnPopped takes it as the cue to send the next player.
    // Other values are cleared first so that each is acted on once.
    const s32 popped = GetPoppedValue();
    if (popped != 0)
        ClearPoppedValue();
    OnPopped(popped);
}

void PreGameState::EnterLivePlay()
{
    // The first calls only request the screen and return; the player setup and the state change
    // below wait until one is active.
    if (!LoadingScreen::IsActive()) {
        LoadingScreen::Request(kLoadingScreenLive);
        return;
    }
    gTheGameRegistry.SetCurrentLot(-1);
    SwitchUIOff();
    GameFlow& flow = GameFlow::Get();
    GameFlow::ClampCameraOffsets();
    flow.SetUpPlayers();
    flow.EnterInGameMode();
    ChangeState(MainGameStateMachine::kInGame, 0.0f);
}

void PreGameState::SendSecondPlayer(bool queueMusic)
{
    SwitchUIOff();
    LoadingScreen::Request(kLoadingScreenCak);
    // The house is kept (false), unlike for player 1, because the guest joins a household that
    // already exists.
    MarkFirstHousehold(kFamilyBorrowedGuest, false);
    if (queueMusic)
        GameFlow::SetPendingMusicModes(kPendingMusicMode);
    GameFlow::SetMusicMode(kLoadMusicMode);
    PushState(MainGameStateMachine::kPreGameCreateCharacterPad);
    // OnPopped reads this to tell player 2's result from player 1's, as both come back through the
    // same value.
    secondPlayerInCak = true;
}

void PreGameState::SendFirstPlayer()
{
    GameFlow::SetPendingMusicModes(kPendingMusicMode);
    GameFlow::SetMusicMode(kLoadMusicMode);
    PushState(MainGameStateMachine::kPreGameCreateCharacter);
}

void PreGameState::OnPopped(s32 value)
{
    // Two-player example: 0 sends player 1, who saves and pops 2, which makes player 2 current.
    // The next 0 borrows the guest and sends player 2, whose own 2 finds secondPlayerInCak set and
    // starts live play.
    switch (value) {
    case 0:
        if (!TwoPlayerGame()) {
            SwitchUIOff();
            LoadingScreen::Request(kLoadingScreenCak);
            MarkFirstHousehold(kFamilyCharactersMade, true);
            if (gAudioDevice)
                gAudioDevice->StopStream();
            SendFirstPlayer();
        } else if (PlayerNumber() == GameFlow::kSecondPlayer) {
            if (SetUpSecondPlayer())
                SendSecondPlayer(false);
        } else if (PlayerNumber() == 0) {
            SwitchUIOff();
            MarkFirstHousehold(kFamilyCharactersMade, true);
            SendFirstPlayer();
        }
        break;
    case 1:
        if (secondPlayerInCak) {
            // The guest goes back to its household before the turn returns to player 1, so that
            // household 1 does not keep a person nobody plays.
            if (Neighborhood* neighborhood = GetNeighborhood())
                neighborhood->ReturnBorrowedMember();
            secondPlayerInCak = false;
            SetPlayerNumber(0);
            if (!secondPlayerFirst)
                break;                               // the next update sends player 1 again
        }
        // Reached when player 1 left, or when player 2 was sent first and there is no player 1
        // turn to go back to.
        PopState(1);
        break;
    default:
        if (TwoPlayerGame() && !secondPlayerInCak)
            SetPlayerNumber(GameFlow::kSecondPlayer);
        else
            enterLivePlay = true;
        break;
    }
}
