// Neighbour records and the neighbour list (see neighbor.h).
#include "simulator/world/neighbor.h"

#include <cstdlib>
#include <cstring>

#include "simulator/core/messagelistener.h"
#include "simulator/core/reconlimits.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/markerhooks.h"
#include "simulator/world/objectmodule.h"
#include "stubs/nbr_character_stub.h"
#include "simulator/world/relationshiptuning.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/registryselection.h"

namespace {

NeighborHooks sNeighborHooks;

constexpr u32 kMessageNeighborDeleted = 246;
constexpr s16 kNewPersonFlags = 0x60;
// On the 0..1000 scale of GetMoodScaled this is (-80 + 100) / 200 x 1000 = 100.
constexpr f32 kNewPersonMotive = -80.0f;

// The persistent person data: each field with the data version from which it exists, in application order.
struct PersistentField {
    s8 version;
    s8 field;
};
// ApplyToPerson compares each version with the record's data version: a record of version 4 hands
// over fields 67 and 68 but not 69, 74, 70 or 20, which it never held. A new field needs a higher
// version here and in kDataVersion, and the asserted count raised.
constexpr PersistentField kPersistentFields[] = {
    {1, 2},  {1, 3},  {1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 9},  {1, 10}, {1, 11}, {1, 12}, {1, 13},
    {1, 14}, {1, 15}, {1, 16}, {1, 17}, {1, 18}, {1, 46}, {1, 47}, {1, 48}, {1, 49}, {1, 50}, {1, 51},
    {1, 52}, {1, 53}, {1, 54}, {1, 55}, {1, 76}, {1, 77}, {1, 78}, {1, 79}, {1, 58}, {1, 60}, {1, 61},
    {2, 56}, {2, 57}, {2, 63}, {3, 65}, {4, 67}, {4, 68}, {5, 69}, {6, 74}, {7, 70}, {8, 20}};
static_assert(sizeof kPersistentFields / sizeof kPersistentFields[0] == 43, "43 persistent person fields");

// Fields a new person starts with at 0, besides the personality.
constexpr s32 kClearedOnReset[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 56, 57, 63};

// Both bounds are inclusive, so a daily value on a bound shared by two classes fits both, and the
// order of the tests in ClassifyRelationshipTo decides.
bool InClass(s32 daily, const RelationshipTuning& tuning, s32 cls)
{
    return daily >= tuning.low[cls] && daily <= tuning.high[cls];
}

// Level 5 sits in bits 15 to 17: a packed value of 0x18000 gives 3.
s32 Level(u32 packed, s32 k)
{
    return s32((packed >> (3 * k)) & 7);
}

// Groups are not the same as classes: group 3 also takes class 2, and group 6 takes classes 6 to
// 9. A group not listed holds nothing, so its count is 0.
bool GroupHolds(s32 group, s32 cls)
{
    switch (group) {
    case 2: return cls == 2;
    case 3: return cls == 2 || cls == 3;
    case 4: case 7: case 8: case 9: return cls == group;
    case 6: return cls >= 6 && cls <= 9;
    default: return false;
    }
}

Person* PersonOf(WorldObjectImpl* object)
{
    return PersonFacetOf(object);
}

// The null test matters: without it a record with no live person would match a player whose
// selection is null.
bool IsSelectedByPlayer(const WorldObjectImpl* person, s32 player)
{
    return person != nullptr && RegistrySelection::GetPlayerSelection(player) == person;
}

} // namespace

void Neighbor::SetHooks(const NeighborHooks& hooks)
{
    sNeighborHooks = hooks;
}

// The name object works on mNameBuffer inside this same record, and the wants and fears are given
// a reference to the record, so a record has to stay at its address; the header deletes copying
// for that to hold.
Neighbor::Neighbor()
    : mDataVersion(0), mId(0), mPersonId(0), mPersonType(nullptr), mWord(0), mLivePerson(nullptr),
      mHighClassCount(0), mClassTwoCount(0), mScore(0), mScoreCopy(0), mStale(1), mNameBuffer{},
      mName(mNameBuffer, kNameCapacity), mPersonData{}, mWantsFears(*this), mExtraState(ExtraStateObject::Create()),
      mReserved{}, mTrailWord(0)
{
    mMotives.Reset();
}

Neighbor::Neighbor(s16 id, ObjectType* type) : Neighbor()
{
    mId = id;
    mPersonType = type;
    mPersonId = type ? type->GetTypeId() : 0;
    if (type)
        mName.Assign(type->GetName());
    // A fresh record has no relationships, so the zero counts and score from the default
    // constructor are already right and need no recount until something marks the record stale.
    mStale = 0;
}

Neighbor::~Neighbor() { ExtraStateObject::Destroy(mExtraState); }

s16 Neighbor::GetPersonData(s32 field) const
{
    return field >= 0 && field < kPersonDataFields ? mPersonData[field] : 0;
}

// The answer tells only whether the want exists in the database; what Push returns is not passed
// on.
s32 Neighbor::ChangeWantFearTree(s16 treeId)
{
    // A want/fear tree is a want of the database with its definitions and follow-ups: taking it puts it
    // among the person's wants and fears as a push does.
    if (!gWantFearDatabase || !gWantFearDatabase->FindWant(u16(treeId)))
        return 0;
    mWantsFears.Push(u16(treeId));
    return 1;
}

void Neighbor::SetPersonData(s32 field, s16 value)
{
    if (field >= 0 && field < kPersonDataFields)
        mPersonData[field] = value;
}

// The live person comes first because the record's copy is only as new as the last capture. With
// no live person, or an object without a person part, the stored copy answers.
s16 Neighbor::ReadPersonValue(s32 field) const
{
    if (Person* person = PersonOf(mLivePerson))
        return person->GetPersonData(field);
    return GetPersonData(field);
}

f32 Neighbor::ReadMotive(s32 motive) const
{
    // The index is checked before either source is chosen, because both branches index a motive
    // array directly.
    if (motive < 0 || motive >= s32(Motives::kMotives))
        return 0.0f;
    if (Person* person = PersonOf(mLivePerson))
        return person->GetMotives().motives[motive];
    return mMotives.motives[motive];
}

// ---- Relationships ----

s32 Neighbor::GetRelationshipTo(s32 otherId, s32& daily) const
{
    // Cleared before the test, so the caller reads 0 and not an old value when there is no
    // relationship.
    daily = 0;
    if (mRelationships.Count(u32(otherId)) == 0)
        return 0;
    // Table values are unsigned words; the cast brings back the sign, so a stored 0xFFFFFFEC reads
    // as -20.
    daily = s32(mRelationships.Get(u32(otherId), kValueDaily));
    return 1;
}

s32 Neighbor::GetRelationshipTo(const Neighbor* other, s32& daily) const
{
    if (!other) {
        daily = 0;
        return 0;
    }
    return GetRelationshipTo(other->GetId(), daily);
}

void Neighbor::SetDailyRelationship(s32 otherId, s32 value)
{
    // The table is grown only when it has nothing for this id. An existing entry keeps its length,
    // and so its levels and flags; a new one holds the daily value alone.
    if (mRelationships.Count(u32(otherId)) == 0)
        mRelationships.Resize(u32(otherId), 1);
    mRelationships.Set(u32(otherId), kValueDaily, u32(value));
}

s32 Neighbor::HasRelationshipFlag(s32 otherId) const
{
    // The flags are value 3, so an entry must hold at least four values before they can be read.
    if (mRelationships.Count(u32(otherId)) < 4)
        return 0;
    return (mRelationships.Get(u32(otherId), kValueFlags) >> 4) & 1;
}

s32 Neighbor::ClassifyRelationship(const Neighbor* other) const
{
    return other ? ClassifyRelationshipTo(other->GetId()) : 4;
}

// The first match wins. Classes 9 and 8 come first because they also need a level; a person whose
// daily value fits class 9 but whose level 5 is under the threshold falls through to class 8 and
// then to the classes judged by the daily value alone. Class 5 is not tested, and a value that
// fits no range gives 4.
s32 Neighbor::ClassifyRelationshipTo(s32 otherId) const
{
    const s32 count = mRelationships.Count(u32(otherId));
    if (count == 0)
        return 4;
    const RelationshipTuning& tuning = LoadRelationshipTuning();
    const s32 daily = s32(mRelationships.Get(u32(otherId), kValueDaily));
    // Short entries have no levels word; reading it as 0 makes all levels 0, so classes 8 and 9
    // are then reached only if their thresholds are 0 or less.
    const u32 levels = count >= 3 ? mRelationships.Get(u32(otherId), kValueLevels) : 0;
    if (InClass(daily, tuning, 9) && Level(levels, 5) >= tuning.threshold[0])
        return 9;
    if (InClass(daily, tuning, 8) && Level(levels, 6) >= tuning.threshold[1])
        return 8;
    for (s32 cls : {2, 3, 4, 6, 7})
        if (InClass(daily, tuning, cls))
            return cls;
    return 4;
}

// Walks this record's own table, so it counts how this person regards others, not how they regard
// this person.
s32 Neighbor::CountRelationshipsInGroup(s32 group) const
{
    s32 count = 0;
    for (s32 i = 0; i < mRelationships.GroupCount(); ++i)
        if (GroupHolds(group, ClassifyRelationshipTo(s32(mRelationships.IdAt(i)))))
            ++count;
    return count;
}

// Rebuilds the cached counts and score only when the record is stale; it is const because the
// caches are mutable. The getters call it first, so code that changes relationships has to mark
// the record stale for the next read to notice.
void Neighbor::RefreshCounts() const
{
    if (!mStale)
        return;
    s64 sum = 0;
    s32 n = 0;
    if (gNeighborhood) {
        const Family* excluded = gNeighborhood->GetFamilyByNumber(kNoFamilyCountFamily);
        // Id 0 both starts the walk and ends it, which works because list ids begin at 1.
        for (s32 id = gNeighborhood->NextNeighborId(0); id != 0; id = gNeighborhood->NextNeighborId(id)) {
            const Neighbor* other = gNeighborhood->GetNeighborById(id);
            if (!other || other == this || !other->HasDescription() || other->GetFamily() == nullptr)
                continue;
            // Members of the excluded family are left out of both the sum and the divisor.
            if (excluded && excluded->HasMember(other->GetPersonId()))
                continue;
            // Counted before the relationship test, so people this person has no relationship with
            // still lower the score.
            ++n;
            if (mRelationships.Count(u32(id)) > 0)
                sum += s32(mRelationships.Get(u32(id), kValueDaily));
        }
    }
    mHighClassCount = s16(CountRelationshipsInGroup(6));
    mClassTwoCount = s16(CountRelationshipsInGroup(2));
    // With no one to compare against there is no score: 0.
    const s64 score = n == 0 ? 0 : (sum < 0 ? -sum : sum) * 10 / n;
    // The cap is applied while the score is still 64 bits wide, so the narrowing to 16 bits cannot
    // wrap.
    mScore = s16(score > kScoreCap ? kScoreCap : score);
    // The copy follows the score only while the live person is selected by a player and has that
    // player's marker; otherwise it keeps its earlier value. IsSelectedByPlayer also guards the
    // use of mLivePerson after it.
    for (s32 player = 0; player < 2; ++player)
        if (IsSelectedByPlayer(mLivePerson, player) &&
            InteractorUtil::GetPlayerMarker(u32(s32(mLivePerson->GetObjectId())), player) != nullptr)
            mScoreCopy = mScore;
    mStale = 0;
}

s32 Neighbor::GetHighClassCount() const
{
    RefreshCounts();
    return mHighClassCount;
}

s32 Neighbor::GetClassTwoCount() const
{
    RefreshCounts();
    return mClassTwoCount;
}

s32 Neighbor::GetRelationshipScore() const
{
    RefreshCounts();
    return mScore;
}

// ---- The person ----

s32 Neighbor::HasDescription() const
{
    return mPersonType != nullptr && mPersonType->GetDescription() != nullptr ? 1 : 0;
}

// Membership is kept by the families and looked up by person id, not by neighbour id. Each call
// may walk the whole family list, and RefreshCounts makes one such call for each neighbour it
// considers.
Family* Neighbor::GetFamily() const
{
    if (!gNeighborhood)
        return nullptr;
    for (s32 i = 0; i < gNeighborhood->GetFamilyCount(); ++i) {
        Family* family = gNeighborhood->GetFamilyAt(i);
        if (family && family->HasMember(mPersonId))
            return family;
    }
    return nullptr;
}

s32 Neighbor::GetAspirationScore() const { return s32(GetMoodScaled()); }

void Neighbor::SetAspirationScore(s32 score) { SetMoodScaled(f32(score)); }

f32 Neighbor::GetMoodScaled() const { return (mMotives.motives[0] + 100.0f) / 200.0f * 1000.0f; }

// The exact inverse of GetMoodScaled, with no clamping: 500 stores 0, and 1200 would store 140.
void Neighbor::SetMoodScaled(f32 value) { mMotives.motives[0] = value / 1000.0f * 200.0f - 100.0f; }

void Neighbor::ResetAsNewPerson()
{
    RandomizePersonality(mPersonData);
    for (s32 field : kClearedOnReset)
        mPersonData[field] = 0;
    mMotives.motives[0] = kNewPersonMotive;
    mMotives.lastTick[0] = kNewPersonMotive;
    // With a neighbourhood the others drop their relationships to this person as well; without one
    // there is only this record's own table to empty.
    if (gNeighborhood)
        gNeighborhood->ForgetNeighbor(this);
    else
        mRelationships.Clear();
    // The bits are added to the flags, so flags already set survive the reset.
    mPersonData[kFieldFlags] = s16(mPersonData[kFieldFlags] | kNewPersonFlags);
}

void Neighbor::FromCharacterRecord(const CharacterRecord& record)
{
    for (s32 i = 0; i < 6; ++i)
        mPersonData[2 + i] = record.personality[i];
    mPersonData[kFieldAspiration] = s16(record.aspiration);
    for (s32 i = 0; i < 10; ++i)
        mPersonData[9 + i] = record.skills[i];
    for (s32 i = 0; i < 5; ++i)
        mPersonData[CharacterRecord::kOtherFields[i]] = record.others[i];
    if (mPersonType)
        if (KinDescription* description = mPersonType->GetDescription())
            *description = record.description;
    // Runs after the personality is copied, because the hook works the sign out from fields 2 to 7
    // of this same block.
    if (sNeighborHooks.zodiacSign)
        mPersonData[kFieldZodiac] = sNeighborHooks.zodiacSign(mPersonData);
    // Marks the data as current, so that a later ApplyToPerson hands the fields over; at version 0
    // it would skip them.
    mDataVersion = kDataVersion;
    if (mPersonType)
        CharacterServices::SetModelPart(mPersonType, record.modelPart);
}

void Neighbor::ToCharacterRecord(CharacterRecord& record) const
{
    for (s32 i = 0; i < 6; ++i)
        record.personality[i] = mPersonData[2 + i];
    record.aspiration = u8(mPersonData[kFieldAspiration]);
    for (s32 i = 0; i < 10; ++i)
        record.skills[i] = mPersonData[9 + i];
    for (s32 i = 0; i < 5; ++i)
        record.others[i] = mPersonData[CharacterRecord::kOtherFields[i]];
    // Without a person type the description, both names and the texture of the output keep
    // whatever the caller had in them.
    if (!mPersonType)
        return;
    if (const KinDescription* description = mPersonType->GetDescription())
        record.description = *description;
    // The fixed string is laid over the output array, so assigning to it writes the name straight
    // into the character record, limited to kNameUnits.
    const auto copyName = [](char16_t* out, const RefWString& name) {
        FixedWString text(out, CharacterRecord::kNameUnits);
        text.Assign(name.CStr());
    };
    copyName(record.firstName, mPersonType->GetNameString());
    copyName(record.secondName, mPersonType->GetAltNameString());
    record.textureId = CharacterServices::GetFirstModelTexture(mPersonType);
}

void Neighbor::ApplyToPerson(WorldObjectImpl* object) const
{
    Person* person = PersonOf(object);
    if (!person)
        return;
    // Version 0 means the record holds no person data yet, so the person keeps its own values.
    // Fields 58 and 65 are captured but not written back.
    if (mDataVersion != 0)
        for (const PersistentField& entry : kPersistentFields)
            if (entry.version <= mDataVersion && entry.field != 58 && entry.field != 65)
                person->SetPersonData(entry.field, mPersonData[entry.field]);
    // Written whatever the data version, so the person gets the record's family number even from a
    // record that was never captured.
    person->SetPersonData(kFieldFamily, mPersonData[kFieldFamily]);
    const Family* family = GetFamily();
    // Motives travel only for members of family number 1; anyone else keeps the motives the person
    // object already has. CaptureFromPerson applies the same test.
    if (family && family->GetNumber() == 1)
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            person->GetMotives().motives[i] = mMotives.motives[i];
            person->GetMotives().lastTick[i] = mMotives.lastTick[i];
        }
}

void Neighbor::CaptureFromPerson(WorldObjectImpl* object)
{
    Person* person = PersonOf(object);
    if (!person)
        return;
    // Every field of the table is refreshed below, so the record can claim the newest version even
    // if it was loaded with an older one.
    mDataVersion = kDataVersion;
    for (const PersistentField& entry : kPersistentFields)
        mPersonData[entry.field] = person->GetPersonData(entry.field);
    const Family* family = GetFamily();
    if (family && family->GetNumber() == 1)
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            mMotives.motives[i] = person->GetMotives().motives[i];
            mMotives.lastTick[i] = person->GetMotives().lastTick[i];
        }
}

// ---- Persistence ----

void Neighbor::Stream(Recon& recon, u32 version)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    u32 inner = kInnerVersion;
    if (version > 29)
        recon.StreamWords(&inner, 1);
    else
        inner = 0;
    recon.StreamStringBuffer(mName);
    recon.StreamWords(&mWord, 1);
    recon.StreamLongs(&mDataVersion, 1);
    // The version has just been streamed, so on a load this tests the stored one. When it is 0 no
    // field values follow, and reading them would shift everything after.
    if (mDataVersion != 0)
        recon.StreamShorts(mPersonData, kPersonDataFields);
    recon.StreamFloats(mMotives.motives, Motives::kMotives);
    recon.StreamFloats(mMotives.lastTick, Motives::kMotives);
    recon.StreamShorts(&mId, 1);
    recon.StreamWords(&mPersonId, 1);
    if (loading) {
        // Only the person id is stored, so the pointer is found again from it. It is null when the
        // database has no such type, and HasDescription then answers 0.
        mPersonType = gObjectDatabase ? gObjectDatabase->FindTypeById(mPersonId) : nullptr;
        if (inner < 2 && mPersonType && mName.Length() == 0)
            mName.Assign(mPersonType->GetName());
        // The cached counts are not part of the stream and must be worked out from the table
        // loaded next.
        mStale = 1;
    }
    mRelationships.Stream(recon, version);
    mWantsFears.Stream(recon, version);
}

// ---- The neighbour list ----

namespace NeighborList {

namespace {

// The 'NBRS' record as a Recon object.
class ListRecord : public ReconStreamable {
public:
    explicit ListRecord(std::vector<Neighbor*>& slots) : mSlots(slots) {}
    void Stream(Recon& recon, u32 version) override { NeighborList::Stream(mSlots, recon, version); }
    u32  GetTypeId() const override { return kNeighborListTypeId; }

private:
    std::vector<Neighbor*>& mSlots;
};

// The slot is emptied, not erased, because a neighbour's id is its position plus 1 and erasing
// would renumber everyone behind it.
void DestroySlot(std::vector<Neighbor*>& slots, size_t index)
{
    delete slots[index];
    slots[index] = nullptr;
}

bool InAnyFamily(u32 personId)
{
    if (!gNeighborhood)
        return false;
    for (s32 i = 0; i < gNeighborhood->GetFamilyCount(); ++i)
        if (const Family* family = gNeighborhood->GetFamilyAt(i))
            if (family->HasMember(personId))
                return true;
    return false;
}

void KillObjectsOfType(const ObjectType* type)
{
    if (!gObjectModule)
        return;
    // Killing changes the object list: start the walk again after every kill.
    bool killed = true;
    while (killed) {
        killed = false;
        for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject())
            if (object->GetObjectType() == type) {
                gObjectModule->KillObject(object->GetObjectId());
                killed = true;
                // The killed object must not be used to step on, hence the break. The outer loop
                // ends after one full walk without a match, so it relies on KillObject taking the
                // object off the list.
                break;
            }
    }
}

} // namespace

Neighbor* FindByType(const std::vector<Neighbor*>& slots, const ObjectType* type)
{
    if (!type)
        return nullptr;
    for (Neighbor* neighbor : slots)
        if (neighbor && neighbor->GetPersonType() == type)
            return neighbor;
    return nullptr;
}

// Does not look for an existing record of the type; ApplyToPerson does that itself with FindByType
// beforehand.
Neighbor* AddForType(std::vector<Neighbor*>& slots, ObjectType* type)
{
    if (!type)
        return nullptr;
    size_t index = slots.size();
    // Searching from the back picks the last gap: with slots A, empty, B, empty the new record
    // goes to position 3 and gets id 4. An index still equal to the size means there was no gap.
    for (size_t i = slots.size(); i-- > 0;)
        if (slots[i] == nullptr) {
            index = i;
            break;
        }
    if (index == slots.size())
        slots.push_back(nullptr);
    slots[index] = new Neighbor(s16(index + 1), type);
    return slots[index];
}

// Needs the neighbour's id and table, so it has to run before the record is destroyed.
void Forget(std::vector<Neighbor*>& slots, Neighbor* neighbor)
{
    if (!neighbor)
        return;
    for (Neighbor* record : slots)
        if (record)
            record->GetRelationships()->Remove(u32(neighbor->GetId()));
    neighbor->GetRelationships()->Clear();
}

// The order matters: objects go before the type they point to, the record's type pointer is
// cleared once the type is deleted, and the record is destroyed last because Forget still reads
// it. A record in a family is refused, since the family would keep a person id with no record
// behind it.
s32 Delete(std::vector<Neighbor*>& slots, Neighbor* neighbor)
{
    if (!neighbor)
        return 0;
    if (!neighbor->HasDescription() || InAnyFamily(neighbor->GetPersonId()))
        return -1;
    ObjectType* type = neighbor->GetPersonType();
    KillObjectsOfType(type);
    if (type->GetDescription() != nullptr && gObjectDatabase)
        gObjectDatabase->DeleteType(type);
    neighbor->SetPersonType(nullptr);
    const s16 id = neighbor->GetId();
    // Sent while the slot still holds the record, so a listener can still reach it by id, but its
    // person type is already null.
    MessageListener::Broadcast(kMessageNeighborDeleted, u32(id));
    for (Neighbor*& slot : slots)
        if (slot == neighbor)
            slot = nullptr;
    Forget(slots, neighbor);
    delete neighbor;
    return 0;
}

s32 Create(std::vector<Neighbor*>& slots, Neighbor*& out)
{
    out = nullptr;
    ObjectType* type = gObjectDatabase ? gObjectDatabase->CreateUserType() : nullptr;
    // A missing database or a failed type creation gives a null type, which AddForType answers
    // with null, so one test below covers both failures.
    Neighbor* neighbor = AddForType(slots, type);
    if (!neighbor)
        return -1;
    neighbor->ResetAsNewPerson();
    neighbor->InitWantsFears();
    out = neighbor;
    return 0;
}

void ApplyToPerson(std::vector<Neighbor*>& slots, WorldObjectImpl* person)
{
    if (!person)
        return;
    Neighbor* neighbor = FindByType(slots, person->GetObjectType());
    if (!neighbor) {
        // The new record is not applied: it has no captured data, and applying it would still
        // overwrite the person's family number with 0. The person only gets the id, by which a
        // later capture finds the record.
        if (Neighbor* made = AddForType(slots, person->GetObjectType()))
            person->SetNeighborId(made->GetId());
        return;
    }
    person->SetNeighborId(neighbor->GetId());
    neighbor->ApplyToPerson(person);
}

Neighbor* CaptureFromPerson(std::vector<Neighbor*>& slots, WorldObjectImpl* person)
{
    if (!person)
        return nullptr;
    const s32 id = person->GetNeighborId();
    // Id 0 and negative ids are rejected before the subtraction: id 3 means slots[2], and 0 would
    // wrap to a huge index.
    if (id < 1 || size_t(id) > slots.size() || slots[size_t(id) - 1] == nullptr)
        return nullptr;
    Neighbor* neighbor = slots[size_t(id) - 1];
    neighbor->CaptureFromPerson(person);
    return neighbor;
}

void Clear(std::vector<Neighbor*>& slots)
{
    for (size_t i = 0; i < slots.size(); ++i)
        DestroySlot(slots, i);
    slots.clear();
}

// A load works on the list as it stands: records in slots that stay filled are reused and read
// over, while those in slots now empty or past the new count are destroyed. Pointers to those must
// not be kept across a load.
void Stream(std::vector<Neighbor*>& slots, Recon& recon, u32 version)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    u32 count = u32(slots.size());
    recon.StreamWords(&count, 1);
    if (loading) {
        // Every slot takes at least its presence word.
        if (recon.GetError() != 0 || count > ReconLimits::WordsLeft(recon)) {
            ReconLimits::FailShort(recon);
            return;
        }
        for (size_t i = count; i < slots.size(); ++i)
            DestroySlot(slots, i);
        slots.resize(count, nullptr);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        u32 present = slots[i] != nullptr ? 1 : 0;
        recon.StreamWords(&present, 1);
        // A failed read leaves the presence word unreliable, so the loop stops before it creates
        // or destroys a record because of it.
        if (recon.GetError() != 0)
            return;
        if (loading && present == 0) {
            DestroySlot(slots, i);
            continue;
        }
        // The record starts blank and stale; its id and person type come from the stream that
        // follows.
        if (loading && present != 0 && slots[i] == nullptr)
            slots[i] = new Neighbor();
        if (slots[i])
            slots[i]->Stream(recon, version);
    }
}

s32 Save(std::vector<Neighbor*>& slots, ResFile& file, u32 version)
{
    ListRecord record(slots);
    return ReconBlob::SaveAsResource(record, version, file, kNeighborListChunkId);
}

s32 Load(std::vector<Neighbor*>& slots, ResFile& file, u32* version)
{
    ListRecord record(slots);
    return ReconBlob::LoadFromResource(record, file, kNeighborListChunkId, version);
}

} // namespace NeighborList
