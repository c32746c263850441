// The game as the live-mode cursor tools see it (see livetools/kincursorworld.h).
#include "livetools/kincursorworld.h"

#include "camera/cameradirector.h"
#include "footprints/tilegrid.h"
#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "interactors/interactorutil.h"
#include "kin/kinanimcontroller.h"
#include "interactors/world/interactorworld.h"
#include "marker/beacon.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "registry/playerlotview.h"
#include "simulator/action.h"
#include "simulator/people/motives.h"
#include "simulator/core/tilelocation.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "ui/base/hudlink.h"
#include "ui/base/uiframework.h"

namespace {

// Not owned. While null, Get falls back to the built-in world.
KinCursorWorld* gInstalledCursorWorld = nullptr;

constexpr s32 kHoldField = 40;     // not 0 while the person is held by what it does
constexpr s32 kHiddenField = 34;   // not 0: the person's marker is not drawn
constexpr s32 kIdleStyleField = 0; // the person's data field 0: 3 refuses the interaction menu
constexpr s16 kRefusesMenu = 3;
constexpr s32 kIdleClockGlobal = 30;
constexpr s32 kTileLevel = 1;      // the object module's tile map holds its objects on every level

// The cast lets callers pass any object: one that is not a Person gives null, and the methods
// below then do nothing or return a neutral value.
Person* AsPerson(WorldObjectImpl* object) { return object ? dynamic_cast<Person*>(object) : nullptr; }

} // namespace

// The fallback is built on the first call and lives until the program ends, whether or not another
// world is installed.
KinCursorWorld& KinCursorWorld::Get()
{
    static KinCursorWorld game;
    return gInstalledCursorWorld ? *gInstalledCursorWorld : game;
}

// Stores the pointer alone, so the installed world must outlive its use; passing null restores the
// built-in one.
void KinCursorWorld::Install(KinCursorWorld* world) { gInstalledCursorWorld = world; }

WorldObjectImpl* KinCursorWorld::Selection(s32 player)
{
    return gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
}

void KinCursorWorld::PersonPoint(WorldObjectImpl* person, EVector3* out)
{
    *out = EVector3{0.0f, 0.0f, 0.0f};
    // The point is zeroed before this call, so the caller reads a defined value even if no point
    // is written.
    InteractorUtil::GetPersonPoint(out, person, false, false);
}

void KinCursorWorld::PersonPosition(WorldObjectImpl* person, EVector3* out)
{
    // Takes the animated position from the controller, unlike PersonTile, which reads the
    // simulation's position. Without a controller the result is the origin.
    Person* p = AsPerson(person);
    const KinAnimController* controller = p ? dynamic_cast<KinAnimController*>(p->GetAnimController()) : nullptr;
    *out = controller ? controller->WorldPosition() : EVector3{0.0f, 0.0f, 0.0f};
}

void KinCursorWorld::PersonTile(WorldObjectImpl* person, f32 out[3])
{
    FinePoint fine{0, 0};
    if (person)
        person->GetPositionCopy(&fine);
    // Fine positions count sixteenths of a tile: 40 becomes 2.5. The fraction is kept, the height
    // is 0, and a null object gives the origin.
    out[0] = f32(fine.first) / 16.0f;
    out[1] = f32(fine.second) / 16.0f;
    out[2] = 0.0f;
}

void KinCursorWorld::ClearPersonHold(WorldObjectImpl* person)
{
    // The pending stop exists on a Person, while the hold field is cleared on any object.
    if (Person* p = AsPerson(person))
        p->SetPendingStop(0);
    if (person)
        person->SetObjectData(kHoldField, 0);
}

KinAnimController* KinCursorWorld::Controller(WorldObjectImpl* person)
{
    Person* p = AsPerson(person);
    return p ? dynamic_cast<KinAnimController*>(p->GetAnimController()) : nullptr;
}

void KinCursorWorld::RunPendingRelease(WorldObjectImpl* person)
{
    // The hand-back of a person both players turned to: the busy word and the flag the hand-shake set go.
    Person* p = AsPerson(person);
    // Only the value 1 starts the release, and it is reset here, so repeated calls each frame
    // clear the busy word once per request.
    if (p && p->GetPendingRelease() == 1) {
        p->SetPendingRelease(0);
        p->SetBusy(0);
    }
}

void KinCursorWorld::RunPendingHandOver(WorldObjectImpl* person)
{
    Person* p = AsPerson(person);
    if (!p)
        return;
    // The release comes first and does not wait, whereas the stop below waits for the running
    // action.
    RunPendingRelease(p);
    // Stop and idle once the person does nothing.
    if (p->GetPendingStop() == 1 && !p->GetRunningTarget()) {
        // The request stays set while an action still has a target, so a later frame's call
        // completes it. Clearing both values keeps the person from being idled again and lets
        // IsOccupied report it free, unless it is busy.
        p->SetPendingStop(0);
        p->SetObjectData(kHoldField, 0);
        if (KinAnimControllerBase* controller = p->GetAnimController())
            controller->StartIdle();
    }
}

bool KinCursorWorld::RefusesMenu(WorldObjectImpl* person)
{
    Person* p = AsPerson(person);
    // An object that is not a Person does not refuse.
    return p && p->GetPersonData(kIdleStyleField) == kRefusesMenu;
}

void KinCursorWorld::ObjectsOnTile(const f32 point[3], std::vector<WorldObjectImpl*>* out)
{
    // Emptied before the module test, so callers who reuse a list never see old entries.
    out->clear();
    if (!gObjectModule)
        return;
    TileLocation tile;
    // The tile takes y before x, so the two coordinates are swapped on purpose here.
    tile.SetFromFloats(kTileLevel, point[1], point[0]);
    // Bounds the walk along the chain of objects on the tile. With 3 objects at most 4 entries are
    // read, so a chain that loops back on itself cannot hang the frame.
    s32 guard = gObjectModule->Count() + 1;
    for (WorldObjectImpl* at = gObjectModule->GetObjectById(gObjectModule->GetTileObjectId(tile)); at && guard-- > 0;
         at = at->GetRecordZeroOccupant())
        out->push_back(at);
}

void KinCursorWorld::People(std::vector<WorldObjectImpl*>* out)
{
    out->clear();
    // Without an object module the count is 0 and the list stays empty; empty slots are skipped
    // below.
    const s32 count = gObjectModule ? gObjectModule->PersonCount() : 0;
    for (s32 i = 0; i < count; ++i)
        if (WorldObjectImpl* person = gObjectModule->GetPerson(i))
            out->push_back(person);
}

bool KinCursorWorld::WallBetween(WorldObjectImpl* a, WorldObjectImpl* b)
{
    // A missing end counts as no wall, so callers must test for null themselves if that matters.
    if (!a || !b)
        return false;
    f32 from[3], to[3];
    PersonTile(a, from);
    PersonTile(b, to);
    // Required by the trace for the point where it stops; the answer here comes from the return
    // value alone.
    Vec2 stop;
    return TileGrid::TraceSegmentAgainstWalls(Vec2{from[0], from[1]}, Vec2{to[0], to[1]}, false, false, &stop, 0.0f) != 0;
}

bool KinCursorWorld::IsOccupied(WorldObjectImpl* person)
{
    if (!person)
        return false;
    const Person* p = AsPerson(person);
    // Two independent sources: the hold field, readable on any object, and the busy word of a
    // Person. Either one is enough.
    return person->GetObjectData(kHoldField) != 0 || (p && p->IsBusy() != 0);
}

f32 KinCursorWorld::SleepState(WorldObjectImpl* person)
{
    Person* p = AsPerson(person);
    // For anything but a Person this gives 0, which DirectInteractor::IsPickable treats like any
    // other value that is not negative.
    return p ? p->GetMotive(Motives::kSleepState) : 0.0f;
}

void KinCursorWorld::CancelAllActions(WorldObjectImpl* person)
{
    if (Person* p = AsPerson(person))
        p->CancelAllActions();
}

void KinCursorWorld::CancelQueuedActions(WorldObjectImpl* person)
{
    if (Person* p = AsPerson(person))
        p->CancelQueuedActions();
}

void KinCursorWorld::CancelLastAction(WorldObjectImpl* person)
{
    if (Person* p = AsPerson(person))
        p->CancelLastAction();
}

IKinInstance* KinCursorWorld::HeldModel(WorldObjectImpl* person)
{
    Person* p = AsPerson(person);
    // The condition covers both the cast and the carrying test, so slot 0 is read only for a
    // person that carries something.
    WorldObjectImpl* held = p && p->IsCarrying() ? p->GetContainerSlotOccupant(0) : nullptr;
    return held ? held->GetPresentationInstance() : nullptr;
}

IKinInstance* KinCursorWorld::ModelOf(WorldObjectImpl* person)
{
    return person ? person->GetPresentationInstance() : nullptr;
}

bool KinCursorWorld::ShowsMarker(WorldObjectImpl* person)
{
    // The person must be on the lot and its hidden field must be 0; a null person shows no marker.
    return person && person->IsOnLot() && person->GetObjectData(kHiddenField) == 0;
}

bool KinCursorWorld::SubmitAction(const Action& action)
{
    WorldObject* target = action.GetTargetObject();
    // The action goes to its target object, not to the selected person; an action without a target
    // is refused.
    return target && target->GetImpl()->SubmitAction(action);
}

void KinCursorWorld::SelectPerson(s32 player, bool next)
{
    if (!gGameRegistry)
        return;
    if (next)
        gGameRegistry->SelectNextPerson(player);
    else
        gGameRegistry->SelectPreviousPerson(player);
}

bool KinCursorWorld::MarkSocialReady(s32 player) { return InteractorUtil::MarkSocialReady(player); }

Beacon* KinCursorWorld::Marker(s32 player) { return Beacon::ForPlayer(player); }

bool KinCursorWorld::IsPlayerBusy(s32 player) { return InteractorUtil::IsPlayerBusy(player); }

bool KinCursorWorld::IsOutsideLot(const EVector3& point) { return InteractorUtil::IsOutsideLot(point); }

void KinCursorWorld::MoveCursor(LotCamera* camera, EVector3* point, f32 stick[2])
{
    if (camera)
        InteractorUtil::MoveCursorFree(point, stick, camera, camera->LerpByZoom());
}

bool KinCursorWorld::IsPassPending() { return gWorldGlobals && gWorldGlobals->IsPassPending() != 0; }

// False without world globals, while SpeedMultiplier gives 0 in that case, so a caller testing the
// speed sees a halt and one testing this does not.
bool KinCursorWorld::IsSimulationHalted() { return gWorldGlobals && gWorldGlobals->IsPausedVirtual() != 0; }

// The tools treat the world as suspended while its globals do not exist, which ends
// DirectInteractor::Update before it touches the selection.
bool KinCursorWorld::IsSuspended() { return gWorldGlobals == nullptr; }

// The clock counts as stopped when the global is 0, but not when there are no globals at all.
bool KinCursorWorld::IdleClockStopped() { return gWorldGlobals && gWorldGlobals->GetGlobal(kIdleClockGlobal) == 0; }

f32 KinCursorWorld::SpeedMultiplier() { return gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 0.0f; }

bool KinCursorWorld::OtherPlayerInLiveMode(s32 player) { return InteractorUtil::IsOtherPlayerInLiveMode(player); }

namespace {

CameraDirector* DirectorOf(s32 player) { return gGameRegistry ? gGameRegistry->GetCameraDirector(player) : nullptr; }

} // namespace

s32 KinCursorWorld::DirectorMode(s32 player)
{
    const CameraDirector* director = DirectorOf(player);
    // The -1 stands for no director, and the direct control compares against the same value.
    return director ? director->state : -1;
}

bool KinCursorWorld::DirectorHasTarget(s32 player)
{
    const CameraDirector* director = DirectorOf(player);
    return director && director->HasTarget();
}

bool KinCursorWorld::DirectorHoldsShot(s32 player)
{
    const CameraDirector* director = DirectorOf(player);
    return director && director->HoldsShot();
}

void KinCursorWorld::ReleaseDirectorShot(s32 player)
{
    // A player without a director has no shot to release, so this does nothing.
    if (CameraDirector* director = DirectorOf(player))
        director->Release();
}

u32 KinCursorWorld::LiveModeLock() { return gGameRegistry ? gGameRegistry->Live().liveModeLock : 0; }

void KinCursorWorld::SetCameraControlMode(s32 player, s32 mode)
{
    // Does nothing for a player without a lot camera.
    if (LotCamera* camera = LotCamera::ForPlayer(player))
        camera->SetControlMode(mode);
}

void KinCursorWorld::FocusCamera(s32 player, const f32 point[3])
{
    if (LotCamera* camera = LotCamera::ForPlayer(player))
        camera->LookAtPoint(EVector3{point[0], point[1], point[2]});
}

bool KinCursorWorld::HasHUD() { return gHUDLink != nullptr; }

// Also false without a HUD, so a caller who needs the reason asks HasHUD first.
bool KinCursorWorld::HUDAllowsMenu(s32 player) { return gHUDLink && gHUDLink->CanUseMenu(player); }

void KinCursorWorld::CloseActionMenu(s32 player)
{
    if (gHUDLink)
        gHUDLink->CloseActionMenu(player);
}

bool KinCursorWorld::OpenMenu(s32 player, const std::vector<IKinInstance*>& models)
{
    InteractionMenu* menu = gGameRegistry ? gGameRegistry->GetPlayerLotView(player).menu : nullptr;
    // False both when the player has no menu and when the menu opens nothing for these models;
    // callers use it to decide on the sound.
    return menu && menu->OpenForModels(models.data(), s32(models.size())) != 0;
}

bool KinCursorWorld::OpenSocialMenu(s32 player, const Action* actions, s32 count)
{
    InteractionMenu* menu = gGameRegistry ? gGameRegistry->GetPlayerLotView(player).menu : nullptr;
    // The HUD is tested after the menu is built, so a false result can still leave the menu's
    // contents changed.
    if (!menu || !menu->BuildSocial(actions, count) || !gHUDLink)
        return false;
    // Shown after BuildSocial has succeeded, so the HUD does not open on a menu that was not
    // filled.
    gHUDLink->OpenActionMenu(player);
    return true;
}

void KinCursorWorld::PlaySound(u32 id) { UIPlaySound(id); }
