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
