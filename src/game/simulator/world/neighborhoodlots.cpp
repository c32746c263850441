// The neighbourhood's lots (see neighborhood.h): loading and saving the house of a lot together with the
// neighbourhood records, evicting a lot, moving a family in, and the money and property values that pass
// between a family and its lot.
//
// A house's worth is its lot value (`GetLotValue`). The family of the loaded lot is worth the live funds plus
// that value; every other family its money plus its property value. Evicting a lot loads its house, takes the
// family's things out, hands the family its worth as money and saves the house again: the house stays
// loaded as the current lot afterwards.
#include <algorithm>

#include "material/e_rshader.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"

namespace {

constexpr s32 kFirstLot = 1;
constexpr s32 kLastMapLot = 9;
// Set by MoveFamilyIn and read by LoadHouse, which respawns the family's members once and then
// clears it.
constexpr u32 kMovedInBit = 2;

// Lot 0 fails this test: as the current lot it stands for no house, and as a family's lot for no
// home.
bool IsLot(s32 lot) { return lot >= kFirstLot && lot <= kLotCount; }

// The clock and date globals a house load keeps from the running game, in the order they are kept.
constexpr s32 kKeptClock[] = {kGlobalYear, kGlobalMonth, kGlobalDay, kGlobalHour, kGlobalMinute, kGlobalSecond};

// Hours 0 to 5 are night, 6 is dawn, 7 to 17 day, 18 dusk, and from 19 on it is night again.
s32 PeriodOfHour(s32 hour)
{
    if (hour < 6)
        return kPeriodNight;
    if (hour < 7)
        return kPeriodDawn;
    if (hour < 18)
        return kPeriodDay;
    if (hour == 18)
        return kPeriodDusk;
    return kPeriodNight;
}

// A stray person: a character of no family whose home lot is another one.
bool IsStrayPerson(const WorldObjectImpl* object, s32 currentLot)
{
    const ObjectType* type = object->GetObjectType();
    Person* person = PersonFacetOf(object);
    if (!type || !type->GetDescription() || !person)
        return false;
    return person->GetPersonData(Neighbor::kFieldFamily) == 0 && person->GetPersonData(Neighbor::kFieldHomeLot) != currentLot;
}

// Kills the first live object the test picks, and answers whether it found one (the walk restarts after each
// kill, since a kill runs other code).
template <class Test> bool KillFirst(Test test)
{
    // Returns straight after the kill because the object pointer may no longer be valid. Callers
    // repeat the call until it answers false, so the test must not go on picking an object that a
    // kill leaves in place.
    for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject())
        if (test(object)) {
            gObjectModule->KillObject(object->GetObjectId());
            return true;
        }
    return false;
}

bool IsProtectedTile(s32 x, s32 y, s32 level)
{
    // The grid check comes before the flags are read. A tile off the grid, or any tile without a
    // room manager, counts as not protected.
    const TileLocation tile(x, y, level);
    return gRoomManager && !gRoomManager->IsOffGrid(tile) &&
           (gRoomManager->GetTileFlags(tile) & RoomManager::kTileNotBuildable) != 0;
}

} // namespace

// ---- Worth and summaries ------------------------------------------------------------------------------

s32 Neighborhood::GetFamilyWorth(Family* family)
{
    if (!family)
        return 0;
    // The test for lot 0 matters: with no house loaded, a family without a home would otherwise
    // match the current lot and be given the live funds as its worth.
    if (mCurrentLot == 0 || family->GetLot() != mCurrentLot || !gWorldGlobals)
        return family->GetMoney() + family->GetPropertyValue();
    return gWorldGlobals->GetTotalFunds() + GetLotValue(*gWorldGlobals);
}

// Reads the house the file is currently set to, so the caller must choose it with SetCurrentHouse
// first. The outputs are written only when the record loads.
bool Neighborhood::ReadHouseSummary(NghResFile& file, s32& worth, u32& occupied, u32& flag22, u32& empty)
{
    // A globals object of its own: the live globals belong to the house being played.
    WorldGlobals globals;
    WorldGlobalsRecord record(globals);
    if (ReconBlob::LoadFromResource(record, file, HouseRecon::kHouseRecordId, nullptr) != 0)
        return false;
    flag22 = globals.GetGlobal(22) != 0 ? 1 : 0;
    occupied = globals.GetGlobal(26) != 0 ? 1 : 0;
    // Not simply the opposite of occupied: if global 26 is 0 but global 21 is not, both answers
    // are 0.
    empty = globals.GetGlobal(26) == 0 && globals.GetGlobal(21) == 0 ? 1 : 0;
    worth = GetLotValue(globals);
    return true;
}

s32 Neighborhood::GetFamilyInfo(s32 number, FamilyInfo& out, bool withFriends)
{
    Family* family = GetFamilyByNumber(number);
    if (!family)
        return 0;
    const RefWString& name = family->GetNameString();
    const char16_t* text = name.CStr();
    s32 length = 0;
    // Longer names are cut at kNameCapacity characters. The terminator goes after the last one
    // copied, so the buffer needs room for one character more.
    while (text && text[length] && length < FamilyInfo::kNameCapacity) {
        out.name[length] = text[length];
        ++length;
    }
    out.name[length] = 0;
    out.worth = GetFamilyWorth(family);
    out.friendCount = withFriends ? GetFamilyFriendCount(family) : 0;
    out.lot = family->GetLot();
    return 1;
}

s32 Neighborhood::ReadLotInfo(NghResFile& file, s32 lot, LotInfo& out)
{
    // Cleared before the first check, so a failed call leaves no values of an earlier lot behind
    // and a family number of -1.
    out = LotInfo{};
    out.familyNumber = -1;
    if (!IsLot(lot))
        return 0;
    file.SetCurrentHouse(u32(lot));
    s32 worth = 0;
    if (!ReadHouseSummary(file, worth, out.occupied, out.flag22, out.empty))
        return 0;
    out.worth = worth;
    if (Family* family = GetFamilyForLot(lot)) {
        out.familyNumber = family->GetNumber();
        GetFamilyInfo(family->GetNumber(), out.family, false);
    }
    out.lot = lot;
    return 1;
}

// ---- Moving in --------------------------------------------------------------------------------------------

s32 Neighborhood::MoveFamilyIn(Family* family, s32 lot)
{
    // The lot must be free as GetFamilyForLot sees it, so family 1 on a lot up to 12 does not
    // block the move.
    if (!family || !IsLot(lot) || GetFamilyForLot(lot))
        return -1;
    family->SetLot(lot);
    family->SetFlagBit(kMovedInBit, 1);
    return 0;
}

// Unlike MoveFamilyIn, this does not check that the lot is free, and it clears the moved-in bit,
// so LoadHouse will not respawn the members when it loads this lot.
void Neighborhood::AssignCurrentFamilyToLot(s32 lot)
{
    if (gGameFlowFlags.currentFamily == 0)
        return;
    if (Family* family = GetFamilyByNumber(gGameFlowFlags.currentFamily)) {
        family->SetLot(lot);
        family->SetFlagBit(kMovedInBit, 0);
    }
}

// ---- Loading and saving a house ------------------------------------------------------------------------

s32 Neighborhood::LoadHouse(NghResFile& file, s32 lot, u32 flag)
{
    // This reads the neighbourhood records again, so callers must not use Family pointers they
    // held before; EvictLot looks its family up again by number.
    s32 result = Load(file);
    if (result != 0)
        return result;

    mOtherLots.clear();
    // Family 0 is the active household while the house loads; the lot's own family takes over only
    // after a successful load.
    if (gWorldManager)
        gWorldManager->SetActiveHousehold(GetFamilyByNumber(0));
    file.SetCurrentHouse(u32(lot));

    const bool ownClock = gGameFlowFlags.houseOwnClock != 0;
    s16 kept[std::size(kKeptClock)] = {};
    // Taken before the house is loaded, because the load brings the house's own clock and date
    // into the same globals.
    if (!ownClock && gWorldGlobals)
        for (size_t i = 0; i < std::size(kKeptClock); ++i)
            kept[i] = gWorldGlobals->GetGlobal(kKeptClock[i]);

    u32 version = 0;
    result = gWorldManager ? gWorldManager->LoadHouse(file, &version) : -1;

    if (gWorldGlobals) {
        if (!ownClock) {
            for (size_t i = 0; i < std::size(kKeptClock); ++i)
                gWorldGlobals->SetGlobal(kKeptClock[i], kept[i]);
            // The period is worked out again from the restored hour so that the two agree, for
            // instance hour 18 with dusk.
            gWorldGlobals->SetGlobal(kGlobalPeriod, s16(PeriodOfHour(gWorldGlobals->GetGlobal(kGlobalHour))));
        }
        ERShader::UpdateTimeOfDay(gWorldGlobals->GetGlobal(kGlobalHour), gWorldGlobals->GetGlobal(kGlobalMinute));
    }

    if (result == 0) {
        mCurrentLot = lot;
        Family* household = lot != 0 ? GetFamilyForLot(lot) : nullptr;
        if (!household)
            household = GetFamilyByNumber(0);
        if (gWorldManager)
            gWorldManager->SetActiveHousehold(household);
        if (gWorldGlobals) {
            gWorldGlobals->SetGlobal(kGlobalFamily, s16(household ? household->GetNumber() : 0));
            gWorldGlobals->SetGlobal(kGlobalLot, s16(lot));
        }

        if (lot == 0) {
            if (gObjectModule)
                gObjectModule->KillAllObjects();
        } else {
            s32 x0 = 0, y0 = 0;
            GetLotPosition(lot, x0, y0);
            // The squared distance gives the same order as the true one without a root: offsets of
            // 3 and 4 give 25. The products are made in 64 bits so that large offsets do not
            // overflow.
            auto distance = [this, x0, y0](s32 other) {
                s32 x = 0, y = 0;
                GetLotPosition(other, x, y);
                return s64(x - x0) * (x - x0) + s64(y - y0) * (y - y0);
            };
            for (s32 other = kFirstLot; other <= kLastMapLot; ++other)
                if (other != lot)
                    mOtherLots.push_back(other);
            // Nearest lots come first. The stable sort keeps lots at equal distance in the order
            // of their numbers.
            std::stable_sort(mOtherLots.begin(), mOtherLots.end(),
                             [&distance](s32 a, s32 b) { return distance(a) < distance(b); });
        }

        if (gObjectModule) {
            gObjectModule->FinishLoad(file, version, flag);
            while (KillFirst([this](WorldObjectImpl* object) { return IsStrayPerson(object, mCurrentLot); })) {
            }
        }

        Family* current = GetFamilyByNumber(gGameFlowFlags.currentFamily);
        const s32 money = current ? current->GetMoney() : 0;
        // Members are respawned if the family lives elsewhere or has just moved in. A family
        // already settled on this lot is not respawned.
        if (current && (current->GetLot() != lot || current->GetFlagBit(kMovedInBit))) {
            const u32 savedA = gGameFlowFlags.scenarioA;
            const u32 savedB = gGameFlowFlags.scenarioB;
            // Both flags are raised only for the respawn and then put back, so the choice between
            // StoreFunds and SetFunds below sees the caller's scenarioB.
            gGameFlowFlags.scenarioA = 1;
            gGameFlowFlags.scenarioB = 1;
            current->RespawnMembers();
            gGameFlowFlags.scenarioA = savedA;
            gGameFlowFlags.scenarioB = savedB;
            current->SetFlagBit(kMovedInBit, 0);
        }
        if (gWorldGlobals) {
            if (gGameFlowFlags.scenarioB)
                gWorldGlobals->StoreFunds(money);
            else
                gWorldGlobals->SetFunds(money);
        }
        RefreshHouseholdFlags();
        MessageListener::Broadcast(kMsgHouseReady, 0);
    }

    // Reached even when the house itself failed to load, but not when the neighbourhood records
    // did, since that returns at the top.
    if (!gGameFlowFlags.scenarioA && !gGameFlowFlags.scenarioB)
        SetValue(kValueLastLot, s16(lot));
    return result;
}

s32 Neighborhood::SaveHouse(NghResFile& file)
{
    // The live funds are copied into the current family first, so that the records written at the
    // end carry its up-to-date money.
    if (Family* current = GetFamilyByNumber(gGameFlowFlags.currentFamily))
        if (gWorldGlobals)
            current->SetMoney(gWorldGlobals->GetTotalFunds());

    file.ClearHouse(file.GetCurrentHouse());
    const s32 result = gWorldManager ? gWorldManager->SaveHouse(file) : -1;

    // Orphans: characters of no family and no home lot. A refused deletion is passed over.
    for (bool deleted = true; deleted;) {
        deleted = false;
        // A deletion changes the list being walked, so the walk stops and starts again from the
        // beginning. A pass that deletes nothing ends the loop.
        for (Neighbor* neighbor : mNeighbors)
            if (neighbor && neighbor->HasDescription() && neighbor->GetPersonData(Neighbor::kFieldFamily) == 0 &&
                neighbor->GetPersonData(Neighbor::kFieldHomeLot) == 0 && DeleteNeighbor(neighbor) == 0) {
                deleted = true;
                break;
            }
    }

    // The neighbourhood records are written only after the house was saved; the orphans are gone
    // from memory either way.
    if (result == 0)
        Save(file, kNeighborhoodSaveVersion);
    return result;
}

// ---- Eviction -----------------------------------------------------------------------------------------

s32 Neighborhood::EvictLot(NghResFile& file, s32 lot, u32 clear)
{
    // Works only while no house is loaded. A lot without a family is accepted only when clear is
    // set.
    if (mCurrentLot != 0)
        return -1;
    Family* family = GetFamilyForLot(lot);
    if (!family && !clear)
        return -1;

    const s32 number = family ? family->GetNumber() : -1;
    if (family)
        family->SetLot(0);
    // LoadHouse reads the records back from the file, so the family's lot of 0 must be written
    // first or the load would undo it.
    Save(file, kNeighborhoodSaveVersion);
    gGameFlowFlags.evictionWord = 0;

    const s32 loaded = LoadHouse(file, lot, 0);
    if (loaded != 0) {
        // The load read the records again: the family is found anew by its number.
        if (Family* again = number >= 0 ? GetFamilyByNumber(number) : nullptr)
            again->SetLot(lot);
        return loaded;
    }
    family = number >= 0 ? GetFamilyByNumber(number) : nullptr;
    // LoadHouse filled the funds from the game's current family; here they become the evicted
    // family's money, or 0 when the lot had no family.
    if (gWorldGlobals)
        gWorldGlobals->SetFunds(family ? family->GetMoney() : 0);

    if (gObjectModule) {
        // Runs before objects are killed, while they can still act. Whatever this or the kills
        // change in the funds reaches the family, since its money is read from the funds only
        // afterwards.
        gObjectModule->RunTreeOnAllObjects("evict lot", 0);
        while (KillFirst([clear](WorldObjectImpl* object) {
            // The order decides: a kept object stays even if it is also marked for removal.
            // Objects with neither mark go only when clear is set, and then not if they stand on a
            // protected tile of the lot.
            if (object->IsKeptOnEviction())
                return false;
            if (object->IsRemovedOnEviction())
                return true;
            if (!clear)
                return false;
            TileLocation tile;
            object->GetTileLocation(&tile);
            return !(object->IsOnLot() && IsProtectedTile(tile.GetX(), tile.GetY(), tile.GetLevel()));
        })) {
        }
    }

    if (clear && gRoomManager) {
        const TileWalls none;
        // The outermost ring of tiles is left alone: a width of 64 clears x from 1 to 62. Only the
        // ground level is touched.
        for (s32 y = 1; y <= gRoomManager->GetHeight() - 2; ++y)
            for (s32 x = 1; x <= gRoomManager->GetWidth() - 2; ++x)
                if (!IsProtectedTile(x, y, TileLocation::kGroundLevel)) {
                    gRoomManager->SetFloor(TileLocation(x, y, TileLocation::kGroundLevel), 0);
                    gRoomManager->SetTileWalls(TileLocation(x, y, TileLocation::kGroundLevel), none);
                }
    }

    if (family && gWorldGlobals) {
        family->SetMoney(gWorldGlobals->GetTotalFunds());
        gWorldGlobals->SetFunds(0);
        gWorldGlobals->SetGlobal(26, 0);
        gWorldGlobals->ClearLedger();
        // The family's lot is already 0, so its worth is money plus property value, not the live
        // funds. Funds of 2000 and a property value of 15000 give 17000 in money. The property
        // value is set to 0 only afterwards, or it would be lost.
        family->SetMoney(GetFamilyWorth(family));
        family->SetPropertyValue(0);
    }

    MessageListener::Broadcast(kMsgRebuildRooms, 0);

    if (clear)
        for (bool deleted = true; deleted;) {
            deleted = false;
            for (Neighbor* neighbor : mNeighbors)
                if (neighbor && neighbor->GetPersonData(Neighbor::kFieldHomeLot) == lot) {
                    // The walk restarts after each successful deletion, and the first refusal ends
                    // the whole loop, which would otherwise pick the same neighbour forever.
                    deleted = DeleteNeighbor(neighbor) == 0;
                    break;
                }
        }

    const s32 saved = SaveHouse(file);
    // If the save fails, the family gets its lot back in memory. AfterEviction runs in both cases.
    if (saved != 0 && family)
        family->SetLot(lot);
    AfterEviction();
    return saved;
}
