// The create-a-character states (see flow/casstates.h).
#include "flow/casstates.h"

#include "flow/gameflow.h"
#include "input/e_controllermanager.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "material/e_rshader.h"
#include "modes/consolidateheaps.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_archivecopier.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborref.h"
#include "modes/gameflowshared.h"
#include "ui/framework/host/jotviewer.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/cak/caktarget.h"

namespace {

// Runs create-a-character as a pushed state. The base Update takes one stage a frame, in a fixed
// order: a value popped from above, the load steps, a quit waiting for its loading screen, and
// last a new quit together with the pending menu result. These stages raise exit1 or exit2. Each
// entry's Update calls the base first and checks the flags afterwards, so a flag can pop the state
// in the frame that raised it. The screen is reached through LoadJobs and the card dialog sits in
// gGameFlow, so deleting them is a step apart from popping.
constexpr u8 kCakTextureSet = 1;     // shaders with several texture sets use their second one meanwhile
constexpr u8 kPlainTextureSet = 0;
constexpr u32 kNormalEntry = 0;    // the screen's development entry flag

// A reference to the owning pointer itself, so reset() and assignment here change the dialog held
// in gGameFlow.
std::unique_ptr<CardSelectorScreen>& SelectDialog() { return gGameFlow.screens.memCardSelect; }

// Fills create-a-character record 0 from the player's person, when the player's reference resolves.
void SetUpPlayerPerson(s32 player)
{
    // An unresolved reference leaves record 0 and "CAK_neighborID" as they were.
    Neighbor* neighbor = NeighborRef::Resolve(gGameFlowFlags.playerRef[player]);
    if (!neighbor)
        return;
    neighbor->GetMotives().Reset();
    const s32 personId = s32(neighbor->GetPersonId());
    UIDB::SetInt("CAK_neighborID", personId);
    GameFlow::Get().SetCakPerson(personId, 0);
}

} // namespace

// ---- The base ------------------------------------------------------------------------------------------

void CreateAKinBaseState::Startup()
{
    gArchiveCopier.SetPriority();
    ConsolidateAllHeaps();
}

void CreateAKinBaseState::Shutdown()
{
    // Undoes the selector that load step 0 set, however far the loading got.
    ERShader::SetSwitchSelector(kPlainTextureSet);
    if (CakData* data = GameFlow::Get().GetCakData()) {
        // Taken by reference so that the slot itself is cleared; a second Shutdown then finds
        // nothing to release twice.
        for (EResource*& resource : data->resources) {
            if (resource) {
                resource->Release();
                resource = nullptr;
            }
        }
    }
}

// Clears the popped value as well as the flags, since a 2 left from earlier would raise exit2 in
// the first Update. With loading at 1 and step at 0, that Update begins the load.
void CreateAKinBaseState::Reset()
{
    exit2 = 0;
    exit1 = 0;
    ClearPoppedValue();
    step = 0;
    leaving = 0;
    loading = 1;
}

void CreateAKinBaseState::Update(f32)
{
    // Looked at before anything else, even during loading. Values other than 2 are dropped.
    if (const s32 popped = GetPoppedValue(); popped != 0) {
        ClearPoppedValue();
        if (popped == 2)
            exit2 = 1;
        return;
    }
    if (loading != 0) {
        // A step that returns true is followed by the next one in this frame. A quit or a menu
        // result is not looked at until loading has dropped to 0.
        while (RunLoadStep())
            ++step;
        return;
    }
    // While this is set ExitPending() answers false, so the exit1 raised with the quit is held
    // back. Clearing it here lets the entry's check after this Update act on the flag.
    if (leaving != 0) {
        if (!LoadingScreen::IsShown())
            return;
        leaving = 0;
        if (gGameFlow.quitRequest != 0) {
            gGameFlow.memCardDialogResult = 0;
            gGameFlow.returnedToMenu = 1;
            gGameFlow.quitRequest = 0;
        }
        return;
    }
    if (gGameFlow.quitRequest != 0) {
        leaving = 1;
        EPlayerPorts::Release(GameFlow::kSecondPlayer);
        if (JotViewer* root = gTheGameRegistry.GetUIRoot())
            root->filtersEnabled = 0;
        gTheGameRegistry.Live().fadeOff = 0;
        // Raised at once but not yet effective, because leaving is 1. Should exit2 be set too,
        // ExitValue() prefers it and the pop value is 2.
        exit1 = 1;
    }
    if (HasMenuResult())
        HandleMenuResult();
}

void CreateAKinBaseState::Draw(ERenderDevice* device)
{
    // The preview and the light rig, under the UI layer the game's draw step adds after the states. The
    // screen is drawn only once its construction job has reported done.
    if (loading != 0 && step <= 3)
        return;
    if (CAKTarget* screen = LoadJobs::GetCakScreen())
        screen->Render(device);
}

// True makes Update add 1 to step and go on at once. False ends the frame: the case has either set
// step itself or left it alone to poll again. For example, when the data set is found in step 1,
// step 2 runs in the same frame.
bool CreateAKinBaseState::RunLoadStep()
{
    switch (step) {
    case 0:
        ERShader::SetSwitchSelector(kCakTextureSet);
        gDatasetSet.GetAsync(EResourceNameToId(kDataSet), nullptr, 0);
        step = 1;
        return false;
    case 1:
        // The request of step 0 is not waited on there; its arrival is noticed by looking the set
        // up each frame.
        if (!gDatasetSet.FindByName(kDataSet))
            return false;
        gDatasetSet.UnloadByName(kDataSet, true);
        return true;
    case 2:
        if (!LoadJobs::PollLoadJob())
            return false;
        // A screen that already exists is kept, so no second one is posted; step 3 sends either to
        // its start screen.
        if (!LoadJobs::GetCakScreen())
            LoadJobs::PostCreateCakScreen(kNormalEntry);
        step = 3;
        return false;
    case 3:
        if (!LoadJobs::PollLoadJob())
            return false;
        // The screen is touched only now that the job has reported done.
        if (CAKTarget* screen = LoadJobs::GetCakScreen())
            screen->GoToStartScreen();
        return true;
    case 4:
        // House numbers run from 1 to 16 here; there is no house 0 to clear.
        if (gNghResFile)
            for (s32 house = 1; house <= kHouses; ++house)
                gNghResFile->ClearHouseContents(u32(house));
        step = 5;
        return false;
    default:
        // With kLastLoadStep at 8, steps 5, 6 and 7 each use up one frame, and the frame that
        // finds step 8 ends the loading.
        if (step < kLastLoadStep) {
            ++step;                                  // idle frames
            return false;
        }
        loading = 0;
        SwitchUIOn();
        LoadingScreen::Hide();
        return false;
    }
}

// Meant to be called every frame until it answers true: the shutdown is begun, then continued a
// little on each call. A missing screen counts as closed, so callers need no test of their own.
bool CreateAKinBaseState::CloseScreen()
{
    CAKTarget* screen = LoadJobs::GetCakScreen();
    if (!screen)
        return true;
    screen->BeginShutdown();   // runs once
    return screen->ContinueShutdown();
}

void CreateAKinBaseState::DeleteScreens()
{
    LoadJobs::DeleteCakScreen();
    SelectDialog().reset();
}

// Results that close the screen are acknowledged only after CloseScreen() answers true. Until then
// the same result is still pending and leads back to the same case next frame; acknowledging it
// earlier would stop the closing halfway.
void CreateAKinBaseState::HandleMenuResult()
{
    switch (GetMenuResult()) {
    case kResultMemCard:
        switch (UIDB::GetInt("MEM_result")) {
        // Outcome 0 drops the card dialog alone and leaves the create-a-character screen up, with
        // no exit flag raised.
        case 0:
            AckMenuResult();
            SelectDialog().reset();
            break;
        case 1:
            if (!CloseScreen())
                break;
            AckMenuResult();
            DeleteScreens();
            if (SettingsBlock* settings = gTheGameRegistry.GetSettingsBlock())
                settings->SetFlag3(0);
            exit2 = 1;
            break;
        default:
            break;                                   // left pending
        }
        break;
    case kResultKeyboard:
        AckMenuResult();
        break;
    case kResultOpenScreen:
        AckMenuResult();
        // Created directly rather than through a posted job, so the new screen can be used on the
        // spot. A screen already up is not sent back to its start.
        if (!LoadJobs::GetCakScreen())
            LoadJobs::CreateCakScreen(kNormalEntry)->GoToStartScreen();
        break;
    case kResultBackOutP1:
    case kResultBackOutP2:
        BackOut();
        break;
    case kResultFreeplay:
        if (!CloseScreen())
            break;
        AckMenuResult();
        DeleteScreens();
        exit1 = 1;
        break;
    case kResultSlotSelect:
        AckMenuResult();
        // A dialog that is already open is kept, though the result is acknowledged either way.
        if (!SelectDialog()) {
            UIDB::SetInt("MEM_source", kMemSourceCak);
            SelectDialog() = MakeCardSelector();
        }
        break;
    default:
        break;                                       // the owner's
    }
}

// Does nothing lasting until the screen has closed, so it relies on being called again, which the
// unacknowledged menu result brings about. The music modes are changed only once, in the frame
// that raises exit1.
void CreateAKinBaseState::BackOut()
{
    if (!CloseScreen())
        return;
    AckMenuResult();
    DeleteScreens();
    DropBackOutMovie();
    exit1 = 1;
    GameFlow::SetPendingMusicModes(kPendingMusicMode);
    GameFlow::SetMusicMode(kBackOutMusicMode);
}

void CreateAKinBaseState::DropBackOutMovie()
{
    // A movie that was not resident had its load queued: that load is taken back (or its reference given
    // back) by id, since Unload finds nothing yet.
    if (gFlashSet.GetAsync(kBackOutMovie, nullptr, 0))
        gFlashSet.Unload(kBackOutMovie, true);
    else
        gFlashSet.ReleaseById(kBackOutMovie);
}

void CreateAKinBaseState::PopOnExit()
{
    if (ExitPending())
        PopState(ExitValue());
}

// Spreads the exit over several frames: the first asks for the loading screen, later ones wait
// until it is fully shown, and the last pops. The exit flag stays set meanwhile, which is what
// leads back here each frame.
void CreateAKinBaseState::PopBehindLoadingScreen(s32 kind, bool enterLivePlay)
{
    if (!ExitPending())
        return;
    // An active screen is not requested again, so the request is made once and not on every
    // waiting frame.
    if (!LoadingScreen::IsActive()) {
        LoadingScreen::Request(kind);
        return;
    }
    if (!LoadingScreen::IsShown())
        return;
    // Done behind the full loading screen and before the pop, so the state below resumes with the
    // in-game mode current and the UI neither drawn nor updated.
    if (enterLivePlay) {
        GameFlow::Get().EnterInGameMode();
        gTheGameRegistry.Live().introAllowed = 0;
        gUIRenderSwitch = false;
        gUIUpdateSwitch = false;
    }
    PopState(ExitValue());
}

// ---- The entries ---------------------------------------------------------------------------------------

void PreGameCreateCharacterState::Reset()
{
    // The base comes first to clear the flags and restart the loading; the person is then in
    // record 0 before the first load step runs.
    CreateAKinBaseState::Reset();
    SetUpPlayerPerson(0);
}

void PreGameCreateCharacterState::Update(f32 dt)
{
    CreateAKinBaseState::Update(dt);
    PopOnExit();
}

void PreGameCreateCharacterPadState::Startup()
{
    // Shutdown sets this back to -1, so the choice lasts no longer than the state.
    if (JotViewer* root = gTheGameRegistry.GetUIRoot())
        root->defaultPlayer = EPlayerPorts::IsAssigned(GameFlow::kSecondPlayer) ? -1 : GameFlow::kSecondPlayer;
    if (sRequireController)
        sRequireController(GameFlow::kSecondPlayer, true);
}

void PreGameCreateCharacterPadState::Shutdown()
{
    if (JotViewer* root = gTheGameRegistry.GetUIRoot())
        root->defaultPlayer = -1;
    CreateAKinBaseState::Shutdown();
}

void PreGameCreateCharacterPadState::Reset()
{
    CreateAKinBaseState::Reset();
    SetUpPlayerPerson(GameFlow::kSecondPlayer);
}

void PreGameCreateCharacterPadState::Update(f32 dt)
{
    CreateAKinBaseState::Update(dt);
    PopOnExit();
}

void PlayerNameCreateCharacterState::Reset()
{
    CreateAKinBaseState::Reset();
    GameFlow::Get().SetCakFamily(gTheGameRegistry.GetPlayWords().familyWord[0]);
}

void PlayerNameCreateCharacterState::Update(f32 dt)
{
    CreateAKinBaseState::Update(dt);
    PopBehindLoadingScreen(kLoadingScreenKind, false);
}

void InGameCreateCharacterState::Reset()
{
    CreateAKinBaseState::Reset();
    GameFlow::Get().SetCakPerson(UIDB::GetInt("CAK_neighborID"), 0);
}

void InGameCreateCharacterState::Update(f32 dt)
{
    CreateAKinBaseState::Update(dt);
    PopBehindLoadingScreen(kLoadingScreenKind, true);
}
