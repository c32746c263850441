// Stand-in neighbourhood (see stubs/world_neighborhood_stub.h).
#include "stubs/world_neighborhood_stub.h"

#include <algorithm>

Neighborhood* gNeighborhood = nullptr;

s32 Family::HasMember(u32 personId) const
{
    return std::find(members.begin(), members.end(), personId) != members.end() ? 1 : 0;
}

s32 Neighborhood::PassWantFearEvent(const WantFearEvent& event, Neighbor* except)
{
    passed.emplace_back(event, except);
    return 0;
}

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

s32 Neighborhood::NextNeighborId(s32 id) const
{
    for (size_t i = id < 0 ? 0 : size_t(id); i < neighbors.size(); ++i)
        if (neighbors[i] != nullptr)
            return s32(i + 1);
    return 0;
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    if (!neighbor)
        return;
    neighbor->MarkStale();
    markedChanged.push_back(neighbor);
}

Family* Neighborhood::GetFamilyAt(s32 index) const
{
    return index >= 0 && size_t(index) < families.size() ? families[size_t(index)] : nullptr;
}

Family* Neighborhood::GetFamilyByNumber(s32 number) const
{
    for (Family* family : families)
        if (family->GetNumber() == number)
            return family;
    return nullptr;
}
