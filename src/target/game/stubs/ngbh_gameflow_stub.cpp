// Stand-in game-flow flags (see stubs/ngbh_gameflow_stub.h).
#include "stubs/ngbh_gameflow_stub.h"

#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"

// Holds the flags and turns a player's member index into a neighbour record, going from the
// current family number to the family, its member's person id and the record with that id.
GameFlowFlags gGameFlowFlags;

Neighbor* NeighborRef::Resolve(NeighborRef& reference)
{
    // Cleared first, so a lookup that fails part way leaves null, not the previous neighbour.
    reference.neighbor = nullptr;
    Neighborhood* neighborhood = GetNeighborhood();
    Family* family = neighborhood ? neighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    const u32* member = family ? family->GetMemberAt(s32(reference.index)) : nullptr;
    if (member)
        reference.neighbor = neighborhood->FindNeighborByPersonId(*member);
    return reference.neighbor;
}
