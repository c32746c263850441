// Stand-in neighbour records and the neighbourhood's operations on them (see simulator/world/neighbor.h).
//
// What is kept from the records' real rules: a new record takes the last empty slot (or a new one), a
// deleted record is refused while it has no description or is a family member, its objects are killed,
// message 246 is broadcast and it is forgotten in every relationship table. The stand-in's 'NBRS' form is
// reduced: the slot count, then per slot a presence word and, for a record, its id (16 bits), person id
// (32 bits), 80 person data values (16 bits each), its relationship table and its 32 motive floats; a
// loaded record takes the database's type for its person id. Copies between records and persons are only counted.
#include <cstring>
#include <vector>

#include "simulator/core/messagelistener.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "stubs/ngbh_records_stub.h"
#include "stubs/world_treeobject_stub.h"

namespace {

// Keeps the neighbourhood's neighbour records: creating, finding, deleting, relating and streaming
// them. A record sits in the slot one below the id it is created with, so slots are emptied and
// reused but not closed up. Saving and loading share one Stream method, wrapped in a short-lived
// adapter that refers to the neighbourhood. Relationship tables are keyed by neighbour id, while
// families and object types are matched by person id, so deletion has to clean up under both.
constexpr u32 kMsgNeighborDeleted = 246;

class NeighborListRecord : public ReconStreamable {
public:
    explicit NeighborListRecord(Neighborhood& neighborhood) : mNeighborhood(neighborhood) {}
    u32  GetTypeId() const override { return kNeighborsTypeId; }
    void Stream(Recon& recon, u32 version) override;

private:
    Neighborhood& mNeighborhood;
};

void NeighborListRecord::Stream(Recon& recon, u32 version)
{
    const bool load = recon.GetMode() == Recon::kLoad;
    u32 count = u32(mNeighborhood.GetNeighborSlotCount());
    recon.StreamWords(&count, 1);
    if (load) {
        // Each slot takes at least its presence word, so a count above the words left cannot be
        // genuine. Testing it before the resize keeps a damaged count from sizing the list.
        if (count > ReconLimits::WordsLeft(recon)) {
            ReconLimits::FailShort(recon);
            return;
        }
        mNeighborhood.ResizeNeighbors(s32(count));
    }
    for (u32 slot = 0; slot < count && recon.GetError() == 0; ++slot) {
        Neighbor* neighbor = mNeighborhood.GetNeighborById(s32(slot) + 1);
        u32 present = neighbor ? 1 : 0;
        recon.StreamWords(&present, 1);
        if (load) {
            neighbor = present ? new Neighbor() : nullptr;
            mNeighborhood.SetNeighborSlot(s32(slot) + 1, neighbor);
        }
        // An empty slot consists of its presence word alone, so the next slot follows directly.
        if (!neighbor)
            continue;
        // When loading, these locals start with the new record's values and the stream calls below
        // overwrite them.
        s16 id = neighbor->GetId();
        u32 personId = neighbor->GetPersonId();
        s16 data[Neighbor::kPersonDataFields];
        for (s32 f = 0; f < Neighbor::kPersonDataFields; ++f)
            data[f] = neighbor->GetPersonData(f);
        recon.StreamShorts(&id, 1);
        recon.StreamWords(&personId, 1);
        recon.StreamShorts(data, Neighbor::kPersonDataFields);
        neighbor->GetRelationshipTable().Stream(recon, version);
        recon.StreamFloats(neighbor->GetMotives(), 2 * Neighbor::kMotiveCount);
        // Only the values that went through locals need writing back; the relationship table and
        // the motives were streamed in place.
        if (load) {
            neighbor->SetId(id);
            neighbor->SetPersonId(personId);
            for (s32 f = 0; f < Neighbor::kPersonDataFields; ++f)
                neighbor->SetPersonData(f, data[f]);
            // The type pointer is not stored, so it is looked up again from the person id; without
            // a database the record has no type.
            neighbor->SetPersonType(gObjectDatabase ? gObjectDatabase->FindTypeById(personId) : nullptr);
        }
    }
}

} // namespace

// ---- The record --------------------------------------------------------------------------------------

Neighbor::Neighbor() : mStale(1) {}

Neighbor::Neighbor(s16 id, ObjectType* type) : mId(id), mPersonType(type)
{
    if (type) {
        mPersonId = type->GetTypeId();
        SetName(type->GetName());
    }
}

Neighbor::~Neighbor() = default;

void Neighbor::SetName(const char* name)
{
    // Clearing the whole buffer and copying at most kNameCapacity - 1 characters keeps the name
    // terminated: a longer one is cut, and null gives an empty name.
    std::memset(mName, 0, sizeof mName);
    if (name)
        std::strncpy(mName, name, kNameCapacity - 1);
}

s16 Neighbor::GetPersonData(s32 field) const
{
    // A field outside the range reads as 0, and SetPersonData ignores a write to it.
    return field >= 0 && field < kPersonDataFields ? mPersonData[field] : 0;
}

void Neighbor::SetPersonData(s32 field, s16 value)
{
    if (field >= 0 && field < kPersonDataFields)
        mPersonData[field] = value;
}

s32 Neighbor::HasDescription() const { return mPersonType && mPersonType->GetDescription() ? 1 : 0; }

Family* Neighbor::GetFamily() const
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood)
        return nullptr;
    // Membership is not kept in the record: the families are searched in order for the person id
    // and the first match wins, so each call costs a full walk when there is none.
    for (s32 i = 0; i < neighborhood->GetFamilyCount(); ++i)
        if (neighborhood->GetFamilyAt(i)->HasMember(mPersonId))
            return neighborhood->GetFamilyAt(i);
    return nullptr;
}

s32 Neighbor::GetRelationshipTo(const Neighbor* other, s32& value) const
{
    value = 0;
    // The entry is counted before it is read, so a stored value of 0 answers 1 while a missing
    // entry answers 0; value is 0 in both cases.
    if (!other || mRelationships.Count(u32(other->GetId())) == 0)
        return 0;
    value = s32(mRelationships.Get(u32(other->GetId()), 0));
    return 1;
}

s32 Neighbor::ClassifyRelationship(const Neighbor* other) const
{
    if (!other)
        return 4;
    auto found = classes.find(other->GetId());
    // Class 4 is the answer both for a null neighbour and for one without an entry.
    return found != classes.end() ? found->second : 4;
}

// ---- The neighbourhood's operations on records --------------------------------------------------------

Neighbor* Neighborhood::AddNeighborForType(ObjectType* type)
{
    if (!type)
        return nullptr;
    size_t slot = mNeighbors.size();
    // Walks from the end and stops at the first gap. With slots {A, empty, B, empty} it takes slot
    // 3 and gives id 4; with three full slots, slot stays 3, the list grows by one and the id is
    // again 4.
    for (size_t i = mNeighbors.size(); i-- > 0;)
        if (!mNeighbors[i]) {
            slot = i;
            break;
        }
    if (slot == mNeighbors.size())
        mNeighbors.push_back(nullptr);
    mNeighbors[slot] = new Neighbor(s16(slot + 1), type);
    return mNeighbors[slot];
}

Neighbor* Neighborhood::FindNeighborByType(const ObjectType* type) const
{
    // Compares type ids, not pointers, so a record matches even when its own type pointer is null.
    for (Neighbor* neighbor : mNeighbors)
        if (neighbor && type && neighbor->GetPersonId() == type->GetTypeId())
            return neighbor;
    return nullptr;
}

void Neighborhood::ApplyNeighborToPerson(WorldObjectImpl*) { ++gNgbhStubs.appliedToPersons; }

Neighbor* Neighborhood::CaptureNeighborFromPerson(WorldObjectImpl* person)
{
    ++gNgbhStubs.capturedFromPersons;
    // Nothing is copied from the person; the caller gets the record already filed under the
    // person's neighbour id.
    return person ? GetNeighborById(person->GetNeighborId()) : nullptr;
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    if (!neighbor)
        return;
    neighbor->MarkStale();
    // The family's friend count depends on its members' relationships, so it is marked stale along
    // with the record.
    if (Family* family = neighbor->GetFamily())
        family->MarkFriendCountStale();
}

void Neighborhood::ForgetNeighbor(Neighbor* neighbor)
{
    if (!neighbor)
        return;
    // Ids are reused with their slots, so an entry left in another table would pass to the next
    // neighbour given this id.
    for (Neighbor* other : mNeighbors)
        if (other)
            other->GetRelationships()->Remove(u32(neighbor->GetId()));
    neighbor->GetRelationships()->Clear();
}

s32 Neighborhood::CreateNeighbor(Neighbor*& neighbor)
{
    // The caller's pointer is overwritten even on failure: without a database or a new type it
    // becomes null and the answer is -1.
    neighbor = AddNeighborForType(gObjectDatabase ? gObjectDatabase->CreateUserType() : nullptr);
    return neighbor ? 0 : -1;
}

s32 Neighborhood::DeleteNeighbor(Neighbor* neighbor)
{
    // All refusals come before the first change, so -1 leaves the record, its type and its objects
    // as they were.
    if (!neighbor || !neighbor->HasDescription() || neighbor->GetFamily())
        return -1;
    if (gObjectModule) {
        // Ids are collected first and killed afterwards, so that the walk along the object list
        // does not depend on an object that has just been killed.
        std::vector<s16> doomed;
        for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject())
            if (object->GetObjectType() && object->GetObjectType()->GetTypeId() == neighbor->GetPersonId())
                doomed.push_back(object->GetObjectId());
        for (s16 id : doomed)
            gObjectModule->KillObject(id);
    }
    if (gObjectDatabase && neighbor->GetPersonType())
        gObjectDatabase->DeleteType(neighbor->GetPersonType());
    // The type has been handed to DeleteType, so the record drops its pointer before listeners
    // run.
    neighbor->SetPersonType(nullptr);
    // Sent while the record is still in its slot, so a listener can look it up by the id it
    // receives.
    MessageListener::Broadcast(kMsgNeighborDeleted, u32(neighbor->GetId()));
    for (size_t i = 0; i < mNeighbors.size(); ++i)
        if (mNeighbors[i] == neighbor)
            mNeighbors[i] = nullptr;
    ForgetNeighbor(neighbor);
    delete neighbor;
    return 0;
}

s32 Neighborhood::LoadNeighbors(ResFile& file)
{
    NeighborListRecord record(*this);
    return ReconBlob::LoadFromResource(record, file, kNeighborhoodChunkId, nullptr);
}

s32 Neighborhood::SaveNeighbors(ResFile& file, u32 version)
{
    NeighborListRecord record(*this);
    return ReconBlob::SaveAsResource(record, version, file, kNeighborhoodChunkId);
}
