// The neighbourhood's family operations (see neighborhood.h and family.h): finding, creating and deleting
// families, moving persons between them, borrowing a person into family 1 and the friend count.
#include <algorithm>

#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/usertypeservices.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/cakprogress.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/gameflowflags.h"

namespace {

// Number of the family that BorrowIntoFamilyOne moves a guest into. GetFamilyByNumber and
// GetFamilyForLot both treat this number as a special case.
constexpr s32 kBorrowingFamily = 1;
constexpr s32 kLastCityLot = 12;            // lots up to here never count family 1 as their family
// Both ends are included: GetFamilyFriendCount takes relationship classes 6 to 9 as friends, while
// 5 and 10 do not count.
constexpr s32 kFriendClassFirst = 6;
constexpr s32 kFriendClassLast = 9;

// The person object of a person id while it is on the lot, as its person facet.
Person* LivePerson(u32 personId)
{
    if (!gObjectModule)
        return nullptr;
    WorldObjectImpl* object = gObjectModule->FindPersonByTypeId(personId);
    return object ? PersonFacetOf(object) : nullptr;
}

// The object database's user-type saves place a person's picture by family: they ask whichever
// neighbourhood is current when they run (none before start-up or after shutdown: nothing is found).
s32 UserTypeFindFamilyOfPerson(u32 personId, s32* number, s32* member)
{
    // The search writes into locals so that either caller pointer may be null, and neither is
    // touched when nothing is found.
    s32 foundNumber = 0, foundMember = 0;
    if (!gNeighborhood || !gNeighborhood->FindFamilyOfPerson(personId, foundNumber, foundMember))
        return 0;
    if (number)
        *number = foundNumber;
    if (member)
        *member = foundMember;
    return 1;
}

Family* UserTypeGetFamilyByNumber(s32 number)
{
    return gNeighborhood ? gNeighborhood->GetFamilyByNumber(number) : nullptr;
}

s32 UserTypeHasMember(Family* family, u32 personId) { return family ? family->HasMember(personId) : 0; }
s32 UserTypeGetLot(Family* family) { return family ? family->GetLot() : 0; }

} // namespace

void RegisterNeighborhoodUserTypeServices()
{
    // The registry sets the relationship names of the same services: they are kept.
    UserTypeServices services = GetUserTypeServices();
    services.findFamilyOfPerson = &UserTypeFindFamilyOfPerson;
    services.getFamilyByNumber = &UserTypeGetFamilyByNumber;
    services.hasMember = &UserTypeHasMember;
    services.getLot = &UserTypeGetLot;
    SetUserTypeServices(services);
}

Family* Neighborhood::GetFamilyAt(s32 index) const
{
    return index >= 0 && index < GetFamilyCount() ? mFamilies[size_t(index)] : nullptr;
}

// A family that really has the number wins. The answer's own number can differ from the one asked
// for, but only through the fallback for number 1 below.
Family* Neighborhood::GetFamilyByNumber(s32 number) const
{
    for (Family* family : mFamilies)
        if (family->GetNumber() == number)
            return family;
    // With scenarioA set and no family numbered 1, the family of the current lot stands in. If
    // family 7 lives on the current lot, asking for 1 then answers family 7.
    if (number == kBorrowingFamily && gGameFlowFlags.scenarioA)
        return GetFamilyForLot(mCurrentLot);
    return nullptr;
}

// Family 1 is passed over on lots up to 12, so another family on the same lot can be found: family
// 1 on lot 5 is skipped, on lot 13 it is answered.
Family* Neighborhood::GetFamilyForLot(s32 lot) const
{
    for (Family* family : mFamilies)
        if (family->GetLot() == lot && (lot > kLastCityLot || family->GetNumber() != kBorrowingFamily))
            return family;
    return nullptr;
}

Family* Neighborhood::AddNewFamily(Family* family)
{
    s32 greatest = 0;   // families still at -1 count as lower than the first order, 1
    for (const Family* other : mFamilies)
        greatest = std::max(greatest, other->GetCreationOrder());
    // The reset comes before the order and the money are set, so it cannot undo them. With
    // existing orders 1, 4 and -1 the new family gets 5; in an empty list it gets 1.
    family->ResetValues();
    family->SetCreationOrder(greatest + 1);
    family->SetMoney(NeighborhoodTuning::GetMoneyForNewFamily());
    mFamilies.push_back(family);
    SortFamilies();
    return family;
}

// Takes the lowest free number from 1 up, and answers null without allocating when every number up
// to kFamilyNumberMax is taken. While scenarioA is set, number 1 also counts as taken if the
// current lot's family stands in for it.
Family* Neighborhood::CreateFamily()
{
    s32 number = 1;
    while (GetFamilyByNumber(number))
        if (++number > kFamilyNumberMax)
            return nullptr;
    Family* family = new Family();
    family->SetNumber(number);
    return AddNewFamily(family);
}

Family* Neighborhood::CreateNumberedFamily(s32 number)
{
    if (number < 1 || number > kFamilyNumberMax || GetFamilyByNumber(number))
        return nullptr;
    Family* family = new Family();
    family->SetNumber(number);
    return AddNewFamily(family);
}

// The number is only checked for being free here; the range 1 to kFamilyNumberMax that
// CreateNumberedFamily enforces does not apply.
Family* Neighborhood::CreateProgressFamily(s32 number)
{
    if (GetFamilyByNumber(number))
        return nullptr;
    Family* family = new CakProgress();
    family->SetNumber(number);
    return AddNewFamily(family);
}

// Family 0 cannot be deleted, nor can a family that still has a lot: its lot must be set to 0
// first.
s32 Neighborhood::DeleteFamily(Family* family)
{
    if (!family || family->GetNumber() == 0 || family->GetLot() != 0)
        return -1;
    // The list owns its families, so a pointer that is not in it is refused rather than deleted.
    auto found = std::find(mFamilies.begin(), mFamilies.end(), family);
    if (found == mFamilies.end())
        return -1;
    mFamilies.erase(found);
    delete family;
    return 0;
}

// Goes by the families' member lists, not by the family field of the neighbour record, but a
// person without a record is never found. The outputs are written only on success.
bool Neighborhood::FindFamilyOfPerson(u32 personId, s32& number, s32& index) const
{
    if (!FindNeighborByPersonId(personId))
        return false;
    for (Family* family : mFamilies)
        for (s32 m = 0; m < family->GetMemberCount(); ++m)
            if (*family->GetMemberAt(m) == personId) {
                number = family->GetNumber();
                index = m;
                return true;
            }
    return false;
}

// Membership is held in three places that must agree: the family's member list, the neighbour
// record and, while the person is on the lot, the live person's data. The list is changed first,
// so a refusal there leaves the other two untouched.
s32 Neighborhood::AddFamilyMember(Neighbor* neighbor, Family* family)
{
    if (!neighbor || !family)
        return -1;
    const u32 personId = neighbor->GetPersonId();
    if (!family->AddMember(personId))
        return -1;
    RefreshHouseholdFlags();
    // Refreshing the flags runs other code; the member must still be there.
    if (!family->FindMember(personId))
        return -1;
    const s16 number = s16(family->GetNumber());
    if (Person* person = LivePerson(personId)) {
        person->SetPersonData(Neighbor::kFieldFamily, number);
        person->SetPersonData(Neighbor::kFieldHomeLot, 0);
    }
    neighbor->SetPersonData(Neighbor::kFieldFamily, number);
    neighbor->SetPersonData(Neighbor::kFieldHomeLot, 0);
    family->MarkFriendCountStale();
    MessageListener::Broadcast(kMsgFamilyChanged, 0);
    return 0;
}

// The record's family field chooses the family, and that family's list must contain the person
// too; otherwise nothing is changed. The home lot is left as it is.
s32 Neighborhood::RemoveFamilyMember(Neighbor* neighbor)
{
    if (!neighbor)
        return -1;
    // Field value 0 means no family, so family 0 is not looked up for it.
    const s32 number = neighbor->GetPersonData(Neighbor::kFieldFamily);
    Family* family = number != 0 ? GetFamilyByNumber(number) : nullptr;
    const u32 personId = neighbor->GetPersonId();
    if (!family || !family->HasMember(personId))
        return -1;
    if (Person* person = LivePerson(personId))
        person->SetPersonData(Neighbor::kFieldFamily, 0);
    neighbor->SetPersonData(Neighbor::kFieldFamily, 0);
    family->RemoveMember(personId);
    RefreshHouseholdFlags();
    family->MarkFriendCountStale();
    MessageListener::Broadcast(kMsgFamilyChanged, 0);
    return 0;
}

s32 Neighborhood::BorrowIntoFamilyOne(Neighbor* neighbor)
{
    Family* one = GetFamilyByNumber(kBorrowingFamily);
    if (!neighbor || !one || one->HasMember(neighbor->GetPersonId()) ||
        neighbor->GetPersonData(Neighbor::kFieldFamily) == 0)
        return -1;
    // mBorrowedFrom can remember only one home family, so an earlier guest goes home before the
    // next one comes.
    ReturnBorrowedMember();
    if (mBorrowedFrom != 0)
        return -1;
    // Must be read before the removal, which sets the record's family field to 0.
    mBorrowedFrom = u16(neighbor->GetPersonData(Neighbor::kFieldFamily));
    if (RemoveFamilyMember(neighbor) != 0)
        return -1;
    return AddFamilyMember(neighbor, GetFamilyByNumber(kBorrowingFamily));
}

void Neighborhood::ReturnBorrowedMember()
{
    if (mBorrowedFrom == 0)
        return;
    Family* one = GetFamilyByNumber(kBorrowingFamily);
    // The guest is taken to be the second member of family 1, at index 1. Reordering that family's
    // members while a guest is there would send the wrong person home.
    const u32* guest = one ? one->GetMemberAt(1) : nullptr;
    Neighbor* neighbor = guest ? FindNeighborByPersonId(*guest) : nullptr;
    Family* home = neighbor ? GetFamilyByNumber(mBorrowedFrom) : nullptr;
    if (home && RemoveFamilyMember(neighbor) == 0) {
        one->ClearFlags(Family::kFlagBorrowedGuest);
        AddFamilyMember(neighbor, home);
    }
    // Cleared even when the guest or the home family could not be found, so that a lost guest does
    // not block later borrowing.
    mBorrowedFrom = 0;
}

// Counts persons outside the family who are friends of at least one member. The stored count is
// answered until it is marked stale, as adding or removing a member does.
s32 Neighborhood::GetFamilyFriendCount(Family* family)
{
    if (!family)
        return 0;
    if (!family->IsFriendCountStale())
        return family->GetFriendCount();
    s32 count = 0;
    for (const Neighbor* other : mNeighbors) {
        if (!other || family->HasMember(other->GetPersonId()) ||
            other->GetPersonData(Neighbor::kFieldFamily) == 0)
            continue;
        for (s32 m = 0; m < family->GetMemberCount(); ++m) {
            const Neighbor* member = FindNeighborByPersonId(*family->GetMemberAt(m));
            // The relationship is judged from the member towards the other person. A member
            // without a record gives 0, which lies outside the friend classes.
            const s32 relation = member ? member->ClassifyRelationship(other) : 0;
            if (relation >= kFriendClassFirst && relation <= kFriendClassLast) {
                ++count;
                // One friendly member is enough: a neighbour who is a friend of three members
                // still adds 1, not 3.
                break;
            }
        }
    }
    family->SetFriendCount(count);
    return count;
}
