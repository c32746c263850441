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

s32 Neighbor::RelationshipCount(u32 otherId) const
{
    auto found = relationships.find(otherId);
    return found == relationships.end() ? 0 : s32(found->second.size());
}

void Neighbor::ResizeRelationship(u32 otherId, s32 count) { relationships[otherId].resize(size_t(count < 0 ? 0 : count), 0); }

u32 Neighbor::GetRelationshipValue(u32 otherId, s32 index) const
{
    auto found = relationships.find(otherId);
    if (found == relationships.end() || index < 0 || size_t(index) >= found->second.size())
        return 0;
    return found->second[size_t(index)];
}

void Neighbor::SetRelationshipValue(u32 otherId, s32 index, u32 value)
{
    if (index < 0)
        return;
    std::vector<u32>& values = relationships[otherId];
    if (size_t(index) >= values.size())
        values.resize(size_t(index) + 1, 0);
    values[size_t(index)] = value;
}
