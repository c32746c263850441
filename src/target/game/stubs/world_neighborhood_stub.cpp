// Stand-in neighbourhood (see stubs/world_neighborhood_stub.h).
#include "stubs/world_neighborhood_stub.h"

#include "simulator/objectdata/objecttype.h"
#include "stubs/wm_gameflow_stub.h"
#include "stubs/world_treeobject_stub.h"

// Lookups over neighbours and families answer from plain lists that others fill, while events and
// messages are stored in order of arrival and answered with 0. The family searches return the
// first match in list order and step over null entries.
Neighborhood* gNeighborhood = nullptr;

s32 Neighborhood::PassWantFearEventOnLot(const WantFearEvent& event, Neighbor*)
{
    passedOnLot.push_back(event);
    return 0;
}

Neighbor* Neighborhood::GetNeighborById(s32 id) const
{
    // Ids are one-based: with three entries, id 3 reads index 2, and id 4 gives null. Id 0 would
    // pass the size test alone, so the lower bound is needed.
    if (id < 1 || size_t(id) > neighbors.size())
        return nullptr;
    return neighbors[size_t(id) - 1];
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    if (neighbor)
        ++neighbor->relationshipsChanged;
}

u32 Family::HandleMessage(u32 message, u32 argument)
{
    messages.emplace_back(message, argument);
    return 0;
}

u32 Family::HasMember(u32 personId) const
{
    for (u32 member : members)
        if (member == personId)
            return 1;
    return 0;
}

u32 Family::HasMemberObject(const WorldObjectImpl* object) const
{
    const ObjectType* type = object ? object->GetObjectType() : nullptr;
    // A null object or one without a type counts as no member.
    return type ? HasMember(type->GetTypeId()) : 0;
}

void Family::SetFlagBit(u32 bit, u32 on)
{
    if (bit > 3)
        return;
    // The bit is cleared first, so one path serves both cases: with flags 5, bit 2 and `on` 0 the
    // result is 1; any nonzero `on` sets the bit again.
    flags &= ~(1u << bit);
    if (on)
        flags |= 1u << bit;
}

u32 Family::GetFlagBit(u32 bit) const { return bit <= 3 ? (flags >> bit) & 1 : 0; }

Family* Neighborhood::GetFamilyByNumber(s32 number) const
{
    for (Family* family : families)
        if (family && family->number == number)
            return family;
    // Reached only when no listed family has number 1.
    if (number == 1 && gGameFlowFlags.scenarioA)
        return GetFamilyForLot(currentLot);
    return nullptr;
}

Family* Neighborhood::GetFamilyForLot(s32 lot) const
{
    for (Family* family : families)
        if (family && family->lot == lot && (lot >= 13 || family->number != 1))
            return family;
    return nullptr;
}
