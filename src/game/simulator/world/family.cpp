// A family of the neighbourhood (see family.h).
#include "simulator/world/family.h"

#include <algorithm>

#include "foundation/fixedstring.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Keeps one household's values and member list, and moves them to and from its record in the
// neighbourhood file. Load and Save both go through Stream, so a single field order serves reading
// and writing. Members are held as bare person ids; the methods that need the persons themselves
// look them up through the neighbourhood and the object module, and do nothing while either is
// absent.
constexpr char16_t kNameMarker = u'#';


} // namespace

// Defined with the neighbourhood: what the registry registered.
extern NeighborhoodHooks gNeighborhoodHooks;

// The number starts at -1, which Save refuses to write, and the friend count starts stale, so that
// its 0 is not taken for a computed count.
Family::Family()
    : mNumber(-1), mLot(0), mCreationOrder(-1), mMoney(0), mPropertyValue(0), mFriendCount(0),
      mFriendCountStale(1), mFlags(0)
{
}

Family::~Family() = default;

void Family::RespawnMembers()
{
    // The old objects go first, so that a member still on the lot does not end up with two.
    RemoveMemberObjects();
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood || !gObjectModule)
        return;
    // The person type to create comes from the neighbour record, so an id without a record is
    // passed over.
    for (u32 personId : mMembers)
        if (Neighbor* neighbor = neighborhood->FindNeighborByPersonId(personId))
            gObjectModule->CreatePerson(neighbor->GetPersonType());
}

void Family::RemoveMemberObjects()
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood || !gObjectModule)
        return;
    // Killing runs other code; the member list itself is not changed by it, but copy it to be sure.
    const std::vector<u32> members = mMembers;
    for (u32 personId : members) {
        if (!neighborhood->FindNeighborByPersonId(personId))
            continue;
        if (WorldObjectImpl* person = gObjectModule->FindPersonByTypeId(personId))
            gObjectModule->KillObject(person->GetObjectId());
    }
}

// Later ids move down one place and keep their order, so a pointer from GetMemberAt or FindMember
// must not be held across this call. The friend count's stale mark is not touched here.
void Family::RemoveMember(u32 personId)
{
    auto found = std::find(mMembers.begin(), mMembers.end(), personId);
    if (found != mMembers.end())
        mMembers.erase(found);
}

u32 Family::HandleMessage(u32, u32) { return 0; }

s32 Family::GetMemberCount() const { return s32(mMembers.size()); }

// The pointer leads into the member list itself: a write through it replaces the id without
// AddMember's check for duplicates.
u32* Family::GetMemberAt(s32 index)
{
    if (index < 0 || index >= GetMemberCount())
        return nullptr;
    return &mMembers[size_t(index)];
}

s32 Family::GetChunkId(s32 number) const { return number; }

u32* Family::FindMember(u32 personId)
{
    auto found = std::find(mMembers.begin(), mMembers.end(), personId);
    return found != mMembers.end() ? &*found : nullptr;
}

s32 Family::HasMemberObject(const WorldObjectImpl* object) const
{
    if (!object || !object->GetObjectType())
        return 0;
    return HasMember(object->GetObjectType()->GetTypeId());
}

s32 Family::HasMember(u32 personId) const
{
    return std::find(mMembers.begin(), mMembers.end(), personId) != mMembers.end() ? 1 : 0;
}

// The check before the append keeps the ids unique; a second copy would survive RemoveMember,
// which erases one occurrence.
bool Family::AddMember(u32 personId)
{
    if (HasMember(personId))
        return false;
    mMembers.push_back(personId);
    return true;
}

s32 Family::Load(ResFile& file, s32 number)
{
    // A negative number names no chunk, so nothing is read and the number returns to the -1 that
    // Save refuses.
    if (number < 0) {
        mNumber = -1;
        mName = RefWString();
        return 0;
    }
    mNumber = number;
    // Emptied before the read, so that a read failing before it reaches the list leaves no earlier
    // members behind.
    mMembers.clear();
    // A result of 0 means success and becomes 1 here. The id is passed as 16 bits, which hold
    // every number up to 32767.
    return ReconBlob::LoadFromResource(*this, file, s16(GetChunkId(number)), nullptr) == 0 ? 1 : 0;
}

s32 Family::Save(ResFile& file)
{
    if (mNumber == -1)
        return 0;
    // The record version is the family's own, whatever the neighbourhood saves with.
    return ReconBlob::SaveAsResource(*this, kFamilyRecordVersion, file, s16(GetChunkId(mNumber))) == 0 ? 1 : 0;
}

void Family::ResetValues()
{
    mLot = 0;
    mMoney = 0;
    mPropertyValue = 0;
    mFriendCount = 0;
}

void Family::Stream(Recon& recon, u32)
{
    const bool load = recon.GetMode() == Recon::kLoad;
    // The lot has to come in before the name, because ResolveNameMarker chooses by it.
    recon.StreamLongs(&mLot, 1);
    recon.StreamLongs(&mCreationOrder, 1);
    // A save never writes more than the cap; a load takes what was stored.
    if (!load)
        SetMoney(mMoney);
    recon.StreamLongs(&mMoney, 1);
    recon.StreamLongs(&mPropertyValue, 1);
    recon.StreamLongs(&mFriendCount, 1);
    recon.StreamWords(&mFlags, 1);

    u32 count = u32(mMembers.size());
    recon.StreamWords(&count, 1);
    if (load) {
        // The count comes from the card: more ids than the bytes left could hold is a damaged record.
        if (count > ReconLimits::WordsLeft(recon)) {
            // With a count of 10 and only 6 words left, for example, the list ends empty and the
            // name is not read.
            mMembers.clear();
            ReconLimits::FailShort(recon);
            return;
        }
        mMembers.assign(count, 0);
    }
    if (count != 0)
        recon.StreamWords(mMembers.data(), count);

    recon.StreamWideString(mName);
    // The marker is examined only after a read without error, since the name may otherwise be
    // incomplete.
    if (load && recon.GetError() == 0)
        ResolveNameMarker();
}

void Family::ResolveNameMarker()
{
    if (mName.IsEmpty() || mName[0] != kNameMarker)
        return;
    if (!IsScenarioLot(mLot) && gNeighborhoodHooks.resolveHouseDataText) {
        gNeighborhoodHooks.resolveHouseDataText(mName);
        return;
    }
    // Reached on a scenario lot or when no resolver is registered: the marker is dropped and the
    // key stays, so "#abc" becomes "abc".
    mName = mName.Substr(1, kFamilyNameKeyUnits);
}

void Family::GetName(FixedWString& out) const { out.Assign(mName.CStr()); }

void Family::SetName(const FixedWString& name) { mName = name.CStr(); }

void Family::GetDisplayName(FixedWString& out) const
{
    out.Assign(mName.CStr());
    out.AppendChar(u'_');
    out.AppendInt(mNumber);
}

// For example, 1200000 is stored as 999999, while -50 stays -50.
void Family::SetMoney(s32 money) { mMoney = std::min(money, kFamilyMoneyCap); }

s32 Family::GetWorth()
{
    Neighborhood* neighborhood = GetNeighborhood();
    return neighborhood ? neighborhood->GetFamilyWorth(this) : 0;
}

s32 Family::GetFamilyFriendCountOf()
{
    Neighborhood* neighborhood = GetNeighborhood();
    return neighborhood ? neighborhood->GetFamilyFriendCount(this) : 0;
}

void Family::SetFriendCount(s32 count)
{
    mFriendCount = count;
    mFriendCountStale = 0;
}

void Family::SetFlagBit(u32 bit, u32 on)
{
    if (bit > 3)
        return;
    // Clearing first lets one path serve both cases: from flags 6, bit 1 off gives 4 and bit 0 on
    // gives 7.
    mFlags &= ~(1u << bit);
    if (on)
        mFlags |= 1u << bit;
}

// The range test comes before the shift, because shifting a 32-bit word by 32 or more is
// undefined.
u32 Family::GetFlagBit(u32 bit) const { return bit <= 3 ? (mFlags >> bit) & 1 : 0; }

bool Family::GetValuePointer(s32, s16** out)
{
    if (out)
        *out = nullptr;
    return false;
}
