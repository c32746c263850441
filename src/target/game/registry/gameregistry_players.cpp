// The game registry's players: each player's selected person, the walk to the next or previous selectable
// person of the neighbourhood's families, and the claim of a controller port.
#include "registry/gameregistry.h"

#include "input/e_controllermanager.h"
#include "simulator/world/worldglobals.h"
#include "stubs/registry_characters_stub.h"
#include "stubs/unlk_hud_stub.h"
#include "stubs/registry_world_stub.h"
#include "stubs/world_treeobject_stub.h"

namespace {

// The simulation global that holds a player's selection.
s32 SelectionGlobal(s32 player) { return player == 0 ? kGlobalPlayer1Selection : kGlobalPlayer2Selection; }

// The sign is tested before the cast, so -1 is refused as itself and not as a huge unsigned index.
bool ValidPlayer(s32 player) { return player >= 0 && u32(player) < GameRegistry::kPlayers; }

} // namespace

WorldObjectImpl* GameRegistry::GetPlayerSelection(s32 player) const
{
    return ValidPlayer(player) ? mSelections[player] : nullptr;
}

// Null matches too when the other player has nobody selected.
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
    // Selecting the same person again stops here, so the flags, beacon, motives and global are not
    // touched a second time.
    if (previous == object)
        return;
    // The old person loses the flag and the model's mark before the slot is overwritten, as the
    // slot is what still leads to them.
    if (previous) {
        RegistryWorld::SetStateFlags(previous, kSelectedFlag, 0);
        KinModel::SetSelected(RegistryWorld::GetModel(previous), 0);
    }
    mSelections[player] = object;
    RegistryWorld::SetStateFlags(object, kSelectedFlag, 1);
    KinModel::SetSelected(RegistryWorld::GetModel(object), 1);
    Beacon::FollowForPlayer(player, RegistryWorld::GetCharacterPresentation(object));
    if (gH2DTarget)
        gH2DTarget->RefreshMotives(player, object);
    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(SelectionGlobal(player), object->GetObjectId());
}

// The null test must stay first, since the later ones read the member. `player` indexes the
// selections unchecked; StepSelection validates it before calling.
bool GameRegistry::Qualifies(s32 player, WorldObjectImpl* member) const
{
    return member && member->GetObjectId() == RegistryWorld::GetDataField(member, 11) &&
           member != mSelections[player] && !RegistryWorld::TestFlags(member, 0x40) &&
           RegistryWorld::IsOnLot(member) && RegistryWorld::GetDataField(member, 34) == 0 &&
           !IsOtherPlayersSelection(player, member) && RegistryWorld::IsSelectableBy(member, player);
}

// Tries candidates in walking order and selects the first that qualifies; `direction` is 1 or -1.
void GameRegistry::StepSelection(s32 player, s32 direction)
{
    if (!ValidPlayer(player) || !RegistryWorld::HasObjectModule() || !RegistryWorld::HasNeighborhood())
        return;
    if (!mSelectionUnguarded && !RegistryWorld::IsLotSettled())
        return;
    WorldObjectImpl* current = mSelections[player];
    const s32 families = RegistryWorld::GetFamilyCount();
    // Where the current selection is; the first family's first member when it is in none.
    s32 family = 0;
    s32 member = 0;
    // With nobody selected the loop doesn't run and the position stays 0, 0. Setting `f` to
    // `families` ends the outer loop once the person is found, as `break` leaves only the inner
    // one.
    for (s32 f = 0; current && f < families; ++f) {
        for (s32 m = 0; m < RegistryWorld::GetMemberCount(f); ++m) {
            if (RegistryWorld::GetMemberObject(f, m) == current) {
                family = f;
                member = m;
                f = families;
                break;
            }
        }
    }
    auto tryMember = [&](s32 f, s32 m) {
        WorldObjectImpl* candidate = RegistryWorld::GetMemberObject(f, m);
        if (!Qualifies(player, candidate))
            return false;
        SetPlayerSelection(player, candidate);
        return true;
    };
    // The rest of the current family, then every other family in turn and the current one again, whole.
    const s32 count = RegistryWorld::GetMemberCount(family);
    // From member 2 going backwards this tries 1, then 0. It doesn't wrap; members on the other
    // side are reached by the last pass below.
    for (s32 m = member + direction; m >= 0 && m < count; m += direction)
        if (tryMember(family, m))
            return;
    for (s32 k = 1; k <= families; ++k) {
        // Adding `families` keeps the remainder from going negative: of 3 families, stepping back
        // from 0 gives 2, then 1, then 0, the starting family again. With no families the loop is
        // skipped, so nothing divides by zero.
        const s32 f = ((family + direction * k) % families + families) % families;
        const s32 members = RegistryWorld::GetMemberCount(f);
        for (s32 i = 0; i < members; ++i)
            if (tryMember(f, direction > 0 ? i : members - 1 - i))
                return;
    }
    // Nobody else qualified. A current person is left as is by the early return in
    // SetPlayerSelection; a null one clears the slot and its global.
    SetPlayerSelection(player, current);
}

void GameRegistry::SelectNextPerson(s32 player) { StepSelection(player, 1); }

void GameRegistry::SelectPreviousPerson(s32 player) { StepSelection(player, -1); }

// Both slots must be filled, since both ids are read. The selected flags need no change, as both
// people remain selected.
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

// Returns the port already assigned, else the first free one whose controller triggers the start
// action, or -1 when there is none, so it can be called repeatedly until a port is claimed.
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
