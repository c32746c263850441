// The game registry's players: each player's selected person, the walk to the next or previous selectable
// person of the neighbourhood's families, the claim of a controller port and the players' control objects.
#include "registry/gameregistry.h"

#include "input/e_controllermanager.h"
#include "kin/kinanimcontroller.h"
#include "marker/beacon.h"
#include "marker/playermarker.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "ui/base/hudlink.h"
#include "camera/cameradirector.h"
#include "simulator/world/gameflowflags.h"

namespace {

// The simulation global that holds a player's selection.
s32 SelectionGlobal(s32 player) { return player == 0 ? kGlobalPlayer1Selection : kGlobalPlayer2Selection; }

bool ValidPlayer(s32 player) { return player >= 0 && u32(player) < GameRegistry::kPlayers; }

// The families' members are persons named by their type id; the live object is the object module's person of
// that type (null when the member is not on the lot).
s32 MemberCount(s32 family)
{
    const Family* f = gNeighborhood->GetFamilyAt(family);
    return f ? f->GetMemberCount() : 0;
}

WorldObjectImpl* MemberObject(s32 family, s32 member)
{
    Family* f = gNeighborhood->GetFamilyAt(family);
    const u32* personId = f ? f->GetMemberAt(member) : nullptr;
    return personId ? gObjectModule->FindPersonByTypeId(*personId) : nullptr;
}

// The player's control object is the camera director: it works on a target while it holds one (state 1) with
// its targets set.
constexpr s32 kDirectorHoldsTarget = 1;

bool IsTargeting(const CameraDirector* director)
{
    return director && director->state == kDirectorHoldsTarget && director->HasTarget();
}

} // namespace

WorldObjectImpl* GameRegistry::GetPlayerSelection(s32 player) const
{
    return ValidPlayer(player) ? mSelections[player] : nullptr;
}

bool GameRegistry::IsOtherPlayersSelection(s32 player, WorldObjectImpl* object) const
{
    return (player == 0 ? mSelections[1] : mSelections[0]) == object;
}

void GameRegistry::SetPlayerSelection(s32 player, WorldObjectImpl* object)
{
    if (!ValidPlayer(player))
        return;
    if (!object) {
        mSelections[player] = nullptr;
        if (gWorldGlobals)
            gWorldGlobals->SetGlobal(SelectionGlobal(player), 0);
        return;
    }
    WorldObjectImpl* previous = mSelections[player];
    if (previous == object)
        return;
    // The selected flag is one of the object's state bits, set through the object's own setter: a person
    // links its action queue to the player's HUD queue as it gains it and unlinks it as it loses it (the
    // previous person while it is still the selection, so that its entries leave the panel). A person's
    // animation controller is told too: it draws the selected look.
    if (previous) {
        previous->SetGroupBits(previous->GetGroupBits() & ~kSelectedFlag);
        KinAnimController::SetSelectedOf(PersonFacetOf(previous), 0);
    }
    mSelections[player] = object;
    object->SetGroupBits(object->GetGroupBits() | kSelectedFlag);
    KinAnimController::SetSelectedOf(PersonFacetOf(object), 1);
    ClaimPlayerMarker(player, u32(s32(object->GetObjectId())));
    if (gHUDLink)
        gHUDLink->OnSelectionChanged(player, object);
    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(SelectionGlobal(player), object->GetObjectId());
}

bool GameRegistry::Qualifies(s32 player, WorldObjectImpl* member) const
{
    if (!member || member->GetObjectId() != member->GetObjectData(11) || member == mSelections[player] ||
        member->TestFlags(WorldObjectImpl::kFlagRemoving) || !member->IsOnLot() || member->GetObjectData(34) != 0 ||
        IsOtherPlayersSelection(player, member))
        return false;
    Person* person = PersonFacetOf(member);
    return person && person->IsControllable(player);
}

void GameRegistry::StepSelection(s32 player, s32 direction)
{
    // The module's settled test also lets the walk go while either game-flow lot-transition flag is set.
    if (!ValidPlayer(player) || !gObjectModule || !gNeighborhood || !gObjectModule->IsLotSettled())
        return;
    WorldObjectImpl* current = mSelections[player];
    const s32 families = gNeighborhood->GetFamilyCount();
    // Where the current selection is; the first family's first member when it is in none.
    s32 family = 0;
    s32 member = 0;
    for (s32 f = 0; current && f < families; ++f) {
        for (s32 m = 0; m < MemberCount(f); ++m) {
            if (MemberObject(f, m) == current) {
                family = f;
                member = m;
                f = families;
                break;
            }
        }
    }
    auto tryMember = [&](s32 f, s32 m) {
        WorldObjectImpl* candidate = MemberObject(f, m);
        if (!Qualifies(player, candidate))
            return false;
        SetPlayerSelection(player, candidate);
        return true;
    };
    // The rest of the current family, then every other family in turn and the current one again, whole.
    const s32 count = MemberCount(family);
    for (s32 m = member + direction; m >= 0 && m < count; m += direction)
        if (tryMember(family, m))
            return;
    for (s32 k = 1; k <= families; ++k) {
        const s32 f = ((family + direction * k) % families + families) % families;
        const s32 members = MemberCount(f);
        for (s32 i = 0; i < members; ++i)
            if (tryMember(f, direction > 0 ? i : members - 1 - i))
                return;
    }
    SetPlayerSelection(player, current);
}

void GameRegistry::SelectNextPerson(s32 player) { StepSelection(player, 1); }

void GameRegistry::SelectPreviousPerson(s32 player) { StepSelection(player, -1); }

void GameRegistry::SwapPlayerSelections()
{
    if (!gWorldGlobals || !mSelections[0] || !mSelections[1])
        return;
    WorldObjectImpl* first = mSelections[0];
    mSelections[0] = mSelections[1];
    mSelections[1] = first;
    gWorldGlobals->SetGlobal(kGlobalPlayer1Selection, mSelections[0]->GetObjectId());
    gWorldGlobals->SetGlobal(kGlobalPlayer2Selection, mSelections[1]->GetObjectId());
}

s32 GameRegistry::ClaimControllerPort(s32 player)
{
    if (EPlayerPorts::IsAssigned(player))
        return EPlayerPorts::GetPort(player);
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* controller = EControllerManager::GetController(port);
        if (!controller ||
            !controller->TestAction(kStartAction, controller->GetPressed(kNoFocus), controller->GetDown(kNoFocus), false))
            continue;
        // A port already held by player 1 or player 2 stays theirs.
        bool taken = false;
        for (s32 other = 0; other < s32(kPlayers); ++other)
            taken = taken || (EPlayerPorts::IsAssigned(other) && EPlayerPorts::GetPort(other) == port);
        if (taken)
            continue;
        EPlayerPorts::Assign(player, port);
        return port;
    }
    return -1;
}

bool GameRegistry::TestPlayerControlStates() const
{
    if (IsTargeting(GetCameraDirector(0)))
        return false;
    return !gGameFlowFlags.twoPlayer || !IsTargeting(GetCameraDirector(1));
}

namespace {
GameRegistry::SelectionBlockingTest sSelectionBlockingTest = nullptr;
GameRegistry::SelectionBlockingTest sSocialBusyTest = nullptr;
} // namespace

void GameRegistry::SetSelectionBlockingTest(SelectionBlockingTest test) { sSelectionBlockingTest = test; }

void GameRegistry::SetSocialBusyTest(SelectionBlockingTest test) { sSocialBusyTest = test; }

bool GameRegistry::AskSelectedPerson(s32 player, SelectionBlockingTest test) const
{
    if (player < 0 || player > 1)
        return false;
    WorldObjectImpl* person = mSelections[player];
    return person && test && test(person);
}

bool GameRegistry::IsPlayerSelectionBlocking(s32 player) const
{
    return AskSelectedPerson(player, sSelectionBlockingTest);
}

bool GameRegistry::IsPlayerBusySocially(s32 player) const { return AskSelectedPerson(player, sSocialBusyTest); }

void GameRegistry::SetUpPlayerLotViews()
{
    for (u32 player = 0; player < kPlayers; ++player)
        PlayerLotView::Init(mLotViews[player], player);
}

void GameRegistry::ReleasePlayerLotViews()
{
    for (PlayerLotView& view : mLotViews)
        PlayerLotView::Release(view);
}

void GameRegistry::UpdateSelectionMarkers()
{
    for (s32 player = 0; player < s32(kPlayers); ++player) {
        Beacon* marker = Beacon::ForPlayer(player);
        if (!marker)
            continue;
        WorldObjectImpl* selected = mSelections[player];
        f32 head[3];
        if (selected && !selected->TestFlags(WorldObjectImpl::kFlagRemoving) && KinHeadPoint(selected, head)) {
            marker->SetOwner(u32(s32(selected->GetObjectId())));
            marker->SetRestPosition(head);
            marker->SetMode(Beacon::kSnap);
        }
        marker->ResetUpdateCounter();
        marker->Update(player);
    }
}

void GameRegistry::DrawSelectionMarker(s32 player, ERenderDevice* device)
{
    if (Beacon* marker = Beacon::ForPlayer(player))
        marker->Draw(device);
}
