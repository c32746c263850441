// The neighbourhood's operations on its neighbour records: each runs the neighbour list's operation of the
// same name (simulator/world/neighbor.h) on the neighbourhood's list.
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

// Hands the neighbourhood's own list, mNeighbors, to static list operations and returns whatever
// they return, except in MarkRelationshipsChanged, which works on one record and its family and
// leaves the list alone.
Neighbor* Neighborhood::AddNeighborForType(ObjectType* type)
{
    return NeighborList::AddForType(mNeighbors, type);
}

Neighbor* Neighborhood::FindNeighborByType(const ObjectType* type) const
{
    return NeighborList::FindByType(mNeighbors, type);
}

void Neighborhood::ApplyNeighborToPerson(WorldObjectImpl* person)
{
    NeighborList::ApplyToPerson(mNeighbors, person);
}

Neighbor* Neighborhood::CaptureNeighborFromPerson(WorldObjectImpl* person)
{
    return NeighborList::CaptureFromPerson(mNeighbors, person);
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    // A null neighbour is accepted and changes nothing.
    if (!neighbor)
        return;
    // Each call also raises the record's change count, so marking an already stale record still
    // counts.
    neighbor->MarkStale();
    // The family is looked up from the record on each call; for a person without one the result is
    // null and only the record itself is marked.
    if (Family* family = neighbor->GetFamily())
        family->MarkFriendCountStale();
}

void Neighborhood::ForgetNeighbor(Neighbor* neighbor)
{
    NeighborList::Forget(mNeighbors, neighbor);
}

s32 Neighborhood::CreateNeighbor(Neighbor*& neighbor)
{
    return NeighborList::Create(mNeighbors, neighbor);
}

s32 Neighborhood::DeleteNeighbor(Neighbor* neighbor)
{
    return NeighborList::Delete(mNeighbors, neighbor);
}

s32 Neighborhood::LoadNeighbors(ResFile& file)
{
    return NeighborList::Load(mNeighbors, file, nullptr);
}

s32 Neighborhood::SaveNeighbors(ResFile& file, u32 version)
{
    return NeighborList::Save(mNeighbors, file, version);
}
