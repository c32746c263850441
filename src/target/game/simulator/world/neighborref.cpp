// Neighbour references (see simulator/world/neighborref.h).
#include "simulator/world/neighborref.h"

#include "stubs/objm_registry_stub.h"
#include "stubs/wm_gameflow_stub.h"
#include "stubs/world_neighborhood_stub.h"
#include "stubs/world_treeobject_stub.h"

// Turns a reference's index into a neighbour record, either as a member position in the current
// family or as a player number whose selected object gives the neighbour id, with null when a step
// finds nothing.
Neighbor* NeighborRef::Resolve(NeighborRef& reference)
{
    Neighbor* found = nullptr;
    Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    // A non-null family implies gNeighborhood is set, so it needs no second test.
    if (const u32* member = family ? family->GetMemberAt(s32(reference.index)) : nullptr)
        found = gNeighborhood->FindNeighborByPersonId(*member);
    // Stored on failure too, so no earlier result stays behind.
    reference.neighbor = found;
    return found;
}

Neighbor* NeighborRef::ResolveFromSelection(const NeighborRef& reference)
{
    WorldObjectImpl* selection = RegistrySelection::GetPlayerSelection(s32(reference.index));
    if (selection == nullptr || gNeighborhood == nullptr)
        return nullptr;
    return gNeighborhood->GetNeighborById(selection->GetNeighborId());
}
