// The neighbourhood (see neighborhood.h): values, the 'NGBH' record, loading and saving, the family list
// and the queries on neighbours. The family operations live in neighborhoodfamilies.cpp.
#include "simulator/world/neighborhood.h"

#include <algorithm>
#include <cmath>

#include "foundation/debugstream.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/tuningtable.h"
#include "simulator/world/family.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldlookups.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

// Holds the global neighbourhood pointer and the hook table, and fills, queries and writes the
// neighbourhood. Load works in a fixed order: the stored values through Stream, then the person
// records, then the families, whose members are checked against those records, and last the
// repairs that need both lists. Save streams the same values out, followed by the records and
// families. Families and person records are owned through raw pointers and tied together by person
// ids and family numbers. Hooks affect a load only if they are set before it.
Neighborhood* gNeighborhood = nullptr;
NeighborhoodHooks gNeighborhoodHooks = {};

Neighborhood* GetNeighborhood() { return gNeighborhood; }

// Replaces the whole table, so a hook left null in the argument is unregistered even if it was set
// before.
void Neighborhood::SetHooks(const NeighborhoodHooks& hooks) { gNeighborhoodHooks = hooks; }

const NeighborhoodHooks& Neighborhood::GetHooks() { return gNeighborhoodHooks; }

namespace {

constexpr u8  kNoOverride = 255;
constexpr s32 kFieldHouseholdFlag = 32;          // object data field rewritten by RefreshHouseholdFlags
constexpr s32 kFieldInspected = 58;
constexpr s32 kDefaultFamilyNumber = 0;
constexpr s32 kScenarioFamilyFirst = 20;
constexpr s32 kScenarioFamilyLast = 27;
// Printed in the missing-file message in place of the real line, so the text stays the same when
// code above it moves.
constexpr u32 kMissingFileLine = 279;

// Person types that never get a neighbour record of their own.
constexpr u32 kTypesWithoutRecord[] = {0x8A48EF3D, 0x5171D15D, 0x57D37970, 0xE9C38767, 0x608A1D66};

// Object types a playable lot must hold, in the order they are reported.
constexpr u32 kRequiredTypes[] = {0x81E6BEF9, 0xAED879C5};

struct MapPosition {
    s32 x;
    s32 y;
};
// Indexed by lot number - 1: lot 1 is at (636, 102) and lot 9 at (527, 548).
constexpr MapPosition kLotPositions[] = {
    {636, 102}, {359, 230}, {209, 305}, {522, 381}, {105, 482}, {376, 454}, {672, 477}, {277, 555}, {527, 548},
};


bool HasRecordOfItsOwn(u32 typeId)
{
    for (u32 id : kTypesWithoutRecord)
        if (id == typeId)
            return false;
    return true;
}

// A null hook gives 255, the same answer as a registered hook that has no override, so callers
// test one value.
u8 OverrideOf(u8 (*hook)()) { return hook ? hook() : kNoOverride; }

} // namespace

// ---- Tuning -------------------------------------------------------------------------------------------

f32  NeighborhoodTuning::sArchitectureValueMultiplier = 0.7f;
s32  NeighborhoodTuning::sMoneyForNewFamily = 20000;
bool NeighborhoodTuning::sRead = false;

s32 NeighborhoodTuning::GetResFileId() { return GetGlobalResFileIndex(); }

void NeighborhoodTuning::Read()
{
    // Without a table the current values stay as they are, which on a first read means the
    // defaults.
    TuningTable* table = TuningTable::New();
    if (!table)
        return;
    table->AddRef();   // a fresh table holds no reference: the Release below ends it
    const s32 file = GetResFileId();
    if (file != -1)
        table->Load(file, GetTableNumber());
    sArchitectureValueMultiplier = table->GetValue("architecture value multiplier", 0.7f);
    // Truncated toward zero; a value beyond the 32-bit range is held at its end.
    const f32 money = table->GetValue("money for new family", 20000.0f);
    // NaN is tested first because it fails both range comparisons and would reach the cast, where
    // converting it is undefined. As an f32 the upper limit rounds to 2147483648, so any value
    // that passes both comparisons fits in 32 bits.
    if (std::isnan(money))
        sMoneyForNewFamily = 0;
    else if (money >= 2147483647.0f)
        sMoneyForNewFamily = 2147483647;
    else if (money <= -2147483648.0f)
        sMoneyForNewFamily = -2147483647 - 1;
    else
        sMoneyForNewFamily = s32(money);
    table->Release();
}

void NeighborhoodTuning::ReadOnce()
{
    if (sRead)
        return;
    // Set before the read, so a read that finds no table still counts and is not repeated until
    // Reset.
    sRead = true;
    Read();
}

void NeighborhoodTuning::Reset()
{
    sArchitectureValueMultiplier = 0.7f;
    sMoneyForNewFamily = 20000;
    sRead = false;
}

// ---- Construction -------------------------------------------------------------------------------------

Neighborhood::Neighborhood()
    : mNameBuffer{}, mName(mNameBuffer, kNameCapacity), mBorrowedFrom(0), mStash(0), mCurrentLot(0),
      mValues{}, mLoadedVersion(0)
{
}

Neighborhood::~Neighborhood() { Clear(); }

// Ends the life of each family and neighbour, so pointers obtained earlier from the lookups dangle
// afterwards. Values, name, current lot and other lots are left alone; Load relies on this to
// carry the tutorial stage over. Empty neighbour slots need no test, since deleting null does
// nothing.
void Neighborhood::Clear()
{
    for (Family* family : mFamilies)
        delete family;
    mFamilies.clear();
    for (Neighbor* neighbor : mNeighbors)
        delete neighbor;
    mNeighbors.clear();
}

void Neighborhood::AppendFamily(Family* family)
{
    if (!family)
        return;
    mFamilies.push_back(family);
    SortFamilies();
}

// ---- Values -------------------------------------------------------------------------------------------

void Neighborhood::RaiseValueZero(s32 value)
{
    if (value > mValues[kValueHighWater])
        mValues[kValueHighWater] = s16(value);
}

s16 Neighborhood::GetValue(s32 index) const
{
    return index >= 0 && index < kNeighborhoodValueCount ? mValues[index] : 0;
}

// The pointer leads into the object's own array: writes through it take effect at once, and it is
// valid as long as the neighbourhood exists.
s16* Neighborhood::GetValueAddress(s32 index)
{
    return index >= 0 && index < kNeighborhoodValueCount ? &mValues[index] : nullptr;
}

void Neighborhood::SetValue(s32 index, s16 value)
{
    if (index >= 0 && index < kNeighborhoodValueCount)
        mValues[index] = value;
}

s32 Neighborhood::GetOtherLot(s32 index) const
{
    return index >= 0 && index < GetOtherLotCount() ? mOtherLots[size_t(index)] : 0;
}

void Neighborhood::GetLotPosition(s32 lot, s32& x, s32& y) const
{
    // Set first, so both outputs are defined for a lot without a position; lot 10 gives (0, 0).
    x = 0;
    y = 0;
    if (lot >= 1 && lot <= s32(std::size(kLotPositions))) {
        x = kLotPositions[lot - 1].x;
        y = kLotPositions[lot - 1].y;
    }
}

s32 Neighborhood::GetLotValue(const WorldGlobals& globals)
{
    // The architecture part is scaled and truncated by itself before the sum. With a multiplier of
    // 0.7, a value A of 1001 adds 700.
    const f32 architecture = f32(globals.GetValueA()) * NeighborhoodTuning::GetArchitectureValueMultiplier();
    return s32(globals.GetValueC() + globals.GetValueB()) + s32(architecture);
}

// ---- The 'NGBH' record ----------------------------------------------------------------------------------

void Neighborhood::Stream(Recon& recon, u32 version)
{
    const bool load = recon.GetMode() == Recon::kLoad;
    // Taken before StreamShorts, which overwrites the array when loading.
    const s16 stage = mValues[kValueTutorialStage];
    recon.StreamShorts(mValues, kNeighborhoodValueCount);
    if (load) {
        // The tutorial stage is the running game's, not the file's; a stage past the first starts over.
        mValues[kValueTutorialStage] = stage > 1 ? 0 : stage;
        // Applied after the stage rule above, so an override wins over it: a running stage of 3
        // becomes 0, then an override of 5 makes it 5. An override of 0 counts too, as only 255
        // means none.
        const u8 stageOverride = OverrideOf(gNeighborhoodHooks.tutorialStageOverride);
        if (stageOverride < kNoOverride)
            mValues[kValueTutorialStage] = stageOverride;
        const u8 houseOverride = OverrideOf(gNeighborhoodHooks.tutorialHouseOverride);
        if (houseOverride < kNoOverride)
            mValues[kValueTutorialHouse] = houseOverride;
    }
    recon.StreamWideStringBuffer(mName);
    // A version 92 record ends after the name. Loading one sets the number to 0, so that it does
    // not survive from the neighbourhood loaded before; saving at such a version leaves the member
    // untouched.
    if (version >= kBorrowedFamilyVersion)
        recon.StreamShorts(&mBorrowedFrom, 1);
    else if (load)
        mBorrowedFrom = 0;
}

// ---- Loading and saving ---------------------------------------------------------------------------------

s32 Neighborhood::Load(ResFile& file)
{
    // Reads the neighbourhood into this object, replacing its families and neighbours. If 'NGBH'
    // cannot be read, the person records and type attributes are skipped, but families are still
    // loaded and the repairs at the end still run, so the default family exists whatever the
    // result.
    NeighborhoodTuning::ReadOnce();
    Clear();
    if (gObjectDatabase)
        gObjectDatabase->RemoveUserTypes();

    u32 version = 0;
    s32 result = ReconBlob::LoadFromResource(*this, file, kNeighborhoodChunkId, &version);
    if (result == 0)
        mLoadedVersion = version;
    // Taken after Stream, so the stash starts equal to value 35; Save writes the stash back while
    // scenario flag A is set.
    mStash = mValues[kValueStashed];
    // User types go in before the person records, because a record whose person type is not found
    // is dropped below.
    if (gObjectDatabase)
        gObjectDatabase->LoadUserTypes(file);

    if (result == 0) {
        result = LoadNeighbors(file);
        for (size_t i = 0; i < mNeighbors.size(); ++i)
            if (mNeighbors[i] && !mNeighbors[i]->GetPersonType()) {
                gDebugStream << __FILE__ << "(" << kMissingFileLine << "): Missing file: " << mNeighbors[i]->GetName()
                             << "\r\n";
                // The slot is emptied rather than erased, so later ids hold: erasing slot 0 would
                // turn neighbour 3 into neighbour 2.
                DestroyNeighborSlot(i);
            }
        if (gObjectDatabase)
            gObjectDatabase->LoadTypeAttributes(file);
    }
    // Covers a missing 'NGBH' as well as a missing 'NBRS'; other errors are kept and returned at
    // the end.
    if (result == kResFileNoSuchResource)
        result = 0;

    // Must follow LoadNeighbors: family members without a person record are removed as each family
    // is read.
    LoadFamilies(file);
    if (!GetFamilyByNumber(kDefaultFamilyNumber)) {
        Family* family = new Family();
        family->SetNumber(kDefaultFamilyNumber);
        family->SetNameString(RefWString(u"Default"));
        // Added without sorting, since the sort just below places it along with the loaded
        // families.
        mFamilies.push_back(family);
    }
    SortFamilies();
    DropEmptyScenarioFamilies();
    AddMissingNeighbors();
    // Runs after AddMissingNeighbors, so the newly added records get a family number too.
    AssignFamilyNumbersToNeighbors();
    ResolvePlayerNeighbors();
    return result;
}

void Neighborhood::LoadFamilies(ResFile& file)
{
    const u16 count = file.CountResources(kFamilyTypeId);
    // Resource positions count from 1. A blob that cannot be fetched or identified is skipped and
    // the rest still load.
    for (s32 position = 1; position <= s32(count); ++position) {
        ResourceBlob* blob = file.GetResourceAt(kFamilyTypeId, position, ReconBlob::SwapHeaderOnLoad);
        if (!blob)
            continue;
        s16 storedId = 0;
        if (file.GetResourceId(blob, storedId) != 0)
            continue;
        const u16 id = u16(storedId);
        // Id -1 reads as 0xFFFF once unsigned; a chunk with that id is not loaded as a family.
        if (id >= 0xFFFF)
            continue;
        // One bit of the chunk id selects the class. It is masked off before Load, which gets the
        // remaining bits as the number.
        Family* family = (id & kProgressChunkBit) ? new CakProgress() : new Family();
        family->Load(file, s32(id & ~u16(kProgressChunkBit)));
        mFamilies.push_back(family);
        // Walks from the last member down, so a removal does not shift the members still to be
        // visited. The id is copied out first, because GetMemberAt points into the list that
        // RemoveMember changes.
        for (s32 m = family->GetMemberCount(); m-- > 0;) {
            const u32 personId = *family->GetMemberAt(m);
            if (!FindNeighborByPersonId(personId))
                family->RemoveMember(personId);
        }
    }
}

void Neighborhood::DropEmptyScenarioFamilies()
{
    // Looks families up by number instead of walking mFamilies, because DeleteFamily may change
    // that list.
    for (s32 number = kScenarioFamilyFirst; number <= kScenarioFamilyLast; ++number) {
        Family* family = GetFamilyByNumber(number);
        if (!family || family->GetMemberCount() != 0)
            continue;
        // Lots count from 1 and house indexes from 0, so lot 13 discards house 12. This has to
        // come before the lot is cleared below.
        if (IsScenarioLot(family->GetLot()))
            HouseRecon::DiscardHouseObjects(family->GetLot() - 1);   // a house index
        family->SetLot(0);
        DeleteFamily(family);
    }
}

void Neighborhood::AddMissingNeighbors()
{
    if (!gObjectDatabase)
        return;
    // Passing null starts the walk over the types. The lookup by type keeps a person who already
    // has a record from getting a second one.
    for (ObjectType* type = gObjectDatabase->GetNextType(nullptr); type; type = gObjectDatabase->GetNextType(type))
        if (type->IsPerson() && HasRecordOfItsOwn(type->GetTypeId()) && !FindNeighborByType(type))
            AddNeighborForType(type);
}

void Neighborhood::AssignFamilyNumbersToNeighbors()
{
    // Clears first, so a number stored for a family that no longer lists the person does not
    // linger. Neighbours in no family keep 0, the default family's number; one listed in two
    // families gets the number of the one later in the list.
    for (Neighbor* neighbor : mNeighbors)
        if (neighbor)
            neighbor->SetPersonData(Neighbor::kFieldFamily, 0);
    for (Family* family : mFamilies)
        for (s32 m = 0; m < family->GetMemberCount(); ++m)
            if (Neighbor* neighbor = FindNeighborByPersonId(*family->GetMemberAt(m)))
                neighbor->SetPersonData(Neighbor::kFieldFamily, s16(family->GetNumber()));
}

void Neighborhood::ResolvePlayerNeighbors()
{
    // Player 1's value is kept when no reference is set or it does not resolve. Player 2's value
    // is always rewritten, and 0 means none, as neighbour ids start at 1.
    if (gGameFlowFlags.playerRefSet[0])
        if (Neighbor* player1 = NeighborRef::Resolve(gGameFlowFlags.playerRef[0]))
            mValues[kValuePlayer1] = player1->GetId();
    Neighbor* player2 = nullptr;
    if (gGameFlowFlags.twoPlayer && gGameFlowFlags.playerRefSet[1])
        player2 = NeighborRef::Resolve(gGameFlowFlags.playerRef[1]);
    mValues[kValuePlayer2] = player2 ? player2->GetId() : 0;
}

// Writes the neighbourhood's chunks into the file. The result covers 'NGBH' and 'NBRS': a failure
// in the first skips the second, while families and type data are written either way.
s32 Neighborhood::Save(NghResFile& file, u32 version)
{
    // The chunks written below replace these lists whole, so a family deleted since the last save leaves
    // nothing behind.
    file.ClearUserLists(false);
    file.ClearNeighborhoodLists();
    // Must happen before the values are streamed, or the file would hold the previous tutorial
    // house.
    if (gWorldGlobals && gWorldGlobals->GetGlobal(26) != 0)
        mValues[kValueTutorialHouse] = s16(mCurrentLot);

    // Value 35 is swapped just for the write. With a live 1 and a stash of 0 under scenario flag
    // A, the file gets 0 and the game has 1 again afterwards, whether or not the write succeeded.
    const s16 live35 = mValues[kValueStashed];
    if (gGameFlowFlags.scenarioA)
        mValues[kValueStashed] = mStash;
    s32 result = ReconBlob::SaveAsResource(*this, version, file, kNeighborhoodChunkId);
    if (result == 0)
        result = SaveNeighbors(file, version);
    mValues[kValueStashed] = live35;

    for (Family* family : mFamilies) {
        // The world globals describe the loaded house, so only a family on the current lot can
        // have its worth recomputed; the others keep the worth they have.
        if (mCurrentLot != 0 && family->GetLot() == mCurrentLot && gWorldGlobals)
            family->SetPropertyValue(GetLotValue(*gWorldGlobals));
        // Called for its side effect: it brings a stale friend count up to date before the family
        // is written.
        GetFamilyFriendCount(family);
        family->Save(file);
    }
    if (gObjectDatabase) {
        gObjectDatabase->SaveTypeAttributes(file);
        gObjectDatabase->SaveUserTypes(file);
    }
    return result;
}

// For example, families with (creation order, number) of (5, 2), (9, 1) and (5, 7) end up as (9,
// 1), (5, 7), (5, 2). The comparison dereferences both entries, so the list must not hold null.
void Neighborhood::SortFamilies()
{
    if (mFamilies.size() < 2)
        return;
    std::stable_sort(mFamilies.begin(), mFamilies.end(), [](const Family* a, const Family* b) {
        if (a->GetCreationOrder() != b->GetCreationOrder())
            return a->GetCreationOrder() > b->GetCreationOrder();
        return a->GetNumber() > b->GetNumber();
    });
}

// ---- Neighbours ------------------------------------------------------------------------------------------

void Neighborhood::ResizeNeighbors(s32 count)
{
    const size_t n = count > 0 ? size_t(count) : 0;
    // Records past the new end are deleted first, since resizing the vector drops just the
    // pointers. When the list grows this loop does nothing and the new slots are empty.
    for (size_t i = n; i < mNeighbors.size(); ++i)
        delete mNeighbors[i];
    mNeighbors.resize(n, nullptr);
}

void Neighborhood::SetNeighborSlot(s32 id, Neighbor* neighbor)
{
    if (id < 1) {
        // Ownership passes even when the id is refused, so the caller must not use the record
        // afterwards.
        delete neighbor;
        return;
    }
    // Growing leaves the slots in between empty: id 5 in a list of three makes slot 4 null.
    if (size_t(id) > mNeighbors.size())
        mNeighbors.resize(size_t(id), nullptr);
    // Storing the record already in the slot must not delete it.
    if (mNeighbors[size_t(id) - 1] != neighbor)
        delete mNeighbors[size_t(id) - 1];
    mNeighbors[size_t(id) - 1] = neighbor;
}

// Takes a 0-based index, not a neighbour id, and does not check it; the caller must pass one
// inside the list.
void Neighborhood::DestroyNeighborSlot(size_t index)
{
    delete mNeighbors[index];
    mNeighbors[index] = nullptr;
}

s32 Neighborhood::CountValidNeighbors() const
{
    s32 count = 0;
    for (const Neighbor* neighbor : mNeighbors)
        count += neighbor && neighbor->HasDescription() ? 1 : 0;
    return count;
}

// An id within range can still give null, because a slot may be empty.
Neighbor* Neighborhood::GetNeighborById(s32 id) const
{
    if (id < 1 || size_t(id) > mNeighbors.size())
        return nullptr;
    return mNeighbors[size_t(id) - 1];
}

Neighbor* Neighborhood::FindNeighborByPersonId(u32 personId) const
{
    if (personId == 0)
        return nullptr;
    for (Neighbor* neighbor : mNeighbors)
        if (neighbor && neighbor->GetPersonId() == personId)
            return neighbor;
    return nullptr;
}

ObjectType* Neighborhood::GetNeighborType(s32 id) const
{
    const Neighbor* neighbor = GetNeighborById(id);
    return neighbor ? neighbor->GetPersonType() : nullptr;
}

// Steps through occupied slots; start with 0 or a negative id. With slots 1 and 3 occupied and 2
// empty, 0 gives 1, 1 gives 3, and 3 gives 0, which ends the walk.
s32 Neighborhood::NextNeighborId(s32 id) const
{
    for (s32 next = std::max(id, 0) + 1; next <= s32(mNeighbors.size()); ++next)
        if (mNeighbors[size_t(next) - 1])
            return next;
    return 0;
}

// Answers one numbered attribute through the return value; `out` is optional and is just set to 0.
// An unknown neighbour or attribute gives 0.
s32 Neighborhood::GetNeighborAttribute(s32 id, s32 attribute, s32* out)
{
    if (out)
        *out = 0;
    Neighbor* neighbor = GetNeighborById(id);
    if (!neighbor)
        return 0;
    switch (attribute) {
    case 0:
        // Finds the live person by matching object type and answers its object id, or 0 when
        // nobody of that type is present.
        if (gObjectModule)
            for (s32 i = 0; i < gObjectModule->PersonCount(); ++i) {
                WorldObjectImpl* person = gObjectModule->GetPerson(i);
                if (person && person->GetObjectType() && person->GetObjectType() == neighbor->GetPersonType())
                    return person->GetObjectId();
            }
        return 0;
    case 1: {
        const Family* household = gWorldManager ? gWorldManager->GetActiveHousehold() : nullptr;
        return household && household->HasMember(neighbor->GetPersonId()) ? 1 : 0;
    }
    case 2:
        return neighbor->GetPersonData(kFieldInspected);
    case 5:
    case 9:
        return neighbor->GetHighClassCount();
    case 6:
        // Searches the member lists themselves, while attributes 7 and 8 go through the family
        // number stored in the record.
        for (Family* family : mFamilies)
            if (family->HasMember(neighbor->GetPersonId()))
                return s16(family->GetLot());
        return 0;
    case 7:
    case 8: {
        const Family* family = GetFamilyByNumber(neighbor->GetPersonData(Neighbor::kFieldFamily));
        // Attribute 7 reads flag bit 0 and attribute 8 bit 1; a family without a lot answers 0 for
        // both.
        return family && family->GetLot() != 0 && family->GetFlagBit(u32(attribute - 7)) ? 1 : 0;
    }
    case 10:
        return neighbor->GetRelationshipScore();
    default:
        return 0;
    }
}

void Neighborhood::RefreshHouseholdFlags()
{
    if (!gObjectModule)
        return;
    for (s32 i = 0; i < gObjectModule->PersonCount(); ++i) {
        WorldObjectImpl* person = gObjectModule->GetPerson(i);
        if (!person)
            continue;
        if (gWorldManager && gWorldManager->IsHouseholdOrFamilyOneMember(person))
            person->SetObjectData(kFieldHouseholdFlag, 0);
        else if (person->GetObjectData(kFieldHouseholdFlag) == 0)
            person->SetObjectData(kFieldHouseholdFlag, 1);
    }
}

s32 Neighborhood::DescribeMissingInstance(FixedString& text)
{
    if (!gObjectModule || !gObjectDatabase)
        return 0;
    // Runs before the search, so objects it removes are not found as instances. Calling this query
    // therefore changes the lot.
    RemoveSpecialObjects(gObjectModule, gObjectDatabase);
    for (u32 typeId : kRequiredTypes) {
        if (gObjectModule->FindObjectByTypeId(typeId))
            continue;
        // The name comes from the database, so a missing type that is not registered there is
        // passed over. Reporting stops at the first one that can be named, and the text is
        // unchanged when the answer is 0.
        if (ObjectType* type = gObjectDatabase->FindTypeById(typeId)) {
            text.Assign("Lot doesn't have an instance of ");
            text.Append(type->GetName());
            text.Append(".");
            return 1;
        }
    }
    return 0;
}
