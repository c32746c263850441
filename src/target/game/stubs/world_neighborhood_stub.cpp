// Stand-in neighbourhood (see stubs/world_neighborhood_stub.h).
#include "stubs/world_neighborhood_stub.h"

Neighborhood* gNeighborhood = nullptr;

s32 Neighborhood::PassWantFearEventOnLot(const WantFearEvent& event, Neighbor*)
{
    passedOnLot.push_back(event);
    return 0;
}

Neighbor* Neighborhood::GetNeighborById(s32 id) const
{
    if (id < 1 || size_t(id) > neighbors.size())
        return nullptr;
    return neighbors[size_t(id) - 1];
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    if (neighbor)
        ++neighbor->relationshipsChanged;
}

Neighbor* Neighborhood::FindNeighborByPersonId(u32 personId) const
{
    if (personId == 0)
        return nullptr;
    for (Neighbor* neighbor : neighbors)
        if (neighbor && neighbor->GetPersonId() == personId)
            return neighbor;
    return nullptr;
}

Family* Neighborhood::GetFamilyByNumber(s32 number) const
{
    for (Family* family : families)
        if (family && family->number == number)
            return family;
    return nullptr;
}

u32* Family::GetMemberAt(s32 index)
{
    if (index < 0 || size_t(index) >= members.size())
        return nullptr;
    return &members[size_t(index)];
}
