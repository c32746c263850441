// The arrival camera: a scripted camera move when the player arrives on a lot (a story lot's intro, or the
// return from create-a-character), after which the camera goes back to the player.
//
// Steps: 1 waits for a person to hand the camera to, 2 starts the animation, 3 waits for the director to
// take it, 4 holds for at most ten seconds of frames (a long frame counts 1/15 s) and hands the camera
// over, 5 waits for the director to finish, 6 ends. In free play no animation plays (1 goes to 6). When the
// sequence may not run (no intro pending for the house, intros not allowed, or the second player returning
// from create-a-character) everything goes straight back to the player.
#include "modes/ingamemode.h"

#include <algorithm>
#include <cstdio>

#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "data/e_quickdata.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "loading/loadingscreen.h"
#include "lot/lotlevel.h"
#include "modes/ingameshared.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personkin.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "camera/cameradirector.h"
#include "modes/gameflowshared.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/gameflowflags.h"
#include "base/e_endian.h"
#include "text/e_log.h"

namespace {

constexpr s32 kFirstHousehold = 1;   // a story game's household
constexpr u32 kShotBit = CameraDirector::kLockBit;   // the flight is the game flow's: scripts are refused

// A director is free in state 0 (no shot) and 8 (moving by an animation it was given).
bool IsBusy(const CameraDirector* director) { return director && director->IsBusy(); }

// The flag table of the household arriving: player 1's (the registry's first family word), which a story game
// makes household 1 and the developer's entry the household living on the lot it chose; household 1 while no
// family is chosen.
UnlockRegistry* HouseholdFlags()
{
    if (!gNeighborhood)
        return nullptr;
    s32 number = kFirstHousehold;
    if (Registry() && Registry()->GetPlayWords().familyWord[0] > 0)
        number = Registry()->GetPlayWords().familyWord[0];
    Family* household = gNeighborhood->GetFamilyByNumber(number);
    return household ? household->GetTable() : nullptr;
}

void ClearArrivalRequests()
{
    if (!Registry())
        return;
    Registry()->Live().skipArrival = 0;
    Registry()->Live().returningFromCak = 0;
}

// The lot the intro is chosen by: the loaded lot level's, else the registry's current lot.
s32 CurrentLotIndex()
{
    if (!Registry())
        return -1;
    if (LotLevel* level = Registry()->GetLotLevel())
        return level->GetHouseNumber();
    return Registry()->GetCurrentLot();
}

bool ObjectModuleHasReadyPerson() { return gObjectModule && gObjectModule->AnyPersonAvailable(); }

// What a shot plays from: the "AnimRef" quick data, the camera skeleton and the shot's animation. The lot's
// preload data sets bring them with the lot, but giving the data sets back leaves them only cached (a lookup
// no longer finds them), so the sequence takes a reference on each as it needs it, which finds a cached one
// again without a load, and gives them back when it ends.
enum HeldShotPart { kHeldQuickData, kHeldSkeleton, kHeldAnimation, kHeldParts };
EResource* sHeld[kHeldParts] = {};

EResource* Hold(HeldShotPart part, EResourceSet& set, u32 id)
{
    if (!sHeld[part] && set.IsInitialised())
        sHeld[part] = set.GetAndWait(id);
    return sHeld[part];
}

void ReleaseHeldShot()
{
    for (EResource*& held : sHeld)
        if (held) {
            held->Release();
            held = nullptr;
        }
}

const u8* FindAnimRefRecord(const char* name)
{
    auto* data = static_cast<ERQuickData*>(Hold(kHeldQuickData, gQuickDataSet, InGameMode::kAnimRefQuickData));
    if (!data)
        return nullptr;
    const u8* element = data->FindElement(InGameMode::kAnimRefElement);
    return element ? static_cast<const u8*>(data->FindRecordInElement(element, name)) : nullptr;
}

// Whether the player whose view is selected has a person whose character has been placed on the lot (its
// placement row is not the identity's (0, 0, 0, 1)). The registry's active control and current camera are
// made by the lot's draw, which stays off while the sequence waits here (the mode's exited word), so on a
// lot's first arrival they are not there yet: the view the draw will make current is then the registry's
// current view index, player 1's until a draw says otherwise.
bool SelectedPersonPlaced()
{
    GameRegistry* registry = Registry();
    if (!registry)
        return false;
    s32 player = registry->Live().currentView;
    if (registry->GetActivePlayerControl()) {
        if (const auto* camera = static_cast<const LotCamera*>(registry->GetCurrentCamera()))
            player = s32(camera->GetPlayer());
    } else if (!Director(player) || !LotCamera::ForPlayer(player)) {
        return false;
    }
    WorldObjectImpl* person = registry->GetPlayerSelection(player);
    // A person's character is its own instance; other objects show through their presentation's.
    const IKinInstance* instance = nullptr;
    if (person)
        instance = person->GetCharacterInstance() ? person->GetCharacterInstance() : person->GetPresentationInstance();
    if (!instance)
        return false;
    EMatrix4 placement;
    instance->GetMatrix(placement);
    return !(placement.At(3, 0) == 0.0f && placement.At(3, 1) == 0.0f && placement.At(3, 2) == 0.0f &&
             placement.At(3, 3) == 1.0f);
}

// The skeleton the director binds and the animation a record names (its first word, big-endian).
void HoldShotOf(const u8* record)
{
    Hold(kHeldSkeleton, gCharacterSet, LotCamera::kCameraSkeleton);
    Hold(kHeldAnimation, gAnimationSet, EBE::Read32(record));
}

// Logs the sequence's step as it changes, with the frame and player 1's director state: a run's log shows
// where the shot started, was held and handed over.
class StepLog {
public:
    StepLog(const s32& step) : mStep(step), mBefore(step) {}
    ~StepLog()
    {
        if (mStep == mBefore)
            return;
        const CameraDirector* director = Director(0);
        ELog("Arrival: camera step %d at frame %u, director state %d\n", int(mStep), unsigned(ESystem::sFrameCount),
             director ? int(director->state) : -1);
    }
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

private:
    const s32& mStep;
    s32        mBefore;
};

} // namespace

bool (*InGameMode::sReadyPersonTest)() = ObjectModuleHasReadyPerson;
bool (*InGameMode::sSelectionPlacedTest)() = SelectedPersonPlaced;
const u8* (*InGameMode::sFindAnimation)(const char* name) = FindAnimRefRecord;
void (*InGameMode::sHoldShot)(const u8* record) = HoldShotOf;
void (*InGameMode::sReleaseShot)() = ReleaseHeldShot;

const char* InGameMode::IntroAnimationName(s32 lot)
{
    static char names[kIntroLots][32];
    if (lot < 0 || lot >= kIntroLots)
        return nullptr;
    std::snprintf(names[lot], sizeof(names[lot]), "cam_intro_lot%02d_story_part01", int(lot + 1));
    return names[lot];
}

void InGameMode::StartArrivalCamera(CameraDirector* director)
{
    const StepLog log(sequenceStep);
    sequenceStep = 1;
    if (!director)
        return;
    director->state = 1;
    director->lock |= kShotBit;
    exited = 1;                        // the lot is not drawn until the camera is ready
    director->exclusive = 1;
}

bool InGameMode::PlayArrivalAnimation(CameraDirector* director, LotCamera* camera)
{
    if (camera)
        camera->ResetZoomTuning();
    if (!director)
        return false;
    if (Registry() && Registry()->Live().skipArrival)
        return false;
    if (gRenderer) {
        gRenderer->SetEnvironment(2.0f, 0.25f, 2.0f, 1.0f / 3.0f);
        gRenderer->SetLightParams(0.0f, 0.0f, 0.0f, 0.0f);
    }
    director->lock &= ~kShotBit;
    if (camera)
        director->SetCamera(camera, 1);
    const bool returning = Registry() && Registry()->Live().returningFromCak;
    const char* name = kCakExitAnimation;
    if (!returning) {
        lastWord = CurrentLotIndex();
        name = IntroAnimationName(lastWord);
    }
    const u8* record = name && sFindAnimation ? sFindAnimation(name) : nullptr;
    if (!record)
        return false;
    if (sHoldShot)
        sHoldShot(record);
    if (!director->PlayCameraAnimationFor(record, 0, false))
        return false;
    if (camera)
        camera->SetAnimState(-1);
    director->Update();
    director->lock |= kShotBit;
    if (camera && TwoPlayers())
        camera->fullScreen = true;
    return true;
}

bool InGameMode::FinishArrivalAnimation(CameraDirector* director, LotCamera* camera)
{
    if (!sReadyPersonTest || !sReadyPersonTest())
        return false;
    if (director) {
        director->lock &= ~kShotBit;
        director->Stop();
    }
    if (camera) {
        camera->SetAnimState(-1);
        if (TwoPlayers())
            camera->fullScreen = false;
    }
    return true;
}

void InGameMode::EndArrival()
{
    if (sReleaseShot)
        sReleaseShot();
    sequenceStep = 0;
    sequenceTimer = 0.0f;
    ClearArrivalRequests();
    for (s32 player = 0; player < 2; ++player) {
        if (CameraDirector* director = Director(player)) {
            director->Reset();
            director->SetLetterbox(false);
        }
        if (LotCamera* camera = LotCamera::ForPlayer(player))
            camera->ResetZoomTuning();
    }
    exited = 0;
    SwitchUIOn();
    LoadingScreen::Hide();
}

void InGameMode::UpdateArrivalCamera()
{
    const StepLog log(sequenceStep);
    UnlockRegistry* flags = HouseholdFlags();
    s32 check = 0;
    if (sequenceStep == 1 && flags)
        check = flags->IsNew(InGameMode::kIntroPendingKind, HouseNumber()) ? 0 : 1;
    const bool returning = Registry() && Registry()->Live().returningFromCak;
    const bool allowed = Registry() && Registry()->Live().introAllowed;
    if (!((!TwoPlayers() || !returning) && (allowed || returning) && check == 0)) {
        EndArrival();
        return;
    }

    CameraDirector* first = Director(0);
    CameraDirector* second = TwoPlayers() ? Director(1) : nullptr;
    switch (sequenceStep) {
    case 1:
        if (!sReadyPersonTest || !sReadyPersonTest() || !sSelectionPlacedTest || !sSelectionPlacedTest())
            return;
        sequenceStep = gGameFlow.freePlay ? 6 : 2;
        if (flags)
            flags->SetNew(InGameMode::kIntroPendingKind, HouseNumber(), 0);   // the intro plays once
        SwitchUIOn();
        LoadingScreen::Hide();
        return;
    case 2:
        if (!PlayArrivalAnimation(first, LotCamera::ForPlayer(0))) {
            if (sReleaseShot)
                sReleaseShot();
            sequenceStep = 0;
            ClearArrivalRequests();
            if (first)
                first->Reset();
            if (second)
                second->Reset();
        } else {
            if (second)
                second->SetCamera(LotCamera::ForPlayer(1), 0);
            sequenceStep = 3;
        }
        exited = 0;
        return;
    case 3:
        if (IsBusy(first) && first->state != 1)
            return;
        sequenceStep = 4;
        if (first) {
            first->HoldFor(0.0f);
            first->lock &= ~kShotBit;
        }
        sequenceTimer = kArrivalHold;
        return;
    case 4:
        if (!IsBusy(first) || first->state == 2) {
            if (gWorldGlobals && gWorldGlobals->IsPaused())
                return;
            sequenceTimer -= std::min(ESystem::sFrameTime, kLongestArrivalStep);
            if (sequenceTimer < 0.0f) {
                sequenceTimer = 0.0f;
                if (FinishArrivalAnimation(first, LotCamera::ForPlayer(0))) {
                    if (TwoPlayers())
                        FinishArrivalAnimation(Director(1), LotCamera::ForPlayer(1));
                    sequenceStep = 5;
                }
            }
        } else {
            for (s32 player = 0; player < 2; ++player)
                if (CameraDirector* director = Director(player))
                    director->exclusive = 1;
            sequenceStep = 6;
        }
        return;
    case 5:
        if (IsBusy(first))
            return;
        sequenceStep = 6;
        return;
    case 6:
        if (first)
            first->lock &= ~kShotBit;
        if (second)
            second->lock &= ~kShotBit;
        if (sReleaseShot)
            sReleaseShot();
        sequenceStep = 0;
        ClearArrivalRequests();
        return;
    default:
        sequenceStep = 0;
        return;
    }
}
