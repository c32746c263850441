// Neighbour references (see simulator/world/neighborref.h).
#include "simulator/world/neighborref.h"

#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/registryselection.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/objects/worldobjectimpl.h"

// Goes from the current family's number to the member's person id and then to the neighbour
// record. While scenarioA is set, a current family of 1 may resolve through the family of the
// current lot.
Neighbor* NeighborRef::Resolve(NeighborRef& reference)
{
    Neighbor* found = nullptr;
    Neighborhood* neighborhood = GetNeighborhood();
    Family* family = neighborhood ? neighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    if (const u32* member = family ? family->GetMemberAt(s32(reference.index)) : nullptr)
        found = neighborhood->FindNeighborByPersonId(*member);
    // Stored even when null, so that a record found by an earlier call does not linger.
    reference.neighbor = found;
    return found;
}

// Depends on the player's live selection, not on family membership.
Neighbor* NeighborRef::ResolveFromSelection(const NeighborRef& reference)
{
    WorldObjectImpl* selection = RegistrySelection::GetPlayerSelection(s32(reference.index));
    Neighborhood* neighborhood = GetNeighborhood();
    if (selection == nullptr || neighborhood == nullptr)
        return nullptr;
    return neighborhood->GetNeighborById(selection->GetNeighborId());
}
