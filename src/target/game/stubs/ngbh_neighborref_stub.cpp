// Stand-in resolution of the game flow's neighbour references (see stubs/wm_gameflow_stub.h).
#include "stubs/wm_gameflow_stub.h"

#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"

// Looks up the neighbour a reference names afresh on each call, through the current family's
// member list. The stored pointer is cleared before the search, so a missing neighbourhood,
// family, member or record leaves it null.
Neighbor* NeighborRef::Resolve(NeighborRef& reference)
{
    reference.neighbor = nullptr;
    Neighborhood* neighborhood = GetNeighborhood();
    Family* family = neighborhood ? neighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    const u32* member = family ? family->GetMemberAt(s32(reference.index)) : nullptr;
    if (member)
        reference.neighbor = neighborhood->FindNeighborByPersonId(*member);
    return reference.neighbor;
}
