// The person operations for control, pairing and relationships, the person's first action name and its
// route dump (see person.h).
#include "simulator/people/person.h"

#include <cstdlib>

#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "interactors/interactormanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/primitives/locationsearch.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/neighborref.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/registryselection.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "interactors/directcontroltool.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/hudlink.h"

namespace {

// Decides who may control a person, keeps room occupancy in step, takes social pairings apart and
// converts relationships between the ±100 scale and stored integers. Selection is asked of
// RegistrySelection player by player, while family and relationships are reached through the
// person's Neighbor, so without one the relationship calls return zero or change nothing. Single
// relationships pass through GetRelationshipList, which makes sure both values exist before one is
// touched. ApplyInterestIncrement walks the same table itself and draws value 1 towards a goal set
// by value 0. The dump at the end appends the position and route to a text file.
constexpr s32 kControllingFamily = 1;          // the family whose members the players may control
constexpr u32 kRelationshipValue = 1;          // the relationship towards the other neighbour
constexpr u32 kDailyValue = 0;
constexpr f32 kRelationshipScale = 2147483648.0f;   // ±100 is stored as ±2^31
constexpr s32 kInterestFloor = 19;             // a daily value up to it aims the relationship at 0
constexpr s32 kInterestCeiling = 70;           // above it the goal is the top
// Equals 751619264, which is 35 on the ±100 scale. The sloped formula reaches the same number at a
// daily value of 70, so the goal does not jump where the ceiling takes over.
constexpr s64 kInterestTopGoal = 0x2CCCCCC0;

// A float truncated to a signed 32-bit value; out of range it stops at the nearest end, as the console's
// conversion does (the plain conversion would be undefined there).
s32 TruncateToS32(f32 value)
{
    // Written as a negated comparison so that NaN, which fails each ordered comparison, enters
    // this branch too and becomes 0.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : -2147483647 - 1;
    // The bound is 2^31 because a float cannot hold 2147483647. A relationship of 100 scales to
    // exactly 2^31, so it ends here and is stored as 2147483647.
    if (value >= 2147483648.0f)
        return 2147483647;
    return s32(value);
}

} // namespace

// ---- Control ----

s32 Person::GetSelectingPlayer() const
{
    // Player 0 is asked first and wins when both players have the same person selected.
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == this)
            return player;
    return -1;
}

void Person::SetBusy(u32 value)
{
    // Stored before the tools are told, the reverse of the order in SetSocialWord2. The tools are
    // told even when the value has not changed.
    mBusy = value;
    InteractorManager* manager = InteractorManager::Instance();
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == this)
            if (Interactor* tool = manager->GetInteractor(player, -1))
                tool->OnInputActivity();
}

bool Person::IsPlayerCharacter(s32 player)
{
    auto own = [this](s32 p) {
        if (!gGameFlowFlags.playerRefSet[p])
            return false;
        const Neighbor* neighbor = NeighborRef::Resolve(gGameFlowFlags.playerRef[p]);
        return neighbor && neighbor->GetId() == mPersonData[kFieldNeighbor];
    };
    // Player 0's character counts with or without two-player play; the line after this one ties
    // player 1's to the twoPlayer flag.
    if ((player == 0 || player == -1) && own(0))
        return true;
    return gGameFlowFlags.twoPlayer != 0 && (player == 1 || player == -1) && own(1);
}

bool Person::IsControllable(s32 player)
{
    // These tests come before any family or mask rule, so a person who is away or off the lot is
    // refused to both players.
    if (GetObjectData(ObjectData::kFieldAway) != 0 || !IsOnLot())
        return false;
    // With this flag set, household membership grants control outright and a non-member still gets
    // a chance through the player mask. Without it, a person with no neighbour or family is
    // refused before the mask is read.
    if (gGameFlowFlags.scenarioA != 0) {
        if (gWorldManager && gWorldManager->IsHouseholdOrFamilyOneMember(this))
            return true;
    } else {
        const Neighbor* neighbor = FindNeighbor();
        const Family* family = neighbor ? neighbor->GetFamily() : nullptr;
        if (!family)
            return false;
        // For player 0 the question goes to player 1 and the other way round, as 1 - player. A
        // family member who is nobody's own character is open to both.
        if (family->GetNumber() == kControllingFamily)
            return player == -1 || !IsPlayerCharacter(1 - player);   // not the other player's own character
    }
    const u16 mask = u16(mPersonData[kFieldPlayerMask]);
    if (player == -1)
        return (mask & 3) != 0;
    // Bit 0 stands for player 0 and bit 1 for player 1. A mask of 2 admits player 1 and refuses
    // player 0, while -1 is content with either bit.
    return player >= 0 && player < 2 && (mask >> player & 1) != 0;
}

s32 Person::CallFlagStore(s32 selector)
{
    const Family* store = gNeighborhood ? gNeighborhood->GetFamilyByNumber(selector) : nullptr;
    return store ? store->HasMemberObject(this) : 0;
}

// ---- Rooms ----

void Person::UpdateRoom()
{
    const u16 room = GetRoomId();
    if (s16(room) == mRoom)
        return;
    RoomScorer* scorer = RoomScorer::GetActive();
    // The recorded room is signed, so the value -5 for no room is looked up as 65531. A missing
    // scorer or room gives null, and the marks below are then skipped while mRoom is still
    // updated.
    Room* before = scorer ? scorer->FindRoom(u16(mRoom)) : nullptr;
    Room* after = scorer ? scorer->FindRoom(room) : nullptr;
    mRoom = s16(room);
    // The old room loses its mark only when nobody is left in it. By now mRoom already holds the
    // new room.
    if (before && before->CountPeople() == 0)
        before->SetOccupied(0);
    if (after)
        after->SetOccupied(1);
}

// ---- Pairing ----

void Person::SetSocialWord2(u32 value)
{
    // The ordinary tool of every player who has this person selected hears of it first.
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == this)
            if (DirectControlTool* tool = ActiveDirectControlTool(player))
                tool->OnInputActivity();
    // The words are numbered from 1 and the array from 0, so word 2 sits at index 1. A tool that
    // reacts to the notice above still finds the old value here.
    mSocialWords[1] = value;
}

WorldObject* Person::LeaveSocialUnlessBusy(s64* result)
{
    // A running target ends the call before anything is cleared, and `result` is then left
    // unwritten, so the caller must check the returned pointer first.
    if (WorldObject* busy = GetRunningTarget())
        return busy;
    SetSocialWord1(0);
    mPersonData[kFieldSocialPartner] = 0;
    const s64 idle = mAnimController ? mAnimController->StartIdle() : 0;
    if (result)
        *result = idle;
    return nullptr;
}

void Person::EndTwoPlayerPairing()
{
    if (gGameFlowFlags.twoPlayer == 0)
        return;
    // Finds the player on the other side of the pair: 1 when player 0 has this person selected,
    // otherwise 0.
    const s32 other = RegistrySelection::GetPlayerSelection(0) == this ? 1 : 0;
    Person* partner = PersonFacetOf(RegistrySelection::GetPlayerSelection(other));
    if (!partner || partner->GetRunningTarget())
        return;
    // The two sides are cleared differently: this person loses words 3 and 2, the partner word 1
    // and its queued work. Both lose the partner field and are sent to idle if they have a
    // controller.
    SetSocialWord3(0);
    SetSocialWord2(0);
    if (mAnimController)
        mAnimController->StartIdle();
    mPersonData[kFieldSocialPartner] = 0;
    partner->CancelAllActions();
    partner->SetSocialWord1(0);
    partner->SetPersonData(kFieldSocialPartner, 0);
    if (KinAnimControllerBase* controller = partner->GetAnimController())
        controller->StartIdle();
}

void Person::ClosePlayerMenu()
{
    const s32 player = GetSelectingPlayer();
    if (player < 0)
        return;
    if (DirectControlTool* tool = ActiveDirectControlTool(player))
        tool->menuClosed = 1;
    // The HUD sits above the simulator: its menu closes through the hook the game registry installs.
    LocationSearch::CloseActionMenu(player);
}

// ---- Relationships ----

RelationshipTableInterface* Person::GetRelationshipList(PersonInterface* other)
{
    Neighbor* neighbor = FindNeighbor();
    if (!neighbor || !other)
        return nullptr;
    RelationshipTableInterface* table = neighbor->GetRelationships();
    const u32 id = u32(u16(other->GetPersonNeighborId()));
    // Value 1 is read and written by the callers, so the entry needs at least two values. Growing
    // it here spares them a bounds check of their own.
    if (table->Count(id) < 2)
        table->Resize(id, 2);
    return table;
}

f32 Person::GetRelationshipTo(PersonInterface* other)
{
    RelationshipTableInterface* table = GetRelationshipList(other);
    if (!table)
        return 0.0f;
    const s32 value = s32(table->Get(u32(u16(other->GetPersonNeighborId())), kRelationshipValue));
    // Undoes the scaling of SetRelationshipTo: 50 is stored as 1073741824 and comes back as 50.
    // The reciprocal of 2^31 is exact in a float, so multiplying by it loses nothing.
    return f32(value) * 100.0f * (1.0f / kRelationshipScale);
}

void Person::SetRelationshipTo(PersonInterface* other, f32 value)
{
    RelationshipTableInterface* table = GetRelationshipList(other);
    if (table)
        table->Set(u32(u16(other->GetPersonNeighborId())), kRelationshipValue,
                   u32(TruncateToS32(value / 100.0f * kRelationshipScale)));
}

void Person::ApplyInterestIncrement(f32 step)
{
    Neighbor* neighbor = FindNeighbor();
    if (!neighbor)
        return;
    RelationshipTableInterface* table = neighbor->GetRelationships();
    // A step of 1 gives a move of about 21474836. The sums below use 64 bits because the distance
    // between a relationship near the lower end and a positive goal does not fit in 32.
    const s64 move = TruncateToS32(step / 100.0f * kRelationshipScale);
    for (s32 i = 0; i < table->GroupCount(); ++i) {
        const u32 id = table->IdAt(i);
        // Entries with fewer than two values are passed over, not enlarged, so this walk does not
        // change the table's shape.
        if (table->Count(id) < 2)
            continue;
        const s32 daily = s32(table->Get(id, kDailyValue));
        s64 goal = 0;
        if (daily > kInterestCeiling)
            goal = kInterestTopGoal;
        else if (daily > kInterestFloor)
            goal = TruncateToS32(f32(daily - 20) / 50.0f * 0.35f * kRelationshipScale);
        const s64 current = s32(table->Get(id, kRelationshipValue));
        s64 next = current > goal ? current - move : current + move;
        // Lands exactly on the goal once it is closer than one move. Otherwise the value would
        // step over it and swing back on the next call.
        if (std::llabs(current - goal) < move)
            next = goal;
        table->Set(id, kRelationshipValue, u32(s32(next)));
    }
}

void Person::RefreshWantFearPanel()
{
    if (!gHUDLink)
        return;
    if (Neighbor* neighbor = FindNeighbor())
        neighbor->GetWantsFears().RefreshHud();
}

void Person::BuildNeighborNotice(u32 slot)
{
    if (Neighbor* neighbor = FindNeighbor())
        neighbor->ShowWantFearNotice(s32(slot));
}

// ---- The first action's name and the route dump ----

void Person::SetFirstActionName(const RefWString& text) { mActionQueue.SetEntryName(text, 0); }

void Person::DumpDebugState(const char* path)
{
    // Opened for appending, so repeated dumps collect in one file. A null path or a failed open
    // ends the call without output.
    EStream* file = path ? EFileOpen(path, "a") : nullptr;
    if (!file)
        return;
    file->Printf("Person:%d Ticks:%d\n", int(GetObjectId()), gWorldGlobals ? int(gWorldGlobals->GetTickCount()) : 0);
    const FinePoint& at = *GetPosition();
    file->Printf("Location:(%d,%d)\n", int(at.second), int(at.first));
    // Route points keep the first coordinate in x; the dump shows the second one first.
    for (size_t i = 0; i < mRoutePoints.size(); ++i)
        file->Printf("Route Pt %d:(%d,%d)\n", int(i), int(mRoutePoints[i].y), int(mRoutePoints[i].x));
    // Written as i + 1 < size because size() - 1 would wrap to a huge number on an empty route.
    for (size_t i = 0; i + 1 < mRoutePoints.size(); ++i) {
        const RoutePoint& from = mRoutePoints[i];
        const RoutePoint& to = mRoutePoints[i + 1];
        s32 lastFirst = from.x, lastSecond = from.y;
        // Walks the segment in steps of a hundredth and prints a point only when its rounded
        // coordinates change. From x 10 to 12 with y fixed at 20, it prints x 11 at about t 0.25
        // and x 12 at about 0.75.
        for (f32 t = 0.0f; t < 1.0f; t += 0.01f) {
            const s32 first = s32(f32(from.x) + t * f32(to.x - from.x) + 0.5f);
            const s32 second = s32(f32(from.y) + t * f32(to.y - from.y) + 0.5f);
            if (first == lastFirst && second == lastSecond)
                continue;
            file->Printf("int Pt %3f:(%d,%d)\n", double(t), int(second), int(first));
            lastFirst = first;
            lastSecond = second;
        }
    }
    file->Printf("\n\n");
    EFileClose(file);
}
